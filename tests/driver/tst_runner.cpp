// The runner against a real process: the fake unpack tool prints its
// arguments or plays a scripted behaviour chosen by FAKE_UNPACK_MODE.
#include "driver/CommandLines.h"
#include "driver/OutputText.h"
#include "driver/UnpackRunner.h"
#include "i18n/Translate.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include "util/RawNames.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QRegularExpression>

#include <csignal>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The tool paths come from macros set by the build, so they are fixed when the test is compiled.
// Tests pick one through TActionInput::UnpProg, with FakeTool as the default that Input() fills
// in.
const QString FakeTool = QStringLiteral(FAKE_UNPACK_TOOL);
const QString FakeInnounp20 = QStringLiteral(FAKE_INNOUNP_20);
const QString FakeInnounp21 = QStringLiteral(FAKE_INNOUNP_21);
const QString FakeInnounp22 = QStringLiteral(FAKE_INNOUNP_22);
const QString FakeInnounp23 = QStringLiteral(FAKE_INNOUNP_23);
const QString RealTool = QStringLiteral(INNOUNP_PROGRAM);
const QString Question = QStringLiteral("Timeout occured - continue anyway?");

// Stands in for the window: records every service call.
struct Window {
    // One entry per RefreshOutputPane call, holding its toEnd flag, so the tests can check both
    // how often the pane was refreshed and with which value.
    QList<bool> refreshes;
    // Entries in the list each time new output was handed over during the run.
    QList<qsizetype> appended;
    // Set by Run() to the list being filled. Tests that call RunUnpackTool directly leave it null,
    // and appended then records -1 instead of a size.
    const QStringList *list = nullptr;
    // Extra hook that runs after the size was recorded. A test uses it to look at the list, or at
    // the live process, while the tool is still running.
    std::function<void()> onAppended;
    QStringList errors;
    QStringList questions;
    int cursorSet = 0;
    int cursorRestored = 0;
    int eventPasses = 0;
    // The reply to the timeout question. The default is No, which ends the tool, so a test that
    // wants to wait on must set its own answer.
    std::function<bool()> answer = [] { return false; };

    // The lambdas capture this, so the Window has to stay where it is and outlive the run that
    // uses the returned services. StopRequested and Progress are not set here; stopMidRun adds
    // them itself.
    TRunnerServices Services()
    {
        TRunnerServices s;
        s.RefreshOutputPane = [this](bool toEnd) { refreshes.append(toEnd); };
        s.OutputAppended = [this](bool) {
            appended.append(list ? list->size() : -1);
            if (onAppended)
                onAppended();
        };
        s.ErrorBox = [this](const QString &text) { errors.append(text); };
        s.Confirm = [this](const QString &text) {
            questions.append(text);
            return answer();
        };
        s.SetWaitCursor = [this] { ++cursorSet; };
        s.RestoreCursor = [this] { ++cursorRestored; };
        s.ProcessEvents = [this] { ++eventPasses; };
        return s;
    }
};

TActionInput Input(const QString &setupFile)
{
    TActionInput in;
    in.UnpProg = FakeTool;
    in.ProgramDir = QDir::tempPath() + u'/';
    in.File = setupFile;
    return in;
}

// Common path of most tests: builds the command line for the action, points the window at the list
// and runs the tool to its end. stepMs is the wait before the timeout question; the default of 10
// s is longer than most of the scripted runs, so those tests expect no question.
TRunResult Run(QStringList &list, Window &window, TUnpackAction action, const TActionInput &in,
               bool newUnp = false, int stepMs = 10000)
{
    TRunnerConfig config;
    config.NewUnp = newUnp;
    config.ProgramDir = in.ProgramDir;
    config.WaitStepMs = stepMs;
    window.list = &list;
    return RunUnpackTool(list, BuildToolRun(action, in), config, window.Services());
}

// Returns the path on success and an empty string if the file cannot be opened, which callers can
// check. An existing file is truncated, so the same name can be made again for every test.
QString MakeFile(const QString &path, const QByteArray &content, QFile::Permissions permissions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(content);
    file.close();
    // Set explicitly after writing, because the mode of a newly created file depends on the umask.
    // The start failure rows need the execute bit to be exactly as given.
    file.setPermissions(permissions);
    return path;
}

// Gone, or a zombie waiting for its reaper.
bool ProcessEnded(qint64 pid)
{
    // The kernel drops the /proc entry once the process has been reaped, so a failed open means it
    // is gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The process name stands in parentheses and may itself hold spaces or a closing parenthesis,
    // so only the last one is a sure landmark. In "42 (tool) Z 1" it is at index 8, and the state
    // letter follows two places later, at index 10.
    const qsizetype paren = line.lastIndexOf(')');
    // A line without a parenthesis counts as still running, so an unreadable answer makes the
    // caller try again instead of passing.
    return paren >= 0 && line.mid(paren + 2, 1) == "Z";
}

