// The shared version reader (base/VersionResource): real Windows programs
// made by mingw-w64, the Inno Setup fixtures' resources as stored, our own ELF
// section, and damaged files made in memory.
#include "FixtureSet.h"
#include "base/VersionResource.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>
#include <QtTest>

namespace {

QString Fixture(const char *name)
{
    return QStringLiteral(CRATEVIEW_VERSION_FIXTURES "/") + QLatin1String(name);
}

// --- in-memory executables ------------------------------------------------

void Put16(QByteArray &b, qsizetype at, quint16 v)
{
    // Overwrites bytes that must already exist: the array does not grow and the offset is not
    // checked. Callers size the buffer first.
    qToLittleEndian(v, b.data() + at);
}

void Put32(QByteArray &b, qsizetype at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

// Pads relative to the start of the array. This gives the right alignment in the finished file
// only when the block itself is placed at a multiple of 4.
void Pad4(QByteArray &b)
{
    while (b.size() % 4)
        b.append('\0');
}

// One VS_VERSIONINFO node: header, key, value, children.
QByteArray VersionBlock(const QString &key, const QByteArray &value, quint16 type, quint16 valueLength,
                        const QByteArray &children = {})
{
    // Room for three 16-bit fields, filled in at the end because the total length is not known
    // before the children are appended.
    QByteArray b(6, '\0');
    for (QChar c : key)
        b.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    b.append(2, '\0');
    Pad4(b);
    b.append(value);
    if (!children.isEmpty()) {
        Pad4(b);
        b.append(children);
    }
    // Taken before the last padding, so the stored length leaves out the filler between siblings.
    // For the Translation node that is 6 + 22 + 2 = 30, padded to 32, plus a 4-byte value: 36. The
    // field has 16 bits, so a whole tree must stay below 64 KiB.
    Put16(b, 0, quint16(b.size()));
    Put16(b, 2, valueLength);
    Put16(b, 4, type);
    // Lets callers join sibling blocks with a plain +, as each one then ends on a 4-byte boundary.
    Pad4(b);
    return b;
}

QByteArray StringEntry(const QString &key, const QString &value)
{
    QByteArray v;
    for (QChar c : value)
        v.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    v.append(2, '\0');
    return VersionBlock(key, v, 1, quint16(value.size() + 1));
}

QByteArray SampleVersionInfo()
{
    QByteArray fixed(52, '\0');
    Put32(fixed, 0, 0xFEEF04BDu);
    Put32(fixed, 8, (1u << 16) | 70u);
    Put32(fixed, 12, (2u << 16) | 3u);
    Put32(fixed, 16, (4u << 16) | 5u);
    Put32(fixed, 20, (6u << 16) | 7u);
    // Built from single QChars because a lone surrogate cannot be written as valid UTF-8. The
    // first two form a pair; the last 0xD83D is followed by a full stop and stays unpaired.
    const QString comments = QStringLiteral("smile ") + QChar(0xD83D) + QChar(0xDE00) + QStringLiteral(" lone ")
        + QChar(0xD83D) + QStringLiteral(".");
    const QByteArray table = VersionBlock(QStringLiteral("040904B0"), {}, 1, 0,
                                          StringEntry(QStringLiteral("FileDescription"), QStringLiteral("Memory tool"))
                                              + StringEntry(QStringLiteral("FileVersion"), QStringLiteral("1.70.2.3"))
                                              + StringEntry(QStringLiteral("Comments"), comments));
    const QByteArray strings = VersionBlock(QStringLiteral("StringFileInfo"), {}, 1, 0, table);
    QByteArray translation(4, '\0');
    // The language and code page agree with the string table's key: 0x0409 and 1200 = 0x04B0 give
    // "040904B0".
    Put16(translation, 0, 0x409);
    Put16(translation, 2, 1200);
    const QByteArray var = VersionBlock(QStringLiteral("VarFileInfo"), {}, 1, 0,
                                        VersionBlock(QStringLiteral("Translation"), translation, 0, 4));
    return VersionBlock(QStringLiteral("VS_VERSION_INFO"), fixed, 0, 52, strings + var);
}

// Offsets of the parts a damaging test may want to change.
struct PeLayout {
    qsizetype rootEntry;  // the RT_VERSION entry of the root directory
    qsizetype nameDir;    // the second-level directory
    qsizetype dataEntry;  // the IMAGE_RESOURCE_DATA_ENTRY
    qsizetype block;      // the VS_VERSIONINFO block
};

// A PE32+ image with one section that holds the resource directory.
QByteArray MemoryPe(const QByteArray &versionInfo, PeLayout *layout = nullptr)
{
    const quint32 rsrcRva = 0x1000;
    const qsizetype rsrcOffset = 0x200;
    // Three directory levels (type, name, language) of one entry each: a 16-byte header and an
    // 8-byte entry make 0x18 bytes, so they start at 0, 0x18 and 0x30. The 16-byte data entry
    // follows at 0x48 and the version block at 0x58.
    QByteArray rsrc(0x58, '\0');
    Put16(rsrc, 14, 1);
    Put32(rsrc, 16, 16);
    // The high bit marks a subdirectory. The rest is an offset from the start of the resource
    // section, not an RVA.
    Put32(rsrc, 20, 0x80000000u | 0x18);
    Put16(rsrc, 0x18 + 14, 1);
    Put32(rsrc, 0x18 + 16, 1);
    Put32(rsrc, 0x18 + 20, 0x80000000u | 0x30);
    Put16(rsrc, 0x30 + 14, 1);
    Put32(rsrc, 0x30 + 16, 0x409);
    Put32(rsrc, 0x30 + 20, 0x48);
    // Unlike the directory offsets this is an RVA. The reader has to map it through the section
    // table: 0x1058 - 0x1000 + 0x200 = file offset 0x258.
    Put32(rsrc, 0x48, rsrcRva + 0x58);
    Put32(rsrc, 0x48 + 4, quint32(versionInfo.size()));
    rsrc.append(versionInfo);

    QByteArray pe(rsrcOffset, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    Put32(pe, 0x3C, 0x40);
    pe.replace(0x40, 4, QByteArray("PE\0\0", 4));
    Put16(pe, 0x44, 0x8664);
    Put16(pe, 0x46, 1);
    // Size of the optional header, which places the section table: 0x58 + 240 = 0x148. It has to
    // agree with sec below.
    Put16(pe, 0x54, 240);
    const qsizetype opt = 0x58;
    Put16(pe, opt, 0x20B);
    Put32(pe, opt + 108, 16);
    // The data directories start at 112 in a PE32+ optional header. Resources are number 2, at 8
    // bytes each, hence the extra 16.
    Put32(pe, opt + 112 + 16, rsrcRva);
    Put32(pe, opt + 112 + 20, quint32(rsrc.size()));
    const qsizetype sec = opt + 240;
    pe.replace(sec, 5, ".rsrc");
    Put32(pe, sec + 8, quint32(rsrc.size()));
    Put32(pe, sec + 12, rsrcRva);
    Put32(pe, sec + 16, quint32(rsrc.size()));
    Put32(pe, sec + 20, quint32(rsrcOffset));
    pe.append(rsrc);
    // File offsets, so the section's place in the file is added to each offset within the
    // resources.
    if (layout)
        *layout = {rsrcOffset + 16, rsrcOffset + 0x18, rsrcOffset + 0x48, rsrcOffset + 0x58};
    return pe;
}

// An ELF file with a name table and our version section.
QByteArray MemoryElf(bool is64, bool bigEndian, const QByteArray &section)
{
    // Writes the lowest size bytes of v in the byte order of the file being made, whatever the
    // host's order is.
    auto put = [&](QByteArray &b, qsizetype at, quint64 v, int size) {
        for (int i = 0; i < size; ++i) {
            const int shift = bigEndian ? (size - 1 - i) * 8 : i * 8;
            b[at + i] = char((v >> shift) & 0xFF);
        }
    };
    // The explicit length keeps the leading zero byte. These 11 bytes put VersionSectionName at
    // offset 11, the name offset used for section 2 below.
    const QByteArray names = QByteArray("\0.shstrtab\0", 11) + VersionSectionName + '\0';
    const qsizetype headerSize = is64 ? 64 : 52;
    const qsizetype entrySize = is64 ? 64 : 40;
    QByteArray elf(headerSize, '\0');
    // The literal is split because E is a hex digit and would otherwise become part of the \x7f
    // escape.
    elf.replace(0, 4, "\x7f" "ELF");
    elf[4] = is64 ? 2 : 1;
    elf[5] = bigEndian ? 2 : 1;
    elf[6] = 1;
    const qsizetype namesAt = elf.size();
    elf.append(names);
    const qsizetype dataAt = elf.size();
    elf.append(section);
    while (elf.size() % 8)
        elf.append('\0');
    const qsizetype tableAt = elf.size();
    elf.append(QByteArray(entrySize * 3, '\0'));
    // Fills only the name, type, offset and size of a section header. Flags, addresses and the
    // rest stay zero.
    auto entry = [&](int i, quint32 name, quint32 type, quint64 offset, quint64 size) {
        const qsizetype e = tableAt + i * entrySize;
        put(elf, e, name, 4);
        put(elf, e + 4, type, 4);
        put(elf, e + (is64 ? 0x18 : 0x10), offset, is64 ? 8 : 4);
        put(elf, e + (is64 ? 0x20 : 0x14), size, is64 ? 8 : 4);
    };
    // Entry 0 is left zero, as ELF reserves the first section header. The name table is entry 1,
    // which the header's last field points to, and the version section is entry 2.
    entry(1, 1, 3, quint64(namesAt), quint64(names.size()));
    entry(2, 11, 1, quint64(dataAt), quint64(section.size()));
    put(elf, is64 ? 0x28 : 0x20, quint64(tableAt), is64 ? 8 : 4);
    put(elf, is64 ? 0x3A : 0x2E, quint64(entrySize), 2);
    put(elf, is64 ? 0x3C : 0x30, 3, 2);
    put(elf, is64 ? 0x3E : 0x32, 1, 2);
    return elf;
}

QByteArray SampleSection()
{
    // Zero-terminated strings: our header, a "1", then keys and values in turn, with an empty
    // string at the end. The length is passed because the data contains zeros. The pieces must
    // stay separate literals, since "\01" or "\04" would be read as one octal escape.
    return QByteArray("CrateviewVersionInfo\0" "1\0" "Translation\0" "040904B0\0"
                      "FileVersion\0" "4.5.6.7\0" "InternalName\0" "memelf\0" "\0",
                      22 + 2 + 12 + 9 + 12 + 8 + 13 + 7 + 1);
}

bool ReadMemory(const QByteArray &bytes, VersionResource &r)
{
    // The view is built with an explicit length, as the files are full of zero bytes.
    MemoryVersionSource source(std::string_view(bytes.constData(), size_t(bytes.size())));
    return ReadVersionResource(source, r);
}

QString ValueOf(const VersionResource &r, const char *key)
{
    const std::string *v = r.find(key);
    // A marker instead of an empty string, so that a missing key cannot pass for an empty value.
    return v ? QString::fromStdString(*v) : QStringLiteral("<absent>");
}

// Turns the raw array into a list that QCOMPARE can compare and print.
QList<int> Parts(const uint16_t (&parts)[4])
{
    return { parts[0], parts[1], parts[2], parts[3] };
}

} // namespace

class TestVersionResource : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowsProgram();
    void innoSetupInstallers_data();
    void innoSetupInstallers();
    void memoryFiles();
    void damagedPe_data();
    void damagedPe();
    void truncatedFiles();
};

// Values come as stored: blanks kept, UTF-8 text, both fixed versions.
void TestVersionResource::windowsProgram()
{
    if (!CRATEVIEW_HAVE_MINGW)
        QSKIP("mingw-w64 is not installed; no Windows fixtures");
    VersionResource r;
    QVERIFY(ReadVersionResource(Fixture("full32.exe").toStdString(), r));
    QVERIFY(r.hasFixed);
    QCOMPARE(Parts(r.fileVersion), (QList<int>{1, 70, 0, 0}));
    QCOMPARE(Parts(r.productVersion), (QList<int>{1, 70, 0, 0}));
    QCOMPARE(r.tableKey, std::string("040904B0"));
    // The lower-case key is deliberate input: lookup has to ignore case. The trailing blanks must
    // survive as well.
    QCOMPARE(ValueOf(r, "companyname"), QStringLiteral("Fixture Tools  "));
    QCOMPARE(ValueOf(r, "FileDescription"), QStringLiteral("Grüße tool"));
    QCOMPARE(ValueOf(r, "LegalCopyright"), QStringLiteral("  Copyright © 2026 Fixture Tools   "));
    QCOMPARE(ValueOf(r, "OriginalFilename"), QStringLiteral("<absent>"));
    QVERIFY(!ReadVersionResource(Fixture("noresource.exe").toStdString(), r));
    QVERIFY(!ReadVersionResource(Fixture("does-not-exist.exe").toStdString(), r));
    QVERIFY(!ReadVersionResource(std::string(CRATEVIEW_VERSION_FIXTURES), r)); // a folder
}

void TestVersionResource::innoSetupInstallers_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QJsonObject>("resource");
    QFile manifest(FixturesDir() + QStringLiteral("/manifest/basic.json"));
    if (!manifest.open(QIODevice::ReadOnly)) {
        // A row with an empty file name keeps the test in the run, where it is skipped with a
        // reason.
        QTest::newRow("no shared fixtures") << QString() << QJsonObject();
        return;
    }
    const QJsonObject installers = QJsonDocument::fromJson(manifest.readAll()).object().value(u"installers").toObject();
    for (auto it = installers.begin(); it != installers.end(); ++it) {
        // One arg() call replaces both %1 markers, so the version names the folder and the file.
        const QString exe = FixturesDir() + QStringLiteral("/%1/basic-%1.exe").arg(it.key());
        // With the small fixture set, versions it does not hold get no row.
        if (!HaveFixture(exe))
            continue;
        QTest::newRow(qPrintable(it.key())) << exe << it.value().toObject().value(u"version_info").toObject();
    }
}

