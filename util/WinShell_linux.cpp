// Linux stand-ins: XDG folders, symbolic links, the freedesktop trash, and file
// operations done with the *at() calls so that no symbolic link is followed
// out of the tree being deleted or copied.
#include "util/WinShell.h"
#include "base/FdGuard.h"
#include "base/FileCopy.h"
#include "util/PathUtils.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef STATX_ATTR_MOUNT_ROOT
#define STATX_ATTR_MOUNT_ROOT 0x00002000
#endif

namespace {

int errorFromErrno(int e)
{
    switch (e) {
    case 0:
        return 0;
    case ENOENT:
        return ShellError::FileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
        return ShellError::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return ShellError::AccessDenied;
    case EEXIST:
        return ShellError::AlreadyExists;
    case ENOTEMPTY:
        return ShellError::DirNotEmpty;
    case EBUSY:
        return ShellError::Busy;
    case EINVAL:
        return ShellError::InvalidParameter;
    case ENOSPC:
    case EDQUOT:
        return ShellError::DiskFull;
    default:
        return ShellError::GenericFailure;
    }
}

struct Identity {
    dev_t dev;
    ino_t ino;
};

// Collects the first error; with early failure, the first error stops the run.
// With counters, every item removed and every failure is also counted.
struct Run {
    bool earlyFailure = false;
    bool overwrite = false;
    int error = 0;
    Identity root{};
    TDeleteCounters *counters = nullptr;

    void fail(int win32Error)
    {
        if (error == 0)
            error = win32Error;
        if (counters)
            ++counters->failures;
    }
    void failErrno(int error = errno) { fail(errorFromErrno(error)); }
    void removed(bool folder)
    {
        if (counters)
            ++(folder ? counters->directories : counters->files);
    }
    bool stopped() const { return earlyFailure && error != 0; }
};

bool isMountRoot(int parentFd, const char *name, const struct stat &st, dev_t parentDev)
{
    if (st.st_dev != parentDev)
        return true;
    struct statx sx;
    if (statx(parentFd, name, AT_SYMLINK_NOFOLLOW, 0, &sx) == 0
        && (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
        return (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    return false;
}

bool isRoot(const struct stat &st, const Run &run)
{
    return st.st_dev == run.root.dev && st.st_ino == run.root.ino;
}

// Entry names of an open directory; the descriptor stays owned by the caller.
bool listEntries(int dirFd, std::vector<QByteArray> &names)
{
    FdGuard dupFd(::fcntl(dirFd, F_DUPFD_CLOEXEC, 0));
    if (!dupFd.valid())
        return false;
    DIR *dir = ::fdopendir(dupFd.get());
    if (!dir)
        return false;
    dupFd.release(); // the stream closes it now
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const char *n = entry->d_name;
        if (!(n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))))
            names.emplace_back(n);
    }
    const bool ok = errno == 0;
    ::closedir(dir);
    return ok;
}

// Opens a sub-folder without following a link and gives the owner full
// access to it, so that its entries can go (Windows ignores the read-only
// state of folders).
int openDirAt(int parentFd, const char *name, const struct stat &st)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(parentFd, name, flags);
    if (fd < 0 && errno == EACCES
        && ::fchmodat(parentFd, name, (st.st_mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW) == 0)
        fd = ::openat(parentFd, name, flags);
    if (fd >= 0 && (st.st_mode & S_IRWXU) != S_IRWXU)
        ::fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
    return fd;
}

// What a removal left behind. A folder that still holds one of its files is
// not tried; one that still holds a sub-folder is, and counts as a failure.
enum class Left { Nothing, File, Folder };

Left removeAt(int parentFd, const char *name, dev_t parentDev, Run &run);

// Removes everything inside an open folder; false when a file of its own stayed.
bool removeEntries(int dirFd, dev_t dev, Run &run)
{
    std::vector<QByteArray> names;
    if (!listEntries(dirFd, names)) {
        run.failErrno();
        return false;
    }
    bool filesGone = true;
    for (const QByteArray &entry : names) {
        if (removeAt(dirFd, entry.constData(), dev, run) == Left::File)
            filesGone = false;
        if (run.stopped())
            return false;
    }
    return filesGone;
}

Left removeAt(int parentFd, const char *name, dev_t parentDev, Run &run)
{
    struct stat st;
    if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        run.failErrno();
        return Left::File;
    }
    if (!S_ISDIR(st.st_mode)) {
        // Links included: unlinkat removes the link, never its target.
        if (::unlinkat(parentFd, name, 0) != 0) {
            run.failErrno();
            return Left::File;
        }
        run.removed(false);
        return Left::Nothing;
    }
    // Another file system mounted inside (or the root bound into the tree):
    // its contents are not part of this folder.
    if (isRoot(st, run) || isMountRoot(parentFd, name, st, parentDev)) {
        run.fail(ShellError::Busy);
        return Left::Folder;
    }
    FdGuard dir(openDirAt(parentFd, name, st));
    if (!dir.valid()) {
        run.failErrno();
        return Left::Folder;
    }
    if (!removeEntries(dir.get(), st.st_dev, run))
        return Left::Folder;
    if (::unlinkat(parentFd, name, AT_REMOVEDIR) != 0) {
        run.failErrno();
        return Left::Folder;
    }
    run.removed(true);
    return Left::Nothing;
}

