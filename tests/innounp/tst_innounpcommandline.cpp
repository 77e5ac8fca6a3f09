/*
 * Exercises argument parsing, the reading of files named on the command line, and mask matching,
 * all in process and through Qt Test data tables. A slot ending in _data fills a table, and Qt
 * Test then runs the slot of the same name once per row, which fetches its columns by name.
 * Parsing and reading are separate steps: ParseToolArguments turns words into a ToolOptions, and
 * ResolveToolFiles must then run on that same object before masks, a password or entry paths kept
 * in files are available. The helpers convert between Qt strings and the UTF-8 std::string the
 * tool works with.
 */
#include "tool/CommandLine.h"
#include "tool/FileMasks.h"

#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// toStdString() encodes as UTF-8, so non-ASCII masks and paths reach the parser as UTF-8 bytes
// whatever the locale.
std::vector<std::string> Words(const QStringList &list)
{
    std::vector<std::string> words;
    for (const QString &item : list)
        words.push_back(item.toStdString());
    return words;
}

QStringList List(const std::vector<std::string> &words)
{
    QStringList list;
    for (const std::string &word : words)
        list.append(QString::fromStdString(word));
    return list;
}

// Decoding replaces bytes that are not valid UTF-8 with U+FFFD, so a value that may hold raw bytes
// has to be compared as std::string, as entriesFile() does.
QString Text(const std::string &text) { return QString::fromStdString(text); }

} // namespace

class TestInnounpCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void errors_data();
    void errors();
    void listFileAndPasswordFile();
    void passwordFromInput_data();
    void passwordFromInput();
    void masks_data();
    void masks();
    void machineOptions_data();
    void machineOptions();
    void entriesFile();
};

void TestInnounpCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("args");
    // The command travels as an int, which Qt Test can store and print without registering the
    // enum as a metatype.
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("flags"); // letters of the boolean options that are set
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("masks");

    QTest::newRow("info") << QStringList { "-h", "s.exe" } << int(ToolCommand::Info) << "h" << "" << "" << "s.exe"
                          << QStringList {};
    // -v selects the listing. -u must be accepted but has no letter in the table of parse(), so
    // the expected flags are "bhmz" alone.
    QTest::newRow("what Crateview sends for a list")
        << QStringList { "-b", "-v", "-h", "-m", "-pSecret 1", "-u", "-z", "my setup.exe" } << int(ToolCommand::List)
        << "bhmz" << "Secret 1" << "" << "my setup.exe" << QStringList {};
    // Values are attached to their option, as in "-d/tmp/out dir", and may contain blanks. Words
    // after the setup file become masks in the order given.
    QTest::newRow("extract with everything")
        << QStringList { "-b", "-e", "-y", "-a", "-d/tmp/out dir", "-q", "s.exe", "*.txt", "{app}\\a b\\*" }
        << int(ToolCommand::ExtractFlat) << "byaq" << "" << "/tmp/out dir" << "s.exe"
        << QStringList { "*.txt", "{app}\\a b\\*" };
    // An empty password and no password give the same text, so it is the hasPassword check in
    // parse() that tells this row from the others.
    QTest::newRow("empty password") << QStringList { "-x", "-p", "s.exe" } << int(ToolCommand::Extract) << "" << ""
                                    << "" << "s.exe" << QStringList {};
    // The first word that is not an option is the setup file and ends option parsing, so this -y
    // must not set overwrite.
    QTest::newRow("a dash after the setup file is a mask")
        << QStringList { "-t", "s.exe", "-y" } << int(ToolCommand::Test) << "" << "" << "" << "s.exe"
        << QStringList { "-y" };
    QTest::newRow("versions need no setup") << QStringList { "-i" } << int(ToolCommand::Versions) << "" << "" << ""
                                            << "" << QStringList {};
    QTest::newRow("help") << QStringList { "-?" } << int(ToolCommand::Help) << "" << "" << "" << "" << QStringList {};
    // Without the "--" the leading dash would make "-odd.exe" an option instead of the setup file.
    QTest::newRow("double dash ends options") << QStringList { "-l", "--", "-odd.exe" } << int(ToolCommand::Languages)
                                              << "" << "" << "" << "-odd.exe" << QStringList {};
}

