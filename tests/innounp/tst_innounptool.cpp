// Runs the built innounp as a process on real installers, the way Crateview
// does, and compares what lands on disk with the fixtures' manifests. Every
// run has no innoextract on its PATH: the installers from 5.4.2 on are read
// by our own reader alone.
#include "FixtureSet.h"
#include "../innosetup/BlockFrame.h"
#include "Installer.h"
#include "script/EmbeddedFiles.h"
#include "setup/FileLocationEntry.h"
#include "setup/Header.h"
#include "setup/RecordReader.h"
#include "setup/SetupData.h"
#include "stream/Block.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

const QString DataDir = QStringLiteral(CRATEVIEW_TEST_DATA);
const QString SharedDir = FixturesDir();
const QString BigSetup = SharedDir + QStringLiteral("/5.5.6/big-5.5.6.exe");

struct ToolRun {
    int exitCode = -1; // -1 also when the tool died of a signal
    QStringList lines;
};

ToolRun RunInnounp(const QStringList &args, const QMap<QString, QString> &env = {}, const QByteArray *input = nullptr,
    const std::function<void()> &childSetup = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = env.begin(); it != env.end(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    if (childSetup)
        process.setChildProcessModifier(childSetup);
    if (!input)
        process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(INNOUNP_PROGRAM), args);
    if (input) {
        process.write(*input);
        process.closeWriteChannel();
    }
    ToolRun run;
    if (!process.waitForFinished(120000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n');
    return run;
}

// QProcess hands its arguments over as UTF-8; these go as the exact bytes.
ToolRun RunInnounpWithBytes(const QList<QByteArray> &args)
{
    QList<QByteArray> words = QList<QByteArray> { QByteArray(INNOUNP_PROGRAM) } + args;
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    ToolRun run;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    QByteArray output;
    char buffer[4096];
    for (ssize_t got; spawned == 0 && (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, got);
    ::close(out[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid)
        return run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.lines = QString::fromUtf8(output).split('\n');
    return run;
}

// QTemporaryDir cannot remove names that are not UTF-8; this goes first.
class RemoveTreeOnExit {
public:
    explicit RemoveTreeOnExit(const QByteArray &path) : m_path(path) { }
    ~RemoveTreeOnExit()
    {
        ::nftw(m_path.constData(), [](const char *path, const struct stat *, int, FTW *) { return ::remove(path); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }

private:
    QByteArray m_path;
};

bool CopyToBytes(const QString &source, const QByteArray &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = in.readAll();
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, data.constData(), size_t(data.size())) == data.size();
    return ::close(fd) == 0 && written;
}

QByteArray ReadAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QList<QByteArray> EntriesOf(const QByteArray &dir)
{
    QList<QByteArray> names;
    if (DIR *listing = ::opendir(dir.constData())) {
        while (const dirent *entry = ::readdir(listing)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names.append(name);
        }
        ::closedir(listing);
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct ManifestFile {
    QString installPath;
    qint64 size;
    QString sha256;
    // What a default installation writes: no components, or one of the
    // first setup type's.
    bool installedByDefault;
    // The time the installer stores, as its build machine's clock showed it
    // (every fixture's stamps are local); invalid when not given.
    QDateTime time;
};

// `version`, when given, names the build whose file times are wanted.
QList<ManifestFile> ReadManifest(const QString &fileName, const QString &version = QString())
{
    const QJsonObject manifest = QJsonDocument::fromJson(ReadAll(fileName)).object();
    const QJsonObject sections = manifest.value("sections").toObject();
    const QString firstType = sections.value("types").toArray().first().toObject().value("name").toString();
    QSet<QString> defaultComponents;
    for (const QJsonValue &component : sections.value("components").toArray()) {
        const QStringList types = component.toObject().value("types").toString().split(' ', Qt::SkipEmptyParts);
        if (types.contains(firstType))
            defaultComponents.insert(component.toObject().value("name").toString());
    }
    QList<ManifestFile> files;
    for (const QJsonValue &value : manifest.value("files").toArray()) {
        const QJsonObject object = value.toObject();
        const QJsonArray components = object.value("components").toArray();
        bool installed = components.isEmpty();
        for (const QJsonValue &component : components)
            installed = installed || defaultComponents.contains(component.toString());
        files.append({ object.value("install_path").toString(), object.value("size").toInteger(),
            object.value("sha256").toString(), installed, QDateTime() });
    }
    const QJsonObject times
        = manifest.value("installers").toObject().value(version).toObject().value("file_times").toObject();
    for (ManifestFile &file : files) {
        // "2026-12-16T02:37:04local": the wall-clock time, written as if it were UTC.
        const QString stamp = times.value(file.installPath).toString();
        if (stamp.endsWith("local"))
            file.time = QDateTime::fromString(stamp.chopped(5), Qt::ISODate).toUTC();
    }
    return files;
}

// The modification time of a file, exact to the nanosecond.
QDateTime ModificationTime(const QString &fileName)
{
    struct stat info;
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0 || info.st_mtim.tv_nsec != 0)
        return QDateTime();
    return QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec, Qt::UTC);
}

QString Sha256Of(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

// "relative/path sha256" for every file below `dir`, sorted.
QStringList TreeDigest(const QString &dir)
{
    QStringList result;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        result.append(QDir(dir).relativeFilePath(path) + ' ' + Sha256Of(path));
    }
    result.sort();
    return result;
}

// Staging folders and copy-in-progress files the tool may have left below `dir`.
QStringList Leftovers(const QString &dir)
{
    QStringList result;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = it.next().section('/', -1);
        if (name.startsWith(".innounp-") || name.endsWith(".innounp-part"))
            result.append(name);
    }
    return result;
}

// What -x gives for a manifest, "\" as "/": one copy per path, the one a
// default installation leaves (the last it writes; the last of all when it
// writes none).
QStringList ExpectedWithPaths(const QList<ManifestFile> &files, const std::function<bool(const QString &)> &keep)
{
    QMap<QString, QString> byPath;
    QSet<QString> installed;
    for (const ManifestFile &file : files) {
        if (!keep(file.installPath))
            continue;
        const QString path = QString(file.installPath).replace('\\', '/');
        if (file.installedByDefault || !installed.contains(path))
            byPath[path] = file.sha256;
        if (file.installedByDefault)
            installed.insert(path);
    }
    QStringList result;
    for (auto it = byPath.begin(); it != byPath.end(); ++it)
        result.append(it.key() + ' ' + it.value());
    result.sort();
    return result;
}

const auto All = [](const QString &) { return true; };

QString ShaOf(const QList<ManifestFile> &files, const QString &installPath, qint64 size)
{
    for (const ManifestFile &file : files) {
        if (file.installPath == installPath && file.size == size)
            return file.sha256;
    }
    return QString();
}

// The file's line in -v: exact bytes, right-aligned, the time, the path as the
// installer stores it, then its language and "(encrypted)" where they apply.
QRegularExpression ListedFile(const ManifestFile &file)
{
    const QString time = file.time.isValid() ? file.time.toString("yyyy-MM-dd HH:mm")
                                             : QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d");
    return QRegularExpression('^' + QRegularExpression::escape(QString::number(file.size).rightJustified(12))
        + "  " + time + "  " + QRegularExpression::escape(file.installPath)
        + "( \\[[a-z]+\\])?( \\(encrypted\\))?$");
}

bool HasLine(const QStringList &lines, const QString &text)
{
    for (const QString &line : lines) {
        if (line.contains(text))
            return true;
    }
    return false;
}

// A copy of `source` whose setup data ID (the last one in the file) names
// the data version `to` instead of `from`.
QString WithDataVersion(const QString &source, const QByteArray &from, const QByteArray &to, const QString &target)
{
    QByteArray data = ReadAll(source);
    const QByteArray prefix = "Inno Setup Setup Data (";
    const qsizetype at = data.lastIndexOf(prefix + from + ')');
    if (at < 0 || from.size() != to.size())
        return QString();
    data.replace(at + prefix.size(), to.size(), to);
    return WriteAll(target, data) ? target : QString();
}

bool Running(pid_t pid) { return ::kill(pid, 0) == 0; }

// The document of a --json run: all its output, one line; empty when it is not.
QJsonObject JsonOf(const ToolRun &run)
{
    if (run.lines.size() != 2 || !run.lines.last().isEmpty())
        return QJsonObject();
    return QJsonDocument::fromJson(run.lines.first().toUtf8()).object();
}

// A copy of `setup` (before 6.5: no encryption header) whose two header
// blocks `forge` changes; they go back stored, framed as the compiler frames
// them. Returns the names of the files whose data the change touches, as
// `forge` reports the locations.
using Forge = std::function<QSet<int>(std::string &one, std::string &two, const inno::Installer &installer)>;
QSet<QString> WriteForged(const QString &setup, const QString &target, const Forge &forge)
{
    const std::unique_ptr<inno::Installer> installer = inno::Installer::open(QFile::encodeName(setup).toStdString(), {});
    inno::InputFile file;
    std::string error;
    if (!file.open(QFile::encodeName(setup).toStdString(), &error))
        return {};
    inno::Block one = inno::ReadBlock(file, installer->offsets().offset0 + 64, installer->version(), nullptr, "1");
    inno::Block two = inno::ReadBlock(file, one.end, installer->version(), nullptr, "2");
    const QSet<int> locations = forge(one.data, two.data, *installer);
    QByteArray bytes = ReadAll(setup);
    bytes.replace(qsizetype(one.offset), qsizetype(two.end - one.offset),
        FrameBlock(QByteArray::fromStdString(one.data), 0) + FrameBlock(QByteArray::fromStdString(two.data), 0));
    if (!WriteAll(target, bytes))
        return {};
    QSet<QString> names;
    for (const inno::FileEntry &entry : installer->data().files) {
        if (locations.contains(entry.locationEntry))
            names.insert(QString::fromStdString(entry.destName));
    }
    return names;
}

template <typename Entry>
void SkipEntries(inno::RecordReader &reader, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        Entry().read(reader);
}

// Where the file entries lie in block one of a 6.4 installer.
struct FileRecords {
    size_t countAt = 0; // NumFileEntries
    std::vector<std::pair<size_t, size_t>> spans; // each record's start and end
    std::vector<inno::FileEntry> files;
};

FileRecords ReadFileRecords(const std::string &one, const inno::DataVersion &version)
{
    FileRecords records;
    inno::RecordReader reader(one, version);
    inno::SetupHeader header;
    header.read(reader);
    // Offset 28 of the header's 177 fixed bytes (6.4.0.1).
    records.countAt = reader.position() - 177 + 28;
    SkipEntries<inno::LanguageEntry>(reader, header.numLanguageEntries);
    SkipEntries<inno::CustomMessageEntry>(reader, header.numCustomMessageEntries);
    SkipEntries<inno::PermissionEntry>(reader, header.numPermissionEntries);
    SkipEntries<inno::TypeEntry>(reader, header.numTypeEntries);
    SkipEntries<inno::ComponentEntry>(reader, header.numComponentEntries);
    SkipEntries<inno::TaskEntry>(reader, header.numTaskEntries);
    SkipEntries<inno::DirEntry>(reader, header.numDirEntries);
    for (int32_t i = 0; i < header.numFileEntries; ++i) {
        const size_t start = reader.position();
        records.files.emplace_back().read(reader);
        records.spans.emplace_back(start, reader.position());
    }
    return records;
}

// A copy of a 6.4 installer whose first file is also installed under
// `names`: more file entries, all on that file's one stored location, as a
// script that installs one source file under many names makes them.
// Returns the name of the file they copy; empty on failure.
QString WriteManyNames(const QString &setup, const QString &target, const QStringList &names)
{
    QString copied;
    WriteForged(setup, target, [&](std::string &one, std::string &, const inno::Installer &installer) -> QSet<int> {
        const FileRecords records = ReadFileRecords(one, installer.version());
        std::string record;
        for (size_t i = 0; i < records.files.size() && record.empty(); ++i) {
            const inno::FileEntry &file = records.files[i];
            if (file.fileType == inno::FileType::UserFile && file.locationEntry >= 0) {
                record = one.substr(records.spans[i].first, records.spans[i].second - records.spans[i].first);
                copied = QString::fromStdString(file.destName);
            }
        }
        if (record.empty())
            return {};
        // The record starts with SourceFilename and DestName, each a byte
        // count and UTF-16 text.
        uint32_t sourceBytes;
        std::memcpy(&sourceBytes, record.data(), 4);
        const size_t destAt = 4 + sourceBytes;
        uint32_t destBytes;
        std::memcpy(&destBytes, record.data() + destAt, 4);
        const std::string head = record.substr(0, destAt);
        const std::string tail = record.substr(destAt + 4 + destBytes);
        std::string clones;
        for (const QString &name : names) {
            const uint32_t bytes = uint32_t(name.size() * 2);
            clones += head;
            clones.append(reinterpret_cast<const char *>(&bytes), 4);
            clones.append(reinterpret_cast<const char *>(name.utf16()), bytes);
            clones += tail;
        }
        one.insert(records.spans.back().second, clones);
        const int32_t count = int32_t(records.files.size() + size_t(names.size()));
        std::memcpy(one.data() + records.countAt, &count, 4);
        return {};
    });
    return copied;
}

// Mounts made here stay inside this test process: it gets a mount namespace
// of its own, private so that nothing reaches the machine's. Empty when
// mounting is possible, else why not.
QString PrivateMountNamespace()
{
    static const QString why = [] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QString::fromLocal8Bit(std::strerror(errno));
        return QString();
    }();
    return why;
}

} // namespace

class TestInnounpTool : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void extract_data();
    void extract();
    void maskWritesOnlyTheChosenFile();
    void existingFiles();
    void symlinkInDestination();
    void listing();
    void informationAndMarkers();
    void embeddedFiles();
    void embeddedFilesNeedTheNativeEngine();
    void fallbackStartsOncePerAction_data();
    void fallbackStartsOncePerAction();
    void failures_data();
    void failures();
    void passwords_data();
    void passwords();
    void passwordFromStandardInput_data();
    void passwordFromStandardInput();
    void damage_data();
    void damage();
    void forgedEntries_data();
    void forgedEntries();
    void manyNamesOnOneLocation();
    void damagedDuplicate_data();
    void damagedDuplicate();
    void fullFileSystem_data();
    void fullFileSystem();
    void userLanguage_data();
    void userLanguage();
    void germanCatalogIsComplete();
    void fileTimes_data();
    void fileTimes();
    void abandonedStagingFolders();
    void stopBySignal_data();
    void stopBySignal();
    void namesThatAreNotUtf8_data();
    void namesThatAreNotUtf8();
    void missingEngine_data();
    void missingEngine();
    void everySharedInstaller_data();
    void everySharedInstaller();
    void publicInstallers_data();
    void publicInstallers();
    void sameAsInnoextract_data();
    void sameAsInnoextract();
    void jsonListing_data();
    void jsonListing();
    void jsonPublicInstallers_data();
    void jsonPublicInstallers();
    void jsonInformation_data();
    void jsonInformation();
    void jsonErrors_data();
    void jsonErrors();
    void jsonDamagedEntry();
    void jsonThroughInnoextract();
    void progress_data();
    void progress();
    void exactEntries();

private:
    // An innoextract that reads the real basic 5.5.9 installer in place of
    // the last argument (m_older claims 5.4.1, so innoextract gets it);
    // `first` is shell code run before that.
    bool WriteRealInstallerEngine(const QString &path, const QByteArray &first = {}) const
    {
        return WriteAll(path,
                   "#!/bin/sh\n" + first
                       + "n=$#; i=0\n"
                         "for a do\n"
                         "  i=$((i+1)); [ $i = 1 ] && set --\n"
                         "  [ $i = $n ] && a='"
                       + QFile::encodeName(DataDir + "/basic-5.5.9.exe")
                       + "'\n"
                         "  set -- \"$@\" \"$a\"\n"
                         "done\n"
                         "exec '"
                       + m_innoextract.toUtf8() + "' \"$@\"\n")
            && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QTemporaryDir m_work;
    QString m_innoextract; // empty when not installed
    QString m_sleep;
    QString m_damaged61;   // empty without the shared fixtures
    QString m_older;       // basic 5.5.9 claiming data version 5.4.1: the fallback's
    QString m_newer;       // ... claiming 9.9.9: no engine's
    QString m_truncated;   // basic 6.3.1 cut in the middle of its file data
};

void TestInnounpTool::initTestCase()
{
    QVERIFY(m_work.isValid());
    m_innoextract = QStandardPaths::findExecutable("innoextract");
    m_sleep = QStandardPaths::findExecutable("sleep");
    // From here on no run finds innoextract unless a test points at it.
    const QString noPrograms = m_work.filePath("no-programs");
    QVERIFY(QDir().mkpath(noPrograms));
    qputenv("PATH", QFile::encodeName(noPrograms));
    qunsetenv("INNOUNP_INNOEXTRACT");

    // A 6.1-format installer with its compressed headers damaged.
    QFile source(SharedDir + "/6.2.0/basic-6.2.0.exe");
    if (source.open(QIODevice::ReadOnly)) {
        QByteArray data = source.readAll();
        const qsizetype header = data.lastIndexOf("Inno Setup Setup Data (6.1.0)");
        QVERIFY(header > 0);
        data.replace(header + 100, 8, QByteArray(8, '\xFF'));
        m_damaged61 = m_work.filePath("damaged-6.2.0.exe");
        QVERIFY(WriteAll(m_damaged61, data));
    }
    m_older = WithDataVersion(DataDir + "/basic-5.5.9.exe", "5.5.7", "5.4.1", m_work.filePath("older.exe"));
    m_newer = WithDataVersion(DataDir + "/basic-5.5.9.exe", "5.5.7", "9.9.9", m_work.filePath("newer.exe"));
    QVERIFY(!m_older.isEmpty() && !m_newer.isEmpty());
    m_truncated = m_work.filePath("truncated.exe");
    QVERIFY(WriteAll(m_truncated, ReadAll(DataDir + "/basic-6.3.1.exe").left(300000)));
}

void TestInnounpTool::extract_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("masks");
    QTest::addColumn<QStringList>("expected");

    const QList<ManifestFile> basic = ReadManifest(DataDir + "/basic.json");
    const QList<ManifestFile> duplicates = ReadManifest(DataDir + "/duplicates.json");
    const QList<ManifestFile> encrypted = ReadManifest(DataDir + "/encrypted.json");
    const QList<ManifestFile> multilang = ReadManifest(DataDir + "/multilang.json");

    QStringList flat;
    for (const ManifestFile &file : basic)
        flat.append(file.installPath.section('\\', -1) + ' ' + file.sha256);
    flat.sort();
    const QStringList masks { "USER GUIDE.TXT", "{app}\\data\\*", "deep.t?t" };
    const QStringList masked = ExpectedWithPaths(basic, [](const QString &path) {
        return path.endsWith("user guide.txt") || path.startsWith("{app}\\data\\") || path.endsWith("deep.txt");
    });
    for (const QString &version : QStringList { "5.5.9", "6.3.1" }) {
        const QString setup = "basic-" + version + ".exe";
        QTest::addRow("%s basic, with paths", qPrintable(version))
            << setup << QStringList { "-x" } << QStringList {} << ExpectedWithPaths(basic, All);
        QTest::addRow("%s basic, without paths", qPrintable(version))
            << setup << QStringList { "-e" } << QStringList {} << flat;
        QTest::addRow("%s basic, masks by name and by path", qPrintable(version))
            << setup << QStringList { "-x" } << masks << masked;
    }
    QTest::newRow("encrypted, with the password")
        << "encrypted-5.5.9.exe" << QStringList { "-x", "-pSecret123" } << QStringList {}
        << ExpectedWithPaths(encrypted, All);
    QTest::newRow("multilang") << "multilang-5.5.9.exe" << QStringList { "-x" } << QStringList {}
                               << ExpectedWithPaths(multilang, All);
    // Variant A's setting.cfg: its component is the first type's.
    const QString variantA = ShaOf(duplicates, "{app}\\setting.cfg", 10);
    const QString variantB = ShaOf(duplicates, "{app}\\setting.cfg", 43);
    QVERIFY(!variantA.isEmpty() && !variantB.isEmpty());
    QVERIFY(ExpectedWithPaths(duplicates, All).contains("{app}/setting.cfg " + variantA));
    QTest::newRow("duplicates, the default installation's copy")
        << "duplicates-5.5.9.exe" << QStringList { "-x" } << QStringList {} << ExpectedWithPaths(duplicates, All);
    const QString shared = ShaOf(duplicates, "{app}\\shared.txt", 46);
    QTest::newRow("duplicates, every copy, without paths")
        << "duplicates-5.5.9.exe" << QStringList { "-e", "-a" } << QStringList {}
        << QStringList { "setting,1.cfg " + variantA, "setting,2.cfg " + variantB, "shared,1.txt " + shared,
               "shared,2.txt " + shared, "shared-renamed.txt " + shared };
    QTest::newRow("duplicates, every copy, with paths")
        << "duplicates-5.5.9.exe" << QStringList { "-x", "-a" } << QStringList { "setting.cfg" }
        << QStringList { "{app}/setting,1.cfg " + variantA, "{app}/setting,2.cfg " + variantB };
}

void TestInnounpTool::extract()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, options);
    QFETCH(QStringList, masks);
    QTemporaryDir dir;
    const QString dest = dir.filePath("out dir");
    const ToolRun run = RunInnounp(QStringList { "-b" } + options + QStringList { "-d" + dest, "-u", "-z",
                                       DataDir + '/' + setup } + masks);
    QVERIFY2(run.exitCode == 0, qPrintable(run.lines.join('\n')));
    QTEST(TreeDigest(dest), "expected");
    QCOMPARE(Leftovers(dest), QStringList {});
}

