// Removing a folder tree with the *at() calls: no symbolic link is followed
// out of it (a link goes as a link), and it stays on the folder's own file
// system (a mount point inside, or the root bound into it, is left alone and
// counts as a failure). The window's shell deletion and the unpack tool's
// staging folders both go this way.
#pragma once

#include <string>
#include <vector>

#include <sys/stat.h>

namespace base {

// Entry names of an open directory, without "." and ".."; the descriptor
// stays the caller's.
bool ListEntries(int dirFd, std::vector<std::string> &names);

// Opens a sub-folder without following a link and gives the owner full
// access to it, so that its entries can go (Windows ignores the read-only
// state of folders, and so does a deletion here).
int OpenDirForRemoval(int parentFd, const char *name, const struct stat &st);

bool IsMountRoot(int parentFd, const char *name, const struct stat &st, dev_t parentDev);

class TreeRemoval {
public:
    TreeRemoval();
    virtual ~TreeRemoval() = default;

    // What a removal left behind. A folder that still holds one of its files
    // is not tried; one that still holds a sub-folder is, and counts as a
    // failure.
    enum class Left { Nothing, File, Folder };
    Left removeAt(int parentFd, const char *name, dev_t parentDev);
    // Removes everything inside an open folder; false when a file of its own stayed.
    bool removeEntries(int dirFd, dev_t dev);
    // The file-system root, reached inside a tree through a bind mount.
    bool isRoot(const struct stat &st) const;

protected:
    // An errno value; EBUSY for a mount point or the root inside the tree.
    virtual void failed(int error) { (void)error; }
    virtual void removed(bool folder) { (void)folder; }
    // True to end the walk at once (after a failure, when the caller asks).
    virtual bool stopped() const { return false; }

private:
    dev_t m_rootDev = 0;
    ino_t m_rootIno = 0;
};

} // namespace base