void TestInnounpCommandLine::parse()
{
    QFETCH(QStringList, args);
    QFETCH(int, command);
    QFETCH(QString, flags);
    const ToolOptions options = ParseToolArguments(Words(args));
    // Checked first, so that a refused row shows the parser's message and not a confusing mismatch
    // in some field.
    QVERIFY2(options.error.empty(), options.error.c_str());
    QCOMPARE(int(options.command), command);
    QString set;
    // The order here fixes the order of letters in the "flags" column, not the order of the
    // arguments. A new row has to list its letters as b, h, m, y, a, z, q.
    const std::pair<char, bool> letters[] = { { 'b', options.batch }, { 'h', options.noHeadline },
        { 'm', options.embedded }, { 'y', options.overwrite }, { 'a', options.allDuplicates },
        { 'z', options.markers }, { 'q', options.quiet } };
    for (const auto &[letter, on] : letters) {
        if (on)
            set += QLatin1Char(letter);
    }
    QCOMPARE(set, flags);
    QTEST(Text(options.password), "password");
    // The expectation is derived from the arguments: one word starting with -p means a password
    // was given, even when nothing follows the p. A row with a mask that starts with -p would
    // break this rule.
    QCOMPARE(options.hasPassword, args.filter(QRegularExpression("^-p")).size() == 1);
    QTEST(Text(options.destination), "destination");
    QTEST(Text(options.setupFile), "setup");
    QTEST(List(options.masks), "masks");
}

void TestInnounpCommandLine::errors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no setup file") << QStringList { "-x", "-dout" };
    QTest::newRow("unknown option") << QStringList { "-k", "s.exe" };
    // One word holds one option, so "-xy" is refused and not read as -x and -y.
    QTest::newRow("letters run together") << QStringList { "-xy", "s.exe" };
    QTest::newRow("two commands") << QStringList { "-x", "-t", "s.exe" };
    // The value must be in the same word: "s.exe" is not taken as the destination. This differs
    // from a bare -p, which stands for an empty password.
    QTest::newRow("destination missing") << QStringList { "-x", "-d", "s.exe" };
    QTest::newRow("password file missing") << QStringList { "-x", "-f", "s.exe" };
}

void TestInnounpCommandLine::errors()
{
    QFETCH(QStringList, args);
    QVERIFY(!ParseToolArguments(Words(args)).error.empty());
}

