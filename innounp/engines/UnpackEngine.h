// What the tool needs from an engine that reads installers. The command line,
// mask matching, placement and output sit above this interface, so another
// engine can take the native reader's place (innoextract, for installers
// older than the reader's range; a fake one in the tests).
// Text is UTF-8 as the installer stores it; paths of files on disk are the
// exact bytes given, which need not be UTF-8.
#pragma once

#include "base/ToolText.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A moment as the file system keeps it.
struct FileTime {
    int64_t seconds = 0;      // since 1970-01-01 00:00 UTC
    uint32_t nanoseconds = 0;
};

struct SetupEntry {
    std::string path;               // as the installer stores it: "{app}\docs\a.txt"
    std::optional<uint64_t> size;   // none when unknown
    bool sizeExact = true;          // false when the engine gives a rounded size only
    std::string language;           // empty for every language
    bool encrypted = false;
    std::optional<FileTime> time;   // the modification time an installation gives it
    bool external = false;          // not inside the installer: listed, never extracted or tested
    // A default installation writes it: of several entries with one name, the
    // last such one is what Inno Setup leaves installed.
    bool installedByDefault = true;
    // Made by the engine from the headers (install_script.iss, embedded\...),
    // not stored as a file: nothing to decode, always complete.
    bool embedded = false;
    // Why its data cannot be right (a location that is not there, a size its
    // chunk cannot hold); listed, failed by -t and -x.
    std::string damage;

    // What machine-readable output adds (setDetailsWanted); empty or -1 where
    // the engine cannot tell.
    std::vector<std::string> components; // names in its Components expression, each once
    std::vector<std::string> tasks;
    std::vector<std::string> languages; // language names ("de"); `language` is the text shown
    std::string check;                  // the Check expression guarding it
    std::vector<std::string> flags;     // its [Files] flags in the compiler's words
    int location = -1;                  // index of its stored data; entries sharing a copy share it
    std::string checksumAlgorithm;      // "sha256", "sha1", "md5", "crc32"
    std::string checksum;               // the digest's bytes
    std::string embeddedKind;           // for embedded entries: "script", "license", ...
    bool timeIsLocal = false;           // `time` is a stored wall-clock time read in this zone
};

// One [Setup] directive as the installer holds it.
struct SetupDirective {
    enum class Kind { Text, Boolean, Number, Words };
    std::string name; // "AppName"
    Kind kind = Kind::Text;
    std::string text;
    bool boolean = false;
    int64_t number = 0;
    std::vector<std::string> words;
};

struct SetupLanguage {
    std::string name;         // the script's name: "de"
    std::string languageName; // "Deutsch"
    std::optional<uint32_t> languageId;
    std::optional<uint32_t> codePage; // ANSI installers only; 0: the system's
};

struct SetupSummary {
    std::string name;
    std::string dataVersion;            // as the engine reports it
    std::vector<std::string> languages; // "code: Name"
    // The same languages with what -l adds: "en: English, ID 0x0409, code page 1252"
    std::vector<std::string> languageDetails;
    bool passworded = false;
    // General information; empty when the engine cannot tell.
    std::string appVersion;
    std::string publisher;
    std::string releaseRange; // Inno Setup releases that write this format: "6.4.0 – 6.4.1"
    std::string compression;  // "LZMA2", "zlib", ...
    bool solid = false;       // meaningful with a compression only
    std::string architecture; // "x64 compatible", ...
    std::string privileges;   // "admin", "lowest", ...
    std::string encryption;   // "none", "files (ARC4)", "files (XChaCha20)", "full (XChaCha20)"

    // What machine-readable output adds (setDetailsWanted).
    bool detailed = false; // the entries carry their conditions, flags, locations and checksums
    std::string dataId;    // "Inno Setup Setup Data (5.5.7) (u)"
    std::vector<SetupLanguage> languageList;
    std::vector<SetupDirective> directives; // in the compiler's order; none that is absent or empty
    std::string uninstallKey;               // "{GUID}_is1"
};

// The setup file as the tool opened it.
struct SetupFile {
    int fd = -1;      // open for reading, owned by the tool, valid while the engine works
    std::string path; // the exact bytes given, for an engine that opens it again
                      // or looks for its parts (.bin files) beside it
};

