// The Contents window's jobs against a stand-in of innounp 2.3 that speaks
// the contract: the exact argument vectors, the listing and information,
// the password only on standard input, a tool that gives no JSON, an
// extraction of exact entries with monotonic progress ending at the totals,
// and Stop in the middle of one.
#include "contents/ContentsJobs.h"
#include "contents/EntryList.h"
#include "contents/ExtractRun.h"

#include "ContentsFixtures.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString FakeTool = QStringLiteral(FAKE_CONTENTS_TOOL);

QString Sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Gives the position in Entries, the number the outcomes carry as Entry, or -1 when no entry has
// this path. For a repeated path it is the first one.
int EntryIndex(const TContentsListing &listing, const QString &path)
{
    for (size_t i = 0; i < listing.Entries.size(); ++i)
        if (listing.Entries[i].Path == path)
            return int(i);
    return -1;
}

// Answers the run's questions from a script and keeps what was asked.
class TScriptedQuery : public TOverwriteQuery {
public:
    QList<TOverwriteAnswer> Answers;
    QList<TOverwriteQuestion> Asked;
    // An empty script answers Cancel, so one question more than a row expects shows up as a
    // cancelled run and a wrong count of questions.
    TOverwriteAnswer Ask(const TOverwriteQuestion &question) override
    {
        Asked << question;
        return Answers.isEmpty() ? TOverwriteAnswer::Cancel : Answers.takeFirst();
    }
};

} // namespace

class TestContentsJobs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void arguments();
    void listing();
    void password_data();
    void password();
    void noJson();
    void startFails();
    void extractExactEntries();
    void stopInTheMiddle();
    void outcomeLines_data();
    void outcomeLines();
    void overwriteQuestions_data();
    void overwriteQuestions();

private:
    QStringList Records() const;

    // Lives as long as the test object and goes away with all the files below, which initTestCase
    // places inside it.
    QTemporaryDir m_dir;
    QString m_listing;
    QString m_info;
    QString m_source;
    QString m_record;
};

void TestContentsJobs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_listing = m_dir.filePath(QStringLiteral("listing.json"));
    m_info = m_dir.filePath(QStringLiteral("info.json"));
    m_source = m_dir.filePath(QStringLiteral("source"));
    m_record = m_dir.filePath(QStringLiteral("record.txt"));
    const QString setup = FixtureSetupFile(QStringLiteral("features"), QStringLiteral("6.6.1"));
    QVERIFY(WriteFile(m_listing, FixtureListing(QStringLiteral("features"), QStringLiteral("6.6.1"))));
    QVERIFY(WriteFile(m_info, FixtureInformation(QStringLiteral("features"), QStringLiteral("6.6.1"))));
    // The stand-in hands out what the real tool extracts.
    int exitCode = -1;
    RunTool({QStringLiteral("-x"), QStringLiteral("-m"), QStringLiteral("-d") + m_source, setup}, &exitCode);
    QCOMPARE(exitCode, 0);
}

void TestContentsJobs::init()
{
    qputenv("FAKE_CONTENTS_LISTING", m_listing.toLocal8Bit());
    qputenv("FAKE_CONTENTS_INFO", m_info.toLocal8Bit());
    qputenv("FAKE_CONTENTS_SOURCE", m_source.toLocal8Bit());
    qputenv("FAKE_CONTENTS_RECORD", m_record.toLocal8Bit());
    QFile::remove(m_record);
}

// Password and rate are not set by init, so one left behind would make later tests fail for want
// of a password or run slowly.
void TestContentsJobs::cleanup()
{
    for (const char *name : {"FAKE_CONTENTS_LISTING", "FAKE_CONTENTS_INFO", "FAKE_CONTENTS_SOURCE", "FAKE_CONTENTS_RECORD",
                             "FAKE_CONTENTS_PASSWORD", "FAKE_CONTENTS_RATE"})
        qunsetenv(name);
}

