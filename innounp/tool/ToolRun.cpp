/*
 * Carries one command from parsed options to an exit code and tells a RunReport what happens on
 * the way. RunTool settles usage errors and the commands that need no installer first, then opens
 * the setup file once, lets the engine open it and hands over to a listing, an information view,
 * Extract or Test. The last two choose entries with Select and give the engine a sink, whose
 * callbacks raise an UnpackCounts shared with the caller and report one outcome at a time.
 * FinishUnpack then turns the engine's status, the I/O flag and those counts into the exit code. A
 * set stop flag is looked at between these steps and ends the run without a summary.
 */
#include "tool/ToolRun.h"

#include "engines/SetupSignature.h"
#include "engines/UnpackEngine.h"
#include "placement/Placement.h"
#include "placement/SafeDestination.h"
#include "tool/EntryList.h"
#include "tool/FileMasks.h"
#include "tool/Progress.h"

#include "base/FdGuard.h"
#include "base/StringUtils.h"
#include "base/ToolText.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#ifndef INNOUNP_VERSION
// Used when the build defines no version of its own.
#define INNOUNP_VERSION "0.0.0"
#endif

namespace {

// A null pointer means that nobody can stop the run, so it counts as not stopped.
bool Stopped(const std::atomic<bool> *stop) { return stop && stop->load(); }

void PassOnMessages(UnpackEngine &engine, RunReport &report)
{
    for (const std::string &message : engine.takeMessages())
        report.warning(message);
}

// The engine's status of a failed open as the run's verdict; the setup
// data version, read here, names what no engine reads.
int ReportOpenFailure(EngineStatus status, const SetupFile &setup, const std::string &setupFile,
    UnpackEngine &engine, RunReport &report)
{
    // These four statuses explain themselves and return at once. The others leave the switch,
    // because their message depends on what the signature in the file says.
    switch (status) {
    case EngineStatus::NotInstalled:
        report.failure(FailureKind::EngineMissing, engine.missingEngineHint());
        return ExitOther;
    case EngineStatus::WrongPassword:
        report.failure(FailureKind::WrongPassword, Tr("The password is wrong."));
        return ExitUnreadable;
    case EngineStatus::NeedPassword:
        report.failure(FailureKind::PasswordNeeded,
            Tr("This installer needs a password: its headers are encrypted, so not even its list of files "
               "can be "
               "read without it."));
        return ExitUnreadable;
    // A read error says nothing about the installer, so it ends as ExitOther and not as
    // ExitUnreadable.
    case EngineStatus::Failed:
        report.failure(FailureKind::Io, FormatText(Tr("\"%s\" could not be read."), { setupFile }));
        return ExitOther;
    default:
        break;
    }
    const SetupSignature signature = ReadSetupSignature(setup.fd);
    // Asked before the marker test below, so a file the engine calls unsupported is not reported
    // as "not an installer". Without a version to name, the plain message is used.
    if (status == EngineStatus::Unsupported) {
        if (!signature.found) {
            report.failure(FailureKind::Unsupported,
                Tr("This installer was made with a version of Inno Setup this tool cannot read."));
            return ExitUnsupported;
        }
        report.failure(FailureKind::Unsupported,
            FormatText(
                Tr("This installer was made with Inno Setup %s (setup data version); this tool cannot read "
                   "this version."),
                { signature.version }),
            signature.version);
        return ExitUnsupported;
    }
    // The two tests must keep this order: no marker means not an installer, a marker without a
    // version means damaged data, and only with both can the last message name the version.
    if (!signature.marked) {
        report.failure(
            FailureKind::NotInstaller, FormatText(Tr("\"%s\" is not an Inno Setup installer."), { setupFile }));
        return ExitUnreadable;
    }
    if (!signature.found) {
        report.failure(FailureKind::Damaged,
            FormatText(Tr("\"%s\" is damaged: its Inno Setup data could not be found."), { setupFile }));
        return ExitUnreadable;
    }
    report.failure(FailureKind::Damaged,
        FormatText(
            Tr("The setup data (Inno Setup %s) could not be read: the installer is damaged or incomplete "
               "(are all its .bin parts beside it?)."),
            { signature.version }));
    return ExitUnreadable;
}

// Covers the statuses that speak about the installer; the default takes the rest, such as
// NotInstalled and Failed, which speak about the system.
int ExitForEngine(EngineStatus status)
{
    switch (status) {
    case EngineStatus::Ok: return ExitOk;
    case EngineStatus::Unsupported: return ExitUnsupported;
    case EngineStatus::Unreadable:
    case EngineStatus::WrongPassword:
    case EngineStatus::NeedPassword: return ExitUnreadable;
    default: return ExitOther;
    }
}

// The files could not be decoded for want of the right password.
void ReportDataPassword(EngineStatus status, RunReport &report)
{
    // Any other status prints nothing here; only the exit code tells of it.
    if (status == EngineStatus::WrongPassword)
        report.failure(FailureKind::WrongPassword, Tr("The password is wrong."));
    else if (status == EngineStatus::NeedPassword)
        report.failure(
            FailureKind::PasswordNeeded, Tr("This installer needs a password to unpack its files."));
}

// Selected entries that are inside the installer; those that are not are only counted.
struct Selection {
    // Indexes into the engine's entry list, in ascending order. With 10 selected entries of which
    // 2 are external, this holds 8, selected is 10 and external is 2.
    std::vector<int> inside;
    size_t selected = 0;
    size_t external = 0;
    std::vector<std::string> unmatched; // --entries-from lines that name no entry
};

// Goes once through the entries and tests each path against either the exact list or the masks,
// never both: when an entries file was given, the masks have no say.
Selection Select(const std::vector<SetupEntry> &entries, const ToolOptions &options)
{
    const FileMasks filter(options.masks);
    EntryList exact(options.entryPaths);
    const bool byPath = !options.entriesFile.empty();
    Selection selection;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!(byPath ? exact.selects(entries[i].path) : filter.selects(entries[i].path)))
            continue;
        ++selection.selected;
        if (entries[i].external)
            ++selection.external;
        else
            selection.inside.push_back(int(i));
    }
    // Asked only after the loop, when every entry has been offered to the list; earlier, paths
    // still to come would count as unmatched.
    if (byPath)
        selection.unmatched = exact.unmatched();
    return selection;
}