enum class EngineStatus {
    Ok,
    NotInstalled,  // the engine program cannot be started
    Unsupported,   // the setup's format is one the engine does not know
    Unreadable,    // not an installer, damaged, or parts missing
    WrongPassword,
    NeedPassword,  // encrypted headers or files, and no password
    Failed,        // anything else (I/O, ...)
};

// Receives the results of an extraction or a test, entry by entry. An engine
// that decodes itself asks for a descriptor per entry (openEntry), writes the
// data, then says done or failed; one that writes whole files itself
// (innoextract) puts them into the staging folder and hands each on.
class EngineSink {
public:
    virtual ~EngineSink() = default;
    // A descriptor, owned by the sink, for the entry's data from its first
    // byte; -1 with `error` set when there is none.
    virtual int openEntry(int entry, std::string *error) = 0;
    // The entry's data is complete and verified (for a test: checked).
    virtual void entryDone(int entry) = 0;
    virtual void entryFailed(int entry, const std::string &reason) = 0;
    // `bytes` more of the entry's data were decoded (an engine that decodes
    // itself tells this per piece, so progress moves within a big file).
    virtual void entryProgress(int entry, uint64_t bytes)
    {
        (void)entry;
        (void)bytes;
    }
    // An empty private folder inside the destination; empty with `error` set
    // when there is none.
    virtual std::string stagingDir(std::string *error) = 0;
    // `file` in the staging folder holds the entry's complete data.
    virtual void fileDone(int entry, const std::string &file) = 0;
};

class UnpackEngine {
public:
    virtual ~UnpackEngine() = default;

    virtual std::string name() const = 0;
    // One line telling how to get the engine when open() or supportedVersions()
    // gave NotInstalled.
    virtual std::string missingEngineHint() const
    {
        return FormatText(Tr("The %s engine is not available."), { name() });
    }
    // The engine's own statement of the versions it reads, one item a line.
    virtual EngineStatus supportedVersions(std::vector<std::string> *lines) = 0;
    // What follows open(): a listing, test() or extract(). An engine may do
    // the work at once (one child process instead of two).
    enum class Purpose { Browse, Test, Extract };
    // Reads the setup's headers; entries() and summary() are valid after Ok.
    // Unsupported only for a format the engine does not know, not for damage.
    virtual EngineStatus open(const SetupFile &setup, const std::string &password, bool hasPassword,
        Purpose purpose) = 0;
    virtual const SetupSummary &summary() const = 0;
    virtual const std::vector<SetupEntry> &entries() const = 0;
    // A hint given before open() of an extraction: an engine that can only
    // write every file may start at once, into the folder `stagingDir` makes
    // (empty when there is none). open() and extract() use that work.
    using StagingProvider = std::function<std::string()>;
    virtual void prefetchAll(const SetupFile &setup, const std::string &password, bool hasPassword,
        const StagingProvider &stagingDir)
    {
        (void)setup;
        (void)password;
        (void)hasPassword;
        (void)stagingDir;
    }
    // Writes the chosen entries (indexes into entries(), never external ones)
    // through the sink.
    virtual EngineStatus extract(const std::vector<int> &chosen, EngineSink &sink) = 0;
    // Verifies the chosen entries without writing them.
    virtual EngineStatus test(const std::vector<int> &chosen, EngineSink &sink) = 0;
    // Embedded files: install_script.iss, license and info texts, the
    // compiled code, images, helper DLLs, language files. Asked for before
    // open(); they then lead entries().
    virtual bool canProduceEmbeddedFiles() const = 0;
    virtual void setEmbeddedFiles(bool wanted) { (void)wanted; }
    // The entries' conditions, flags and checksums and the [Setup] values
    // (SetupSummary::detailed): asked for before open(), by --json only.
    virtual void setDetailsWanted(bool wanted) { (void)wanted; }

    // The engine's own warnings and errors since the last call, to pass on.
    std::vector<std::string> takeMessages()
    {
        std::vector<std::string> result;
        result.swap(m_messages);
        return result;
    }

protected:
    void addMessage(const std::string &line)
    {
        if (line.find_first_not_of(" \t\r\n") != std::string::npos)
            m_messages.push_back(line);
    }
    void addMessages(const std::vector<std::string> &lines)
    {
        for (const std::string &line : lines)
            addMessage(line);
    }

private:
    std::vector<std::string> m_messages;
};