void TestInnounpCommandLine::listFileAndPasswordFile()
{
    QTemporaryDir dir;
    QFile list(dir.filePath("masks.txt"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    // The list mixes a byte order mark, CR LF, an empty line and blanks around a mask. The literal
    // is split before "e.txt" because a hex escape takes in all hex digits that follow, so "\x9Fe"
    // would be read as one escape.
    list.write("\xEF\xBB\xBF*.txt\r\n\r\n  {app}\\Gr\xC3\xBC\xC3\x9F" "e.txt  \n");
    list.close();
    QFile password(dir.filePath("pw"));
    QVERIFY(password.open(QIODevice::WriteOnly));
    password.write("p\xC3\xA4ss word\r\nsecond line\n");
    password.close();

    // The "@" word comes after the setup file, among the masks. Its content is read later, by
    // ResolveToolFiles.
    ToolOptions options
        = ParseToolArguments(Words({ "-x", "-f" + password.fileName(), "s.exe", "@" + list.fileName(), "*.ini" }));
    std::string error;
    QVERIFY(ResolveToolFiles(options, &error));
    // The masks from the list take the place of the "@" word, ahead of "*.ini", with the mark, the
    // empty line and the surrounding blanks gone.
    QCOMPARE(List(options.masks), (QStringList { "*.txt", QString::fromUtf8("{app}\\Grüße.txt"), "*.ini" }));
    QVERIFY(options.hasPassword);
    QCOMPARE(Text(options.password), QString::fromUtf8("päss word"));

    ToolOptions missing = ParseToolArguments(Words({ "-x", "s.exe", "@" + dir.filePath("none") }));
    QVERIFY(!ResolveToolFiles(missing, &error));
    // The message has to name the file that could not be read.
    QVERIFY(error.find("none") != std::string::npos);
}

void TestInnounpCommandLine::passwordFromInput_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("password");
    QTest::newRow("first line, CR LF") << QByteArray("Secret 1\r\nsecond line\n") << "Secret 1";
    QTest::newRow("UTF-8 with byte order mark") << QByteArray("\xEF\xBB\xBFp\xC3\xA4ss\n") << QString::fromUtf8("päss");
    // Blanks belong to a password, whereas those around a mask in a list file are trimmed.
    QTest::newRow("no line end") << QByteArray("  spaces kept  ") << "  spaces kept  ";
    // The first line counts even when it is empty; the reader must not go on to the next one.
    QTest::newRow("empty line") << QByteArray("\nnot this\n") << "";
    QTest::newRow("empty input: an empty password") << QByteArray() << "";
}

void TestInnounpCommandLine::passwordFromInput()
{
    QFETCH(QByteArray, input);
    ToolOptions options = ParseToolArguments(Words({ "-t", "-f-", "s.exe" }));
    QVERIFY(options.error.empty());
    QVERIFY(options.passwordFromInput);
    int pipe[2];
    QVERIFY(::pipe(pipe) == 0);
    // All input is written before anything reads it, which works because these few bytes fit in
    // the pipe's buffer. The write end is closed next: otherwise a reader of input without a line
    // end would wait forever for more.
    QCOMPARE(::write(pipe[1], input.constData(), size_t(input.size())), ssize_t(input.size()));
    ::close(pipe[1]);
    std::string error;
    // The third argument is the descriptor the password is read from. The result is kept in a
    // variable so that the read end is closed before a failing QVERIFY can leave the function.
    const bool resolved = ResolveToolFiles(options, &error, pipe[0]);
    ::close(pipe[0]);
    QVERIFY(resolved);
    QVERIFY(options.hasPassword);
    QTEST(Text(options.password), "password");

    // A file named "-" is reached with a path.
    const ToolOptions file = ParseToolArguments(Words({ "-t", "-f./-", "s.exe" }));
    QVERIFY(!file.passwordFromInput);
    QCOMPARE(Text(file.passwordFile), QString("./-"));
}

void TestInnounpCommandLine::masks_data()
{
    QTest::addColumn<QStringList>("masks");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("selected");

    const QString deep = "{app}\\docs\\deep\\Read Me.TXT";
    QTest::newRow("no masks select all") << QStringList {} << deep << true;
    // A mask without a delimiter is compared with the last component alone, ignoring letter case.
    // That is why "docs" in the next row selects nothing.
    QTest::newRow("name in any folder") << QStringList { "read me.txt" } << deep << true;
    QTest::newRow("name mask does not see folders") << QStringList { "docs" } << deep << false;
    // Traced against "Read Me.TXT": r, two characters "ea", d, the star takes " Me", then the dot
    // and t?t for "TXT".
    QTest::newRow("star and question mark") << QStringList { "r??d*.t?t" } << deep << true;
    QTest::newRow("question mark needs a character") << QStringList { "read me.txt?" } << deep << false;
    // LICENSE has no dot, so "*.*" must be a special case and not a demand for one.
    QTest::newRow("star.star is every file") << QStringList { "*.*" } << "{app}\\LICENSE" << true;
    // With a delimiter the mask is compared with the whole path from its start, and "docs" is not
    // the first component.
    QTest::newRow("path mask is anchored") << QStringList { "docs\\*" } << deep << false;
    // The star crosses delimiters: here it takes "deep\Read Me.TXT".
    QTest::newRow("path mask whole path") << QStringList { "{APP}\\docs\\*" } << deep << true;
    QTest::newRow("slash as delimiter") << QStringList { "{app}/docs/deep/*.txt" } << deep << true;
    QTest::newRow("leading delimiter") << QStringList { "\\{app}\\docs\\deep\\read me.txt" } << deep << true;
    QTest::newRow("union") << QStringList { "*.ini", "*.txt" } << deep << true;
    QTest::newRow("union, none") << QStringList { "*.ini", "*.dll" } << deep << false;
    QTest::newRow("non-ASCII case") << QStringList { QString::fromUtf8("GRÜßE.TXT") }
                                    << QString::fromUtf8("{app}\\Grüße.txt") << true;
    // The path has no b, so the answer is false only after all placements of the stars are ruled
    // out. A matcher that backtracks over each star would need an astronomical number of steps for
    // 5000 characters.
    QTest::newRow("many stars stay fast") << QStringList { "*a*a*a*a*a*a*a*a*a*a*a*b" } << QString(5000, 'a')
                                          << false;
}

void TestInnounpCommandLine::masks()
{
    QFETCH(QStringList, masks);
    QFETCH(QString, path);
    QTEST(FileMasks(Words(masks)).selects(path.toStdString()), "selected");
}

// --json, --progress and --entries-from, and the commands they go with.
void TestInnounpCommandLine::machineOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("error"); // a word of the refusal; empty when accepted

    const int info = int(ToolCommand::Info);
    QTest::newRow("listing") << QStringList { "--json", "-v", "-m", "s.exe" } << int(ToolCommand::List) << "";
    QTest::newRow("-i with a setup file is its information")
        << QStringList { "-i", "--json", "s.exe" } << info << "";
    QTest::newRow("no command is the information too") << QStringList { "--json", "s.exe" } << info << "";
    QTest::newRow("the version") << QStringList { "--json", "--version" } << int(ToolCommand::ShowVersion) << "";
    // Refused rows carry 0 as a command that is not looked at, since machineOptions() returns
    // before comparing it.
    QTest::newRow("-i alone lists versions, not as JSON") << QStringList { "--json", "-i" } << 0 << "--json";
    QTest::newRow("no JSON for an extraction") << QStringList { "--json", "-x", "s.exe" } << 0 << "--json";
    QTest::newRow("no JSON for languages") << QStringList { "--json", "-l", "s.exe" } << 0 << "--json";
    QTest::newRow("progress while extracting")
        << QStringList { "--progress", "-x", "-dout", "s.exe" } << int(ToolCommand::Extract) << "";
    QTest::newRow("progress is ignored by a listing") << QStringList { "--progress", "-v", "s.exe" }
                                                     << int(ToolCommand::List) << "";
    QTest::newRow("exact entries for a test")
        << QStringList { "-t", "--entries-from=list.txt", "s.exe" } << int(ToolCommand::Test) << "";
    QTest::newRow("exact entries or masks, not both")
        << QStringList { "-x", "--entries-from=list.txt", "s.exe", "*.txt" } << 0 << "alternatives";
    QTest::newRow("exact entries only to unpack") << QStringList { "-v", "--entries-from=list.txt", "s.exe" } << 0
                                                  << "--entries-from";
    QTest::newRow("exact entries need a file") << QStringList { "-x", "--entries-from=", "s.exe" } << 0
                                               << "--entries-from";
    QTest::newRow("after the setup file it is a mask")
        << QStringList { "-v", "s.exe", "--json" } << int(ToolCommand::List) << "";
}

