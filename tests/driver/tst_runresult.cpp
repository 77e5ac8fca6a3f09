// How a run's end is told in the pane: the summary's colour, the exit code
// in words, a filter that matched nothing, a stopped run; and that the
// password question is asked only when the tool says so.
#include "driver/RunResult.h"

#include <QtTest>

// Qt Test pairs closingLines with closingLines_data by name and runs it once for each row. The
// rows describe the tool's raw output and how it ended, then the lines the pane should show.
class TestRunResult : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void closingLines_data();
    void closingLines();
    void exitCodeWording();
};

namespace {
// In these literals the "<2>" after the caption marks a green summary, and the rows turn it into
// "<1>" where a red one is expected. The "<0>" at the start stays in both cases.
const QString Extracted = QStringLiteral("<0>Summary: <2>7 extracted, 0 skipped, 0 duplicates left out, 0 failed (of 7 selected)");
const QString OneFailed = QStringLiteral("<0>Summary: <2>6 extracted, 0 skipped, 0 duplicates left out, 1 failed (of 7 selected)");
// Nothing failed here, but nothing was selected either. The rows below expect that to be red even
// with exit code 0.
const QString NoneFailedOfNone = QStringLiteral("<0>Summary: <2>0 extracted, 0 skipped, 0 duplicates left out, 0 failed (of 0 selected)");
// The tool's own line after a signal. It stays in the pane if the stop came from elsewhere, and is
// replaced by CleanStop if the user asked for the stop.
const QString StopLine = QStringLiteral("<1>Stopped by signal 15; partial files were removed.");
const QString CleanStop = QStringLiteral("<1>*** Stopped at your request. Files completed before the stop were kept; the partial file was removed.");
// Expected after a requested stop when the output holds no stop line from the tool. Both stop
// texts are compared in full, so a change of wording must be made here too.
const QString HardStop = QStringLiteral("<1>*** Stopped at your request. Files completed before the stop were kept; the unpack tool had to be ended at once and may have left a partial file.");
} // namespace

