// Linux stand-ins: XDG folders, symbolic links, the freedesktop trash, and file
// operations done with the *at() calls so that no symbolic link is followed
// out of the tree being deleted or copied.
#include "util/WinShell.h"
#include "base/FdGuard.h"
#include "base/FileCopy.h"
#include "base/TreeRemoval.h"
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

namespace {

// Folds errno values into the numbers of ShellError. Several causes share one number, so the exact
// errno is lost here. A value not listed becomes GenericFailure and not 0, so that no failure
// passes for success.
int errorFromErrno(int e)
{
    switch (e) {
    case 0:
        return 0;
    case ENOENT:
        return ShellError::FileNotFound;
    case ENOTDIR:
    // ELOOP is also what an open with O_NOFOLLOW gives when the name turns out to be a link.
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

// Collects the first error; with early failure, the first error stops the run.
// With counters, every item removed and every failure is also counted. The
// walk itself is base's, shared with the unpack tool.
struct Run : base::TreeRemoval {
    bool earlyFailure = false;
    // Lets copyAt replace an existing file or link and merge into an existing folder.
    bool overwrite = false;
    // The first failure as a ShellError number; later ones do not replace it, and 0 means that
    // nothing failed.
    int error = 0;
    // Borrowed from the caller of DeleteTree and null for the other operations.
    TDeleteCounters *counters = nullptr;

    void fail(int win32Error)
    {
        if (error == 0)
            error = win32Error;
        if (counters)
            ++counters->failures;
    }
    // The default argument reads errno at the moment of the call, so nothing that may change errno
    // can stand between the failed call and this one. The parameter hides the member `error`.
    void failErrno(int error = errno) { fail(errorFromErrno(error)); }
    // Without early failure this stays false, so the work goes on past a failed item to the
    // remaining ones.
    bool stopped() const override { return earlyFailure && error != 0; }

protected:
    void failed(int errnoValue) override { failErrno(errnoValue); }
    void removed(bool folder) override
    {
        if (counters)
            ++(folder ? counters->directories : counters->files);
    }
};

using base::IsMountRoot;
using base::ListEntries;
using Left = base::TreeRemoval::Left;

// Copies one item, calling itself for the entries of a folder. Names are looked up in open folder
// descriptors, so a folder renamed or swapped for a link during the run does not redirect the
// work. Errors are gathered in `run`; the function returns nothing.
void copyAt(int srcParent, const char *srcName, int dstParent, const char *dstName, Run &run)
{
    struct stat st;
    if (::fstatat(srcParent, srcName, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return run.failErrno();
    const mode_t mode = st.st_mode & 07777;
    struct stat dst;
    // Any failure here counts as "not there"; if the cause is a real error, creating the item
    // below fails and reports it.
    const bool dstExists = ::fstatat(dstParent, dstName, &dst, AT_SYMLINK_NOFOLLOW) == 0;
    // With overwriting on, both sides must be folders or both must be something else, so a file
    // does not replace a folder or the reverse. A link counts as no folder, even when it leads to
    // one.
    if (dstExists && !(run.overwrite && S_ISDIR(dst.st_mode) == S_ISDIR(st.st_mode)))
        return run.fail(ShellError::AlreadyExists);

    if (S_ISLNK(st.st_mode)) {
        // readlinkat cuts a long target without an error, so the buffer is one byte larger than
        // the reported length and a completely filled one is refused. A target of 10 bytes gets
        // 11, and n = 10 passes. Links that report size 0, as many in /proc do, get 4096 bytes.
        QByteArray target(st.st_size > 0 ? st.st_size + 1 : 4096, '\0');
        const ssize_t n = ::readlinkat(srcParent, srcName, target.data(), size_t(target.size()));
        if (n < 0 || n >= target.size())
            return n < 0 ? run.failErrno() : run.fail(ShellError::GenericFailure);
        target.truncate(n);
        // symlinkat does not replace an existing name, so the old item has to go first.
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
        // The source is already open at this point, so an unreadable source does not cost the
        // existing file at the destination.
        if (dstExists && ::unlinkat(dstParent, dstName, 0) != 0)
            return run.failErrno();
        // O_EXCL insists on a new file: a name that has turned up since the unlink is an error and
        // is not written into.
        FdGuard out(::openat(dstParent, dstName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             mode | S_IWUSR));
        if (!out.valid())
            return run.failErrno();
        // The error arrives as a return value and is passed on explicitly, not read from errno.
        if (const int error = CopyFileData(in.get(), out.get()))
            return run.failErrno(error);
        // Times and mode come after the data, because writing changes the modification time and
        // the umask may have taken bits from the mode given to openat. The results are not
        // checked, so a file system that refuses them does not fail the copy.
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out.get(), times);
        ::fchmod(out.get(), mode);
        return;
    }
    if (!S_ISDIR(st.st_mode))
        return run.fail(ShellError::AccessDenied); // devices, pipes and sockets are not copied
    if (run.isRoot(st))
        return run.fail(ShellError::Busy);

    // The owner's rights are added so that the new folder can be filled: a source folder of mode
    // 0555 would otherwise yield one that takes no entries. The exact mode is set after the
    // contents.
    if (!dstExists && ::mkdirat(dstParent, dstName, mode | S_IRWXU) != 0)
        return run.failErrno();
    FdGuard from(::openat(srcParent, srcName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    FdGuard to(::openat(dstParent, dstName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!from.valid() || !to.valid())
        return run.failErrno();
    // The names are collected before the first entry is copied, so the list does not change under
    // the loop.
    std::vector<std::string> names;
    if (!ListEntries(from.get(), names))
        return run.failErrno();
    for (const std::string &entry : names) {
        copyAt(from.get(), entry.c_str(), to.get(), entry.c_str(), run);
        if (run.stopped())
            return;
    }
    // Only a folder made here takes the source's mode; one that was merged into keeps its own.
    if (!dstExists)
        ::fchmod(to.get(), mode);
}

// An absolute path split into its folder and last component; "." and ".."
// are resolved by the text, as the Windows shell does.
struct SplitPath {
    // The cleaned absolute path as text, for comparisons and for Qt calls.
    QString path;
    // This and `name` are bytes in the file system's encoding, ready for the system calls.
    QByteArray parent;
    QByteArray name;
};

bool splitPath(const QString &input, SplitPath &out)
{
    // A relative path is refused and not completed from the current folder, so the result does not
    // depend on where the program was started.
    if (!QDir::isAbsolutePath(input))
        return false;
    out.path = QDir::cleanPath(input);
    // The root has no name inside a parent folder, so it cannot be split.
    if (out.path == QLatin1String("/"))
        return false;
    // Cleaning has removed any trailing slash, so the name is not empty: "/a/b/../c/" gives the
    // folder "/a" and the name "c". For "/c" the slash is at 0 and the folder must be "/", not
    // empty text.
    const qsizetype slash = out.path.lastIndexOf(u'/');
    out.parent = QFile::encodeName(slash == 0 ? QStringLiteral("/") : out.path.left(slash));
    out.name = QFile::encodeName(out.path.mid(slash + 1));
    return true;
}

// The item a deletion names, with its folder open and both looked at without
// following a link.
struct DeletionTarget {
    SplitPath path;
    // Stays open as long as the target lives, since the name is looked up in it again for the
    // removal.
    FdGuard parent;
    // Supplies the device number against which mount points are told apart.
    struct stat parentSt;
    struct stat st;
};

// 0, or why `source` cannot be deleted: not there, not absolute, or the root
// or a mount point (its file system is not ours to empty).
int openDeletionTarget(const QString &source, const Run &run, DeletionTarget &target)
{
    // splitPath refuses the root and relative paths alike; the cleaned text separates them:
    // "/a/.." gives AccessDenied, "a/b" InvalidParameter.
    if (!splitPath(source, target.path))
        return QDir::cleanPath(source) == QLatin1String("/") ? ShellError::AccessDenied
                                                              : ShellError::InvalidParameter;
    // Links in the folder part are followed here; only the last component is taken as it stands.
    target.parent.reset(::open(target.path.parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A missing folder becomes PathNotFound, which leaves FileNotFound to mean that the item
    // itself is missing.
    if (!target.parent.valid())
        return errorFromErrno(errno) == ShellError::FileNotFound ? ShellError::PathNotFound
                                                                 : errorFromErrno(errno);
    const char *name = target.path.name.constData();
    if (::fstat(target.parent.get(), &target.parentSt) != 0
        || ::fstatat(target.parent.get(), name, &target.st, AT_SYMLINK_NOFOLLOW) != 0)
        return errorFromErrno(errno);
    if (S_ISDIR(target.st.st_mode)
        && (run.isRoot(target.st) || IsMountRoot(target.parent.get(), name, target.st, target.parentSt.st_dev)))
        return ShellError::AccessDenied;
    return 0;
}

int deletePath(const QString &source, unsigned flags)
{
    Run run;
    run.earlyFailure = flags & ShellOp::EarlyFailure;
    DeletionTarget target;
    // This check stands before the trash branch too, so the root and mount points are refused
    // there as well.
    if (const int error = openDeletionTarget(source, run, target))
        return error;

    if (flags & ShellOp::AllowUndo) {
        // The trash keeps the item whole, links included, so it can be restored.
        // Qt finds no home trash while the data folder is missing, as on a fresh account.
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
        QFile item(target.path.path);
        // moveToTrash only says yes or no, so one number covers its failures. The item is not
        // deleted for good instead: the caller asked for a deletion that can be undone.
        return item.moveToTrash() ? 0 : ShellError::AccessDenied;
    }
    run.removeAt(target.parent.get(), target.path.name.constData(), target.parentSt.st_dev);
    return run.error;
}

// Copies or moves `source` to the full path `target`.
int copyOrMove(const QString &source, const QString &target, unsigned flags, bool move)
{
    SplitPath src, dst;
    if (!splitPath(source, src) || !splitPath(target, dst))
        return ShellError::InvalidParameter;
    // The added slash keeps siblings apart: "/a/bc" does not lie inside "/a/b".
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
    // NoConfirmation doubles as the permission to overwrite, as nobody is asked here.
    const bool overwrite = flags & ShellOp::NoConfirmation;
    if (dstExists && !overwrite)
        return ShellError::AlreadyExists;
    // Through links the target may still lie inside the source.
    const QString realSource = QFileInfo(src.path).canonicalFilePath();
    // The target's folder is resolved and not the target, which may not exist yet.
    const QString realTargetDir = QFileInfo(QFile::decodeName(dst.parent)).canonicalFilePath();
    // An empty `realSource` has to be excluded: the prefix would shrink to "/" and match every
    // absolute folder.
    if (S_ISDIR(st.st_mode) && !realSource.isEmpty()
        && (realTargetDir == realSource || realTargetDir.startsWith(realSource + u'/')))
        return ShellError::InvalidParameter;

    // A rename is tried when the target is free or when neither side is a folder; it then replaces
    // the old item in one step. With a folder on either side, copyAt decides between merging and
    // refusing.
    if (move && (!dstExists || (!S_ISDIR(st.st_mode) && !S_ISDIR(dstSt.st_mode)))) {
        if (::renameat(srcParent.get(), src.name.constData(), dstParent.get(), dst.name.constData()) == 0)
            return 0;
        // EXDEV means that the two places are on different file systems, which a rename cannot
        // cross; copying and deleting take over. Other errors are final.
        if (errno != EXDEV)
            return errorFromErrno(errno);
    }
    Run run;
    run.earlyFailure = flags & ShellOp::EarlyFailure;
    run.overwrite = overwrite;
    copyAt(srcParent.get(), src.name.constData(), dstParent.get(), dst.name.constData(), run);
    // The source is removed only after a copy without a single failure; otherwise it stays whole.
    if (move && run.error == 0)
        run.removeAt(srcParent.get(), src.name.constData(), st.st_dev);
    return run.error;
}

QString lastComponent(const QString &path)
{
    // Without cleaning, "/a/b/" would give an empty name instead of "b".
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
        // An empty path tells the callers that the folder is unknown.
        if (!QFileInfo(path).isDir())
            path.clear();
        break;
    default:
        break;
    }
    // The size test keeps a lone "/" from being cut down to empty text, which would mean
    // "unknown".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

int ReadShellLink(const QString &linkFile, QString &target, QString &arguments,
                  QString &workingDir, QString &description, bool &runAsAdmin)
{
    // The outputs are cleared before any test, so a failed call leaves nothing behind from an
    // earlier one.
    target.clear();
    arguments.clear();
    workingDir.clear();
    description.clear();
    runAsAdmin = false;
    const QFileInfo info(linkFile);
    // exists() follows links, so isSymLink() has to be asked first: a link whose target is gone is
    // still read as a link.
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
    // This also drops EarlyFailure (0x100000), so an operation started here goes on past single
    // failures.
    flags &= 0xFFFFu;
    if (operation == ShellOp::Delete)
        return deletePath(source, flags);
    if (destination.isEmpty())
        return ShellError::InvalidParameter;
    QString target = destination;
    // An existing folder takes the source in: "/a/x" to "/b" becomes "/b/x". A link to a folder is
    // not entered but is itself the target. With NoConfirmMkDir missing parent folders are made
    // first, though not for a relative destination, which copyOrMove refuses anyway.
    if (QFileInfo(destination).isDir() && !QFileInfo(destination).isSymLink())
        target = QDir::cleanPath(destination) + u'/' + lastComponent(source);
    else if ((flags & ShellOp::NoConfirmMkDir) && QDir::isAbsolutePath(destination))
        QDir().mkpath(QFileInfo(QDir::cleanPath(destination)).path());
    return copyOrMove(source, target, flags, operation == ShellOp::Move);
}

void DeleteTree(const QString &base, const QString &sub, bool deleteBase, TDeleteCounters &counters)
{
    const QString path = sub.isEmpty() ? base : DirWithDelimiter(base) + sub;
    // Early failure stays off, so the counters cover the whole tree and not just the part before
    // the first failure.
    Run run;
    run.counters = &counters;
    DeletionTarget target;
    if (const int error = openDeletionTarget(path, run, target)) {
        // Nothing there is nothing to do; anything else was refused.
        if (error != ShellError::FileNotFound && error != ShellError::PathNotFound)
            ++counters.failures;
        return;
    }
    // The folder itself stays only when it is the base; with a `sub` the chosen item goes whatever
    // `deleteBase` says.
    const bool keepFolder = sub.isEmpty() && !deleteBase;
    const char *name = target.path.name.constData();
    // The link is dealt with by itself and what it leads to is not touched. When the base is to
    // stay, a link in its place stays too.
    if (S_ISLNK(target.st.st_mode)) {
        if (!keepFolder)
            run.removeAt(target.parent.get(), name, target.parentSt.st_dev);
        return;
    }
    if (!S_ISDIR(target.st.st_mode))
        return;
    if (!keepFolder) {
        run.removeAt(target.parent.get(), name, target.parentSt.st_dev);
        return;
    }
    // Removing by name would take the folder along, so it is opened here and only its entries are
    // removed.
    const FdGuard dir(base::OpenDirForRemoval(target.parent.get(), name, target.st));
    if (!dir.valid())
        return run.failErrno();
    run.removeEntries(dir.get(), target.st.st_dev);
}

int FileOperationEx(QObject *owner, const QString &source, const QString &destination,
                    unsigned flags, int operation)
{
    Q_UNUSED(owner);
    // The flags pass unmasked, so EarlyFailure works here. ShellStatus turns the positive number
    // into a negative status: FileNotFound, 2, becomes 0x80070002.
    if (operation == ShellOp::Delete)
        return ShellStatus(deletePath(source, flags));
    if (destination.isEmpty())
        return ShellStatus(ShellError::InvalidParameter);
    // A destination ending in a delimiter names only the folder: the item keeps its name.
    const QString target = destination.endsWith(u'/') ? destination + lastComponent(source) : destination;
    return ShellStatus(copyOrMove(source, target, flags, operation != ShellOp::Copy));
}
