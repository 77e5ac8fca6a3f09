// Damaged copies of real installers, made here: every fault must end in an
// error naming what is wrong, never in a file handed out as good.
#include "FixtureSet.h"
#include "BlockFrame.h"
#include "Installer.h"
#include "stream/Block.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

const QString SharedDir = FixturesDir();

// A file that cannot be opened gives an empty array, not a test failure, so the caller sees the
// problem only in what it does next.
QByteArray ReadFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The checks in here record a failure and leave this helper only; the calling test runs on.
void WriteFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

std::string Path(const QString &name)
{
    return QFile::encodeName(name).toStdString();
}

// On success error keeps its initial Io, so a test has to look at installer before it reads error
// or message.
struct Opened {
    std::unique_ptr<inno::Installer> installer;
    inno::ErrorKind error = inno::ErrorKind::Io;
    QString message;
};

// Only FormatError becomes a result; another exception passes through and fails the calling test.
Opened Open(const QString &name)
{
    Opened result;
    try {
        result.installer = inno::Installer::open(Path(name), {});
    } catch (const inno::FormatError &e) {
        result.error = e.kind();
        result.message = QString::fromUtf8(e.what());
    }
    return result;
}

// Drops the extracted bytes and keeps one verdict per location: an empty error text puts the index
// in good, any other text goes into errors.
class Collect : public inno::Installer::Sink {
public:
    QMap<int, QString> errors;
    QSet<int> good;
    void begin(int) override { }
    void write(int, const uint8_t *, size_t) override { }
    void end(int location, const std::string &error) override
    {
        // Both containers are shared by all end() calls, so the lock covers the choice and the
        // insert.
        QMutexLocker lock(m_mutex.get());
        if (error.empty())
            good.insert(location);
        else
            errors.insert(location, QString::fromStdString(error));
    }

private:
    // QMutex can be neither copied nor moved. Held by pointer it lets ExtractAll return a Collect
    // by value; a Collect that has been moved from has no mutex left.
    std::unique_ptr<QMutex> m_mutex = std::make_unique<QMutex>(); // movable
};

// Asks for every location by its index, so the keys in the sink can be compared directly with
// positions in data().locations.
Collect ExtractAll(const inno::Installer &installer)
{
    std::vector<int> all;
    for (size_t i = 0; i < installer.data().locations.size(); ++i)
        all.push_back(int(i));
    Collect sink;
    installer.extract(all, sink, nullptr, 2);
    return sink;
}

// Blocks 1 and 2 of an installer before 6.5: where they are and what they hold.
struct Blocks {
    inno::Block one, two;
};

// Block 1 begins right after the 64-byte ID at offset0, and block 2 where block 1 ends, so they
// have to be read in this order.
Blocks ReadBlocks(const QString &name, const inno::Installer &installer)
{
    inno::InputFile file;
    std::string error;
    file.open(Path(name), &error);
    Blocks blocks;
    blocks.one = inno::ReadBlock(file, installer.offsets().offset0 + 64, installer.version(), nullptr, "block 1");
    blocks.two = inno::ReadBlock(file, blocks.one.end, installer.version(), nullptr, "block 2");
    return blocks;
}

} // namespace

class TestDamaged : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void flippedFileData();
    void damagedHeaders_data();
    void damagedHeaders();
    void slices_data();
    void slices();
    void forgedOffset();
    void forgedCount();

private:
    // Holds the damaged copies and is removed with them; the fixtures themselves are only read.
    QTemporaryDir m_dir;
    QString m_basic;
};

void TestDamaged::initTestCase()
{
    // A clone alone has the 6.3 one of the same script.
    m_basic = SharedDir + (HaveFullFixtures() ? QStringLiteral("/6.4.1/basic-6.4.1.exe")
                                              : QStringLiteral("/6.3.1/basic-6.3.1.exe"));
    QVERIFY(m_dir.isValid());
}

// The headers stay intact, so the copy must open and the fault may show only on extraction.
// Expecting a single failed location needs a largest chunk that no other location shares.
void TestDamaged::flippedFileData()
{
    const Opened good = Open(m_basic);
    QVERIFY(good.installer);
    const inno::SetupData &data = good.installer->data();
    // The largest chunk: a byte in its middle.
    int victim = 0;
    for (size_t i = 0; i < data.locations.size(); ++i) {
        // The strict comparison keeps the first location when several chunks are equally large.
        if (data.locations[i].chunkCompressedSize > data.locations[size_t(victim)].chunkCompressedSize)
            victim = int(i);
    }
    const inno::FileLocationEntry &l = data.locations[size_t(victim)];
    QByteArray bytes = ReadFile(m_basic);
    // With startOffset 1000 and a compressed size of 600 this is offset1 + 1304. The cast comes
    // first so that the whole sum is 64 bits wide.
    const qint64 at = qint64(good.installer->offsets().offset1) + l.startOffset + 4 + l.chunkCompressedSize / 2;
    // XOR with a nonzero value changes the byte whatever it was: 0x00 becomes 0x55 and 0x55
    // becomes 0x00.
    bytes[at] = char(bytes[at] ^ 0x55);
    const QString copy = m_dir.filePath("flipped.exe");
    WriteFile(copy, bytes);

    const Opened damaged = Open(copy);
    QVERIFY(damaged.installer);
    const Collect result = ExtractAll(*damaged.installer);
    QCOMPARE(result.errors.keys(), QList<int>({ victim }));
    // Together with the check above this accounts for every location, so one that ended without
    // any verdict would be noticed too.
    QCOMPARE(result.good.size(), int(data.locations.size()) - 1);
}

