// Every action's complete command line, the pieces it is made of, and the
// splitting that turns the line back into arguments.
#include "driver/CommandLines.h"
#include "driver/SplitCommandLine.h"
#include "util/StringUtils.h"

#include <QtTest>

Q_DECLARE_METATYPE(TActionInput)
Q_DECLARE_METATYPE(TUnpackAction)

namespace {

TActionInput Linux()
{
    TActionInput in;
    in.UnpProg = QStringLiteral("/opt/cv/innounp");
    in.ProgramDir = QStringLiteral("/opt/cv/");
    in.File = QStringLiteral("/data/setup.exe");
    in.Rules = PosixPathRules;
    return in;
}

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
};

void TestCommandLines::actions_data()
{
    QTest::addColumn<TUnpackAction>("action");
    QTest::addColumn<TActionInput>("input");
    QTest::addColumn<bool>("newUnp");
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("scrollToEnd");

    using A = TUnpackAction;
    TActionInput in = Linux();
    QTest::newRow("list") << A::List << in << false << "/opt/cv/innounp -b -v -h /data/setup.exe" << false;
    QTest::newRow("list new") << A::List << in << true << "/opt/cv/innounp -b -v -h -u -z /data/setup.exe" << false;
    QTest::newRow("verify") << A::Verify << in << false << "/opt/cv/innounp -b -t -h /data/setup.exe" << false;
    QTest::newRow("verify new") << A::Verify << in << true << "/opt/cv/innounp -b -t -h -u -z /data/setup.exe" << false;
    QTest::newRow("setup info") << A::SetupInfo << in << false << "/opt/cv/innounp -h /data/setup.exe" << false;
    QTest::newRow("setup info new") << A::SetupInfo << in << true << "/opt/cv/innounp -h -u -z /data/setup.exe" << false;
    QTest::newRow("languages") << A::Languages << in << false << "/opt/cv/innounp -l -h /data/setup.exe" << false;
    QTest::newRow("languages new") << A::Languages << in << true << "/opt/cv/innounp -l -h -u -z /data/setup.exe" << false;
    QTest::newRow("versions: no setup file") << A::Versions << in << false << "/opt/cv/innounp -i" << false;
    QTest::newRow("versions new") << A::Versions << in << true << "/opt/cv/innounp -i -u -z" << false;
    QTest::newRow("extract") << A::Extract << in << false << "/opt/cv/innounp -b -x -d/data/ /data/setup.exe" << true;
    QTest::newRow("extract new") << A::Extract << in << true << "/opt/cv/innounp -b -x -d/data/ -u -z /data/setup.exe" << true;

    // Embedded files and the password go to list, verify and extract only.
    in.Embedded = true;
    in.Encrypted = true;
    in.Password = QStringLiteral("two words");
    QTest::newRow("list, embedded, password with a blank")
        << A::List << in << true << "/opt/cv/innounp -b -v -h -m -p\"two words\" -u -z /data/setup.exe" << false;
    QTest::newRow("verify, embedded, password")
        << A::Verify << in << false << "/opt/cv/innounp -b -t -h -m -p\"two words\" /data/setup.exe" << false;
    QTest::newRow("setup info ignores the check boxes") << A::SetupInfo << in << false << "/opt/cv/innounp -h /data/setup.exe" << false;
    QTest::newRow("languages ignore the check boxes") << A::Languages << in << false << "/opt/cv/innounp -l -h /data/setup.exe" << false;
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
    QTest::newRow("empty password: -p alone") << A::Verify << in << false << "/opt/cv/innounp -b -t -h -p /data/setup.exe" << false;
    in.Password = QStringLiteral("a\"b");
    QTest::newRow("password with a quote") << A::List << in << false << "/opt/cv/innounp -b -v -h -p\"a\"\"b\" /data/setup.exe" << false;

    in = Linux();
    in.UnpProg = QStringLiteral("/opt/crate view/innounp");
    in.File = QStringLiteral("/data/my setups/setup.exe");
    QTest::newRow("blanks in tool and setup path")
        << A::List << in << true << "\"/opt/crate view/innounp\" -b -v -h -u -z \"/data/my setups/setup.exe\"" << false;
    in.Dir = QStringLiteral("sub dir");
    QTest::newRow("relative destination beside a setup in a folder with a blank")
        << A::Extract << in << false << "\"/opt/crate view/innounp\" -b -x -d\"/data/my setups/sub dir\" \"/data/my setups/setup.exe\"" << true;
    in.Dir = QStringLiteral("/media/out dir");
    QTest::newRow("absolute destination with a blank")
        << A::Extract << in << false << "\"/opt/crate view/innounp\" -b -x -d\"/media/out dir\" \"/data/my setups/setup.exe\"" << true;

    in = Linux();
    in.File.clear();
    in.Dir = QStringLiteral("out");
    QTest::newRow("extract without setup file: relative to the program")
        << A::Extract << in << false << "/opt/cv/innounp -b -x -d/opt/cv/out" << true;
    in.File = QStringLiteral("setup.exe");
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
    QTest::newRow("windows: absolute destination, bare")
        << A::Extract << in << false
        << "\"C:\\Program Files\\Crateview\\innounp.exe\" -b -x -dE:\\x \"D:\\Setups\\my app\\setup.exe\"" << true;
    in.File = QStringLiteral("setup.exe");
    in.Dir.clear();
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
    const TToolRun run = BuildToolRun(action, input);
    QCOMPARE(ComposeCommandLine(run, newUnp, input.ProgramDir, input.Rules), commandLine);
    QCOMPARE(run.ScrollToEnd, scrollToEnd);
    QCOMPARE(run.Header.isEmpty(), action != TUnpackAction::Extract);
    QCOMPARE(run.SetupFile, action == TUnpackAction::Versions ? QString() : input.File);
}

