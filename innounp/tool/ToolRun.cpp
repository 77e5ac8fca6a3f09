#include "tool/ToolRun.h"

#include "engines/SetupSignature.h"
#include "engines/UnpackEngine.h"
#include "placement/Placement.h"
#include "placement/SafeDestination.h"
#include "tool/FileMasks.h"
#include "base/FdGuard.h"
#include "util/RawNames.h"
#include "util/StringUtils.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef INNOUNP_VERSION
#define INNOUNP_VERSION "0.0.0"
#endif

namespace {

bool Stopped(const std::atomic<bool> *stop) { return stop && stop->load(); }

void PassOnMessages(UnpackEngine &engine, ToolOutput &out)
{
    const QStringList messages = engine.takeMessages();
    for (const QString &message : messages)
        out.warning(engine.name() + QStringLiteral(": ") + message);
}

int ReportMissingEngine(UnpackEngine &engine, ToolOutput &out)
{
    out.error(engine.missingEngineHint());
    return ExitOther;
}

int ReportOpenFailure(EngineStatus status, const SetupFile &setup, const QString &setupFile, UnpackEngine &engine,
    ToolOutput &out)
{
    switch (status) {
    case EngineStatus::NotInstalled:
        return ReportMissingEngine(engine, out);
    case EngineStatus::WrongPassword:
        out.error(QStringLiteral("The password is wrong."));
        return ExitUnreadable;
    case EngineStatus::NeedPassword:
        out.error(QStringLiteral("This installer's headers are encrypted: give the password (-p, -f<file> or -f-) "
                                 "to list it."));
        return ExitUnreadable;
    case EngineStatus::Failed:
        out.error(QStringLiteral("The %1 engine could not read \"%2\".").arg(engine.name(), setupFile));
        return ExitOther;
    default:
        break;
    }
    // The engine has decided whether it knows the format; the signature,
    // read here, names the version.
    const SetupSignature signature = ReadSetupSignature(setup.fd);
    if (status == EngineStatus::Unsupported) {
        if (!signature.found) {
            out.error(QStringLiteral("This installer was made with a version of Inno Setup the %1 engine cannot read.")
                          .arg(engine.name()));
            return ExitUnsupported;
        }
        out.value(QStringLiteral("Inno Setup version: "), signature.version);
        out.error(QStringLiteral("This installer was made with Inno Setup %1 (setup data version); "
                                 "the %2 engine cannot read this version.")
                      .arg(signature.version, engine.name()));
        return ExitUnsupported;
    }
    if (!signature.found) {
        out.error(QStringLiteral("\"%1\" is not an Inno Setup installer, or it is damaged.").arg(setupFile));
        return ExitUnreadable;
    }
    out.error(QStringLiteral("The setup data (Inno Setup %1) could not be read: the installer is damaged or "
                             "incomplete (are all its .bin parts beside it?).")
                  .arg(signature.version));
    return ExitUnreadable;
}

QString SizeText(const SetupEntry &entry)
{
    return (entry.sizeExact ? QString() : QStringLiteral("~")) + QString::number(entry.size);
}

QList<int> SelectEntries(const QList<SetupEntry> &entries, const QStringList &masks)
{
    const FileMasks filter(masks);
    QList<int> chosen;
    for (int i = 0; i < entries.size(); ++i) {
        if (filter.selects(entries[i].path))
            chosen.append(i);
    }
    return chosen;
}

// Selected entries that are not inside the installer are only counted.
QList<int> InsideOnly(const QList<SetupEntry> &entries, const QList<int> &selected, int *external)
{
    QList<int> inside;
    *external = 0;
    for (int index : selected) {
        if (entries[index].external)
            ++*external;
        else
            inside.append(index);
    }
    return inside;
}

QString ExternalNote(int external)
{
    return external ? QStringLiteral("; %1 external (not inside the installer)").arg(external) : QString();
}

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

void ShowInfo(const ToolOptions &options, const SetupFile &setup, UnpackEngine &engine, ToolOutput &out)
{
    const SetupSummary summary = engine.summary();
    const QList<SetupEntry> entries = engine.entries();
    const SetupSignature signature = ReadSetupSignature(setup.fd);
    qint64 total = 0;
    int files = 0, external = 0, encrypted = 0, embedded = 0;
    for (const SetupEntry &entry : entries) {
        if (entry.embedded) {
            ++embedded;
            continue;
        }
        if (entry.external) {
            ++external;
            continue;
        }
        ++files;
        total += qMax<qint64>(entry.size, 0);
        encrypted += entry.encrypted ? 1 : 0;
    }
    const auto optional = [&out](const QString &label, const QString &text) {
        if (!text.isEmpty())
            out.value(label, text);
    };
    out.heading(QStringLiteral("Setup information"));
    out.value(QStringLiteral("Setup file: "), options.setupFile.section(QLatin1Char('/'), -1));
    out.value(QStringLiteral("Name: "), summary.name);
    optional(QStringLiteral("App version: "), summary.appVersion);
    optional(QStringLiteral("Publisher: "), summary.publisher);
    out.value(QStringLiteral("Inno Setup version: "),
        signature.found ? signature.version + (signature.unicode ? QStringLiteral(" (unicode)") : QString())
                        : summary.dataVersion);
    optional(QStringLiteral("Inno Setup releases: "), summary.releaseRange);
    if (!summary.compression.isEmpty())
        out.value(QStringLiteral("Compression: "),
            summary.compression + (summary.solid ? QStringLiteral(", solid") : QStringLiteral(", not solid")));
    optional(QStringLiteral("Architecture: "), summary.architecture);
    optional(QStringLiteral("Privileges: "), summary.privileges);
    out.value(QStringLiteral("Languages: "), summary.languages.join(QStringLiteral(", ")));
    out.value(QStringLiteral("Files: "), QString::number(files));
    if (external)
        out.value(QStringLiteral("External files: "), QStringLiteral("%1 (not inside the installer)").arg(external));
    out.value(QStringLiteral("Total size: "), QStringLiteral("%1 bytes").arg(total));
    if (embedded)
        out.value(QStringLiteral("Embedded files: "), QStringLiteral("%1 (made from the headers)").arg(embedded));
    out.value(QStringLiteral("Password: "), summary.passworded ? QStringLiteral("yes") : QStringLiteral("no"));
    optional(QStringLiteral("Encryption: "), summary.encryption);
    out.value(QStringLiteral("Encrypted files: "),
        encrypted ? QStringLiteral("yes (%1)").arg(encrypted) : QStringLiteral("no"));
}

void ShowList(UnpackEngine &engine, ToolOutput &out)
{
    const QList<SetupEntry> entries = engine.entries();
    bool rounded = false, timed = false;
    for (const SetupEntry &entry : entries) {
        rounded = rounded || !entry.sizeExact;
        timed = timed || entry.time.isValid();
    }
    out.heading(QStringLiteral("Files of \"%1\"").arg(engine.summary().name));
    out.line((rounded ? QStringLiteral("Size in bytes (\"~\": rounded by the engine), ")
                      : QStringLiteral("Size in bytes (exact), "))
        + (timed ? QStringLiteral("time, file") : QStringLiteral("file")));
    qint64 total = 0, externalTotal = 0;
    int external = 0, embedded = 0;
    for (const SetupEntry &entry : entries) {
        QString line = SizeText(entry).rightJustified(12) + QStringLiteral("  ");
        if (timed)
            line += (entry.time.isValid() ? entry.time.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString())
                        .leftJustified(16)
                + QStringLiteral("  ");
        line += entry.path;
        if (!entry.language.isEmpty())
            line += QStringLiteral(" [%1]").arg(entry.language);
        if (entry.encrypted)
            line += QStringLiteral(" (encrypted)");
        if (entry.external)
            line += QStringLiteral(" (external)");
        out.detail(line);
        if (entry.embedded) {
            ++embedded;
        } else if (entry.external) {
            ++external;
            externalTotal += qMax<qint64>(entry.size, 0);
        } else {
            total += qMax<qint64>(entry.size, 0);
        }
    }
    QString totals = QStringLiteral("%1 files, %2 bytes").arg(entries.size() - external - embedded).arg(total);
    if (embedded)
        totals += QStringLiteral("; %1 embedded files made from the headers").arg(embedded);
    if (external)
        totals += QStringLiteral("; %1 external files, %2 bytes, not inside the installer")
                      .arg(external)
                      .arg(externalTotal);
    out.value(QStringLiteral("Total: "), totals);
}

void ShowLanguages(UnpackEngine &engine, ToolOutput &out)
{
    const SetupSummary summary = engine.summary();
    const QStringList languages = summary.languageDetails.isEmpty() ? summary.languages : summary.languageDetails;
    out.heading(QStringLiteral("Languages of \"%1\"").arg(summary.name));
    for (const QString &language : languages)
        out.line(out.marked(language));
    out.value(QStringLiteral("Total: "), QString::number(languages.size()));
}

class ExtractSink : public EngineSink {
public:
    ExtractSink(SafeDestination &destination, const QList<SetupEntry> &entries, bool overwrite, ToolOutput &out,
        const std::atomic<bool> *stop)
        : m_destination(destination), m_entries(entries), m_overwrite(overwrite), m_out(out), m_stop(stop)
    {
    }
    QHash<int, QStringList> targets;
    int extracted = 0, skipped = 0, failed = 0;
    bool ioFailure = false;

