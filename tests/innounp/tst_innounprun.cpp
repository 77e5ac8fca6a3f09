// The tool's commands driven through a fake engine: verdicts and exit codes
// for every engine status, the marked lines, the general information, and
// entries that are not inside the installer; the --json document, progress
// lines and exact entries.
#include "engines/UnpackEngine.h"
#include "tool/JsonReport.h"
#include "tool/Progress.h"
#include "tool/TextReport.h"
#include "tool/ToolRun.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// The macro comes from the build and must be a string literal, because QStringLiteral works on
// literals at compile time.
const QString DataDir = QStringLiteral(CRATEVIEW_TEST_DATA);

// A scripted engine: a test fills the public fields, RunTool calls the overrides, and these hand
// back what was set. It reads no setup data at all, so anything in a report that the fields do not
// supply was found by the tool itself.
class FakeEngine : public UnpackEngine {
public:
    EngineStatus openStatus = EngineStatus::Ok;
    EngineStatus unpackStatus = EngineStatus::Ok;
    std::vector<std::string> openMessages;
    // Indices into fakeEntries, as are the numbers in chosenGiven.
    QSet<int> failing; // entries the engine reports as failed
    SetupSummary fakeSummary;
    std::vector<SetupEntry> fakeEntries;
    // The selection handed to the last extract() or test(). It keeps its value when a later run
    // does not get that far, so a test that runs twice should clear it in between.
    std::vector<int> chosenGiven;
    uint64_t piece = 0; // when set, each entry's decoding is told in pieces of this size

    // For 300000 bytes and a piece of 65536 this reports four full pieces and then the remaining
    // 37856. With piece at 0, or for an entry of unknown size, nothing is reported.
    void decode(EngineSink &sink, int index) const
    {
        for (uint64_t left = piece ? fakeEntries[size_t(index)].size.value_or(0) : 0; left > 0;) {
            const uint64_t bytes = std::min(left, piece);
            sink.entryProgress(index, bytes);
            left -= bytes;
        }
    }

    std::string name() const override { return "fake"; }
    // This text is the whole error line when open() answers NotInstalled.
    std::string missingEngineHint() const override { return "Get the fake engine."; }
    EngineStatus supportedVersions(std::vector<std::string> *lines) override
    {
        *lines = { "1.0 to 2.0" };
        return EngineStatus::Ok;
    }
    // The password and the flag are ignored; the scripted status decides. Messages are added
    // before the status is returned, so they are available after a failure too. A negative
    // descriptor always gives Failed.
    EngineStatus open(const SetupFile &setup, const std::string &, bool, Purpose) override
    {
        addMessages(openMessages);
        return setup.fd >= 0 ? openStatus : EngineStatus::Failed;
    }
    const SetupSummary &summary() const override { return fakeSummary; }
    const std::vector<SetupEntry> &entries() const override { return fakeEntries; }
    // Each chosen entry ends in exactly one entryDone or entryFailed. A failing entry is reported
    // before it is opened or decoded, so none of its bytes are told. The final status is
    // independent of the entries, which lets a test combine failed files with an engine that
    // reports Ok.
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
            decode(sink, index);
            // The path serves as the content, so a file on disk shows which entry it came from.
            // The declared size plays no part in what is written.
            const std::string &data = fakeEntries[size_t(index)].path;
            if (fd < 0 || ::write(fd, data.data(), data.size()) != ssize_t(data.size()))
                sink.entryFailed(index, error);
            else
                sink.entryDone(index);
        }
        return unpackStatus;
    }
    // Unlike extract(), this opens no output and reports the bytes of a failing entry before the
    // failure.
    EngineStatus test(const std::vector<int> &chosen, EngineSink &sink) override
    {
        chosenGiven = chosen;
        for (int index : chosen) {
            decode(sink, index);
            if (failing.contains(index))
                sink.entryFailed(index, "broken");
            else
                sink.entryDone(index);
        }
        return unpackStatus;
    }
    bool canProduceEmbeddedFiles() const override { return false; }
};

// Fields not named here keep the defaults of SetupEntry; tests set them afterwards. The path is
// taken as raw bytes and need not be UTF-8.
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

// Parses and runs like the tool, but collects the lines. -h drops the headline and -z turns on the
// markers, such as <0> and <1>, that the expected lines start with. Both go in front because
// options end at the setup file. Parse errors are not checked here: RunTool reports them.
QStringList Run(FakeEngine &engine, const QStringList &args, int *code)
{
    std::vector<std::string> words { "-h", "-z" };
    for (const QString &arg : args)
        words.push_back(arg.toStdString());
    const ToolOptions options = ParseToolArguments(words);
    // The report writes into this object, so it has to be created first and outlive the report.
    ToolOutput out(options.markers, options.quiet);
    TextReport report(out, options.progress);
    *code = RunTool(options, engine, report);
    QStringList lines;
    for (const std::string &line : out.lines())
        lines.append(QString::fromStdString(line));
    return lines;
}

// A --json run: its document, parsed; `text` gets the bytes written. Empty
// when the output is not exactly one JSON document on one line.
QJsonObject RunJson(FakeEngine &engine, const QStringList &args, int *code, QByteArray *text = nullptr)
{
    std::vector<std::string> words { "--json" };
    for (const QString &arg : args)
        words.push_back(arg.toStdString());
    const ToolOptions options = ParseToolArguments(words);
    // The report is told only whether there was a password, not the password itself.
    JsonReport report(options.hasPassword);
    *code = RunTool(options, engine, report);
    const QByteArray written = QByteArray::fromStdString(report.document());
    if (text)
        *text = written;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(written, &error);
    // The document must be one line that ends in the only line feed, so that a program can read it
    // as a line.
    if (error.error != QJsonParseError::NoError || !written.endsWith('\n') || written.count('\n') != 1)
        return QJsonObject();
    return document.object();
}

// Text that does not parse gives an empty array, which the comparison in the caller then shows.
QJsonArray JsonArray(const char *text)
{
    return QJsonDocument::fromJson(text).array();
}

