// Every action's complete command line, the pieces it is made of, and the
// splitting that turns the line back into arguments.
#include "driver/CommandLines.h"
#include "driver/SplitCommandLine.h"
#include "util/StringUtils.h"

#include <QtTest>

// Checks how an action and its input become a tool's command line, and how that line splits back
// into arguments. BuildToolRun turns an action and a TActionInput into a TToolRun, and
// ComposeCommandLine makes the text from that run, the tool's generation, the program folder and
// the path rules. Further tests take the pieces alone: file masks, quoting, the password sent on
// standard input, what a tool version can do, and the repair of an output list when embedded files
// could not be made. Most tests read their cases from a table filled by the matching _data slot.
// The declarations below let the two types be table columns.
Q_DECLARE_METATYPE(TActionInput)
Q_DECLARE_METATYPE(TUnpackAction)

namespace {

// The plain starting point for the POSIX rows. Dir, Filter, Password and the switches keep their
// defaults, so a row shows only the effect of what it sets itself.
TActionInput Linux()
{
    TActionInput in;
    in.UnpProg = QStringLiteral("/opt/cv/innounp");
    in.ProgramDir = QStringLiteral("/opt/cv/");
    in.File = QStringLiteral("/data/setup.exe");
    in.Rules = PosixPathRules;
    return in;
}

// Like Linux(), but with drive letters, backslashes and a blank in both folders, so tool and setup
// path need quotes. The rules are part of the input, so these rows do not depend on the system the
// test runs on.
TActionInput Windows()
{
    TActionInput in;
    in.UnpProg = QStringLiteral("C:\\Program Files\\Crateview\\innounp.exe");
    in.ProgramDir = QStringLiteral("C:\\Program Files\\Crateview\\");
    in.File = QStringLiteral("D:\\Setups\\my app\\setup.exe");
    in.Rules = WindowsPathRules;
    return in;
}

} // namespace

// Qt Test calls each slot whose name ends in _data first, then runs the slot of the same name once
// per row. Both names must therefore change together.
class TestCommandLines : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void actions_data();
    void actions();
    void extractHeader();
    void fileMasks_data();
    void fileMasks();
    void split_data();
    void split();
    void quotedNamesSurviveSplitting_data();
    void quotedNamesSurviveSplitting();
    void passwordOnStandardInput();
    void toolAbilities_data();
    void toolAbilities();
    void missingEmbeddedFiles_data();
    void missingEmbeddedFiles();
};

