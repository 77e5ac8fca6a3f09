// Writes into the destination directory without ever leaving it: every
// directory below it is opened with O_NOFOLLOW, so a symbolic link planted
// inside the destination is refused rather than followed. A file gets its
// name only once it is whole: it is written unnamed (O_TMPFILE) and linked
// into place, so nothing partial is ever seen, not even after a SIGKILL.
// Names are bytes (they need not be UTF-8).
#pragma once

#include "engines/UnpackEngine.h"
#include "placement/Placement.h"

#include "base/FdGuard.h"

#include <optional>
#include <string>
#include <unordered_map>

// A file being written: unnamed, or (where the file system has no unnamed
// files) named in the staging folder. Closed, and removed when named, unless
// placed.
class PendingFile {
public:
    PendingFile() = default;
    PendingFile(PendingFile &&) = default;
    PendingFile &operator=(PendingFile &&other);
    ~PendingFile();

    int fd() const { return m_fd.get(); }
    bool valid() const { return m_fd.valid(); }

private:
    friend class SafeDestination;
    FdGuard m_fd;
    int m_dirFd = -1;         // the staging folder holding `m_name`, when named
    std::string m_name;
};

class SafeDestination {
public:
    SafeDestination() = default;
    ~SafeDestination();
    SafeDestination(const SafeDestination &) = delete;
    SafeDestination &operator=(const SafeDestination &) = delete;

    // Creates the directory when missing and opens it. Staging folders that
    // earlier runs left (killed without a chance to clean up) and that no
    // running one owns are removed.
    bool open(const std::string &directory, std::string *error);
    const std::string &directory() const { return m_directory; }
    // True when the directory was missing or empty: nothing can be in the way.
    bool startedEmpty() const { return m_startedEmpty; }
    // True when something (a link too) is at the relative target.
    bool holds(const PathComponents &components) const;
    // Removes the directory again when open() created it and it is still empty.
    void discardIfCreated();

    // A private, empty directory inside the destination (same file system, so
    // finished files can be renamed into place), locked for this run and
    // removed by the destructor.
    std::string makeStagingDir(std::string *error);

    // A new file for an entry's data.
    PendingFile createFile(std::string *error);

    enum Outcome { Placed, Replaced, Exists, Failed };
    // Gives `file` its modification time and its name. Without `overwrite` an
    // existing target is kept. The file is consumed when placed.
    Outcome place(const PathComponents &components, PendingFile &file, const std::optional<FileTime> &time,
        bool overwrite, std::string *reason);
    // The same for a complete file in the staging folder (innoextract's).
    Outcome placeStaged(const PathComponents &components, const std::string &sourceFile, bool overwrite,
        std::string *reason);
    // Moves a whole folder to a new top-level name; an existing name is kept.
    Outcome placeFolder(const std::string &name, const std::string &sourceDir, std::string *reason);

    // Staging folders of runs that ended without removing theirs; what open()
    // removes. Also used by a test run: none is used by a live run.
    static void RemoveAbandonedStaging(int directoryFd);

private:
    int openDirs(const PathComponents &components, size_t count, std::string *reason);
    Outcome linkInto(int dirFd, const std::string &name, PendingFile &file, bool overwrite, std::string *reason,
        bool *crossDevice = nullptr);
    Outcome copyInto(int dirFd, const std::string &name, int sourceFd, const std::optional<FileTime> &time,
        bool overwrite, std::string *reason);
    void removeStaging();

    std::string m_directory;
    std::string m_staging;
    FdGuard m_fd;
    FdGuard m_stagingFd; // also holds the lock that tells other runs it is in use
    bool m_created = false;
    bool m_startedEmpty = false;
    bool m_unnamedFiles = true; // the file system takes O_TMPFILE
    int m_tempNumber = 0;
    // Folders below the destination already opened without following links,
    // by relative path; a few, whatever the installer names.
    static constexpr size_t MaxCachedFolders = 32;
    std::unordered_map<std::string, FdGuard> m_dirFds;
};