// Collects the process numbers that the fake tool printed about itself and its child: "child 1234"
// gives 1234. Entries with other beginnings, such as the closing line, are passed over.
QList<qint64> PidsIn(const QStringList &list)
{
    QList<qint64> pids;
    for (const QString &entry : list) {
        if (entry.startsWith(QLatin1String("child ")) || entry.startsWith(QLatin1String("self ")))
            pids.append(entry.section(u' ', 1).toLongLong());
    }
    return pids;
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in _data supplies
// the rows for the slot of the same name. All of them share one object, hence one temporary
// directory, so file names made by different tests must not clash.
class TestRunner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void argumentsArriveUnchanged();
    void versionEntriesAndEmptyOutput();
    void outputShapes_data();
    void outputShapes();
    void largeOutputArrivesWhole();
    void stdinAndStderrNotConnected();
    void missingSetupFile();
    void startFailures_data();
    void startFailures();
    void windowsToolNeedsWine();
    void waitAgainThenFinish();
    void stopWaitingEndsTheWholeGroup();
    void exceptionLeavesNothingBehind();
    void linesArriveWhileTheToolRuns();
    void questionStillAfterTenSeconds();
    void passwordOffTheCommandLine_data();
    void passwordOffTheCommandLine();
    void toolAbilitiesFromVersionSection_data();
    void toolAbilitiesFromVersionSection();
    void stopMidRun_data();
    void stopMidRun();
    void questionGoesWhenTheToolEnds();
    void setupNameNotUtf8ReachesToolByteExact();
    void toolInTheWindowsLanguage_data();
    void toolInTheWindowsLanguage();
    void embeddedFilesTheToolCannotMake_data();
    void embeddedFilesTheToolCannotMake();

private:
    // Lives as long as the test object and is removed with its contents at the end. It already
    // exists when the _data slots run, which lets them create files in it.
    QTemporaryDir m_dir;
    QString m_setup;
};

// Runs before each test function and again before each data row, but after the _data slot. The
// setup file is written anew each time.
void TestRunner::init()
{
    QVERIFY(m_dir.isValid());
    m_setup = MakeFile(m_dir.filePath(QStringLiteral("setup.exe")), "not really a setup", QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(!m_setup.isEmpty());
}

// Runs after every row, even a failed one. The fake tool inherits these variables from the test
// process, so a leftover mode would change the next test; argumentsArriveUnchanged, for one, sets
// no mode and relies on the default of printing the arguments.
void TestRunner::cleanup()
{
    qunsetenv("FAKE_UNPACK_MODE");
    qunsetenv("FAKE_UNPACK_BYTES");
    qunsetenv("FAKE_UNPACK_SLEEP_MS");
    qunsetenv("FAKE_UNPACK_LINES");
    qunsetenv("FAKE_UNPACK_INTERVAL_MS");
}

void TestRunner::argumentsArriveUnchanged()
{
    // Names a shell would take apart or expand; the tool must see them as they are.
    const QString folder = m_dir.filePath(QString::fromUtf8("my \"odd\" $HOME; `id` Grüße"));
    QVERIFY(QDir().mkpath(folder));
    // The file name itself starts with a dash, but the tool gets the full path, so it cannot be
    // taken for an option.
    const QString setup = MakeFile(folder + QString::fromUtf8("/-setup \"q\" $x;`y` Ωμέγα.exe"), "x",
                                   QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(!setup.isEmpty());
    TActionInput in = Input(setup);
    in.Dir = m_dir.filePath(QStringLiteral("out dir"));
    in.Encrypted = true;
    in.Password = QStringLiteral("two words");
    // The filter is split at semicolons into one argument per part, seven here. The parts keep
    // their spaces, quotes and dollar signs, and "-x" is passed on although it looks like an
    // option.
    in.Filter = QString::fromUtf8("a b.txt;q\"uote;-x;$HOME;a`id`;Grüße.txt;*.iss");

    QStringList list;
    Window window;
    // newUnp is true here, which is why -u and -z stand before the setup name below. The argument
    // list in passwordOffTheCommandLine, run without it, has neither.
    Run(list, window, TUnpackAction::Extract, in, true);

    QVERIFY2(window.errors.isEmpty(), qPrintable(window.errors.join(u'\n')));
    // The whole list in order: an empty entry, two header lines, one entry per argument as the
    // tool printed it, and the closing empty entry. The password with its space stays one
    // argument, "-ptwo words".
    const QStringList expected{
        QString(),
        QStringLiteral("<0>*** Extract files from setup ..."),
        // The folder as a user reads it; the tool gets it quoted.
        QStringLiteral("Destination directory: <2>") + in.Dir + u'/',
        QStringLiteral("-b"), QStringLiteral("-x"), QStringLiteral("-ptwo words"), QStringLiteral("-d") + in.Dir,
        QStringLiteral("-u"), QStringLiteral("-z"), setup,
        QStringLiteral("a b.txt"), QStringLiteral("q\"uote"), QStringLiteral("-x"), QStringLiteral("$HOME"),
        QStringLiteral("a`id`"), QString::fromUtf8("Grüße.txt"), QStringLiteral("*.iss"),
        QString()};
    QCOMPARE(list, expected);
    // Extract refreshes with the flag true each time, while SetupInfo in
    // versionEntriesAndEmptyOutput passes false three times.
    QCOMPARE(window.refreshes, (QList<bool>{true, true, true}));
    QCOMPARE(window.eventPasses, 1);
    QCOMPARE(window.cursorSet, 1);
    QCOMPARE(window.cursorRestored, 1);
}

void TestRunner::versionEntriesAndEmptyOutput()
{
    const QString setup = QStringLiteral(CRATEVIEW_VERSION_FIXTURES "/full64.exe");
    if (!QFile::exists(setup))
        QSKIP("mingw-w64 is not installed; no Windows fixtures");
    // Raw mode prints what FAKE_UNPACK_BYTES holds. It is not set here, so the tool prints nothing
    // and the list consists of the version entries alone.
    qputenv("FAKE_UNPACK_MODE", "raw");
    QStringList list;
    Window window;
    Run(list, window, TUnpackAction::SetupInfo, Input(setup));
    // The five entries come from the version resource of the setup file, not from the tool. The
    // sixth is the empty closing entry, which is added even when there was no output.
    QCOMPARE(list, (QStringList{
                       FormatInfoLine(QStringLiteral("Name: "), QString::fromUtf8("Grüße tool")),
                       FormatInfoLine(QStringLiteral("Version: "), QStringLiteral("1.70.0.0")),
                       FormatInfoLine(QStringLiteral("Copyright: "), QStringLiteral("Copyright © 2026 Fixture Tools")),
                       FormatInfoLine(QStringLiteral("Company: "), QStringLiteral("Fixture Tools")),
                       FormatInfoLine(QStringLiteral("Comment: "), QStringLiteral("Full set of keys")),
                       QString()}));
    QCOMPARE(window.refreshes, (QList<bool>{false, false, false}));
}

void TestRunner::outputShapes_data()
{
    // The bytes are escaped because they travel in an environment variable, which cannot hold a
    // zero byte.
    QTest::addColumn<QByteArray>("bytes"); // \xHH escapes, decoded by the fake tool
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("empty output") << QByteArray() << QStringList{""};
    // A last line without a line end still becomes an entry, and CR LF counts as one line end. The
    // final empty string in each row is the closing entry, not part of the output.
    QTest::newRow("no final line end") << QByteArray("one\r\ntwo") << QStringList{"one", "two", ""};
    // An empty line in the middle is kept, but the last line end opens no further entry: the four
    // lines a, b, empty and c give four entries plus the closing one.
    QTest::newRow("LF only") << QByteArray("a\nb\n\nc\n") << QStringList{"a", "b", "", "c", ""};
    // Each invalid byte turns into one replacement character, so two bad bytes give two of them,
    // and the text around them survives.
    QTest::newRow("invalid UTF-8") << QByteArray("bad \\xff\\xfe!\ncaf\\xc3\\xa9\n")
                                   << QStringList{QString::fromUtf8("bad \xef\xbf\xbd\xef\xbf\xbd!"), QString::fromUtf8("café"), ""};
    // Zero bytes are dropped without splitting the line: the parts before and after join into
    // "beforeafter".
    QTest::newRow("zero bytes") << QByteArray("before\\x00after\nnext\\x00\n") << QStringList{"beforeafter", "next", ""};
}

void TestRunner::outputShapes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, entries);
    qputenv("FAKE_UNPACK_MODE", "raw");
    qputenv("FAKE_UNPACK_BYTES", bytes);
    QStringList list;
    Window window;
    // The Versions action puts no header before the output, so the list can be compared with the
    // row directly.
    Run(list, window, TUnpackAction::Versions, Input(m_setup));
    QCOMPARE(list, entries);
    QVERIFY(window.errors.isEmpty());
}

