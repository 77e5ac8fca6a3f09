// Runs the built innounp as a process on real installers, the way Crateview
// does, and compares what lands on disk with the fixtures' manifests.
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

const QString DataDir = QStringLiteral(CRATEVIEW_TEST_DATA);
const QString SharedDir = QStringLiteral(CRATEVIEW_SHARED_FIXTURES);

struct ToolRun {
    int exitCode = -1;
    QStringList lines;
};

ToolRun RunInnounp(const QStringList &args, const QMap<QString, QString> &env = {}, const QByteArray *input = nullptr)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = env.begin(); it != env.end(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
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
    run.exitCode = process.exitCode();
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
};

QList<ManifestFile> ReadManifest(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<ManifestFile> files;
    const QJsonArray array = QJsonDocument::fromJson(file.readAll()).object().value("files").toArray();
    for (const QJsonValue &value : array) {
        const QJsonObject object = value.toObject();
        files.append({ object.value("install_path").toString(), object.value("size").toInteger(),
            object.value("sha256").toString() });
    }
    return files;
}

// "relative/path sha256" for every file below `dir`, sorted.
QStringList TreeDigest(const QString &dir)
{
    QStringList result;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&file);
        result.append(QDir(dir).relativeFilePath(path) + ' ' + hash.result().toHex());
    }
    result.sort();
    return result;
}

// What -x gives for a manifest: one copy per path (the last), "\" as "/".
QStringList ExpectedWithPaths(const QList<ManifestFile> &files, const std::function<bool(const QString &)> &keep)
{
    QMap<QString, QString> byPath;
    for (const ManifestFile &file : files) {
        if (keep(file.installPath))
            byPath[QString(file.installPath).replace('\\', '/')] = file.sha256;
    }
    QStringList result;
    for (auto it = byPath.begin(); it != byPath.end(); ++it)
        result.append(it.key() + ' ' + it.value());
    result.sort();
    return result;
}

QString ShaOf(const QList<ManifestFile> &files, const QString &installPath, qint64 size)
{
    for (const ManifestFile &file : files) {
        if (file.installPath == installPath && file.size == size)
            return file.sha256;
    }
    return QString();
}

bool HasLine(const QStringList &lines, const QString &text)
{
    for (const QString &line : lines) {
        if (line.contains(text))
            return true;
    }
    return false;
}

} // namespace

class TestInnounpTool : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void extract_data();
    void extract();
    void existingFiles();
    void symlinkInDestination();
    void selectionWritesOnlyWhatIsChosen();
    void listing();
    void informationAndMarkers();
    void failures_data();
    void failures();
    void passwordFromStandardInput_data();
    void passwordFromStandardInput();
    void outputArrivesLineByLine();
    void namesThatAreNotUtf8_data();
    void namesThatAreNotUtf8();
    void missingEngine_data();
    void missingEngine();
    void everySharedInstaller_data();
    void everySharedInstaller();

private:
    bool m_haveEngine = false;
    QTemporaryDir m_work;
    QString m_damaged61; // empty without the shared fixtures
};

