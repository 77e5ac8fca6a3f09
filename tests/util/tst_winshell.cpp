#include <QtTest>

#include <sys/stat.h>

#include "util/InitProg.h"
#include "util/WinShell.h"

namespace {

void writeFile(const QString &path, const QByteArray &data = "data")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(data);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestWinShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void specialFolders();
    void userAppFolder_data();
    void userAppFolder();
    void initUserFolders();
    void shellLinks_data();
    void shellLinks();
    void deleteTree_data();
    void deleteTree();
    void deleteRefused_data();
    void deleteRefused();
    void deleteToTrash();
    void copyAndMove();

private:
    QTemporaryDir *m_tmp = nullptr;
    QString m_home;
    QString m_config;
};

void TestWinShell::init()
{
    m_tmp = new QTemporaryDir;
    QVERIFY(m_tmp->isValid());
    m_home = m_tmp->filePath(QStringLiteral("home"));
    m_config = m_tmp->filePath(QStringLiteral("home/config"));
    QVERIFY(QDir().mkpath(m_home));
    qputenv("HOME", QFile::encodeName(m_home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_tmp->filePath(QStringLiteral("home/data"))));
    SetProgramValuesForTest(QStringLiteral("/opt/crateview/"), QStringLiteral("crateview"));
}

void TestWinShell::cleanup()
{
    // Folders the tests made unreadable must not stop the clean-up.
    QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("u+rwx"), m_tmp->path()});
    delete m_tmp;
    m_tmp = nullptr;
}

void TestWinShell::specialFolders()
{
    QCOMPARE(AppDataFolder(), m_config);
    QCOMPARE(ShellFolderPath(ShellFolderProgramFiles), QStringLiteral("/usr/bin"));
    QCOMPARE(ShellFolderPath(999), QString());
    // Without a documents folder the home folder stands in.
    QCOMPARE(PersonalFolder(), m_home);
    QVERIFY(QDir(m_home).mkdir(QStringLiteral("Documents")));
    QCOMPARE(PersonalFolder(), m_home + QStringLiteral("/Documents"));
}

void TestWinShell::userAppFolder_data()
{
    QTest::addColumn<QString>("sub");
    QTest::addColumn<bool>("create");
    QTest::addColumn<bool>("blocked"); // a file where the config folder should be
    QTest::addColumn<QString>("expected"); // relative to the config folder, or "@prog"
    QTest::newRow("empty sub") << "" << false << false << "/";
    QTest::newRow("empty sub, created") << "" << true << false << "/";
    QTest::newRow("nested, created") << "crate/view" << true << false << "/crate/view";
    QTest::newRow("not created") << "crate" << false << false << "/crate";
    QTest::newRow("creation fails") << "crate" << true << true << "@prog";
    QTest::newRow("blocked but not created") << "crate" << false << true << "/crate";
}

void TestWinShell::userAppFolder()
{
    QFETCH(QString, sub);
    QFETCH(bool, create);
    QFETCH(bool, blocked);
    QFETCH(QString, expected);
    if (blocked)
        writeFile(m_config);
    const QString result = UserAppFolder(sub, create);
    if (expected == QLatin1String("@prog")) {
        QCOMPARE(result, ProgramDir());
        return;
    }
    QCOMPARE(result, m_config + expected);
    QCOMPARE(QFileInfo(result).isDir(), create);
}

void TestWinShell::initUserFolders()
{
    SetProgramValuesForTest(QStringLiteral("/opt/crateview/"), QStringLiteral("crateview"),
                            QStringLiteral("Crateview"));
    QString app, user, prog;
    InitUserFolders(app, user, prog, true);
    QCOMPARE(app, m_config + QStringLiteral("/Crateview"));
    QVERIFY(QFileInfo(app).isDir());
    QCOMPARE(user, m_home + u'/');
    QCOMPARE(prog, QStringLiteral("/usr/bin/"));

    // An unwritable place for the per-user folder falls back to the program folder.
    QVERIFY(QDir(m_config).removeRecursively());
    writeFile(m_config);
    InitUserFolders(app, user, prog, true);
    QCOMPARE(app, QStringLiteral("/opt/crateview/"));
}

void TestWinShell::shellLinks_data()
{
    QTest::addColumn<QString>("linkTarget"); // empty: a plain file instead of a link
    QTest::addColumn<QString>("expectedTarget"); // relative to the temp folder
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("getResult");
    QTest::newRow("absolute") << "@/dest" << "/dest" << 0 << true;
    QTest::newRow("relative") << "dest" << "/dest" << 0 << true;
    QTest::newRow("dangling") << "@/gone" << "/gone" << 0 << true;
    QTest::newRow("plain file") << "" << "" << ShellStatusFail << false;
    QTest::newRow("missing link") << "-" << "" << 2 << true;
}