QStringList TestContentsJobs::Records() const
{
    // When no run has been recorded the file is missing, ReadFile gives nothing and the list is
    // empty.
    return QString::fromUtf8(ReadFile(m_record)).split(u'\n', Qt::SkipEmptyParts);
}

void TestContentsJobs::arguments()
{
    // The program itself is the first element, and a path with a space stays one element, because
    // no shell splits the vector.
    QCOMPARE(ListingArguments(QStringLiteral("/t/innounp"), QStringLiteral("/s/a b.exe"), false),
             QStringList({QStringLiteral("/t/innounp"), QStringLiteral("-v"), QStringLiteral("-m"), QStringLiteral("--json"),
                          QStringLiteral("/s/a b.exe")}));
    // The last argument says whether a password will be given; it only adds "-f-", ahead of the
    // setup file.
    QCOMPARE(InformationArguments(QStringLiteral("innounp"), QStringLiteral("s.exe"), true),
             QStringList({QStringLiteral("innounp"), QStringLiteral("-i"), QStringLiteral("--json"), QStringLiteral("-f-"),
                          QStringLiteral("s.exe")}));
    TExtractRequest request;
    request.Tool = QStringLiteral("innounp");
    request.SetupFile = QStringLiteral("/s/setup.exe");
    request.Destination = QStringLiteral("/out dir/x");
    QCOMPARE(ExtractArguments(request, QStringLiteral("/p/list.txt")),
             QStringList({QStringLiteral("innounp"), QStringLiteral("-x"), QStringLiteral("-m"), QStringLiteral("-z"),
                          QStringLiteral("--progress"), QStringLiteral("--entries-from=/p/list.txt"),
                          QStringLiteral("-d/out dir/x"), QStringLiteral("/s/setup.exe")}));
    // Against the vector above, StripPaths turns -x into -e, Overwrite adds -y and the password
    // adds "-f-". The password "pw" itself must appear nowhere in the vector.
    request.StripPaths = true;
    request.Overwrite = true;
    request.Password = QStringLiteral("pw");
    QCOMPARE(ExtractArguments(request, QStringLiteral("/p/list.txt")),
             QStringList({QStringLiteral("innounp"), QStringLiteral("-e"), QStringLiteral("-m"), QStringLiteral("-z"),
                          QStringLiteral("-y"), QStringLiteral("--progress"), QStringLiteral("--entries-from=/p/list.txt"),
                          QStringLiteral("-d/out dir/x"), QStringLiteral("-f-"), QStringLiteral("/s/setup.exe")}));
}

void TestContentsJobs::listing()
{
    const QString setup = FixtureSetupFile(QStringLiteral("features"), QStringLiteral("6.6.1"));
    TListJob job(FakeTool, setup, std::nullopt);
    QSignalSpy ready(&job, &TListJob::ListingReady);
    QSignalSpy finished(&job, &TToolJob::Finished);
    QVERIFY(job.Start());
    // One Finished stands for the listing and the information run together: both results and both
    // records are read right after it.
    QVERIFY(finished.wait(20000));
    QCOMPARE(ready.size(), 1);
    QCOMPARE(job.Listing().Problem, QString());
    QCOMPARE(job.Listing().Entries.size(), ReadContentsListing(ReadFile(m_listing)).Entries.size());
    QCOMPARE(job.Information().Problem, QString());
    QCOMPARE(job.Information().Items.front().first, QStringLiteral("AppName"));
    QCOMPARE(job.Information().Items.front().second.toString(), QStringLiteral("Fixture Features App"));
    // Two runs, each exactly as the contract has it, no standard input.
    QCOMPARE(Records(), QStringList({QStringLiteral("arg -v"), QStringLiteral("arg -m"), QStringLiteral("arg --json"),
                                     QStringLiteral("arg ") + setup, QStringLiteral("end"), QStringLiteral("arg -i"),
                                     QStringLiteral("arg --json"), QStringLiteral("arg ") + setup, QStringLiteral("end")}));
}

