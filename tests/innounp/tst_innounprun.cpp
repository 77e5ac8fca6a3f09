// The tool's commands driven through a fake engine: verdicts and exit codes
// for every engine status, the marked lines, the general information, and
// entries that are not inside the installer.
#include "engines/UnpackEngine.h"
#include "tool/TextReport.h"
#include "tool/ToolRun.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

const QString DataDir = QStringLiteral(CRATEVIEW_TEST_DATA);

class FakeEngine : public UnpackEngine {
public:
    EngineStatus openStatus = EngineStatus::Ok;
    EngineStatus unpackStatus = EngineStatus::Ok;
    std::vector<std::string> openMessages;
    QSet<int> failing; // entries the engine reports as failed
    SetupSummary fakeSummary;
    std::vector<SetupEntry> fakeEntries;
    std::vector<int> chosenGiven;

    std::string name() const override { return "fake"; }
    std::string missingEngineHint() const override { return "Get the fake engine."; }
    EngineStatus supportedVersions(std::vector<std::string> *lines) override
    {
        *lines = { "1.0 to 2.0" };
        return EngineStatus::Ok;
    }
    EngineStatus open(const SetupFile &setup, const std::string &, bool, Purpose) override
    {
        addMessages(openMessages);
        return setup.fd >= 0 ? openStatus : EngineStatus::Failed;
    }
    const SetupSummary &summary() const override { return fakeSummary; }
    const std::vector<SetupEntry> &entries() const override { return fakeEntries; }
    EngineStatus extract(const std::vector<int> &chosen, EngineSink &sink) override
    {
        chosenGiven = chosen;
        for (int index : chosen) {
            if (failing.contains(index)) {
                sink.entryFailed(index, "broken");
                continue;
            }
            std::string error;
            const int fd = sink.openEntry(index, &error);
            const std::string &data = fakeEntries[size_t(index)].path;
            if (fd < 0 || ::write(fd, data.data(), data.size()) != ssize_t(data.size()))
                sink.entryFailed(index, error);
            else
                sink.entryDone(index);
        }
        return unpackStatus;
    }
    EngineStatus test(const std::vector<int> &chosen, EngineSink &sink) override
    {
        chosenGiven = chosen;
        for (int index : chosen) {
            if (failing.contains(index))
                sink.entryFailed(index, "broken");
            else
                sink.entryDone(index);
        }
        return unpackStatus;
    }
    bool canProduceEmbeddedFiles() const override { return false; }
};

SetupEntry Entry(const std::string &path, uint64_t size, bool external = false,
    std::optional<FileTime> time = std::nullopt)
{
    SetupEntry entry;
    entry.path = path;
    entry.size = size;
    entry.external = external;
    entry.time = time;
    return entry;
}

QStringList Run(FakeEngine &engine, const QStringList &args, int *code)
{
    std::vector<std::string> words { "-h", "-z" };
    for (const QString &arg : args)
        words.push_back(arg.toStdString());
    const ToolOptions options = ParseToolArguments(words);
    ToolOutput out(options.markers, options.quiet);
    TextReport report(out);
    *code = RunTool(options, engine, report);
    QStringList lines;
    for (const std::string &line : out.lines())
        lines.append(QString::fromStdString(line));
    return lines;
}

// "relative/path=content" for every file below `dir`, sorted.
QStringList Tree(const QString &dir)
{
    QStringList result;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        file.open(QIODevice::ReadOnly);
        result.append(QDir(dir).relativeFilePath(file.fileName()) + '=' + QString::fromUtf8(file.readAll()));
    }
    result.sort();
    return result;
}

} // namespace

class TestInnounpRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void verdicts_data();
    void verdicts();
    void information_data();
    void information();
    void listingWithTimesAndExternalFiles();
    void totalsOfForgedSizes_data();
    void totalsOfForgedSizes();
    void externalFilesAreNeverUnpacked();
};

void TestInnounpRun::initTestCase()
{
    qputenv("TZ", "UTC");
    tzset();
}