void TestRunner::largeOutputArrivesWhole()
{
    // 10 MiB: far more than a pipe holds. It must arrive whole within the
    // first wait, without the question.
    qputenv("FAKE_UNPACK_MODE", "big");
    QStringList list;
    Window window;
    Run(list, window, TUnpackAction::Versions, Input(m_setup));
    // 10 MiB in lines of 64 bytes makes 163840 lines, numbered 0 to 163839. The closing entry
    // brings the list to one more than that.
    const int lines = 10 * 1024 * 1024 / 64;
    QCOMPARE(list.size(), lines + 1);
    QVERIFY(window.questions.isEmpty());
    QCOMPARE(list.first(), QStringLiteral("line 00000000 .................................................."));
    QCOMPARE(list.at(lines - 1), QStringLiteral("line %1 ..................................................").arg(lines - 1, 8, 10, QLatin1Char('0')));
    // The size check shows that no line was lost; sampling every 997th line, 165 in all, shows
    // that they are also in order without comparing each one.
    for (int i = 0; i < lines; i += 997)
        QVERIFY(list.at(i).startsWith(QStringLiteral("line %1 ").arg(i, 8, 10, QLatin1Char('0'))));
}

void TestRunner::stdinAndStderrNotConnected()
{
    qputenv("FAKE_UNPACK_MODE", "stdin");
    QStringList list;
    Window window;
    Run(list, window, TUnpackAction::Versions, Input(QString()));
    // The tool finds the end of its input at once instead of waiting for someone to type, and
    // nothing but the one line from standard output reaches the list.
    QCOMPARE(list, (QStringList{"stdin: end", ""}));
}

void TestRunner::missingSetupFile()
{
    const QString missing = m_dir.filePath(QStringLiteral("gone.exe"));
    // Starts with an entry from an earlier run, to show that the list is emptied even when the
    // tool is never started.
    QStringList list{QStringLiteral("old entry")};
    Window window;
    Run(list, window, TUnpackAction::List, Input(missing));
    QCOMPARE(window.errors, QStringList{missing + QStringLiteral(": No such file or directory")});
    QVERIFY(list.isEmpty());
    // A missing setup file ends the run early: one refresh instead of three, no wait cursor, no
    // header and no closing entry.
    QCOMPARE(window.refreshes, QList<bool>{false});
    QCOMPARE(window.cursorSet, 0);
    QCOMPARE(window.cursorRestored, 0);

    // A directory is no setup file.
    window = Window();
    Run(list, window, TUnpackAction::List, Input(m_dir.path()));
    QCOMPARE(window.errors.size(), 1);
}

