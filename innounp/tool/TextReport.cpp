#include "tool/TextReport.h"

#include "tool/JsonReport.h"
#include "tool/Text.h"

namespace {

std::string BytesText(const ByteTotal &total, bool rounded)
{
    if (total.overflow)
        return "more than 18446744073709551615 bytes";
    return (rounded ? "~" : "") + Decimal(total.bytes) + " bytes";
}

std::string SizeText(const SetupEntry &entry)
{
    if (!entry.size)
        return "?";
    return (entry.sizeExact ? "" : "~") + Decimal(*entry.size);
}

std::string FileName(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::vector<std::string> &items, std::string_view separator)
{
    std::string joined;
    for (const std::string &item : items) {
        if (!joined.empty())
            joined += separator;
        joined += item;
    }
    return joined;
}

} // namespace

int ExitCodeOf(FailureKind kind)
{
    switch (kind) {
    case FailureKind::Unsupported: return ExitUnsupported;
    case FailureKind::NotInstaller:
    case FailureKind::Damaged:
    case FailureKind::PasswordNeeded:
    case FailureKind::WrongPassword: return ExitUnreadable;
    case FailureKind::Usage:
    case FailureKind::Io:
    case FailureKind::EngineMissing: return ExitOther;
    }
    return ExitOther;
}

EntryTotals TotalsOf(const std::vector<SetupEntry> &entries)
{
    EntryTotals totals;
    for (const SetupEntry &entry : entries) {
        totals.timed = totals.timed || entry.time.has_value();
        totals.roundedSizes = totals.roundedSizes || !entry.sizeExact;
        if (entry.embedded) {
            ++totals.embedded;
            continue;
        }
        if (entry.external) {
            ++totals.external;
            totals.externalBytes.add(entry.size.value_or(0));
            continue;
        }
        ++totals.files;
        totals.bytes.add(entry.size.value_or(0));
        totals.encrypted += entry.encrypted ? 1 : 0;
        totals.damaged += entry.damage.empty() ? 0 : 1;
    }
    return totals;
}

void TextReport::showVersion(const std::string &version)
{
    m_out.line("innounp " + version);
}

void TextReport::help(const std::string &headline, const std::string &usage)
{
    m_out.line(headline);
    m_out.line(usage);
}

void TextReport::headline(const std::string &text)
{
    m_out.line(text);
}

void TextReport::versions(const std::string &engine, const std::vector<std::string> &lines)
{
    m_out.heading("Inno Setup versions the " + engine + " engine reads, in its own words");
    for (const std::string &line : lines)
        m_out.marked(line);
}

void TextReport::failure(FailureKind kind, const std::string &message, const std::string &version)
{
    if (kind == FailureKind::Unsupported && !version.empty())
        m_out.value("Inno Setup version: ", version);
    m_out.error(message);
    if (kind == FailureKind::Usage)
        m_out.line("Use innounp -? for help.");
}

void TextReport::warning(const std::string &message)
{
    m_out.warning(message);
}

void TextReport::information(const SetupView &setup)
{
    const SetupSummary &summary = *setup.summary;
    const EntryTotals &totals = setup.totals;
    const auto optional = [this](std::string_view label, const std::string &text) {
        if (!text.empty())
            m_out.value(label, text);
    };
    m_out.heading("Setup information");
    m_out.value("Setup file: ", FileName(setup.setupFile));
    m_out.value("Name: ", summary.name);
    optional("App version: ", summary.appVersion);
    optional("Publisher: ", summary.publisher);
    m_out.value("Inno Setup version: ",
        setup.signature.found ? setup.signature.version + (setup.signature.unicode ? " (unicode)" : "")
                              : summary.dataVersion);
    optional("Inno Setup releases: ", summary.releaseRange);
    if (!summary.compression.empty())
        m_out.value("Compression: ", summary.compression + (summary.solid ? ", solid" : ", not solid"));
    optional("Architecture: ", summary.architecture);
    optional("Privileges: ", summary.privileges);
    m_out.value("Languages: ", Join(summary.languages, ", "));
    m_out.value("Files: ", Decimal(totals.files));
    if (totals.external)
        m_out.value("External files: ", Decimal(totals.external) + " (not inside the installer)");
    m_out.value("Total size: ", BytesText(totals.bytes, totals.roundedSizes));
    if (totals.embedded)
        m_out.value("Embedded files: ", Decimal(totals.embedded) + " (made from the headers)");
    m_out.value("Password: ", summary.passworded ? "yes" : "no");
    optional("Encryption: ", summary.encryption);
    m_out.value("Encrypted files: ", totals.encrypted ? "yes (" + Decimal(totals.encrypted) + ")" : "no");
    if (totals.damaged)
        m_out.value("Damaged files: ", Decimal(totals.damaged));
}