void TestCommandLines::extractHeader()
{
    TActionInput in = Linux();
    in.Dir = QStringLiteral("/media/out dir");
    const TToolRun run = BuildToolRun(TUnpackAction::Extract, in);
    QCOMPARE(run.Header, QStringLiteral("<0>*** Extract files from setup ...\r\n"
                                        "Destination directory: <2>\"/media/out dir\""));
}

void TestCommandLines::fileMasks_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("masks");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blanks only") << "   " << "";
    QTest::newRow("all files") << "*.*" << "";
    QTest::newRow("blanks between masks") << "*.txt; ;*.ini" << "*.txt *.ini";
    QTest::newRow("items keep their blanks") << " *.* " << "\" *.* \"";
    QTest::newRow("all files and a separator") << "*.*;" << "";
    QTest::newRow("one mask") << "*.TXT" << "*.TXT";
    QTest::newRow("two masks") << "*.txt;*.ini" << "*.txt *.ini";
    QTest::newRow("blank after the separator") << "*.txt; readme.md" << "*.txt \" readme.md\"";
    QTest::newRow("empty items") << ";;*.iss;" << "*.iss";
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
    QTest::newRow("quote inside an argument") << "-d\"/home/me/my dir\" x" << QStringList{"-d/home/me/my dir", "x"};
    QTest::newRow("doubled quote inside quotes") << "\"a\"\"b\"" << QStringList{"a\"b"};
    QTest::newRow("empty quotes") << "x \"\" y" << QStringList{"x", "", "y"};
    QTest::newRow("quotes switch off and on") << "a\"\"b" << QStringList{"ab"};
    QTest::newRow("unterminated quote") << "\"open end x" << QStringList{"open end x"};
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
    for (const char *name : {"plain", "two words", "tab\there", "say \"hi\"", "quote\"only", "-leading dash",
                             "$HOME", "a;b", "`id`", "Grüße Ωμέγα", "trailing\\", "\"", "  "})
        QTest::newRow(name) << QString::fromUtf8(name);
}

void TestCommandLines::quotedNamesSurviveSplitting()
{
    QFETCH(QString, name);
    const QString line = QStringLiteral("tool -p") + QuoteIfBlank(name) + u' ' + QuoteIfBlank(name);
    QCOMPARE(SplitCommandLine(line), (QStringList{QStringLiteral("tool"), QStringLiteral("-p") + name, name}));
}

QTEST_GUILESS_MAIN(TestCommandLines)
#include "tst_commandlines.moc"
