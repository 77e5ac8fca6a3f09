/*
 * Tests folder lookup, link reading, deletion, the trash, copying and moving on real files. For
 * each row init makes a fresh temporary folder and points HOME and the XDG variables into it, so
 * the user's own folders stay out of play. Cleanup detaches mounts, restores permissions and then
 * removes the folder, in that order, since removal would otherwise reach into a mount or stop at a
 * locked folder. The deletion tests put files outside the victim, behind links or on a mount, and
 * check that these survive.
 */
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include "util/InitProg.h"
#include "util/WinShell.h"

namespace {

// Makes the missing parent folders first, so callers can pass deep paths at once. An existing file
// is overwritten, but a folder in its place makes the open fail.
void writeFile(const QString &path, const QByteArray &data = "data")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(data);
}

// Mounts made here stay inside this test process: it gets a mount namespace
// of its own, private so that nothing reaches the machine's. Empty when
// mounting is possible, else why not.
QString privateMountNamespace()
{
    // The static makes this run once per process. The new namespace lasts as long as the process,
    // so later rows reuse the first answer.
    static const QString why = [] {
        // The order matters: the mount call runs only after unshare has succeeded, as it would
        // otherwise change the machine's own mounts. A new namespace keeps shared mounts shared,
        // so MS_PRIVATE has to be applied to the whole tree.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QString::fromLocal8Bit(std::strerror(errno));
        return QString();
    }();
    return why;
}

// A file that cannot be opened reads as empty, so comparing with a non-empty text also proves that
// the file exists.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestWinShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init and cleanup around every data row, not just around every slot.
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
    void deleteTreeStaysOnItsFileSystem_data();
    void deleteTreeStaysOnItsFileSystem();
    void deleteToTrash();
    void copyAndMove();

private:
    // Mount points that cleanup still has to detach.
    QStringList m_mounts;
    // A pointer because each row needs a new folder: init creates it, and cleanup deletes it
    // together with its contents.
    QTemporaryDir *m_tmp = nullptr;
    QString m_home;
    QString m_config;
};

void TestWinShell::init()
{
    m_tmp = new QTemporaryDir;
    QVERIFY(m_tmp->isValid());
    m_home = m_tmp->filePath(QStringLiteral("home"));
    // The config folder is only named here and not created. The userAppFolder rows rely on that:
    // some expect it to be missing, and others put a plain file in its place.
    m_config = m_tmp->filePath(QStringLiteral("home/config"));
    QVERIFY(QDir().mkpath(m_home));
    qputenv("HOME", QFile::encodeName(m_home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_tmp->filePath(QStringLiteral("home/data"))));
    // These values are shared by the whole process, so they are set again for each row.
    SetProgramValuesForTest(QStringLiteral("/opt/crateview/"), QStringLiteral("crateview"));
}

void TestWinShell::cleanup()
{
    QStringList stuck;
    for (const QString &mountPoint : std::as_const(m_mounts)) {
        // MNT_DETACH takes the mount out of the tree even if something still uses it. A failure is
        // noted, not checked at once, so that the rest of the clean-up still runs.
        if (::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH) != 0)
            stuck.append(mountPoint);
    }
    m_mounts.clear();
    // Folders the tests made unreadable must not stop the clean-up.
    QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("u+rwx"), m_tmp->path()});
    // Deletes the folder from disk too, hence only after unmounting and the chmod.
    delete m_tmp;
    m_tmp = nullptr;
    // Comes last because a failed QVERIFY2 returns at once and would skip the steps above.
    QVERIFY2(stuck.isEmpty(), qPrintable(QStringLiteral("still mounted: ") + stuck.join(u' ')));
}