// QJsonObject keeps its keys sorted, so two objects with the same members give the same bytes
// whatever their order in the source. Values that are neither object nor array all turn into "[]",
// so this suits objects and arrays only.
QByteArray Compact(const QJsonValue &value)
{
    return value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                            : QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
}

// The progress lines among `lines`, each as its four numbers.
QList<QList<quint64>> ProgressOf(const QStringList &lines)
{
    QList<QList<quint64>> result;
    for (const QString &line : lines) {
        if (!line.startsWith("<p>"))
            continue;
        // toULongLong() turns anything that is not a number into 0, so progressLines() checks the
        // form of the lines separately.
        QList<quint64> numbers;
        for (const QString &number : line.mid(3).split(' '))
            numbers.append(number.toULongLong());
        result.append(numbers);
    }
    return result;
}

// "relative/path=content" for every file below `dir`, sorted.
QStringList Tree(const QString &dir)
{
    QStringList result;
    // Hidden files are included, so a leftover temporary file would show up in the comparison.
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

// Qt Test calls initTestCase() before the other slots, so the time zone it sets holds for each of
// them.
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
    void jsonEntries();
    void jsonFromAnEngineThatKnowsLess();
    void jsonInformation();
    void jsonErrors_data();
    void jsonErrors();
    void jsonStopped();
    void exactEntries_data();
    void exactEntries();
    void progressLines_data();
    void progressLines();
    void progressRate();
    void outcomeLines();
};

void TestInnounpRun::initTestCase()
{
    // The C library reads TZ again on tzset(). From then on local times come out as UTC, and the
    // expected listings do not depend on the machine.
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

    // The sample's file name says 5.5.9, but its setup data says 5.5.7. The verdicts show the
    // latter, which the tool reads from the file: the fake summary leaves the version unset.
    const QString setup = DataDir + "/basic-5.5.9.exe";
    const QStringList info { setup };
    // In these rows the exit code is 1 for an unsupported version, 2 for damage, a foreign file, a
    // password problem or a failed entry, and 3 when the engine itself fails or is missing.
    const int ok = int(EngineStatus::Ok);
    QTest::newRow("unsupported") << info << int(EngineStatus::Unsupported) << ok << 1
                                 << QStringList { "<0>Inno Setup version: <2>5.5.7",
                                        "<1>This installer was made with Inno Setup 5.5.7 (setup data version); "
                                        "this tool cannot read this version." };
    QTest::newRow("damaged") << info << int(EngineStatus::Unreadable) << ok << 2
                             << QStringList { "<1>The setup data (Inno Setup 5.5.7) could not be read: the installer "
                                              "is damaged or incomplete (are all its .bin parts beside it?)." };
    // The engine status is the same as in the row above. The wording differs because the tool
    // finds no setup data in this file.
    QTest::newRow("not an installer") << QStringList { DataDir + "/basic.json" } << int(EngineStatus::Unreadable) << ok
                                      << 2
                                      << QStringList { "<1>\"" + DataDir
                                             + "/basic.json\" is not an Inno Setup installer." };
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
    // From here on opening succeeds and the run reaches the entry, which verdicts() makes fail.
    // The file's own error line comes before any verdict on the whole run.
    QTest::newRow("test, damaged data") << QStringList { "-t", setup } << ok << int(EngineStatus::Unreadable) << 2
                                        << QStringList { "<0>Testing \"Fake\"", "<1>failed: {app}\\b.txt: broken" };
    QTest::newRow("test, engine failure") << QStringList { "-t", setup } << ok << int(EngineStatus::Failed) << 3
                                          << QStringList { "<0>Testing \"Fake\"", "<1>failed: {app}\\b.txt: broken" };
    // The engine reports success, yet one failed file is enough for exit code 2.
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
    // Set for each row, but it matters only to those with -t, since the information run does not
    // unpack anything.
    engine.failing = { 0 };
    // Starts at a value the tool does not return, so a run that leaves it unset fails the
    // comparison.
    int code = -1;
    const QStringList lines = Run(engine, args, &code);
    QTEST(code, "exitCode");
    // Finds the first verdict line and compares a slice of the same length from there. Other lines
    // may come before or after, but none in between.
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

    // The whole output is compared, so these lists fix the order of the lines too.
    QTest::newRow("everything the engine can tell")
        << true
        << QStringList { "<0>Setup information", "<0>Setup file: <2>basic-5.5.9.exe", "<0>Name: <2>Fake App",
               "<0>App version: <2>1.2.3", "<0>Publisher: <2>Fake Ltd.", "<0>Inno Setup version: <2>5.5.7 (unicode)",
               QString::fromUtf8("<0>Inno Setup releases: <2>6.4.0 – 6.4.1"), "<0>Compression: <2>LZMA2, solid",
               "<0>Architecture: <2>x64 compatible", "<0>Privileges: <2>lowest", "<0>Languages: <2>en: English",
               "<0>Files: <2>3", "<0>External files: <2>1 (not inside the installer)",
               "<0>Total size: <2>300 bytes (1 damaged file not counted)", "<0>Password: <2>yes",
               "<0>Encryption: <2>full (XChaCha20)",
               "<0>Encrypted files: <2>yes (1)", "<0>Damaged files: <2>1" };
    // Empty summary fields lose their line altogether. Password and the counts stay, because they
    // can be told without those fields.
    QTest::newRow("what it cannot tell is left out")
        << false
        << QStringList { "<0>Setup information", "<0>Setup file: <2>basic-5.5.9.exe", "<0>Name: <2>Fake App",
               "<0>Inno Setup version: <2>5.5.7 (unicode)", "<0>Languages: <2>en: English", "<0>Files: <2>3",
               "<0>External files: <2>1 (not inside the installer)",
               "<0>Total size: <2>300 bytes (1 damaged file not counted)",
               "<0>Password: <2>no", "<0>Encrypted files: <2>yes (1)", "<0>Damaged files: <2>1" };
}

