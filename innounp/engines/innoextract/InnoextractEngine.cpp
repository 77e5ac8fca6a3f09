#include "engines/innoextract/InnoextractEngine.h"

#include "engines/innoextract/InnoextractOutput.h"
#include "engines/innoextract/WriteProbe.h"

#include "base/StringUtils.h"
#include "base/ToolText.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

namespace {

bool SafeRelativePath(const std::string &path)
{
    if (path.empty() || path[0] == '/')
        return false;
    std::string_view rest(path);
    while (true) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (slash == std::string_view::npos)
            return true;
        rest.remove_prefix(slash + 1);
    }
}

// A regular file, not reached through a link.
bool IsPlainFile(const std::string &path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool Mentions(const ChildProcess::Result &run, std::string_view text)
{
    for (const auto *lines : { &run.err, &run.out }) {
        for (const std::string &line : *lines) {
            if (line.find(text) != std::string::npos)
                return true;
        }
    }
    return false;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

const std::vector<std::string> BaseArguments { "--color=0", "--progress=0" };

std::vector<std::string> operator+(std::vector<std::string> left, const std::vector<std::string> &right)
{
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

} // namespace

InnoextractEngine::InnoextractEngine(const std::string &program)
{
    std::string wanted = program;
    if (wanted.empty()) {
        const char *override = std::getenv("INNOUNP_INNOEXTRACT");
        wanted = override && *override ? override : "innoextract";
    }
    m_program = FindProgram(wanted);
}

InnoextractEngine::~InnoextractEngine()
{
    stopPrefetch();
    base::Wipe(m_password);
}

std::string InnoextractEngine::missingEngineHint() const
{
    return FormatText(
        Tr("The innoextract program was not found. Install the Debian package \"%1$s\" (%2$s) and "
           "try again."),
        { "innoextract", "apt install innoextract" });
}

InnoextractEngine::Result InnoextractEngine::run(const std::vector<std::string> &args, const std::string &input)
{
    ChildProcess child;
    if (!child.start(m_program, args, input))
        return Result();
    return child.finish(m_stop);
}

EngineStatus InnoextractEngine::supportedVersions(std::vector<std::string> *lines)
{
    if (m_program.empty())
        return EngineStatus::NotInstalled;
    const Result result = run({ "--version" }, std::string());
    if (!result.started)
        return EngineStatus::NotInstalled;
    *lines = result.out;
    addMessages(result.err);
    return result.exitCode == 0 ? EngineStatus::Ok : EngineStatus::Failed;
}

EngineStatus InnoextractEngine::statusOfFailure(const Result &result) const
{
    if (!result.started)
        return EngineStatus::NotInstalled;
    if (Mentions(result, "Incorrect password"))
        return EngineStatus::WrongPassword;
    // Its own words for a format it does not know (6.5 changed the loader);
    // anything else is damage, whatever its stated range says.
    if (Mentions(result, "Unexpected setup data version") || Mentions(result, "Unexpected setup loader revision"))
        return EngineStatus::Unsupported;
    if (Mentions(result, "Could not open file") || Mentions(result, "Error writing file"))
        return EngineStatus::Failed;
    return EngineStatus::Unreadable;
}

std::vector<std::string> InnoextractEngine::passwordArguments(bool check) const
{
    // Through a pipe, so the password never shows in a process list.
    if (!m_hasPassword)
        return {};
    std::vector<std::string> args { "--password-file", "-" };
    if (check)
        args.push_back("--check-password");
    return args;
}

std::string InnoextractEngine::passwordInput() const
{
    return m_hasPassword ? m_password + '\n' : std::string();
}

void InnoextractEngine::passOnMessages(const Result &result, std::vector<std::string> *unwritten)
{
    // Its warnings and errors; the listing lines and "Done." are ours to tell.
    m_firstError.clear();
    m_otherErrors = 0;
    std::vector<std::string> lines;
    for (const std::string &line : result.out) {
        if (StartsWith(line, "Warning") || StartsWith(line, "Error"))
            lines.push_back(line);
    }
    lines.insert(lines.end(), result.err.begin(), result.err.end());
    for (const std::string &line : lines) {
        std::string path;
        if (unwritten && ParseInnoextractWriteError(line, &path)) {
            unwritten->push_back(path);
            continue;
        }
        if (!StartsWith(line, "Warning") && line.find_first_not_of(" \t\r") != std::string::npos) {
            ++m_otherErrors;
            if (m_firstError.empty())
                m_firstError = line;
        }
        addMessage(line);
    }
    if (m_firstError.empty())
        m_firstError
            = FormatText(Tr("innoextract ended with exit code %s"), { std::to_string(result.exitCode) });
}

namespace {

// The names of the files a run lists (or writes), one per entry, as
// innoextract names them (with --collisions=rename-all's suffixes).
std::vector<std::string> ListedNames(const std::vector<std::string> &out)
{
    std::vector<std::string> names;
    for (const std::string &line : out) {
        InnoextractListedFile file;
        if (ParseInnoextractFileLine(line, &file) && !file.directory)
            names.insert(names.end(), file.paths.begin(), file.paths.end());
    }
    return names;
}

} // namespace

bool InnoextractEngine::readEntries(const Result &result)
{
    std::vector<InnoextractListedFile> listed; // one per entry, flattened
    std::vector<std::string> renamed;
    bool inLanguages = false;
    bool headline = false;
    for (const std::string &line : result.out) {
        if (!headline && ParseInnoextractHeadline(line, &m_summary.name, &m_summary.dataVersion)) {
            headline = true;
            continue;
        }
        if (line == "Languages:") {
            inLanguages = true;
            continue;
        }
        if (inLanguages) {
            if (StartsWith(line, " - ")) {
                m_summary.languages.push_back(line.substr(3));
                continue;
            }
            inLanguages = false;
        }
        if (StartsWith(line, "Password hash:"))
            m_summary.passworded = true;
        InnoextractListedFile file;
        if (ParseInnoextractFileLine(line, &file) && !file.directory) {
            for (const std::string &path : file.paths) {
                renamed.push_back(path);
                listed.push_back(file);
            }
        }
    }
    const std::vector<std::string> paths = StoredPaths(renamed, &m_suffixes);
    for (size_t i = 0; i < listed.size(); ++i) {
        SetupEntry entry;
        entry.path = paths[i];
        entry.language = listed[i].language;
        entry.encrypted = listed[i].encrypted;
        uint64_t size;
        if (ParseInnoextractSizeText(listed[i].sizeText, &size)) {
            entry.size = size;
            // Exact below 1 KiB only; above it innoextract rounds.
            entry.sizeExact = size < 1024 && listed[i].sizeText.find(' ') != std::string::npos
                && listed[i].sizeText.substr(listed[i].sizeText.find(' ')) == " B";
        }
        m_entries.push_back(std::move(entry));
    }
    bool encrypted = false;
    for (const SetupEntry &entry : m_entries)
        encrypted = encrypted || entry.encrypted;
    // Every format innoextract 1.9 reads encrypts files with ARC4 (XChaCha20 came with 6.4).
    m_summary.encryption = encrypted || m_summary.passworded ? "files (ARC4)" : "none";
    return headline;
}

EngineStatus InnoextractEngine::open(const SetupFile &setup, const std::string &password, bool hasPassword,
    Purpose purpose)
{
    m_setupFile = m_paths.setupArgument(setup.path);
    m_password = password;
    // innoextract refuses an empty password; Inno Setup never takes one.
    m_hasPassword = hasPassword && !password.empty();
    m_emptyPassword = hasPassword && password.empty();
    m_summary = SetupSummary();
    m_entries.clear();
    m_suffixes.clear();
    m_tested.reset();
    m_extracted.reset();
    if (m_program.empty()) {
        stopPrefetch();
        return EngineStatus::NotInstalled;
    }
    Result result;
    std::unique_ptr<Result> extraction; // when the entries come from a listing of their own
    const bool extracted = purpose == Purpose::Extract && m_prefetch != nullptr;
    const std::vector<std::string> listing = BaseArguments
        + std::vector<std::string> { "-l", "--dump", "--list-languages", "--show-password",
              "--collisions=rename-all" }
        + passwordArguments(true) + std::vector<std::string> { "--", m_setupFile };
    if (purpose == Purpose::Test) {
        // The test itself names every entry: no listing first.
        result = run(BaseArguments + std::vector<std::string> { "-t", "--dump", "--collisions=rename-all" }
                + passwordArguments(true) + std::vector<std::string> { "--", m_setupFile },
            passwordInput());
    } else if (extracted) {
        // The extraction lists the entries as -l would: one start for -x.
        result = m_prefetch->finish(m_stop);
        m_prefetch.reset();
        // It stops at its first error, and its list of the entries there
        // too: then a listing names them all, so that every lost file is
        // told.
        if (result.started && result.exitCode != 0 && !(m_stop && m_stop->load())
            && !Mentions(result, "Incorrect password")) {
            Result listed = run(listing, passwordInput());
            if (listed.started && listed.exitCode == 0) {
                extraction = std::make_unique<Result>(std::move(result));
                result = std::move(listed);
            }
        }
    } else {
        result = run(listing, passwordInput());
    }
    if (!result.started) {
        stopPrefetch();
        return EngineStatus::NotInstalled;
    }
    const bool headers = readEntries(result);
    // A failed test or extraction that read the headers is the files'
    // failure, told by test() or extract().
    const bool filesRun = purpose == Purpose::Test || extracted;
    if (result.exitCode != 0 && (!filesRun || !headers || Mentions(result, "Incorrect password"))) {
        passOnMessages(result);
        stopPrefetch();
        return statusOfFailure(result);
    }
    if (m_emptyPassword && (m_summary.passworded || m_summary.encryption != "none")) {
        stopPrefetch();
        return EngineStatus::WrongPassword;
    }
    if (purpose == Purpose::Test)
        m_tested = std::make_unique<Result>(std::move(result));
    else if (extracted)
        m_extracted = extraction ? std::move(extraction) : std::make_unique<Result>(std::move(result));
    else
        passOnMessages(result);
    return EngineStatus::Ok;
}

std::vector<std::string> InnoextractEngine::extractArguments(const std::string &stagingDir,
    const std::string &setupArgument, bool hasPassword)
{
    // -T local: a stored local time is read in this machine's time zone, as
    // an installation here would set it.
    // Not silent: it lists the entries as -l does while it writes them.
    std::vector<std::string> args = BaseArguments
        + std::vector<std::string> { "-e", "--dump", "--list-languages", "--show-password", "--collisions=rename-all",
            "-T", "local", "-d", m_paths.folderArgument(stagingDir) };
    if (hasPassword)
        args = args + std::vector<std::string> { "--password-file", "-", "--check-password" };
    return args + std::vector<std::string> { "--", setupArgument };
}

void InnoextractEngine::prefetchAll(const SetupFile &setup, const std::string &password, bool hasPassword,
    const StagingProvider &stagingDir)
{
    if (m_program.empty())
        return;
    const std::string staging = stagingDir();
    if (staging.empty())
        return;
    hasPassword = hasPassword && !password.empty();
    m_prefetch = std::make_unique<ChildProcess>();
    if (!m_prefetch->start(m_program, extractArguments(staging, m_paths.setupArgument(setup.path), hasPassword),
            hasPassword ? password + '\n' : std::string())) {
        m_prefetch.reset();
        return;
    }
    m_prefetchDir = staging;
}

void InnoextractEngine::stopPrefetch()
{
    // Its folder is about to go away.
    m_prefetch.reset();
}

bool InnoextractEngine::needsPassword(const std::vector<int> &chosen) const
{
    if (m_hasPassword)
        return false;
    for (int index : chosen) {
        if (m_entries[size_t(index)].encrypted)
            return true;
    }
    return false;
}

EngineStatus InnoextractEngine::extract(const std::vector<int> &chosen, EngineSink &sink)
{
    if (chosen.empty()) {
        stopPrefetch();
        return EngineStatus::Ok;
    }
    if (needsPassword(chosen)) {
        stopPrefetch();
        return EngineStatus::NeedPassword;
    }
    std::string error;
    const std::string staging = sink.stagingDir(&error);
    if (staging.empty()) {
        stopPrefetch();
        for (int index : chosen)
            sink.entryFailed(index, error);
        return EngineStatus::Failed;
    }
    Result result;
    if (m_extracted && m_prefetchDir == staging) {
        // Everything was written there while open() read the listing.
        result = std::move(*m_extracted);
        m_extracted.reset();
    } else {
        stopPrefetch();
        result = run(extractArguments(staging, m_setupFile, m_hasPassword), passwordInput());
    }
    // Killed half-way: what it left may be partial, so none of it is handed on.
    if (m_stop && m_stop->load())
        return EngineStatus::Failed;
    if (!result.started)
        return EngineStatus::NotInstalled;
    // The files it could not write become those files' own failures, not
    // messages of their own.
    const std::vector<std::string> staged = ListedNames(result.out);
    std::vector<std::string> unwritten; // as it names them: the staging folder's path and the name
    passOnMessages(result, &unwritten);

    // It writes every file, in the listing's order, and names each as it goes.
    const bool complete = result.exitCode == 0 && staged.size() == m_entries.size();
    if (result.exitCode == 0 && !complete)
        addMessage(
            FormatText(Tr("The engine wrote %1$s files for %2$s entries; some names may hold line breaks."),
                { std::to_string(staged.size()), std::to_string(m_entries.size()) }));
    // When all that went wrong is files it could not write, the files it
    // finished before the first of them are whole: it stops at that error.
    size_t whole = complete ? staged.size() : 0;
    std::string cause;
    bool onlyWriteErrors = result.exitCode != 0 && !unwritten.empty() && m_otherErrors == 0;
    if (onlyWriteErrors) {
        const auto names = [&unwritten](const std::string &name) {
            for (const std::string &path : unwritten) {
                if (path.size() > name.size()
                    && path.compare(path.size() - name.size(), std::string::npos, name) == 0
                    && path[path.size() - name.size() - 1] == '/')
                    return true;
            }
            return false;
        };
        whole = 0;
        while (whole < staged.size() && !names(staged[whole]))
            ++whole;
        // A file it names but did not list: nothing it wrote can be trusted.
        onlyWriteErrors = whole < staged.size();
        if (onlyWriteErrors)
            cause = UnwrittenCause(staging, staged, whole);
        else
            whole = 0;
    }
    for (int index : chosen) {
        const size_t i = size_t(index);
        const std::string file = i < staged.size() ? staging + '/' + staged[i] : std::string();
        if (i < whole && SafeRelativePath(staged[i]) && IsPlainFile(file))
            sink.fileDone(index, file);
        else if (onlyWriteErrors && i == whole)
            sink.entryFailed(index, cause);
        else if (onlyWriteErrors)
            sink.entryFailed(index, FormatText(Tr("%s; innoextract stopped before this file"), { cause }));
        else if (result.exitCode == 0)
            sink.entryFailed(
                index, Tr("not written: the engine's listing does not match the files it wrote"));
        else
            sink.entryFailed(index, FormatText(Tr("not written: %s"), { m_firstError }));
    }
    if (onlyWriteErrors)
        return EngineStatus::Failed;
    return result.exitCode == 0 ? EngineStatus::Ok : statusOfFailure(result);
}

std::string InnoextractEngine::UnwrittenCause(
    const std::string &staging, const std::vector<std::string> &staged, size_t failed) const
{
    // What the file still needed, asked of the same folder again.
    uint64_t needed = 1;
    if (failed < staged.size() && failed < m_entries.size() && m_entries[failed].size) {
        struct stat partial;
        const std::string file = staging + '/' + staged[failed];
        const uint64_t written = ::lstat(file.c_str(), &partial) == 0 ? uint64_t(partial.st_size) : 0;
        needed = std::max<uint64_t>(
            needed, *m_entries[failed].size - std::min(written, *m_entries[failed].size));
    }
    const std::string problem = WriteProblem(staging, needed);
    return problem.empty() ? std::string(Tr("innoextract could not write it")) : problem;
}

EngineStatus InnoextractEngine::test(const std::vector<int> &chosen, EngineSink &sink)
{
    if (chosen.empty())
        return EngineStatus::Ok;
    if (needsPassword(chosen))
        return EngineStatus::NeedPassword;
    if (!m_tested) {
        m_tested = std::make_unique<Result>(
            run(BaseArguments + std::vector<std::string> { "-t", "--dump", "--collisions=rename-all" }
                    + passwordArguments(true) + std::vector<std::string> { "--", m_setupFile },
                passwordInput()));
    }
    const Result &result = *m_tested;
    if (!result.started)
        return EngineStatus::NotInstalled;
    passOnMessages(result);
    // innoextract names no file when a check fails, so a failure covers them all.
    for (int index : chosen) {
        if (result.exitCode == 0)
            sink.entryDone(index);
        else
            sink.entryFailed(index, FormatText(Tr("not verified: %s"), { m_firstError }));
    }
    return result.exitCode == 0 ? EngineStatus::Ok : statusOfFailure(result);
}