// Each row makes the start fail for a different reason, and the expected text is the system's own
// message for it. The files are created in this slot, before init() first runs.
void TestRunner::startFailures_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("error");
    const auto exec = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QTest::newRow("missing") << m_dir.filePath(QStringLiteral("no-such-tool")) << "Error: No such file or directory";
    // Has no slash, so it is searched for on PATH, unlike the full path in the row above.
    QTest::newRow("not on PATH") << QStringLiteral("crateview-no-such-tool") << "Error: No such file or directory";
    QTest::newRow("not executable")
        << MakeFile(m_dir.filePath(QStringLiteral("plain")), "#!/bin/sh\n", QFile::ReadOwner | QFile::WriteOwner)
        << "Error: Permission denied";
    QTest::newRow("a directory") << m_dir.path() << "Error: Permission denied";
    // Executable, but neither a binary format nor a script the kernel knows. The execvp family
    // would pass such a file to /bin/sh; the row demands the plain error instead.
    QTest::newRow("not a program") << MakeFile(m_dir.filePath(QStringLiteral("garbage")), QByteArray(64, '\x01'), exec)
                                   << "Error: Exec format error";
    // The script itself exists and may be executed. The system reports "No such file" because of
    // the interpreter named in its first line.
    QTest::newRow("missing interpreter")
        << MakeFile(m_dir.filePath(QStringLiteral("script")), "#!/nonexistent/interpreter\n", exec)
        << "Error: No such file or directory";
}

void TestRunner::startFailures()
{
    QFETCH(QString, tool);
    QFETCH(QString, error);
    TActionInput in = Input(m_setup);
    in.UnpProg = tool;
    QStringList list;
    Window window;
    Run(list, window, TUnpackAction::Extract, in);
    QCOMPARE(window.errors, QStringList{error});
    // Header stays, the reason follows in red; no closing entry.
    QCOMPARE(list.size(), 4);
    // The fourth entry, after the empty one and the two header lines of Extract. The same text
    // goes to the error box without the marker and the stars.
    QCOMPARE(list.last(), QStringLiteral("<1>*** ") + error);
    QCOMPARE(window.refreshes.size(), 3);
    // Unlike with a missing setup file, the wait cursor was already set when the start failed, so
    // it must be restored exactly once.
    QCOMPARE(window.cursorSet, 1);
    QCOMPARE(window.cursorRestored, 1);
}

void TestRunner::windowsToolNeedsWine()
{
    // With wine on the machine the message about it is not to be expected, so the test only makes
    // sense without it.
    if (!QStandardPaths::findExecutable(QStringLiteral("wine")).isEmpty())
        QSKIP("wine is installed here");
    TActionInput in = Input(m_setup);
    in.UnpProg = MakeFile(m_dir.filePath(QStringLiteral("innounp.exe")), "MZ", QFile::ReadOwner | QFile::WriteOwner);
    QStringList list;
    Window window;
    Run(list, window, TUnpackAction::List, in);
    QCOMPARE(window.errors.size(), 1);
    QVERIFY2(window.errors.first().startsWith(QStringLiteral("Error: ")), qPrintable(window.errors.first()));
    QVERIFY2(window.errors.first().contains(QStringLiteral("wine is needed")), qPrintable(window.errors.first()));
    // The message must also name the tool, so the user can see which program needs wine.
    QVERIFY(window.errors.first().contains(in.UnpProg));
}

void TestRunner::waitAgainThenFinish()
{
    qputenv("FAKE_UNPACK_MODE", "sleep");
    qputenv("FAKE_UNPACK_SLEEP_MS", "1200");
    QStringList list;
    Window window;
    // Yes each time: the tool sleeps 1200 ms and the wait step is 300 ms, so the question comes up
    // more than once before the tool ends.
    window.answer = [] { return true; };
    Run(list, window, TUnpackAction::Versions, Input(QString()), false, 300);
    QVERIFY(!window.questions.isEmpty());
    // How often it is asked depends on timing, so the comparison uses as many copies of the text
    // as were recorded and leaves the number open.
    QCOMPARE(window.questions, QStringList(window.questions.size(), Question));
    QCOMPARE(list, (QStringList{"started", "done", ""}));
}

void TestRunner::stopWaitingEndsTheWholeGroup()
{
    qputenv("FAKE_UNPACK_MODE", "hang");
    QStringList list;
    Window window;
    // The window's default answer is No, so the first question, after 300 ms, ends the run.
    Run(list, window, TUnpackAction::Versions, Input(QString()), false, 300);
    QCOMPARE(window.questions, QStringList{Question});
    // No ends the tool as Stop does; this one ignores nothing but cleans up
    // nothing either, so the closing line does not promise a clean destination.
    QCOMPARE(list.size(), 4);
    QVERIFY2(list.at(2).startsWith(QLatin1String("<1>*** Stopped at your request.")), qPrintable(list.at(2)));
    QVERIFY(list.at(2).contains(QLatin1String("may have left a partial file")));
    QCOMPARE(list.at(3), QString());
    // The hanging tool prints its own number and that of a child it started. Both must end;
    // stopping only the tool would leave the child running.
    const QList<qint64> pids = PidsIn(list);
    QCOMPARE(pids.size(), 2);
    // The signal works asynchronously, and the child is not the runner's own to wait for, so each
    // process gets up to 5 s to disappear.
    for (qint64 pid : pids)
        QTRY_VERIFY_WITH_TIMEOUT(ProcessEnded(pid), 5000);
    QCOMPARE(window.cursorRestored, 1);
}