// The setup loader's resource as the compiler wrote it: every string with its
// padding, and both fixed version numbers.
void TestVersionResource::innoSetupInstallers()
{
    QFETCH(QString, file);
    QFETCH(QJsonObject, resource);
    if (file.isEmpty() || !QFile::exists(file))
        QSKIP("shared installer fixtures are not here");
    VersionResource r;
    QVERIFY(ReadVersionResource(file.toStdString(), r));
    const QJsonObject strings = resource.value(u"strings").toObject();
    // The loop below visits only what the reader found, so a string it missed shows up only in
    // this count.
    QCOMPARE(qsizetype(r.strings.size()), strings.size());
    for (const auto &[key, value] : r.strings)
        QCOMPARE(QString::fromStdString(value), strings.value(QString::fromStdString(key)).toString());
    const QJsonObject fixed = resource.value(u"fixed").toObject();
    const auto dotted = [](const uint16_t(&p)[4]) {
        return QStringLiteral("%1.%2.%3.%4").arg(p[0]).arg(p[1]).arg(p[2]).arg(p[3]);
    };
    QVERIFY(r.hasFixed);
    QCOMPARE(dotted(r.fileVersion), fixed.value(u"FileVersion").toString());
    QCOMPARE(dotted(r.productVersion), fixed.value(u"ProductVersion").toString());
}