// A --entries-from line that named no entry fails, after the others are done.
void ReportUnmatched(const Selection &selection, RunReport &report, UnpackCounts &counts)
{
    // Both counts rise together, so the total still covers the failures: 3 selected entries and 1
    // unmatched line make 4 selected and 1 failed. The index -1 stands for a line that belongs to
    // no entry.
    for (const std::string &path : selection.unmatched) {
        ++counts.selected;
        ++counts.failed;
        report.entry({ -1, Outcome::Failed, path, Tr("no entry has this path") });
    }
}

// Takes what the engine produces and puts it in the destination. An engine can write through a
// descriptor (openEntry, then entryDone or entryFailed) or leave finished files in a staging
// folder (stagingDir, then fileDone). Both ways end in placed, which does the counting and
// reporting.
class ExtractSink : public EngineSink {
public:
    ExtractSink(SafeDestination &destination, const std::vector<SetupEntry> &entries, bool overwrite,
        RunReport &report, UnpackCounts &counts, const std::atomic<bool> *stop)
        : m_destination(destination), m_entries(entries), m_overwrite(overwrite), m_report(report),
          m_counts(counts), m_stop(stop)
    {
    }
    // Where each planned entry goes, by entry index; Extract fills it before the engine starts.
    // Damaged entries get no target, as they are meant to end in entryFailed, which takes the path
    // from the entry list instead.
    std::unordered_map<int, PathComponents> targets;
    // Set when the destination could not take a file. It turns the exit code into ExitOther, which
    // keeps a disk problem apart from damaged data.
    bool ioFailure = false;