void TestContentsJobs::password_data()
{
    QTest::addColumn<bool>("give");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("errorKind");
    QTest::newRow("none") << false << QString() << QStringLiteral("passwordNeeded");
    // Differs from the expected password in the case of its first letter only.
    QTest::newRow("wrong") << true << QStringLiteral("secret123") << QStringLiteral("wrongPassword");
    QTest::newRow("right") << true << QStringLiteral("Secret123") << QString();
    QTest::newRow("right, not ASCII") << true << QStringLiteral("Grüße") << QString();
}

void TestContentsJobs::password()
{
    QFETCH(bool, give);
    QFETCH(QString, password);
    QFETCH(QString, errorKind);
    const QString expected = errorKind.isEmpty() ? password : QStringLiteral("Secret123");
    qputenv("FAKE_CONTENTS_PASSWORD", expected.toUtf8());
    const QString setup = FixtureSetupFile(QStringLiteral("features"), QStringLiteral("6.6.1"));
    TListJob job(FakeTool, setup, give ? std::optional<QString>(password) : std::nullopt);
    QSignalSpy finished(&job, &TToolJob::Finished);
    QVERIFY(job.Start());
    QVERIFY(finished.wait(20000));
    // A refused password is a well-formed answer: it arrives in Error with its kind, while Problem
    // stays empty.
    QCOMPARE(job.Listing().Problem, QString());
    QCOMPARE(job.Listing().Error ? job.Listing().Error->Kind : QString(), errorKind);
    QCOMPARE(job.Listing().Entries.empty(), !errorKind.isEmpty());
    const QStringList records = Records();
    // The row without a password is left out, because every string contains the empty string and
    // the check would fail on the first argument.
    for (const QString &line : records)
        if (line.startsWith(QLatin1String("arg ")))
            QVERIFY2(give ? !line.contains(password) : true, "the password on a command line");
    QCOMPARE(records.contains(QStringLiteral("arg -f-")), give);
    if (give)
        QVERIFY(records.contains(QStringLiteral("stdin ") + password));
    // The information is asked for only after a listing that worked.
    QCOMPARE(records.count(QStringLiteral("end")), errorKind.isEmpty() ? 2 : 1);
}

void TestContentsJobs::noJson()
{
    // What innounp 2.2 does with --json: text and exit 3.
    const QString text = m_dir.filePath(QStringLiteral("text.txt"));
    QVERIFY(WriteFile(text, "innounp 2.2.0 for Linux, using the native engine\nUnknown option --json\n"));
    qputenv("FAKE_CONTENTS_LISTING", text.toLocal8Bit());
    TListJob job(FakeTool, FixtureSetupFile(QStringLiteral("features"), QStringLiteral("6.6.1")), std::nullopt);
    QSignalSpy finished(&job, &TToolJob::Finished);
    QVERIFY(job.Start());
    QVERIFY(finished.wait(20000));
    // The message has to name the version that is needed and also quote what the tool said about
    // itself.
    QVERIFY2(job.Listing().Problem.contains(QStringLiteral("innounp 2.3")), qPrintable(job.Listing().Problem));
    QVERIFY(job.Listing().Problem.contains(QStringLiteral("innounp 2.2.0 for Linux")));
}

void TestContentsJobs::startFails()
{
    TListJob job(m_dir.filePath(QStringLiteral("no-such-tool")), QStringLiteral("x.exe"), std::nullopt);
    // A program that does not exist is reported by Start() itself, so no Finished is waited for.
    // Only the path and the colon are compared, because the reason behind them depends on the
    // system.
    QVERIFY(!job.Start());
    QVERIFY(job.StartError().startsWith(m_dir.filePath(QStringLiteral("no-such-tool")) + QStringLiteral(": ")));
    QVERIFY(!job.IsRunning());
}

