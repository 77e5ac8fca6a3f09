/*
 * Puts finished files under their final names below one destination folder, reaching the targets
 * through open folder descriptors. open() must succeed first; createFile() then hands out an
 * unnamed file, or a numbered one in the staging folder where unnamed files are not supported, and
 * place() sets its time and links or renames it to its target. openDirs() creates and caches the
 * parent folders, while linkInto() and copyInto() deal with names already taken and with targets
 * on another file system. The staging folder is made on first need, and the lock on its descriptor
 * tells other runs to leave it alone.
 */
#include "placement/SafeDestination.h"

#include "base/FileCopy.h"
#include "base/StringUtils.h"
#include "base/ToolText.h"
#include "base/TreeRemoval.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Shared by makeStagingDir(), which appends six random characters, and RemoveAbandonedStaging(),
// which deletes by this prefix. After a change, folders left under the old prefix are no longer
// recognised.
constexpr std::string_view StagingPrefix = ".innounp-";

std::string CurrentDirectory()
{
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("/");
}

// An absolute path with "." and ".." resolved by the text and no doubled or
// trailing "/".
std::string CleanPath(const std::string &path)
{
    // The views point into `path`, so it must stay unchanged until the result is built.
    // "/a/./b//../c/" leaves the parts a and c and gives "/a/c"; a ".." with nothing before it is
    // dropped, so "/../x" gives "/x".
    std::vector<std::string_view> parts;
    std::string_view rest(path);
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    std::string clean;
    for (const std::string_view part : parts) {
        clean += '/';
        clean += part;
    }
    return clean.empty() ? std::string("/") : clean;
}