void TextReport::listing(const SetupView &setup)
{
    const EntryTotals &totals = setup.totals;
    // No work between the lines: they go out in one go.
    m_out.beginBurst();
    m_out.heading("Files of \"" + setup.summary->name + "\"");
    m_out.line(std::string(totals.roundedSizes ? "Size in bytes (\"~\": rounded by the engine), "
                                               : "Size in bytes (exact), ")
        + (totals.timed ? "time, file" : "file"));
    std::string line;
    for (const SetupEntry &entry : *setup.entries) {
        line = PadLeft(SizeText(entry), 12);
        line += "  ";
        if (totals.timed) {
            line += PadRight(entry.time ? LocalTimeText(*entry.time) : std::string(), 16);
            line += "  ";
        }
        line += entry.path;
        if (!entry.language.empty())
            line += " [" + entry.language + "]";
        if (entry.encrypted)
            line += " (encrypted)";
        if (entry.external)
            line += " (external)";
        if (!entry.damage.empty())
            line += " (damaged)";
        m_out.detail(line);
    }
    std::string text = Decimal(totals.files) + " files, " + BytesText(totals.bytes, totals.roundedSizes);
    if (totals.embedded)
        text += "; " + Decimal(totals.embedded) + " embedded files made from the headers";
    if (totals.external)
        text += "; " + Decimal(totals.external) + " external files, " + BytesText(totals.externalBytes, false)
            + ", not inside the installer";
    m_out.value("Total: ", text);
    m_out.endBurst();
}

void TextReport::languages(const SetupView &setup)
{
    const SetupSummary &summary = *setup.summary;
    const std::vector<std::string> &languages
        = summary.languageDetails.empty() ? summary.languages : summary.languageDetails;
    m_out.heading("Languages of \"" + summary.name + "\"");
    for (const std::string &language : languages)
        m_out.marked(language);
    m_out.value("Total: ", Decimal(languages.size()));
}

void TextReport::unpackStarted(const SetupView &setup, const std::string &destination, bool test)
{
    m_entries = setup.entries;
    if (test)
        m_out.heading("Testing \"" + setup.summary->name + "\"");
    else
        m_out.heading("Extracting \"" + setup.summary->name + "\" to " + destination);
}

void TextReport::entry(const EntryOutcome &outcome)
{
    if (m_outcomeLines) {
        const bool known = m_entries && outcome.entry >= 0 && size_t(outcome.entry) < m_entries->size();
        m_out.outcome(OutcomeRecord(outcome, known ? &(*m_entries)[size_t(outcome.entry)] : nullptr));
    }
    switch (outcome.outcome) {
    case Outcome::Extracted: m_out.detail("extracted: " + outcome.path); break;
    case Outcome::Replaced: m_out.detail("extracted, replaced the existing file: " + outcome.path); break;
    case Outcome::Kept: m_out.detail("kept, a file of this name exists: " + outcome.path); break;
    case Outcome::Duplicate:
        m_out.detail("left out, another entry of this name is the one installed: " + outcome.path);
        break;
    case Outcome::Checked: m_out.detail("checked: " + outcome.path); break;
    case Outcome::Failed: m_out.error("failed: " + outcome.path + ": " + outcome.reason); break;
    }
}

void TextReport::unpackFinished(const UnpackCounts &counts)
{
    std::string text;
    if (counts.test)
        text = Decimal(counts.done) + " checked, " + Decimal(counts.failed) + " failed (of "
            + Decimal(counts.selected) + " selected)";
    else
        text = Decimal(counts.done) + " extracted, " + Decimal(counts.kept) + " kept, " + Decimal(counts.duplicates)
            + " duplicates left out, " + Decimal(counts.failed) + " failed (of " + Decimal(counts.selected)
            + " selected)";
    if (counts.external)
        text += "; " + Decimal(counts.external) + " external (not inside the installer)";
    m_out.value("Summary: ", text);
}

void TextReport::stopped(int signal)
{
    m_out.error("Stopped by signal " + std::to_string(signal) + "; partial files were removed.");
}

void TextReport::progress(uint64_t doneBytes, uint64_t totalBytes, size_t doneFiles, size_t totalFiles)
{
    m_out.progress(Decimal(doneBytes) + ' ' + Decimal(totalBytes) + ' ' + Decimal(doneFiles) + ' '
        + Decimal(totalFiles));
}