    QString stagingDir(QString *error) override { return m_destination.makeStagingDir(error); }
    void entryDone(int entry, const QString &file) override
    {
        const QStringList components = targets.value(entry);
        const QString shown = components.join(QLatin1Char('/'));
        QString reason;
        switch (m_destination.place(components, file, m_overwrite, &reason)) {
        case SafeDestination::Placed:
            ++extracted;
            m_out.detail(QStringLiteral("extracted: ") + shown);
            break;
        case SafeDestination::Replaced:
            ++extracted;
            m_out.detail(QStringLiteral("extracted, replaced the existing file: ") + shown);
            break;
        case SafeDestination::Exists:
            ++skipped;
            m_out.detail(QStringLiteral("skipped, file exists (use -y to overwrite): ") + shown);
            break;
        case SafeDestination::Failed:
            ++failed;
            ioFailure = true;
            m_out.error(QStringLiteral("failed: %1: %2").arg(shown, reason));
            break;
        }
    }
    void entryFailed(int entry, const QString &reason) override
    {
        // Cut short by a signal, not damaged: the one line about the stop says it.
        if (Stopped(m_stop))
            return;
        ++failed;
        m_out.error(QStringLiteral("failed: %1: %2").arg(m_entries.value(entry).path, reason));
    }
    bool takeFolder(const QString &folder, const QList<int> &entries, const QStringList &relativePaths) override
    {
        // Only when the folder becomes one new top folder with every file at
        // exactly its planned place.
        QString top;
        for (int i = 0; i < entries.size(); ++i) {
            const QStringList target = targets.value(entries[i]);
            if (target.size() < 2 || (!top.isEmpty() && target.first() != top)
                || target.mid(1).join(QLatin1Char('/')) != relativePaths[i])
                return false;
            top = target.first();
        }
        QString reason;
        if (top.isEmpty() || m_destination.placeFolder(top, folder, &reason) != SafeDestination::Placed)
            return false;
        for (int entry : entries) {
            ++extracted;
            m_out.detail(QStringLiteral("extracted: ") + targets.value(entry).join(QLatin1Char('/')));
        }
        return true;
    }

private:
    SafeDestination &m_destination;
    const QList<SetupEntry> &m_entries;
    bool m_overwrite;
    ToolOutput &m_out;
    const std::atomic<bool> *m_stop;
};

// The files could not be decoded for want of the right password.
void ReportDataPassword(EngineStatus status, ToolOutput &out)
{
    if (status == EngineStatus::WrongPassword)
        out.error(QStringLiteral("The password is wrong."));
    else if (status == EngineStatus::NeedPassword)
        out.error(QStringLiteral("The files are encrypted: give the password (-p, -f<file> or -f-)."));
}

int Extract(const ToolOptions &options, UnpackEngine &engine, SafeDestination &destination, ToolOutput &out,
    const std::atomic<bool> *stop)
{
    const QList<SetupEntry> entries = engine.entries();
    const QList<int> selected = SelectEntries(entries, options.masks);
    int external = 0;
    const QList<int> inside = InsideOnly(entries, selected, &external);
    QStringList paths;
    QList<bool> installedByDefault;
    for (const SetupEntry &entry : entries) {
        paths.append(entry.path);
        installedByDefault.append(entry.installedByDefault);
    }
    const bool flat = options.command == ToolCommand::ExtractFlat;
    const QList<PlacedEntry> plan = PlanPlacement(paths, inside, flat, options.allDuplicates, installedByDefault);

    out.heading(QStringLiteral("Extracting \"%1\" to %2").arg(engine.summary().name, destination.directory()));
    ExtractSink sink(destination, entries, options.overwrite, out, stop);
    QList<int> chosen;
    int duplicates = 0;
    for (const PlacedEntry &placed : plan) {
        const QString path = entries[placed.entry].path;
        if (placed.kind == PlacedEntry::Duplicate) {
            ++duplicates;
            out.detail(QStringLiteral("skipped, duplicate name (use -a for every copy): ") + path);
            continue;
        }
        if (placed.kind == PlacedEntry::BadName) {
            ++sink.failed;
            out.error(QStringLiteral("failed: %1: no usable file name").arg(path));
            continue;
        }
        // Known to be kept: the engine need not write it at all.
        if (!options.overwrite && !destination.startedEmpty() && destination.holds(placed.components)) {
            ++sink.skipped;
            out.detail(QStringLiteral("skipped, file exists (use -y to overwrite): ")
                + placed.components.join(QLatin1Char('/')));
            continue;
        }
        sink.targets.insert(placed.entry, placed.components);
        chosen.append(placed.entry);
    }
    const EngineStatus status = engine.extract(chosen, sink);
    // A destination made for nothing is removed again; complete files stay.
    if (Stopped(stop) || (status != EngineStatus::Ok && sink.extracted == 0))
        destination.discardIfCreated();
    if (Stopped(stop))
        return ExitOther;
    PassOnMessages(engine, out);
    if (status == EngineStatus::NotInstalled)
        return ReportMissingEngine(engine, out);
    ReportDataPassword(status, out);
    out.value(QStringLiteral("Summary: "),
        QStringLiteral("%1 extracted, %2 skipped, %3 duplicates left out, %4 failed (of %5 selected)")
                .arg(sink.extracted)
                .arg(sink.skipped)
                .arg(duplicates)
                .arg(sink.failed)
                .arg(selected.size())
            + ExternalNote(external));
    if (status != EngineStatus::Ok)
        return ExitForEngine(status);
    if (sink.ioFailure)
        return ExitOther;
    return sink.failed ? ExitUnreadable : ExitOk;
}

class TestSink : public EngineSink {
public:
    TestSink(const QList<SetupEntry> &entries, ToolOutput &out, const std::atomic<bool> *stop)
        : m_entries(entries), m_out(out), m_stop(stop)
    {
    }
    int checked = 0, failed = 0;
    QString stagingDir(QString *error) override
    {
        *error = QStringLiteral("a test writes nothing");
        return QString();
    }
    void entryDone(int entry, const QString &) override
    {
        ++checked;
        m_out.detail(QStringLiteral("checked: ") + m_entries.value(entry).path);
    }
    void entryFailed(int entry, const QString &reason) override
    {
        if (Stopped(m_stop))
            return;
        ++failed;
        m_out.error(QStringLiteral("failed: %1: %2").arg(m_entries.value(entry).path, reason));
    }

private:
    const QList<SetupEntry> &m_entries;
    ToolOutput &m_out;
    const std::atomic<bool> *m_stop;
};

int Test(const ToolOptions &options, UnpackEngine &engine, ToolOutput &out, const std::atomic<bool> *stop)
{
    const QList<SetupEntry> entries = engine.entries();
    const QList<int> selected = SelectEntries(entries, options.masks);
    int external = 0;
    const QList<int> chosen = InsideOnly(entries, selected, &external);
    out.heading(QStringLiteral("Testing \"%1\"").arg(engine.summary().name));
    TestSink sink(entries, out, stop);
    const EngineStatus status = engine.test(chosen, sink);
    if (Stopped(stop))
        return ExitOther;
    PassOnMessages(engine, out);
    if (status == EngineStatus::NotInstalled)
        return ReportMissingEngine(engine, out);
    ReportDataPassword(status, out);
    out.value(QStringLiteral("Summary: "),
        QStringLiteral("%1 checked, %2 failed (of %3 selected)").arg(sink.checked).arg(sink.failed).arg(selected.size())
            + ExternalNote(external));
    if (status != EngineStatus::Ok)
        return ExitForEngine(status);
    return sink.failed ? ExitUnreadable : ExitOk;
}

} // namespace