// Missing, or a directory holding nothing.
bool MissingOrEmpty(const std::string &directory, bool *missing)
{
    // errno is tested straight after opendir(), before another call can change it. Any failure
    // except a missing folder, such as a plain file or no read permission, counts as neither
    // missing nor empty.
    DIR *listing = ::opendir(directory.c_str());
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

bool MakePath(const std::string &directory)
{
    // Creates one prefix after the other: "/a/b" gives "/a", then "/a/b", where find() returns
    // npos and substr() takes the whole string. The search begins at 1 to skip the leading "/", so
    // the path must be absolute, as CleanPath() returns it.
    for (size_t slash = directory.find('/', 1);; slash = directory.find('/', slash + 1)) {
        const std::string part = directory.substr(0, slash);
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    // EEXIST is accepted above for plain files and links too, so only this check shows that the
    // last name leads to a folder.
    struct stat info;
    return ::stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Links an open unnamed file to `name` in `dirFd`. AT_EMPTY_PATH needs a
// capability many users lack; the descriptor's /proc path does not.
int LinkFd(int fd, int dirFd, const char *name)
{
    // Kept for the whole process: after one refusal later calls go straight to the /proc path.
    static bool emptyPathWorks = true;
    if (emptyPathWorks) {
        if (::linkat(fd, "", dirFd, name, AT_EMPTY_PATH) == 0)
            return 0;
        // The lacking capability is reported as ENOENT, so that code leads to the second way
        // instead of a failure. Other errors, EEXIST and EXDEV above all, must reach linkInto() in
        // errno, because it branches on them.
        if (errno != ENOENT && errno != EPERM)
            return -1;
        emptyPathWorks = false;
    }
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    // The /proc entry is itself a symbolic link; without AT_SYMLINK_FOLLOW the call would try to
    // link that entry and not the open file.
    return ::linkat(AT_FDCWD, path, dirFd, name, AT_SYMLINK_FOLLOW);
}

void SetTime(int fd, const std::optional<FileTime> &time)
{
    if (!time)
        return;
    // UTIME_OMIT leaves the access time as it is. The result is not checked, so a refused time
    // does not keep a file from being placed.
    const struct timespec times[2] = { { 0, UTIME_OMIT }, { time_t(time->seconds), long(time->nanoseconds) } };
    ::futimens(fd, times);
}

// Removes what is inside an open folder and then the folder itself.
void RemoveFolder(int parentFd, const char *name, int fd)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return;
    // The unlinkat() at the end removes only an empty folder, so anything that could not be
    // deleted keeps the folder in place.
    base::TreeRemoval removal;
    removal.removeEntries(fd, info.st_dev);
    ::unlinkat(parentFd, name, AT_REMOVEDIR);
}

} // namespace

PendingFile &PendingFile::operator=(PendingFile &&other)
{
    if (this != &other) {
        this->~PendingFile();
        m_fd = std::move(other.m_fd);
        m_dirFd = other.m_dirFd;
        m_name = std::move(other.m_name);
        // A moved-from string has an unspecified value; clearing it makes sure the source no
        // longer names a file it has given away.
        other.m_name.clear();
    }
    return *this;
}

PendingFile::~PendingFile()
{
    // An unnamed file vanishes when its descriptor closes, but a named one has to be unlinked.
    // place() clears both members after a rename, so nothing is removed then.
    if (m_fd.valid() && !m_name.empty())
        ::unlinkat(m_dirFd, m_name.c_str(), 0);
    m_fd.reset();
    m_name.clear();
}

SafeDestination::~SafeDestination()
{
    // removeStaging() works relative to m_fd, so it has to run here, before the member destructors
    // close that descriptor.
    m_dirFds.clear();
    removeStaging();
}

void SafeDestination::discardIfCreated()
{
    // rmdir() takes only an empty folder, so the staging folder has to go first. A single placed
    // file makes rmdir() fail and the destination stays.
    removeStaging();
    if (m_created)
        ::rmdir(m_directory.c_str());
}

bool SafeDestination::open(const std::string &directory, std::string *error)
{
    m_directory = CleanPath(!directory.empty() && directory[0] == '/' ? directory
                                                                      : CurrentDirectory() + '/' + directory);
    // Has to run before MakePath(), after which a missing folder would look like an empty one and
    // discardIfCreated() would do nothing.
    m_startedEmpty = MissingOrEmpty(m_directory, &m_created);
    if (!MakePath(m_directory)) {
        *error = FormatText(Tr("Cannot create the destination directory \"%1$s\": %2$s"),
            { m_directory, base::ErrnoText(errno) });
        return false;
    }
    // The destination itself is the user's choice and may be reached through
    // links; only what lies below it is guarded.
    m_fd.reset(::open(m_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_fd.valid()) {
        *error = FormatText(Tr("Cannot open the destination directory \"%1$s\": %2$s"),
            { m_directory, base::ErrnoText(errno) });
        return false;
    }
    // A folder that was missing or empty cannot hold staging folders of earlier runs.
    if (!m_startedEmpty)
        RemoveAbandonedStaging(m_fd.get());
    return true;
}

void SafeDestination::RemoveAbandonedStaging(int directoryFd)
{
    // closedir() closes the descriptor it was given, so the listing works on a duplicate and the
    // caller's stays open. The duplicate shares its read position with the original, hence the
    // rewind.
    FdGuard listingFd(::fcntl(directoryFd, F_DUPFD_CLOEXEC, 0));
    DIR *listing = listingFd.valid() ? ::fdopendir(listingFd.get()) : nullptr;
    if (!listing)
        return;
    // The listing owns the descriptor from here; a guard still holding it would close it a second
    // time.
    listingFd.release();
    ::rewinddir(listing);
    // Names are gathered first and removed after the listing is closed, so no folder is deleted
    // while readdir() walks over them.
    std::vector<std::string> abandoned;
    while (const dirent *entry = ::readdir(listing)) {
        // Some file systems report no type; such names pass here, and O_DIRECTORY below turns away
        // what is not a folder.
        if (std::string_view(entry->d_name).substr(0, StagingPrefix.size()) == StagingPrefix
            && (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN))
            abandoned.emplace_back(entry->d_name);
    }
    ::closedir(listing);
    for (const std::string &name : abandoned) {
        // The lock lasts until `fd` closes at the end of the round, so it covers the whole
        // removal. LOCK_NB skips a folder in use instead of waiting for its run to end, and
        // O_NOFOLLOW refuses a link that carries the prefix.
        const FdGuard fd(::openat(directoryFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // Its run holds the lock for as long as it lives.
        if (!fd.valid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        RemoveFolder(directoryFd, name.c_str(), fd.get());
    }
}

std::string SafeDestination::makeStagingDir(std::string *error)
{
    // There is one staging folder per object; later calls return the same path for as long as the
    // locked descriptor is open.
    if (m_stagingFd.valid())
        return m_staging;
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::string name = m_directory + '/' + std::string(StagingPrefix) + "XXXXXX";
        if (!::mkdtemp(name.data())) {
            *error = FormatText(
                Tr("Cannot create a work folder in \"%1$s\": %2$s"), { m_directory, base::ErrnoText(errno) });
            return std::string();
        }
        FdGuard fd(::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd.valid())
            continue;
        // Another run may have taken it for abandoned before the lock was
        // ours; it is then gone, and a new one is made.
        struct stat info;
        // Waits for the lock instead of using LOCK_NB, as a run that is just removing the folder
        // holds it only briefly. The link count is read after the lock is ours: 0 means the folder
        // was removed meanwhile.
        if (::flock(fd.get(), LOCK_EX) != 0 || ::fstat(fd.get(), &info) != 0 || info.st_nlink == 0)
            continue;
        m_staging = name;
        m_stagingFd = std::move(fd);
        return m_staging;
    }
    *error = FormatText(Tr("Cannot create a work folder in \"%s\""), { m_directory });
    return std::string();
}

void SafeDestination::removeStaging()
{
    if (!m_stagingFd.valid())
        return;
    // m_staging is an absolute path. With the destination open only its last part is used,
    // relative to m_fd; the full path serves when there is no descriptor.
    const std::string name = m_staging.substr(m_staging.rfind('/') + 1);
    RemoveFolder(m_fd.valid() ? m_fd.get() : AT_FDCWD, m_fd.valid() ? name.c_str() : m_staging.c_str(),
        m_stagingFd.get());
    m_stagingFd.reset();
    m_staging.clear();
}

// Also false before open() has succeeded and for an empty target. A dangling link counts, as the
// last name is not followed.
bool SafeDestination::holds(const PathComponents &components) const
{
    struct stat info;
    return m_fd.valid() && !components.empty()
        && ::fstatat(m_fd.get(), JoinPath(components).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

PendingFile SafeDestination::createFile(std::string *error)
{
    PendingFile file;
    if (m_unnamedFiles) {
        // O_EXCL must stay out of these flags: together with O_TMPFILE it would forbid giving the
        // file a name later.
        file.m_fd.reset(::openat(m_fd.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0644));
        if (file.m_fd.valid())
            return file;
        // Kernels and file systems without unnamed files.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            *error = base::ErrnoText(errno);
            return file;
        }
        // Remembered, so later files go straight to the staging folder without trying again.
        m_unnamedFiles = false;
    }
    if (makeStagingDir(error).empty())
        return file;
    // The counter is shared with the "r" names in linkInto() and is not reset, so no name comes up
    // twice in the staging folder.
    const std::string name = "f" + std::to_string(++m_tempNumber);
    file.m_fd.reset(
        ::openat(m_stagingFd.get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file.m_fd.valid()) {
        *error = base::ErrnoText(errno);
        return file;
    }
    // Borrowed from m_stagingFd: a named file must be placed or destroyed before this object,
    // whose destructor closes that descriptor.
    file.m_dirFd = m_stagingFd.get();
    file.m_name = name;
    return file;
}

int SafeDestination::openDirs(const PathComponents &components, size_t count, std::string *reason)
{
    // Returns a borrowed descriptor: the destination itself or a cached
    // folder. Only the folders files land in are kept open, and only a few
    // of them: an installer may name any number of folders, and their depth
    // is bounded by the length of a path alone.
    if (count == 0)
        return m_fd.get();
    // For the folders a, b and c the path is "a/b/c" and `ends` holds 1, 3 and 5, so the first
    // ends[1] = 3 characters are the cache key "a/b".
    std::vector<size_t> ends; // where each prefix of the relative path ends
    std::string path;
    for (size_t i = 0; i < count; ++i) {
        if (i)
            path += '/';
        path += components[i];
        ends.push_back(path.size());
    }
    const auto cached = m_dirFds.find(path);
    if (cached != m_dirFds.end())
        return cached->second.get();
    // Walks down from the deepest cached folder, holding one descriptor at a time.
    size_t start = count;
    // `start` becomes the number of leading folders the cache already covers. The full path was
    // looked up above without success, so `start` ends below `count`, and the walk opens at least
    // one folder before `current` is stored.
    int parent = m_fd.get();
    while (start > 0) {
        const auto found = m_dirFds.find(path.substr(0, ends[start - 1]));
        if (found != m_dirFds.end()) {
            parent = found->second.get();
            break;
        }
        --start;
    }
    FdGuard current;
    for (size_t i = start; i < count; ++i) {
        const int at = current.valid() ? current.get() : parent;
        const std::string &dir = components[i];
        // EEXIST is accepted whatever holds the name, even a file or a link; the openat() below
        // decides whether it is a real folder.
        if (::mkdirat(at, dir.c_str(), 0777) != 0 && errno != EEXIST) {
            *reason = FormatText(Tr("cannot create folder \"%1$s\": %2$s"), { dir, base::ErrnoText(errno) });
            return -1;
        }
        FdGuard next(::openat(at, dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) {
            // Copied at once, before building the message can change errno. A refused link can
            // show up as either of the two codes tested next.
            const int openError = errno;
            *reason = openError == ELOOP || openError == ENOTDIR
                ? FormatText(Tr("\"%s\" is a symbolic link or not a folder; not followed"), { dir })
                : FormatText(Tr("cannot open folder \"%1$s\": %2$s"), { dir, base::ErrnoText(openError) });
            return -1;
        }
        current = std::move(next);
    }
    // Emptied only after the walk, because `parent` may be one of the cached descriptors. This
    // closes every descriptor handed out from the cache earlier, so a caller must not keep one
    // across another openDirs() call.
    if (m_dirFds.size() >= MaxCachedFolders)
        m_dirFds.clear();
    const int fd = current.get();
    m_dirFds.emplace(path, std::move(current));
    return fd;
}

SafeDestination::Outcome SafeDestination::placeFolder(const std::string &name, const std::string &sourceDir,
    std::string *reason)
{
    if (!m_fd.valid() || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        *reason = Tr("no destination");
        return Failed;
    }
    // RENAME_NOREPLACE makes the check for an existing name and the move one step. Folders are not
    // copied: a source on another file system ends as Failed.
    if (::renameat2(AT_FDCWD, sourceDir.c_str(), m_fd.get(), name.c_str(), RENAME_NOREPLACE) == 0)
        return Placed;
    if (errno == EEXIST || errno == ENOTEMPTY)
        return Exists;
    *reason = base::ErrnoText(errno);
    return Failed;
}

SafeDestination::Outcome SafeDestination::linkInto(int dirFd, const std::string &name, PendingFile &file,
    bool overwrite, std::string *reason, bool *crossDevice)
{
    const auto failed = [reason](int error) {
        *reason = base::ErrnoText(error);
        return Failed;
    };
    if (LinkFd(file.fd(), dirFd, name.c_str()) == 0) {
        // The file has its name now; closing the descriptor marks it consumed, as valid() turns
        // false.
        file.m_fd.reset();
        return Placed;
    }
    // Only place() passes this pointer and answers with a copy. copyInto() passes none, so a
    // second EXDEV is a plain failure and not another round of copying.
    if (errno == EXDEV && crossDevice)
        *crossDevice = true;
    if (errno != EEXIST)
        return failed(errno);
    struct stat existing;
    // A link to a folder is not followed here, so it is treated like a file and not like a folder
    // in the way.
    if (::fstatat(dirFd, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(existing.st_mode)) {
        *reason = Tr("a folder of that name is in the way");
        return Failed;
    }
    if (!overwrite)
        return Exists;
    // Linked under a private name first, then renamed over the old file (a
    // link there is replaced, never written through).
    std::string error;
    if (makeStagingDir(&error).empty()) {
        *reason = error;
        return Failed;
    }
    // linkat() cannot replace an existing name, while renameat() does so in one step; hence the
    // detour over a second name.
    const std::string temp = "r" + std::to_string(++m_tempNumber);
    if (LinkFd(file.fd(), m_stagingFd.get(), temp.c_str()) != 0)
        return failed(errno);
    if (::renameat(m_stagingFd.get(), temp.c_str(), dirFd, name.c_str()) != 0) {
        const int renameError = errno;
        ::unlinkat(m_stagingFd.get(), temp.c_str(), 0);
        return failed(renameError);
    }
    file.m_fd.reset();
    return Replaced;
}

SafeDestination::Outcome SafeDestination::copyInto(int dirFd, const std::string &name, int sourceFd,
    const std::optional<FileTime> &time, bool overwrite, std::string *reason)
{
    // Another file system below the destination: a new file there, filled
    // from the finished one, then linked like any other.
    PendingFile copy;
    // Stays unnamed until linkInto(), so a copy that fails halfway vanishes when `copy` is
    // destroyed.
    copy.m_fd.reset(::openat(dirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0644));
    if (!copy.valid()) {
        *reason = base::ErrnoText(errno);
        return Failed;
    }
    // Earlier writing may have left the position anywhere, and the copy has to begin at byte 0.
    if (::lseek(sourceFd, 0, SEEK_SET) != 0) {
        *reason = base::ErrnoText(errno);
        return Failed;
    }
    if (const int error = CopyFileData(sourceFd, copy.fd())) {
        *reason = base::ErrnoText(error);
        return Failed;
    }
    SetTime(copy.fd(), time);
    return linkInto(dirFd, name, copy, overwrite, reason);
}

SafeDestination::Outcome SafeDestination::place(const PathComponents &components, PendingFile &file,
    const std::optional<FileTime> &time, bool overwrite, std::string *reason)
{
    if (!m_fd.valid() || components.empty() || !file.valid()) {
        *reason = Tr("no destination");
        return Failed;
    }
    // All components but the last are folders: for docs/en/a.txt this opens docs/en and leaves
    // a.txt as the name. With a single component it is the destination itself.
    const int dirFd = openDirs(components, components.size() - 1, reason);
    if (dirFd < 0)
        return Failed;
    const std::string &name = components.back();
    SetTime(file.fd(), time);
    if (file.m_name.empty()) {
        bool crossDevice = false;
        const Outcome outcome = linkInto(dirFd, name, file, overwrite, reason, &crossDevice);
        if (!crossDevice)
            return outcome;
        // The failed link left `file` untouched, so its data is still there to copy. It is
        // consumed only when the copy got its name; after Exists or Failed the caller still holds
        // it.
        const Outcome copied = copyInto(dirFd, name, file.fd(), time, overwrite, reason);
        if (copied == Placed || copied == Replaced)
            file.m_fd.reset();
        return copied;
    }
    // A named file in the staging folder.
    const unsigned flags = overwrite ? 0 : RENAME_NOREPLACE;
    struct stat existing;
    // Looked up only when overwriting, to refuse a folder and to tell Replaced from Placed.
    // Otherwise the rename itself reports an existing name as EEXIST.
    const bool exists = overwrite && ::fstatat(dirFd, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        *reason = Tr("a folder of that name is in the way");
        return Failed;
    }
    if (::renameat2(file.m_dirFd, file.m_name.c_str(), dirFd, name.c_str(), flags) == 0) {
        file.m_name.clear();
        file.m_fd.reset();
        return exists ? Replaced : Placed;
    }
    if (errno == EEXIST) {
        if (::fstatat(dirFd, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(existing.st_mode)) {
            *reason = Tr("a folder of that name is in the way");
            return Failed;
        }
        return Exists;
    }
    if (errno != EXDEV) {
        *reason = base::ErrnoText(errno);
        return Failed;
    }
    const Outcome copied = copyInto(dirFd, name, file.fd(), time, overwrite, reason);
    return copied;
}

SafeDestination::Outcome SafeDestination::placeStaged(const PathComponents &components,
    const std::string &sourceFile, bool overwrite, std::string *reason)
{
    if (!m_fd.valid() || components.empty()) {
        *reason = Tr("no destination");
        return Failed;
    }
    const int dirFd = openDirs(components, components.size() - 1, reason);
    if (dirFd < 0)
        return Failed;
    const std::string &name = components.back();
    struct stat existing;
    const bool exists = ::fstatat(dirFd, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists) {
        if (S_ISDIR(existing.st_mode)) {
            *reason = Tr("a folder of that name is in the way");
            return Failed;
        }
        if (!overwrite)
            return Exists;
    }
    // rename() replaces a link at the target itself and never writes through it.
    // Without overwrite, RENAME_NOREPLACE also keeps a file that appeared
    // after the check above.
    const unsigned flags = overwrite ? 0 : RENAME_NOREPLACE;
    if (::renameat2(AT_FDCWD, sourceFile.c_str(), dirFd, name.c_str(), flags) == 0)
        return exists ? Replaced : Placed;
    if (errno == EEXIST && !overwrite)
        return Exists;
    if (errno != EXDEV) {
        *reason = base::ErrnoText(errno);
        return Failed;
    }
    const FdGuard in(::open(sourceFile.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat source;
    if (!in.valid() || ::fstat(in.get(), &source) != 0) {
        *reason = base::ErrnoText(errno);
        return Failed;
    }
    // A rename would have kept the source's time; a copy has to be given it.
    const FileTime time { int64_t(source.st_mtim.tv_sec), uint32_t(source.st_mtim.tv_nsec) };
    const Outcome copied = copyInto(dirFd, name, in.get(), time, overwrite, reason);
    // The source is deleted only once the copy has its name; with another outcome it stays where
    // it is.
    if (copied == Placed || copied == Replaced) {
        ::unlink(sourceFile.c_str());
        return exists ? Replaced : Placed;
    }
    return copied;
}