void TestCommandLines::actions_data()
{
    // The values streamed into a row must come in the order of these columns, and QFETCH in
    // actions() finds them by these names.
    QTest::addColumn<TUnpackAction>("action");
    QTest::addColumn<TActionInput>("input");
    QTest::addColumn<bool>("newUnp");
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("scrollToEnd");

    using A = TUnpackAction;
    // Each row stores a copy of the input as it is at that moment. Later changes leave earlier
    // rows alone but carry over to the following ones, until the input is set up afresh.
    TActionInput in = Linux();
    QTest::newRow("list") << A::List << in << false << "/opt/cv/innounp -b -v -h /data/setup.exe" << false;
    // A new tool gets -u -z after all other switches and just before the setup file. The "new"
    // rows below differ from their neighbours in nothing else.
    QTest::newRow("list new") << A::List << in << true << "/opt/cv/innounp -b -v -h -u -z /data/setup.exe" << false;
    QTest::newRow("verify") << A::Verify << in << false << "/opt/cv/innounp -b -t -h /data/setup.exe" << false;
    QTest::newRow("verify new") << A::Verify << in << true << "/opt/cv/innounp -b -t -h -u -z /data/setup.exe" << false;
    QTest::newRow("setup info") << A::SetupInfo << in << false << "/opt/cv/innounp -h /data/setup.exe" << false;
    QTest::newRow("setup info new") << A::SetupInfo << in << true << "/opt/cv/innounp -h -u -z /data/setup.exe" << false;
    QTest::newRow("languages") << A::Languages << in << false << "/opt/cv/innounp -l -h /data/setup.exe" << false;
    QTest::newRow("languages new") << A::Languages << in << true << "/opt/cv/innounp -l -h -u -z /data/setup.exe" << false;
    // The input still names a setup file here; this action must leave it out, so with a new tool
    // the line ends in -u -z.
    QTest::newRow("versions: no setup file") << A::Versions << in << false << "/opt/cv/innounp -i" << false;
    QTest::newRow("versions new") << A::Versions << in << true << "/opt/cv/innounp -i -u -z" << false;
    // With Dir empty the destination is the setup file's own folder, /data/. This is also the one
    // action without -h and the one that scrolls to the end.
    QTest::newRow("extract") << A::Extract << in << false << "/opt/cv/innounp -b -x -d/data/ /data/setup.exe" << true;
    QTest::newRow("extract new") << A::Extract << in << true << "/opt/cv/innounp -b -x -d/data/ -u -z /data/setup.exe" << true;

    // Embedded files and the password go to list, verify and extract only.
    in.Embedded = true;
    in.Encrypted = true;
    in.Password = QStringLiteral("two words");
    // Only the password is put in quotes, not the -p before it. Splitting joins the two again into
    // the single argument -ptwo words.
    QTest::newRow("list, embedded, password with a blank")
        << A::List << in << true << "/opt/cv/innounp -b -v -h -m -p\"two words\" -u -z /data/setup.exe" << false;
    QTest::newRow("verify, embedded, password")
        << A::Verify << in << false << "/opt/cv/innounp -b -t -h -m -p\"two words\" /data/setup.exe" << false;
    // Embedded, Encrypted and the password are still set from above, so this row would fail if -m
    // or -p leaked into the action.
    QTest::newRow("setup info ignores the check boxes") << A::SetupInfo << in << false << "/opt/cv/innounp -h /data/setup.exe" << false;
    QTest::newRow("languages ignore the check boxes") << A::Languages << in << false << "/opt/cv/innounp -l -h /data/setup.exe" << false;
    // With these three set, -x becomes -e, and -y and -a are added. The filter turns into two
    // masks behind the setup file, and /out is passed on without a slash at its end.
    in.Strip = true;
    in.Overwrite = true;
    in.Dupl = true;
    in.Password = QStringLiteral("Secret123");
    in.Dir = QStringLiteral("/out");
    in.Filter = QStringLiteral("*.txt;docs/*");
    QTest::newRow("extract, every option")
        << A::Extract << in << true << "/opt/cv/innounp -b -e -m -pSecret123 -y -a -d/out -u -z /data/setup.exe *.txt docs/*" << true;

    in = Linux();
    in.Encrypted = true;
    // Encrypted with no password still sends -p, with nothing behind it and no pair of quotes.
    QTest::newRow("empty password: -p alone") << A::Verify << in << false << "/opt/cv/innounp -b -t -h -p /data/setup.exe" << false;
    // A quote forces quoting even without a blank, and is doubled inside: a"b becomes "a""b",
    // which the splitter reads back as a"b.
    in.Password = QStringLiteral("a\"b");
    QTest::newRow("password with a quote") << A::List << in << false << "/opt/cv/innounp -b -v -h -p\"a\"\"b\" /data/setup.exe" << false;

    // Our own tool from 2.1 on reads the password from standard input.
    in = Linux();
    in.Embedded = true;
    in.Encrypted = true;
    in.Password = QStringLiteral("two words");
    in.PasswordOnInput = true;
    // -f- stands where -p would be, and the password appears nowhere in the line, although it is
    // set and has a blank.
    QTest::newRow("innounp 2.1: list, password on standard input")
        << A::List << in << true << "/opt/cv/innounp -b -v -h -m -f- -u -z /data/setup.exe" << false;
    // The encryption settings stay from the row above; clearing Embedded takes -m away, and the
    // mask goes behind the setup file.
    in.Embedded = false;
    in.Filter = QStringLiteral("*.dll");
    QTest::newRow("innounp 2.1: extract, password on standard input")
        << A::Extract << in << false << "/opt/cv/innounp -b -x -f- -d/data/ /data/setup.exe *.dll" << true;

    // The script and the files under embedded\ are made for -m only.
    in = Linux();
    in.Filter = QStringLiteral("install_script.iss");
    // Embedded is off here, so -m comes from the filter alone.
    QTest::newRow("script filter sends -m")
        << A::Extract << in << false << "/opt/cv/innounp -b -x -m -d/data/ /data/setup.exe install_script.iss" << true;
    in.Filter = QStringLiteral("*.txt; Embedded/License.txt");
    // The item is recognised despite its leading blank, its capital letter and the forward slash.
    // The blank remains part of the mask, which is why the mask is quoted.
    QTest::newRow("an embedded file among others sends -m")
        << A::Extract << in << false << "/opt/cv/innounp -b -x -m -d/data/ /data/setup.exe *.txt \" Embedded/License.txt\"" << true;
    in.Filter = QStringLiteral("*.iss");
    // A wildcard that could match the script does not count as asking for it; -m needs the
    // script's own name or the embedded folder.
    QTest::newRow("other masks do not") << A::Extract << in << false << "/opt/cv/innounp -b -x -d/data/ /data/setup.exe *.iss" << true;

    in = Linux();
    in.UnpProg = QStringLiteral("/opt/crate view/innounp");
    in.File = QStringLiteral("/data/my setups/setup.exe");
    QTest::newRow("blanks in tool and setup path")
        << A::List << in << true << "\"/opt/crate view/innounp\" -b -v -h -u -z \"/data/my setups/setup.exe\"" << false;
    in.Dir = QStringLiteral("sub dir");
    // A relative destination is joined to the setup file's folder: /data/my setups/ and sub dir
    // give /data/my setups/sub dir. The quotes open after -d, not before it.
    QTest::newRow("relative destination beside a setup in a folder with a blank")
        << A::Extract << in << false << "\"/opt/crate view/innounp\" -b -x -d\"/data/my setups/sub dir\" \"/data/my setups/setup.exe\"" << true;
    in.Dir = QStringLiteral("/media/out dir");
    // An absolute destination is taken as it is; the setup file's folder plays no part.
    QTest::newRow("absolute destination with a blank")
        << A::Extract << in << false << "\"/opt/crate view/innounp\" -b -x -d\"/media/out dir\" \"/data/my setups/setup.exe\"" << true;

    in = Linux();
    in.File.clear();
    in.Dir = QStringLiteral("out");
    // Without a setup file there is no folder to start from, so ProgramDir takes its place and the
    // line ends with the destination.
    QTest::newRow("extract without setup file: relative to the program")
        << A::Extract << in << false << "/opt/cv/innounp -b -x -d/opt/cv/out" << true;
    in.File = QStringLiteral("setup.exe");
    // ComposeCommandLine completes the name, not BuildToolRun: actions() also checks that the
    // run's SetupFile is still the bare setup.exe.
    QTest::newRow("bare setup name: completed with the program folder")
        << A::Extract << in << false << "/opt/cv/innounp -b -x -d/opt/cv/out /opt/cv/setup.exe" << true;

    in = Windows();
    QTest::newRow("windows: list new")
        << A::List << in << true
        << "\"C:\\Program Files\\Crateview\\innounp.exe\" -b -v -h -u -z \"D:\\Setups\\my app\\setup.exe\"" << false;
    in.Dir = QStringLiteral("out");
    QTest::newRow("windows: relative destination")
        << A::Extract << in << false
        << "\"C:\\Program Files\\Crateview\\innounp.exe\" -b -x -d\"D:\\Setups\\my app\\out\" \"D:\\Setups\\my app\\setup.exe\"" << true;
    in.Dir = QStringLiteral("E:\\x");
    // The drive letter makes the path absolute under the Windows rules, and without a blank it
    // gets no quotes.
    QTest::newRow("windows: absolute destination, bare")
        << A::Extract << in << false
        << "\"C:\\Program Files\\Crateview\\innounp.exe\" -b -x -dE:\\x \"D:\\Setups\\my app\\setup.exe\"" << true;
    in.File = QStringLiteral("setup.exe");
    in.Dir.clear();
    // A bare name has no folder of its own, so both the empty destination and the setup file fall
    // back to the program folder.
    QTest::newRow("windows: bare setup, empty destination")
        << A::Extract << in << false
        << "\"C:\\Program Files\\Crateview\\innounp.exe\" -b -x -d\"C:\\Program Files\\Crateview\\\" \"C:\\Program Files\\Crateview\\setup.exe\"" << true;
}