void TestInnounpTool::maskWritesOnlyTheChosenFile()
{
    SKIP_WITHOUT_FIXTURE(BigSetup);
    const QList<ManifestFile> files = ReadManifest(SharedDir + "/manifest/big.json");
    QTemporaryDir dir;
    // The tool may not write a file beyond 20 MiB (a write past it fails):
    // the 64 MiB one must never reach the disk, not even the staging folder.
    const auto limitFileSize = [] {
        const rlimit limit { 20 << 20, 20 << 20 };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_IGN);
    };
    QTemporaryDir everything;
    QVERIFY2(RunInnounp({ "-x", "-d" + everything.path(), BigSetup }, {}, nullptr, limitFileSize).exitCode != 0,
        "the limit bites when the big file is written");
    const ToolRun run = RunInnounp({ "-x", "-d" + dir.path(), BigSetup, "random16m.bin" }, {}, nullptr, limitFileSize);
    QVERIFY2(run.exitCode == 0, qPrintable(run.lines.join('\n')));
    QCOMPARE(TreeDigest(dir.path()),
        ExpectedWithPaths(files, [](const QString &path) { return path.endsWith("random16m.bin"); }));
    QVERIFY(run.lines.contains("Summary: 1 extracted, 0 kept, 0 duplicates left out, 0 failed (of 1 selected)"));
}

void TestInnounpTool::existingFiles()
{
    QTemporaryDir dir;
    const QString setup = DataDir + "/basic-5.5.9.exe";
    const QStringList first = TreeDigest(dir.path());
    QCOMPARE(RunInnounp({ "-x", "-d" + dir.path(), setup }).exitCode, 0);
    const QStringList extracted = TreeDigest(dir.path());
    QVERIFY(extracted != first);

    QFile changed(dir.filePath("{app}/readme.txt"));
    QVERIFY(changed.open(QIODevice::WriteOnly));
    changed.write("mine");
    changed.close();
    const ToolRun kept = RunInnounp({ "-x", "-d" + dir.path(), setup, "readme.txt" });
    QCOMPARE(kept.exitCode, 0);
    QVERIFY(HasLine(kept.lines, "kept, a file of this name exists: {app}/readme.txt"));
    QVERIFY(TreeDigest(dir.path()) != extracted);

    const ToolRun replaced = RunInnounp({ "-x", "-y", "-d" + dir.path(), setup, "readme.txt" });
    QCOMPARE(replaced.exitCode, 0);
    QCOMPARE(TreeDigest(dir.path()), extracted);

    // Everything again into a folder that has some of it: only the missing
    // file is written, the changed one is kept.
    QVERIFY(changed.open(QIODevice::WriteOnly));
    changed.write("mine");
    changed.close();
    QVERIFY(QFile::remove(dir.filePath("{app}/docs/user guide.txt")));
    const QStringList before = TreeDigest(dir.path());
    const ToolRun again = RunInnounp({ "-x", "-d" + dir.path(), setup });
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(again.lines.filter("kept, a file of this name exists: ").size(), 6);
    QVERIFY(again.lines.contains("Summary: 1 extracted, 6 kept, 0 duplicates left out, 0 failed (of 7 selected)"));
    QVERIFY(again.lines.contains("extracted: {app}/docs/user guide.txt"));
    QCOMPARE(TreeDigest(dir.path()).size(), before.size() + 1);
    QVERIFY(changed.open(QIODevice::ReadOnly));
    QCOMPARE(changed.readAll(), QByteArray("mine"));
    QCOMPARE(Leftovers(dir.path()), QStringList {});
}

void TestInnounpTool::symlinkInDestination()
{
    QTemporaryDir dest, outside;
    QVERIFY(QFile::link(outside.path(), dest.filePath("{app}")));
    for (const QStringList &masks : { QStringList {}, QStringList { "readme.txt" } }) {
        const ToolRun run = RunInnounp(QStringList { "-x", "-y", "-d" + dest.path(), DataDir + "/basic-5.5.9.exe" } + masks);
        QCOMPARE(run.exitCode, 3);
        QVERIFY(HasLine(run.lines, "symbolic link"));
        QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList {});
    }
}

void TestInnounpTool::listing()
{
    const ToolRun run = RunInnounp({ "-b", "-v", "-h", DataDir + "/basic-5.5.9.exe" });
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.lines.contains("Size in bytes (exact), time, file"));
    qint64 total = 0;
    for (const ManifestFile &file : ReadManifest(DataDir + "/basic.json")) {
        QVERIFY2(run.lines.indexOf(ListedFile(file)) >= 0, qPrintable(file.installPath));
        total += file.size;
    }
    QVERIFY(run.lines.contains(QString("Total: 7 files, %1 bytes").arg(total)));

    const ToolRun languages = RunInnounp({ "-l", "-h", DataDir + "/multilang-5.5.9.exe" });
    QCOMPARE(languages.exitCode, 0);
    QVERIFY(HasLine(languages.lines, "en: English"));
    QVERIFY(HasLine(languages.lines, "de: Deutsch"));
    QVERIFY(HasLine(languages.lines, QString::fromUtf8("fr: Français")));

    const ToolRun tested = RunInnounp({ "-b", "-t", "-h", "-pSecret123", DataDir + "/encrypted-5.5.9.exe" });
    QCOMPARE(tested.exitCode, 0);
    QCOMPARE(tested.lines.filter(QRegularExpression("^checked: ")).size(), 3);

    // The reader's own range first, from its oldest layout to its newest;
    // without innoextract the older ones are said to need it.
    const ToolRun versions = RunInnounp({ "-i" });
    QCOMPARE(versions.exitCode, 0);
    const qsizetype heading = versions.lines.indexOf("Inno Setup versions the native engine reads, in its own words");
    const qsizetype older = versions.lines.indexOf(QRegularExpression("Older installers \\(before 5\\.4\\.2\\).*"));
    QVERIFY2(heading > 0 && older > heading + 1, qPrintable(versions.lines.join('\n')));
    QVERIFY(versions.lines[heading + 1].startsWith("Inno Setup 5.4.2"));
    QVERIFY(versions.lines[heading + 1].endsWith("(setup data 5.4.2)"));
    QVERIFY(versions.lines[older - 1].endsWith("(setup data 7.0.0.3)"));
    QVERIFY(versions.lines[older].contains("need the innoextract engine, which is not available"));
}