void TestInnounpRun::information()
{
    QFETCH(bool, everything);
    FakeEngine engine;
    // A reference, so the assignments below go straight into the engine.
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
    // Gives 3 files, counting the damaged one added below, and 1 external file apart from them.
    // The total is 100 + 200 = 300: the 7 bytes of the damaged file and the 5000 of the external
    // one are left out.
    engine.fakeEntries = { Entry("{app}\\a.txt", 100), Entry("{app}\\b.txt", 200), Entry("{src}\\big.dat", 5000, true) };
    // One encrypted file does not by itself make the installer passworded: the second row expects
    // "Password: no" beside "Encrypted files: yes (1)".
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
    // Sizes are right-aligned to 12 places, and a missing time leaves its column blank so that the
    // paths stay in line. The external file is listed but summed separately, which gives 120 bytes
    // and 5000 bytes.
    QCOMPARE(lines,
        (QStringList { "<0>Files of \"Fake\"", "<0>Size in bytes (exact), time, file",
            "<0>         100  2024-03-09 07:05  {app}\\a.txt", "<0>          20                    {app}\\no time.txt",
            "<0>        5000  2024-03-09 07:05  {src}\\big.dat (external)",
            "<0>Total: <2>2 files, 120 bytes; 1 external file, 5000 bytes, not inside the installer" }));
}

// Sizes come from the installer and may be forged: a sum never wraps.
void TestInnounpRun::totalsOfForgedSizes_data()
{
    QTest::addColumn<QList<quint64>>("sizes");
    QTest::addColumn<QString>("total");
    // This is 2^63 - 1, so twice this plus 1 is exactly the largest 64-bit value. With 2 in place
    // of 1 the sum would wrap to 0, and the tool has to say "more than" instead.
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
    // Numbered names keep the entries distinct, so that duplicates play no part in the totals.
    for (const quint64 size : sizes)
        engine.fakeEntries.push_back(Entry("{app}\\f" + std::to_string(engine.fakeEntries.size()), size));
    int code = -1;
    const QStringList listed = Run(engine, { "-v", DataDir + "/basic-5.5.9.exe" }, &code);
    QCOMPARE(code, 0);
    QCOMPARE(listed.last(), QString("<0>Total: <2>%1 files, %2").arg(sizes.size()).arg(total));
    // The same total is checked in the information, so both outputs have to handle the overflow
    // alike.
    const QStringList info = Run(engine, { DataDir + "/basic-5.5.9.exe" }, &code);
    QVERIFY2(info.contains("<0>Total size: <2>" + total), qPrintable(info.join('\n')));
}

void TestInnounpRun::externalFilesAreNeverUnpacked()
{
    // An external file of the same name must not push the real one aside as a duplicate.
    FakeEngine engine;
    engine.fakeSummary.name = "Fake";
    // Entry 1 is external and comes after entry 0 with the same path, so it would win as the later
    // copy if it took part in the placement.
    engine.fakeEntries = { Entry("{app}\\a.txt", 1), Entry("{app}\\a.txt", 9, true), Entry("{app}\\b.txt", 1) };
    QTemporaryDir dir;
    int code = -1;
    const QStringList extracted = Run(engine, { "-x", "-d" + dir.path(), DataDir + "/basic-5.5.9.exe" }, &code);
    QCOMPARE(code, 0);
    // The external entry never reaches the engine, while both real files do.
    QCOMPARE(engine.chosenGiven, (std::vector<int> { 0, 2 }));
    QCOMPARE(Tree(dir.path()), (QStringList { "{app}/a.txt={app}\\a.txt", "{app}/b.txt={app}\\b.txt" }));
    // The summary, and after it the same counts for programs.
    QCOMPARE(extracted.mid(extracted.size() - 2),
        QStringList({ "<0>Summary: <2>2 extracted, 0 kept, 0 duplicates left out, 0 failed (of 3 selected); 1 "
                      "external (not inside the installer)",
            "<m>summary selected=3 done=2 kept=0 duplicates=0 failed=0 external=1" }));

    // Cleared so that the next check cannot pass on the selection of the run before.
    engine.chosenGiven.clear();
    // The mask has no delimiter and matches entries 0 and 1 by name. Two are selected, and the
    // external one is again held back from the engine.
    const QStringList tested = Run(engine, { "-t", DataDir + "/basic-5.5.9.exe", "a.txt" }, &code);
    QCOMPARE(code, 0);
    QCOMPARE(engine.chosenGiven, (std::vector<int> { 0 }));
    QCOMPARE(tested.at(tested.size() - 2),
        "<0>Summary: <2>1 checked, 0 failed (of 2 selected); 1 external (not inside the installer)");
}