void TestCommandLines::actions()
{
    QFETCH(TUnpackAction, action);
    QFETCH(TActionInput, input);
    QFETCH(bool, newUnp);
    QFETCH(QString, commandLine);
    QFETCH(bool, scrollToEnd);
    // The run is built without knowing the tool's generation; newUnp comes in only when the text
    // is composed.
    const TToolRun run = BuildToolRun(action, input);
    QCOMPARE(ComposeCommandLine(run, newUnp, input.ProgramDir, input.Rules), commandLine);
    QCOMPARE(run.ScrollToEnd, scrollToEnd);
    // Both sides are booleans: only extraction announces itself with a header, and every other
    // action must leave it empty.
    QCOMPARE(run.Header.isEmpty(), action != TUnpackAction::Extract);
    QCOMPARE(run.SetupFile, action == TUnpackAction::Versions ? QString() : input.File);
}

void TestCommandLines::extractHeader()
{
    // The header shows the destination without quotes and with a slash at its end, while the
    // command line for the same Dir has -d"/media/out dir" without that slash.
    TActionInput in = Linux();
    in.Dir = QStringLiteral("/media/out dir");
    const TToolRun run = BuildToolRun(TUnpackAction::Extract, in);
    QCOMPARE(run.Header, QStringLiteral("<0>*** Extract files from setup ...\r\n"
                                        "Destination directory: <2>/media/out dir/"));
}