void TestRunner::exceptionLeavesNothingBehind()
{
    qputenv("FAKE_UNPACK_MODE", "hang");
    QStringList list;
    Window window;
    // Thrown out of the Confirm callback, in the middle of the wait. The runner has to stop the
    // processes and restore the cursor on the way out and still let the exception through to its
    // caller.
    window.answer = []() -> bool { throw std::runtime_error("window gone"); };
    bool thrown = false;
    try {
        Run(list, window, TUnpackAction::Versions, Input(QString()), false, 300);
    } catch (const std::runtime_error &) {
        thrown = true;
    }
    QVERIFY(thrown);
    QCOMPARE(window.cursorSet, 1);
    QCOMPARE(window.cursorRestored, 1);
    // The list keeps what arrived before the exception, and that is how the process numbers are
    // still known here.
    const QList<qint64> pids = PidsIn(list);
    QCOMPARE(pids.size(), 2);
    for (qint64 pid : pids)
        QTRY_VERIFY_WITH_TIMEOUT(ProcessEnded(pid), 5000);
}

void TestRunner::linesArriveWhileTheToolRuns()
{
    // 30 lines, one every 100 ms: the pane is told of them while the tool
    // still runs, not only at its end.
    qputenv("FAKE_UNPACK_MODE", "drip");
    qputenv("FAKE_UNPACK_LINES", "30");
    QStringList list;
    Window window;
    QStringList seenAtFirst;
    // Captures the very list the runner is filling and copies it at the first hand-over only, as a
    // picture of how much had arrived by then.
    window.onAppended = [&] {
        if (seenAtFirst.isEmpty())
            seenAtFirst = list;
    };
    Run(list, window, TUnpackAction::Versions, Input(QString()));

    QStringList expected;
    for (int i = 0; i < 30; ++i)
        expected << QStringLiteral("drip %1").arg(i);
    expected << QString();
    QCOMPARE(list, expected);
    // Thirty lines at 100 ms take about 3 s. At least five hand-overs prove a steady flow without
    // tying the test to an exact rhythm.
    QVERIFY2(window.appended.size() >= 5, qPrintable(QString::number(window.appended.size())));
    // The first hand-over came early, with a prefix of the output.
    QVERIFY(!seenAtFirst.isEmpty());
    // Fewer than half of the lines means the first hand-over happened well before the end of the
    // run.
    QVERIFY(seenAtFirst.size() < 15);
    QCOMPARE(seenAtFirst, expected.mid(0, seenAtFirst.size()));
    // The size must grow strictly, so the callback comes only when there are new entries, never
    // twice for the same state.
    for (qsizetype i = 1; i < window.appended.size(); ++i)
        QVERIFY(window.appended.at(i) > window.appended.at(i - 1));
    QVERIFY(window.questions.isEmpty());
    // The refreshes before and after the tool are those of every run.
    QCOMPARE(window.refreshes.size(), 3);
}

void TestRunner::questionStillAfterTenSeconds()
{
    // Output all along does not put the question off: it comes 10 s into
    // the run, as before.
    qputenv("FAKE_UNPACK_MODE", "drip");
    // 110 lines at 100 ms take about 11 s. The run passes the 10 s mark once and ends long before
    // a second question could be due.
    qputenv("FAKE_UNPACK_LINES", "110");
    QStringList list;
    Window window;
    QElapsedTimer clock;
    qint64 askedAt = -1;
    qsizetype entriesAtQuestion = 0;
    window.answer = [&] {
        askedAt = clock.elapsed();
        entriesAtQuestion = list.size();
        return true;
    };
    clock.start();
    Run(list, window, TUnpackAction::Versions, Input(QString()), false, 10000);
    QCOMPARE(window.questions, QStringList{Question});
    // The lower limit shows that the question is not asked early; the upper one leaves 800 ms for
    // starting the tool and for a busy machine.
    QVERIFY2(askedAt >= 10000 && askedAt < 10800, qPrintable(QString::number(askedAt)));
    // About 100 lines are due by then. The low limit allows for a slow machine and still proves
    // that output kept coming before the question.
    QVERIFY(entriesAtQuestion > 50);
    QVERIFY(!window.appended.isEmpty() && window.appended.first() < entriesAtQuestion);
    QCOMPARE(list.size(), 111);
    QCOMPARE(list.at(109), QStringLiteral("drip 109"));
}

void TestRunner::passwordOffTheCommandLine_data()
{
    QTest::addColumn<bool>("onInput");
    QTest::newRow("innounp 2.1 and later: standard input") << true;
    QTest::newRow("other tools: -p as ever") << false;
}