void TestInnounpTool::informationAndMarkers()
{
    const QString setup = DataDir + "/encrypted-5.5.9.exe";
    const ToolRun marked = RunInnounp({ "-h", "-m", "-u", "-z", setup });
    QCOMPARE(marked.exitCode, 0);
    QVERIFY(marked.lines.contains("<0>Setup information"));
    QVERIFY(marked.lines.contains("<0>Name: <2>Fixture Encrypted App"));
    QVERIFY(marked.lines.contains("<0>Inno Setup version: <2>5.5.7 (unicode)"));
    QVERIFY(marked.lines.contains("<0>Files: <2>3"));
    QVERIFY(marked.lines.contains("<0>Encryption: <2>files (ARC4)"));
    QVERIFY(marked.lines.contains("<0>Encrypted files: <2>yes (3)"));
    QVERIFY(!HasLine(marked.lines, "cannot produce embedded files"));
    QVERIFY(HasLine(marked.lines, "<0>Embedded files: <2>")); // counted apart from the files

    const ToolRun plain = RunInnounp({ setup });
    QCOMPARE(plain.exitCode, 0);
    QVERIFY(plain.lines.first().startsWith("innounp "));
    QVERIFY(plain.lines.first().endsWith(" for Linux, using the native engine"));
    QVERIFY(plain.lines.contains("Name: Fixture Encrypted App"));
    QVERIFY(!HasLine(plain.lines, "<0>") && !HasLine(plain.lines, "<2>"));
    QVERIFY(!HasLine(plain.lines, "\x1b")); // no colour codes
}

void TestInnounpTool::embeddedFiles()
{
    const QString setup = SharedDir + "/6.6.1/features-6.6.1.exe";
    SKIP_WITHOUT_FIXTURE(setup);
    // Listed before the files, with their sizes; only with -m.
    const ToolRun listed = RunInnounp({ "-v", "-m", setup });
    QCOMPARE(listed.exitCode, 0);
    for (const char *name : { "install_script.iss", "embedded\\License.txt", "embedded\\InfoBefore.txt",
             "embedded\\CompiledCode.bin", "embedded\\CompiledCode.txt", "embedded\\default.isl",
             "embedded\\isunzlib.dll" })
        QVERIFY2(HasLine(listed.lines, QStringLiteral("  ") + name), name);
    QVERIFY(!HasLine(RunInnounp({ "-v", setup }).lines, "install_script.iss"));

    // The script filter: the script alone, at the root of the destination.
    QTemporaryDir dir;
    const ToolRun script = RunInnounp({ "-x", "-m", "-d" + dir.path(), setup, "install_script.iss" });
    QVERIFY2(script.exitCode == 0, qPrintable(script.lines.join('\n')));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { "install_script.iss" });
    const QByteArray text = ReadAll(dir.filePath("install_script.iss"));
    QVERIFY(text.startsWith("\xEF\xBB\xBF; Rebuilt by innounp "));
    QVERIFY(text.contains("\r\n[Files]\r\nSource: \"{app}\\main.exe\"; DestDir: \"{app}\"; DestName: \"main.exe\""));

    // Everything: the files as without -m, plus the embedded ones.
    QTemporaryDir all;
    const ToolRun run = RunInnounp({ "-x", "-m", "-d" + all.path(), setup });
    QVERIFY2(run.exitCode == 0, qPrintable(run.lines.join('\n')));
    const QStringList tree = TreeDigest(all.path());
    QCOMPARE(tree.filter(QRegularExpression("^\\{app\\}/")),
        ExpectedWithPaths(ReadManifest(SharedDir + "/manifest/features.json"), All));
    QCOMPARE(ReadAll(all.filePath("embedded/License.txt")), ReadAll(DataDir + "/../../innosetup/data/payload/features/License.txt"));
    QVERIFY(ReadAll(all.filePath("embedded/CompiledCode.bin")).startsWith("IFPS"));
    QVERIFY(QFileInfo(all.filePath("embedded/WizardImage0.png")).size() > 0);
    QCOMPARE(Leftovers(all.path()), QStringList {});

    // Without the password the files of an encrypted installer stay shut,
    // but what the headers hold is there.
    const QString encrypted = SharedDir
        + (HaveFullFixtures() ? "/6.6.1/encrypted-6.6.1.exe" : "/6.4.1/encrypted-6.4.1.exe");
    QTemporaryDir shut;
    const ToolRun refused = RunInnounp({ "-x", "-m", "-d" + shut.path(), encrypted });
    QCOMPARE(refused.exitCode, 2);
    QVERIFY(QFileInfo::exists(shut.filePath("install_script.iss")));
    QVERIFY(!QFileInfo::exists(shut.filePath("{app}")));
    const ToolRun tested = RunInnounp({ "-t", "-m", encrypted });
    QCOMPARE(tested.exitCode, 2);
    QVERIFY(tested.lines.contains("checked: install_script.iss"));
}

// Installers older than the reader's range go to innoextract, which makes no
// embedded files: one warning says so.
void TestInnounpTool::embeddedFilesNeedTheNativeEngine()
{
    if (m_innoextract.isEmpty())
        QSKIP("innoextract is not installed");
    QTemporaryDir dir;
    // It reads the real 5.5.7 installer in place of the one claiming 5.4.1.
    const QString wrapper = dir.filePath("engine.sh");
    QVERIFY(WriteRealInstallerEngine(wrapper));
    const ToolRun run = RunInnounp({ "-v", "-m", "-z", m_older }, { { "INNOUNP_INNOEXTRACT", wrapper } });
    QVERIFY2(run.exitCode == 0, qPrintable(run.lines.join('\n')));
    QCOMPARE(run.lines.filter("cannot produce embedded files").size(), 1);
    QVERIFY(HasLine(run.lines, "<4>"));
    // Its own heading, and the warning marked for programs, after it.
    QVERIFY2(run.lines.first().endsWith("using the innoextract engine"), qPrintable(run.lines.first()));
    const qsizetype warning = run.lines.indexOf(QRegularExpression("^<4>.*cannot produce embedded files.*"));
    QCOMPARE(run.lines.value(warning + 1), QString("<m>warning noEmbeddedFiles"));
    QVERIFY(run.lines.filter(QRegularExpression("^<.>\\s*\\d+\\s+install_script\\.iss$")).isEmpty());
}

// Each start of innoextract reads the whole installer: one per action, and
// to extract one listing for the names beside the extraction itself.
void TestInnounpTool::fallbackStartsOncePerAction_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QStringList>("starts"); // innoextract's action of each start
    QTest::addColumn<QStringList>("written");
    QTest::newRow("-v") << "-v" << QString() << QStringList { "-l" } << QStringList();
    QTest::newRow("-t") << "-t" << QString() << QStringList { "-t" } << QStringList();
    // The extraction lists the entries as it writes them, also with a mask.
    QTest::newRow("-x") << "-x" << QString() << QStringList { "-e" }
                        << QStringList { "{app}/bin/tool.dat", "{app}/data/config.ini",
                               "{app}/docs/Grüße.txt", "{app}/docs/deep/nested/level3/deep.txt",
                               "{app}/docs/user guide.txt", "{app}/empty.txt", "{app}/readme.txt" };
    QTest::newRow("-x with a mask") << "-x" << "*.ini" << QStringList { "-e" }
                                    << QStringList { "{app}/data/config.ini" };
}

void TestInnounpTool::fallbackStartsOncePerAction()
{
    QFETCH(QString, command);
    QFETCH(QString, mask);
    QFETCH(QStringList, starts);
    QFETCH(QStringList, written);
    if (m_innoextract.isEmpty())
        QSKIP("innoextract is not installed");
    QTemporaryDir dir;
    const QString log = dir.filePath("starts.log");
    const QString wrapper = dir.filePath("engine.sh");
    // The first of -e, -t or -l among the arguments, one line per start.
    QVERIFY(WriteRealInstallerEngine(wrapper,
        "for a do case $a in -e|-t|-l) echo $a >> '" + QFile::encodeName(log) + "'; break;; esac; done\n"));
    QStringList args { command, m_older };
    if (command == "-x")
        args.insert(1, "-d" + dir.filePath("out"));
    if (!mask.isEmpty())
        args << mask;
    const ToolRun run = RunInnounp(args, { { "INNOUNP_INNOEXTRACT", wrapper } });
    QVERIFY2(run.exitCode == 0, qPrintable(run.lines.join('\n')));
    QStringList logged = QString::fromUtf8(ReadAll(log)).split('\n', Qt::SkipEmptyParts);
    logged.sort();
    QCOMPARE(logged, starts);
    // Only the selected files, and no staging folder left.
    QStringList files;
    QDirIterator it(dir.filePath("out"), QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QVERIFY2(!path.contains("/.innounp-"), qPrintable(path));
        if (QFileInfo(path).isFile())
            files << QDir(dir.filePath("out")).relativeFilePath(path);
    }
    files.sort();
    QCOMPARE(files, written);
}

void TestInnounpTool::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("firstLine"); // the tool's own verdict, before any engine detail

    const QString unused = m_work.filePath("unused");
    QTest::newRow("version newer than the reader's")
        << QStringList { "-x", "-d" + unused, m_newer } << 1 << "Inno Setup version: 9.9.9";
    QTest::newRow("wrong password") << QStringList { "-t", "-pnope", DataDir + "/encrypted-5.5.9.exe" } << 2
                                    << "The password is wrong.";
    QTest::newRow("wrong password, extracting")
        << QStringList { "-x", "-pnope", "-d" + unused, DataDir + "/encrypted-5.5.9.exe" } << 2
        << "The password is wrong.";
    QTest::newRow("not an installer") << QStringList { "-v", DataDir + "/basic.json" } << 2
                                      << "is not an Inno Setup installer";
    QTest::newRow("no such setup") << QStringList { "-v", DataDir + "/none.exe" } << 3 << "does not exist";
    QTest::newRow("usage") << QStringList { "-k", DataDir + "/basic-5.5.9.exe" } << 3 << "Unknown option";
    if (!m_damaged61.isEmpty())
        QTest::newRow("damaged headers")
            << QStringList { "-x", "-d" + unused, m_damaged61 } << 2
            << "The setup data (Inno Setup 6.1.0) could not be read: the installer is damaged";
}

void TestInnounpTool::failures()
{
    QFETCH(QStringList, args);
    QFETCH(QString, firstLine);
    const ToolRun run = RunInnounp(QStringList { "-h" } + args);
    QTEST(run.exitCode, "exitCode");
    QVERIFY2(run.lines.value(0).contains(firstLine), qPrintable(run.lines.join('\n')));
    if (run.exitCode == 1) {
        QVERIFY(run.lines.value(1).contains("Inno Setup 9.9.9"));
        QVERIFY(run.lines.value(1).contains("this tool cannot read this version"));
    }
    QVERIFY2(!QFileInfo::exists(m_work.filePath("unused")), "a destination made for nothing is removed again");

    // Marked: the verdict in red, the reader's details after it in maroon,
    // without an engine's name before them.
    const ToolRun marked = RunInnounp(QStringList { "-h", "-z" } + args);
    QTEST(marked.exitCode, "exitCode");
    const qsizetype verdictAt = run.exitCode == 1 ? 1 : 0;
    QVERIFY2(marked.lines.contains("<1>" + run.lines.value(verdictAt)), qPrintable(marked.lines.join('\n')));
    for (const QString &line : run.lines.mid(verdictAt + 1)) {
        QVERIFY2(!line.startsWith("native: "), qPrintable(line));
        if (!line.isEmpty())
            QVERIFY2(marked.lines.contains("<4>" + line) || marked.lines.contains("<0>" + line), qPrintable(line));
    }
}

void TestInnounpTool::passwords_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("password");
    QTest::addColumn<QString>("verdict");
    QStringList setups { DataDir + "/encrypted-5.5.9.exe" };
    const QStringList versions = QDir(SharedDir).entryList({ "[0-9]*" }, QDir::Dirs, QDir::Name);
    for (const QString &version : versions)
        setups.append(QString("%1/%2/encrypted-%2.exe").arg(SharedDir, version));
    for (const QString &setup : std::as_const(setups)) {
        if (!QFileInfo::exists(setup))
            continue;
        const QString name = setup.section('/', -2); // "data/..." for the committed one
        QTest::addRow("%s, wrong", qPrintable(name)) << setup << QStringList { "-pnope" } << "The password is wrong.";
        QTest::addRow("%s, none", qPrintable(name))
            << setup << QStringList {} << "<1>This installer needs a password";
    }
}

void TestInnounpTool::passwords()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, password);
    QFETCH(QString, verdict);
    QTemporaryDir dir;
    const QString dest = dir.filePath("out");
    for (const QString &command : QStringList { "-x", "-t" }) {
        const ToolRun run = RunInnounp(QStringList { command, "-z", "-d" + dest } + password + QStringList { setup });
        QVERIFY2(run.exitCode == 2, qPrintable(run.lines.join('\n')));
        QVERIFY2(HasLine(run.lines.filter(QRegularExpression("^<1>")), verdict), qPrintable(run.lines.join('\n')));
        // One line says it, and the files are not failed one by one.
        QCOMPARE(run.lines.filter(QRegularExpression("^<1>")).size(), 1);
        QVERIFY2(!QFileInfo::exists(dest), "nothing is written, not even the destination");
    }
}