void TestVersionResource::memoryFiles()
{
    VersionResource r;
    QVERIFY(ReadMemory(MemoryPe(SampleVersionInfo()), r));
    QCOMPARE(ValueOf(r, "FileDescription"), QStringLiteral("Memory tool"));
    QCOMPARE(Parts(r.fileVersion), (QList<int>{1, 70, 2, 3}));
    QCOMPARE(Parts(r.productVersion), (QList<int>{4, 5, 6, 7}));
    // UTF-16 pairs become one character; a lone surrogate becomes U+FFFD.
    QCOMPARE(ValueOf(r, "Comments"), QString::fromUtf8("smile \xF0\x9F\x98\x80 lone \xEF\xBF\xBD."));

    for (bool is64 : {false, true}) {
        for (bool bigEndian : {false, true}) {
            const QByteArray elf = MemoryElf(is64, bigEndian, SampleSection());
            QVERIFY2(ReadMemory(elf, r), is64 ? "ELF64" : "ELF32");
            QCOMPARE(ValueOf(r, "FileVersion"), QStringLiteral("4.5.6.7"));
            QCOMPARE(ValueOf(r, "InternalName"), QStringLiteral("memelf"));
            QCOMPARE(r.tableKey, std::string("040904B0"));
        }
    }
    // A section without our header is somebody else's.
    QVERIFY(!ReadMemory(MemoryElf(true, false, QByteArray("FileVersion\0" "1\0", 14)), r));
    // Neither PE nor ELF.
    QVERIFY(!ReadMemory(QByteArray(100, 'x'), r));
    QVERIFY(!ReadMemory(QByteArray(), r));
}