void TestDamaged::damagedHeaders_data()
{
    QTest::addColumn<QString>("what");
    // The kind travels as int, which QtTest can store and print without registering the
    // enumeration.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("byte in block 1") << "block1" << int(inno::ErrorKind::Damaged) << "setup headers at offset";
    QTest::newRow("byte in block 2") << "block2" << int(inno::ErrorKind::Damaged) << "file locations at offset";
    QTest::newRow("cut inside setup-0") << "cut" << int(inno::ErrorKind::Damaged) << "runs past the end of the file";
    QTest::newRow("unknown data ID") << "id" << int(inno::ErrorKind::Unsupported) << "Inno Setup Setup Data (9.9.9)";
    QTest::newRow("not an installer") << "text" << int(inno::ErrorKind::NotInstaller) << "not an Inno Setup installer";
}

void TestDamaged::damagedHeaders()
{
    QFETCH(QString, what);
    QFETCH(int, kind);
    QFETCH(QString, message);
    const Opened good = Open(m_basic);
    QVERIFY(good.installer);
    const Blocks blocks = ReadBlocks(m_basic, *good.installer);
    QByteArray bytes = ReadFile(m_basic);
    // One fault per row, placed with offsets from the intact file. The cut keeps the ID and 200
    // bytes of block 1, so the file is still recognised and fails as too short. The false ID is
    // padded to the 64 bytes it replaces, so nothing behind it moves.
    if (what == QLatin1String("block1"))
        bytes[qsizetype(blocks.one.offset + 100)] ^= 1;
    else if (what == QLatin1String("block2"))
        bytes[qsizetype(blocks.two.offset + 20)] ^= 1;
    else if (what == QLatin1String("cut"))
        bytes.truncate(qsizetype(blocks.one.offset + 200));
    else if (what == QLatin1String("id"))
        bytes.replace(qsizetype(good.installer->offsets().offset0), 64, QByteArray("Inno Setup Setup Data (9.9.9)").leftJustified(64, '\0'));
    else
        bytes = QByteArray("just some text\n").repeated(1000);
    const QString copy = m_dir.filePath(what + ".exe");
    WriteFile(copy, bytes);
    const Opened damaged = Open(copy);
    QVERIFY(!damaged.installer);
    QCOMPARE(int(damaged.error), kind);
    // Three rows share the kind Damaged; only the text tells which part was found faulty.
    QVERIFY2(damaged.message.contains(message), qPrintable(damaged.message));
}

void TestDamaged::slices_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "missing" << "spanned-6.4.1-2.bin\" is missing";
    QTest::newRow("truncated") << "truncated" << "spanned-6.4.1-2.bin\" is truncated";
    QTest::newRow("bytes lost") << "shortened" << "";
}