void TestInnounpTool::passwordFromStandardInput_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("the password") << QByteArray("Secret123\r\nmore\n") << 0;
    QTest::newRow("a wrong one") << QByteArray("Secret1234\n") << 2;
    QTest::newRow("nothing: an empty password") << QByteArray() << 2;
}

void TestInnounpTool::passwordFromStandardInput()
{
    QFETCH(QByteArray, input);
    const ToolRun run = RunInnounp({ "-t", "-h", "-f-", DataDir + "/encrypted-5.5.9.exe" }, {}, &input);
    QTEST(run.exitCode, "exitCode");
    if (run.exitCode == 0)
        QCOMPARE(run.lines.filter(QRegularExpression("^checked: ")).size(), 3);
    else
        QCOMPARE(run.lines.value(0), QString("The password is wrong."));
}

void TestInnounpTool::damage_data()
{
    QTest::addColumn<QStringList>("sources"); // the setup first, then its parts
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("manifest");
    const QString basic = DataDir + "/basic-6.3.1.exe";
    QTest::newRow("flipped byte in a file's data") << QStringList { basic } << "flip" << DataDir + "/basic.json";
    QTest::newRow("truncated installer") << QStringList { basic } << "truncate" << DataDir + "/basic.json";
    const QString spanned = SharedDir + "/6.4.1/spanned-6.4.1";
    if (QFileInfo::exists(spanned + "-3.bin")) {
        QTest::newRow("missing slice") << QStringList { spanned + ".exe", spanned + "-1.bin", spanned + "-3.bin" }
                                       << "no slice 2" << SharedDir + "/manifest/spanned.json";
        QTest::newRow("short slice")
            << QStringList { spanned + ".exe", spanned + "-1.bin", spanned + "-2.bin", spanned + "-3.bin" }
            << "short slice 3" << SharedDir + "/manifest/spanned.json";
    }
}

void TestInnounpTool::damage()
{
    QFETCH(QStringList, sources);
    QFETCH(QString, fault);
    QFETCH(QString, manifest);
    QTemporaryDir dir;
    for (const QString &source : sources)
        QVERIFY(QFile::copy(source, dir.filePath(source.section('/', -1))));
    const QString setup = dir.filePath(sources.first().section('/', -1));

    // The reader finds where the data lies; the tool is then judged on the copy.
    std::unique_ptr<inno::Installer> installer = inno::Installer::open(QFile::encodeName(setup).toStdString(), {});
    const inno::SetupData &data = installer->data();
    const auto filesOf = [&data](const std::function<bool(const inno::FileLocationEntry &)> &hit) {
        QSet<QString> names;
        for (const inno::FileEntry &file : data.files) {
            if (file.locationEntry >= 0 && hit(data.locations[size_t(file.locationEntry)]))
                names.insert(QString::fromStdString(file.destName));
        }
        return names;
    };
    QSet<QString> lost; // files named in a "failed:" line, none of them written
    QString damaged = setup;
    QByteArray bytes = ReadAll(setup);
    if (fault == "flip" || fault == "truncate") {
        const inno::FileLocationEntry *largest = &data.locations.front();
        for (const inno::FileLocationEntry &l : data.locations) {
            if (l.chunkCompressedSize > largest->chunkCompressedSize)
                largest = &l;
        }
        const qint64 middle
            = qint64(installer->offsets().offset1) + largest->startOffset + 4 + largest->chunkCompressedSize / 2;
        if (fault == "flip") {
            bytes[middle] = char(bytes[middle] ^ 0x55);
            lost = filesOf([largest](const inno::FileLocationEntry &l) { return &l == largest; });
        } else {
            // The setup headers follow the file data, so they go too.
            QVERIFY(qint64(installer->offsets().offset0) > middle);
            bytes.truncate(middle);
        }
    } else if (fault == "no slice 2") {
        lost = filesOf([](const inno::FileLocationEntry &l) { return l.firstSlice <= 1 && l.lastSlice >= 1; });
    } else {
        // Only the slice's head is left: a file that runs into it is cut off
        // after part of it was decoded.
        damaged = dir.filePath(sources.last().section('/', -1));
        bytes = ReadAll(damaged).left(1000);
        lost = filesOf([](const inno::FileLocationEntry &l) { return l.lastSlice >= 2; });
        QVERIFY(lost.size() < int(data.files.size()) - 1);
    }
    installer.reset();
    QVERIFY(WriteAll(damaged, bytes));

    const QString dest = dir.filePath("out");
    const ToolRun run = RunInnounp({ "-x", "-z", "-d" + dest, setup });
    QVERIFY2(run.exitCode == 2, qPrintable(run.lines.join('\n')));
    QCOMPARE(Leftovers(dir.path()), QStringList {});
    const QStringList errors = run.lines.filter(QRegularExpression("^<1>"));
    if (fault == "truncate") {
        QVERIFY2(HasLine(errors, "could not be read: the installer is damaged"), qPrintable(errors.join('\n')));
        QVERIFY(!QFileInfo::exists(dest));
        return;
    }
    // One red line per lost file, naming it; every other file complete.
    QVERIFY(!lost.isEmpty());
    QCOMPARE(errors.size(), lost.size());
    for (const QString &name : std::as_const(lost))
        QVERIFY2(HasLine(errors, "<1>failed: " + name + ": "), qPrintable(name));
    if (fault == "no slice 2") {
        for (const QString &line : errors)
            QVERIFY2(line.contains("spanned-6.4.1-2.bin"), qPrintable(line));
    }
    QCOMPARE(TreeDigest(dest),
        ExpectedWithPaths(ReadManifest(manifest), [&lost](const QString &path) { return !lost.contains(path); }));
}

// Entries whose data cannot be right: a location the installer does not have,
// a size no chunk can hold. Each is one red line naming the file, exit 2; the
// listing shows them, and its total is exact.
void TestInnounpTool::forgedEntries_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("setup"); // below the shared fixtures
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("password");
    QTest::newRow("location beyond the last") << "beyond" << "6.4.1/basic-6.4.1.exe" << "basic" << QStringList {};
    QTest::newRow("size of 2^63 - 1 bytes") << "size" << "6.4.1/basic-6.4.1.exe" << "basic" << QStringList {};
    QTest::newRow("size of 2^64 - 1 bytes") << "all ones" << "6.4.1/basic-6.4.1.exe" << "basic" << QStringList {};
    // The sum of its sizes once wrapped to a negative total.
    QTest::newRow("size of 2^63 - 1 bytes, encrypted 5.5.1")
        << "size" << "5.5.1/encrypted-5.5.1.exe" << "encrypted" << QStringList { "-pSecret123" };
}

void TestInnounpTool::forgedEntries()
{
    QFETCH(QString, fault);
    QFETCH(QString, setup);
    QFETCH(QString, script);
    QFETCH(QStringList, password);
    setup.prepend(SharedDir + "/");
    SKIP_WITHOUT_FIXTURE(setup);
    QTemporaryDir dir;
    const QString forged = dir.filePath("forged.exe");
    const qint64 huge = std::numeric_limits<qint64>::max();
    const QSet<QString> lost = WriteForged(setup, forged,
        [&](std::string &one, std::string &two, const inno::Installer &installer) -> QSet<int> {
            const size_t record = inno::FileLocationEntry::RecordSize(installer.version());
            if (fault == "size" || fault == "all ones") {
                // OriginalSize of the first location (offset 20 of each record before 6.5.2).
                const qint64 size = fault == "size" ? huge : -1;
                std::memcpy(two.data() + 20, &size, 8);
                return { 0 };
            }
            // One location fewer (NumFileLocationEntries, offset 32 of the
            // header's 177 fixed bytes in 6.4.0.1), and its record gone.
            inno::RecordReader reader(one, installer.version());
            inno::SetupHeader header;
            header.read(reader);
            const int32_t count = header.numFileLocationEntries - 1;
            std::memcpy(one.data() + reader.position() - 177 + 32, &count, 4);
            two.resize(two.size() - record);
            return { count };
        });
    QVERIFY(!lost.isEmpty());
    const QList<ManifestFile> files = ReadManifest(SharedDir + "/manifest/" + script + ".json");

    // The total is that of the files that can be right, and says so.
    const ToolRun listed = RunInnounp({ "-v", "-h", forged });
    QVERIFY2(listed.exitCode == 0, qPrintable(listed.lines.join('\n')));
    quint64 total = 0;
    for (const ManifestFile &file : files) {
        const bool damaged = lost.contains(file.installPath);
        const QString marks = QString(password.isEmpty() ? "" : " (encrypted)") + (damaged ? " (damaged)" : "");
        QVERIFY2(HasLine(listed.lines, file.installPath + marks),
            qPrintable(file.installPath + '\n' + listed.lines.join('\n')));
        total += damaged ? 0 : quint64(file.size);
    }
    const QString counted = QString("Total: %1 files, %2 bytes (%3 damaged %4 not counted)")
                                .arg(files.size() - lost.size())
                                .arg(total)
                                .arg(lost.size())
                                .arg(lost.size() == 1 ? "file" : "files");
    QVERIFY2(listed.lines.contains(counted), qPrintable(counted + '\n' + listed.lines.join('\n')));
    const ToolRun information = RunInnounp({ "-h", forged });
    QVERIFY2(HasLine(information.lines, QString("Total size: %1 bytes (%2 damaged").arg(total).arg(lost.size())),
        qPrintable(information.lines.join('\n')));

    for (const QString &command : { QString("-t"), QString("-x") }) {
        const QString dest = dir.filePath("out" + command);
        const ToolRun run = RunInnounp(QStringList { command, "-z", "-d" + dest } + password + QStringList { forged });
        QVERIFY2(run.exitCode == 2, qPrintable(run.lines.join('\n')));
        const QStringList errors = run.lines.filter(QRegularExpression("^<1>"));
        QCOMPARE(errors.size(), lost.size());
        for (const QString &name : lost)
            QVERIFY2(HasLine(errors, "<1>failed: " + name + ": "), qPrintable(errors.join('\n')));
        QVERIFY2(!HasLine(run.lines.filter(QRegularExpression("^(?!<m>)")), "external"),
            qPrintable(run.lines.join('\n')));
        if (command == "-x") {
            QCOMPARE(TreeDigest(dest),
                ExpectedWithPaths(files, [&lost](const QString &path) { return !lost.contains(path); }));
            QCOMPARE(Leftovers(dest), QStringList {});
        }
    }
}

// One stored file installed under 65,536 names, extracted with 256 open
// files allowed: every name gets its copy. The names spread over more
// folders than that, too.
void TestInnounpTool::manyNamesOnOneLocation()
{
    const QString setup = SharedDir + "/6.4.1/basic-6.4.1.exe";
    if (!QFileInfo::exists(setup))
        QSKIP("the shared fixtures are not here");
    QTemporaryDir dir;
    const QString forged = dir.filePath("many.exe");
    QStringList names;
    for (int i = 0; i < 65536; ++i)
        names.append(QString("{app}\\many\\%1\\copy%2.txt").arg(i % 512).arg(i));
    const QString copied = WriteManyNames(setup, forged, names);
    QVERIFY(!copied.isEmpty());
    const QList<ManifestFile> files = ReadManifest(SharedDir + "/manifest/basic.json");
    QString sha;
    for (const ManifestFile &file : files) {
        if (file.installPath == copied)
            sha = file.sha256;
    }
    QVERIFY(!sha.isEmpty());
    const auto fewFiles = [] {
        const struct rlimit limit { 256, 256 };
        ::setrlimit(RLIMIT_NOFILE, &limit);
    };

    const QString dest = dir.filePath("out");
    for (const QString &command : { QString("-t"), QString("-x") }) {
        const ToolRun run = RunInnounp({ command, "-z", "-d" + dest, forged }, {}, nullptr, fewFiles);
        QVERIFY2(run.exitCode == 0, qPrintable(run.lines.mid(0, 40).join('\n')));
        QCOMPARE(run.lines.filter(QRegularExpression("^<1>")), QStringList {});
        QCOMPARE(run.lines.filter(QRegularExpression(command == "-t" ? "^<0>checked: " : "^<0>extracted: ")).size(),
            names.size() + files.size());
    }
    QStringList expected = ExpectedWithPaths(files, All);
    for (const QString &name : std::as_const(names))
        expected.append(QString(name).replace('\\', '/') + ' ' + sha);
    expected.sort();
    QCOMPARE(TreeDigest(dest), expected);
    QCOMPARE(Leftovers(dest), QStringList {});
}

// Two entries of one name, one of them with a forged location: it fails in
// -t and -x alike, whether or not it is the copy a default installation
// leaves, and the name goes to the copy that can be written.
void TestInnounpTool::damagedDuplicate_data()
{
    QTest::addColumn<int>("damaged"); // which of the two setting.cfg entries
    QTest::addColumn<qint64>("written"); // the size of the copy written
    QTest::newRow("the default installation's copy") << 0 << qint64(43);
    QTest::newRow("the copy left out") << 1 << qint64(10);
}

