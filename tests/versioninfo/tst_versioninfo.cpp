// Version information: real Windows programs made by mingw-w64, our own ELF
// section, the Inno Setup fixtures, and damaged files made in memory.
#include "versioninfo/VersionInfo.h"
#include "versioninfo/VersionResource.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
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
    qToLittleEndian(v, b.data() + at);
}

void Put32(QByteArray &b, qsizetype at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

void Pad4(QByteArray &b)
{
    while (b.size() % 4)
        b.append('\0');
}

// One VS_VERSIONINFO node: header, key, value, children.
QByteArray VersionBlock(const QString &key, const QByteArray &value, quint16 type, quint16 valueLength,
                        const QByteArray &children = {})
{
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
    Put16(b, 0, quint16(b.size()));
    Put16(b, 2, valueLength);
    Put16(b, 4, type);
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
    const QByteArray table = VersionBlock(QStringLiteral("040904B0"), {}, 1, 0,
                                          StringEntry(QStringLiteral("FileDescription"), QStringLiteral("Memory tool"))
                                              + StringEntry(QStringLiteral("FileVersion"), QStringLiteral("1.70.2.3")));
    const QByteArray strings = VersionBlock(QStringLiteral("StringFileInfo"), {}, 1, 0, table);
    QByteArray translation(4, '\0');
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
    QByteArray rsrc(0x58, '\0');
    Put16(rsrc, 14, 1);
    Put32(rsrc, 16, 16);
    Put32(rsrc, 20, 0x80000000u | 0x18);
    Put16(rsrc, 0x18 + 14, 1);
    Put32(rsrc, 0x18 + 16, 1);
    Put32(rsrc, 0x18 + 20, 0x80000000u | 0x30);
    Put16(rsrc, 0x30 + 14, 1);
    Put32(rsrc, 0x30 + 16, 0x409);
    Put32(rsrc, 0x30 + 20, 0x48);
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
    Put16(pe, 0x54, 240);
    const qsizetype opt = 0x58;
    Put16(pe, opt, 0x20B);
    Put32(pe, opt + 108, 16);
    Put32(pe, opt + 112 + 16, rsrcRva);
    Put32(pe, opt + 112 + 20, quint32(rsrc.size()));
    const qsizetype sec = opt + 240;
    pe.replace(sec, 5, ".rsrc");
    Put32(pe, sec + 8, quint32(rsrc.size()));
    Put32(pe, sec + 12, rsrcRva);
    Put32(pe, sec + 16, quint32(rsrc.size()));
    Put32(pe, sec + 20, quint32(rsrcOffset));
    pe.append(rsrc);
    if (layout)
        *layout = {rsrcOffset + 16, rsrcOffset + 0x18, rsrcOffset + 0x48, rsrcOffset + 0x58};
    return pe;
}

// An ELF file with a name table and our version section.
QByteArray MemoryElf(bool is64, bool bigEndian, const QByteArray &section)
{
    auto put = [&](QByteArray &b, qsizetype at, quint64 v, int size) {
        for (int i = 0; i < size; ++i) {
            const int shift = bigEndian ? (size - 1 - i) * 8 : i * 8;
            b[at + i] = char((v >> shift) & 0xFF);
        }
    };
    const QByteArray names = QByteArray("\0.shstrtab\0", 11) + VersionSectionName + '\0';
    const qsizetype headerSize = is64 ? 64 : 52;
    const qsizetype entrySize = is64 ? 64 : 40;
    QByteArray elf(headerSize, '\0');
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
    auto entry = [&](int i, quint32 name, quint32 type, quint64 offset, quint64 size) {
        const qsizetype e = tableAt + i * entrySize;
        put(elf, e, name, 4);
        put(elf, e + 4, type, 4);
        put(elf, e + (is64 ? 0x18 : 0x10), offset, is64 ? 8 : 4);
        put(elf, e + (is64 ? 0x20 : 0x14), size, is64 ? 8 : 4);
    };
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
    return QByteArray("CrateviewVersionInfo\0" "1\0" "Translation\0" "040904B0\0"
                      "FileVersion\0" "4.5.6.7\0" "InternalName\0" "memelf\0" "\0",
                      22 + 2 + 12 + 9 + 12 + 8 + 13 + 7 + 1);
}

bool ReadMemory(const QByteArray &bytes, TVersionResource &r)
{
    TMemoryByteSource source(bytes);
    return ReadVersionResource(source, r);
}

QString ValueOf(const TVersionResource &r, const char *key)
{
    const QString *v = r.Find(QLatin1String(key));
    return v ? *v : QStringLiteral("<absent>");
}

} // namespace