    // Gives the engine a descriptor to write to, while the PendingFile behind it stays in
    // m_pending until the entry is done or has failed.
    int openEntry(int entry, std::string *error) override
    {
        PendingFile file = m_destination.createFile(error);
        if (!file.valid()) {
            // Only the flag is set here; the failed count and the report line come from
            // entryFailed.
            ioFailure = true;
            return -1;
        }
        // Read before the move below, after which the local object no longer stands for the file.
        const int fd = file.fd();
        m_pending[entry] = std::move(file);
        return fd;
    }
    void entryDone(int entry) override
    {
        // An entry reported as done without an openEntry before it has nothing to place, so it
        // becomes a failure.
        auto pending = m_pending.find(entry);
        if (pending == m_pending.end()) {
            entryFailed(entry, Tr("no data was written"));
            return;
        }
        // Moved out before the erase, which would otherwise destroy the file that is about to be
        // placed. From here the local object owns it, whatever place answers.
        PendingFile file = std::move(pending->second);
        m_pending.erase(pending);
        std::string reason;
        // The reason goes to placed by reference, so it is read only after place has filled it,
        // whichever argument is evaluated first.
        placed(entry, m_destination.place(targets[entry], file, m_entries[size_t(entry)].time, m_overwrite, &reason),
            reason);
    }
    void entryFailed(int entry, const std::string &reason) override
    {
        // Comes before the stop test, so the unfinished file is let go even when the failure
        // itself is not reported.
        m_pending.erase(entry);
        // Cut short by a signal, not damaged: the one line about the stop says it.
        if (Stopped(m_stop))
            return;
        ++m_counts.failed;
        m_report.entry({ entry, Outcome::Failed, m_entries[size_t(entry)].path, reason });
    }
    std::string stagingDir(std::string *error) override { return m_destination.makeStagingDir(error); }
    void fileDone(int entry, const std::string &file) override
    {
        // As in entryDone, placed sees the reason by reference, after placeStaged has run.
        std::string reason;
        placed(entry, m_destination.placeStaged(targets[entry], file, m_overwrite, &reason), reason);
    }

private:
    // Turns the result of a placement into one count and one report line. The line shows the
    // target path, which can differ from the entry's path in the installer.
    void placed(int entry, SafeDestination::Outcome outcome, const std::string &reason)
    {
        const std::string shown = JoinPath(targets[entry]);
        switch (outcome) {
        case SafeDestination::Placed:
            ++m_counts.done;
            m_report.entry({ entry, Outcome::Extracted, shown, {} });
            break;
        case SafeDestination::Replaced:
            ++m_counts.done;
            m_report.entry({ entry, Outcome::Replaced, shown, {} });
            break;
        // A file that was already there and may not be overwritten is no failure and leaves the
        // exit code alone.
        case SafeDestination::Exists:
            ++m_counts.kept;
            m_report.entry({ entry, Outcome::Kept, shown, {} });
            break;
        case SafeDestination::Failed:
            ++m_counts.failed;
            // A failed placement raises the count and sets the flag; the flag wins, so the run
            // ends with ExitOther.
            ioFailure = true;
            m_report.entry({ entry, Outcome::Failed, shown, reason });
            break;
        }
    }

    SafeDestination &m_destination;
    const std::vector<SetupEntry> &m_entries;
    bool m_overwrite;
    RunReport &m_report;
    UnpackCounts &m_counts;
    const std::atomic<bool> *m_stop;
    // Files opened for the engine and not yet finished, by entry index, so that several can be
    // open at the same time.
    std::unordered_map<int, PendingFile> m_pending;
};

// How extraction and testing end alike: the engine's messages, a missing
// engine, masks that matched nothing, a data password, the summary line.
int FinishUnpack(UnpackEngine &engine, EngineStatus status, const Selection &selection, UnpackCounts &counts,
    bool ioFailure, RunReport &report)
{
    // Passed on before anything can return, so the engine's messages appear for a missing engine
    // too.
    PassOnMessages(engine, report);
    if (status == EngineStatus::NotInstalled) {
        report.failure(FailureKind::EngineMissing, engine.missingEngineHint());
        return ExitOther;
    }
    // Must run before unpackFinished, whose summary would otherwise lack the unmatched lines.
    ReportUnmatched(selection, report, counts);
    ReportDataPassword(status, report);
    report.unpackFinished(counts);
    // The engine's status outranks the I/O flag, and the flag outranks the failed count. With
    // status Ok and one failed entry the result is ExitUnreadable; if that entry failed because
    // the disk was full while placing it, the result is ExitOther.
    if (status != EngineStatus::Ok)
        return ExitForEngine(status);
    if (ioFailure)
        return ExitOther;
    return counts.failed ? ExitUnreadable : ExitOk;
}

