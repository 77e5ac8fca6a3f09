#include <QtTest>

#include "app/CommandLine.h"

namespace {

// Only these names exist on the pretend disk.
bool fakeExists(const QString &name)
{
    return name == QLatin1String("/setup.exe") || name == QLatin1String("/home/me/setup.exe");
}

QString describe(const CommandLineState &s)
{
    QStringList parts;
    if (s.embedded) parts << "m";
    if (s.strip) parts << "s";
    if (s.dupl) parts << "a";
    if (s.overwrite) parts << "o";
    if (s.portable) parts << "portable";
    if (s.encrypted) parts << "encrypted";
    if (!s.password.isEmpty()) parts << "pw=" + s.password;
    if (s.setupFile) parts << "file=" + *s.setupFile;
    if (s.dir) parts << "dir=" + *s.dir;
    if (s.filter) parts << "filter=" + *s.filter;
    if (s.contents) parts << "contents";
    return parts.join(u' ');
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void passes_data();
    void passes();
    void optionText_data();
    void optionText();
    void startMode_data();
    void startMode();
    void absoluteSetupName_data();
    void absoluteSetupName();
    void settingsFile_data();
    void settingsFile();
    void newUnpacker_data();
    void newUnpacker();
    void helpText();
};

void TestCommandLine::passes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("posix");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second"); // applied to the state the first pass left

    QTest::newRow("m any case") << QStringList{"-M"} << false << "m" << "m";
    QTest::newRow("slash m") << QStringList{"/M"} << false << "m" << "m";
    QTest::newRow("mx matches nothing") << QStringList{"/mx"} << false << "" << "";
    QTest::newRow("bare slash") << QStringList{"/"} << false << "m" << "m";
    QTest::newRow("bare dash") << QStringList{"-"} << true << "m" << "m";
    QTest::newRow("all switches") << QStringList{"/s", "/a", "/o"} << false << "s a o" << "s a o";
    QTest::newRow("portable switch") << QStringList{"/p"} << false << "portable" << "portable";
    QTest::newRow("password w") << QStringList{"/w:secret"} << false << "encrypted pw=secret"
                                << "encrypted pw=secret";
    QTest::newRow("p value wins") << QStringList{"/w:one", "/p:two"} << false << "encrypted pw=one"
                                  << "encrypted pw=two";
    QTest::newRow("empty p clears") << QStringList{"/w:x", "/p:"} << false << "encrypted pw=x" << "";
    QTest::newRow("colon first") << QStringList{"/:v"} << false << "encrypted pw=v" << "encrypted pw=v";
    QTest::newRow("dir with drive") << QStringList{"/d:C:\\out"} << false << "dir=C:\\out" << "dir=C:\\out";
    QTest::newRow("dir empty") << QStringList{"/d:"} << false << "dir=" << "dir=";
    QTest::newRow("d alone ignored") << QStringList{"/d"} << false << "" << "";
    QTest::newRow("filter") << QStringList{"-f:*.dll"} << false << "filter=*.dll" << "filter=*.dll";
    QTest::newRow("two setup files") << QStringList{"a.exe", "b.exe"} << false << "file=b.exe" << "file=b.exe";
    QTest::newRow("lang ignored") << QStringList{"/lang:de", "/ini:x.cfg"} << false << "" << "";
    QTest::newRow("portable long not p") << QStringList{"/portable"} << false << "" << "";
    // On Linux an absolute path is a setup file, not an option.
    QTest::newRow("posix path") << QStringList{"/home/me/setup.exe"} << true << "file=/home/me/setup.exe"
                                << "file=/home/me/setup.exe";
    QTest::newRow("posix root file") << QStringList{"/setup.exe"} << true << "file=/setup.exe"
                                     << "file=/setup.exe";
    QTest::newRow("posix missing path") << QStringList{"/no/such.exe"} << true << "file=/no/such.exe"
                                        << "file=/no/such.exe";
    QTest::newRow("posix dir option") << QStringList{"/d:/tmp/out"} << true << "dir=/tmp/out"
                                      << "dir=/tmp/out";
    QTest::newRow("contents and a setup file") << QStringList{"/contents", "/home/me/setup.exe"} << true
                                               << "file=/home/me/setup.exe contents"
                                               << "file=/home/me/setup.exe contents";
    QTest::newRow("contents abbreviated, any case") << QStringList{"-CONT"} << false << "contents" << "contents";
    QTest::newRow("contents with more matches nothing") << QStringList{"/contentsx"} << false << "" << "";
}

