#include "placement/SafeDestination.h"

#include "util/FileCopy.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

class FdGuard {
public:
    explicit FdGuard(int fd = -1) : m_fd(fd) { }
    ~FdGuard()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FdGuard(const FdGuard &) = delete;
    FdGuard &operator=(const FdGuard &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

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
        QDir().rmdir(m_directory);
}

bool SafeDestination::open(const QString &directory, QString *error)
{
    m_directory = QDir::cleanPath(QDir(directory).absolutePath());
    const QDir existing(m_directory);
    m_created = !existing.exists();
    m_startedEmpty = m_created || existing.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (!QDir().mkpath(m_directory)) {
        *error = QStringLiteral("Cannot create the destination directory \"%1\".").arg(m_directory);
        return false;
    }
    // The destination itself is the user's choice and may be reached through
    // links; only what lies below it is guarded.
    m_fd = ::open(QFile::encodeName(m_directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
    QByteArray name = QFile::encodeName(m_directory + QStringLiteral("/.innounp-XXXXXX"));
    if (!::mkdtemp(name.data())) {
        *error = QStringLiteral("Cannot create a work folder in \"%1\": %2").arg(m_directory, ErrnoText(errno));
        return QString();
    }
    m_staging = QFile::decodeName(name);
    return m_staging;
}

void SafeDestination::removeStaging()
{
    if (!m_staging.isEmpty())
        QDir(m_staging).removeRecursively();
    m_staging.clear();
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
        const QByteArray name = QFile::encodeName(dir);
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
    const QByteArray target = QFile::encodeName(name);
    if (::renameat2(AT_FDCWD, QFile::encodeName(sourceDir).constData(), m_fd, target.constData(), RENAME_NOREPLACE)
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

    const QByteArray name = QFile::encodeName(components.last());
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
    const QByteArray source = QFile::encodeName(sourceFile);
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