// Every field an entry can have, as the native engine fills them; a name
// that is not UTF-8, a size beyond 2^63, a duplicate in other letter case.
void TestInnounpRun::jsonEntries()
{
    FakeEngine engine;
    SetupSummary &summary = engine.fakeSummary;
    summary.name = "Fake";
    // jsonFromAnEngineThatKnowsLess() leaves this at its default and expects entries without
    // components, tasks, flags or installedByDefault.
    summary.detailed = true;
    summary.releaseRange = "5.5.7 – 5.6.1";
    summary.compression = "LZMA2";
    summary.solid = true;
    summary.encryption = "files (XChaCha20)";
    summary.passworded = true;
    // For an embedded file the document gives "installedByDefault": false and no "flags", although
    // neither is set here.
    SetupEntry script = Entry("install_script.iss", 10);
    script.embedded = true;
    script.embeddedKind = "script";
    script.checksumAlgorithm = "sha256";
    // Checksums are raw bytes, not text: 32 bytes of CC are written as 64 hex digits.
    script.checksum = std::string(32, '\xCC');
    // The second number is in nanoseconds, so 500000000 comes out as ".5" without trailing zeros.
    // A fraction of zero, as in the entry after this one, is not written at all.
    SetupEntry a = Entry("{app}\\a.txt", 100, false, FileTime { 1709967959, 500000000 });
    // The time is still written in the form with a Z; "timeLocal" is what tells the reader to take
    // it as local time.
    a.timeIsLocal = true;
    a.components = { "main", "plugins\\a" };
    a.tasks = { "desktop" };
    a.language = "de";
    a.languages = { "de" };
    a.check = "WantIt";
    a.flags = { "ignoreversion", "32bit" };
    a.location = 0;
    a.checksumAlgorithm = "sha1";
    a.checksum = std::string(20, '\xFF');
    a.encrypted = true;
    a.installedByDefault = false;
    // The path differs from entry 1 in letter case alone, which gives "duplicateOf": 1. That
    // number points back to the earlier entry, even though the later one is the copy installed by
    // default.
    SetupEntry again = Entry("{APP}\\A.TXT", 100, false, FileTime { 1709967959, 0 });
    again.location = 0;
    // The byte E4 is not valid UTF-8. The path shows U+FFFD in its place, and "pathBytes" adds the
    // exact bytes in hex. The size is the largest a 64-bit number can hold.
    SetupEntry raw = Entry("{app}\\b\xE4.txt", std::numeric_limits<uint64_t>::max());
    SetupEntry outside = Entry("{src}\\big.dat", 5000, true);
    SetupEntry lost = Entry("{app}\\lost.txt", 7);
    lost.damage = "its data is not in the installer";
    // The order matters, because "duplicateOf" in the expected document is an index into this
    // list.
    engine.fakeEntries = { script, a, again, raw, outside, lost };

    int code = -1;
    QByteArray text;
    const QString setupFile = DataDir + "/basic-5.5.9.exe";
    const QJsonObject document = RunJson(engine, { "-v", "-pSecret", setupFile }, &code, &text);
    QCOMPARE(code, 0);
    QCOMPARE(document.value("schema").toInt(), 1);
    QCOMPARE(document.value("tool").toObject().value("version").toString(), QString(ToolVersion()));
    QCOMPARE(document.keys(), (QStringList { "entries", "schema", "setup", "tool" }));
    const QJsonObject setup = document.value("setup").toObject();
    // Version, data ID and unicode come from the sample file. The engine's "files (XChaCha20)" is
    // split into encryption and cipher in lower case. The raw string needs a delimiter of its own
    // because the data ID ends in a parenthesis followed by a quote, which would end a plain one.
    const QJsonObject expectedSetup
        = QJsonDocument::fromJson(QString(R"j({"file": "%1", "size": %2, "dataVersion": "5.5.7",
              "dataId": "Inno Setup Setup Data (5.5.7) (u)", "unicode": true, "compilerVersions": "5.5.7 – 5.6.1",
              "compression": "lzma2", "solid": true, "encryption": "files", "cipher": "xchacha20",
              "passwordNeeded": true, "passwordProtected": true, "passwordGiven": true})j")
                                      .arg(setupFile)
                                      .arg(QFileInfo(setupFile).size())
                                      .toUtf8())
              .object();
    QCOMPARE(Compact(setup), Compact(expectedSetup));

    const QJsonArray entries = document.value("entries").toArray();
    const QJsonArray expected = JsonArray(R"j([
        {"path": "install_script.iss", "size": 10, "components": [], "tasks": [], "languages": [],
         "installedByDefault": false, "external": false, "encrypted": false,
         "checksum": {"algorithm": "sha256", "value": "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc"},
         "embedded": "script"},
        {"path": "{app}\\a.txt", "size": 100, "time": "2024-03-09T07:05:59.5Z", "timeLocal": true,
         "components": ["main", "plugins\\a"], "tasks": ["desktop"], "languages": ["de"], "check": "WantIt",
         "installedByDefault": false, "external": false, "encrypted": true, "location": 0,
         "checksum": {"algorithm": "sha1", "value": "ffffffffffffffffffffffffffffffffffffffff"},
         "flags": ["ignoreversion", "32bit"]},
        {"path": "{APP}\\A.TXT", "size": 100, "time": "2024-03-09T07:05:59Z", "components": [], "tasks": [],
         "languages": [], "installedByDefault": true, "duplicateOf": 1, "external": false, "encrypted": false,
         "location": 0, "flags": []},
        {"path": "{app}\\b\uFFFD.txt", "pathBytes": "7b6170707d5c62e42e747874", "size": 18446744073709551615,
         "components": [], "tasks": [], "languages": [], "installedByDefault": true, "external": false,
         "encrypted": false, "flags": []},
        {"path": "{src}\\big.dat", "size": 5000, "components": [], "tasks": [], "languages": [],
         "installedByDefault": true, "external": true, "encrypted": false, "flags": []},
        {"path": "{app}\\lost.txt", "size": 7, "components": [], "tasks": [], "languages": [],
         "installedByDefault": true, "external": false, "encrypted": false, "flags": [],
         "damage": "its data is not in the installer"}
    ])j");
    // Checked before the loop, which indexes both arrays up to the size of the first.
    QCOMPARE(entries.size(), expected.size());
    for (qsizetype i = 0; i < entries.size(); ++i)
        QCOMPARE(Compact(entries[i]), Compact(expected[i]));
    // QJsonDocument reads numbers as doubles; the text has every digit.
    QVERIFY(text.contains("\"size\":18446744073709551615,"));
}

// The innoextract engine (installers before 5.4.2) knows less: no
// conditions, flags, locations or checksums, rounded sizes, languages as text.
void TestInnounpRun::jsonFromAnEngineThatKnowsLess()
{
    FakeEngine engine;
    engine.fakeSummary.name = "Old";
    // The version text is taken apart: the number goes to "dataVersion" and the word in
    // parentheses to "unicode".
    engine.fakeSummary.dataVersion = "5.3.10 (unicode)";
    engine.fakeSummary.languages = { "en: English", "de: Deutsch" };
    engine.fakeSummary.encryption = "files (ARC4)";
    SetupEntry entry = Entry("{app}\\a.txt", 2048);
    entry.sizeExact = false;
    // A single text with names separated by blanks becomes the array ["en", "de"].
    entry.language = "en de";
    engine.fakeEntries = { entry };
    int code = -1;
    // Not an installer, so the tool finds no setup data ID of its own.
    const QJsonObject listed = RunJson(engine, { "-v", DataDir + "/basic.json" }, &code);
    QCOMPARE(code, 0);
    QCOMPARE(Compact(listed.value("entries")), Compact(JsonArray(R"j([{"path": "{app}\\a.txt", "size": 2048,
        "sizeExact": false, "languages": ["en", "de"], "external": false, "encrypted": false}])j")));
    const QJsonObject setup = listed.value("setup").toObject();
    QCOMPARE(setup.value("dataVersion").toString(), QString("5.3.10"));
    QCOMPARE(setup.value("unicode").toBool(), true);
    QCOMPARE(setup.value("encryption").toString(), QString("files"));
    QCOMPARE(setup.value("cipher").toString(), QString("arc4"));
    // A field the engine leaves empty is absent from the document, not an empty string.
    QVERIFY(!setup.contains("compression"));

    const QJsonObject info = RunJson(engine, { "-i", DataDir + "/basic.json" }, &code).value("info").toObject();
    QCOMPARE(code, 0);
    // "en: English" is split at the colon into name and languageName. Language ID and code page
    // are not known here and stay out.
    QCOMPARE(Compact(info), Compact(QJsonDocument::fromJson(R"j({"Languages": [
        {"name": "en", "languageName": "English"}, {"name": "de", "languageName": "Deutsch"}]})j")
                                         .object()));
}