class TestVersionInfo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readVersionInfo_data();
    void readVersionInfo();
    void fileVersionKeepsBlanks();
    void versionNumbers_data();
    void versionNumbers();
    void versionText_data();
    void versionText();
    void programInfo();
    void innoSetupInstallers_data();
    void innoSetupInstallers();
    void memoryFiles();
    void damagedPe_data();
    void damagedPe();
    void truncatedFiles();
};

void TestVersionInfo::readVersionInfo_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QStringList>("values"); // Company, Description, Version, InternalName, Copyright, Comments
    const QStringList full{QStringLiteral("Fixture Tools"), QStringLiteral("Grüße tool"), QStringLiteral("1.70.0.0"),
                           QStringLiteral("fulltool"), QStringLiteral("  Copyright © 2026 Fixture Tools"),
                           QStringLiteral("Full set of keys")};
    QTest::newRow("PE32+ with all keys, trailing blanks") << Fixture("full64.exe") << true << full;
    QTest::newRow("PE32 with all keys") << Fixture("full32.exe") << true << full;
    QTest::newRow("missing Comments and InternalName")
        << Fixture("missingkey.exe") << true
        << QStringList{QStringLiteral("Fixture Tools"), QStringLiteral("No comments here"), QStringLiteral("2.1"),
                       QString(), QStringLiteral("(c) Fixture Tools"), QString()};
    QTest::newRow("no Translation: the first table")
        << Fixture("notranslation.exe") << true
        << QStringList{QStringLiteral("Werkzeug GmbH"), QStringLiteral("First table"), QStringLiteral("beta 3"),
                       QStringLiteral("first"), QStringLiteral("none"), QStringLiteral("no translation entry")};
    QTest::newRow("first Translation picks the table")
        << Fixture("translated.exe") << true
        << QStringList{QString(), QStringLiteral("Deutsche Tabelle"), QStringLiteral("3.0.0.7"),
                       QStringLiteral("deutsch"), QString(), QString()};
    QTest::newRow("no resource") << Fixture("noresource.exe") << false << QStringList(6);
    QTest::newRow("missing file") << Fixture("does-not-exist.exe") << false << QStringList(6);
    QTest::newRow("our ELF section")
        << QStringLiteral(CRATEVIEW_ELF_FIXTURE) << true
        << QStringList{QStringLiteral("Fixture Tools"), QStringLiteral("Fixture; with \"quotes\" and a back\\slash"),
                       QStringLiteral("1.70.3.0"), QStringLiteral("elffixture"),
                       QStringLiteral("Copyright (C) 2026 Fixture Tools"), QStringLiteral("Grüße")};
}

void TestVersionInfo::readVersionInfo()
{
    QFETCH(QString, file);
    QFETCH(bool, found);
    QFETCH(QStringList, values);
    if (!CRATEVIEW_HAVE_MINGW && file.endsWith(QLatin1String(".exe")) && !file.contains(QLatin1String("not-exist")))
        QSKIP("mingw-w64 is not installed; no Windows fixtures");
    TFileVersionInfo info;
    info.Company = QStringLiteral("stale");
    QCOMPARE(ReadVersionInfo(file, info), found);
    const QStringList got{info.Company, info.Description, info.Version, info.InternalName, info.Copyright, info.Comments};
    QCOMPARE(got, values);
}

void TestVersionInfo::fileVersionKeepsBlanks()
{
    if (!CRATEVIEW_HAVE_MINGW)
        QSKIP("mingw-w64 is not installed; no Windows fixtures");
    QString version = QStringLiteral("stale");
    QVERIFY(ReadFileVersion(Fixture("full64.exe"), version));
    QCOMPARE(version, QStringLiteral("1.70.0.0 "));
    QVERIFY(!ReadFileVersion(Fixture("noresource.exe"), version));
    QCOMPARE(version, QString());

    TVersionResource resource;
    QVERIFY(ReadVersionResource(Fixture("full32.exe"), resource));
    QVERIFY(resource.HasFixed);
    QCOMPARE(resource.FixedFileVersion[1], quint16(70));
    QCOMPARE(resource.TableKey, QStringLiteral("040904B0"));
    QCOMPARE(ShortFileVersion(Fixture("full64.exe"), QStringLiteral("x")), QStringLiteral("1.70.0"));
    QCOMPARE(ShortFileVersion(Fixture("noresource.exe"), QStringLiteral("x")), QStringLiteral("x"));
}