void TestContentsJobs::extractExactEntries()
{
    const TContentsListing listing = ReadContentsListing(ReadFile(m_listing));
    // Two files from one folder and one at the top level, so both nested and flat targets are
    // covered. These positions are also what the outcomes must name in Entry.
    const std::vector<int> chosen{EntryIndex(listing, QStringLiteral("{app}\\plugins\\plugin-a.dll")),
                                  EntryIndex(listing, QStringLiteral("{app}\\plugins\\plugin-b.dll")),
                                  EntryIndex(listing, QStringLiteral("install_script.iss"))};
    QTemporaryDir out;
    TExtractRequest request;
    request.Tool = FakeTool;
    request.SetupFile = FixtureSetupFile(QStringLiteral("features"), QStringLiteral("6.6.1"));
    request.Destination = out.path();
    request.EntryList = MakeEntryList(listing.Entries, chosen).Bytes;
    // Puts the list file into a folder the test knows, so that it can look for leftovers there
    // once the job is done.
    request.ListFolder = m_dir.path();
    TExtractJob job(request);
    QSignalSpy progress(&job, &TExtractJob::Progress);
    QSignalSpy finished(&job, &TToolJob::Finished);
    QVERIFY(job.Start());
    QVERIFY(finished.wait(20000));
    QVERIFY2(job.Result().Succeeded(), qPrintable(job.Result().Errors.join(u'\n')));
    QCOMPARE(FilesBelow(out.path()), QStringList({QStringLiteral("install_script.iss"),
                                                  QStringLiteral("{app}/plugins/plugin-a.dll"),
                                                  QStringLiteral("{app}/plugins/plugin-b.dll")}));
    // Hashes the extracted file itself, so this fails if the bytes were changed on the way. The
    // comparison is between strings, and toHex() gives lower-case digits.
    QCOMPARE(Sha256(ReadFile(out.filePath(QStringLiteral("{app}/plugins/plugin-a.dll")))),
             listing.Entries[size_t(chosen[0])].ChecksumValue);
    // The list file held exactly the three paths, and is gone.
    const QString listLine = Records().filter(QRegularExpression(QStringLiteral("^list "))).value(0);
    QCOMPARE(QByteArray::fromHex(listLine.mid(5).toLatin1()), request.EntryList);
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("entries-*")}, QDir::Files), QStringList());
    // Never decreasing, ending at the totals.
    QVERIFY(progress.size() >= 2);
    // Starts from zeros, so the first signal passes the comparison too, and ends up holding the
    // final one.
    TToolProgress last;
    for (const QList<QVariant> &signal : progress) {
        const TToolProgress p = signal.at(0).value<TToolProgress>();
        QVERIFY(p.DoneBytes >= last.DoneBytes && p.DoneFiles >= last.DoneFiles);
        last = p;
    }
    QCOMPARE(last.DoneFiles, 3);
    QCOMPARE(last.TotalFiles, 3);
    QCOMPARE(last.DoneBytes, last.TotalBytes);
    // The two plugins have fixed sizes, 10000 and 12000 bytes; that of the script is taken from
    // the listing.
    QCOMPARE(last.TotalBytes, 10000 + 12000 + listing.Entries[size_t(chosen[2])].Size);
    // One outcome for each, naming the entry and the file.
    const std::vector<TEntryOutcome> &outcomes = job.Result().Outcomes;
    QCOMPARE(outcomes.size(), size_t(3));
    for (const TEntryOutcome &outcome : outcomes) {
        QCOMPARE(outcome.Kind, TEntryOutcome::Extracted);
        // Entry is checked against the chosen positions before it is used as an index in the next
        // comparison.
        QVERIFY(std::find(chosen.begin(), chosen.end(), outcome.Entry) != chosen.end());
        QCOMPARE(outcome.Path, listing.Entries[size_t(outcome.Entry)].Path);
        QVERIFY(QFileInfo::exists(out.filePath(outcome.File)));
    }
}

