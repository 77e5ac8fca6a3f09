// Reads every fixture installer with the format library and checks what it
// holds against the manifests: names, sizes and the bytes of every file.
#include "FixtureSet.h"
#include "BlockFrame.h"
#include "Installer.h"
#include "crypto/EncryptionHeader.h"
#include "crypto/Hash.h"
#include "crypto/XChaCha20.h"
#include "util/Text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// Opens installers, feeds their stored files through a hashing sink and boils the result down to
// sorted text rows, which must equal rows built from a JSON manifest or a TSV list. ReadAll
// gathers the locations from the file entries, lets extract drive the sink, then joins digests and
// errors back to the entries. The slots ending in _data fill a table from the installers found on
// disk, and the slot of the same name runs once per row. Password handling is checked by the kind
// of FormatError thrown; the last test builds its own input by encrypting an installer's header
// blocks.
const QString SharedDir = FixturesDir();

// Hashes what the reader hands out, per location; the reader may call it
// from two threads.
class HashingSink : public inno::Installer::Sink {
public:
    // Filled by end() under the mutex but read without it, so callers must wait until extract has
    // returned.
    QHash<int, QByteArray> digests;
    QHash<int, QString> errors;
    void begin(int location) override
    {
        QMutexLocker lock(&m_mutex);
        // Held by shared pointer because QCryptographicHash cannot be copied, while QHash::value
        // returns a copy.
        m_hashes[location] = std::make_shared<QCryptographicHash>(QCryptographicHash::Sha256);
    }
    void write(int location, const uint8_t *data, size_t size) override
    {
        std::shared_ptr<QCryptographicHash> hash;
        {
            QMutexLocker lock(&m_mutex);
            // Only the pointer is fetched under the lock; the hashing runs outside it, so two
            // locations can be hashed at the same time. This relies on begin having been called
            // for the location, and on the writes of one location coming in order and never at
            // once.
            hash = m_hashes.value(location);
        }
        hash->addData(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    }
    void end(int location, const std::string &error) override
    {
        // A location ends up in exactly one of the two maps: errors if the reader passed a
        // message, digests otherwise.
        QMutexLocker lock(&m_mutex);
        if (!error.empty())
            errors.insert(location, QString::fromStdString(error));
        else
            digests.insert(location, m_hashes.value(location)->result().toHex());
        m_hashes.remove(location);
    }

private:
    QMutex m_mutex;
    QHash<int, std::shared_ptr<QCryptographicHash>> m_hashes;
};

// "install path <tab> size <tab> sha256" lines, sorted: a multiset to compare.
QStringList ManifestRows(const QString &script)
{
    // An unreadable manifest gives an empty list, which then fails the comparison with an
    // installer that holds files.
    QFile file(SharedDir + QStringLiteral("/manifest/%1.json").arg(script));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList rows;
    const QJsonArray files = QJsonDocument::fromJson(file.readAll()).object().value("files").toArray();
    for (const QJsonValue &value : files) {
        const QJsonObject o = value.toObject();
        rows.append(o.value("install_path").toString() + '\t' + QString::number(o.value("size").toInteger()) + '\t'
            + o.value("sha256").toString());
    }
    // The order of entries in the manifest need not match the installer's, so both sides are
    // sorted. Duplicates stay, so a file missing one of two equal rows is still noticed.
    rows.sort();
    return rows;
}

QStringList TsvRows(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList rows;
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (line.startsWith('#'))
            continue;
        const QStringList f = line.split('\t');
        // Fields 0, 5 and 7 make up the same path, size and hash row as the manifest gives; index
        // 7 needs at least eight fields, and shorter lines are dropped.
        if (f.size() >= 8)
            rows.append(f[0] + '\t' + f[5] + '\t' + f[7]);
    }
    rows.sort();
    return rows;
}

struct Extracted {
    QStringList rows;
    QStringList errors;
};

// Gives one row per file entry, not per location: two entries sharing a location yield two rows
// with the same size and hash.
Extracted ReadAll(const inno::Installer &installer, unsigned threads = 1)
{
    const inno::SetupData &data = installer.data();
    std::vector<int> locations;
    for (const inno::FileEntry &file : data.files) {
        if (file.locationEntry >= 0)
            locations.push_back(file.locationEntry);
    }
    HashingSink sink;
    installer.extract(locations, sink, nullptr, threads);
    Extracted result;
    for (const inno::FileEntry &file : data.files) {
        // The uninstaller's entry gets no row, although its location, if it has one, was extracted
        // above. A negative location must be skipped because it is used as an index into
        // data.locations below.
        if (file.fileType == inno::FileType::UninstExe || file.locationEntry < 0)
            continue;
        const int l = file.locationEntry;
        if (sink.errors.contains(l))
            result.errors.append(QString::fromStdString(file.destName) + ": " + sink.errors.value(l));
        // A location that failed has no digest, so its row ends in an empty hash and differs from
        // the expected one as well as being listed in errors.
        result.rows.append(QString::fromStdString(file.destName) + '\t'
            + QString::number(data.locations[size_t(l)].originalSize) + '\t' + sink.digests.value(l));
    }
    result.rows.sort();
    return result;
}

} // namespace