void copyAt(int srcParent, const char *srcName, int dstParent, const char *dstName, Run &run)
{
    struct stat st;
    if (::fstatat(srcParent, srcName, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return run.failErrno();
    const mode_t mode = st.st_mode & 07777;
    struct stat dst;
    const bool dstExists = ::fstatat(dstParent, dstName, &dst, AT_SYMLINK_NOFOLLOW) == 0;
    if (dstExists && !(run.overwrite && S_ISDIR(dst.st_mode) == S_ISDIR(st.st_mode)))
        return run.fail(ShellError::AlreadyExists);

    if (S_ISLNK(st.st_mode)) {
        QByteArray target(st.st_size > 0 ? st.st_size + 1 : 4096, '\0');
        const ssize_t n = ::readlinkat(srcParent, srcName, target.data(), size_t(target.size()));
        if (n < 0 || n >= target.size())
            return n < 0 ? run.failErrno() : run.fail(ShellError::GenericFailure);
        target.truncate(n);
        if (dstExists && ::unlinkat(dstParent, dstName, 0) != 0)
            return run.failErrno();
        if (::symlinkat(target.constData(), dstParent, dstName) != 0)
            run.failErrno();
        return;
    }
    if (S_ISREG(st.st_mode)) {
        FdGuard in(::openat(srcParent, srcName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!in.valid())
            return run.failErrno();
        if (dstExists && ::unlinkat(dstParent, dstName, 0) != 0)
            return run.failErrno();
        FdGuard out(::openat(dstParent, dstName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             mode | S_IWUSR));
        if (!out.valid())
            return run.failErrno();
        if (const int error = CopyFileData(in.get(), out.get()))
            return run.failErrno(error);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out.get(), times);
        ::fchmod(out.get(), mode);
        return;
    }
    if (!S_ISDIR(st.st_mode))
        return run.fail(ShellError::AccessDenied); // devices, pipes and sockets are not copied
    if (isRoot(st, run))
        return run.fail(ShellError::Busy);

    if (!dstExists && ::mkdirat(dstParent, dstName, mode | S_IRWXU) != 0)
        return run.failErrno();
    FdGuard from(::openat(srcParent, srcName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    FdGuard to(::openat(dstParent, dstName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!from.valid() || !to.valid())
        return run.failErrno();
    std::vector<QByteArray> names;
    if (!listEntries(from.get(), names))
        return run.failErrno();
    for (const QByteArray &entry : names) {
        copyAt(from.get(), entry.constData(), to.get(), entry.constData(), run);
        if (run.stopped())
            return;
    }
    if (!dstExists)
        ::fchmod(to.get(), mode);
}

// An absolute path split into its folder and last component; "." and ".."
// are resolved by the text, as the Windows shell does.
struct SplitPath {
    QString path;
    QByteArray parent;
    QByteArray name;
};

bool splitPath(const QString &input, SplitPath &out)
{
    if (!QDir::isAbsolutePath(input))
        return false;
    out.path = QDir::cleanPath(input);
    if (out.path == QLatin1String("/"))
        return false;
    const qsizetype slash = out.path.lastIndexOf(u'/');
    out.parent = QFile::encodeName(slash == 0 ? QStringLiteral("/") : out.path.left(slash));
    out.name = QFile::encodeName(out.path.mid(slash + 1));
    return true;
}

Identity rootIdentity()
{
    struct stat st {};
    ::stat("/", &st);
    return {st.st_dev, st.st_ino};
}

// The item a deletion names, with its folder open and both looked at without
// following a link.
struct DeletionTarget {
    SplitPath path;
    FdGuard parent;
    struct stat parentSt;
    struct stat st;
};

// 0, or why `source` cannot be deleted: not there, not absolute, or the root
// or a mount point (its file system is not ours to empty).
int openDeletionTarget(const QString &source, const Run &run, DeletionTarget &target)
{
    if (!splitPath(source, target.path))
        return QDir::cleanPath(source) == QLatin1String("/") ? ShellError::AccessDenied
                                                              : ShellError::InvalidParameter;
    target.parent.reset(::open(target.path.parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!target.parent.valid())
        return errorFromErrno(errno) == ShellError::FileNotFound ? ShellError::PathNotFound
                                                                 : errorFromErrno(errno);
    const char *name = target.path.name.constData();
    if (::fstat(target.parent.get(), &target.parentSt) != 0
        || ::fstatat(target.parent.get(), name, &target.st, AT_SYMLINK_NOFOLLOW) != 0)
        return errorFromErrno(errno);
    if (S_ISDIR(target.st.st_mode)
        && (isRoot(target.st, run) || isMountRoot(target.parent.get(), name, target.st, target.parentSt.st_dev)))
        return ShellError::AccessDenied;
    return 0;
}

int deletePath(const QString &source, unsigned flags)
{
    Run run;
    run.earlyFailure = flags & ShellOp::EarlyFailure;
    run.root = rootIdentity();
    DeletionTarget target;
    if (const int error = openDeletionTarget(source, run, target))
        return error;

    if (flags & ShellOp::AllowUndo) {
        // The trash keeps the item whole, links included, so it can be restored.
        // Qt finds no home trash while the data folder is missing, as on a fresh account.
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
        QFile item(target.path.path);
        return item.moveToTrash() ? 0 : ShellError::AccessDenied;
    }
    removeAt(target.parent.get(), target.path.name.constData(), target.parentSt.st_dev, run);
    return run.error;
}

// Copies or moves `source` to the full path `target`.
int copyOrMove(const QString &source, const QString &target, unsigned flags, bool move)
{
    SplitPath src, dst;
    if (!splitPath(source, src) || !splitPath(target, dst))
        return ShellError::InvalidParameter;
    if (dst.path == src.path || dst.path.startsWith(src.path + u'/'))
        return ShellError::InvalidParameter; // into itself
    FdGuard srcParent(::open(src.parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!srcParent.valid())
        return errorFromErrno(errno);
    FdGuard dstParent(::open(dst.parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dstParent.valid())
        return errno == ENOENT ? ShellError::PathNotFound : errorFromErrno(errno);
    struct stat st, dstSt;
    if (::fstatat(srcParent.get(), src.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errorFromErrno(errno);
    const bool dstExists = ::fstatat(dstParent.get(), dst.name.constData(), &dstSt, AT_SYMLINK_NOFOLLOW) == 0;
    const bool overwrite = flags & ShellOp::NoConfirmation;
    if (dstExists && !overwrite)
        return ShellError::AlreadyExists;
    // Through links the target may still lie inside the source.
    const QString realSource = QFileInfo(src.path).canonicalFilePath();
    const QString realTargetDir = QFileInfo(QFile::decodeName(dst.parent)).canonicalFilePath();
    if (S_ISDIR(st.st_mode) && !realSource.isEmpty()
        && (realTargetDir == realSource || realTargetDir.startsWith(realSource + u'/')))
        return ShellError::InvalidParameter;

    if (move && (!dstExists || (!S_ISDIR(st.st_mode) && !S_ISDIR(dstSt.st_mode)))) {
        if (::renameat(srcParent.get(), src.name.constData(), dstParent.get(), dst.name.constData()) == 0)
            return 0;
        if (errno != EXDEV)
            return errorFromErrno(errno);
    }
    Run run;
    run.earlyFailure = flags & ShellOp::EarlyFailure;
    run.overwrite = overwrite;
    run.root = rootIdentity();
    copyAt(srcParent.get(), src.name.constData(), dstParent.get(), dst.name.constData(), run);
    if (move && run.error == 0)
        removeAt(srcParent.get(), src.name.constData(), st.st_dev, run);
    return run.error;
}

QString lastComponent(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    return clean.mid(clean.lastIndexOf(u'/') + 1);
}

} // namespace

QString ShellFolderPath(int folderId)
{
    QString path;
    switch (folderId) {
    case ShellFolderAppData:
        path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        break;
    case ShellFolderPersonal:
        path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Many Linux homes have no Documents folder; the home folder is the
        // natural place to start looking then.
        if (!QFileInfo(path).isDir())
            path = QDir::homePath();
        break;
    case ShellFolderProgramFiles:
        // Programs installed from packages, the unpack tool among them.
        path = QStringLiteral("/usr/bin");
        if (!QFileInfo(path).isDir())
            path.clear();
        break;
    default:
        break;
    }
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

int ReadShellLink(const QString &linkFile, QString &target, QString &arguments,
                  QString &workingDir, QString &description, bool &runAsAdmin)
{
    target.clear();
    arguments.clear();
    workingDir.clear();
    description.clear();
    runAsAdmin = false;
    const QFileInfo info(linkFile);
    if (!info.isSymLink())
        return info.exists() ? ShellStatusFail : 2;
    target = info.symLinkTarget();
    return target.isEmpty() ? ShellStatusFail : 0;
}

int FileOperation(QObject *owner, const QString &source, const QString &destination,
                  unsigned flags, int operation, const QString &progressTitle)
{
    Q_UNUSED(owner);
    Q_UNUSED(progressTitle);
    flags &= 0xFFFFu;
    if (operation == ShellOp::Delete)
        return deletePath(source, flags);
    if (destination.isEmpty())
        return ShellError::InvalidParameter;
    QString target = destination;
    if (QFileInfo(destination).isDir() && !QFileInfo(destination).isSymLink())
        target = QDir::cleanPath(destination) + u'/' + lastComponent(source);
    else if ((flags & ShellOp::NoConfirmMkDir) && QDir::isAbsolutePath(destination))
        QDir().mkpath(QFileInfo(QDir::cleanPath(destination)).path());
    return copyOrMove(source, target, flags, operation == ShellOp::Move);
}

void DeleteTree(const QString &base, const QString &sub, bool deleteBase, TDeleteCounters &counters)
{
    const QString path = sub.isEmpty() ? base : DirWithDelimiter(base) + sub;
    Run run;
    run.root = rootIdentity();
    run.counters = &counters;
    DeletionTarget target;
    if (const int error = openDeletionTarget(path, run, target)) {
        // Nothing there is nothing to do; anything else was refused.
        if (error != ShellError::FileNotFound && error != ShellError::PathNotFound)
            ++counters.failures;
        return;
    }
    const bool keepFolder = sub.isEmpty() && !deleteBase;
    const char *name = target.path.name.constData();
    if (S_ISLNK(target.st.st_mode)) {
        if (!keepFolder)
            removeAt(target.parent.get(), name, target.parentSt.st_dev, run);
        return;
    }
    if (!S_ISDIR(target.st.st_mode))
        return;
    if (!keepFolder) {
        removeAt(target.parent.get(), name, target.parentSt.st_dev, run);
        return;
    }
    const FdGuard dir(openDirAt(target.parent.get(), name, target.st));
    if (!dir.valid())
        return run.failErrno();
    removeEntries(dir.get(), target.st.st_dev, run);
}

int FileOperationEx(QObject *owner, const QString &source, const QString &destination,
                    unsigned flags, int operation)
{
    Q_UNUSED(owner);
    if (operation == ShellOp::Delete)
        return ShellStatus(deletePath(source, flags));
    if (destination.isEmpty())
        return ShellStatus(ShellError::InvalidParameter);
    // A destination ending in a delimiter names only the folder: the item keeps its name.
    const QString target = destination.endsWith(u'/') ? destination + lastComponent(source) : destination;
    return ShellStatus(copyOrMove(source, target, flags, operation != ShellOp::Copy));
}