void TestInnounpTool::damagedDuplicate()
{
    QFETCH(int, damaged);
    QFETCH(qint64, written);
    const QString setup = SharedDir + "/6.4.1/duplicates-6.4.1.exe";
    if (!QFileInfo::exists(setup))
        QSKIP("the shared fixtures are not here");
    QTemporaryDir dir;
    const QString forged = dir.filePath("forged.exe");
    const QString name = "{app}\\setting.cfg";
    bool found = false;
    WriteForged(setup, forged, [&](std::string &one, std::string &, const inno::Installer &installer) -> QSet<int> {
        const FileRecords records = ReadFileRecords(one, installer.version());
        int seen = 0;
        for (size_t i = 0; i < records.files.size(); ++i) {
            if (records.files[i].destName != name.toStdString() || seen++ != damaged)
                continue;
            // LocationEntry, then 19 bytes to the record's end (6.4.0.1).
            char *at = one.data() + records.spans[i].second - 23;
            int32_t location;
            std::memcpy(&location, at, 4);
            found = location == records.files[i].locationEntry;
            location = int32_t(installer.data().locations.size()) + 7;
            std::memcpy(at, &location, 4);
        }
        return {};
    });
    QVERIFY(found);
    const QList<ManifestFile> files = ReadManifest(SharedDir + "/manifest/duplicates.json");

    const ToolRun listed = RunInnounp({ "-v", "-h", forged });
    QCOMPARE(listed.lines.filter(name + " (damaged)").size(), 1);
    for (const QString &command : { QString("-t"), QString("-x") }) {
        const QString dest = dir.filePath("out" + command);
        const ToolRun run = RunInnounp({ command, "-z", "-d" + dest, forged });
        QVERIFY2(run.exitCode == 2, qPrintable(run.lines.join('\n')));
        const QStringList errors = run.lines.filter(QRegularExpression("^<1>"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith("<1>failed: " + name + ": its data would be at file location"),
            qPrintable(errors.first()));
        QVERIFY2(HasLine(run.lines, "1 failed"), qPrintable(run.lines.join('\n')));
        if (command == "-t")
            continue;
        QVERIFY2(!HasLine(run.lines, "<0>left out"), qPrintable(run.lines.join('\n')));
        QStringList expected
            = ExpectedWithPaths(files, [](const QString &path) { return !path.endsWith("setting.cfg"); });
        expected.append("{app}/setting.cfg " + ShaOf(files, name, written));
        expected.sort();
        QCOMPARE(TreeDigest(dest), expected);
    }
}

// Extracting onto a file system that fills up: each file that did not fit
// is one red line naming it and the cause, the rest is written whole, and the
// heading names the engine that ran. innoextract names the file it could not
// write, not why, and stops there.
void TestInnounpTool::fullFileSystem_data()
{
    QTest::addColumn<bool>("fallback");
    QTest::newRow("native engine") << false;
    QTest::newRow("innoextract engine") << true;
}

void TestInnounpTool::fullFileSystem()
{
    QFETCH(bool, fallback);
    if (fallback && m_innoextract.isEmpty())
        QSKIP("innoextract is not installed");
    if (const QString why = PrivateMountNamespace(); !why.isEmpty())
        QSKIP(qPrintable("mounting is not permitted here (" + why + ")"));
    QTemporaryDir dir;
    const QString dest = dir.filePath("full");
    QVERIFY(QDir().mkpath(dest));
    // Room for the small files, not for the 48 KiB one.
    if (::mount("innounp-test", QFile::encodeName(dest).constData(), "tmpfs", 0, "size=40k") != 0)
        QSKIP(qPrintable("cannot mount here (" + QString::fromLocal8Bit(std::strerror(errno)) + ")"));
    const auto unmount = qScopeGuard([&dest] { ::umount2(QFile::encodeName(dest).constData(), MNT_DETACH); });
    QMap<QString, QString> env;
    QString setup = DataDir + "/basic-5.5.9.exe";
    if (fallback) {
        const QString wrapper = dir.filePath("engine.sh");
        QVERIFY(WriteRealInstallerEngine(wrapper));
        env.insert("INNOUNP_INNOEXTRACT", wrapper);
        setup = m_older;
    }
    const ToolRun run = RunInnounp({ "-x", "-z", "-d" + dest, setup }, env);
    const QString output = run.lines.join('\n');
    QVERIFY2(run.exitCode == 3, qPrintable(output));
    QVERIFY2(run.lines.first().endsWith(fallback ? "using the innoextract engine" : "using the native engine"),
        qPrintable(output));
    QVERIFY2(!HasLine(run.lines, "see the messages"), qPrintable(output));
    QVERIFY2(!HasLine(run.lines, "Error writing"), qPrintable(output));

    // Every file of the installer is either whole on disk or named in one
    // red line with the cause.
    const QString cause = QString::fromLocal8Bit(std::strerror(ENOSPC));
    const QStringList errors = run.lines.filter(QRegularExpression("^<1>"));
    QSet<QString> lost;
    for (const QString &line : errors) {
        const QRegularExpressionMatch failed = QRegularExpression("^<1>failed: (.*?): (.*)$").match(line);
        QVERIFY2(failed.hasMatch() && failed.captured(2).startsWith(cause), qPrintable(output));
        QVERIFY2(!lost.contains(failed.captured(1)), qPrintable(output));
        lost.insert(failed.captured(1));
    }
    QVERIFY2(lost.contains("{app}\\bin\\tool.dat"), qPrintable(output));
    // innoextract stops at its error, so the files after it are lost too.
    if (fallback)
        QVERIFY2(lost.size() >= 2, qPrintable(output));
    const QList<ManifestFile> files = ReadManifest(DataDir + "/basic.json");
    QCOMPARE(TreeDigest(dest),
        ExpectedWithPaths(files, [&lost](const QString &path) { return !lost.contains(path); }));
    QCOMPARE(Leftovers(dest), QStringList {});
    QVERIFY2(HasLine(run.lines, QString("%1 failed (of %2 selected)").arg(lost.size()).arg(files.size())),
        qPrintable(output));
}

// The lines come in the user's language, from the tool's catalogs in the
// build tree; what programs read (markers, "<m>" lines, JSON) never changes.
void TestInnounpTool::userLanguage_data()
{
    QTest::addColumn<QStringList>("locale"); // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
    QTest::addColumn<bool>("german");
    QTest::newRow("LANGUAGE") << QStringList { "de", "", "", "C.UTF-8" } << true;
    QTest::newRow("LANG, no such locale installed") << QStringList { "", "", "", "de_DE.UTF-8" } << true;
    QTest::newRow("LC_ALL before LANG") << QStringList { "", "de_AT.UTF-8", "", "en_GB.UTF-8" } << true;
    QTest::newRow("LC_MESSAGES") << QStringList { "", "", "de_DE@euro", "" } << true;
    QTest::newRow("LANGUAGE before the locale") << QStringList { "en", "de_DE.UTF-8", "", "" } << false;
    QTest::newRow("a list") << QStringList { "fr:de", "", "", "" } << true;
    QTest::newRow("no catalog") << QStringList { "fr", "", "", "" } << false;
    QTest::newRow("C") << QStringList { "", "", "", "C" } << false;
    QTest::newRow("nothing set") << QStringList { "", "", "", "" } << false;
}

void TestInnounpTool::userLanguage()
{
    QFETCH(QStringList, locale);
    QFETCH(bool, german);
    const QMap<QString, QString> env { { "LANGUAGE", locale[0] }, { "LC_ALL", locale[1] },
        { "LC_MESSAGES", locale[2] }, { "LANG", locale[3] } };
    const auto text = [german](const char *english, const char *deutsch) {
        return QString::fromUtf8(german ? deutsch : english);
    };
    QTemporaryDir dir;
    const ToolRun run = RunInnounp({ "-x", "-z", "-d" + dir.path(), DataDir + "/basic-6.3.1.exe", "readme.txt" }, env);
    QVERIFY2(run.exitCode == 0, qPrintable(run.lines.join('\n')));
    QVERIFY2(run.lines.first().endsWith(text("for Linux, using the native engine", "für Linux, mit der Engine native")),
        qPrintable(run.lines.first()));
    QVERIFY2(run.lines.contains(text("<0>extracted: {app}/readme.txt", "<0>entpackt: {app}/readme.txt")),
        qPrintable(run.lines.join('\n')));
    const qsizetype summary = run.lines.indexOf(QRegularExpression("^<m>summary .*"));
    QCOMPARE(run.lines.value(summary), QString("<m>summary selected=1 done=1 kept=0 duplicates=0 failed=0 external=0"));
    QCOMPARE(run.lines.value(summary - 1),
        text("<0>Summary: <2>1 extracted, 0 kept, 0 duplicates left out, 0 failed (of 1 selected)",
            "<0>Zusammenfassung: <2>1 entpackt, 0 behalten, 0 Duplikate ausgelassen, 0 fehlgeschlagen (von 1 "
            "ausgewählten)"));

    // A password is needed: said in the language, marked for programs.
    const ToolRun locked = RunInnounp({ "-t", "-z", DataDir + "/encrypted-5.5.9.exe" }, env);
    QCOMPARE(locked.exitCode, 2);
    const qsizetype needed = locked.lines.indexOf("<m>failure passwordNeeded");
    QVERIFY2(needed > 0, qPrintable(locked.lines.join('\n')));
    QCOMPARE(locked.lines.value(needed - 1),
        text("<1>This installer needs a password to unpack its files.",
            "<1>Dieser Installer braucht ein Kennwort, um seine Dateien zu entpacken."));

    // The help keeps its option letters; JSON stays English.
    const ToolRun help = RunInnounp({ "-?" }, env);
    QVERIFY(help.lines.contains(text("  -x      extract files with their paths", "  -x      Dateien mit ihren Pfaden entpacken")));
    const ToolRun json = RunInnounp({ "-v", "--json", dir.filePath("missing.exe") }, env);
    QCOMPARE(JsonOf(json).value("error").toObject().value("message").toString(),
        "The setup file \"" + dir.filePath("missing.exe") + "\" does not exist or is not a file.");
}

// Every text the tool can print has its German translation: the catalog
// against the texts marked in the sources as they are now.
void TestInnounpTool::germanCatalogIsComplete()
{
    const QString xgettext = QStandardPaths::findExecutable("xgettext", { "/usr/bin", "/usr/local/bin" });
    const QString msgcmp = QStandardPaths::findExecutable("msgcmp", { "/usr/bin", "/usr/local/bin" });
    if (xgettext.isEmpty() || msgcmp.isEmpty())
        QSKIP("gettext's tools are not installed");
    const QString source = QStringLiteral(CRATEVIEW_SOURCE_DIR);
    QStringList files;
    for (const QString &folder : { QString("innounp"), QString("base"), QString("innosetup") }) {
        QDirIterator it(source + '/' + folder, { "*.cpp", "*.h" }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
    }
    QTemporaryDir dir;
    const QString pot = dir.filePath("innounp.pot");
    QProcess extract;
    extract.start(xgettext,
        QStringList { "--keyword=", "--keyword=Tr", "--keyword=TrN:1,2", "--keyword=Counted:1,2", "--keyword=N_",
            "--language=C++", "--from-code=UTF-8", "--force-po", "--output=" + pot }
            + files);
    QVERIFY(extract.waitForFinished(60000));
    QVERIFY2(extract.exitCode() == 0, extract.readAllStandardError().constData());
    QProcess compare;
    compare.start(msgcmp, { source + "/po/innounp/de.po", pot });
    QVERIFY(compare.waitForFinished(60000));
    QVERIFY2(compare.exitCode() == 0, compare.readAllStandardError().constData());
}

// The time each file gets is the installer's, as an installation in the
// tool's time zone sets it; -v shows the same time.
void TestInnounpTool::fileTimes_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<int>("offset"); // seconds the zone is ahead of UTC in December
    QTest::newRow("UTC") << "UTC" << 0;
    QTest::newRow("five hours behind") << "EST5" << -5 * 3600;
    QTest::newRow("summer time in December") << "AEST-10AEDT,M10.1.0,M4.1.0/3" << 11 * 3600;
}

void TestInnounpTool::fileTimes()
{
    QFETCH(QString, zone);
    QFETCH(int, offset);
    // A clone alone has the 6.3 build of the same script.
    const QString version = HaveFullFixtures() ? "6.4.1" : "6.3.1";
    const QString setup = SharedDir + "/" + version + "/basic-" + version + ".exe";
    const QList<ManifestFile> files = ReadManifest(SharedDir + "/manifest/basic.json", version);
    const QMap<QString, QString> env { { "TZ", zone } };
    QTemporaryDir dir;
    const ToolRun run = RunInnounp({ "-x", "-d" + dir.path(), setup }, env);
    QVERIFY2(run.exitCode == 0, qPrintable(run.lines.join('\n')));
    const ToolRun listed = RunInnounp({ "-v", "-h", setup }, env);
    QCOMPARE(listed.exitCode, 0);
    for (const ManifestFile &file : files) {
        QVERIFY(file.time.isValid());
        // The stored wall-clock time, read in the zone.
        const QDateTime expected = file.time.addSecs(-offset);
        const QString path = dir.filePath(QString(file.installPath).replace('\\', '/'));
        QCOMPARE(ModificationTime(path), expected);
        QVERIFY2(listed.lines.indexOf(ListedFile(file)) >= 0, qPrintable(file.installPath));
    }
}

// A run killed with SIGKILL cannot remove its staging folder; the next run
// into that destination does, but never one a live run still uses.
void TestInnounpTool::abandonedStagingFolders()
{
    if (m_innoextract.isEmpty() || m_sleep.isEmpty())
        QSKIP("innoextract is not installed");
    QTemporaryDir dir;
    const QString dest = dir.filePath("out");
    const QString pidFile = dir.filePath("engine.pid");
    // Its extraction hangs in the staging folder until killed.
    const QString wrapper = dir.filePath("engine.sh");
    QVERIFY(WriteRealInstallerEngine(wrapper, "case \" $* \" in *\" -e \"*) echo $$ > '" + pidFile.toUtf8() + "'; exec '"
            + m_sleep.toUtf8() + "' 30;; esac\n"));
    QProcess first;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("INNOUNP_INNOEXTRACT", wrapper);
    first.setProcessEnvironment(environment);
    first.setStandardInputFile(QProcess::nullDevice());
    first.start(QStringLiteral(INNOUNP_PROGRAM), { "-x", "-d" + dest, m_older });
    QVERIFY(first.waitForStarted());
    pid_t engine = 0;
    QDeadlineTimer deadline(30000);
    while (!(engine = ReadAll(pidFile).trimmed().toInt()) && !deadline.hasExpired())
        QThread::msleep(20);
    QVERIFY(engine > 0);
    const QStringList staging = Leftovers(dest);
    QCOMPARE(staging.size(), 1);

    // A second run into the same destination while the first one works:
    // the first one's folder stays.
    QDir(dest).mkpath(".innounp-stale1/sub");
    QVERIFY(WriteAll(dest + "/.innounp-stale1/sub/part", "partial"));
    const ToolRun second = RunInnounp({ "-x", "-d" + dest, DataDir + "/basic-5.5.9.exe" });
    QVERIFY2(second.exitCode == 0, qPrintable(second.lines.join('\n')));
    QCOMPARE(Leftovers(dest), staging);

    // The first run dies without a chance to clean up.
    ::kill(pid_t(first.processId()), SIGKILL);
    QVERIFY(first.waitForFinished(10000));
    ::kill(engine, SIGKILL);
    QCOMPARE(Leftovers(dest), staging);
    // A folder some other live process holds is left alone too.
    QDir(dest).mkpath(".innounp-held");
    const int held = ::open(QFile::encodeName(dest + "/.innounp-held").constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(held >= 0 && ::flock(held, LOCK_EX) == 0);
    const ToolRun third = RunInnounp({ "-x", "-d" + dest, DataDir + "/basic-5.5.9.exe", "readme.txt" });
    ::close(held);
    QVERIFY2(third.exitCode == 0, qPrintable(third.lines.join('\n')));
    QCOMPARE(Leftovers(dest), QStringList { ".innounp-held" });
}

void TestInnounpTool::stopBySignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("fallback"); // through the innoextract engine
    QTest::newRow("SIGTERM") << int(SIGTERM) << false;
    QTest::newRow("SIGINT") << int(SIGINT) << false;
    QTest::newRow("SIGHUP") << int(SIGHUP) << false;
    QTest::newRow("SIGTERM, innoextract engine") << int(SIGTERM) << true;
}

void TestInnounpTool::stopBySignal()
{
    QFETCH(int, signal);
    QFETCH(bool, fallback);
    QTemporaryDir dir;
    const QString dest = dir.filePath("out");
    QString setup = BigSetup;
    QString heading = "<0>Extracting \"Fixture Big App\"";
    const QString pidFile = dir.filePath("engine.pid");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (fallback) {
        if (m_innoextract.isEmpty() || m_sleep.isEmpty())
            QSKIP("innoextract is not installed");
        // The installer claims 5.4.1, so innoextract gets it; it reads the
        // real one, and its extraction hangs until killed.
        const QString wrapper = dir.filePath("engine.sh");
        QVERIFY(WriteRealInstallerEngine(wrapper, "case \" $* \" in *\" -e \"*) echo $$ > '" + pidFile.toUtf8()
                + "'; exec '" + m_sleep.toUtf8() + "' 30;; esac\n"));
        environment.insert("INNOUNP_INNOEXTRACT", wrapper);
        setup = m_older;
    } else {
        SKIP_WITHOUT_FIXTURE(BigSetup);
    }

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    // A signal ignored on entry stays ignored in the tool; none is here.
    process.setChildProcessModifier([] {
        for (int stop : { SIGINT, SIGTERM, SIGHUP })
            std::signal(stop, SIG_DFL);
    });
    process.start(QStringLiteral(INNOUNP_PROGRAM), { "-x", "-z", "-d" + dest, setup });
    QVERIFY(process.waitForStarted());
    QByteArray seen;
    QDeadlineTimer deadline(60000);
    // Through innoextract the heading waits for its listing, which its
    // extraction writes: the stop comes while that runs.
    while (!fallback && !seen.contains(heading.toUtf8()) && !deadline.hasExpired()
        && process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        seen += process.readAllStandardOutput();
    }
    // Line by line: the heading is out while the files are still being made.
    QVERIFY2(process.state() == QProcess::Running && !seen.contains("Summary: "), seen.constData());
    pid_t engine = 0;
    if (fallback) {
        while (!(engine = ReadAll(pidFile).trimmed().toInt()) && !deadline.hasExpired())
            QThread::msleep(20);
        QVERIFY(engine > 0);
    } else {
        QThread::msleep(150);
    }
    QVERIFY(::kill(pid_t(process.processId()), signal) == 0);
    const bool finished = process.waitForFinished(20000);
    const bool engineLeft = engine > 0 && Running(engine);
    if (engineLeft)
        ::kill(engine, SIGKILL);
    QVERIFY(finished);
    QVERIFY2(!engineLeft, "the innoextract child was killed with the tool");

    const QStringList lines = QString::fromUtf8(seen + process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == 128 + signal, qPrintable(lines.join('\n')));
    // One error line, last but for its words for programs, and no file
    // reported as failed.
    QCOMPARE(lines.filter(QRegularExpression("^<1>")),
        QStringList { QString("<1>Stopped by signal %1; partial files were removed.").arg(signal) });
    QCOMPARE(lines.mid(lines.size() - 2),
        QStringList({ QString("<1>Stopped by signal %1; partial files were removed.").arg(signal),
            QString("<m>stopped %1").arg(signal) }));
    QCOMPARE(Leftovers(dir.path()), QStringList {});
    if (fallback) {
        QVERIFY(!QFileInfo::exists(dest));
        return;
    }
    // What is there is whole; and the run was really cut short.
    const QStringList complete = ExpectedWithPaths(ReadManifest(SharedDir + "/manifest/big.json"), All);
    const QStringList present = TreeDigest(dest);
    for (const QString &file : present)
        QVERIFY2(complete.contains(file), qPrintable(file));
    QVERIFY(present.size() < complete.size());
}

void TestInnounpTool::namesThatAreNotUtf8_data()
{
    QTest::addColumn<QStringList>("sources"); // the setup first, then its parts
    QTest::addColumn<QByteArray>("newStem");  // replaces the part of each name before the first "-"
    QTest::addColumn<QString>("manifest");
    QTest::newRow("setup file") << QStringList { DataDir + "/basic-5.5.9.exe" } << QByteArray("b\xE4" "d")
                                << DataDir + "/basic.json";
    const QString spanned = SharedDir + "/6.4.1/spanned-6.4.1";
    if (QFileInfo::exists(spanned + ".exe"))
        QTest::newRow("setup with parts")
            << QStringList { spanned + ".exe", spanned + "-1.bin", spanned + "-2.bin", spanned + "-3.bin" }
            << QByteArray("sp\xE4n") << SharedDir + "/manifest/spanned.json";
}

void TestInnounpTool::namesThatAreNotUtf8()
{
    QFETCH(QStringList, sources);
    QFETCH(QByteArray, newStem);
    QFETCH(QString, manifest);
    QTemporaryDir dir;
    const QByteArray base = QFile::encodeName(dir.path());
    const RemoveTreeOnExit cleanup(base);
    const QByteArray from = base + "/src\xE4";
    QVERIFY(::mkdir(from.constData(), 0755) == 0);
    QList<QByteArray> copies;
    for (const QString &source : sources) {
        const QByteArray name = QFile::encodeName(QFileInfo(source).fileName());
        copies.append(from + '/' + newStem + name.mid(name.indexOf('-')));
        QVERIFY(CopyToBytes(source, copies.last()));
    }
    const QByteArray setup = copies.first();
    const QByteArray to = base + "/out\xFC";

    const ToolRun extracted = RunInnounpWithBytes({ "-x", "-d" + to, setup });
    QVERIFY2(extracted.exitCode == 0, qPrintable(extracted.lines.join('\n')));
    QVERIFY(HasLine(extracted.lines, "\" to " + dir.path() + "/out" + QChar(QChar::ReplacementCharacter)));
    // Nothing landed in a look-alike folder.
    QCOMPARE(EntriesOf(base), (QList<QByteArray> { "out\xFC", "src\xE4" }));
    QVERIFY(::rename(to.constData(), QFile::encodeName(dir.filePath("out")).constData()) == 0);
    QCOMPARE(TreeDigest(dir.filePath("out")), ExpectedWithPaths(ReadManifest(manifest), All));

    QCOMPARE(RunInnounpWithBytes({ "-t", setup }).exitCode, 0);
    const ToolRun info = RunInnounpWithBytes({ "-h", setup });
    QCOMPARE(info.exitCode, 0);
    // Shown with U+FFFD for the byte that is not UTF-8.
    const QString shown = QString::fromUtf8(setup.mid(from.size() + 1));
    QVERIFY(shown.contains(QChar(QChar::ReplacementCharacter)));
    QVERIFY2(info.lines.contains("Setup file: " + shown), qPrintable(info.lines.join('\n')));
}

void TestInnounpTool::missingEngine_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<bool>("emptyPath");
    QTest::newRow("not on the PATH") << "PATH" << true;
    QTest::newRow("override points nowhere") << "INNOUNP_INNOEXTRACT" << false;
}