void TestVersionResource::damagedPe_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("found");
    // Each row below starts from a fresh copy of the good image and damages one spot, so its
    // result comes from that change alone.
    PeLayout at{};
    const QByteArray good = MemoryPe(SampleVersionInfo(), &at);

    QByteArray b = good;
    Put32(b, at.rootEntry + 4, 0x80000000u); // type entry points to the root again
    QTest::newRow("directory loop") << b << false;
    b = good;
    Put16(b, at.nameDir + 12, 0xFFFF);
    Put16(b, at.nameDir + 14, 0xFFFF); // 131070 entries claimed, the first one is real
    QTest::newRow("huge entry count") << b << true;
    b = good;
    Put32(b, at.nameDir + 16 + 4, 0x80000000u | 0x7FFFFFF0u);
    QTest::newRow("subdirectory past the end") << b << false;
    b = good;
    // Checks for wrap-around too: in 32 bits, 0x1058 + 0xFFFFFFF0 comes to 0x1048, which would
    // seem to lie inside the section.
    Put32(b, at.dataEntry + 4, 0xFFFFFFF0u);
    QTest::newRow("oversized data") << b << false;
    b = good;
    Put32(b, at.dataEntry, 0x7FFFFFF0u);
    QTest::newRow("data RVA outside every section") << b << false;
    b = good;
    // An overlong length at the root is tolerated: the reader still finds the resource in the data
    // that is there.
    Put16(b, at.block, 0xFFFF);
    QTest::newRow("block longer than its data") << b << true;
    b = good;
    // One less than the 6 bytes of the three header fields, so there is no usable block.
    Put16(b, at.block, 5);
    QTest::newRow("block shorter than a header") << b << false;
    b = good;
    Put16(b, at.block + 2, 0xFFFF);
    QTest::newRow("odd value length") << b << true;
    b = good;
    Put32(b, 0x3C, 0xFFFFFFF0u);
    QTest::newRow("PE header past the end") << b << false;
    b = good;
    // At 40 bytes each, 65535 headers need far more than the image holds. This is refused although
    // the first header is real, unlike the huge entry count above.
    Put16(b, 0x46, 0xFFFF);
    QTest::newRow("section count past the end") << b << false;
    b = good;
    // Neither 0x10B (PE32) nor 0x20B (PE32+), so the place of the data directories is unknown.
    Put16(b, 0x58, 0x1234);
    QTest::newRow("unknown optional header") << b << false;
}