// Values are streamed in the order of the columns below, so a new column needs a value at the same
// place in every row. "expected" holds only the lines from the start of the tool's output on.
void TestRunResult::closingLines_data()
{
    QTest::addColumn<QStringList>("output");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("crashed");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<bool>("ourTool");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("passwordNeeded");

    // Shared by the rows in which our own tool ends with code 2. The line comes after the output,
    // whatever language the output is in.
    const QString exit2 = QStringLiteral("<1>*** The unpack tool stopped with exit code 2: the installer is damaged, or the "
                                         "password is wrong or missing, or a file could not be extracted.");
    QTest::newRow("all extracted: green")
        << QStringList{"<0>extracted: a", Extracted} << 0 << false << false << true << QString()
        << QStringList{"<0>extracted: a", Extracted} << false;
    // QString(OneFailed) makes a copy first, because replace changes its string in place and the
    // constants are const. "<0>Summary: <2>6 extracted" becomes "<0>Summary: <1>6 extracted".
    QTest::newRow("a damaged file: red, and the exit code in words")
        << QStringList{"<1>failed: b: checksum", OneFailed} << 2 << false << false << true << QString()
        << QStringList{"<1>failed: b: checksum", QString(OneFailed).replace("<2>", "<1>"), exit2} << false;
    // The exit code is 0, so no exit code line is added. The red comes from "of 0 selected", and
    // the filter is named twice: at the end of the summary and in a line of its own.
    QTest::newRow("a filter that matches nothing: red, named")
        << QStringList{NoneFailedOfNone} << 0 << false << false << true << QStringLiteral("*.txt")
        << QStringList{QString(NoneFailedOfNone).replace("<2>", "<1>") + ", filter: *.txt",
                       "<1>*** No file in the setup matches the filter *.txt."}
        << false;
    QTest::newRow("nothing selected without a filter: red, no filter line")
        << QStringList{NoneFailedOfNone} << 0 << false << false << true << QString()
        << QStringList{QString(NoneFailedOfNone).replace("<2>", "<1>")} << false;
    // The filter is added to the summary as it was given, semicolon included, and does not alter
    // the colour.
    QTest::newRow("a filter that selects: named, green")
        << QStringList{Extracted} << 0 << false << false << true << QStringLiteral("*.dll;*.txt")
        << QStringList{Extracted + ", filter: *.dll;*.txt"} << false;
    // The counts report no failure and seven selected files, yet with exit code 3 the summary must
    // not stay green.
    QTest::newRow("a read-only destination: exit 3 after the summary of nothing")
        << QStringList{"<1>Cannot create a work folder in /ro: Read-only file system",
                       QString(Extracted).replace("7 extracted", "0 extracted")}
        << 3 << false << false << true << QString()
        << QStringList{"<1>Cannot create a work folder in /ro: Read-only file system",
                       QString(Extracted).replace("7 extracted", "0 extracted").replace("<2>", "<1>"),
                       "<1>*** The unpack tool stopped with exit code 3: the command line was refused, a file "
                       "could not be read or written, or a part of the tool is missing."}
        << false;
    // The missing "<0>" goes in front and the "<2>" right after the caption. The row also shows
    // that the summary is recognised with "checked" in place of "extracted".
    QTest::newRow("a summary without markers gets them")
        << QStringList{"Summary: 3 checked, 0 failed (of 3 selected)"} << 0 << false << false << false << QString()
        << QStringList{"<0>Summary: <2>3 checked, 0 failed (of 3 selected)"} << false;
    // Code 2 has a known meaning only for our own tool, so with ourTool false the list of causes
    // is left out.
    QTest::newRow("another tool's exit code: the general words")
        << QStringList{"done"} << 2 << false << false << false << QString()
        << QStringList{"done", "<1>*** The unpack tool stopped with exit code 2."} << false;
    // The exit code is 0 here, so the closing line has to come from the crashed flag alone.
    QTest::newRow("a crash")
        << QStringList{"<0>extracted: a"} << 0 << true << false << true << QString()
        << QStringList{"<0>extracted: a", "<1>*** The unpack tool ended abnormally: it crashed or was killed."} << false;
    // 143 is 128 + 15, the usual way to report an end by signal 15. Nobody asked for a stop, so
    // the tool's line stays and the explanation follows it.
    QTest::newRow("a signal from elsewhere")
        << QStringList{StopLine} << 143 << false << false << true << QString()
        << QStringList{StopLine, "<1>*** The unpack tool was stopped by signal 15."} << false;
    // Same line and code as in the row above, but with a requested stop: one line of ours replaces
    // the tool's, and no exit code line follows.
    QTest::newRow("stopped, the tool cleaned up: its line gives way to ours")
        << QStringList{"<0>extracted: a", StopLine} << 143 << false << true << true << QString()
        << QStringList{"<0>extracted: a", CleanStop} << false;
    // The crashed flag is set too, but the requested stop explains it, so the crash line must not
    // appear.
    QTest::newRow("stopped, killed after the grace time")
        << QStringList{"<0>extracted: a"} << 0 << true << true << true << QString()
        << QStringList{"<0>extracted: a", HardStop} << false;
    // The tool ended normally with code 0, but no stop line shows that it removed its partial
    // file. The cautious wording is therefore expected.
    QTest::newRow("stopped, another tool that ended by itself")
        << QStringList{"x"} << 0 << false << true << false << QString() << QStringList{"x", HardStop} << false;
    // The only kind of row, with its German twin, that sets passwordNeeded. The password line
    // stays and the exit code line is still added.
    QTest::newRow("a password is needed")
        << QStringList{"<1>This installer needs a password: give it with -p, -f<file> or -f-."} << 2 << false << false
        << true << QString()
        << QStringList{"<1>This installer needs a password: give it with -p, -f<file> or -f-.", exit2} << true;
    // Our tool in German: the lines are told apart by its words for programs.
    const QString germanDone = QStringLiteral("<0>Zusammenfassung: <2>7 entpackt, 0 behalten, 0 Duplikate ausgelassen, 0 "
                                              "fehlgeschlagen (von 7 ausgewählten)");
    // This tail gives the same counts as the German sentence in a form that does not depend on the
    // language. It is cut off before the line is shown, as the expected list of the next row
    // tells.
    const QString doneWords = QStringLiteral("<m:summary selected=7 done=7 kept=0 duplicates=0 failed=0 external=0>");
    QTest::newRow("a German summary: green, its caption kept")
        << QStringList{"<0>entpackt: a", germanDone + doneWords} << 0 << false << false << true << QString()
        << QStringList{"<0>entpackt: a", germanDone} << false;
    const QString germanFailed = QStringLiteral("<0>Zusammenfassung: <2>6 entpackt, 0 behalten, 0 Duplikate ausgelassen, 1 "
                                                "fehlgeschlagen (von 7 ausgewählten)");
    // failed=1 in the tail turns the line red; the German caption itself is left as it was.
    QTest::newRow("a German summary with a failure: red")
        << QStringList{"<1>fehlgeschlagen: b: Prüfsumme",
                       germanFailed + "<m:summary selected=7 done=6 kept=0 duplicates=0 failed=1 external=0>"}
        << 2 << false << false << true << QString()
        << QStringList{"<1>fehlgeschlagen: b: Prüfsumme", QString(germanFailed).replace("<2>", "<1>"), exit2} << false;
    const QString germanNothing = QStringLiteral("<0>Zusammenfassung: <2>0 entpackt, 0 behalten, 0 Duplikate ausgelassen, 0 "
                                                 "fehlgeschlagen (von 0 ausgewählten)");
    // selected=0 in the tail plays the part of "of 0 selected". The lines we add are expected in
    // English, also after German output.
    QTest::newRow("German, a filter that matches nothing: red, named")
        << QStringList{germanNothing + "<m:summary selected=0 done=0 kept=0 duplicates=0 failed=0 external=0>"} << 0
        << false << false << true << QStringLiteral("*.txt")
        << QStringList{QString(germanNothing).replace("<2>", "<1>") + ", filter: *.txt",
                       "<1>*** No file in the setup matches the filter *.txt."}
        << false;
    // The tail raises the password question without the English sentence. Unlike the summary's
    // tail, it remains in the expected line.
    const QString germanPassword = QStringLiteral("<1>Dieser Installer braucht ein Kennwort, um seine Dateien "
                                                  "zu entpacken.<m:failure passwordNeeded>");
    QTest::newRow("a password is needed, in German")
        << QStringList{germanPassword} << 2 << false << false << true << QString()
        << QStringList{germanPassword, exit2} << true;
    // "<m:stopped 15>" identifies the line as the tool's own stop line, so it is dropped in favour
    // of CleanStop just as the English one is.
    QTest::newRow("stopped, in German: its line gives way to ours")
        << QStringList{"<0>entpackt: a", "<1>Durch Signal 15 angehalten; unvollständige Dateien wurden entfernt.<m:stopped 15>"}
        << 143 << false << true << true << QString() << QStringList{"<0>entpackt: a", CleanStop} << false;
    // Words about a password are not enough: with exit code 3 the flag must stay false, so that
    // the user is not asked in vain.
    QTest::newRow("the line alone, with another exit code, asks nothing")
        << QStringList{"<1>This installer needs a password"} << 3 << false << false << true << QString()
        << QStringList{"<1>This installer needs a password",
                       "<1>*** The unpack tool stopped with exit code 3: the command line was refused, a file "
                       "could not be read or written, or a part of the tool is missing."}
        << false;
}