void TestInnounpTool::initTestCase()
{
    m_haveEngine = !QStandardPaths::findExecutable("innoextract").isEmpty();
    // A 6.1-format installer (a format innoextract knows, though beyond its
    // stated range) with its compressed headers damaged.
    QFile source(SharedDir + "/6.2.0/basic-6.2.0.exe");
    if (source.open(QIODevice::ReadOnly)) {
        QByteArray data = source.readAll();
        const qsizetype header = data.lastIndexOf("Inno Setup Setup Data (6.1.0)");
        QVERIFY(header > 0);
        data.replace(header + 100, 8, QByteArray(8, '\xFF'));
        QFile damaged(m_work.filePath("damaged-6.2.0.exe"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(data);
        m_damaged61 = damaged.fileName();
    }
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
    const auto all = [](const QString &) { return true; };

    QTest::newRow("basic, with paths") << "basic-5.5.9.exe" << QStringList { "-x" } << QStringList {}
                                       << ExpectedWithPaths(basic, all);
    QStringList flat;
    for (const ManifestFile &file : basic)
        flat.append(file.installPath.section('\\', -1) + ' ' + file.sha256);
    flat.sort();
    QTest::newRow("basic, without paths") << "basic-5.5.9.exe" << QStringList { "-e" } << QStringList {} << flat;
    QTest::newRow("basic, masks by name and by path")
        << "basic-5.5.9.exe" << QStringList { "-x" } << QStringList { "USER GUIDE.TXT", "{app}\\data\\*", "deep.t?t" }
        << ExpectedWithPaths(basic, [](const QString &path) {
               return path.endsWith("user guide.txt") || path.startsWith("{app}\\data\\") || path.endsWith("deep.txt");
           });
    QTest::newRow("encrypted, with the password")
        << "encrypted-5.5.9.exe" << QStringList { "-x", "-pSecret123" } << QStringList {}
        << ExpectedWithPaths(encrypted, all);
    QTest::newRow("multilang") << "multilang-5.5.9.exe" << QStringList { "-x" } << QStringList {}
                               << ExpectedWithPaths(multilang, all);
    QTest::newRow("duplicates, one copy of each name")
        << "duplicates-5.5.9.exe" << QStringList { "-x" } << QStringList {} << ExpectedWithPaths(duplicates, all);
    const QString shared = ShaOf(duplicates, "{app}\\shared.txt", 46);
    QTest::newRow("duplicates, every copy, without paths")
        << "duplicates-5.5.9.exe" << QStringList { "-e", "-a" } << QStringList {}
        << QStringList { "setting,1.cfg " + ShaOf(duplicates, "{app}\\setting.cfg", 10),
               "setting,2.cfg " + ShaOf(duplicates, "{app}\\setting.cfg", 43), "shared,1.txt " + shared,
               "shared,2.txt " + shared, "shared-renamed.txt " + shared };
    QTest::newRow("duplicates, every copy, with paths")
        << "duplicates-5.5.9.exe" << QStringList { "-x", "-a" } << QStringList { "setting.cfg" }
        << QStringList { "{app}/setting,1.cfg " + ShaOf(duplicates, "{app}\\setting.cfg", 10),
               "{app}/setting,2.cfg " + ShaOf(duplicates, "{app}\\setting.cfg", 43) };
}

void TestInnounpTool::extract()
{
    if (!m_haveEngine)
        QSKIP("innoextract is not installed");
    QFETCH(QString, setup);
    QFETCH(QStringList, options);
    QFETCH(QStringList, masks);
    QTemporaryDir dir;
    const QString dest = dir.filePath("out dir");
    const ToolRun run = RunInnounp(QStringList { "-b" } + options + QStringList { "-d" + dest, "-u", "-z",
                                       DataDir + '/' + setup } + masks);
    QVERIFY2(run.exitCode == 0, qPrintable(run.lines.join('\n')));
    QTEST(TreeDigest(dest), "expected");
}

void TestInnounpTool::existingFiles()
{
    if (!m_haveEngine)
        QSKIP("innoextract is not installed");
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
    QVERIFY(HasLine(kept.lines, "skipped, file exists"));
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
    QCOMPARE(again.lines.filter("skipped, file exists").size(), 6);
    QVERIFY(again.lines.contains("extracted: {app}/docs/user guide.txt"));
    QCOMPARE(TreeDigest(dir.path()).size(), before.size() + 1);
    QVERIFY(changed.open(QIODevice::ReadOnly));
    QCOMPARE(changed.readAll(), QByteArray("mine"));
    QVERIFY(!HasLine(QDir(dir.path()).entryList(QDir::Hidden | QDir::AllEntries), ".innounp-"));
}

void TestInnounpTool::symlinkInDestination()
{
    if (!m_haveEngine)
        QSKIP("innoextract is not installed");
    QTemporaryDir dest, outside;
    QVERIFY(QFile::link(outside.path(), dest.filePath("{app}")));
    for (const QStringList &masks : { QStringList {}, QStringList { "readme.txt" } }) {
        const ToolRun run = RunInnounp(QStringList { "-x", "-y", "-d" + dest.path(), DataDir + "/basic-5.5.9.exe" } + masks);
        QCOMPARE(run.exitCode, 3);
        QVERIFY(HasLine(run.lines, "symbolic link"));
        QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList {});
    }
}

void TestInnounpTool::selectionWritesOnlyWhatIsChosen()
{
    if (!m_haveEngine)
        QSKIP("innoextract is not installed");
    // A stand-in engine that records its arguments and, after each run, every
    // file it left in its output folder.
    QTemporaryDir dir;
    const QString log = dir.filePath("log");
    const QString wrapper = dir.filePath("engine.sh");
    QFile script(wrapper);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n"
                 "printf '%s\\n' \"$*\" >> '" + log.toUtf8() + "'\n"
                 "out=; prev=\n"
                 "for a in \"$@\"; do [ \"$prev\" = -d ] && out=$a; prev=$a; done\n"
                 "innoextract \"$@\"; rc=$?\n"
                 "[ -n \"$out\" ] && find \"$out\" -type f >> '" + log.toUtf8() + "'\n"
                 "exit $rc\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);

    const ToolRun run = RunInnounp(
        { "-x", "-pSecret123", "-d" + dir.filePath("out"), DataDir + "/basic-5.5.9.exe", "deep.txt" },
        { { "INNOUNP_INNOEXTRACT", wrapper } });
    QVERIFY2(run.exitCode == 0, qPrintable(run.lines.join('\n')));
    QFile logFile(log);
    QVERIFY(logFile.open(QIODevice::ReadOnly));
    const QStringList logged = QString::fromUtf8(logFile.readAll()).split('\n', Qt::SkipEmptyParts);
    const QStringList written = logged.filter(QRegularExpression("^/.*/\\.innounp-"));
    QCOMPARE(written.size(), 1);
    QVERIFY(written.first().endsWith("app/docs/deep/nested/level3/deep.txt"));
    QVERIFY(HasLine(logged, "-I /app/docs/deep/nested/level3/deep.txt"));
    for (const QString &line : logged) {
        const QStringList words = line.split(' ');
        QVERIFY2(!line.contains("Secret123") && !words.contains("-P") && !words.contains("--password"),
            "no password on a command line");
    }
    QCOMPARE(TreeDigest(dir.filePath("out")).size(), 1);
}

void TestInnounpTool::listing()
{
    if (!m_haveEngine)
        QSKIP("innoextract is not installed");
    const ToolRun run = RunInnounp({ "-b", "-v", "-h", DataDir + "/basic-5.5.9.exe" });
    QCOMPARE(run.exitCode, 0);
    QVERIFY(HasLine(run.lines, "Size in bytes (exact)"));
    qint64 total = 0;
    for (const ManifestFile &file : ReadManifest(DataDir + "/basic.json")) {
        // Exact bytes, right-aligned, then the path as the installer stores it.
        const QString expected = QString::number(file.size).rightJustified(12) + "  " + file.installPath;
        QVERIFY2(run.lines.contains(expected), qPrintable(expected));
        total += file.size;
    }
    QVERIFY(run.lines.contains(QString("Total: 7 files, %1 bytes").arg(total)));

    const ToolRun languages = RunInnounp({ "-l", "-h", DataDir + "/multilang-5.5.9.exe" });
    QCOMPARE(languages.exitCode, 0);
    QVERIFY(languages.lines.contains("en: English"));
    QVERIFY(languages.lines.contains("de: Deutsch"));
    QVERIFY(languages.lines.contains(QString::fromUtf8("fr: Français")));

    const ToolRun tested = RunInnounp({ "-b", "-t", "-h", "-pSecret123", DataDir + "/encrypted-5.5.9.exe" });
    QCOMPARE(tested.exitCode, 0);
    QCOMPARE(tested.lines.filter(QRegularExpression("^checked: ")).size(), 3);

    const ToolRun versions = RunInnounp({ "-i" });
    QCOMPARE(versions.exitCode, 0);
    QVERIFY(HasLine(versions.lines, "Inno Setup 1.2.10 to"));
}

void TestInnounpTool::informationAndMarkers()
{
    if (!m_haveEngine)
        QSKIP("innoextract is not installed");
    const QString setup = DataDir + "/encrypted-5.5.9.exe";
    const ToolRun marked = RunInnounp({ "-h", "-m", "-u", "-z", setup });
    QCOMPARE(marked.exitCode, 0);
    QVERIFY(marked.lines.contains("<0>Setup information"));
    QVERIFY(marked.lines.contains("<0>Name: <2>Fixture Encrypted App"));
    QVERIFY(marked.lines.contains("<0>Inno Setup version: <2>5.5.7 (unicode)"));
    QVERIFY(marked.lines.contains("<0>Files: <2>3"));
    QVERIFY(marked.lines.contains("<0>Encrypted files: <2>yes (3)"));
    QVERIFY(HasLine(marked.lines, "cannot produce embedded files"));

    const ToolRun plain = RunInnounp({ setup });
    QCOMPARE(plain.exitCode, 0);
    QVERIFY(plain.lines.first().startsWith("innounp "));
    QVERIFY(plain.lines.contains("Name: Fixture Encrypted App"));
    QVERIFY(!HasLine(plain.lines, "<0>") && !HasLine(plain.lines, "<2>"));
    QVERIFY(!HasLine(plain.lines, "\x1b")); // no colour codes
}

void TestInnounpTool::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("firstLine"); // the tool's own verdict, before any engine detail

    QTest::newRow("version the engine refuses") << QStringList { "-x", "-dunused", DataDir + "/basic-6.3.1.exe" } << 1
                                                << "Inno Setup version: 6.3.0";
    QTest::newRow("wrong password") << QStringList { "-t", "-pnope", DataDir + "/encrypted-5.5.9.exe" } << 2
                                    << "The password is wrong.";
    QTest::newRow("wrong password, extracting")
        << QStringList { "-x", "-pnope", "-dunused", DataDir + "/encrypted-5.5.9.exe" } << 2 << "The password is wrong.";
    QTest::newRow("not an installer") << QStringList { "-v", DataDir + "/basic.json" } << 2
                                      << "is not an Inno Setup installer";
    QTest::newRow("no such setup") << QStringList { "-v", DataDir + "/none.exe" } << 3 << "does not exist";
    QTest::newRow("usage") << QStringList { "-k", DataDir + "/basic-5.5.9.exe" } << 3 << "Unknown option";
    if (!m_damaged61.isEmpty())
        QTest::newRow("damaged, in a format the engine knows")
            << QStringList { "-v", m_damaged61 } << 2
            << "The setup data (Inno Setup 6.1.0) could not be read: the installer is damaged";
}