// Selects entries, plans a target for each, settles those that need no data and gives the rest to
// the engine. The destination must already be open.
int Extract(const ToolOptions &options, UnpackEngine &engine, const SetupView &view, SafeDestination &destination,
    RunReport &report, const std::atomic<bool> *stop)
{
    const std::vector<SetupEntry> &entries = engine.entries();
    const Selection selection = Select(entries, options);
    // Both lists cover all entries and not just the selected ones, because the plan works with
    // indexes into the full entry list.
    std::vector<std::string> paths;
    std::vector<bool> installedByDefault;
    paths.reserve(entries.size());
    installedByDefault.reserve(entries.size());
    for (const SetupEntry &entry : entries) {
        paths.push_back(entry.path);
        installedByDefault.push_back(entry.installedByDefault);
    }
    // A damaged entry fails, whatever placement makes of it (-t fails it
    // too). Without -a it takes no name from a copy that can be written;
    // with -a it keeps its number, which the rebuilt script names.
    std::vector<int> planned;
    std::vector<int> damaged;
    for (int index : selection.inside) {
        // With -a damaged entries stay in the plan to keep their number and are sorted out in the
        // loop over the plan.
        if (!options.allDuplicates && !entries[size_t(index)].damage.empty())
            damaged.push_back(index);
        else
            planned.push_back(index);
    }
    const bool flat = options.command == ToolCommand::ExtractFlat;
    const std::vector<PlacedEntry> plan
        = PlanPlacement(paths, planned, flat, options.allDuplicates, installedByDefault);

    // Must come before that loop, which already reports duplicates, bad names and kept files.
    report.unpackStarted(view, destination.directory(), false);
    UnpackCounts counts;
    counts.selected = selection.selected;
    counts.external = selection.external;
    ExtractSink sink(destination, entries, options.overwrite, report, counts, stop);
    // The engine fails these with their damage.
    std::vector<int> chosen = damaged;
    for (const PlacedEntry &placed : plan) {
        const std::string &path = entries[size_t(placed.entry)].path;
        // Reached only with -a, since damaged entries are left out of the plan otherwise. It
        // stands before the tests of the kind, so the damage is what gets reported.
        if (!entries[size_t(placed.entry)].damage.empty()) {
            chosen.push_back(placed.entry);
            continue;
        }
        // Duplicates have a count of their own and do not change the exit code.
        if (placed.kind == PlacedEntry::Duplicate) {
            ++counts.duplicates;
            report.entry({ placed.entry, Outcome::Duplicate, path, {} });
            continue;
        }
        // Counted as failed, so a run that is fine otherwise ends with ExitUnreadable.
        if (placed.kind == PlacedEntry::BadName) {
            ++counts.failed;
            report.entry({ placed.entry, Outcome::Failed, path, Tr("no usable file name") });
            continue;
        }
        // Known to be kept: the engine need not write it at all.
        if (!options.overwrite && !destination.startedEmpty() && destination.holds(placed.components)) {
            // A destination that started empty skips the lookup. A file that turns up later is
            // still noticed when placing, which can answer Exists.
            ++counts.kept;
            report.entry({ placed.entry, Outcome::Kept, JoinPath(placed.components), {} });
            continue;
        }
        // An entry needs both: its target for the sink and its index in the list the engine works
        // through.
        sink.targets.emplace(placed.entry, placed.components);
        chosen.push_back(placed.entry);
    }
    // WithProgress hands the engine a sink of its own, named counted here. The engine must report
    // to that one, or the progress would miss its entries.
    const EngineStatus status = WithProgress(options.progress, report, entries, chosen, sink,
        [&](EngineSink &counted) { return engine.extract(chosen, counted); });
    // A destination made for nothing is removed again; complete files stay.
    if (Stopped(stop) || (status != EngineStatus::Ok && counts.done == 0))
        destination.discardIfCreated();
    // No summary and no verdict after a stop; main prints its own line and replaces this code by
    // 128 plus the signal number, so 130 for SIGINT (2).
    if (Stopped(stop))
        return ExitOther;
    return FinishUnpack(engine, status, selection, counts, sink.ioFailure, report);
}