class TestInstaller : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixtures_data();
    void fixtures();
    void publicInstallers_data();
    void publicInstallers();
    void passwords_data();
    void passwords();
    void fullEncryption();
};

void TestInstaller::fixtures_data()
{
    QTest::addColumn<QString>("installer");
    QTest::addColumn<QString>("script");
    // The pattern takes version directories such as "6.5.4" and passes over siblings such as
    // "manifest" and "public".
    const QStringList versions = QDir(SharedDir).entryList({ QStringLiteral("[5-9].*") }, QDir::Dirs);
    for (const QString &version : versions) {
        const QStringList exes = QDir(SharedDir + '/' + version).entryList({ QStringLiteral("*.exe") }, QDir::Files);
        for (const QString &exe : exes) {
            // The part before the first dash names the manifest: "encrypted-6.5.4.exe" gives
            // "encrypted".
            const QString script = exe.section('-', 0, 0);
            QTest::newRow(qPrintable(exe)) << SharedDir + '/' + version + '/' + exe << script;
        }
    }
}

void TestInstaller::fixtures()
{
    QFETCH(QString, installer);
    QFETCH(QString, script);
    inno::OpenOptions options;
    if (script == QLatin1String("encrypted") || script == QLatin1String("passwordonly")) {
        options.hasPassword = true;
        options.password = "Secret123";
    }
    std::unique_ptr<inno::Installer> setup;
    try {
        setup = inno::Installer::open(QFile::encodeName(installer).toStdString(), options);
    } catch (const inno::FormatError &e) {
        // QFAIL returns from the test, so setup is set whenever the code below runs.
        QFAIL(e.what());
    }
    // Every installer read on one thread and on two.
    for (unsigned threads : { 1u, 2u }) {
        const Extracted got = ReadAll(*setup, threads);
        QVERIFY2(got.errors.isEmpty(), qPrintable(QStringLiteral("%1 threads: ").arg(threads) + got.errors.join("; ")));
        QCOMPARE(got.rows, ManifestRows(script));
    }
}

void TestInstaller::publicInstallers_data()
{
    QTest::addColumn<QString>("installer");
    const QString dir = SharedDir + QStringLiteral("/public");
    SKIP_WITHOUT_FULL_FIXTURES();
    const QStringList exes = QDir(dir).entryList({ QStringLiteral("*.exe") }, QDir::Files);
    for (const QString &exe : exes)
        QTest::newRow(qPrintable(exe)) << dir + '/' + exe;
}

void TestInstaller::publicInstallers()
{
    QFETCH(QString, installer);
    std::unique_ptr<inno::Installer> setup;
    try {
        setup = inno::Installer::open(QFile::encodeName(installer).toStdString(), {});
    } catch (const inno::FormatError &e) {
        QFAIL(e.what());
    }
    const Extracted got = ReadAll(*setup);
    QCOMPARE(got.errors, QStringList());
    QVERIFY(!got.rows.isEmpty());
    // Without a list from the headers (7.x) the checksums alone vouch for the data.
    if (QFile::exists(installer + ".contents.tsv"))
        QCOMPARE(got.rows, TsvRows(installer + ".contents.tsv"));
}

void TestInstaller::passwords_data()
{
    QTest::addColumn<QString>("installer");
    QTest::addColumn<bool>("dataEncrypted");
    const QStringList versions = QDir(SharedDir).entryList({ QStringLiteral("[5-9].*") }, QDir::Dirs);
    for (const QString &version : versions) {
        for (const char *script : { "encrypted", "passwordonly" }) {
            // "%1" occurs twice, so version 6.5.4 gives "/6.5.4/encrypted-6.5.4.exe". A version
            // without that installer simply gets no row.
            const QString exe = SharedDir + QStringLiteral("/%1/%2-%1.exe").arg(version, QLatin1String(script));
            if (QFile::exists(exe))
                QTest::newRow(qPrintable(QFileInfo(exe).fileName())) << exe << (qstrcmp(script, "encrypted") == 0);
        }
    }
}

void TestInstaller::passwords()
{
    QFETCH(QString, installer);
    QFETCH(bool, dataEncrypted);
    const std::string path = QFile::encodeName(installer).toStdString();
    // A wrong password is refused before any data is read.
    inno::OpenOptions wrong;
    wrong.hasPassword = true;
    // Differs from the right password only in the case of its first letter, so a check that
    // ignores case would fail here.
    wrong.password = "secret123";
    try {
        inno::Installer::open(path, wrong);
        QFAIL("a wrong password was accepted");
    } catch (const inno::FormatError &e) {
        QCOMPARE(int(e.kind()), int(inno::ErrorKind::WrongPassword));
    }
    // Without one the headers still read; encrypted data says it needs one.
    const std::unique_ptr<inno::Installer> setup = inno::Installer::open(path, {});
    QVERIFY(setup->passwordProtected());
    QCOMPARE(setup->dataNeedsPassword(), dataEncrypted);
    QCOMPARE(setup->encryption() != inno::Encryption::None, dataEncrypted);
    // With a password but no encryption, the files must come out without it.
    if (!dataEncrypted)
        QCOMPARE(ReadAll(*setup).errors, QStringList());
}

