/*
 * Tests how the program's folder, base name and subfolder are worked out: first from the running
 * executable, then from rows of Windows and POSIX paths, and last through the calls that set them.
 * ProgramDir, ProgramBaseName and ProgramSubDir read values shared by the whole process, so the
 * order of the slots matters. Qt Test runs them as declared, which lets the first one see values
 * that no call has set.
 */
#include <QtTest>

#include "util/InitProg.h"

Q_DECLARE_METATYPE(PathRules)

class TestInitProg : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs first: nothing has set the values yet.
    void derivedFromRunningProgram();
    void valuesFromPath_data();
    void valuesFromPath();
    void initAndOverride();
};

void TestInitProg::derivedFromRunningProgram()
{
    // The expected folder is asked of Qt because the build folder differs between machines.
    // absolutePath() has no closing slash here, while ProgramDir() ends in one.
    const QFileInfo self(QCoreApplication::applicationFilePath());
    QCOMPARE(ProgramDir(), self.absolutePath() + u'/');
    // This ties the test to the name of its executable: renaming the target breaks the check.
    QCOMPARE(ProgramBaseName(), QStringLiteral("tst_initprog"));
    QCOMPARE(ProgramSubDir(), QString());
}

void TestInitProg::valuesFromPath_data()
{
    QTest::addColumn<PathRules>("rules");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("baseName");
    QTest::newRow("windows") << WindowsPathRules << "C:\\Tools\\Crateview.exe" << "C:\\Tools\\" << "Crateview";
    QTest::newRow("windows dotted") << WindowsPathRules << "D:\\my.tool.exe" << "D:\\" << "my.tool";
    // The only dot stands before the last delimiter, so it belongs to the folder and the base name
    // stays whole.
    QTest::newRow("windows dotted folder") << WindowsPathRules << "C:\\a.b\\prog" << "C:\\a.b\\" << "prog";
    QTest::newRow("linux") << PosixPathRules << "/usr/bin/crateview" << "/usr/bin/" << "crateview";
    // The base name names the settings file: it must not be the program's name.
    QTest::newRow("linux dotted") << PosixPathRules << "/opt/crate.view" << "/opt/" << "crate";
    // Only the part after the last dot goes: my.tool.v2 gives my.tool.
    QTest::newRow("linux two dots") << PosixPathRules << "/opt/my.tool.v2" << "/opt/" << "my.tool";
    QTest::newRow("linux dotted folder") << PosixPathRules << "/opt/a.b/crateview" << "/opt/a.b/" << "crateview";
    QTest::newRow("linux in root") << PosixPathRules << "/crateview" << "/" << "crateview";
}

void TestInitProg::valuesFromPath()
{
    QFETCH(PathRules, rules);
    QFETCH(QString, path);
    QFETCH(QString, dir);
    QFETCH(QString, baseName);
    const ProgramValues v = ProgramValuesFromPath(path, rules);
    QCOMPARE(v.dir, dir);
    QCOMPARE(v.baseName, baseName);
    // Folder and file name must join to the exact input, so dir keeps its delimiter and fileName
    // its extension: "/opt/" + "crate.view".
    QCOMPARE(v.dir + v.fileName, path);
}

void TestInitProg::initAndOverride()
{
    InitProgramValues(QStringLiteral("/opt/crateview/bin/crateview"));
    QCOMPARE(ProgramDir(), QStringLiteral("/opt/crateview/bin/"));
    QCOMPARE(ProgramBaseName(), QStringLiteral("crateview"));

    // A relative start path is fixed against the current folder at once.
    InitProgramValues(QStringLiteral("bin/crateview"));
    QCOMPARE(ProgramDir(), QDir::currentPath() + QStringLiteral("/bin/"));

    SetProgramValuesForTest(QStringLiteral("/x/"), QStringLiteral("y"), QStringLiteral("z"));
    QCOMPARE(ProgramDir(), QStringLiteral("/x/"));
    QCOMPARE(ProgramBaseName(), QStringLiteral("y"));
    QCOMPARE(ProgramSubDir(), QStringLiteral("z"));
    // Leaves no subfolder behind in the shared values.
    SetProgramSubDir(QString());
    QCOMPARE(ProgramSubDir(), QString());
}

QTEST_GUILESS_MAIN(TestInitProg)
#include "tst_initprog.moc"