void TestWinShell::specialFolders()
{
    QCOMPARE(AppDataFolder(), m_config);
    QCOMPARE(ShellFolderPath(ShellFolderProgramFiles), QStringLiteral("/usr/bin"));
    // An unknown folder number gives an empty path.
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
    // With an empty sub the result ends in a slash; with a named one it does not.
    QTest::newRow("empty sub") << "" << false << false << "/";
    QTest::newRow("empty sub, created") << "" << true << false << "/";
    QTest::newRow("nested, created") << "crate/view" << true << false << "/crate/view";
    QTest::newRow("not created") << "crate" << false << false << "/crate";
    // A plain file where the config folder belongs stops its creation even for root, whom missing
    // write permission would not stop. The program folder is then the answer.
    QTest::newRow("creation fails") << "crate" << true << true << "@prog";
    // Nothing is created, so the blocked place goes unnoticed and the usual path is returned.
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
    // Checks both directions: the folder exists when asked for, and a mere query has not created
    // it.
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
    // The user and program folders end in a slash, while the per-user application folder above
    // does not.
    QCOMPARE(user, m_home + u'/');
    QCOMPARE(prog, QStringLiteral("/usr/bin/"));

    // An unwritable place for the per-user folder falls back to the program folder.
    QVERIFY(QDir(m_config).removeRecursively());
    writeFile(m_config);
    InitUserFolders(app, user, prog, true);
    // The fallback is the program folder as it was set, so in this case the result does end in a
    // slash.
    QCOMPARE(app, QStringLiteral("/opt/crateview/"));
}

void TestWinShell::shellLinks_data()
{
    // An @ stands for the temporary folder, which is not known until the row runs, and a lone -
    // means that nothing is created at the link's path.
    QTest::addColumn<QString>("linkTarget"); // empty: a plain file instead of a link
    QTest::addColumn<QString>("expectedTarget"); // relative to the temp folder
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("getResult");
    QTest::newRow("absolute") << "@/dest" << "/dest" << 0 << true;
    QTest::newRow("relative") << "dest" << "/dest" << 0 << true;
    // The target is reported even though it does not exist; reading a link does not depend on it.
    QTest::newRow("dangling") << "@/gone" << "/gone" << 0 << true;
    QTest::newRow("plain file") << "" << "" << ShellStatusFail << false;
    // The two functions differ here: ReadShellLink returns a status other than 0, while
    // GetShellLink still returns true. For a plain file both report failure.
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

    // The outputs start with old text, and runAs with true, to show that they are cleared even
    // when reading fails.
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
    // On Linux, removing a file takes write permission on its folder and not on the file, so this
    // one must not stop the deletion.
    QVERIFY(QFile::setPermissions(victim + QStringLiteral("/readonly.txt"), QFile::ReadOwner));
    writeFile(victim + QStringLiteral("/locked/inner.txt"));
    writeFile(root + QStringLiteral("/outside/keep.txt"), "keep");
    // Deletion must remove the links themselves; keep.txt behind them is compared at the end.
    QVERIFY(QFile::link(root + QStringLiteral("/outside"), victim + QStringLiteral("/dirlink")));
    QVERIFY(QFile::link(root + QStringLiteral("/outside/keep.txt"), victim + QStringLiteral("/filelink")));
    QVERIFY(QFile::link(root + QStringLiteral("/outside"), victim + QStringLiteral("/locked/deeplink")));
    // Mode 0500 takes away write permission, so for anyone but root the entries of locked cannot
    // be removed until the mode is changed. It is set last because the file and the link inside
    // could not be created afterwards.
    QVERIFY(::chmod(QFile::encodeName(victim + QStringLiteral("/locked")).constData(), 0500) == 0);

    // Both spellings must delete the same folder.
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
    // As text this is not the root; only resolving the dots shows that it is.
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
    // The two functions report failure differently: DeleteDir returns a value other than 0,
    // DeleteDirEx a negative one.
    QVERIFY(DeleteDir(nullptr, path, QString(), false, true) != 0);
    QVERIFY(DeleteDirEx(nullptr, path, false, false) < 0);
    QVERIFY(QFileInfo::exists(m_tmp->filePath(QStringLiteral("victim/file"))));
    QVERIFY(QFileInfo::exists(QStringLiteral("/proc/self")));
}

void TestWinShell::deleteTreeStaysOnItsFileSystem_data()
{
    QTest::addColumn<bool>("bind"); // else a tmpfs
    QTest::addColumn<bool>("chooseMountPoint");
    QTest::newRow("tmpfs inside") << false << false;
    QTest::newRow("bind mount inside") << true << false;
    QTest::newRow("mount point chosen") << false << true;
}