void TestInnounpTool::failures()
{
    if (!m_haveEngine)
        QSKIP("innoextract is not installed");
    QFETCH(QStringList, args);
    QFETCH(QString, firstLine);
    const ToolRun run = RunInnounp(QStringList { "-h" } + args);
    QTEST(run.exitCode, "exitCode");
    QVERIFY2(run.lines.value(0).contains(firstLine), qPrintable(run.lines.join('\n')));
    if (run.exitCode == 1) {
        QVERIFY(run.lines.value(1).contains("Inno Setup 6.3.0"));
        QVERIFY(run.lines.value(1).contains("cannot read"));
    }
    QVERIFY2(!QFileInfo::exists("unused"), "a destination made for nothing is removed again");

    // Marked: the verdict in red, the engine's words in maroon.
    const ToolRun marked = RunInnounp(QStringList { "-h", "-z" } + args);
    QTEST(marked.exitCode, "exitCode");
    const QString verdict = run.lines.value(run.exitCode == 1 ? 1 : 0);
    QVERIFY2(marked.lines.contains("<1>" + verdict), qPrintable(marked.lines.join('\n')));
    for (const QString &line : run.lines) {
        if (line.startsWith("innoextract: "))
            QVERIFY2(marked.lines.contains("<4>" + line), qPrintable(line));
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
    if (!m_haveEngine)
        QSKIP("innoextract is not installed");
    QFETCH(QByteArray, input);
    const ToolRun run = RunInnounp({ "-t", "-h", "-f-", DataDir + "/encrypted-5.5.9.exe" }, {}, &input);
    QTEST(run.exitCode, "exitCode");
    if (run.exitCode == 0)
        QCOMPARE(run.lines.filter(QRegularExpression("^checked: ")).size(), 3);
    else
        QCOMPARE(run.lines.value(0), QString("The password is wrong."));
}

void TestInnounpTool::outputArrivesLineByLine()
{
    if (!m_haveEngine)
        QSKIP("innoextract is not installed");
    // The engine's extraction waits until the test has seen the heading.
    QTemporaryDir dir;
    const QString go = dir.filePath("go");
    const QString wrapper = dir.filePath("engine.sh");
    QFile script(wrapper);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n"
                 "for a in \"$@\"; do\n"
                 "  [ \"$a\" = -e ] && while [ ! -e '" + go.toUtf8() + "' ]; do sleep 0.05; done\n"
                 "done\n"
                 "exec innoextract \"$@\"\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("INNOUNP_INNOEXTRACT", wrapper);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(INNOUNP_PROGRAM), { "-x", "-d" + dir.filePath("out"), DataDir + "/basic-5.5.9.exe" });
    QVERIFY(process.waitForStarted());
    QByteArray seen;
    QDeadlineTimer deadline(60000);
    while (!seen.contains("Extracting \"Fixture Basic App\"") && !deadline.hasExpired()
        && process.state() == QProcess::Running) {
        process.waitForReadyRead(int(deadline.remainingTime()));
        seen += process.readAllStandardOutput();
    }
    const bool running = process.state() == QProcess::Running;
    QFile flag(go);
    QVERIFY(flag.open(QIODevice::WriteOnly));
    flag.close();
    QVERIFY(process.waitForFinished(120000));
    QVERIFY2(running, "the heading came only at the end");
    QVERIFY(seen.contains("Extracting \"Fixture Basic App\""));
    QVERIFY(!seen.contains("Summary: "));
    QCOMPARE(process.exitCode(), 0);
    QVERIFY((seen + process.readAllStandardOutput()).contains("Summary: 7 extracted"));
}

void TestInnounpTool::namesThatAreNotUtf8_data()
{
    QTest::addColumn<QStringList>("sources"); // the setup first, then its parts
    QTest::addColumn<QByteArray>("newStem");  // replaces the part of each name before the first "-"
    QTest::addColumn<QString>("manifest");
    QTest::newRow("setup file") << QStringList { DataDir + "/basic-5.5.9.exe" } << QByteArray("b\xE4" "d")
                                << DataDir + "/basic.json";
    const QString spanned = SharedDir + "/6.2.0/spanned-6.2.0";
    if (QFileInfo::exists(spanned + ".exe"))
        QTest::newRow("setup with parts")
            << QStringList { spanned + ".exe", spanned + "-1.bin", spanned + "-2.bin", spanned + "-3.bin" }
            << QByteArray("sp\xE4n") << SharedDir + "/manifest/spanned.json";
}

void TestInnounpTool::namesThatAreNotUtf8()
{
    if (!m_haveEngine)
        QSKIP("innoextract is not installed");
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
    QCOMPARE(TreeDigest(dir.filePath("out")), ExpectedWithPaths(ReadManifest(manifest), [](const QString &) { return true; }));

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
    const QString value = emptyPath ? empty.path() : empty.filePath("no-such-program");
    for (const QStringList &args : { QStringList { "-x", "-d" + empty.path(), DataDir + "/basic-5.5.9.exe" },
             QStringList { "-i" } }) {
        const ToolRun run = RunInnounp(args, { { variable, value } });
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(HasLine(run.lines, "Debian package \"innoextract\""), qPrintable(run.lines.join('\n')));
    }
}

void TestInnounpTool::everySharedInstaller_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("manifest");
    QTest::addColumn<bool>("readable");
    const QStringList scripts { "basic", "multilang", "encrypted", "passwordonly", "manyfiles", "duplicates",
        "features", "spanned" };
    const QStringList versions = QDir(SharedDir).entryList({ "[0-9]*" }, QDir::Dirs, QDir::Name);
    for (const QString &version : versions) {
        for (const QString &script : scripts) {
            const QString setup = QString("%1/%2/%3-%2.exe").arg(SharedDir, version, script);
            if (QFileInfo::exists(setup))
                QTest::newRow(qPrintable(version + '/' + script))
                    << setup << SharedDir + "/manifest/" + script + ".json" << (version < "6.3");
        }
    }
}