namespace {

// The payload of the block at `offset` as stored (without the CRCs), and its end.
QByteArray Payload(const QByteArray &file, qsizetype offset, qsizetype *end)
{
    // The stored size sits 4 bytes into the block, and the chunks start after 9 bytes. That size
    // counts the 4-byte CRC in front of each chunk too.
    uint32_t stored;
    std::memcpy(&stored, file.constData() + offset + 4, 4);
    const qsizetype start = offset + 9;
    *end = start + qsizetype(stored);
    QByteArray payload;
    // Each step skips a CRC and takes up to 4096 bytes. With a stored size of 5000 the first chunk
    // gives 4096 bytes and the second, 4100 further on, min(4096, 900 - 4) = 896, together 4992.
    for (qsizetype at = start; at < *end; at += 4 + 4096)
        payload += file.mid(at + 4, std::min<qsizetype>(4096, *end - at - 4));
    return payload;
}

} // namespace

// No installer with encrypted headers is at hand, so one is made from a
// files-only one: both blocks encrypted as one stream each, as 6.5+ does.
void TestInstaller::fullEncryption()
{
    const QString source = SharedDir + QStringLiteral("/6.5.4/encrypted-6.5.4.exe");
    SKIP_WITHOUT_FIXTURE(source);
    QFile in(source);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    // Opened without a password, which works as long as only the files are encrypted; it is needed
    // for the offset of the headers.
    const auto original = inno::Installer::open(QFile::encodeName(source).toStdString(), {});
    const qsizetype header = qsizetype(original->offsets().offset0) + 64;
    inno::InputFile file;
    std::string error;
    QVERIFY(file.open(QFile::encodeName(source).toStdString(), &error));
    const inno::EncryptionHeader encryption = inno::EncryptionHeader::read(file, uint64_t(header));
    // The key comes from the installer's own salt and iteration count, so the file data, which is
    // left as it was, still decrypts with the same password.
    const auto key = inno::DeriveKey(inno::Utf8ToUtf16Le("Secret123"), encryption.kdfSalt.data(), encryption.kdfIterations);

    qsizetype end1, end2;
    // The encryption header takes 53 bytes: a 4-byte CRC and the 49 bytes it covers. The first
    // block follows directly.
    const qsizetype block1 = header + 53;
    QByteArray one = Payload(bytes, block1, &end1);
    QByteArray two = Payload(bytes, end1, &end2);
    // Each block gets its own nonce, 1 or 2, since reusing one with the same key would repeat the
    // key stream. The cipher works in place and keeps the length.
    inno::XChaCha20(key, inno::SpecialNonce(encryption.baseNonce, 1))
        .crypt(reinterpret_cast<uint8_t *>(one.data()), size_t(one.size()));
    inno::XChaCha20(key, inno::SpecialNonce(encryption.baseNonce, 2))
        .crypt(reinterpret_cast<uint8_t *>(two.data()), size_t(two.size()));
    // Both payloads had to be taken out before this, as block1 and end2 are positions in the
    // unchanged bytes. The header lies in front of the replaced range and does not move.
    bytes.replace(block1, end2 - block1, FrameBlock(one, 1) + FrameBlock(two, 1));
    bytes[header + 4] = 2; // full encryption
    // Must follow the change of the mode byte, which is the first of the 49 bytes summed; the
    // result goes into the 4 bytes before them.
    const uint32_t crc = inno::Crc32(bytes.constData() + header + 4, 49);
    std::memcpy(bytes.data() + header, &crc, 4);
    QTemporaryDir dir;
    const QString copy = dir.filePath("full.exe");
    QFile out(copy);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    // Closing flushes the buffered bytes to disk before the copy is opened again by its path.
    out.close();
    const std::string path = QFile::encodeName(copy).toStdString();

    try {
        inno::Installer::open(path, {});
        QFAIL("encrypted headers were read without a password");
    } catch (const inno::FormatError &e) {
        // Unlike the files-only installer, which opens without a password, this one must already
        // fail while its headers are read.
        QCOMPARE(int(e.kind()), int(inno::ErrorKind::NeedPassword));
    }
    inno::OpenOptions wrong;
    wrong.hasPassword = true;
    wrong.password = "secret123";
    try {
        inno::Installer::open(path, wrong);
        QFAIL("a wrong password opened encrypted headers");
    } catch (const inno::FormatError &e) {
        QCOMPARE(int(e.kind()), int(inno::ErrorKind::WrongPassword));
    }
    inno::OpenOptions right;
    right.hasPassword = true;
    right.password = "Secret123";
    const auto full = inno::Installer::open(path, right);
    QCOMPARE(int(full->encryption()), int(inno::Encryption::XChaChaFull));
    const Extracted got = ReadAll(*full);
    QCOMPARE(got.errors, QStringList());
    // Only the headers were changed, so the files must still match the manifest of the installer
    // the copy was made from.
    QCOMPARE(got.rows, ManifestRows(QStringLiteral("encrypted")));
}

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestInstaller)
#include "tst_installer.moc"