void TestRunner::passwordOffTheCommandLine()
{
    QFETCH(bool, onInput);
    const QString password = QStringLiteral("s3cret pass");
    qputenv("FAKE_UNPACK_MODE", "record");
    // Keeps the tool alive for a while after it has printed its number, so that the hook below can
    // still read its /proc entry.
    qputenv("FAKE_UNPACK_SLEEP_MS", "600");
    TActionInput in = Input(m_setup);
    in.Encrypted = true;
    in.Password = password;
    in.PasswordOnInput = onInput;
    QStringList list;
    Window window;
    // What any local user sees of the running tool.
    QByteArray cmdline;
    window.onAppended = [&] {
        for (const QString &entry : list) {
            // Reads the command line once, at the first "self " entry seen. It has to happen
            // inside the hook, because the entry in /proc is gone when Run() returns.
            if (cmdline.isEmpty() && entry.startsWith(QLatin1String("self "))) {
                QFile file(QStringLiteral("/proc/%1/cmdline").arg(entry.mid(5)));
                if (file.open(QIODevice::ReadOnly))
                    cmdline = file.readAll();
            }
        }
    };
    Run(list, window, TUnpackAction::Verify, in);

    QVERIFY2(!cmdline.isEmpty(), "the tool was not seen while it ran");
    QCOMPARE(list.last(), QString());
    QCOMPARE(list.at(list.size() - 2), QStringLiteral("done"));
    const QStringList args = list.filter(QRegularExpression(QStringLiteral("^arg ")));
    if (onInput) {
        // With the password on standard input the list has -f- and no -p option at all. The
        // comparison is exact, so any additional argument would fail it.
        QCOMPARE(args, (QStringList{"arg -b", "arg -t", "arg -h", "arg -f-", "arg " + m_setup}));
        // The fake tool prints the line end it read as a backslash and an n, hence the doubled
        // backslash: the password arrives as one complete line.
        QVERIFY(list.contains(QStringLiteral("stdin ") + password + QStringLiteral("\\n")));
        QVERIFY(!cmdline.contains(password.toUtf8()));
        // Looks for the first word alone as well, in case the password was split at its space.
        QVERIFY(!cmdline.contains("s3cret"));
        QVERIFY(cmdline.contains(QFile::encodeName(m_setup)));
    } else {
        QVERIFY(args.contains(QStringLiteral("arg -p") + password));
        // The entry ends right after "stdin ", so nothing is sent on standard input when the
        // password goes by -p.
        QVERIFY(list.contains(QStringLiteral("stdin ")));
        // The check above would have seen it.
        QVERIFY(cmdline.contains(password.toUtf8()));
    }
}

// The rows sit on the version limits: the password on input starts with 2.1, embedded files with
// 2.2 and progress with 2.3. A tool without a version section, or one that does not exist, gets
// false for everything, LacksEmbedded included.
void TestRunner::toolAbilitiesFromVersionSection_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("onInput");
    QTest::addColumn<bool>("lacksEmbedded");
    QTest::addColumn<int>("progress"); // -1: whichever its version says
    QTest::addColumn<bool>("ourTool");
    QTest::newRow("innounp 2.3 (stand-in)") << FakeInnounp23 << true << false << 1 << true;
    QTest::newRow("innounp 2.2 (stand-in)") << FakeInnounp22 << true << false << 0 << true;
    QTest::newRow("innounp 2.1 (stand-in)") << FakeInnounp21 << true << true << 0 << true;
    QTest::newRow("innounp 2.0 (stand-in)") << FakeInnounp20 << false << true << 0 << true;
    QTest::newRow("the real tool") << RealTool << true << false << -1 << true;
    QTest::newRow("no version section") << FakeTool << false << false << 0 << false;
    QTest::newRow("missing") << m_dir.filePath(QStringLiteral("nothing")) << false << false << 0 << false;
}

void TestRunner::toolAbilitiesFromVersionSection()
{
    QFETCH(QString, tool);
    QFETCH(bool, onInput);
    QFETCH(bool, lacksEmbedded);
    const TToolAbilities abilities = ReadToolAbilities(tool);
    QCOMPARE(abilities.PasswordOnInput, onInput);
    QCOMPARE(abilities.LacksEmbedded, lacksEmbedded);
    QFETCH(int, progress);
    QFETCH(bool, ourTool);
    // A negative value skips the check, as the real tool's progress ability depends on the version
    // that was built. The tested rows use 0 or 1.
    if (progress >= 0)
        QCOMPARE(abilities.Progress, progress == 1);
    QCOMPARE(abilities.OurTool, ourTool);
}

void TestRunner::stopMidRun_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("progress");
    QTest::newRow("innounp 2.3: progress, then Stop") << FakeInnounp23 << true;
    QTest::newRow("innounp 2.2: no progress asked for") << FakeInnounp22 << false;
}

