/*
 * Deletes an entry, given by name below an open folder, depth first. removeAt and removeEntries
 * call one another: the first examines one entry and removes it, the second lists a folder and
 * passes its names back to the first. The walk holds directory descriptors rather than paths, so
 * renaming a parent meanwhile does not redirect it. Successes and errors go to a subclass through
 * the hooks.
 */
#include "base/TreeRemoval.h"

#include "base/FdGuard.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#ifndef STATX_ATTR_MOUNT_ROOT
#define STATX_ATTR_MOUNT_ROOT 0x00002000
#endif

namespace base {

bool ListEntries(int dirFd, std::vector<std::string> &names)
{
    // The duplicate shares its read position with dirFd, so dirFd should be freshly opened;
    // closedir() then closes the duplicate alone.
    FdGuard dupFd(::fcntl(dirFd, F_DUPFD_CLOEXEC, 0));
    if (!dupFd.valid())
        return false;
    DIR *dir = ::fdopendir(dupFd.get());
    if (!dir)
        return false;
    dupFd.release(); // the stream closes it now
    // readdir() returns null at the end and on an error alike; errno, cleared beforehand, tells
    // them apart.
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

int OpenDirForRemoval(int parentFd, const char *name, const struct stat &st)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(parentFd, name, flags);
    if (fd < 0 && errno == EACCES
        && ::fchmodat(parentFd, name, (st.st_mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW) == 0)
        fd = ::openat(parentFd, name, flags);
    // A folder can open and still lack owner write: mode 0500 becomes 0700 here, or its entries
    // could not be unlinked.
    if (fd >= 0 && (st.st_mode & S_IRWXU) != S_IRWXU)
        ::fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
    return fd;
}

bool IsMountRoot(int parentFd, const char *name, const struct stat &st, dev_t parentDev)
{
    if (st.st_dev != parentDev)
        return true;
    struct statx sx;
    // A bind mount of the same file system keeps the device number, so statx is asked as well. The
    // mask tells whether the attribute is supported; if not, the device comparison alone decides.
    if (statx(parentFd, name, AT_SYMLINK_NOFOLLOW, 0, &sx) == 0
        && (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
        return (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    return false;
}

TreeRemoval::TreeRemoval()
{
    struct stat st {};
    ::stat("/", &st);
    m_rootDev = st.st_dev;
    m_rootIno = st.st_ino;
}

bool TreeRemoval::isRoot(const struct stat &st) const
{
    return st.st_dev == m_rootDev && st.st_ino == m_rootIno;
}

bool TreeRemoval::removeEntries(int dirFd, dev_t dev)
{
    std::vector<std::string> names;
    if (!ListEntries(dirFd, names)) {
        failed(errno);
        return false;
    }
    bool filesGone = true;
    for (const std::string &entry : names) {
        // Left::Folder does not clear the flag: removing the parent is still tried, and its error
        // is reported too.
        if (removeAt(dirFd, entry.c_str(), dev) == Left::File)
            filesGone = false;
        if (stopped())
            return false;
    }
    return filesGone;
}

TreeRemoval::Left TreeRemoval::removeAt(int parentFd, const char *name, dev_t parentDev)
{
    struct stat st;
    if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        failed(errno);
        return Left::File;
    }
    if (!S_ISDIR(st.st_mode)) {
        // Links included: unlinkat removes the link, never its target.
        if (::unlinkat(parentFd, name, 0) != 0) {
            failed(errno);
            return Left::File;
        }
        removed(false);
        return Left::Nothing;
    }
    // Another file system mounted inside (or the root bound into the tree):
    // its contents are not part of this folder.
    if (isRoot(st) || IsMountRoot(parentFd, name, st, parentDev)) {
        failed(EBUSY);
        return Left::Folder;
    }
    FdGuard dir(OpenDirForRemoval(parentFd, name, st));
    if (!dir.valid()) {
        failed(errno);
        return Left::Folder;
    }
    if (!removeEntries(dir.get(), st.st_dev))
        return Left::Folder;
    if (::unlinkat(parentFd, name, AT_REMOVEDIR) != 0) {
        failed(errno);
        return Left::Folder;
    }
    removed(true);
    return Left::Nothing;
}

} // namespace base
