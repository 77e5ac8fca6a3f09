// What a run of the tool finds out, handed to a writer as it happens: the
// run works out the facts once (the installer, its entries, their totals,
// each entry's outcome), a writer turns them into output. TextReport writes
// the innounp lines; a machine-readable writer takes the same calls.
#pragma once

#include "engines/SetupSignature.h"
#include "engines/UnpackEngine.h"

#include <cstdint>
#include <string>
#include <vector>

// Why a run failed as a whole; each has its exit code (ExitCodeOf).
enum class FailureKind { Usage, Io, Unsupported, NotInstaller, Damaged, PasswordNeeded, WrongPassword, EngineMissing };

enum ToolExitCode { ExitOk = 0, ExitUnsupported = 1, ExitUnreadable = 2, ExitOther = 3 };
int ExitCodeOf(FailureKind kind);
// The kind in words for programs, never translated: "passwordNeeded", ...
const char *FailureKindWord(FailureKind kind);

// A sum of sizes read from an installer, which may be forged: exact while it
// fits into 64 bits, else known to be larger.
struct ByteTotal {
    uint64_t bytes = 0;
    bool overflow = false;
    void add(uint64_t size)
    {
        overflow = overflow || __builtin_add_overflow(bytes, size, &bytes);
    }
};

struct EntryTotals {
    size_t files = 0;     // inside the installer
    size_t external = 0;  // not inside it: listed only
    size_t embedded = 0;  // made from the headers (-m)
    size_t encrypted = 0;
    size_t damaged = 0;
    ByteTotal bytes;      // of the files inside
    ByteTotal externalBytes;
    bool roundedSizes = false; // some size is the engine's rounding
    bool timed = false;        // some entry has a time
};
EntryTotals TotalsOf(const std::vector<SetupEntry> &entries);

// The installer as the run found it.
struct SetupView {
    std::string setupFile; // as given
    std::string engine;    // the engine that read it
    const SetupSummary *summary = nullptr;
    const std::vector<SetupEntry> *entries = nullptr;
    SetupSignature signature;
    EntryTotals totals;
};

enum class Outcome {
    Extracted,
    Replaced,  // extracted over a file that was there (-y)
    Kept,      // a file of that name was there and stays
    Duplicate, // another entry of the same name is the one a default installation leaves
    Checked,
    Failed,
};

struct EntryOutcome {
    int entry = -1;   // index into the entries
    Outcome outcome = Outcome::Failed;
    std::string path; // where it landed ("{app}/a.txt"), else as the installer names it
    std::string reason; // for Failed
};

struct UnpackCounts {
    bool test = false;
    size_t selected = 0;
    size_t external = 0; // selected, but not inside the installer
    size_t done = 0;     // extracted or checked
    size_t kept = 0;
    size_t duplicates = 0;
    size_t failed = 0;
};

class RunReport {
public:
    virtual ~RunReport() = default;

    virtual void showVersion(const std::string &version) = 0;
    virtual void help(const std::string &headline, const std::string &usage) = 0;
    // The first line of every other run (not with -h).
    virtual void headline(const std::string &text) = 0;
    virtual void versions(const std::string &engine, const std::vector<std::string> &lines) = 0;
    // The run cannot go on; `version` is the installer's setup data version
    // where known (a version no engine reads).
    virtual void failure(FailureKind kind, const std::string &message, const std::string &version = {}) = 0;
    // What the installer or its reader want the user to know; the run goes on.
    virtual void warning(const std::string &message) = 0;
    // The warning that the engine makes no embedded files (-m).
    virtual void noEmbeddedFiles(const std::string &message) { warning(message); }

    virtual void information(const SetupView &setup) = 0;
    virtual void listing(const SetupView &setup) = 0;
    virtual void languages(const SetupView &setup) = 0;

    // -x and -e (`destination` set) or -t.
    virtual void unpackStarted(const SetupView &setup, const std::string &destination, bool test) = 0;
    virtual void entry(const EntryOutcome &outcome) = 0;
    virtual void unpackFinished(const UnpackCounts &counts) = 0;

    virtual void stopped(int signal) = 0;

    // The setup file is open, before an engine reads it: `size` is its own
    // (without .bin slices). Its descriptor stays open until the run ends.
    virtual void setupOpened(const SetupFile &setup, uint64_t size)
    {
        (void)setup;
        (void)size;
    }
    // --progress: how far -x, -e or -t have come (Progress.h says when).
    virtual void progress(uint64_t doneBytes, uint64_t totalBytes, size_t doneFiles, size_t totalFiles)
    {
        (void)doneBytes;
        (void)totalBytes;
        (void)doneFiles;
        (void)totalFiles;
    }
};