void TestInnounpRun::verdicts_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("openStatus");
    QTest::addColumn<int>("unpackStatus");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("verdict"); // the tool's own lines, before the engine's details

    const QString setup = DataDir + "/basic-5.5.9.exe";
    const QStringList info { setup };
    const int ok = int(EngineStatus::Ok);
    QTest::newRow("unsupported") << info << int(EngineStatus::Unsupported) << ok << 1
                                 << QStringList { "<0>Inno Setup version: <2>5.5.7",
                                        "<1>This installer was made with Inno Setup 5.5.7 (setup data version); "
                                        "this tool cannot read this version." };
    QTest::newRow("damaged") << info << int(EngineStatus::Unreadable) << ok << 2
                             << QStringList { "<1>The setup data (Inno Setup 5.5.7) could not be read: the installer "
                                              "is damaged or incomplete (are all its .bin parts beside it?)." };
    QTest::newRow("not an installer") << QStringList { DataDir + "/basic.json" } << int(EngineStatus::Unreadable) << ok
                                      << 2
                                      << QStringList { "<1>\"" + DataDir
                                             + "/basic.json\" is not an Inno Setup installer, or it is damaged." };
    QTest::newRow("wrong password") << info << int(EngineStatus::WrongPassword) << ok << 2
                                    << QStringList { "<1>The password is wrong." };
    QTest::newRow("headers encrypted") << info << int(EngineStatus::NeedPassword) << ok << 2
                                       << QStringList { "<1>This installer needs a password: its headers are "
                                                        "encrypted, so not even its list of files can be read "
                                                        "without it." };
    QTest::newRow("engine failure") << info << int(EngineStatus::Failed) << ok << 3
                                    << QStringList { "<1>\"" + setup + "\" could not be read." };
    QTest::newRow("engine missing") << info << int(EngineStatus::NotInstalled) << ok << 3
                                    << QStringList { "<1>Get the fake engine." };
    QTest::newRow("test, damaged data") << QStringList { "-t", setup } << ok << int(EngineStatus::Unreadable) << 2
                                        << QStringList { "<0>Testing \"Fake\"", "<1>failed: {app}\\b.txt: broken" };
    QTest::newRow("test, engine failure") << QStringList { "-t", setup } << ok << int(EngineStatus::Failed) << 3
                                          << QStringList { "<0>Testing \"Fake\"", "<1>failed: {app}\\b.txt: broken" };
    QTest::newRow("test, files fail but the engine does not") << QStringList { "-t", setup } << ok << ok << 2
                                          << QStringList { "<0>Testing \"Fake\"", "<1>failed: {app}\\b.txt: broken" };
    QTest::newRow("test, files need a password")
        << QStringList { "-t", setup } << ok << int(EngineStatus::NeedPassword) << 2
        << QStringList { "<0>Testing \"Fake\"", "<1>failed: {app}\\b.txt: broken",
               "<1>This installer needs a password to unpack its files." };
}

void TestInnounpRun::verdicts()
{
    QFETCH(QStringList, args);
    QFETCH(int, openStatus);
    QFETCH(int, unpackStatus);
    QFETCH(QStringList, verdict);
    FakeEngine engine;
    engine.openStatus = EngineStatus(openStatus);
    engine.unpackStatus = EngineStatus(unpackStatus);
    engine.openMessages = { "what the engine saw" };
    engine.fakeSummary.name = "Fake";
    engine.fakeEntries = { Entry("{app}\\b.txt", 3) };
    engine.failing = { 0 };
    int code = -1;
    const QStringList lines = Run(engine, args, &code);
    QTEST(code, "exitCode");
    const qsizetype at = lines.indexOf(verdict.first());
    QVERIFY2(at >= 0, qPrintable(lines.join('\n')));
    QCOMPARE(lines.mid(at, verdict.size()), verdict);
    // The engine's own words follow, as warnings, in the installer's terms:
    // no engine name before them.
    QVERIFY2(lines.contains("<4>what the engine saw"), qPrintable(lines.join('\n')));
}

void TestInnounpRun::information_data()
{
    QTest::addColumn<bool>("everything");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("everything the engine can tell")
        << true
        << QStringList { "<0>Setup information", "<0>Setup file: <2>basic-5.5.9.exe", "<0>Name: <2>Fake App",
               "<0>App version: <2>1.2.3", "<0>Publisher: <2>Fake Ltd.", "<0>Inno Setup version: <2>5.5.7 (unicode)",
               QString::fromUtf8("<0>Inno Setup releases: <2>6.4.0 – 6.4.1"), "<0>Compression: <2>LZMA2, solid",
               "<0>Architecture: <2>x64 compatible", "<0>Privileges: <2>lowest", "<0>Languages: <2>en: English",
               "<0>Files: <2>3", "<0>External files: <2>1 (not inside the installer)",
               "<0>Total size: <2>307 bytes", "<0>Password: <2>yes", "<0>Encryption: <2>full (XChaCha20)",
               "<0>Encrypted files: <2>yes (1)", "<0>Damaged files: <2>1" };
    QTest::newRow("what it cannot tell is left out")
        << false
        << QStringList { "<0>Setup information", "<0>Setup file: <2>basic-5.5.9.exe", "<0>Name: <2>Fake App",
               "<0>Inno Setup version: <2>5.5.7 (unicode)", "<0>Languages: <2>en: English", "<0>Files: <2>3",
               "<0>External files: <2>1 (not inside the installer)", "<0>Total size: <2>307 bytes",
               "<0>Password: <2>no", "<0>Encrypted files: <2>yes (1)", "<0>Damaged files: <2>1" };
}

