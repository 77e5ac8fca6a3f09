/*
 * Gives innoextract a UTF-8 argument for a setup file or a folder. A path that is UTF-8 already is
 * returned as it is; otherwise ready() makes the private folder, linkTo() puts a symbolic link in
 * it, and m_linked remembers the link for the next call. When a step fails, the caller gets its
 * own path back. The links live as long as the object, so it must outlast the child process.
 */
#include "engines/innoextract/InnoextractPaths.h"

#include "base/FdGuard.h"
#include "base/RawNames.h"
#include "base/TreeRemoval.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A relative link target is resolved from the folder of the link, not from the working directory,
// so targets are made absolute first. When getcwd fails the path stays relative.
std::string Absolute(const std::string &path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd))
        return path;
    return std::string(cwd) + '/' + path;
}

bool EndsWithBin(const std::string &name)
{
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    for (char &c : tail)
        c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return tail == ".bin";
}

} // namespace

InnoextractPaths::~InnoextractPaths()
{
    if (m_dir.empty())
        return;
    // ready() puts a slash before the folder's name, so one is found. A slash at index 0 is kept,
    // as the parent is then the root itself.
    const size_t slash = m_dir.rfind('/');
    const FdGuard parent(::open(m_dir.substr(0, slash == 0 ? 1 : slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info;
    if (parent.valid() && ::fstat(parent.get(), &info) == 0)
        base::TreeRemoval().removeAt(parent.get(), m_dir.c_str() + slash + 1, info.st_dev);
}

bool InnoextractPaths::ready()
{
    if (!m_dir.empty())
        return true;
    const char *tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/innounp-XXXXXX";
    if (!::mkdtemp(name.data()))
        return false;
    // Set only after mkdtemp has made the folder and filled in the X's, so a failed attempt can be
    // repeated and the destructor has nothing to remove.
    m_dir = name;
    return true;
}

std::string InnoextractPaths::linkTo(const std::string &target, const std::string &name)
{
    const std::string link = m_dir + '/' + name;
    if (::symlink(target.c_str(), link.c_str()) != 0)
        return std::string();
    return link;
}

std::string InnoextractPaths::setupArgument(const std::string &setupPath)
{
    if (base::IsUtf8(setupPath))
        return setupPath;
    const auto known = m_linked.find(setupPath);
    if (known != m_linked.end())
        return known->second;
    if (!ready())
        return setupPath;
    const std::string absolute = Absolute(setupPath);
    const size_t slash = absolute.rfind('/');
    const std::string dir = absolute.substr(0, slash == 0 ? 1 : slash);
    const std::string fileName = absolute.substr(slash + 1);
    const size_t dot = fileName.rfind('.');
    const std::string stem = dot != std::string::npos && dot > 0 ? fileName.substr(0, dot) : fileName;
    const std::string extension = fileName.substr(stem.size());
    // Only the part that is not UTF-8 is replaced. A stem that is not becomes "setup", so its part
    // with the ending "-1.bin" must be linked as "setup-1.bin" to be found.
    const std::string newStem = base::IsUtf8(stem) ? stem : std::string("setup");
    const std::string link = linkTo(absolute, newStem + (base::IsUtf8(extension) ? extension : std::string(".exe")));
    if (link.empty())
        return setupPath;
    // innoextract looks for the parts beside the setup, named after its stem.
    if (DIR *listing = ::opendir(dir.c_str())) {
        const std::string prefix = stem + '-';
        while (const dirent *entry = ::readdir(listing)) {
            const std::string name(entry->d_name);
            if (name.compare(0, prefix.size(), prefix) != 0 || !EndsWithBin(name))
                continue;
            const std::string rest = name.substr(stem.size());
            if (base::IsUtf8(rest))
                linkTo(dir + '/' + name, newStem + rest);
        }
        ::closedir(listing);
    }
    // Without this entry a second call would try to make the same link again, fail because the
    // name is taken, and return the unusable path.
    m_linked.emplace(setupPath, link);
    return link;
}

std::string InnoextractPaths::folderArgument(const std::string &folder)
{
    if (base::IsUtf8(folder))
        return folder;
    const std::string target = Absolute(folder);
    const auto known = m_linked.find(target);
    if (known != m_linked.end())
        return known->second;
    if (!ready())
        return folder;
    const std::string link = linkTo(target, "folder-" + std::to_string(++m_folders));
    if (link.empty())
        return folder;
    m_linked.emplace(target, link);
    return link;
}