void TestVersionInfo::versionNumbers_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QList<int>>("numbers");
    QTest::newRow("1.70.0.0") << Fixture("full64.exe") << true << QList<int>{1, 70, 0, 0};
    QTest::newRow("2.1") << Fixture("missingkey.exe") << true << QList<int>{2, 1, 0, 0};
    QTest::newRow("text") << Fixture("notranslation.exe") << true << QList<int>{0, 0, 0, 0};
    QTest::newRow("no resource") << Fixture("noresource.exe") << false << QList<int>{0, 0, 0, 0};
    QTest::newRow("ELF 1.70.3") << QStringLiteral(CRATEVIEW_ELF_FIXTURE) << true << QList<int>{1, 70, 3, 0};
}

void TestVersionInfo::versionNumbers()
{
    QFETCH(QString, file);
    QFETCH(bool, found);
    QFETCH(QList<int>, numbers);
    if (!CRATEVIEW_HAVE_MINGW && file.endsWith(QLatin1String(".exe")))
        QSKIP("mingw-w64 is not installed; no Windows fixtures");
    TVersionNumbers n{9, 9, 9, 9};
    QCOMPARE(ReadVersionNumbers(file, n), found);
    QCOMPARE((QList<int>{n.Major, n.Minor, n.Release, n.Build}), numbers);
}

void TestVersionInfo::versionText_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("parts");
    QTest::addColumn<QString>("expected");
    QTest::newRow("3 of 4") << "2.0.0.0" << 3 << "Version 2.0.0";
    QTest::newRow("2 of 4") << "2.0.0.0" << 2 << "Version 2.0";
    QTest::newRow("4 of 4") << "2.0.0.0" << 4 << "Version 2.0.0.0";
    QTest::newRow("more than there are") << "2.0.0.0" << 6 << "Version 2.0.0.0";
    QTest::newRow("empty") << "" << 3 << "Version ";
    QTest::newRow("no dot") << "beta" << 1 << "Version beta";
}

void TestVersionInfo::versionText()
{
    QFETCH(QString, version);
    QFETCH(int, parts);
    QFETCH(QString, expected);
    QCOMPARE(VersionText(version, parts), expected);
}

void TestVersionInfo::programInfo()
{
    // Without version information the built-in texts serve, with one blank
    // before "(Version".
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString plain = dir.filePath(QStringLiteral("plain"));
    QFile file(plain);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a program");
    file.close();
    TProgramInfo info = InitProgramInfo(plain, QStringLiteral("Crateview"), QStringLiteral(" 2.0.0"),
                                        QStringLiteral("(C) us"), 3);
    QCOMPARE(info.Title, QStringLiteral("Crateview (Version 2.0.0)"));
    QCOMPARE(ProgVersName, info.Title);
    QVERIFY(!info.Date.isEmpty());
    QCOMPARE(ProgramVersionInfo.Copyright, QStringLiteral("(C) us"));

    info = InitProgramInfo(QStringLiteral(CRATEVIEW_ELF_FIXTURE), QStringLiteral("Crateview"),
                           QStringLiteral(" 2.0.0"), QStringLiteral("(C) us"), 3);
    QCOMPARE(info.Title, QStringLiteral("elffixture (Version 1.70.3)"));
    QCOMPARE(ProgramVersionInfo.Copyright, QStringLiteral("Copyright (C) 2026 Fixture Tools"));
    QCOMPARE(ProgramVersionText(2, QStringLiteral("0.0.0.0")), QStringLiteral("Version 1.70"));
}

void TestVersionInfo::innoSetupInstallers_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QJsonObject>("strings");
    QFile manifest(QStringLiteral(CRATEVIEW_SHARED_FIXTURES "/manifest/basic.json"));
    if (!manifest.open(QIODevice::ReadOnly)) {
        QTest::newRow("no shared fixtures") << QString() << QJsonObject();
        return;
    }
    const QJsonObject installers = QJsonDocument::fromJson(manifest.readAll()).object().value(u"installers").toObject();
    for (auto it = installers.begin(); it != installers.end(); ++it) {
        const QString exe = QStringLiteral(CRATEVIEW_SHARED_FIXTURES "/%1/basic-%1.exe").arg(it.key());
        QTest::newRow(qPrintable(it.key()))
            << exe << it.value().toObject().value(u"version_info").toObject().value(u"strings").toObject();
    }
}