// Puts the row's output behind some earlier pane entries, lets FinishRunOutput edit the list in
// place, then checks both parts separately.
void TestRunResult::closingLines()
{
    QFETCH(QStringList, output);
    QFETCH(int, exitCode);
    QFETCH(bool, crashed);
    QFETCH(bool, stopped);
    QFETCH(bool, ourTool);
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QFETCH(bool, passwordNeeded);

    // Entries before the tool's output are never touched.
    const QStringList before{"<0>Name:                         <2>Summary: of the setup", QString(),
                             "<0>*** Extract files from setup ..."};
    // The first earlier entry contains "Summary:" on purpose: a search that began at the top of
    // the list instead of at the output would find and change it.
    QStringList list = before + output;
    TToolRun run;
    run.OurTool = ourTool;
    run.Filter = filter;
    TRunResult result;
    // PasswordNeeded is not set here, because FinishRunOutput is what fills it in; the other
    // fields are its input.
    result.Started = true;
    result.ExitCode = exitCode;
    result.Crashed = crashed;
    result.StopRequested = stopped;
    // before.size() is 3, the index of the first line of the tool's output.
    FinishRunOutput(list, before.size(), run, result);
    QCOMPARE(list.mid(0, before.size()), before);
    QCOMPARE(list.mid(before.size()), expected);
    QCOMPARE(result.PasswordNeeded, passwordNeeded);
}

void TestRunResult::exitCodeWording()
{
    // One wording per documented code of our tool, the general one beyond.
    QSet<QString> ours;
    // The set drops equal texts, so a size of 5 proves that no two of these codes share a wording.
    for (int code : {1, 2, 3, 130, 143})
        ours.insert(ExitCodeText(code, true));
    QCOMPARE(ours.size(), 5);
    // For another tool even 143 is shown as a plain number and not explained as a signal.
    for (int code : {1, 2, 3, 143})
        QCOMPARE(ExitCodeText(code, false), QStringLiteral("The unpack tool stopped with exit code %1.").arg(code));
    QCOMPARE(ExitCodeText(7, true), QStringLiteral("The unpack tool stopped with exit code 7."));
    // 130 is 128 + 2, hence signal 2.
    QCOMPARE(ExitCodeText(130, true), QStringLiteral("The unpack tool was stopped by signal 2."));
}

QTEST_GUILESS_MAIN(TestRunResult)
#include "tst_runresult.moc"