void TestContentsJobs::outcomeLines_data()
{
    // The column "read" says whether ParseOutcomeLine should accept the line. Where it is false
    // the remaining columns are only fillers, since the test returns before it compares them.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    // In the raw string the two backslashes are JSON's escape for one, and so are those of the
    // ordinary literal in C++: both sides mean {app}\a.txt.
    QTest::newRow("extracted") << QByteArray(R"(<o>{"outcome":"extracted","entry":3,"path":"{app}\\a.txt","file":"{app}/a.txt"})")
                               << true << int(TEntryOutcome::Extracted) << 3 << "{app}\\a.txt" << "{app}/a.txt" << "";
    QTest::newRow("failed, with a reason")
        << QByteArray(R"(<o>{"outcome":"failed","entry":0,"path":"x","reason":"checksum mismatch"})") << true
        << int(TEntryOutcome::Failed) << 0 << "x" << "" << "checksum mismatch";
    // Without an "entry" field Entry is -1, which tells such a line from one about entry 0 in the
    // row above.
    QTest::newRow("a list line that named nothing") << QByteArray(R"(<o>{"outcome":"failed","path":"y","reason":"r"})")
                                                    << true << int(TEntryOutcome::Failed) << -1 << "y" << "" << "r";
    QTest::newRow("fields to come are read past")
        << QByteArray(R"(<o>{"outcome":"kept","path":"k","file":"k","size":5,"later":[1]})") << true
        << int(TEntryOutcome::Kept) << -1 << "k" << "k" << "";
    // An unknown outcome word makes the whole line unread instead of being mapped to one of the
    // known kinds.
    QTest::newRow("an outcome of a later tool") << QByteArray(R"(<o>{"outcome":"linked","path":"z"})") << false << 0
                                                << -1 << "" << "" << "";
    QTest::newRow("no path") << QByteArray(R"(<o>{"outcome":"extracted"})") << false << 0 << -1 << "" << "" << "";
    // The line still counts as read; -4 is turned into -1, so a caller has just one value to test
    // for "no entry".
    QTest::newRow("a negative entry") << QByteArray(R"(<o>{"outcome":"duplicate","entry":-4,"path":"d"})") << true
                                      << int(TEntryOutcome::Duplicate) << -1 << "d" << "" << "";
    QTest::newRow("not JSON") << QByteArray("<o>extracted: a.txt") << false << 0 << -1 << "" << "" << "";
    // The JSON is complete, but it follows "<0>" and not "<o>", so the marker alone decides.
    QTest::newRow("another marker") << QByteArray(R"(<0>{"outcome":"extracted","path":"a"})") << false << 0 << -1
                                    << "" << "" << "";
}

void TestContentsJobs::outcomeLines()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, read);
    QFETCH(int, kind);
    TEntryOutcome outcome;
    QCOMPARE(ParseOutcomeLine(line, outcome), read);
    if (!read)
        return;
    QCOMPARE(int(outcome.Kind), kind);
    QTEST(outcome.Entry, "entry");
    QTEST(outcome.Path, "path");
    QTEST(outcome.File, "file");
    QTEST(outcome.Reason, "reason");
}