void TestInnounpTool::missingEngine()
{
    QFETCH(QString, variable);
    QFETCH(bool, emptyPath);
    QTemporaryDir empty;
    const QMap<QString, QString> env { { variable, emptyPath ? empty.path() : empty.filePath("no-such-program") } };
    // Only an installer older than the reader's range needs innoextract.
    const ToolRun older = RunInnounp({ "-x", "-d" + empty.filePath("out"), m_older }, env);
    QCOMPARE(older.exitCode, 3);
    QVERIFY2(HasLine(older.lines, "Debian package \"innoextract\""), qPrintable(older.lines.join('\n')));
    QVERIFY(!QFileInfo::exists(empty.filePath("out")));

    const ToolRun versions = RunInnounp({ "-i" }, env);
    QCOMPARE(versions.exitCode, 0);
    QVERIFY(HasLine(versions.lines, "need the innoextract engine, which is not available"));
    QCOMPARE(RunInnounp({ "-x", "-d" + empty.filePath("out"), DataDir + "/basic-5.5.9.exe" }, env).exitCode, 0);
}

void TestInnounpTool::everySharedInstaller_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("manifest");
    const QStringList scripts { "basic", "multilang", "encrypted", "passwordonly", "manyfiles", "duplicates",
        "features", "spanned" };
    const QStringList versions = QDir(SharedDir).entryList({ "[0-9]*" }, QDir::Dirs, QDir::Name);
    for (const QString &version : versions) {
        for (const QString &script : scripts) {
            const QString setup = QString("%1/%2/%3-%2.exe").arg(SharedDir, version, script);
            if (QFileInfo::exists(setup))
                QTest::newRow(qPrintable(version + '/' + script))
                    << setup << SharedDir + "/manifest/" + script + ".json";
        }
    }
}

void TestInnounpTool::everySharedInstaller()
{
    QFETCH(QString, setup);
    QFETCH(QString, manifest);
    const QList<ManifestFile> files = ReadManifest(manifest, setup.section('/', -2, -2));
    QVERIFY(!files.isEmpty());
    // In UTC a stored local time is the same moment written as UTC.
    const QMap<QString, QString> utc { { "TZ", "UTC" } };

    QTemporaryDir dir;
    const ToolRun run = RunInnounp({ "-b", "-x", "-m", "-pSecret123", "-d" + dir.path(), setup }, utc);
    QVERIFY2(run.exitCode == 0, qPrintable(run.lines.join('\n')));
    const QStringList tree = TreeDigest(dir.path());
    QCOMPARE(tree.filter(QRegularExpression("^\\{app\\}/")), ExpectedWithPaths(files, All));
    // Every file carries the time the installer stores for it.
    for (const ManifestFile &file : files) {
        QVERIFY2(file.time.isValid(), qPrintable(file.installPath));
        const QString path = dir.filePath(QString(file.installPath).replace('\\', '/'));
        QVERIFY2(ModificationTime(path) == file.time, qPrintable(path));
    }
    // -m: the script and the embedded files as the reader makes them.
    QStringList made { "install_script.iss" };
    {
        inno::OpenOptions options;
        options.hasPassword = true;
        options.password = "Secret123";
        options.readTail = true;
        const auto installer = inno::Installer::open(QFile::encodeName(setup).toStdString(), options);
        for (const inno::EmbeddedFile &file :
            inno::CollectEmbeddedFiles(installer->data(), installer->version(), installer->tailProblem()).files) {
            const QString path = QString::fromStdString(file.path).replace('\\', '/');
            made.append(path);
            QVERIFY2(ReadAll(dir.filePath(path)) == QByteArray::fromStdString(file.content), qPrintable(path));
        }
    }
    QCOMPARE(tree.size(), ExpectedWithPaths(files, All).size() + made.size());
    QVERIFY(ReadAll(dir.filePath("install_script.iss")).contains("[Setup]"));

    // Every copy of a duplicate name, numbered in the installer's order.
    QMap<QString, QStringList> copies;
    for (const ManifestFile &file : files)
        copies[file.installPath].append(file.sha256);
    QStringList numbered, masks;
    for (auto it = copies.begin(); it != copies.end(); ++it) {
        if (it.value().size() < 2)
            continue;
        const QString path = QString(it.key()).replace('\\', '/');
        const qsizetype dot = path.lastIndexOf('.');
        for (int i = 0; i < it.value().size(); ++i)
            numbered.append(path.left(dot) + QString(",%1").arg(i + 1) + path.mid(dot) + ' ' + it.value()[i]);
        masks.append(it.key());
    }
    if (!numbered.isEmpty()) {
        QTemporaryDir all;
        const ToolRun every = RunInnounp(QStringList { "-x", "-a", "-d" + all.path(), setup } + masks);
        QVERIFY2(every.exitCode == 0, qPrintable(every.lines.join('\n')));
        numbered.sort();
        QCOMPARE(TreeDigest(all.path()), numbered);
    }

    const ToolRun tested = RunInnounp({ "-b", "-t", "-h", "-pSecret123", setup });
    QVERIFY2(tested.exitCode == 0, qPrintable(tested.lines.join('\n')));
    QStringList checked = tested.lines.filter(QRegularExpression("^checked: "));
    QStringList expectedChecked;
    for (const ManifestFile &file : files)
        expectedChecked.append("checked: " + file.installPath);
    checked.sort();
    expectedChecked.sort();
    QCOMPARE(checked, expectedChecked);

    const ToolRun listed = RunInnounp({ "-b", "-v", "-h", setup }, utc);
    QCOMPARE(listed.exitCode, 0);
    QVERIFY(listed.lines.contains("Size in bytes (exact), time, file"));
    qint64 total = 0;
    for (const ManifestFile &file : files) {
        QVERIFY2(listed.lines.indexOf(ListedFile(file)) >= 0, qPrintable(file.installPath));
        total += file.size;
    }
    QVERIFY2(listed.lines.contains(QString("Total: %1 files, %2 bytes").arg(files.size()).arg(total)),
        qPrintable(listed.lines.join('\n')));
}