// Counts and reports what the engine could decode and writes nothing. An engine that asks for a
// file or a staging folder is refused with an error.
class TestSink : public EngineSink {
public:
    TestSink(const std::vector<SetupEntry> &entries, RunReport &report, UnpackCounts &counts,
        const std::atomic<bool> *stop)
        : m_entries(entries), m_report(report), m_counts(counts), m_stop(stop)
    {
    }
    int openEntry(int, std::string *error) override
    {
        *error = Tr("a test writes nothing");
        return -1;
    }
    void entryDone(int entry) override
    {
        ++m_counts.done;
        m_report.entry({ entry, Outcome::Checked, m_entries[size_t(entry)].path, {} });
    }
    void entryFailed(int entry, const std::string &reason) override
    {
        // As in extraction, an entry cut short by a stop is not called a failure.
        if (Stopped(m_stop))
            return;
        ++m_counts.failed;
        m_report.entry({ entry, Outcome::Failed, m_entries[size_t(entry)].path, reason });
    }
    std::string stagingDir(std::string *error) override
    {
        *error = Tr("a test writes nothing");
        return std::string();
    }
    // The file is ignored; that the engine finished it is the whole result of the test.
    void fileDone(int entry, const std::string &) override { entryDone(entry); }

private:
    const std::vector<SetupEntry> &m_entries;
    RunReport &m_report;
    UnpackCounts &m_counts;
    const std::atomic<bool> *m_stop;
};

// Sends all selected entries inside the installer to the engine. There is no placement, so copies
// that share a name are each tested and damaged entries are not set apart.
int Test(const ToolOptions &options, UnpackEngine &engine, const SetupView &view, RunReport &report,
    const std::atomic<bool> *stop)
{
    const std::vector<SetupEntry> &entries = engine.entries();
    const Selection selection = Select(entries, options);
    report.unpackStarted(view, std::string(), true);
    UnpackCounts counts;
    counts.test = true;
    counts.selected = selection.selected;
    counts.external = selection.external;
    TestSink sink(entries, report, counts, stop);
    const EngineStatus status = WithProgress(options.progress, report, entries, selection.inside, sink,
        [&](EngineSink &counted) { return engine.test(selection.inside, counted); });
    if (Stopped(stop))
        return ExitOther;
    // Nothing is written, so there is no I/O flag to pass on.
    return FinishUnpack(engine, status, selection, counts, false, report);
}

} // namespace

const char *ToolVersion()
{
    return INNOUNP_VERSION;
}