void TestCommandLines::fileMasks_data()
{
    // An empty result means no masks on the command line, so the tool is not limited to certain
    // files.
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("masks");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blanks only") << "   " << "";
    QTest::newRow("all files") << "*.*" << "";
    // An item of nothing but blanks is dropped like an empty one.
    QTest::newRow("blanks between masks") << "*.txt; ;*.ini" << "*.txt *.ini";
    // Items are not trimmed, so this is not the same as *.* and is passed on, quoted for its
    // blanks.
    QTest::newRow("items keep their blanks") << " *.* " << "\" *.* \"";
    // The empty item behind the separator is dropped first; what is left is *.* alone, which again
    // gives no masks.
    QTest::newRow("all files and a separator") << "*.*;" << "";
    QTest::newRow("one mask") << "*.TXT" << "*.TXT";
    QTest::newRow("two masks") << "*.txt;*.ini" << "*.txt *.ini";
    QTest::newRow("blank after the separator") << "*.txt; readme.md" << "*.txt \" readme.md\"";
    QTest::newRow("empty items") << ";;*.iss;" << "*.iss";
    // *.* vanishes only when it stands alone; beside another mask it is kept.
    QTest::newRow("all files among others") << "*.*;*.txt" << "*.* *.txt";
    QTest::newRow("double quote") << "a\"b" << "\"a\"\"b\"";
    QTest::newRow("script filter") << "install_script.iss" << "install_script.iss";
}

void TestCommandLines::fileMasks()
{
    QFETCH(QString, filter);
    QFETCH(QString, masks);
    QCOMPARE(FileMasks(filter), masks);
}

void TestCommandLines::split_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("blanks and tabs") << "  a \t b  c  " << QStringList{"a", "b", "c"};
    QTest::newRow("quoted blank") << "\"a b\" c" << QStringList{"a b", "c"};
    // Quotes may open in the middle of an argument, which is what lets -d and -p stand directly
    // before a quoted value.
    QTest::newRow("quote inside an argument") << "-d\"/home/me/my dir\" x" << QStringList{"-d/home/me/my dir", "x"};
    // Inside quotes a doubled quote gives one literal quote. Compare a""b below, where the pair
    // merely opens and closes an empty quoted part and leaves nothing behind.
    QTest::newRow("doubled quote inside quotes") << "\"a\"\"b\"" << QStringList{"a\"b"};
    // Empty quotes still make an argument, so an empty value keeps its place in the list.
    QTest::newRow("empty quotes") << "x \"\" y" << QStringList{"x", "", "y"};
    QTest::newRow("quotes switch off and on") << "a\"\"b" << QStringList{"ab"};
    QTest::newRow("unterminated quote") << "\"open end x" << QStringList{"open end x"};
    // A backslash never escapes the quote after it: "x y\" ends at its last quote and keeps the
    // backslash.
    QTest::newRow("backslashes are plain") << "C:\\dir\\ \"x y\\\"" << QStringList{"C:\\dir\\", "x y\\"};
}