void TestInnounpTool::publicInstallers_data()
{
    QTest::addColumn<QString>("setup");
    SKIP_WITHOUT_FULL_FIXTURES();
    const QStringList setups = QDir(SharedDir + "/public").entryList({ "*.exe" }, QDir::Files, QDir::Name);
    for (const QString &setup : setups)
        QTest::newRow(qPrintable(setup)) << SharedDir + "/public/" + setup;
}

void TestInnounpTool::publicInstallers()
{
    QFETCH(QString, setup);
    const ToolRun listed = RunInnounp({ "-v", "-h", setup });
    QVERIFY2(listed.exitCode == 0, qPrintable(listed.lines.join('\n')));
    // "size  time  path" per file, as listed.
    QMultiMap<QString, qint64> sizes;
    const QRegularExpression row("^ *(\\d+)  \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d  (.+)$");
    for (const QString &line : listed.lines) {
        const QRegularExpressionMatch match = row.match(line);
        if (match.hasMatch())
            sizes.insert(match.captured(2), match.captured(1).toLongLong());
    }
    QVERIFY(!sizes.isEmpty());
    const QStringList totals = listed.lines.filter(QRegularExpression("^Total: "));
    QVERIFY2(HasLine(totals, QString("Total: %1 %2, ").arg(sizes.size()).arg(sizes.size() == 1 ? "file" : "files")),
        qPrintable(totals.join('\n')));

    QTemporaryDir dir;
    const ToolRun run = RunInnounp({ "-x", "-d" + dir.path(), setup });
    QVERIFY2(run.exitCode == 0, qPrintable(run.lines.join('\n')));
    QCOMPARE(RunInnounp({ "-t", setup }).exitCode, 0);

    // Names, sizes and digests read from the headers by a separate reader,
    // where there is such a list (not for 7.x); else the listing's sizes.
    QMap<QString, QString> expected;
    const QList<QByteArray> rows = ReadAll(setup + ".contents.tsv").split('\n');
    for (const QByteArray &tsv : rows) {
        const QList<QByteArray> fields = tsv.split('\t');
        if (fields.size() == 8 && !tsv.startsWith('#')) {
            const QString path = QString::fromUtf8(fields[0]).replace('\\', '/');
            QVERIFY2(!expected.contains(path) || expected[path] == fields[7], "duplicates differ: pick one");
            expected[path] = QString::fromLatin1(fields[7]);
        }
    }
    if (!expected.isEmpty()) {
        QStringList digest;
        for (auto it = expected.begin(); it != expected.end(); ++it)
            digest.append(it.key() + ' ' + it.value());
        QCOMPARE(TreeDigest(dir.path()), digest);
        return;
    }
    QStringList wanted, got;
    for (auto it = sizes.begin(); it != sizes.end(); ++it)
        wanted.append(QString(it.key()).replace('\\', '/') + ' ' + QString::number(it.value()));
    wanted.removeDuplicates();
    QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        got.append(QDir(dir.path()).relativeFilePath(path) + ' ' + QString::number(QFileInfo(path).size()));
    }
    wanted.sort();
    got.sort();
    QCOMPARE(got, wanted);
}

void TestInnounpTool::sameAsInnoextract_data()
{
    QTest::addColumn<QString>("setup");
    SKIP_WITHOUT_FULL_FIXTURES();
    const QJsonObject results = QJsonDocument::fromJson(ReadAll(SharedDir + "/manifest/innoextract-results.json"))
                                    .object()
                                    .value("installers")
                                    .toObject();
    QStringList keys = results.keys();
    for (const QString &key : std::as_const(keys)) {
        // "5.5.6/basic": the installers innoextract 1.9 reads.
        if (results.value(key).toObject().value("status").toString() != "ok")
            continue;
        const QString version = key.section('/', 0, 0), script = key.section('/', 1);
        const QString setup = QString("%1/%2/%3-%2.exe").arg(SharedDir, version, script);
        if (QFileInfo::exists(setup))
            QTest::newRow(qPrintable(key)) << setup;
    }
}

void TestInnounpTool::sameAsInnoextract()
{
    if (m_innoextract.isEmpty())
        QSKIP("innoextract is not installed");
    QFETCH(QString, setup);
    QTemporaryDir theirs, ours;
    // Every copy of a duplicate name, as "name#suffix", so ours can be
    // checked against each.
    QProcess innoextract;
    innoextract.start(m_innoextract, { "-q", "-e", "--collisions=rename-all", "--password", "Secret123", "-d",
                                         theirs.path(), setup });
    QVERIFY(innoextract.waitForFinished(120000));
    QCOMPARE(innoextract.exitCode(), 0);
    const ToolRun run = RunInnounp({ "-x", "-pSecret123", "-d" + ours.path(), setup });
    QVERIFY2(run.exitCode == 0, qPrintable(run.lines.join('\n')));

    // (size, sha256) by relative path; innoextract writes "{app}" as "app".
    const auto collect = [](const QString &root, bool innoextractNames) {
        QMap<QString, QStringList> files;
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QString relative = QDir(root).relativeFilePath(path);
            if (innoextractNames) {
                relative.remove(QRegularExpression("#[^/]*$"));
                relative.replace(QRegularExpression("^app/"), "{app}/");
            }
            files[relative].append(QString::number(QFileInfo(path).size()) + ' ' + Sha256Of(path));
        }
        return files;
    };
    const QMap<QString, QStringList> expected = collect(theirs.path(), true);
    const QMap<QString, QStringList> got = collect(ours.path(), false);
    QCOMPARE(got.keys(), expected.keys());
    for (auto it = got.begin(); it != got.end(); ++it) {
        const QStringList &copies = expected[it.key()];
        // A name several entries share: which copy stays is a choice (ours is
        // the default installation's, innoextract's the last), so ours must be
        // one of them.
        if (copies.size() > 1)
            QVERIFY2(copies.contains(it.value().first()), qPrintable(it.key()));
        else
            QCOMPARE(it.value(), copies);
    }
}

// --json -v -m on every fixture installer: every entry against the manifest
// (name, size, the checksum the format stores, time, conditions, what a
// default installation writes), the setup's facts, the embedded texts.
void TestInnounpTool::jsonListing_data()
{
    everySharedInstaller_data();
}

void TestInnounpTool::jsonListing()
{
    QFETCH(QString, setup);
    QFETCH(QString, manifest);
    const QString version = setup.section('/', -2, -2);
    const QString script = setup.section('/', -1).section('-', 0, 0);
    const ToolRun run = RunInnounp({ "-v", "-m", "--json", setup }, { { "TZ", "UTC" } });
    QCOMPARE(run.exitCode, 0);
    const QJsonObject document = JsonOf(run);
    QVERIFY2(!document.isEmpty(), qPrintable(run.lines.join('\n')));

    // The setup: what the fixtures' notes and scripts say.
    const QJsonObject expected = QJsonDocument::fromJson(ReadAll(manifest)).object();
    const QJsonObject directives = expected.value("setup").toObject();
    const QJsonObject facts = document.value("setup").toObject();
    const QMap<QString, QString> dataVersions { { "5.5.1", "5.5.0" }, { "5.5.6", "5.5.6" }, { "5.5.9", "5.5.7" },
        { "5.6.1", "5.5.7" }, { "6.0.2", "6.0.0" }, { "6.0.5", "6.0.0" }, { "6.2.0", "6.1.0" }, { "6.3.1", "6.3.0" },
        { "6.4.1", "6.4.0.1" }, { "6.5.4", "6.5.2" }, { "6.6.1", "6.6.1" } };
    QCOMPARE(facts.value("dataVersion").toString(), dataVersions.value(version));
    QCOMPARE(facts.value("unicode").toBool(), version != "5.5.1");
    QCOMPARE(facts.value("size").toInteger(), QFileInfo(setup).size());
    // The compiler's words, as libraries name them; lzma2 is its default.
    const QMap<QString, QString> libraries { { "zip", "zlib" }, { "bzip", "bzip2" } };
    const QString compression = directives.value("Compression").toString("lzma2").section('/', 0, 0);
    QCOMPARE(facts.value("compression").toString(), libraries.value(compression, compression));
    QCOMPARE(facts.value("solid").toBool(), directives.value("SolidCompression").toString() == "yes");
    const bool encrypted = directives.value("Encryption").toString() == "yes";
    QCOMPARE(facts.value("encryption").toString(), QString(encrypted ? "files" : "none"));
    QCOMPARE(facts.value("cipher").toString(), QString(!encrypted ? "" : version >= "6.4" ? "xchacha20" : "arc4"));
    QCOMPARE(facts.value("passwordNeeded").toBool(), encrypted);
    QCOMPARE(facts.value("passwordProtected").toBool(), directives.contains("Password"));

    // The files, in any order: every field that the manifest can tell.
    const bool sha256 = version >= "6.4";
    const QList<ManifestFile> files = ReadManifest(manifest, version);
    const QJsonArray manifestFiles = expected.value("files").toArray();
    // A default installation is in the first language.
    const QString language = expected.value("sections").toObject().value("languages").toArray().first()
                                 .toObject().value("name").toString("default");
    QStringList wanted, got;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QJsonObject file = manifestFiles[i].toObject();
        const QStringList languages = file.value("languages").toVariant().toStringList();
        const bool installed = files[i].installedByDefault && (languages.isEmpty() || languages.contains(language));
        const QStringList row { file.value("install_path").toString(), QString::number(file.value("size").toInteger()),
            (sha256 ? "sha256 " : "sha1 ") + file.value(sha256 ? "sha256" : "sha1").toString(),
            files[i].time.toString(Qt::ISODate), file.value("components").toVariant().toStringList().join(' '),
            file.value("tasks").toVariant().toStringList().join(' '),
            languages.join(' '), file.value("check").toString(), installed ? "installed" : "not installed" };
        wanted.append(row.join('|'));
    }
    const QJsonArray entries = document.value("entries").toArray();
    QMap<qint64, QString> checksumOfLocation;
    QMap<QString, qsizetype> firstOfPath;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonObject entry = entries[i].toObject();
        const QString path = entry.value("path").toString();
        // The first of a path is named by the later ones.
        QCOMPARE(entry.value("duplicateOf").toInteger(-1), firstOfPath.value(path, -1));
        firstOfPath.insert(path, firstOfPath.value(path, i));
        if (entry.contains("embedded"))
            continue;
        const QJsonObject checksum = entry.value("checksum").toObject();
        const QStringList row { path, QString::number(entry.value("size").toInteger()),
            checksum.value("algorithm").toString() + ' ' + checksum.value("value").toString(),
            entry.value("time").toString(), entry.value("components").toVariant().toStringList().join(' '),
            entry.value("tasks").toVariant().toStringList().join(' '),
            entry.value("languages").toVariant().toStringList().join(' '), entry.value("check").toString(),
            entry.value("installedByDefault").toBool() ? "installed" : "not installed" };
        got.append(row.join('|'));
        // Stored local times: the zone is the tool's (UTC here).
        QVERIFY(entry.value("timeLocal").toBool());
        QCOMPARE(entry.value("encrypted").toBool(), encrypted);
        QVERIFY(!entry.value("external").toBool());
        QVERIFY(entry.value("flags").isArray());
        // Entries that share a stored copy share its checksum.
        const qint64 location = entry.value("location").toInteger(-1);
        QVERIFY(location >= 0);
        QCOMPARE(checksumOfLocation.value(location, row[2]), row[2]);
        checksumOfLocation.insert(location, row[2]);
    }
    wanted.sort();
    got.sort();
    QCOMPARE(got, wanted);
    if (script == "duplicates") // one source installed three times is stored once
        QCOMPARE(checksumOfLocation.size(), files.size() - 2);

    // -m: the script first, and the texts the manifest knows by their digest.
    QCOMPARE(entries.first().toObject().value("embedded").toString(), QString("script"));
    const QJsonObject texts = expected.value("embedded_in_header").toObject();
    for (const QString &directive : texts.keys()) {
        const QString path = "embedded\\" + texts.value(directive).toObject().value("source").toString();
        const auto entry = std::find_if(entries.begin(), entries.end(),
            [&path](const QJsonValue &value) { return value.toObject().value("path").toString() == path; });
        QVERIFY2(entry != entries.end(), qPrintable(path));
        QCOMPARE(entry->toObject().value("checksum").toObject().value("value").toString(),
            texts.value(directive).toObject().value("sha256").toString());
    }
}

// Installers made by others: every entry against the list of files read
// from their headers by a separate reader; where there is none (7.x), the
// text listing's sizes.
void TestInnounpTool::jsonPublicInstallers_data()
{
    publicInstallers_data();
}