void TestInnounpRun::information()
{
    QFETCH(bool, everything);
    FakeEngine engine;
    SetupSummary &summary = engine.fakeSummary;
    summary.name = "Fake App";
    summary.languages = { "en: English" };
    if (everything) {
        summary.appVersion = "1.2.3";
        summary.publisher = "Fake Ltd.";
        summary.releaseRange = "6.4.0 – 6.4.1";
        summary.compression = "LZMA2";
        summary.solid = true;
        summary.architecture = "x64 compatible";
        summary.privileges = "lowest";
        summary.encryption = "full (XChaCha20)";
        summary.passworded = true;
    }
    engine.fakeEntries = { Entry("{app}\\a.txt", 100), Entry("{app}\\b.txt", 200), Entry("{src}\\big.dat", 5000, true) };
    engine.fakeEntries[1].encrypted = true;
    engine.fakeEntries.push_back(Entry("{app}\\lost.txt", 7)); // counted with the files, and as damaged
    engine.fakeEntries.back().damage = "its data is not in the installer";
    int code = -1;
    const QStringList lines = Run(engine, { DataDir + "/basic-5.5.9.exe" }, &code);
    QCOMPARE(code, 0);
    QTEST(lines, "expected");
}

void TestInnounpRun::listingWithTimesAndExternalFiles()
{
    FakeEngine engine;
    engine.fakeSummary.name = "Fake";
    const FileTime time { 1709967959, 0 }; // 2024-03-09 07:05:59 UTC, shown in the TZ set in initTestCase()
    engine.fakeEntries = { Entry("{app}\\a.txt", 100, false, time), Entry("{app}\\no time.txt", 20),
        Entry("{src}\\big.dat", 5000, true, time) };
    int code = -1;
    const QStringList lines = Run(engine, { "-v", DataDir + "/basic-5.5.9.exe" }, &code);
    QCOMPARE(code, 0);
    QCOMPARE(lines,
        (QStringList { "<0>Files of \"Fake\"", "<0>Size in bytes (exact), time, file",
            "<0>         100  2024-03-09 07:05  {app}\\a.txt", "<0>          20                    {app}\\no time.txt",
            "<0>        5000  2024-03-09 07:05  {src}\\big.dat (external)",
            "<0>Total: <2>2 files, 120 bytes; 1 external files, 5000 bytes, not inside the installer" }));
}

// Sizes come from the installer and may be forged: a sum never wraps.
void TestInnounpRun::totalsOfForgedSizes_data()
{
    QTest::addColumn<QList<quint64>>("sizes");
    QTest::addColumn<QString>("total");
    const quint64 most = std::numeric_limits<qint64>::max();
    QTest::newRow("largest stored size and more") << QList<quint64> { most, 580 } << "9223372036854776387 bytes";
    QTest::newRow("exactly 2^64 - 1") << QList<quint64> { most, most, 1 } << "18446744073709551615 bytes";
    QTest::newRow("beyond 2^64 - 1") << QList<quint64> { most, most, 2 }
                                     << "more than 18446744073709551615 bytes";
}

void TestInnounpRun::totalsOfForgedSizes()
{
    QFETCH(QList<quint64>, sizes);
    QFETCH(QString, total);
    FakeEngine engine;
    engine.fakeSummary.name = "Fake";
    for (const quint64 size : sizes)
        engine.fakeEntries.push_back(Entry("{app}\\f" + std::to_string(engine.fakeEntries.size()), size));
    int code = -1;
    const QStringList listed = Run(engine, { "-v", DataDir + "/basic-5.5.9.exe" }, &code);
    QCOMPARE(code, 0);
    QCOMPARE(listed.last(), QString("<0>Total: <2>%1 files, %2").arg(sizes.size()).arg(total));
    const QStringList info = Run(engine, { DataDir + "/basic-5.5.9.exe" }, &code);
    QVERIFY2(info.contains("<0>Total size: <2>" + total), qPrintable(info.join('\n')));
}

void TestInnounpRun::externalFilesAreNeverUnpacked()
{
    // An external file of the same name must not push the real one aside as a duplicate.
    FakeEngine engine;
    engine.fakeSummary.name = "Fake";
    engine.fakeEntries = { Entry("{app}\\a.txt", 1), Entry("{app}\\a.txt", 9, true), Entry("{app}\\b.txt", 1) };
    QTemporaryDir dir;
    int code = -1;
    const QStringList extracted = Run(engine, { "-x", "-d" + dir.path(), DataDir + "/basic-5.5.9.exe" }, &code);
    QCOMPARE(code, 0);
    QCOMPARE(engine.chosenGiven, (std::vector<int> { 0, 2 }));
    QCOMPARE(Tree(dir.path()), (QStringList { "{app}/a.txt={app}\\a.txt", "{app}/b.txt={app}\\b.txt" }));
    QCOMPARE(extracted.last(),
        "<0>Summary: <2>2 extracted, 0 kept, 0 duplicates left out, 0 failed (of 3 selected); 1 external (not "
        "inside the installer)");

    engine.chosenGiven.clear();
    const QStringList tested = Run(engine, { "-t", DataDir + "/basic-5.5.9.exe", "a.txt" }, &code);
    QCOMPARE(code, 0);
    QCOMPARE(engine.chosenGiven, (std::vector<int> { 0 }));
    QCOMPARE(tested.last(), "<0>Summary: <2>1 checked, 0 failed (of 2 selected); 1 external (not inside the installer)");
}

QTEST_GUILESS_MAIN(TestInnounpRun)
#include "tst_innounprun.moc"