void TestRunner::stopMidRun()
{
    // Stop after a few files: SIGTERM, the tool's own clean end, one red
    // closing line in place of its line, no summary.
    QFETCH(QString, tool);
    QFETCH(bool, progress);
    qputenv("FAKE_UNPACK_MODE", "slow");
    qputenv("FAKE_UNPACK_LINES", "50");
    TActionInput in = Input(m_setup);
    in.UnpProg = tool;
    // Read before the clock starts, so the time this takes does not count towards the 700 ms until
    // the stop.
    const TToolAbilities abilities = ReadToolAbilities(tool);
    in.Progress = abilities.Progress;
    in.OurTool = abilities.OurTool;
    in.Dir = QStringLiteral("/out");
    QStringList list;
    Window window;
    QList<TToolProgress> reports;
    QElapsedTimer clock;
    clock.start();
    TRunnerConfig config;
    config.ProgramDir = in.ProgramDir;
    // Calls RunUnpackTool directly instead of Run(), because StopRequested and Progress have to be
    // added to the services first.
    TRunnerServices services = window.Services();
    // Turns true after 700 ms and stays so, which makes it independent of the moments at which the
    // runner asks.
    services.StopRequested = [&] { return clock.elapsed() > 700; };
    services.Progress = [&](const TToolProgress &p) { reports.append(p); };
    const TRunResult result = RunUnpackTool(list, BuildToolRun(TUnpackAction::Extract, in), config, services);
    qunsetenv("FAKE_UNPACK_LINES");

    QVERIFY(result.StopRequested);
    QVERIFY(!result.Crashed);
    // 128 plus 15, the number of SIGTERM. The tool caught the signal and exited with this code by
    // itself, which is why Crashed is false above.
    QCOMPARE(result.ExitCode, 143);
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(list.last(), QString());
    // The entry before the closing empty one. It can promise that the partial file is gone,
    // whereas the line in stopWaitingEndsTheWholeGroup only warns that one may be left.
    QCOMPARE(list.at(list.size() - 2),
             QStringLiteral("<1>*** Stopped at your request. Files completed before the stop were kept; the partial "
                            "file was removed."));
    const QStringList extracted = list.filter(QRegularExpression(QStringLiteral("^<0>extracted: ")));
    // Some files must be done and some still open, or the stop did not fall into the middle of the
    // run.
    QVERIFY(extracted.size() >= 3 && extracted.size() < 50);
    QVERIFY(list.filter(QStringLiteral("Summary")).isEmpty());
    // Progress lines are taken out of the output and handed to the Progress service; none may show
    // up in the list.
    QVERIFY(list.filter(QStringLiteral("<p>")).isEmpty());
    QVERIFY(list.filter(QStringLiteral("Stopped by signal")).isEmpty());
    QCOMPARE(reports.isEmpty(), !progress);
    if (progress) {
        // One report per finished file, and the last one agrees with the number of extracted lines
        // although the run was cut short.
        QCOMPARE(reports.size(), extracted.size());
        QCOMPARE(reports.last().DoneFiles, extracted.size());
        QCOMPARE(reports.last().TotalFiles, 50);
        QCOMPARE(reports.last().TotalBytes, 50000);
    }
}

void TestRunner::questionGoesWhenTheToolEnds()
{
    // The question opens at 300 ms and nobody answers it; the tool ends at
    // 1.2 s. The question goes by itself and the run's own result stands;
    // the No its closing gives changes nothing.
    qputenv("FAKE_UNPACK_MODE", "sleep");
    qputenv("FAKE_UNPACK_SLEEP_MS", "1200");
    QStringList list;
    Window window;
    int dismissed = 0;
    // Points to the event loop of the open question, and is null while none is open, so
    // DismissQuestion knows whether there is something to close.
    QEventLoop *question = nullptr;
    TRunnerConfig config;
    config.WaitStepMs = 300;
    TRunnerServices services = window.Services();
    services.Confirm = [&](const QString &) {
        QEventLoop loop;
        question = &loop;
        // Upper limit only: if nobody dismisses the question, the loop ends after 10 s and the
        // test fails instead of hanging.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        // Cleared before the loop goes out of scope, so a later DismissQuestion cannot reach a
        // destroyed object.
        question = nullptr;
        return false;
    };
    services.DismissQuestion = [&] {
        ++dismissed;
        if (question)
            question->quit();
    };
    const TRunResult result = RunUnpackTool(list, BuildToolRun(TUnpackAction::Versions, Input(QString())), config, services);
    QCOMPARE(dismissed, 1);
    // Confirm returned false, which normally ends the tool as a stop. Here the tool had already
    // finished, so the answer must not be counted as one.
    QVERIFY(!result.StopRequested);
    QCOMPARE(result.ExitCode, 0);
    QCOMPARE(list, (QStringList{"started", "done", ""}));
}

void TestRunner::setupNameNotUtf8ReachesToolByteExact()
{
    // The bytes ff, fe and e9 do not form valid UTF-8 at these places, so an ordinary conversion
    // to QString and back would lose them.
    const QByteArray bytes = QFile::encodeName(m_dir.path()) + "/setup \xff\xfe caf\xe9.exe";
    // A program with a version resource where there is one, so its entries show too.
    QFile fixture(QStringLiteral(CRATEVIEW_VERSION_FIXTURES "/full64.exe"));
    const QByteArray content = fixture.open(QIODevice::ReadOnly) ? fixture.readAll() : QByteArray("MZ");
    // Created with the system call because the name has to reach the file system byte for byte,
    // without Qt encoding it.
    const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, content.constData(), size_t(content.size())), ssize_t(content.size()));
    ::close(fd);
    const QString name = NameFromBytes(bytes);
    QVERIFY(HasRawBytes(name));
    // The name must survive the round trip before the runner is involved, so a failure here points
    // to the conversion and not to the start of the tool.
    QCOMPARE(BytesOfName(name), bytes);

    // The arguments come back as hex because raw bytes in the output would be replaced as invalid
    // UTF-8. "-h", for instance, is printed as 2d68.
    qputenv("FAKE_UNPACK_MODE", "hexargs");
    QStringList list;
    Window window;
    Run(list, window, TUnpackAction::SetupInfo, Input(name), true);
    QVERIFY2(window.errors.isEmpty(), qPrintable(window.errors.join(u'\n')));
    // Only true if the fixture could be read. Its five version entries are then cut off, so that
    // the comparison below is the same in both cases.
    if (content != "MZ") {
        QCOMPARE(list.first(), FormatInfoLine(QStringLiteral("Name: "), QString::fromUtf8("Grüße tool")));
        list = list.mid(5);
    }
    QCOMPARE(list, (QStringList{QString::fromLatin1(QByteArray("-h").toHex()), QString::fromLatin1(QByteArray("-u").toHex()),
                                QString::fromLatin1(QByteArray("-z").toHex()), QString::fromLatin1(bytes.toHex()), QString()}));
}