void TestInnounpRun::jsonInformation()
{
    FakeEngine engine;
    SetupSummary &summary = engine.fakeSummary;
    summary.name = "Fake App";
    summary.releaseRange = "6.4.0 – 6.4.1";
    using Kind = SetupDirective::Kind;
    // The kind decides which of the other fields is written: text as a string, words as an array,
    // a boolean or a number as such. So SolidCompression gives false and SlicesPerDisk gives 3,
    // while their empty text is ignored. "{{X}" is passed on with both braces.
    summary.directives = { { "AppId", Kind::Text, "{{X}", false, 0, {} },
        { "PrivilegesRequiredOverridesAllowed", Kind::Words, {}, false, 0, { "commandline", "dialog" } },
        { "Uninstallable", Kind::Text, "IsUninstallable", false, 0, {} },
        { "SolidCompression", Kind::Boolean, {}, false, 0, {} }, { "SlicesPerDisk", Kind::Number, {}, false, 3, {} } };
    // The second language has no code page, so its object has no "codePage" key.
    summary.languageList = { { "de", "Deutsch", 1031, 1252 }, { "en", "English", 1033, std::nullopt } };
    summary.uninstallKey = "{X}_is1";
    const QJsonObject expected = QJsonDocument::fromJson(R"j({"AppId": "{{X}",
        "PrivilegesRequiredOverridesAllowed": ["commandline", "dialog"], "Uninstallable": "IsUninstallable",
        "SolidCompression": false, "SlicesPerDisk": 3, "UninstallKey": "{X}_is1",
        "Languages": [{"name": "de", "languageName": "Deutsch", "languageId": 1031, "codePage": 1252},
                      {"name": "en", "languageName": "English", "languageId": 1033}],
        "CompilerVersions": "6.4.0 – 6.4.1"})j")
                                     .object();
    // -i with a setup file, or no command at all.
    for (const QStringList &args : { QStringList { "-i", DataDir + "/basic-5.5.9.exe" },
             QStringList { DataDir + "/basic-5.5.9.exe" } }) {
        int code = -1;
        const QJsonObject document = RunJson(engine, args, &code);
        QCOMPARE(code, 0);
        QCOMPARE(document.keys(), (QStringList { "info", "schema", "setup", "tool" }));
        QCOMPARE(Compact(document.value("info")), Compact(expected));
    }
}

// A refused or damaged installer: the error object with the verdict of the
// text run, the same exit code, and what is known of the setup.
void TestInnounpRun::jsonErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("openStatus");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("setup"); // the setup object without file and size, "" for none

    const QString setup = DataDir + "/basic-5.5.9.exe";
    // What the tool reads from the sample file itself, known even when the engine refuses it. The
    // text ends in a comma and a blank because each row adds at least one member and the closing
    // brace.
    const QString known
        = R"j("dataVersion": "5.5.7", "dataId": "Inno Setup Setup Data (5.5.7) (u)", "unicode": true, )j";
    QTest::newRow("unsupported") << QStringList { "-v", setup } << int(EngineStatus::Unsupported) << "unsupported"
                                 << 1 << "{" + known + R"j("passwordGiven": false})j";
    QTest::newRow("damaged") << QStringList { "-v", setup } << int(EngineStatus::Unreadable) << "damaged" << 2
                             << "{" + known + R"j("passwordGiven": false})j";
    // This file has no setup data, so nothing but file, size and the password state is known of
    // it.
    QTest::newRow("not an installer") << QStringList { "-i", DataDir + "/basic.json" }
                                      << int(EngineStatus::Unreadable) << "notInstaller" << 2
                                      << R"j({"passwordGiven": false})j";
    QTest::newRow("wrong password") << QStringList { "-v", "-pwrong", setup } << int(EngineStatus::WrongPassword)
                                    << "wrongPassword" << 2
                                    << "{" + known + R"j("passwordNeeded": true, "passwordGiven": true})j";
    // The fake summary names no encryption: "full" follows from the engine asking for a password
    // just to open the headers.
    QTest::newRow("headers encrypted") << QStringList { "-v", setup } << int(EngineStatus::NeedPassword)
                                       << "passwordNeeded" << 2
                                       << "{" + known
            + R"j("encryption": "full", "passwordNeeded": true, "passwordGiven": false})j";
    QTest::newRow("engine failure") << QStringList { "-v", setup } << int(EngineStatus::Failed) << "io" << 3
                                    << "{" + known + R"j("passwordGiven": false})j";
    QTest::newRow("engine missing") << QStringList { "-v", setup } << int(EngineStatus::NotInstalled)
                                    << "engineMissing" << 3 << "{" + known + R"j("passwordGiven": false})j";
    // The scripted status is Ok, but the file is missing, so the run ends in an error with no
    // setup object and no engine messages.
    QTest::newRow("no such file") << QStringList { "-v", DataDir + "/none.exe" } << int(EngineStatus::Ok) << "io"
                                  << 3 << "";
    // The parser refuses --json together with -x. RunTool still has to turn that refusal into a
    // proper document.
    QTest::newRow("usage") << QStringList { "-x", setup } << int(EngineStatus::Ok) << "usage" << 3 << "";
}