void TestWinShell::deleteTreeStaysOnItsFileSystem()
{
    QFETCH(bool, bind);
    QFETCH(bool, chooseMountPoint);
    // Mounting takes privileges that an ordinary account may lack, so the row is skipped with the
    // system's reason.
    if (const QString why = privateMountNamespace(); !why.isEmpty())
        QSKIP(qPrintable(QStringLiteral("mounting is not permitted here (%1)").arg(why)));
    const QString root = m_tmp->path();
    const QString victim = root + QStringLiteral("/victim");
    // The mount lies two levels down, so both sub and victim still hold something after the
    // deletion.
    const QString mountPoint = victim + QStringLiteral("/sub/mnt");
    QVERIFY(QDir().mkpath(mountPoint));
    writeFile(victim + QStringLiteral("/top.txt"));
    writeFile(victim + QStringLiteral("/sub/inner.txt"));
    writeFile(root + QStringLiteral("/outside/keep.txt"), "keep");
    QVERIFY(QFile::link(root + QStringLiteral("/outside"), victim + QStringLiteral("/sub/dirlink")));
    QVERIFY(QFile::link(root + QStringLiteral("/outside/keep.txt"), victim + QStringLiteral("/filelink")));

    // A bind mount of a folder of the same file system: only the kernel's
    // mount-root mark tells it apart, the device number is the same.
    const QString bound = root + QStringLiteral("/bound");
    QVERIFY(QDir().mkpath(bound));
    // The bind row mounts the folder bound, the other rows a new tmpfs limited to one megabyte.
    const int mounted = bind ? ::mount(QFile::encodeName(bound).constData(), QFile::encodeName(mountPoint).constData(),
                                       nullptr, MS_BIND, nullptr)
                             : ::mount("crateview-test", QFile::encodeName(mountPoint).constData(), "tmpfs", 0,
                                       "size=1m");
    if (mounted != 0)
        QSKIP(qPrintable(QStringLiteral("cannot mount here (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)))));
    // Noted before the next check can fail, so cleanup detaches the mount in any case.
    m_mounts.append(mountPoint);
    // Written after mounting, so these files are on the mounted file system and not in the folder
    // it covers.
    writeFile(mountPoint + QStringLiteral("/kept.txt"), "kept");
    writeFile(mountPoint + QStringLiteral("/deep/kept2.txt"), "kept2");

    TDeleteCounters counters;
    DeleteTree(chooseMountPoint ? mountPoint : victim, QString(), true, counters);

    QCOMPARE(readFile(mountPoint + QStringLiteral("/kept.txt")), QByteArray("kept"));
    QCOMPARE(readFile(mountPoint + QStringLiteral("/deep/kept2.txt")), QByteArray("kept2"));
    QCOMPARE(readFile(root + QStringLiteral("/outside/keep.txt")), QByteArray("keep"));
    // A mount point chosen as the victim is refused as a whole: one failure, and nothing deleted
    // inside or beside it.
    if (chooseMountPoint) {
        QCOMPARE(counters.failures, 1u);
        QCOMPARE(counters.files + counters.directories, 0u);
        QVERIFY(QFileInfo::exists(victim + QStringLiteral("/top.txt")));
        return;
    }
    // The mount point fails, then sub and victim, which still hold it.
    QCOMPARE(counters.failures, 3u);
    QCOMPARE(counters.files, 4u); // the two files and the two links
    // No folder goes, since mnt is kept and neither sub nor victim becomes empty.
    QCOMPARE(counters.directories, 0u);
    // Hidden and System add dot files, dangling links and special files to the listing, so no
    // leftover is missed.
    QCOMPARE(QDir(victim).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("sub")});
    QCOMPARE(QDir(victim + QStringLiteral("/sub")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                             | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("mnt")});

    // The shell deletion keeps to the same rule.
    QCOMPARE(DeleteDir(nullptr, victim, QString(), false, true), ShellError::Busy);
    // The second deletion must leave the mounted file alone as well.
    QCOMPARE(readFile(mountPoint + QStringLiteral("/kept.txt")), QByteArray("kept"));
}

void TestWinShell::deleteToTrash()
{
    const QString victim = m_tmp->filePath(QStringLiteral("victim"));
    writeFile(victim + QStringLiteral("/file.txt"), "back");
    // elsewhere is never created, so the link dangles. It must go to the trash as a link, without
    // its target being needed.
    QVERIFY(QFile::link(m_tmp->filePath(QStringLiteral("elsewhere")), victim + QStringLiteral("/link")));
    // A fresh account has no data folder yet; the first deletion makes it.
    QVERIFY(!QFileInfo::exists(m_home + QStringLiteral("/data")));
    // A failure has two possible causes, so Qt's own moveToTrash is tried on a plain file. If that
    // fails too, the system has no usable trash and the test is skipped; if it works, the folder
    // deletion is at fault.
    if (DeleteDirEx(nullptr, victim, true, false) != 0) {
        const QString probe = m_tmp->filePath(QStringLiteral("probe"));
        writeFile(probe);
        // The data folder is made here so that its absence cannot be why the probe fails.
        QDir().mkpath(m_home + QStringLiteral("/data"));
        if (!QFile::moveToTrash(probe))
            QSKIP("moving to the trash is not supported here");
        QFAIL("the folder did not go to the trash");
    }
    QVERIFY(!QFileInfo::exists(victim));
    // XDG_DATA_HOME points to home/data, and the trash keeps its contents in Trash/files below
    // that.
    const QString trash = m_home + QStringLiteral("/data/Trash/files");
    QCOMPARE(readFile(trash + QStringLiteral("/victim/file.txt")), QByteArray("back"));
    QVERIFY(QFileInfo(trash + QStringLiteral("/victim/link")).isSymLink());

    // A second folder of the same name must not replace the first in the trash, so two folders are
    // expected there at the end.
    writeFile(victim + QStringLiteral("/again.txt"));
    QCOMPARE(DeleteDir(nullptr, victim, QStringLiteral("Deleting"), true, false), 0);
    QVERIFY(!QFileInfo::exists(victim));
    QCOMPARE(QDir(trash).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
}

// One tree serves all the steps, so their order counts: a.txt changes its content on the way, and
// the move near the end takes src away.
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
    // Reading through the link would look the same as reading a copied folder, so the entry itself
    // has to be checked.
    QVERIFY(QFileInfo(root + QStringLiteral("/copy/link")).isSymLink());
    QCOMPARE(QFileInfo(root + QStringLiteral("/copy/link")).symLinkTarget(), root + QStringLiteral("/outside"));
    QVERIFY(QFileInfo::exists(src + QStringLiteral("/a.txt")));

    // An existing target is kept unless confirmation is waived.
    writeFile(root + QStringLiteral("/other.txt"), "other");
    QCOMPARE(FileOperationEx(nullptr, root + QStringLiteral("/other.txt"), src + QStringLiteral("/a.txt"), 0,
                             ShellOp::Copy),
             ShellStatus(ShellError::AlreadyExists));
    QCOMPARE(readFile(src + QStringLiteral("/a.txt")), QByteArray("a"));
    // The same copy as before, now with NoConfirmation, replaces the content of a.txt.
    QCOMPARE(FileOperation(nullptr, root + QStringLiteral("/other.txt"), src + QStringLiteral("/a.txt"),
                           ShellOp::NoConfirmation, ShellOp::Copy, QString()),
             0);
    QCOMPARE(readFile(src + QStringLiteral("/a.txt")), QByteArray("other"));

    // Into itself, directly or through a link.
    QVERIFY(FileOperationEx(nullptr, src, src + QStringLiteral("/sub/inner"), 0, ShellOp::Copy) < 0);
    // The path through srclink does not begin with src as text. Only resolving the link shows that
    // the target lies inside the source.
    QVERIFY(QFile::link(src, root + QStringLiteral("/srclink")));
    QVERIFY(FileOperation(nullptr, src, root + QStringLiteral("/srclink/sub/x"), 0, ShellOp::Copy, QString()) != 0);
    // The refusal must come before anything is created in the source.
    QVERIFY(!QFileInfo::exists(src + QStringLiteral("/sub/x")));

    // FileOperation into an existing folder keeps the name; a move removes the source.
    QCOMPARE(FileOperation(nullptr, src, root + QStringLiteral("/outside"), 0, ShellOp::Move, QString()), 0);
    QVERIFY(!QFileInfo::exists(src));
    // The folder arrives as outside/src, next to the files already there.
    QCOMPARE(readFile(root + QStringLiteral("/outside/src/sub/b.txt")), QByteArray("b"));
    // The destination folder of FileOperationEx must exist.
    QVERIFY(FileOperationEx(nullptr, root + QStringLiteral("/other.txt"), root + QStringLiteral("/none/x.txt"), 0,
                            ShellOp::Move)
            < 0);
    // A move that fails must leave the source in place.
    QVERIFY(QFileInfo::exists(root + QStringLiteral("/other.txt")));
}

QTEST_GUILESS_MAIN(TestWinShell)
#include "tst_winshell.moc"