void TestCommandLines::split()
{
    QFETCH(QString, line);
    QFETCH(QStringList, args);
    QCOMPARE(SplitCommandLine(line), args);
}

void TestCommandLines::quotedNamesSurviveSplitting_data()
{
    QTest::addColumn<QString>("name");
    // Names that a shell would change, such as $HOME or `id`, must come back unaltered, as must
    // blanks alone, which would vanish if they were not quoted.
    for (const char *name : {"plain", "two words", "tab\there", "say \"hi\"", "quote\"only", "-leading dash",
                             "$HOME", "a;b", "`id`", "Grüße Ωμέγα", "trailing\\", "\"", "  "})
        QTest::newRow(name) << QString::fromUtf8(name);
}

void TestCommandLines::quotedNamesSurviveSplitting()
{
    QFETCH(QString, name);
    // Each name is used twice because it has to survive both glued to a switch and as an argument
    // of its own.
    const QString line = QStringLiteral("tool -p") + QuoteIfBlank(name) + u' ' + QuoteIfBlank(name);
    QCOMPARE(SplitCommandLine(line), (QStringList{QStringLiteral("tool"), QStringLiteral("-p") + name, name}));
}


void TestCommandLines::passwordOnStandardInput()
{
    TActionInput in = Linux();
    in.Encrypted = true;
    // The umlaut shows that the bytes sent are UTF-8, and the blank at the end that nothing is
    // trimmed.
    in.Password = QString::fromUtf8("pässword with blanks ");
    in.PasswordOnInput = true;
    for (TUnpackAction action : {TUnpackAction::List, TUnpackAction::Verify, TUnpackAction::Extract}) {
        const TToolRun run = BuildToolRun(action, in);
        QCOMPARE(run.StandardInput, in.Password.toUtf8() + '\n');
        // "sword" is the plain ASCII middle of the password, so it would be found however the
        // umlaut had been written.
        QVERIFY(!ComposeCommandLine(run, true, in.ProgramDir, in.Rules).contains(QLatin1String("sword")));
    }
    // An empty password still answers the tool with an empty line.
    in.Password.clear();
    QCOMPARE(BuildToolRun(TUnpackAction::List, in).StandardInput, QByteArray("\n"));
    // Without the box nothing is sent at all, and actions without a password never send one.
    QVERIFY(BuildToolRun(TUnpackAction::SetupInfo, in).StandardInput.isEmpty());
    // PasswordOnInput stays set, so this shows that Encrypted alone decides whether a line is
    // sent.
    in.Encrypted = false;
    QVERIFY(BuildToolRun(TUnpackAction::List, in).StandardInput.isEmpty());
}

void TestCommandLines::toolAbilities_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("internalName");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<bool>("onInput");
    QTest::addColumn<bool>("lacksEmbedded");
    // The rows on both sides of each limit fix the rules: the password on standard input from 2.1
    // on, embedded files from 2.2 on.
    QTest::newRow("ours, 2.2") << "/opt/cv/innounp" << "innounp" << 2 << 2 << true << false;
    QTest::newRow("ours, 2.1") << "/opt/cv/innounp" << "innounp" << 2 << 1 << true << true;
    // The name is compared without regard to case, and the major number counts first: 3.0 is newer
    // than 2.1 although its minor number is smaller, just as 1.70 is older.
    QTest::newRow("ours, 3.0") << "/opt/cv/innounp" << "InnoUnp" << 3 << 0 << true << false;
    QTest::newRow("ours, 2.0") << "/opt/cv/innounp" << "innounp" << 2 << 0 << false << true;
    QTest::newRow("ours, 1.70") << "/opt/cv/innounp" << "innounp" << 1 << 70 << false << true;
    // The .exe ending rules out both abilities' special cases, although name and version match the
    // 2.1 row above.
    QTest::newRow("a Windows tool, 2.1") << "/opt/cv/innounp.exe" << "innounp" << 2 << 1 << false << false;
    // The high version shows that numbers mean nothing under another internal name.
    QTest::newRow("another tool") << "/opt/cv/unpack" << "unpack" << 9 << 9 << false << false;
}