// How the program starts: from the desktop a setup shows its Contents window
// alone, "Extract here" takes every setup given; anything else is the main
// window's business.
void TestCommandLine::startMode_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("setups");
    const int main = int(TStartMode::MainWindow);
    const int contents = int(TStartMode::ContentsAlone);
    const int extract = int(TStartMode::ExtractHere);
    QTest::newRow("nothing") << QStringList{} << main << QStringList{};
    QTest::newRow("a setup") << QStringList{"/home/me/a.exe"} << main << QStringList{"/home/me/a.exe"};
    QTest::newRow("contents of a setup") << QStringList{"/contents", "/home/me/a.exe"} << contents
                                         << QStringList{"/home/me/a.exe"};
    QTest::newRow("contents after the setup, abbreviated") << QStringList{"a.exe", "-CON"} << contents
                                                           << QStringList{"a.exe"};
    QTest::newRow("contents of two setups") << QStringList{"/contents", "a.exe", "b.exe"} << contents
                                            << QStringList{"a.exe", "b.exe"};
    // Without a setup the main window asks for one, as before.
    QTest::newRow("contents alone") << QStringList{"/contents"} << main << QStringList{};
    QTest::newRow("a bare slash is no contents") << QStringList{"/", "a.exe"} << main << QStringList{"a.exe"};
    QTest::newRow("extract here, several") << QStringList{"/extract-here", "/home/me/a.exe", "b c.exe"} << extract
                                           << QStringList{"/home/me/a.exe", "b c.exe"};
    QTest::newRow("extract here, no setup") << QStringList{"--extract-here"} << extract << QStringList{};
    QTest::newRow("extract here wins") << QStringList{"/contents", "/EXTRACT-HERE", "a.exe"} << extract
                                       << QStringList{"a.exe"};
    QTest::newRow("extract here is not abbreviated") << QStringList{"/extract", "a.exe"} << main
                                                     << QStringList{"a.exe"};
    QTest::newRow("other options stay out") << QStringList{"/contents", "/lang:de", "/d:/tmp/x", "a.exe"} << contents
                                            << QStringList{"a.exe"};
}

void TestCommandLine::startMode()
{
    QFETCH(QStringList, args);
    QFETCH(int, mode);
    QFETCH(QStringList, setups);
    const TStartRequest request = StartRequestOf(args, true, fakeExists);
    QCOMPARE(int(request.Mode), mode);
    QCOMPARE(request.SetupFiles, setups);
}

void TestCommandLine::passes()
{
    QFETCH(QStringList, args);
    QFETCH(bool, posix);
    QFETCH(QString, first);
    QFETCH(QString, second);

    CommandLineState state;
    ApplyFirstPass(args, state, posix, fakeExists);
    QCOMPARE(describe(state), first);

    // The window applies the second pass to its controls; the collected
    // history values are not part of that state.
    CommandLineState controls = state;
    controls.setupFile.reset();
    controls.dir.reset();
    controls.filter.reset();
    ApplySecondPass(args, controls, posix, fakeExists);
    controls.portable = state.portable;
    QCOMPARE(describe(controls), second);
}

void TestCommandLine::optionText_data()
{
    QTest::addColumn<QString>("arg");
    QTest::addColumn<bool>("posix");
    QTest::addColumn<bool>("isOption");
    QTest::addColumn<QString>("text");
    QTest::newRow("win slash") << "/home" << false << true << "home";
    QTest::newRow("posix slash path") << "/home/x" << true << false << "";
    QTest::newRow("posix bare slash") << "/" << true << true << "";
    QTest::newRow("dash") << "-x:y" << true << true << "x:y";
    QTest::newRow("plain") << "setup.exe" << true << false << "";
}

void TestCommandLine::optionText()
{
    QFETCH(QString, arg);
    QFETCH(bool, posix);
    QFETCH(bool, isOption);
    QFETCH(QString, text);
    const auto option = OptionText(arg, posix, [](const QString &) { return false; });
    QCOMPARE(option.has_value(), isOption);
    if (option)
        QCOMPARE(*option, text);
}

Q_DECLARE_METATYPE(PathRules)

void TestCommandLine::absoluteSetupName_data()
{
    QTest::addColumn<PathRules>("rules");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("result"); // with the current folder /home/me (C:\\me)
    QTest::newRow("plain name") << PosixPathRules << "setup.exe" << "/home/me/setup.exe";
    QTest::newRow("sub-folder") << PosixPathRules << "dl/setup.exe" << "/home/me/dl/setup.exe";
    QTest::newRow("dot folder") << PosixPathRules << "./dl/./setup.exe" << "/home/me/dl/setup.exe";
    QTest::newRow("parent stays") << PosixPathRules << "../setup.exe" << "/home/me/../setup.exe";
    QTest::newRow("absolute") << PosixPathRules << "/tmp/setup.exe" << "/tmp/setup.exe";
    QTest::newRow("empty") << PosixPathRules << "" << "";
    QTest::newRow("windows plain") << WindowsPathRules << "setup.exe" << "C:\\me\\setup.exe";
    QTest::newRow("windows drive") << WindowsPathRules << "D:\\setup.exe" << "D:\\setup.exe";
    QTest::newRow("windows rooted") << WindowsPathRules << "\\setup.exe" << "\\setup.exe";
}

