#include "placement/SafeDestination.h"

#include "base/FdGuard.h"
#include "base/FileCopy.h"
#include "util/RawNames.h"
#include "util/StringUtils.h"

#include <QDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Bytes(const QString &path) { return BytesOfName(path); }

QString CurrentDirectory()
{
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? NameFromBytes(QByteArray(buffer)) : QStringLiteral("/");
}

// Missing, or a directory holding nothing.
bool MissingOrEmpty(const QByteArray &directory, bool *missing)
{
    DIR *listing = ::opendir(directory.constData());
    *missing = !listing && errno == ENOENT;
    if (!listing)
        return *missing;
    bool empty = true;
    while (const dirent *entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    ::closedir(listing);
    return empty;
}

bool MakePath(const QByteArray &directory)
{
    for (qsizetype slash = directory.indexOf('/', 1); ; slash = directory.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? directory : directory.left(slash);
        if (::mkdir(part.constData(), 0777) != 0 && errno != EEXIST)
            return false;
        if (slash < 0)
            break;
    }
    struct stat info;
    return ::stat(directory.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

int RemoveOne(const char *path, const struct stat *, int, struct FTW *) { return ::remove(path); }

void RemoveTree(const QByteArray &path)
{
    // Depth first and without following links: a link inside goes, not its target.
    ::nftw(path.constData(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}

} // namespace

SafeDestination::~SafeDestination()
{
    removeStaging();
    for (int fd : std::as_const(m_dirFds))
        ::close(fd);
    if (m_fd >= 0)
        ::close(m_fd);
}

void SafeDestination::discardIfCreated()
{
    removeStaging();
    if (m_created)
        ::rmdir(Bytes(m_directory).constData());
}

bool SafeDestination::open(const QString &directory, QString *error)
{
    m_directory = QDir::cleanPath(directory.startsWith(QLatin1Char('/'))
            ? directory
            : CurrentDirectory() + QLatin1Char('/') + directory);
    const QByteArray bytes = Bytes(m_directory);
    m_startedEmpty = MissingOrEmpty(bytes, &m_created);
    if (!MakePath(bytes)) {
        *error = QStringLiteral("Cannot create the destination directory \"%1\": %2")
                     .arg(m_directory, ErrnoText(errno));
        return false;
    }
    // The destination itself is the user's choice and may be reached through
    // links; only what lies below it is guarded.
    m_fd = ::open(bytes.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0) {
        *error = QStringLiteral("Cannot open the destination directory \"%1\": %2").arg(m_directory, ErrnoText(errno));
        return false;
    }
    return true;
}

QString SafeDestination::makeStagingDir(QString *error)
{
    if (!m_staging.isEmpty())
        return m_staging;
    QByteArray name = Bytes(m_directory) + "/.innounp-XXXXXX";
    if (!::mkdtemp(name.data())) {
        *error = QStringLiteral("Cannot create a work folder in \"%1\": %2").arg(m_directory, ErrnoText(errno));
        return QString();
    }
    m_staging = NameFromBytes(name);
    return m_staging;
}

void SafeDestination::removeStaging()
{
    if (!m_staging.isEmpty())
        RemoveTree(Bytes(m_staging));
    m_staging.clear();
}

bool SafeDestination::holds(const QStringList &components) const
{
    struct stat info;
    return m_fd >= 0 && !components.isEmpty()
        && ::fstatat(m_fd, Bytes(components.join(QLatin1Char('/'))).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

int SafeDestination::openDirs(const QStringList &dirs, QString *reason)
{
    // Returns a borrowed descriptor: the destination itself or a cached folder.
    int fd = m_fd;
    QString path;
    for (const QString &dir : dirs) {
        path += (path.isEmpty() ? QString() : QStringLiteral("/")) + dir;
        const auto cached = m_dirFds.constFind(path);
        if (cached != m_dirFds.constEnd()) {
            fd = *cached;
            continue;
        }
        const QByteArray name = Bytes(dir);
        if (::mkdirat(fd, name.constData(), 0777) != 0 && errno != EEXIST) {
            *reason = QStringLiteral("cannot create folder \"%1\": %2").arg(dir, ErrnoText(errno));
            return -1;
        }
        const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            const int openError = errno;
            *reason = openError == ELOOP || openError == ENOTDIR
                ? QStringLiteral("\"%1\" is a symbolic link or not a folder; not followed").arg(dir)
                : QStringLiteral("cannot open folder \"%1\": %2").arg(dir, ErrnoText(openError));
            return -1;
        }
        m_dirFds.insert(path, next);
        fd = next;
    }
    return fd;
}

SafeDestination::Outcome SafeDestination::placeFolder(const QString &name, const QString &sourceDir, QString *reason)
{
    if (m_fd < 0 || name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".")
        || name == QLatin1String("..")) {
        *reason = QStringLiteral("no destination");
        return Failed;
    }
    const QByteArray target = Bytes(name);
    if (::renameat2(AT_FDCWD, Bytes(sourceDir).constData(), m_fd, target.constData(), RENAME_NOREPLACE)
        == 0)
        return Placed;
    if (errno == EEXIST || errno == ENOTEMPTY)
        return Exists;
    *reason = ErrnoText(errno);
    return Failed;
}

SafeDestination::Outcome SafeDestination::place(const QStringList &components, const QString &sourceFile,
    bool overwrite, QString *reason)
{
    if (m_fd < 0 || components.isEmpty()) {
        *reason = QStringLiteral("no destination");
        return Failed;
    }
    const int dirFd = openDirs(components.mid(0, components.size() - 1), reason);
    if (dirFd < 0)
        return Failed;

    const QByteArray name = Bytes(components.last());
    struct stat existing;
    const bool exists = ::fstatat(dirFd, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists) {
        if (S_ISDIR(existing.st_mode)) {
            *reason = QStringLiteral("a folder of that name is in the way");
            return Failed;
        }
        if (!overwrite)
            return Exists;
    }
    const QByteArray source = Bytes(sourceFile);
    // rename() replaces a link at the target itself and never writes through it.
    // Without overwrite, RENAME_NOREPLACE also keeps a file that appeared
    // after the check above.
    const unsigned flags = overwrite ? 0 : RENAME_NOREPLACE;
    if (::renameat2(AT_FDCWD, source.constData(), dirFd, name.constData(), flags) == 0)
        return exists ? Replaced : Placed;
    if (errno == EEXIST && !overwrite)
        return Exists;
    if (errno != EXDEV) {
        *reason = ErrnoText(errno);
        return Failed;
    }
    // Another file system below the destination: copy to a fresh name beside
    // the target, then rename over it.
    FdGuard in(::open(source.constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        *reason = ErrnoText(errno);
        return Failed;
    }
    const QByteArray temp = name.left(200) + ".innounp-part";
    FdGuard out(::openat(dirFd, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (out.get() < 0) {
        *reason = ErrnoText(errno);
        return Failed;
    }
    const int copyError = CopyFileData(in.get(), out.get());
    if (copyError || ::renameat(dirFd, temp.constData(), dirFd, name.constData()) != 0) {
        *reason = ErrnoText(copyError ? copyError : errno);
        ::unlinkat(dirFd, temp.constData(), 0);
        return Failed;
    }
    ::unlink(source.constData());
    return exists ? Replaced : Placed;
}