void TestInnounpRun::jsonErrors()
{
    QFETCH(QStringList, args);
    QFETCH(int, openStatus);
    QFETCH(QString, kind);
    QFETCH(QString, setup);
    FakeEngine engine;
    engine.openStatus = EngineStatus(openStatus);
    engine.openMessages = { "what the engine saw" };
    engine.fakeSummary.name = "Fake";
    int code = -1;
    const QJsonObject document = RunJson(engine, args, &code);
    QTEST(code, "exitCode");
    const QJsonObject error = document.value("error").toObject();
    QCOMPARE(error.value("kind").toString(), kind);
    QVERIFY(!document.contains("entries") && !document.contains("info"));
    // The same message as the text run's error line, and the same exit code.
    int textCode = -1;
    // --json is passed here as well, so that the usage row is refused in the same way. The output
    // is still text, because the report object decides the format and not the option.
    const QStringList lines = Run(engine, QStringList { "--json" } + args, &textCode);
    QCOMPARE(textCode, code);
    QVERIFY2(lines.contains("<1>" + error.value("message").toString()), qPrintable(lines.join('\n')));

    // An empty column means the run failed before there was anything to say about a setup, so
    // warnings from the engine are absent too.
    if (setup.isEmpty()) {
        QVERIFY(!document.contains("setup"));
        QVERIFY(!document.contains("warnings"));
        return;
    }
    QJsonObject got = document.value("setup").toObject();
    // take() removes the member it returns. Once file and size are checked and gone, the rest can
    // be compared with the row as a whole.
    QCOMPARE(got.take("file").toString(), args.last());
    QCOMPARE(got.take("size").toInteger(), QFileInfo(args.last()).size());
    QCOMPARE(Compact(got), Compact(QJsonDocument::fromJson(setup.toUtf8()).object()));
    // The engine's own words, which the text run prints as warnings.
    QCOMPARE(document.value("warnings").toArray(), QJsonArray { "what the engine saw" });
}

// A signal ends the run: the error object says so, whatever was found before.
void TestInnounpRun::jsonStopped()
{
    FakeEngine engine;
    engine.fakeSummary.name = "Fake";
    engine.fakeEntries = { Entry("{app}\\a.txt", 1) };
    const ToolOptions options = ParseToolArguments({ "--json", "-v", (DataDir + "/basic-5.5.9.exe").toStdString() });
    JsonReport report(false);
    // The run succeeds first, so the report already has its entries when the stop arrives. The
    // document must then drop them but keep the setup.
    QCOMPARE(RunTool(options, engine, report), 0);
    report.stopped(15);
    const QJsonObject document = QJsonDocument::fromJson(QByteArray::fromStdString(report.document())).object();
    QCOMPARE(document.value("error").toObject().value("kind").toString(), QString("stopped"));
    QVERIFY(!document.contains("entries"));
    QCOMPARE(document.value("setup").toObject().value("dataVersion").toString(), QString("5.5.7"));
}

// --entries-from names entries by their exact listed paths.
void TestInnounpRun::exactEntries_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QList<int>>("chosen");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("failed"); // the error line for a line that names nothing

    // As masks these lines would behave differently: "{app}\*.txt" would take in each of the
    // entries. Here it names entry 2 alone, and "a[1].txt" does not reach "a1.txt".
    QTest::newRow("brackets and stars stand for themselves")
        << QByteArray("{app}\\a[1].txt\n{app}\\*.txt\n") << QList<int> { 0, 2 } << 0 << "";
    // Masks ignore letter case, but exact paths do not. No entry is chosen, and the line that
    // names nothing leads to exit code 2.
    QTest::newRow("letter case counts") << QByteArray("{APP}\\B.TXT\n") << QList<int> {} << 2
                                        << "<1>failed: {APP}\\B.TXT: no entry has this path";
    QTest::newRow("CR LF, blank lines, and a line that names nothing")
        << QByteArray("{app}\\b.txt\r\n\r\n{app}\\gone.txt\r\n") << QList<int> { 3 } << 2
        << "<1>failed: {app}\\gone.txt: no entry has this path";
    QTest::newRow("a name that is not UTF-8, by its bytes") << QByteArray("{app}\\c\xE4.txt") << QList<int> { 4 } << 0
                                                            << "";
    // One line selects both entries with this path. Testing writes no files, so neither is set
    // aside as a duplicate.
    QTest::newRow("every copy of a name") << QByteArray("{app}\\d.txt\n") << QList<int> { 5, 6 } << 0 << "";
}