void TestCommandLine::absoluteSetupName()
{
    QFETCH(PathRules, rules);
    QFETCH(QString, name);
    QFETCH(QString, result);
    const QString cwd = rules.windows ? QStringLiteral("C:\\me") : QStringLiteral("/home/me");
    QCOMPARE(AbsoluteSetupName(name, cwd, rules), result);
}

void TestCommandLine::settingsFile_data()
{
    QTest::addColumn<bool>("portable");
    QTest::addColumn<QString>("appPath");
    QTest::addColumn<bool>("usb");
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<QString>("programFile"); // in /opt/cv/
    QTest::addColumn<QString>("result");
    QTest::newRow("per user") << false << "/home/me/.config/" << false << "crateview" << "crateview"
                              << "/home/me/.config/crateview.ini";
    QTest::newRow("portable") << true << "/home/me/.config/" << false << "crateview" << "crateview"
                              << "/opt/cv/crateview.ini";
    QTest::newRow("usb") << false << "/home/me/.config/" << true << "crateview" << "crateview"
                         << "/opt/cv/crateview.ini";
    QTest::newRow("no app path") << false << "" << false << "crateview" << "crateview" << "/opt/cv/crateview.ini";
    QTest::newRow("dot in name") << false << "/c/" << false << "my.tool" << "my.tool.exe" << "/c/my.tool";
    QTest::newRow("dotted program, portable") << true << "/c/" << false << "crate" << "crate.view"
                                              << "/opt/cv/crate.ini";
    // Whatever the program is called, its settings never overwrite it.
    QTest::newRow("program named like its settings") << true << "/c/" << false << "x" << "x.ini"
                                                     << "/opt/cv/x.ini.ini";
    QTest::newRow("base name with a dot, portable") << true << "/c/" << false << "my.tool" << "my.tool"
                                                    << "/opt/cv/my.tool.ini";
    QTest::newRow("same name elsewhere") << false << "/c/" << false << "x" << "x.ini" << "/c/x.ini";
}

void TestCommandLine::settingsFile()
{
    QFETCH(bool, portable);
    QFETCH(QString, appPath);
    QFETCH(bool, usb);
    QFETCH(QString, baseName);
    QFETCH(QString, programFile);
    QFETCH(QString, result);
    QCOMPARE(SettingsFileName(portable, appPath, usb, QStringLiteral("/opt/cv/"), baseName, programFile), result);
}

void TestCommandLine::newUnpacker_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<bool>("isNew");
    QTest::newRow("1.69") << 1 << 69 << false;
    QTest::newRow("1.70") << 1 << 70 << true;
    QTest::newRow("1.99") << 1 << 99 << true;
    QTest::newRow("2.0") << 2 << 0 << true;
    QTest::newRow("2.67") << 2 << 67 << true;
    QTest::newRow("0.99") << 0 << 99 << false;
}

void TestCommandLine::newUnpacker()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(bool, isNew);
    QCOMPARE(IsNewUnpackerVersion(major, minor), isNew);
}

void TestCommandLine::helpText()
{
    const QStringList lines = CommandLineHelpText().split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 9);
    QCOMPARE(lines.first(),
             QStringLiteral("Command line options: [<name>] [/d:<ddir>] [/f:<filter>] [/p] [/m] [/s] [/a] [/o]"));
    QCOMPARE(lines.at(1), QStringLiteral("\t<name>\t: name of setup file to be unpacked"));
    QCOMPARE(lines.at(8), QStringLiteral("\t/o\t: overwrite files"));
    const QStringList further = FurtherOptionsHelpText().split(QStringLiteral("\r\n"));
    QVERIFY(further.contains(QStringLiteral("\t/contents\t: show the setup file's contents in a window of their own")));
    QVERIFY(!CommandLineHelpText().endsWith(u'\n'));

    // Every option the program reads is named, each in its written form.
    const QString help = CommandLineHelpText() + QStringLiteral("\r\n") + FurtherOptionsHelpText();
    for (const char *option : {"<name>", "/d:<ddir>", "/f:<filter>", "\t/p\t", "\t/m\t", "\t/s\t", "\t/a\t",
                               "\t/o\t", "\t/p:<password>\t", "\t/w:<password>\t", "\t/lang:<code>\t",
                               "\t/ini:<file>\t", "\t/portable\t", "\t/contents\t", "--help, -h, -?"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
    // With the word why a password does not belong there.
    QVERIFY(further.last().startsWith(QLatin1String("A password on the command line can be read by every user")));
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
