/*
 * Tests path functions that work on the text of a path, with the Windows or POSIX rules passed in
 * as an argument, so both styles can be covered on one system. Each _data slot fills the table for
 * the slot it is named after, and misc makes a few direct checks. The main difference between the
 * rule sets is that a colon ends a drive part under Windows rules and is an ordinary character
 * under POSIX rules.
 */
#include <QtTest>

#include "util/PathUtils.h"

Q_DECLARE_METATYPE(PathRules)

class TestPathUtils : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parentDir_data();
    void parentDir();
    void extension_data();
    void extension();
    void absolute_data();
    void absolute();
    void completeFileName_data();
    void completeFileName();
    void misc();
};

void TestPathUtils::parentDir_data()
{
    QTest::addColumn<PathRules>("rules");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("parent");
    QTest::newRow("win two levels") << WindowsPathRules << "C:\\a\\b\\" << "C:\\a";
    // The Windows result loses the backslash even at the top of a drive, whereas the POSIX root
    // below keeps its slash, as nothing would be left without it.
    QTest::newRow("win one level") << WindowsPathRules << "C:\\a" << "C:";
    QTest::newRow("win root") << WindowsPathRules << "C:\\" << "C:";
    // A path without a delimiter has nothing to go up to and comes back unchanged.
    QTest::newRow("win relative") << WindowsPathRules << "a" << "a";
    QTest::newRow("posix two levels") << PosixPathRules << "/home/me/" << "/home";
    QTest::newRow("posix one level") << PosixPathRules << "/home" << "/";
    QTest::newRow("posix root") << PosixPathRules << "/" << "/";
    QTest::newRow("posix colon is plain") << PosixPathRules << "/a:b/c" << "/a:b";
}

void TestPathUtils::parentDir()
{
    QFETCH(PathRules, rules);
    QFETCH(QString, path);
    QFETCH(QString, parent);
    QCOMPARE(ParentDir(path, rules), parent);
}

void TestPathUtils::extension_data()
{
    QTest::addColumn<PathRules>("rules");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("withoutExt");
    QTest::newRow("upper case kept") << WindowsPathRules << "C:\\x\\SETUP.EXE" << "EXE" << "C:\\x\\SETUP";
    // A dot before the last delimiter starts no extension.
    QTest::newRow("dot in folder") << WindowsPathRules << "C:\\my.dir\\setup" << "" << "C:\\my.dir\\setup";
    // Only the last dot counts. GetExt returns the part after it without the dot, and DelExt cuts
    // from the dot on.
    QTest::newRow("two dots") << PosixPathRules << "/a/b.tar.gz" << "gz" << "/a/b.tar";
    QTest::newRow("posix dot in folder") << PosixPathRules << "/my.dir/setup" << "" << "/my.dir/setup";
    // A backslash is an ordinary character in a Linux name.
    QTest::newRow("posix backslash") << PosixPathRules << "a.b\\c" << "b\\c" << "a";
    // GetExt finds an empty extension, yet DelExt still removes the dot, so an empty extension
    // does not mean that DelExt leaves the name alone.
    QTest::newRow("trailing dot") << PosixPathRules << "name." << "" << "name";
}

void TestPathUtils::extension()
{
    QFETCH(PathRules, rules);
    QFETCH(QString, name);
    QFETCH(QString, ext);
    QFETCH(QString, withoutExt);
    QCOMPARE(GetExt(name, rules), ext);
    QCOMPARE(DelExt(name, rules), withoutExt);
}

void TestPathUtils::absolute_data()
{
    QTest::addColumn<PathRules>("rules");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<QString>("folderPart");
    QTest::newRow("win empty") << WindowsPathRules << "" << false << "";
    // Windows takes D:out relative to the current folder of drive D, but it cannot be appended to
    // another folder, so it counts as absolute here. The colon ends the folder part.
    QTest::newRow("win drive") << WindowsPathRules << "D:out" << true << "D:";
    QTest::newRow("win rooted") << WindowsPathRules << "\\out\\x" << true << "\\out\\";
    QTest::newRow("win relative") << WindowsPathRules << "out\\x" << false << "out\\";
    QTest::newRow("posix rooted") << PosixPathRules << "/tmp/x" << true << "/tmp/";
    QTest::newRow("posix colon") << PosixPathRules << "a:b" << false << "";
    QTest::newRow("posix relative") << PosixPathRules << "out/x" << false << "out/";
}