void TestContentsJobs::overwriteQuestions_data()
{
    // The answers travel as plain ints and are cast back to TOverwriteAnswer when the query is
    // filled.
    QTest::addColumn<QList<int>>("answers"); // TOverwriteAnswer, in the order asked
    QTest::addColumn<int>("asked");
    QTest::addColumn<QStringList>("replaced"); // files holding the installer's bytes afterwards
    QTest::addColumn<bool>("secondRun");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<bool>("cancelled");
    const int replace = int(TOverwriteAnswer::Replace), skip = int(TOverwriteAnswer::Skip),
              replaceAll = int(TOverwriteAnswer::ReplaceAll), skipAll = int(TOverwriteAnswer::SkipAll),
              cancel = int(TOverwriteAnswer::Cancel);
    const QString a = QStringLiteral("{app}/plugins/plugin-a.dll"), b = QStringLiteral("{app}/plugins/plugin-b.dll"),
                  m = QStringLiteral("{app}/main.exe");
    // The questions come for main.exe, plugin-a.dll and plugin-b.dll in that order, so the middle
    // answer leaves plugin-a.dll as it was and counts as the one skipped.
    QTest::newRow("replace, skip, replace") << QList<int>{replace, skip, replace} << 3 << QStringList{m, b} << true << 1
                                            << false;
    QTest::newRow("replace all at the first") << QList<int>{replaceAll} << 1 << QStringList{m, a, b} << true << 0 << false;
    // The second answer also covers the third file: two questions, three files skipped, and
    // nothing left for a second run.
    QTest::newRow("skip, then skip all") << QList<int>{skip, skipAll} << 2 << QStringList{} << false << 3 << false;
    // Cancel also drops the yes given before it: main.exe keeps its old bytes, no second run
    // starts and nothing counts as skipped.
    QTest::newRow("replace, then cancel") << QList<int>{replace, cancel} << 2 << QStringList{} << false << 0 << true;
}

void TestContentsJobs::overwriteQuestions()
{
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, replaced);
    const TContentsListing listing = ReadContentsListing(ReadFile(m_listing));
    const QStringList paths{QStringLiteral("{app}\\main.exe"), QStringLiteral("{app}\\plugins\\plugin-a.dll"),
                            QStringLiteral("{app}\\plugins\\plugin-b.dll"), QStringLiteral("{app}\\help\\manual.txt")};
    std::vector<int> chosen;
    for (const QString &path : paths)
        chosen.push_back(EntryIndex(listing, path));
    // EntryIndex gives -1 for an unknown path, and such a value must not get into the entry list
    // or be used as an index.
    QVERIFY(std::find(chosen.begin(), chosen.end(), -1) == chosen.end());
    // Three of the four exist, with other bytes.
    QTemporaryDir out;
    // The fourth path, manual.txt, is not created, so the first run extracts it without a
    // question.
    for (const QString &path : paths.mid(0, 3)) {
        const QString file = out.filePath(QString(path).replace(u'\\', u'/'));
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QVERIFY(WriteFile(file, "old"));
    }
    TExtractRequest request;
    request.Tool = FakeTool;
    request.SetupFile = FixtureSetupFile(QStringLiteral("features"), QStringLiteral("6.6.1"));
    request.Destination = out.path();
    request.EntryList = MakeEntryList(listing.Entries, chosen).Bytes;
    request.ListFolder = m_dir.path();
    TScriptedQuery query;
    // The script has to be complete before Start(), as the questions are answered while the run is
    // going on.
    for (const int answer : answers)
        query.Answers << TOverwriteAnswer(answer);
    TExtractRun run(request, listing.Entries, &query);
    QSignalSpy finished(&run, &TExtractRun::Finished);
    QVERIFY(run.Start());
    QVERIFY(finished.wait(20000));

    QTEST(int(query.Asked.size()), "asked");
    // Each question names the file on both sides.
    const TOverwriteQuestion &first = query.Asked.first();
    // The three bytes of "old", written above.
    QCOMPARE(first.ExistingSize, 3);
    QCOMPARE(first.NewSize, listing.Entries[size_t(EntryIndex(listing, first.Path))].Size);
    QVERIFY(first.File.startsWith(out.path() + u'/'));
    // Two more of the three existing files are still to be decided when the first question is
    // asked.
    QCOMPARE(first.Remaining, 2);
    for (const QString &path : paths.mid(0, 3)) {
        const QString file = QString(path).replace(u'\\', u'/');
        // Anything but "old" means that the file was written again; the row's list has to match in
        // both directions, replaced and untouched.
        const bool fresh = ReadFile(out.filePath(file)) != "old";
        QCOMPARE(fresh, replaced.contains(file));
    }
    QVERIFY(QFileInfo::exists(out.filePath(QStringLiteral("{app}/help/manual.txt"))));
    // The second run got -y and only the files to replace.
    const QStringList records = Records();
    // Every run leaves one "end" in the record. A second run is expected only where at least one
    // file is to be replaced.
    QTEST(records.count(QStringLiteral("end")) == 2, "secondRun");
    if (records.count(QStringLiteral("end")) == 2) {
        // One -y over both runs, so the first run must have gone without it and kept the existing
        // files.
        QCOMPARE(records.count(QStringLiteral("arg -y")), 1);
        const QString second = records.filter(QRegularExpression(QStringLiteral("^list "))).value(1);
        // value(1) is the list of the second run. Each path in it ends with a newline, so the
        // newlines count the files.
        QCOMPARE(QByteArray::fromHex(second.mid(5).toLatin1()).count('\n'), replaced.size());
    }
    const TExtractRunResult &result = run.Result();
    QTEST(result.Skipped, "skipped");
    QTEST(result.Cancelled, "cancelled");
    // One outcome per entry, the second run's standing for the replaced ones.
    QCOMPARE(result.Outcomes.size(), size_t(4));
    // manual.txt is Extracted and adds to neither counter, so the two always share the three
    // existing files: two replaced and one kept in the first row, none and three after a cancel.
    int replacedOutcomes = 0, kept = 0;
    for (const TEntryOutcome &outcome : result.Outcomes) {
        replacedOutcomes += outcome.Kind == TEntryOutcome::Replaced;
        kept += outcome.Kind == TEntryOutcome::Kept;
    }
    QCOMPARE(replacedOutcomes, replaced.size());
    QCOMPARE(kept, 3 - replaced.size());
}