void TestInnounpRun::exactEntries()
{
    QFETCH(QByteArray, list);
    QFETCH(QList<int>, chosen);
    QFETCH(QString, failed);
    FakeEngine engine;
    engine.fakeSummary.name = "Fake";
    // The position in this list is the number used in the "chosen" column.
    engine.fakeEntries = { Entry("{app}\\a[1].txt", 1), Entry("{app}\\a1.txt", 1), Entry("{app}\\*.txt", 1),
        Entry("{app}\\b.txt", 1), Entry("{app}\\c\xE4.txt", 1), Entry("{app}\\d.txt", 1), Entry("{app}\\d.txt", 2) };
    QTemporaryDir dir;
    QFile file(dir.filePath("entries.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(list) == list.size());
    // Closing writes out the buffered data before the tool opens the file by name.
    file.close();
    int code = -1;
    const QStringList lines
        = Run(engine, { "-t", "--entries-from=" + file.fileName(), DataDir + "/basic-5.5.9.exe" }, &code);
    QTEST(code, "exitCode");
    QCOMPARE(engine.chosenGiven, std::vector<int>(chosen.begin(), chosen.end()));
    if (failed.isEmpty()) {
        QVERIFY2(lines.filter(QRegularExpression("^<1>")).isEmpty(), qPrintable(lines.join('\n')));
        return;
    }
    // After the entries that were found, before the summary.
    const qsizetype at = lines.indexOf(failed);
    QVERIFY2(at >= 0, qPrintable(lines.join('\n')));
    // When no entry was found there is no "checked" line and lastIndexOf() gives -1, so the
    // comparison holds for that row as well.
    QVERIFY(lines.lastIndexOf(QRegularExpression("^<0>checked: ")) < at);
    QVERIFY(lines.at(lines.size() - 2).startsWith("<0>Summary: "));
    QVERIFY(lines.last().startsWith("<m>summary "));
}

void TestInnounpRun::progressLines_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QList<int>>("failing");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("extract") << QStringList { "-x" } << QList<int> {} << 0;
    QTest::newRow("test, quiet") << QStringList { "-t", "-q" } << QList<int> {} << 0;
    // A failed entry is through too: the count still ends at the totals.
    QTest::newRow("extract, one entry fails") << QStringList { "-x" } << QList<int> { 2 } << 2;
}

void TestInnounpRun::progressLines()
{
    QFETCH(QStringList, options);
    QFETCH(QList<int>, failing);
    FakeEngine engine;
    engine.fakeSummary.name = "Fake";
    // Makes the fake engine report bytes in several steps, so the large file takes five calls.
    engine.piece = 65536;
    // An external entry is listed only, so it counts nowhere.
    engine.fakeEntries = { Entry("{app}\\big.bin", 300000), Entry("{app}\\empty.txt", 0),
        Entry("{app}\\small.txt", 5), Entry("{src}\\outside.dat", 50, true) };
    engine.failing = QSet<int>(failing.begin(), failing.end());
    QTemporaryDir dir;
    // The destination is passed in the test row too; it has to be accepted there, though nothing
    // is written.
    const QStringList args = options + QStringList { "-d" + dir.path(), DataDir + "/basic-5.5.9.exe" };
    int code = -1;
    const QStringList lines = Run(engine, QStringList { "--progress" } + args, &code);
    QTEST(code, "exitCode");
    const QList<QList<quint64>> progress = ProgressOf(lines);
    // The form is checked on the text itself, because ProgressOf() would quietly turn a malformed
    // number into 0.
    for (const QString &line : lines.filter(QRegularExpression("^<p>")))
        QVERIFY2(QRegularExpression("^<p>\\d+ \\d+ \\d+ \\d+$").match(line).hasMatch(), qPrintable(line));
    QVERIFY(progress.size() >= 2);
    // The totals are fixed before the first byte: 300000 + 0 + 5 bytes in 3 files, without the
    // external entry.
    QCOMPARE(progress.first(), (QList<quint64> { 0, 300005, 0, 3 }));
    // In the row with a failure the engine reports none of the 5 bytes of small.txt. They must
    // still be added when that entry ends, or the count would stop at 300000.
    QCOMPARE(progress.last(), (QList<quint64> { 300005, 300005, 3, 3 }));
    // None of the four numbers may ever go back, so a program can draw a bar from them directly.
    for (qsizetype i = 1; i < progress.size(); ++i) {
        for (int n = 0; n < 4; ++n)
            QVERIFY(progress[i][n] >= progress[i - 1][n]);
    }
    // Not there without the option; -q leaves the file lines out, not these.
    QCOMPARE(lines.filter(QRegularExpression("^<0>(extracted|checked): ")).isEmpty(), options.contains("-q"));
    // The files of the first run are still in the folder, but this run is only asked whether
    // progress lines appear without the option.
    QVERIFY(ProgressOf(Run(engine, args, &code)).isEmpty());
}

// One record per selected entry with --progress, whatever the text lines
// say: written, replaced, kept, left out as a duplicate, failed, and a list
// line that named nothing; never without the option, also with -q.
void TestInnounpRun::outcomeLines()
{
    FakeEngine engine;
    engine.fakeSummary.name = "Fake";
    // Both setting.cfg go to the same target. The first is not written by a default installation,
    // so entry 3 wins and entry 2 becomes the duplicate.
    SetupEntry first = Entry("{app}\\setting.cfg", 3);
    first.installedByDefault = false;
    SetupEntry second = Entry("{app}\\setting.cfg", 4);
    engine.fakeEntries = { Entry("{app}\\a.txt", 1), Entry("{app}\\bin\\tool.dat", 2), first, second,
        Entry("{app}\\old.txt", 1), Entry("{app}\\n\xE4me.txt", 1), Entry("{src}\\outside.dat", 5, true) };
    engine.failing = { 1 };
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("out/{app}")));
    // Put in place before the run, so that entry 4 finds its target taken and is kept.
    QFile old(dir.filePath("out/{app}/old.txt"));
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("keep") == 4);
    old.close();
    QFile list(dir.filePath("entries.txt"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    // The setting.cfg line names two entries, the external line an entry that gets no record, and
    // the last line nothing. That makes seven records.
    list.write("{app}\\a.txt\n{app}\\bin\\tool.dat\n{app}\\setting.cfg\n{app}\\old.txt\n{app}\\n\xE4me.txt\n"
               "{src}\\outside.dat\n{app}\\missing.txt\n");
    list.close();

    // One malformed record makes the whole result empty, so the size check in the caller fails
    // instead of the bad line being skipped.
    const auto records = [](const QStringList &lines) {
        QList<QJsonObject> found;
        for (const QString &line : lines) {
            if (!line.startsWith("<o>"))
                continue;
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(line.mid(3).toUtf8(), &error);
            if (error.error != QJsonParseError::NoError || !document.isObject())
                return QList<QJsonObject>();
            found.append(document.object());
        }
        return found;
    };
    // The destination must stay third: the -t run below cuts it out by position.
    const QStringList common { "-z", "--entries-from=" + list.fileName(), "-d" + dir.filePath("out"),
        DataDir + "/basic-5.5.9.exe" };
    int code = -1;
    QList<QJsonObject> outcome = records(Run(engine, QStringList { "-x", "-q", "--progress" } + common, &code));
    QCOMPARE(code, 2);
    // The order is part of the check. Duplicates and kept files are settled before the engine
    // starts, then come the entries in engine order, and last the line that matched nothing. That
    // one has no "entry" number.
    const QList<QByteArray> expected {
        R"({"outcome":"duplicate","entry":2,"path":"{app}\\setting.cfg"})",
        R"({"outcome":"kept","entry":4,"path":"{app}\\old.txt","file":"{app}/old.txt"})",
        R"({"outcome":"extracted","entry":0,"path":"{app}\\a.txt","file":"{app}/a.txt"})",
        R"({"outcome":"failed","entry":1,"path":"{app}\\bin\\tool.dat","reason":"broken"})",
        R"({"outcome":"extracted","entry":3,"path":"{app}\\setting.cfg","file":"{app}/setting.cfg"})",
        R"({"outcome":"extracted","entry":5,"path":"{app}\\n\uFFFDme.txt","pathBytes":"7b6170707d5c6ee46d652e747874","file":"{app}/n\uFFFDme.txt"})",
        R"({"outcome":"failed","path":"{app}\\missing.txt","reason":"no entry has this path"})",
    };
    QCOMPARE(outcome.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        QCOMPARE(Compact(outcome[i]), Compact(QJsonDocument::fromJson(expected[i]).object()));

    // -y: the kept file is replaced; -t: checked.
    outcome = records(Run(engine, QStringList { "-x", "-y", "--progress" } + common, &code));
    // Searched by path, because the files of the first run are now replaced as well and the
    // position of this record is not the point here.
    const auto replaced = std::find_if(outcome.begin(), outcome.end(),
        [](const QJsonObject &o) { return o.value("path").toString() == "{app}\\old.txt"; });
    QVERIFY(replaced != outcome.end());
    QCOMPARE(replaced->value("outcome").toString(), QString("replaced"));
    QCOMPARE(replaced->value("file").toString(), QString("{app}/old.txt"));
    outcome = records(Run(engine, QStringList { "-t", "--progress" } + common.mid(0, 2) + common.mid(3), &code));
    // Testing leaves out no duplicates: the six entries inside the installer each get a record,
    // and the missing name is the seventh.
    QCOMPARE(outcome.size(), 7);
    QCOMPARE(outcome.value(0).value("outcome").toString(), QString("checked"));
    QVERIFY(!outcome.value(0).contains("file"));
    // Not without --progress.
    QVERIFY(Run(engine, QStringList { "-x", "-y" } + common, &code).filter(QRegularExpression("^<o>")).isEmpty());
}

namespace {

// Bases are constructed before members, in the order they are listed. As the first base of
// ProgressRecorder this makes the output exist before TextReport receives a reference to it, which
// a plain member could not do.
struct OutputHolder {
    ToolOutput out;
};

// The progress a run tells, each with the (simulated) time it was told.
class ProgressRecorder : private OutputHolder, public TextReport {
public:
    // The time is kept by reference, so each record sees the clock as the test has moved it. The
    // variable must outlive the recorder.
    explicit ProgressRecorder(const std::chrono::steady_clock::time_point &now) : TextReport(out), m_now(now) { }
    struct Told {
        std::chrono::steady_clock::time_point time;
        QList<quint64> numbers;
    };
    QList<Told> told;
    // Overrides the report's own output, so the calls of the meter are recorded as numbers and
    // need no parsing.
    void progress(uint64_t doneBytes, uint64_t totalBytes, size_t doneFiles, size_t totalFiles) override
    {
        told.append({ m_now, { doneBytes, totalBytes, doneFiles, totalFiles } });
    }

private:
    const std::chrono::steady_clock::time_point &m_now;
};

} // namespace

// Two seconds of decoding in 4 KiB pieces every 2 ms: at most ten lines in
// any second, the bytes moving within the first file, the totals at the end.
void TestInnounpRun::progressRate()
{
    // A simulated clock that moves only when the test moves it, so the result does not depend on
    // how fast the machine is.
    std::chrono::steady_clock::time_point now;
    ProgressRecorder report(now);
    // These are 3 MiB and 1 MiB, or 768 and 256 pieces of 4096 bytes. At 2 ms each, the whole
    // takes 2.048 simulated seconds.
    const std::vector<SetupEntry> entries { Entry("{app}\\a.bin", 3 << 20), Entry("{app}\\b.bin", 1 << 20) };
    ProgressMeter meter(report, entries, { 0, 1 }, [&now] { return now; });
    for (int entry : { 0, 1 }) {
        // The sizes have to be multiples of 4096: the counter is unsigned and would otherwise jump
        // past zero to a huge value and keep the loop going.
        for (uint64_t left = *entries[size_t(entry)].size; left > 0; left -= 4096) {
            now += std::chrono::milliseconds(2);
            meter.advance(entry, 4096);
        }
        meter.finish(entry);
    }
    meter.end();
    const QList<ProgressRecorder::Told> &told = report.told;
    // end() has to tell the full totals even if the last line was told a moment before.
    QCOMPARE(told.last().numbers, (QList<quint64> { 4 << 20, 4 << 20, 2, 2 }));
    // Guards the other side of the limit: ten lines a second leave room for about 20 in this time,
    // so fewer than 15 would mean the progress is told too rarely.
    QVERIFY(told.size() >= 15);
    bool withinFile = false;
    for (qsizetype i = 0; i < told.size(); ++i) {
        // True once a line shows bytes while no file is done, which proves that progress moves
        // inside a file and not just between files.
        withinFile = withinFile || (told[i].numbers[2] == 0 && told[i].numbers[0] > 0);
        qsizetype inSecond = 0;
        // Counts the lines in the second that starts at line i, line i included. Starting a window
        // at each line catches a burst wherever it falls, which fixed seconds would miss when it
        // straddles a boundary.
        for (qsizetype j = i; j < told.size() && told[j].time - told[i].time < std::chrono::seconds(1); ++j)
            ++inSecond;
        QVERIFY2(inSecond <= 10, qPrintable(QString::number(i)));
        if (i > 0) {
            for (int n = 0; n < 4; ++n)
                QVERIFY(told[i].numbers[n] >= told[i - 1].numbers[n]);
        }
    }
    QVERIFY(withinFile);
}

QTEST_GUILESS_MAIN(TestInnounpRun)
#include "tst_innounprun.moc"