void TestVersionInfo::innoSetupInstallers()
{
    QFETCH(QString, file);
    QFETCH(QJsonObject, strings);
    if (file.isEmpty() || !QFile::exists(file))
        QSKIP("shared installer fixtures are not here");
    auto trimmed = [&](const char *key) {
        QString v = strings.value(QLatin1String(key)).toString();
        while (!v.isEmpty() && v.back().unicode() <= 32)
            v.chop(1);
        return v;
    };
    TFileVersionInfo info;
    QVERIFY(ReadVersionInfo(file, info));
    QCOMPARE(info.Company, trimmed("CompanyName"));
    QCOMPARE(info.Description, trimmed("FileDescription"));
    QCOMPARE(info.Version, trimmed("FileVersion"));
    QCOMPARE(info.Copyright, trimmed("LegalCopyright"));
    QCOMPARE(info.Comments, trimmed("Comments"));
    QVERIFY(info.Copyright.startsWith(QStringLiteral("Copyright © 2024")));
    QString raw;
    QVERIFY(ReadFileVersion(file, raw));
    QCOMPARE(raw, strings.value(u"FileVersion").toString());
    TVersionNumbers n;
    QVERIFY(ReadVersionNumbers(file, n));
    QCOMPARE((QList<int>{n.Major, n.Minor, n.Release, n.Build}), (QList<int>{1, 2, 0, 0}));
}

void TestVersionInfo::memoryFiles()
{
    TVersionResource r;
    QVERIFY(ReadMemory(MemoryPe(SampleVersionInfo()), r));
    QCOMPARE(ValueOf(r, "FileDescription"), QStringLiteral("Memory tool"));
    QCOMPARE((QList<int>{r.FixedFileVersion[0], r.FixedFileVersion[1], r.FixedFileVersion[2], r.FixedFileVersion[3]}),
             (QList<int>{1, 70, 2, 3}));

    for (bool is64 : {false, true}) {
        for (bool bigEndian : {false, true}) {
            const QByteArray elf = MemoryElf(is64, bigEndian, SampleSection());
            QVERIFY2(ReadMemory(elf, r), is64 ? "ELF64" : "ELF32");
            QCOMPARE(ValueOf(r, "FileVersion"), QStringLiteral("4.5.6.7"));
            QCOMPARE(ValueOf(r, "InternalName"), QStringLiteral("memelf"));
            QCOMPARE(r.TableKey, QStringLiteral("040904B0"));
        }
    }
    // A section without our header is somebody else's.
    QVERIFY(!ReadMemory(MemoryElf(true, false, QByteArray("FileVersion\0" "1\0", 14)), r));
    // Neither PE nor ELF.
    QVERIFY(!ReadMemory(QByteArray(100, 'x'), r));
    QVERIFY(!ReadMemory(QByteArray(), r));
}

void TestVersionInfo::damagedPe_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("found");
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
    Put32(b, at.dataEntry + 4, 0xFFFFFFF0u);
    QTest::newRow("oversized data") << b << false;
    b = good;
    Put32(b, at.dataEntry, 0x7FFFFFF0u);
    QTest::newRow("data RVA outside every section") << b << false;
    b = good;
    Put16(b, at.block, 0xFFFF);
    QTest::newRow("block longer than its data") << b << true;
    b = good;
    Put16(b, at.block, 5);
    QTest::newRow("block shorter than a header") << b << false;
    b = good;
    Put16(b, at.block + 2, 0xFFFF);
    QTest::newRow("odd value length") << b << true;
    b = good;
    Put32(b, 0x3C, 0xFFFFFFF0u);
    QTest::newRow("PE header past the end") << b << false;
    b = good;
    Put16(b, 0x46, 0xFFFF);
    QTest::newRow("section count past the end") << b << false;
    b = good;
    Put16(b, 0x58, 0x1234);
    QTest::newRow("unknown optional header") << b << false;
}

void TestVersionInfo::damagedPe()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, found);
    TVersionResource r;
    QCOMPARE(ReadMemory(bytes, r), found);
}

void TestVersionInfo::truncatedFiles()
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
        TVersionResource full;
        QVERIFY(ReadMemory(whole, full));
        for (qsizetype cut = 0; cut < whole.size(); cut += (whole.size() > 4096 ? 7 : 1)) {
            TVersionResource part;
            if (ReadMemory(whole.first(cut), part)) {
                QCOMPARE(part.Strings, full.Strings);
                QCOMPARE(part.TableKey, full.TableKey);
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestVersionInfo)
#include "tst_versioninfo.moc"