void TestInnounpCommandLine::machineOptions()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    const ToolOptions options = ParseToolArguments(Words(args));
    if (!error.isEmpty()) {
        QVERIFY2(Text(options.error).contains(error), options.error.c_str());
        return;
    }
    QVERIFY2(options.error.empty(), options.error.c_str());
    QTEST(int(options.command), "command");
    // Only before the setup file is it an option.
    QCOMPARE(options.json, args.contains("--json") && options.masks.empty());
    // In the accepted rows --progress stands before the setup file, so its mere presence is enough
    // here. It stays set for a listing too.
    QCOMPARE(options.progress, args.contains("--progress"));
}

void TestInnounpCommandLine::entriesFile()
{
    QTemporaryDir dir;
    QFile list(dir.filePath("entries.txt"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    // A byte order mark, CR LF, blank lines, blanks that belong to a name, and
    // a name that is not UTF-8.
    list.write("\xEF\xBB\xBF{app}\\a[1].txt\r\n\r\n   \n {app}\\lead.txt \n{app}\\b\xE4.txt\n{app}\\*");
    list.close();
    ToolOptions options = ParseToolArguments(Words({ "-x", "--entries-from=" + list.fileName(), "s.exe" }));
    QVERIFY2(options.error.empty(), options.error.c_str());
    std::string error;
    QVERIFY(ResolveToolFiles(options, &error));
    // Lines that are empty or all blanks are dropped, but blanks around a name stay, as does the
    // byte E4. The last line counts without a line end. "{app}\*" is kept as a literal path and,
    // as the next check shows, adds no mask.
    QCOMPARE(options.entryPaths,
        (std::vector<std::string> { "{app}\\a[1].txt", " {app}\\lead.txt ", "{app}\\b\xE4.txt", "{app}\\*" }));
    QVERIFY(options.masks.empty());

    ToolOptions missing = ParseToolArguments(Words({ "-x", "--entries-from=" + dir.filePath("none"), "s.exe" }));
    QVERIFY(!ResolveToolFiles(missing, &error));
    QVERIFY(error.find("none") != std::string::npos);
}

QTEST_GUILESS_MAIN(TestInnounpCommandLine)
#include "tst_innounpcommandline.moc"