void TestInnounpTool::everySharedInstaller()
{
    if (!m_haveEngine)
        QSKIP("innoextract is not installed");
    QFETCH(QString, setup);
    QFETCH(QString, manifest);
    QFETCH(bool, readable);
    if (!QFileInfo::exists(setup))
        QSKIP("the shared fixtures are not here");
    QTemporaryDir dir;
    const ToolRun run = RunInnounp({ "-b", "-x", "-pSecret123", "-d" + dir.path(), setup });
    if (!readable) {
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.lines.value(2).contains("cannot read this version"));
        QCOMPARE(TreeDigest(dir.path()), QStringList {});
        return;
    }
    QVERIFY2(run.exitCode == 0, qPrintable(run.lines.join('\n')));
    const QList<ManifestFile> files = ReadManifest(manifest);
    QCOMPARE(TreeDigest(dir.path()), ExpectedWithPaths(files, [](const QString &) { return true; }));
    QCOMPARE(RunInnounp({ "-b", "-t", "-pSecret123", setup }).exitCode, 0);
    qint64 total = 0;
    for (const ManifestFile &file : files)
        total += file.size;
    const ToolRun listed = RunInnounp({ "-b", "-v", "-h", setup });
    QCOMPARE(listed.exitCode, 0);
    QVERIFY2(listed.lines.contains(QString("Total: %1 files, %2 bytes").arg(files.size()).arg(total)),
        qPrintable(listed.lines.join('\n')));
}

QTEST_GUILESS_MAIN(TestInnounpTool)
#include "tst_innounptool.moc"