void TestPathUtils::absolute()
{
    QFETCH(PathRules, rules);
    QFETCH(QString, path);
    QFETCH(bool, absolute);
    QFETCH(QString, folderPart);
    QCOMPARE(IsAbsolutePath(path, rules), absolute);
    QCOMPARE(ExtractFilePath(path, rules), folderPart);
}

void TestPathUtils::completeFileName_data()
{
    QTest::addColumn<PathRules>("rules");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("result");
    QTest::newRow("win join") << WindowsPathRules << "C:\\prog\\" << "setup" << ".exe" << "C:\\prog\\setup.exe";
    // The missing delimiter is added between folder and name, while the row above must not get a
    // second one.
    QTest::newRow("win add delimiter") << WindowsPathRules << "C:\\prog" << "setup.exe" << "" << "C:\\prog\\setup.exe";
    // A name that already has an extension keeps it: exe is not appended to a.b.
    QTest::newRow("win has dot") << WindowsPathRules << "C:\\p" << "a.b" << "exe" << "C:\\p\\a.b";
    // A name that is absolute under the rules replaces the folder altogether.
    QTest::newRow("win drive name") << WindowsPathRules << "C:\\p" << "D:x" << "" << "D:x";
    QTest::newRow("win rooted name") << WindowsPathRules << "C:\\p" << "\\x" << "" << "\\x";
    // An empty folder adds no delimiter, which would turn the relative name into a rooted one. The
    // extension may come without its dot.
    QTest::newRow("empty folder") << WindowsPathRules << "" << "x" << "ini" << "x.ini";
    QTest::newRow("posix join") << PosixPathRules << "/opt/cv" << "setup.exe" << "" << "/opt/cv/setup.exe";
    QTest::newRow("posix absolute") << PosixPathRules << "/opt/cv/" << "/tmp/s.exe" << "" << "/tmp/s.exe";
    QTest::newRow("posix colon relative") << PosixPathRules << "/opt/" << "a:b" << "" << "/opt/a:b";
    // One leading dot is taken off "..x" and one is put between the parts: "n" + "." + ".x".
    QTest::newRow("only one dot removed") << PosixPathRules << "/o" << "n" << "..x" << "/o/n..x";
}

void TestPathUtils::completeFileName()
{
    QFETCH(PathRules, rules);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, ext);
    QFETCH(QString, result);
    QCOMPARE(CompleteFileName(folder, name, ext, rules), result);
}

void TestPathUtils::misc()
{
    // Empty stays empty, since a lone delimiter would mean the root.
    QCOMPARE(DirWithDelimiter(QString(), WindowsPathRules), QString());
    QCOMPARE(DirWithDelimiter(QStringLiteral("C:\\a"), WindowsPathRules), QStringLiteral("C:\\a\\"));
    QCOMPARE(DirWithDelimiter(QStringLiteral("/a/"), PosixPathRules), QStringLiteral("/a/"));
    QVERIFY(!IsRealDirName(QStringLiteral(".")));
    QVERIFY(!IsRealDirName(QStringLiteral("..")));
    QVERIFY(IsRealDirName(QStringLiteral("...")));
    // The second argument lists characters that rule a name out; $tmp is refused for its $.
    QVERIFY(!IsRealDirName(QStringLiteral("$tmp"), QStringLiteral("$~")));
    // Holds on systems whose paths use a slash, so this test is not meant for Windows.
    QCOMPARE(NativePathRules().delimiter, QChar(u'/'));
}

QTEST_APPLESS_MAIN(TestPathUtils)
#include "tst_pathutils.moc"