void TestWinShell::shellLinks()
{
    QFETCH(QString, linkTarget);
    QFETCH(QString, expectedTarget);
    QFETCH(int, status);
    QFETCH(bool, getResult);
    const QString dir = m_tmp->path();
    const QString link = dir + QStringLiteral("/target.lnk");
    QVERIFY(QDir(dir).mkdir(QStringLiteral("dest")));
    if (linkTarget.isEmpty())
        writeFile(link);
    else if (linkTarget != QLatin1String("-"))
        QVERIFY(QFile::link(linkTarget.replace(QLatin1String("@"), dir), link));

    QString target = QStringLiteral("old"), args = QStringLiteral("old"), work = QStringLiteral("old"),
            desc = QStringLiteral("old");
    bool runAs = true;
    QCOMPARE(ReadShellLink(link, target, args, work, desc, runAs), status);
    QCOMPARE(target, expectedTarget.isEmpty() ? QString() : dir + expectedTarget);
    QVERIFY(args.isEmpty() && work.isEmpty() && desc.isEmpty() && !runAs);
    QCOMPARE(GetShellLink(link, target, args, work, desc), getResult);
}

void TestWinShell::deleteTree_data()
{
    QTest::addColumn<bool>("ex");
    QTest::addColumn<bool>("trailingDelimiter");
    QTest::newRow("DeleteDir") << false << false;
    QTest::newRow("DeleteDir, trailing delimiter") << false << true;
    QTest::newRow("DeleteDirEx") << true << false;
}

void TestWinShell::deleteTree()
{
    QFETCH(bool, ex);
    QFETCH(bool, trailingDelimiter);
    const QString root = m_tmp->path();
    const QString victim = root + QStringLiteral("/victim");
    writeFile(victim + QStringLiteral("/readonly.txt"));
    QVERIFY(QFile::setPermissions(victim + QStringLiteral("/readonly.txt"), QFile::ReadOwner));
    writeFile(victim + QStringLiteral("/locked/inner.txt"));
    writeFile(root + QStringLiteral("/outside/keep.txt"), "keep");
    QVERIFY(QFile::link(root + QStringLiteral("/outside"), victim + QStringLiteral("/dirlink")));
    QVERIFY(QFile::link(root + QStringLiteral("/outside/keep.txt"), victim + QStringLiteral("/filelink")));
    QVERIFY(QFile::link(root + QStringLiteral("/outside"), victim + QStringLiteral("/locked/deeplink")));
    QVERIFY(::chmod(QFile::encodeName(victim + QStringLiteral("/locked")).constData(), 0500) == 0);

    const QString arg = trailingDelimiter ? victim + u'/' : victim;
    const int result = ex ? DeleteDirEx(nullptr, arg, false, true) : DeleteDir(nullptr, arg, QString(), false, true);
    QCOMPARE(result, 0);
    QVERIFY(!QFileInfo::exists(victim));
    QCOMPARE(readFile(root + QStringLiteral("/outside/keep.txt")), QByteArray("keep"));

    // Nothing left to delete.
    QVERIFY(ex ? DeleteDirEx(nullptr, victim, false, true) < 0
               : DeleteDir(nullptr, victim, QString(), false, true) == ShellError::FileNotFound);
}

void TestWinShell::deleteRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("root") << "/";
    QTest::newRow("root doubled") << "//";
    QTest::newRow("root through dots") << "/tmp/..";
    QTest::newRow("mount point") << "/proc";
    QTest::newRow("empty") << "";
    QTest::newRow("relative") << "victim";
}

void TestWinShell::deleteRefused()
{
    QFETCH(QString, path);
    if (path == QLatin1String("/proc") && !QFileInfo::exists(QStringLiteral("/proc/self")))
        QSKIP("no proc file system mounted");
    // The relative row names a real folder in the current directory.
    QDir::setCurrent(m_tmp->path());
    writeFile(m_tmp->filePath(QStringLiteral("victim/file")));
    QVERIFY(DeleteDir(nullptr, path, QString(), false, true) != 0);
    QVERIFY(DeleteDirEx(nullptr, path, false, false) < 0);
    QVERIFY(QFileInfo::exists(m_tmp->filePath(QStringLiteral("victim/file"))));
    QVERIFY(QFileInfo::exists(QStringLiteral("/proc/self")));
}