// The main file and slices 1 and 3 are copied whole, and the row decides about slice 2. Opening
// must succeed in each row, as the fault lies in the file data.
void TestDamaged::slices()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    const QString source = SharedDir + QStringLiteral("/6.4.1/spanned-6.4.1");
    SKIP_WITHOUT_FIXTURE(source + ".exe");
    // A fresh directory per row: the slice names repeat, so a second slice left by another row
    // would spoil "missing".
    QTemporaryDir dir;
    const QString target = dir.filePath("spanned-6.4.1");
    QVERIFY(QFile::copy(source + ".exe", target + ".exe"));
    QVERIFY(QFile::copy(source + "-1.bin", target + "-1.bin"));
    QVERIFY(QFile::copy(source + "-3.bin", target + "-3.bin"));
    QByteArray second = ReadFile(source + "-2.bin");
    // The "missing" row takes neither branch, so no second slice exists. "truncated" halves the
    // file but leaves the size in its header as it was.
    if (fault == QLatin1String("truncated"))
        WriteFile(target + "-2.bin", second.left(second.size() / 2));
    else if (fault == QLatin1String("shortened")) // the header's size too: the data simply ends
        WriteFile(target + "-2.bin", second.left(64 * 1024));
    // Bytes 8 to 11 receive 65536, the new real length, so header and file agree. The source slice
    // must be longer than that for anything to be lost.
    if (fault == QLatin1String("shortened")) {
        const uint32_t size = 64 * 1024;
        QByteArray patched = ReadFile(target + "-2.bin");
        std::memcpy(patched.data() + 8, &size, 4);
        WriteFile(target + "-2.bin", patched);
    }
    const Opened opened = Open(target + ".exe");
    QVERIFY(opened.installer);
    const Collect result = ExtractAll(*opened.installer);
    // Without this the loop below would pass on an empty map.
    QVERIFY(!result.errors.isEmpty());
    // Exactly the files that touch the second slice fail.
    const auto touchesSecond = [&](int location) {
        const inno::FileLocationEntry &l = opened.installer->data().locations[size_t(location)];
        // Slices count from 0, so 1 is the second. A file running from slice 0 to 2 touches it;
        // one wholly in slice 0 or in slice 2 does not.
        return l.firstSlice <= 1 && l.lastSlice >= 1;
    };
    for (auto it = result.errors.begin(); it != result.errors.end(); ++it) {
        QVERIFY2(it.value().contains(message), qPrintable(it.value()));
        QVERIFY(touchesSecond(it.key()));
    }
    for (int good : result.good)
        QVERIFY(!touchesSecond(good));
}

// The changed block is framed anew, so the installer must still open, and the bad offset has to be
// caught for location 0 alone.
void TestDamaged::forgedOffset()
{
    const Opened good = Open(m_basic);
    QVERIFY(good.installer);
    const Blocks blocks = ReadBlocks(m_basic, *good.installer);
    // StartOffset of the first location (offset 8 of each 87-byte record in 6.4.0.1).
    std::string two = blocks.two.data;
    // This is 2147483632, 16 short of the int32 limit: far past the end of the file, and adding 16
    // or more in 32 signed bits would overflow.
    const int32_t huge = 0x7FFFFFF0;
    std::memcpy(two.data() + 8, &huge, 4);
    QByteArray bytes = ReadFile(m_basic);
    // Replaces the block from its offset to its end; the new framing may have another length than
    // the old.
    bytes.replace(qsizetype(blocks.two.offset), qsizetype(blocks.two.end - blocks.two.offset), FrameBlock(QByteArray::fromStdString(two), 0));
    const QString copy = m_dir.filePath("offset.exe");
    WriteFile(copy, bytes);
    const Opened forged = Open(copy);
    QVERIFY(forged.installer);
    QVERIFY(forged.installer->locationProblem(0).find("beyond the end") != std::string::npos);
    const Collect result = ExtractAll(*forged.installer);
    QCOMPARE(result.errors.keys(), QList<int>({ 0 }));
    QCOMPARE(result.good.size(), int(forged.installer->data().locations.size()) - 1);
}

// Unlike a forged offset, a forged count must stop the opening itself, with an error that names
// the field.
void TestDamaged::forgedCount()
{
    // The header's layout of 6.4.0.1 is what is forged here.
    SKIP_WITHOUT_FIXTURE(SharedDir + QStringLiteral("/6.4.1/basic-6.4.1.exe"));
    const Opened good = Open(m_basic);
    QVERIFY(good.installer);
    const Blocks blocks = ReadBlocks(m_basic, *good.installer);
    // NumFileEntries sits at offset 28 of the header's 177 fixed bytes (6.4.0.1),
    // which end where the first language entry begins.
    inno::RecordReader reader(blocks.one.data, good.installer->version());
    inno::SetupHeader header;
    // Reading the header serves only to move the reader to its end, from which the fixed bytes are
    // located.
    header.read(reader);
    std::string one = blocks.one.data;
    const int32_t huge = 0x7FFFFFFF;
    // If the header ends at position 1000, its fixed bytes start at 823 and the count is at 851 to
    // 854.
    std::memcpy(one.data() + reader.position() - 177 + 28, &huge, 4);
    QByteArray bytes = ReadFile(m_basic);
    const QByteArray framed = FrameBlock(QByteArray::fromStdString(one), 0);
    bytes.replace(qsizetype(blocks.one.offset), qsizetype(blocks.one.end - blocks.one.offset), framed);
    const QString copy = m_dir.filePath("count.exe");
    WriteFile(copy, bytes);
    const Opened forged = Open(copy);
    QVERIFY(!forged.installer);
    QCOMPARE(int(forged.error), int(inno::ErrorKind::Damaged));
    QVERIFY2(forged.message.contains("NumFileEntries"), qPrintable(forged.message));
}

QTEST_GUILESS_MAIN(TestDamaged)
#include "tst_damaged.moc"