void TestRunner::embeddedFilesTheToolCannotMake_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QByteArray>("output"); // \xHH escapes
    QTest::addColumn<QStringList>("entries"); // after the header

    // Expected in place of the summary, and in the first row also in place of the tool's own
    // notice, so the user gets one explanation and no count of zero files.
    const QString line = QStringLiteral("<1>*** This unpack tool cannot produce embedded files such as install_script.iss.");
    const QByteArray heading = "<0>Extracting \"App\" to /out\n";
    const QByteArray summary = "<0>Summary: <2>0 extracted, 0 skipped, 0 duplicates left out, 0 failed (of 0 selected)\n";
    QTest::newRow("the tool says so")
        << FakeTool << heading + "<4>The native engine cannot produce embedded files (license and info texts, "
                                 "install_script.iss); carrying on without them.\n" + summary
        << QStringList{"<0>Extracting \"App\" to /out", line, ""};
    // The output holds no notice, so the line can only come from LacksEmbedded, which was read
    // from the tool's version.
    QTest::newRow("known from its version") << FakeInnounp20 << heading + summary
                                            << QStringList{"<0>Extracting \"App\" to /out", line, ""};
    QTest::newRow("2.1 reads the password from its input, makes no embedded files")
        << FakeInnounp21 << heading + summary << QStringList{"<0>Extracting \"App\" to /out", line, ""};
    // Here the tool's summary stays and the runner adds the filter that was used to its end.
    QTest::newRow("a tool that makes them") << FakeInnounp22
                                            << heading + "<0>Summary: <2>1 extracted (of 1 selected)\n"
                                            << QStringList{"<0>Extracting \"App\" to /out",
                                                           "<0>Summary: <2>1 extracted (of 1 selected), filter: "
                                                           "install_script.iss",
                                                           ""};
}

void TestRunner::embeddedFilesTheToolCannotMake()
{
    QFETCH(QString, tool);
    QFETCH(QByteArray, output);
    QFETCH(QStringList, entries);
    qputenv("FAKE_UNPACK_MODE", "raw");
    qputenv("FAKE_UNPACK_BYTES", output);
    TActionInput in = Input(m_setup);
    in.UnpProg = tool;
    // The abilities are read from the same tool that is run afterwards. For FakeTool they are all
    // false, so its row depends on the notice in the output alone.
    const TToolAbilities abilities = ReadToolAbilities(tool);
    in.PasswordOnInput = abilities.PasswordOnInput;
    in.LacksEmbedded = abilities.LacksEmbedded;
    in.Filter = QStringLiteral("install_script.iss");
    in.Dir = QStringLiteral("/out");
    QStringList list;
    Window window;
    Run(list, window, TUnpackAction::Extract, in);
    // Empty entry and the two header lines first.
    QCOMPARE(list.mid(3), entries);
}

// The tool is told the window's language, whatever the user's environment
// says, and a password it needs is recognised in any language by its words
// for programs, which never show.
void TestRunner::toolInTheWindowsLanguage_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QString>("failure");
    QTest::newRow("German") << "de" << "de"
                            << "<1>Dieser Installer braucht ein Kennwort, um seine Dateien zu entpacken.";
    // An empty window language means English, and the tool must be told "en" explicitly, or the
    // LANGUAGE setting below would decide.
    QTest::newRow("English") << "" << "en" << "<1>This installer needs a password to unpack its files.";
}

void TestRunner::toolInTheWindowsLanguage()
{
    QFETCH(QString, window);
    QFETCH(QString, told);
    QFETCH(QString, failure);
    UseLanguage(window);
    // The guards also run when a check fails and returns early. cleanup() resets neither the
    // translation nor LANGUAGE, so without them the setting would carry over to later tests.
    const auto reset = qScopeGuard([] { ResetTranslation(); });
    qputenv("FAKE_UNPACK_MODE", "language");
    // Differs from the language of both rows, so a tool that followed the inherited environment
    // would be noticed.
    qputenv("LANGUAGE", "fr");
    const auto restore = qScopeGuard([] { qunsetenv("LANGUAGE"); });
    QStringList list;
    Window pane;
    const TRunResult result = Run(list, pane, TUnpackAction::Verify, Input(m_setup), true);
    QVERIFY2(list.contains("language " + told), qPrintable(list.join('\n')));
    QVERIFY(result.PasswordNeeded);
    // The pattern leaves out the runner's own red lines, which begin with stars. Exactly one red
    // line from the tool must remain.
    QCOMPARE(list.filter(QRegularExpression("^<1>[^*]")).size(), 1);
    QCOMPARE(StripMarkers(list.filter(QRegularExpression("^<1>[^*]")).first()), StripMarkers(failure));
    for (const QString &entry : std::as_const(list))
        QVERIFY2(!StripMarkers(entry).contains(QLatin1String("passwordNeeded")), qPrintable(entry));
}

// Runs without a GUI and so needs no display, but still creates the QCoreApplication that the
// event loop and timer in questionGoesWhenTheToolEnds depend on.
QTEST_GUILESS_MAIN(TestRunner)
#include "tst_runner.moc"