void TestWinShell::deleteToTrash()
{
    const QString victim = m_tmp->filePath(QStringLiteral("victim"));
    writeFile(victim + QStringLiteral("/file.txt"), "back");
    QVERIFY(QFile::link(m_tmp->filePath(QStringLiteral("elsewhere")), victim + QStringLiteral("/link")));
    // A fresh account has no data folder yet; the first deletion makes it.
    QVERIFY(!QFileInfo::exists(m_home + QStringLiteral("/data")));
    if (DeleteDirEx(nullptr, victim, true, false) != 0) {
        const QString probe = m_tmp->filePath(QStringLiteral("probe"));
        writeFile(probe);
        QDir().mkpath(m_home + QStringLiteral("/data"));
        if (!QFile::moveToTrash(probe))
            QSKIP("moving to the trash is not supported here");
        QFAIL("the folder did not go to the trash");
    }
    QVERIFY(!QFileInfo::exists(victim));
    const QString trash = m_home + QStringLiteral("/data/Trash/files");
    QCOMPARE(readFile(trash + QStringLiteral("/victim/file.txt")), QByteArray("back"));
    QVERIFY(QFileInfo(trash + QStringLiteral("/victim/link")).isSymLink());

    writeFile(victim + QStringLiteral("/again.txt"));
    QCOMPARE(DeleteDir(nullptr, victim, QStringLiteral("Deleting"), true, false), 0);
    QVERIFY(!QFileInfo::exists(victim));
    QCOMPARE(QDir(trash).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
}

void TestWinShell::copyAndMove()
{
    const QString root = m_tmp->path();
    const QString src = root + QStringLiteral("/src");
    writeFile(src + QStringLiteral("/a.txt"), "a");
    writeFile(src + QStringLiteral("/sub/b.txt"), "b");
    writeFile(root + QStringLiteral("/outside/big.txt"), "outside");
    QVERIFY(QFile::link(root + QStringLiteral("/outside"), src + QStringLiteral("/link")));

    // Copy of a tree: links stay links, nothing behind them is copied.
    QCOMPARE(FileOperationEx(nullptr, src, root + QStringLiteral("/copy"), 0, ShellOp::Copy), 0);
    QCOMPARE(readFile(root + QStringLiteral("/copy/sub/b.txt")), QByteArray("b"));
    QVERIFY(QFileInfo(root + QStringLiteral("/copy/link")).isSymLink());
    QCOMPARE(QFileInfo(root + QStringLiteral("/copy/link")).symLinkTarget(), root + QStringLiteral("/outside"));
    QVERIFY(QFileInfo::exists(src + QStringLiteral("/a.txt")));

    // An existing target is kept unless confirmation is waived.
    writeFile(root + QStringLiteral("/other.txt"), "other");
    QCOMPARE(FileOperationEx(nullptr, root + QStringLiteral("/other.txt"), src + QStringLiteral("/a.txt"), 0,
                             ShellOp::Copy),
             ShellStatus(ShellError::AlreadyExists));
    QCOMPARE(readFile(src + QStringLiteral("/a.txt")), QByteArray("a"));
    QCOMPARE(FileOperation(nullptr, root + QStringLiteral("/other.txt"), src + QStringLiteral("/a.txt"),
                           ShellOp::NoConfirmation, ShellOp::Copy, QString()),
             0);
    QCOMPARE(readFile(src + QStringLiteral("/a.txt")), QByteArray("other"));

    // Into itself, directly or through a link.
    QVERIFY(FileOperationEx(nullptr, src, src + QStringLiteral("/sub/inner"), 0, ShellOp::Copy) < 0);
    QVERIFY(QFile::link(src, root + QStringLiteral("/srclink")));
    QVERIFY(FileOperation(nullptr, src, root + QStringLiteral("/srclink/sub/x"), 0, ShellOp::Copy, QString()) != 0);
    QVERIFY(!QFileInfo::exists(src + QStringLiteral("/sub/x")));

    // FileOperation into an existing folder keeps the name; a move removes the source.
    QCOMPARE(FileOperation(nullptr, src, root + QStringLiteral("/outside"), 0, ShellOp::Move, QString()), 0);
    QVERIFY(!QFileInfo::exists(src));
    QCOMPARE(readFile(root + QStringLiteral("/outside/src/sub/b.txt")), QByteArray("b"));
    // The destination folder of FileOperationEx must exist.
    QVERIFY(FileOperationEx(nullptr, root + QStringLiteral("/other.txt"), root + QStringLiteral("/none/x.txt"), 0,
                            ShellOp::Move)
            < 0);
    QVERIFY(QFileInfo::exists(root + QStringLiteral("/other.txt")));
}

QTEST_GUILESS_MAIN(TestWinShell)
#include "tst_winshell.moc"