int RunTool(const ToolOptions &given, UnpackEngine &engine, ToolOutput &out, const std::atomic<bool> *stop)
{
    ToolOptions options = given;
    out.setFlags(options.markers, options.quiet);
    if (!options.error.isEmpty()) {
        out.error(options.error);
        out.line(QStringLiteral("Use innounp -? for help."));
        return ExitOther;
    }
    if (options.command == ToolCommand::ShowVersion) {
        out.line(QStringLiteral("innounp " INNOUNP_VERSION));
        return ExitOk;
    }
    if (!options.noHeadline || options.command == ToolCommand::Help)
        out.line(QStringLiteral("innounp " INNOUNP_VERSION " for Linux, using the %1 engine").arg(engine.name()));
    if (options.command == ToolCommand::Help) {
        out.line(ToolUsage());
        return ExitOk;
    }
    if (options.command == ToolCommand::Versions) {
        QStringList lines;
        const EngineStatus status = engine.supportedVersions(&lines);
        PassOnMessages(engine, out);
        if (status == EngineStatus::NotInstalled)
            return ReportMissingEngine(engine, out);
        out.heading(QStringLiteral("Inno Setup versions the %1 engine reads, in its own words").arg(engine.name()));
        for (const QString &line : std::as_const(lines))
            out.line(out.marked(line));
        return ExitForEngine(status);
    }
    QString error;
    if (!ResolveToolFiles(options, &error)) {
        out.error(error);
        return ExitOther;
    }
    if (Stopped(stop))
        return ExitOther;
    // Opened by its exact bytes, once: every reader of it gets this descriptor.
    SetupFile setup;
    setup.path = BytesOfName(options.setupFile);
    const FdGuard setupFd(::open(setup.path.constData(), O_RDONLY | O_CLOEXEC));
    const int openError = setupFd.get() < 0 ? errno : 0;
    setup.fd = setupFd.get();
    struct stat info;
    if (setup.fd < 0 || ::fstat(setup.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (openError && openError != ENOENT && openError != ENOTDIR)
            out.error(QStringLiteral("Cannot open the setup file \"%1\": %2")
                          .arg(options.setupFile, ErrnoText(openError)));
        else
            out.error(QStringLiteral("The setup file \"%1\" does not exist or is not a file.").arg(options.setupFile));
        return ExitOther;
    }
    engine.setEmbeddedFiles(options.embedded);
    const bool unpack = options.command == ToolCommand::Extract || options.command == ToolCommand::ExtractFlat
        || options.command == ToolCommand::Test;
    const bool extracting = options.command == ToolCommand::Extract || options.command == ToolCommand::ExtractFlat;
    SafeDestination destination;
    if (extracting) {
        if (!destination.open(options.destination.isEmpty() ? QStringLiteral(".") : options.destination, &error)) {
            out.error(error);
            return ExitOther;
        }
        // Everything is wanted: the engine may start while the headers are read.
        if (options.masks.isEmpty()) {
            const QString staging = destination.makeStagingDir(&error);
            if (!staging.isEmpty())
                engine.prefetchAll(setup, options.password, options.hasPassword, staging);
        }
    }
    const EngineStatus status = engine.open(setup, options.password, options.hasPassword,
        unpack ? UnpackEngine::Purpose::Unpack : UnpackEngine::Purpose::Browse);
    if (Stopped(stop)) {
        destination.discardIfCreated();
        return ExitOther;
    }
    if (status != EngineStatus::Ok) {
        if (extracting)
            destination.discardIfCreated();
        // Our own verdict first, the engine's details after it.
        const QStringList details = engine.takeMessages();
        const int code = ReportOpenFailure(status, setup, options.setupFile, engine, out);
        for (const QString &message : details)
            out.warning(engine.name() + QStringLiteral(": ") + message);
        return code;
    }
    PassOnMessages(engine, out);
    // Known only now: the engine that took the installer.
    if (options.embedded && !engine.canProduceEmbeddedFiles() && options.command != ToolCommand::Languages) {
        out.warning(QStringLiteral("The %1 engine cannot produce embedded files (license and info texts, "
                                   "install_script.iss); carrying on without them.")
                        .arg(engine.name()));
    }

    switch (options.command) {
    case ToolCommand::List:
        out.beginBurst();
        ShowList(engine, out);
        out.endBurst();
        return ExitOk;
    case ToolCommand::Languages:
        ShowLanguages(engine, out);
        return ExitOk;
    case ToolCommand::Extract:
    case ToolCommand::ExtractFlat:
        return Extract(options, engine, destination, out, stop);
    case ToolCommand::Test:
        return Test(options, engine, out, stop);
    default:
        ShowInfo(options, setup, engine, out);
        return ExitOk;
    }
}