void TestInnounpTool::jsonPublicInstallers()
{
    QFETCH(QString, setup);
    const ToolRun run = RunInnounp({ "-v", "--json", setup });
    QCOMPARE(run.exitCode, 0);
    const QJsonArray entries = JsonOf(run).value("entries").toArray();
    QVERIFY(!entries.isEmpty());
    QStringList wanted, got, sizes;
    for (const QByteArray &tsv : ReadAll(setup + ".contents.tsv").split('\n')) {
        const QList<QByteArray> fields = tsv.split('\t');
        if (fields.size() == 8 && !tsv.startsWith('#'))
            wanted.append(QString::fromUtf8(QByteArray(tsv).replace('\t', '|')));
    }
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        const QJsonObject checksum = entry.value("checksum").toObject();
        got.append(QStringList { entry.value("path").toString(),
            entry.value("languages").toVariant().toStringList().join(' '),
            entry.value("components").toVariant().toStringList().join(' '),
            entry.value("tasks").toVariant().toStringList().join(' '),
            QString::number(entry.value("location").toInteger(-1)), QString::number(entry.value("size").toInteger()),
            checksum.value("algorithm").toString(), checksum.value("value").toString() }
                       .join('|'));
        sizes.append(QString("%1  %2").arg(entry.value("size").toInteger()).arg(entry.value("path").toString()));
    }
    if (wanted.isEmpty()) {
        const ToolRun listed = RunInnounp({ "-v", "-h", setup });
        for (const QString &line : listed.lines) {
            const QRegularExpressionMatch match = QRegularExpression("^ *(\\d+)  \\S+ \\S+  (.+)$").match(line);
            if (match.hasMatch())
                wanted.append(match.captured(1) + "  " + match.captured(2));
        }
        got = sizes;
    }
    QVERIFY(!wanted.isEmpty());
    QCOMPARE(got, wanted);
}

// -i --json: the [Setup] values of each fixture's script, as far as the
// headers hold them.
void TestInnounpTool::jsonInformation_data()
{
    everySharedInstaller_data();
}

void TestInnounpTool::jsonInformation()
{
    QFETCH(QString, setup);
    QFETCH(QString, manifest);
    const QString version = setup.section('/', -2, -2);
    const ToolRun run = RunInnounp({ "-i", "--json", setup });
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(!run.lines.join('\n').contains("Secret123"), "the password is never shown");
    const QJsonObject info = JsonOf(run).value("info").toObject();
    const QJsonObject expected = QJsonDocument::fromJson(ReadAll(manifest)).object();
    // Not in the headers: the compiler's own settings, the version
    // resource, file names and the password.
    static const QRegularExpression notStored(
        "^(SourceDir|VersionInfo.*|LicenseFile|InfoBeforeFile|Password|Encryption|DiskSliceSize|SlicesPerDisk)$");
    const QJsonObject directives = expected.value("setup").toObject();
    for (const QString &name : directives.keys()) {
        if (notStored.match(name).hasMatch()) {
            QVERIFY2(!info.contains(name) || name == "Encryption", qPrintable(name));
            continue;
        }
        // The preprocessor's common.iss: {#PF} is {autopf} from 6.0, {pf} before.
        QString value = directives.value(name).toString();
        value.replace("{#PF}", version >= "6" ? "{autopf}" : "{pf}");
        if (name == "Compression")
            value = value.section('/', 0, 0); // the level is not stored
        const QJsonValue got = info.value(name);
        QVERIFY2(!got.isUndefined(), qPrintable(name));
        QCOMPARE(got.isBool() ? QString(got.toBool() ? "yes" : "no") : got.toString(), value);
    }
    QString key = directives.value("AppId").toString();
    QCOMPARE(info.value("UninstallKey").toString(), key.replace("{{", "{") + "_is1");
    QStringList languages, names;
    for (const QJsonValue &language : expected.value("sections").toObject().value("languages").toArray())
        languages.append(language.toObject().value("name").toString());
    for (const QJsonValue &language : info.value("Languages").toArray()) {
        names.append(language.toObject().value("name").toString());
        QVERIFY(language.toObject().value("languageId").toInteger() > 0);
    }
    QCOMPARE(names, languages.isEmpty() ? QStringList { "default" } : languages);
    QVERIFY(!info.value("CompilerVersions").toString().isEmpty());
}

// A refused or damaged installer: one JSON document with the error object,
// the exit code and the message of the same run without --json.
void TestInnounpTool::jsonErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("newer than the reader") << QStringList { "-v", m_newer } << "unsupported" << 1;
    QTest::newRow("not an installer") << QStringList { "-i", DataDir + "/basic.json" } << "notInstaller" << 2;
    QTest::newRow("truncated") << QStringList { "-v", m_truncated } << "damaged" << 2;
    QTest::newRow("wrong password") << QStringList { "-v", "-pnope", DataDir + "/encrypted-5.5.9.exe" }
                                    << "wrongPassword" << 2;
    QTest::newRow("no such setup") << QStringList { "-i", DataDir + "/none.exe" } << "io" << 3;
    QTest::newRow("not with an extraction") << QStringList { "-x", DataDir + "/basic-5.5.9.exe" } << "usage" << 3;
    if (!m_damaged61.isEmpty())
        QTest::newRow("damaged headers") << QStringList { "-v", m_damaged61 } << "damaged" << 2;
}

void TestInnounpTool::jsonErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, kind);
    const ToolRun run = RunInnounp(QStringList { "--json" } + args);
    QTEST(run.exitCode, "exitCode");
    const QJsonObject document = JsonOf(run);
    QVERIFY2(!document.isEmpty(), qPrintable(run.lines.join('\n')));
    const QJsonObject error = document.value("error").toObject();
    QCOMPARE(error.value("kind").toString(), kind);
    QVERIFY(!document.contains("entries") && !document.contains("info"));
    if (kind == "usage")
        return;
    // Without --json, -i lists versions: the text run gets the information with no command.
    QStringList plain = args;
    plain.removeAll("-i");
    const ToolRun text = RunInnounp(QStringList { "-z" } + plain);
    QCOMPARE(text.exitCode, run.exitCode);
    QVERIFY2(text.lines.contains("<1>" + error.value("message").toString()), qPrintable(text.lines.join('\n')));
    // What is known of the file: its name and size once it was opened.
    const QJsonObject setup = document.value("setup").toObject();
    QCOMPARE(setup.value("size").toInteger(-1), kind == "io" ? -1 : QFileInfo(args.last()).size());
    if (kind == "unsupported")
        QCOMPARE(setup.value("dataVersion").toString(), QString("9.9.9"));
}

// Whatever the engine cannot read of one entry is in the listing as its damage.
void TestInnounpTool::jsonDamagedEntry()
{
    const QString setup = SharedDir + (HaveFullFixtures() ? "/6.4.1/basic-6.4.1.exe" : "/6.3.1/basic-6.3.1.exe");
    QTemporaryDir dir;
    const QString forged = dir.filePath("forged.exe");
    const QSet<QString> lost
        = WriteForged(setup, forged, [](std::string &, std::string &two, const inno::Installer &) -> QSet<int> {
              const qint64 huge = std::numeric_limits<qint64>::max();
              std::memcpy(two.data() + 20, &huge, 8); // OriginalSize of the first location
              return { 0 };
          });
    QVERIFY(!lost.isEmpty());
    const ToolRun run = RunInnounp({ "-v", "--json", forged });
    QCOMPARE(run.exitCode, 0);
    QStringList damaged;
    for (const QJsonValue &value : JsonOf(run).value("entries").toArray()) {
        if (value.toObject().contains("damage"))
            damaged.append(value.toObject().value("path").toString());
    }
    QCOMPARE(QSet<QString>(damaged.begin(), damaged.end()), lost);
    QVERIFY(run.lines.first().contains("\"size\":9223372036854775807,"));
}

// Installers before 5.4.2 go to innoextract, which tells less: names,
// rounded sizes, languages; no times, conditions, locations or checksums.
void TestInnounpTool::jsonThroughInnoextract()
{
    if (m_innoextract.isEmpty())
        QSKIP("innoextract is not installed");
    QTemporaryDir dir;
    const QString wrapper = dir.filePath("engine.sh");
    QVERIFY(WriteRealInstallerEngine(wrapper));
    const ToolRun run = RunInnounp({ "-v", "-m", "--json", m_older }, { { "INNOUNP_INNOEXTRACT", wrapper } });
    QCOMPARE(run.exitCode, 0);
    const QJsonObject document = JsonOf(run);
    QCOMPARE(document.value("setup").toObject().value("dataVersion").toString(), QString("5.4.1"));
    QCOMPARE(document.value("warnings").toArray().size(), 1); // no embedded files
    QStringList paths;
    for (const QJsonValue &value : document.value("entries").toArray()) {
        const QJsonObject entry = value.toObject();
        paths.append(entry.value("path").toString());
        for (const char *unknown : { "time", "components", "tasks", "check", "installedByDefault", "location",
                 "checksum", "flags", "embedded" })
            QVERIFY2(!entry.contains(unknown), unknown);
        QVERIFY(entry.value("languages").toArray().isEmpty());
        QVERIFY(entry.value("size").toInteger() < 1024 || !entry.value("sizeExact").toBool(true));
    }
    QStringList wanted;
    for (const ManifestFile &file : ReadManifest(DataDir + "/basic.json"))
        wanted.append(file.installPath);
    paths.sort();
    wanted.sort();
    QCOMPARE(paths, wanted);
}

// --progress on real extractions and tests: lines of exactly four numbers
// that never go down, bytes that move within a big file, and totals that
// are those of the files the run writes or checks.
void TestInnounpTool::progress_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("manifest");
    if (QFileInfo::exists(BigSetup)) {
        QTest::newRow("big, extract") << BigSetup << QStringList { "-x" } << SharedDir + "/manifest/big.json";
        QTest::newRow("big, test") << BigSetup << QStringList { "-t" } << SharedDir + "/manifest/big.json";
    }
    const QString many = SharedDir + "/5.5.6/manyfiles-5.5.6.exe";
    if (QFileInfo::exists(many))
        QTest::newRow("manyfiles, extract, quiet")
            << many << QStringList { "-x", "-q" } << SharedDir + "/manifest/manyfiles.json";
    // A copy a default installation leaves out is not written, so not counted.
    QTest::newRow("duplicates, extract") << DataDir + "/duplicates-5.5.9.exe" << QStringList { "-x" }
                                         << DataDir + "/duplicates.json";
    QTest::newRow("encrypted, flat") << DataDir + "/encrypted-5.5.9.exe" << QStringList { "-e", "-pSecret123" }
                                     << DataDir + "/encrypted.json";
}

void TestInnounpTool::progress()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, options);
    QFETCH(QString, manifest);
    QTemporaryDir dir;
    QElapsedTimer timer;
    timer.start();
    const ToolRun run = RunInnounp(QStringList { "--progress", "-d" + dir.path() } + options + QStringList { setup });
    const qint64 elapsed = timer.elapsed();
    QVERIFY2(run.exitCode == 0, qPrintable(run.lines.join('\n')));
    // The totals: one copy per path for -x, every file for -t.
    const QList<ManifestFile> files = ReadManifest(manifest);
    QMap<QString, qint64> sizes;
    for (const ManifestFile &file : files) {
        if (options.contains("-t"))
            sizes.insert(file.installPath + QString::number(sizes.size()), file.size);
        else if (file.installedByDefault || !sizes.contains(file.installPath))
            sizes.insert(file.installPath, file.size);
    }
    qint64 total = 0;
    for (qint64 size : sizes)
        total += size;

    QList<QList<qint64>> progress;
    for (const QString &line : run.lines.filter(QRegularExpression("^<p>"))) {
        const QRegularExpressionMatch match = QRegularExpression("^<p>(\\d+) (\\d+) (\\d+) (\\d+)$").match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        progress.append({ match.captured(1).toLongLong(), match.captured(2).toLongLong(),
            match.captured(3).toLongLong(), match.captured(4).toLongLong() });
    }
    QVERIFY(progress.size() >= 2);
    QCOMPARE(progress.last(), (QList<qint64> { total, total, sizes.size(), sizes.size() }));
    bool withinFile = false;
    for (qsizetype i = 1; i < progress.size(); ++i) {
        for (int n = 0; n < 4; ++n)
            QVERIFY(progress[i][n] >= progress[i - 1][n]);
        // More bytes, and no more files done: they moved within a file.
        withinFile = withinFile || (progress[i][2] == progress[i - 1][2] && progress[i][0] > progress[i - 1][0]);
    }
    if (setup == BigSetup)
        QVERIFY2(withinFile, "the bytes move while the first file is decoded");
    // At most ten a second (the rate itself is tested with a clock of our own).
    QVERIFY2(progress.size() <= 10 * (elapsed / 1000 + 1), qPrintable(QString::number(progress.size())));
    QCOMPARE(run.lines.filter(QRegularExpression("^(extracted|checked): ")).isEmpty(), options.contains("-q"));
}

// --entries-from on a real installer: "*" selects nothing but itself, a path
// names exactly one file, the script comes with -m.
void TestInnounpTool::exactEntries()
{
    QTemporaryDir dir;
    const QString list = dir.filePath("entries.txt");
    QVERIFY(WriteAll(list, "{app}\\docs\\user guide.txt\r\ninstall_script.iss\r\n{app}\\*\r\n"));
    const QString dest = dir.filePath("out");
    const ToolRun run = RunInnounp({ "-x", "-m", "-z", "--entries-from=" + list, "-d" + dest,
        DataDir + "/basic-5.5.9.exe" });
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.lines.filter(QRegularExpression("^<1>")),
        QStringList { "<1>failed: {app}\\*: no entry has this path" });
    QCOMPARE(TreeDigest(dest).size(), 2);
    QVERIFY(QFileInfo::exists(dest + "/{app}/docs/user guide.txt"));
    QVERIFY(QFileInfo::exists(dest + "/install_script.iss"));
    // The same names as masks are more: "*" is then every file.
    QTemporaryDir masked;
    QCOMPARE(RunInnounp({ "-x", "-d" + masked.path(), DataDir + "/basic-5.5.9.exe", "{app}\\*" }).exitCode, 0);
    QCOMPARE(TreeDigest(masked.path()).size(), 7);
}

QTEST_GUILESS_MAIN(TestInnounpTool)
#include "tst_innounptool.moc"