void TestContentsJobs::stopInTheMiddle()
{
    // 2 MB at 1 MB a second, with filler bytes.
    qunsetenv("FAKE_CONTENTS_SOURCE");
    // Slow enough to be caught half-way: the whole file would take about two seconds.
    qputenv("FAKE_CONTENTS_RATE", "1000000");
    const QString listingFile = m_dir.filePath(QStringLiteral("big.json"));
    QVERIFY(WriteFile(listingFile, ListingDocument(QJsonArray{QJsonObject{{QStringLiteral("path"), QStringLiteral("{app}\\big.bin")},
                                                                          {QStringLiteral("size"), 2000000}}})));
    qputenv("FAKE_CONTENTS_LISTING", listingFile.toLocal8Bit());
    QTemporaryDir out;
    TExtractRequest request;
    request.Tool = FakeTool;
    request.SetupFile = FixtureSetupFile(QStringLiteral("features"), QStringLiteral("6.6.1"));
    request.Destination = out.path();
    // Written by hand in the form of a list file: one path on a line, with a single backslash once
    // C++ has read the literal.
    request.EntryList = "{app}\\big.bin\n";
    TExtractJob job(request);
    QSignalSpy progress(&job, &TExtractJob::Progress);
    QSignalSpy finished(&job, &TToolJob::Finished);
    QVERIFY(job.Start());
    // The first progress line reports 0 bytes, so waiting for more than 0 makes sure that the file
    // is open and partly written when Stop() comes.
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last().at(0).value<TToolProgress>().DoneBytes > 0, 10000);
    job.Stop();
    QVERIFY(finished.wait(10000));
    QVERIFY(job.Result().Stopped);
    QVERIFY(!job.Result().Succeeded());
    QCOMPARE(job.Result().ExitCode, 128 + 15);
    QVERIFY(job.Result().Errors.value(0).startsWith(QLatin1String("Stopped by signal 15")));
    // The folder {app} may remain, as FilesBelow lists files only; what must be gone is the
    // partial big.bin.
    QCOMPARE(FilesBelow(out.path()), QStringList());
}

// Makes a QCoreApplication, whose event loop is enough for the processes and the signal spies, so
// the tests need no display.
QTEST_GUILESS_MAIN(TestContentsJobs)
#include "tst_contentsjobs.moc"