void TestCommandLines::toolAbilities()
{
    QFETCH(QString, path);
    QFETCH(QString, internalName);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(bool, onInput);
    QFETCH(bool, lacksEmbedded);
    const TToolAbilities abilities = ToolAbilities(path, internalName, major, minor);
    QCOMPARE(abilities.PasswordOnInput, onInput);
    QCOMPARE(abilities.LacksEmbedded, lacksEmbedded);
}

void TestCommandLines::missingEmbeddedFiles_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("lacks");
    QTest::addColumn<QStringList>("output");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("changed");

    // The note takes the place of the tool's own warning. A summary that reports nothing extracted
    // is removed as well, since the note already explains it.
    const QString note = QStringLiteral("<1>*** This unpack tool cannot produce embedded files such as install_script.iss.");
    const QString warning = QStringLiteral("<4>The native engine cannot produce embedded files (...); carrying on without them.");
    const QString nothing = QStringLiteral("<0>Summary: <2>0 extracted (of 0 selected)");
    const QString some = QStringLiteral("<0>Summary: <2>3 extracted (of 3 selected)");
    QTest::newRow("script only: the summary of nothing goes")
        << "install_script.iss" << false << QStringList{"head", warning, nothing} << QStringList{"head", note} << true;
    QTest::newRow("script among others: the summary stays")
        << "*.txt;install_script.iss" << false << QStringList{"head", warning, "a.txt", some}
        << QStringList{"head", note, "a.txt", some} << true;
    // This tool prints no warning, so the filter and LacksEmbedded are the only signs; the note
    // then stands where the empty summary was.
    QTest::newRow("old tool, silent") << "install_script.iss" << true << QStringList{"head", nothing}
                                      << QStringList{"head", note} << true;
    QTest::newRow("a tool that makes them") << "install_script.iss" << false << QStringList{"head", some}
                                            << QStringList{"head", some} << false;
    // The filter asks for no embedded file, so even the tool's warning stays as it came.
    QTest::newRow("no embedded files asked for") << "*.txt" << false << QStringList{"head", warning, some}
                                                 << QStringList{"head", warning, some} << false;
    // Our tool in German: known by its words for programs.
    const QString german = QStringLiteral("<4>Installer vor Inno Setup 5.4.2 liest innoextract, ...<m:warning "
                                          "noEmbeddedFiles>");
    // The visible words are translated, so the empty summary has to be recognised by its
    // <m:summary ...> part.
    const QString germanNothing = QStringLiteral("<0>Zusammenfassung: <2>0 entpackt (von 0 ausgewählten)<m:summary "
                                                 "selected=0 done=0 kept=0 duplicates=0 failed=0 external=0>");
    QTest::newRow("script only, in German: the summary of nothing goes")
        << "install_script.iss" << false << QStringList{"head", german, germanNothing} << QStringList{"head", note}
        << true;
}

void TestCommandLines::missingEmbeddedFiles()
{
    QFETCH(QString, filter);
    QFETCH(bool, lacks);
    QFETCH(QStringList, output);
    QFETCH(QStringList, expected);
    QFETCH(bool, changed);
    TActionInput in = Linux();
    in.Filter = filter;
    in.LacksEmbedded = lacks;
    // The run carries the filter and LacksEmbedded over to NoteMissingEmbedded, which is given
    // neither of them directly.
    const TToolRun run = BuildToolRun(TUnpackAction::Extract, in);
    // Three entries stand ahead of the tool's output, and the 3 passed below is the index where
    // that output starts. They must come through untouched.
    QStringList list = QStringList{"version entry", "", "header"} + output;
    QCOMPARE(NoteMissingEmbedded(list, 3, run), changed);
    QCOMPARE(list, QStringList({"version entry", "", "header"}) + expected);
}

// No window is needed, so the test also runs without a display.
QTEST_GUILESS_MAIN(TestCommandLines)
#include "tst_commandlines.moc"
