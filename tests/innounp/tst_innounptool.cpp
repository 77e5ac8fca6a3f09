// Runs the built innounp as a process on real installers, the way Crateview
// does, and compares what lands on disk with the fixtures' manifests.
#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString DataDir = QStringLiteral(CRATEVIEW_TEST_DATA);
const QString SharedDir = QStringLiteral(CRATEVIEW_SHARED_FIXTURES);

struct ToolRun {
    int exitCode = -1;
    QStringList lines;
};

ToolRun RunInnounp(const QStringList &args, const QMap<QString, QString> &env = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = env.begin(); it != env.end(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(INNOUNP_PROGRAM), args);
    ToolRun run;
    if (!process.waitForFinished(120000))
        return run;
    run.exitCode = process.exitCode();
    run.lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n');
    return run;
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
    void missingEngine_data();
    void missingEngine();
    void everySharedInstaller_data();
    void everySharedInstaller();

private:
    bool m_haveEngine = false;
};

void TestInnounpTool::initTestCase()
{
    m_haveEngine = !QStandardPaths::findExecutable("innoextract").isEmpty();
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