// The order of the steps matters: what needs no installer comes first, the destination is opened
// before the engine starts, and every early return after that has to think of the destination it
// may have created.
int RunTool(const ToolOptions &given, UnpackEngine &engine, RunReport &report, const std::atomic<bool> *stop)
{
    ToolOptions options = given;
    if (!options.error.empty()) {
        report.failure(FailureKind::Usage, options.error);
        return ExitOther;
    }
    if (options.command == ToolCommand::ShowVersion) {
        report.showVersion(INNOUNP_VERSION);
        return ExitOk;
    }
    // Put together at each call and not once, because the engine's name may change when it opens
    // an installer.
    const auto headline = [&engine] {
        return FormatText(
            Tr("innounp %1$s for Linux, using the %2$s engine"), { INNOUNP_VERSION, engine.name() });
    };
    if (options.command == ToolCommand::Help) {
        report.help(headline(), ToolUsage());
        return ExitOk;
    }
    // The first line names the engine that reads the installer, known once
    // it is open; a run that ends before says it at its end.
    bool announced = options.noHeadline;
    const auto announce = [&] {
        // Prints at most once. With noHeadline the flag starts as true, so nothing is printed at
        // all.
        if (!announced)
            report.headline(headline());
        announced = true;
    };
    if (options.command == ToolCommand::Versions) {
        announce();
        std::vector<std::string> lines;
        const EngineStatus status = engine.supportedVersions(&lines);
        PassOnMessages(engine, report);
        if (status == EngineStatus::NotInstalled) {
            report.failure(FailureKind::EngineMissing, engine.missingEngineHint());
            return ExitOther;
        }
        // The versions are reported even when the status is not Ok; the exit code still tells of
        // it.
        report.versions(engine.name(), lines);
        return ExitForEngine(status);
    }
    std::string error;
    if (!ResolveToolFiles(options, &error)) {
        announce();
        report.failure(FailureKind::Io, error);
        return ExitOther;
    }
    if (Stopped(stop))
        return ExitOther;
    // Opened by its exact bytes, once: every reader of it gets this descriptor.
    SetupFile setup;
    setup.path = options.setupFile;
    const FdGuard setupFd(::open(setup.path.c_str(), O_RDONLY | O_CLOEXEC));
    // Copied at once, since later calls may overwrite errno. It stays 0 if the file could be
    // opened.
    const int openError = setupFd.valid() ? 0 : errno;
    setup.fd = setupFd.get();
    struct stat info;
    // A folder can be opened for reading too, so the type is checked as well. It then fails with
    // openError 0 and gets the "is not a file" message, while a refused permission gets the
    // system's own text.
    if (setup.fd < 0 || ::fstat(setup.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        announce();
        if (openError && openError != ENOENT && openError != ENOTDIR)
            report.failure(FailureKind::Io,
                FormatText(Tr("Cannot open the setup file \"%1$s\": %2$s"),
                    { options.setupFile, base::ErrnoText(openError) }));
        else
            report.failure(FailureKind::Io,
                FormatText(
                    Tr("The setup file \"%s\" does not exist or is not a file."), { options.setupFile }));
        return ExitOther;
    }
    report.setupOpened(setup, uint64_t(info.st_size));
    // Both settings are made before prefetchAll and open, the first calls that give the engine the
    // installer.
    engine.setEmbeddedFiles(options.embedded);
    engine.setDetailsWanted(options.json);
    const bool extracting = options.command == ToolCommand::Extract || options.command == ToolCommand::ExtractFlat;
    const bool testing = options.command == ToolCommand::Test;
    // Declared for all commands but opened only for extraction.
    SafeDestination destination;
    if (extracting) {
        // Without a destination the files go to the current folder.
        if (!destination.open(options.destination.empty() ? std::string(".") : options.destination, &error)) {
            announce();
            report.failure(FailureKind::Io, error);
            return ExitOther;
        }
        // An engine that can only write every file (innoextract) starts at
        // once and lists the entries as it goes; what the masks leave out
        // goes with the staging folder.
        engine.prefetchAll(setup, options.password, options.hasPassword, [&destination] {
            std::string unused;
            return destination.makeStagingDir(&unused);
        });
    }
    // Listings, languages and information all count as browsing.
    const UnpackEngine::Purpose purpose = extracting ? UnpackEngine::Purpose::Extract
        : testing                                    ? UnpackEngine::Purpose::Test
                                                     : UnpackEngine::Purpose::Browse;
    const EngineStatus status = engine.open(setup, options.password, options.hasPassword, purpose);
    announce();
    // Tested before the status, so an open that was cut short is not reported as a damaged
    // installer.
    if (Stopped(stop)) {
        destination.discardIfCreated();
        return ExitOther;
    }
    if (status != EngineStatus::Ok) {
        if (extracting)
            destination.discardIfCreated();
        // Our own verdict first, the engine's details after it.
        const std::vector<std::string> details = engine.takeMessages();
        const int code = ReportOpenFailure(status, setup, options.setupFile, engine, report);
        for (const std::string &message : details)
            report.warning(message);
        return code;
    }
    PassOnMessages(engine, report);
    // Known only now: the engine that took the installer.
    if (options.embedded && !engine.canProduceEmbeddedFiles() && options.command != ToolCommand::Languages)
        report.noEmbeddedFiles(
            Tr("Installers older than Inno Setup 5.4.2 are read by innoextract, which cannot "
               "produce embedded files (license and info texts, install_script.iss); carrying "
               "on without them."));

    // The view only points to the engine's summary and entries, so it must not be used longer than
    // the engine keeps them.
    SetupView view;
    view.setupFile = options.setupFile;
    view.engine = engine.name();
    view.summary = &engine.summary();
    view.entries = &engine.entries();
    switch (options.command) {
    case ToolCommand::List:
        view.totals = TotalsOf(*view.entries);
        report.listing(view);
        return ExitOk;
    case ToolCommand::Languages:
        report.languages(view);
        return ExitOk;
    case ToolCommand::Extract:
    case ToolCommand::ExtractFlat:
        return Extract(options, engine, view, destination, report, stop);
    case ToolCommand::Test:
        return Test(options, engine, view, report, stop);
    // The information view: the commands without an installer have returned long before, and the
    // others have their own case.
    default:
        view.signature = ReadSetupSignature(setup.fd);
        view.totals = TotalsOf(*view.entries);
        report.information(view);
        return ExitOk;
    }
}