void TestVersionResource::damagedPe()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, found);
    VersionResource r;
    QCOMPARE(ReadMemory(bytes, r), found);
}


void TestVersionResource::truncatedFiles()
{
    // Cut anywhere, a file gives either nothing or exactly what the whole file gives.
    QList<QByteArray> files{MemoryPe(SampleVersionInfo()), MemoryElf(true, false, SampleSection()),
                            MemoryElf(false, true, SampleSection())};
    if (CRATEVIEW_HAVE_MINGW) {
        QFile exe(Fixture("full32.exe"));
        QVERIFY(exe.open(QIODevice::ReadOnly));
        files.append(exe.readAll());
    }
    for (const QByteArray &whole : files) {
        VersionResource full;
        QVERIFY(ReadMemory(whole, full));
        // Small files are cut at every byte. Larger ones go in steps of 7, which is odd and so
        // still reaches every alignment within 8 bytes while keeping the run short.
        for (qsizetype cut = 0; cut < whole.size(); cut += (whole.size() > 4096 ? 7 : 1)) {
            // New for each cut, so strings from an earlier cut cannot hide a partial result.
            VersionResource part;
            // A failed read is acceptable at any cut. What is ruled out is success with strings
            // missing or shortened.
            if (ReadMemory(whole.first(cut), part)) {
                QCOMPARE(part.strings, full.strings);
                QCOMPARE(part.tableKey, full.tableKey);
            }
        }
    }
}


QTEST_GUILESS_MAIN(TestVersionResource)
#include "tst_versionresource.moc"
