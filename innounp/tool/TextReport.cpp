/*
 * Turns the facts of a run into lines for a person, with fixed untranslated lines for programs
 * beside some of them, all written through m_out. It also holds what is decided once for a run:
 * the word and exit code of a failure, and the totals over the entries. These totals reach
 * information and listing inside the SetupView, so both print the same sums. For an extraction or
 * a test, unpackStarted comes first because it stores the entry list that entry looks into;
 * unpackFinished then sums up.
 */
#include "tool/TextReport.h"

#include "tool/JsonReport.h"
#include "tool/Text.h"

#include "base/ToolText.h"

namespace {

std::string BytesText(const ByteTotal &total, bool rounded)
{
    // After an overflow the sum has wrapped round and means nothing, so only the limit is printed.
    if (total.overflow)
        return Tr("more than 18446744073709551615 bytes");
    // The count picks the plural form as well as filling the text: 1 gives "1 byte", 2048 rounded
    // gives "~2048 bytes".
    const char *format
        = rounded ? TrN("~%s byte", "~%s bytes", total.bytes) : TrN("%s byte", "%s bytes", total.bytes);
    return FormatText(format, { Decimal(total.bytes) });
}

std::string Counted(const char *one, const char *many, uint64_t count)
{
    // The count is used twice, to choose the form and to fill its %s. Both forms are looked up as
    // translation keys, so changing their wording here loses the translation until the catalogs
    // follow.
    return FormatText(TrN(one, many, count), { Decimal(count) });
}

std::string SizeText(const SetupEntry &entry)
{
    // A missing size is shown as unknown, not as 0, though the totals add nothing for it.
    if (!entry.size)
        return "?";
    return (entry.sizeExact ? "" : "~") + Decimal(*entry.size);
}

std::string FileName(const std::string &path)
{
    const size_t slash = path.rfind('/');
    // Without a slash the path is the name already; "setups/app.exe" gives "app.exe".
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

const char *FailureKindWord(FailureKind kind)
{
    // Without a default the compiler can warn when a new kind has no word here. The words go out
    // in the "failure" line, so programs may depend on their spelling.
    switch (kind) {
    case FailureKind::Usage: return "usage";
    case FailureKind::Io: return "io";
    case FailureKind::Unsupported: return "unsupported";
    case FailureKind::NotInstaller: return "notInstaller";
    case FailureKind::Damaged: return "damaged";
    case FailureKind::PasswordNeeded: return "passwordNeeded";
    case FailureKind::WrongPassword: return "wrongPassword";
    case FailureKind::EngineMissing: return "engineMissing";
    }
    return "io";
}

int ExitCodeOf(FailureKind kind)
{
    // Everything wrong with the setup file or its password shares one exit code; FailureKindWord
    // is what tells these kinds apart. A new kind needs a case here as well.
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
        // These two flags are taken before the branches below, so embedded and external entries
        // count for them too. One entry with a time is enough to give the listing its time column.
        totals.timed = totals.timed || entry.time.has_value();
        totals.roundedSizes = totals.roundedSizes || !entry.sizeExact;
        // Tested first, so an entry marked both embedded and external counts as embedded only.
        // Sizes of embedded entries enter no sum.
        if (entry.embedded) {
            ++totals.embedded;
            continue;
        }
        if (entry.external) {
            ++totals.external;
            // A size that is not known adds 0, so the sum is then a lower bound.
            totals.externalBytes.add(entry.size.value_or(0));
            continue;
        }
        // Damaged entries are included here and counted again in damaged, so damaged never exceeds
        // files. The listing relies on that when it subtracts one from the other.
        ++totals.files;
        totals.encrypted += entry.encrypted ? 1 : 0;
        // A damaged entry's size cannot be trusted: it stays out of the sum.
        if (!entry.damage.empty())
            ++totals.damaged;
        else
            totals.bytes.add(entry.size.value_or(0));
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
    m_out.heading(FormatText(Tr("Inno Setup versions the %s engine reads, in its own words"), { engine }));
    for (const std::string &line : lines)
        m_out.marked(line);
}

void TextReport::failure(FailureKind kind, const std::string &message, const std::string &version)
{
    // The version line comes before the error, and only for an unsupported installer, where it
    // tells the user which version no engine reads.
    if (kind == FailureKind::Unsupported && !version.empty())
        m_out.value(Tr("Inno Setup version: "), version);
    m_out.error(message);
    // The message above is for people; this fixed word lets a program tell the kind without
    // parsing it.
    m_out.machine(std::string("failure ") + FailureKindWord(kind));
    if (kind == FailureKind::Usage)
        m_out.line(Tr("Use innounp -? for help."));
}

void TextReport::warning(const std::string &message)
{
    m_out.warning(message);
}

void TextReport::noEmbeddedFiles(const std::string &message)
{
    // The base class would send only the warning; the extra line gives programs a fixed text to
    // look for.
    m_out.warning(message);
    m_out.machine("warning noEmbeddedFiles");
}

void TextReport::information(const SetupView &setup)
{
    const SetupSummary &summary = *setup.summary;
    const EntryTotals &totals = setup.totals;
    // For facts an installer may lack: an empty text drops the whole line, label included. Lines
    // written with m_out.value directly appear even when their text is empty, such as the name.
    const auto optional = [this](std::string_view label, const std::string &text) {
        if (!text.empty())
            m_out.value(label, text);
    };
    m_out.heading(Tr("Setup information"));
    m_out.value(Tr("Setup file: "), FileName(setup.setupFile));
    m_out.value(Tr("Name: "), summary.name);
    optional(Tr("App version: "), summary.appVersion);
    optional(Tr("Publisher: "), summary.publisher);
    // A signature found in the setup file goes before the version the summary gives, and only it
    // can add the "unicode" note.
    m_out.value(Tr("Inno Setup version: "),
        setup.signature.found ? setup.signature.version + (setup.signature.unicode ? " (unicode)" : "")
                              : summary.dataVersion);
    optional(Tr("Inno Setup releases: "), summary.releaseRange);
    if (!summary.compression.empty())
        m_out.value(Tr("Compression: "),
            FormatText(summary.solid ? Tr("%s, solid") : Tr("%s, not solid"), { summary.compression }));
    optional(Tr("Architecture: "), summary.architecture);
    optional(Tr("Privileges: "), summary.privileges);
    m_out.value(Tr("Languages: "), Join(summary.languages, ", "));
    // This number includes damaged files, unlike the one in the listing's total: of 10 files with
    // 2 damaged, 10 stands here and 8 there.
    m_out.value(Tr("Files: "), Decimal(totals.files));
    if (totals.external)
        m_out.value(Tr("External files: "),
            FormatText(Tr("%s (not inside the installer)"), { Decimal(totals.external) }));
    std::string size = BytesText(totals.bytes, totals.roundedSizes);
    // The size above leaves damaged files out, so the line says how many are missing from it.
    if (totals.damaged)
        size += ' '
            + Counted("(%s damaged file not counted)", "(%s damaged files not counted)", totals.damaged);
    m_out.value(Tr("Total size: "), size);
    if (totals.embedded)
        m_out.value(Tr("Embedded files: "),
            FormatText(Tr("%s (made from the headers)"), { Decimal(totals.embedded) }));
    m_out.value(Tr("Password: "), summary.passworded ? Tr("yes") : Tr("no"));
    optional(Tr("Encryption: "), summary.encryption);
    m_out.value(Tr("Encrypted files: "),
        totals.encrypted ? FormatText(Tr("yes (%s)"), { Decimal(totals.encrypted) }) : std::string(Tr("no")));
    if (totals.damaged)
        m_out.value(Tr("Damaged files: "), Decimal(totals.damaged));
}

void TextReport::listing(const SetupView &setup)
{
    const EntryTotals &totals = setup.totals;
    // No work between the lines: they go out in one go.
    m_out.beginBurst();
    m_out.heading(FormatText(Tr("Files of \"%s\""), { setup.summary->name }));
    if (totals.timed)
        m_out.line(totals.roundedSizes ? Tr("Size in bytes (\"~\": rounded by the engine), time, file")
                                       : Tr("Size in bytes (exact), time, file"));
    else
        m_out.line(totals.roundedSizes ? Tr("Size in bytes (\"~\": rounded by the engine), file")
                                       : Tr("Size in bytes (exact), file"));
    // The suffixes are translated once before the loop, since they are the same for every entry.
    const std::string language = Tr(" [%s]");
    const std::string encrypted = Tr(" (encrypted)");
    const std::string external = Tr(" (external)");
    const std::string damaged = Tr(" (damaged)");
    std::string line;
    for (const SetupEntry &entry : *setup.entries) {
        // Sizes are aligned on the right in 12 columns: "~4096" gets 7 blanks before it. A longer
        // size is not cut and pushes the rest of its line to the right.
        line = PadLeft(SizeText(entry), 12);
        line += "  ";
        // The column exists for all entries or for none. 16 is the length of "2024-03-09 07:05",
        // and an entry without a time gets that many blanks, so the paths stay aligned.
        if (totals.timed) {
            line += PadRight(entry.time ? LocalTimeText(*entry.time) : std::string(), 16);
            line += "  ";
        }
        line += entry.path;
        // The marks follow the path in a fixed order and can stand together, as in "a.txt [de]
        // (encrypted) (damaged)".
        if (!entry.language.empty())
            line += FormatText(language, { entry.language });
        if (entry.encrypted)
            line += encrypted;
        if (entry.external)
            line += external;
        if (!entry.damage.empty())
            line += damaged;
        m_out.detail(line);
    }
    // The damaged entries are counted apart: neither their number nor their
    // sizes, which cannot be trusted, are in the files' sum.
    std::string text = Counted("%s file", "%s files", totals.files - totals.damaged) + ", "
        + BytesText(totals.bytes, totals.roundedSizes);
    // With 10 files of which 2 are damaged, the text starts with "8 files" and this adds "(2
    // damaged files not counted)".
    if (totals.damaged)
        text += ' '
            + Counted("(%s damaged file not counted)", "(%s damaged files not counted)", totals.damaged);
    if (totals.embedded)
        text += "; "
            + Counted("%s embedded file made from the headers", "%s embedded files made from the headers",
                totals.embedded);
    // The numbered placeholders let a translation put the count and the size in another order; the
    // argument order here must stay count, then size.
    if (totals.external)
        text += "; "
            + FormatText(TrN("%1$s external file, %2$s, not inside the installer",
                             "%1$s external files, %2$s, not inside the installer", totals.external),
                { Decimal(totals.external), BytesText(totals.externalBytes, false) });
    m_out.value(Tr("Total: "), text);
    // Ends the burst begun at the top; a return added in between would leave it open.
    m_out.endBurst();
}

void TextReport::languages(const SetupView &setup)
{
    const SetupSummary &summary = *setup.summary;
    // The detailed list is preferred and the plain one stands in when it is empty. The total below
    // counts whichever list was printed.
    const std::vector<std::string> &languages
        = summary.languageDetails.empty() ? summary.languages : summary.languageDetails;
    m_out.heading(FormatText(Tr("Languages of \"%s\""), { summary.name }));
    for (const std::string &language : languages)
        m_out.marked(language);
    m_out.value(Tr("Total: "), Decimal(languages.size()));
}

void TextReport::unpackStarted(const SetupView &setup, const std::string &destination, bool test)
{
    // Keeps a pointer, not a copy: the entries must stay alive and in place until the last call of
    // entry.
    m_entries = setup.entries;
    // A test writes no files, so the destination is not used for it.
    if (test)
        m_out.heading(FormatText(Tr("Testing \"%s\""), { setup.summary->name }));
    else
        m_out.heading(FormatText(Tr("Extracting \"%1$s\" to %2$s"), { setup.summary->name, destination }));
}

void TextReport::entry(const EntryOutcome &outcome)
{
    if (m_outcomeLines) {
        // An outcome may name no entry, as with the default index -1, and an index past the list
        // is possible too. The record is then made with a null entry instead of reading outside
        // the list.
        const bool known = m_entries && outcome.entry >= 0 && size_t(outcome.entry) < m_entries->size();
        m_out.outcome(OutcomeRecord(outcome, known ? &(*m_entries)[size_t(outcome.entry)] : nullptr));
    }
    // The record for programs, if wanted, has gone out by now, so it precedes the line for people.
    // Failures go to error and the rest to detail; there is no default, so the compiler can warn
    // about a new outcome without a line.
    switch (outcome.outcome) {
    case Outcome::Extracted:
        m_out.detail(FormatText(Tr("extracted: %s"), { outcome.path }));
        break;
    case Outcome::Replaced:
        m_out.detail(FormatText(Tr("extracted, replaced the existing file: %s"), { outcome.path }));
        break;
    case Outcome::Kept:
        m_out.detail(FormatText(Tr("kept, a file of this name exists: %s"), { outcome.path }));
        break;
    case Outcome::Duplicate:
        m_out.detail(FormatText(
            Tr("left out, another entry of this name is the one installed: %s"), { outcome.path }));
        break;
    case Outcome::Checked:
        m_out.detail(FormatText(Tr("checked: %s"), { outcome.path }));
        break;
    case Outcome::Failed:
        m_out.error(FormatText(Tr("failed: %1$s: %2$s"), { outcome.path, outcome.reason }));
        break;
    }
}

void TextReport::unpackFinished(const UnpackCounts &counts)
{
    std::string text;
    // A test neither keeps nor leaves out files, so its text names just the checked, failed and
    // selected ones. Each part picks its own plural form before the outer text sets their order,
    // which a translation may change.
    if (counts.test)
        text = FormatText(Tr("%1$s, %2$s (of %3$s)"),
            { Counted("%s checked", "%s checked", counts.done),
                Counted("%s failed", "%s failed", counts.failed),
                Counted("%s selected", "%s selected", counts.selected) });
    else
        text = FormatText(Tr("%1$s, %2$s, %3$s, %4$s (of %5$s)"),
            { Counted("%s extracted", "%s extracted", counts.done),
                Counted("%s kept", "%s kept", counts.kept),
                Counted("%s duplicate left out", "%s duplicates left out", counts.duplicates),
                Counted("%s failed", "%s failed", counts.failed),
                Counted("%s selected", "%s selected", counts.selected) });
    // Entries that were selected but are not inside the installer are named only when there are
    // some.
    if (counts.external)
        text += "; "
            + Counted("%s external (not inside the installer)", "%s external (not inside the installer)",
                counts.external);
    m_out.value(Tr("Summary: "), text);
    // All six counts are written every time, zeros included and in tests too, so a program finds
    // the same keys in each summary. The keys are not translated, and neither they nor their order
    // should change lightly.
    m_out.machine("summary selected=" + Decimal(counts.selected) + " done=" + Decimal(counts.done)
        + " kept=" + Decimal(counts.kept) + " duplicates=" + Decimal(counts.duplicates)
        + " failed=" + Decimal(counts.failed) + " external=" + Decimal(counts.external));
}

void TextReport::stopped(int signal)
{
    // The signal is given by its number, so SIGINT on Linux reads "signal 2"; the line for
    // programs carries the same number.
    m_out.error(
        FormatText(Tr("Stopped by signal %s; partial files were removed."), { std::to_string(signal) }));
    m_out.machine("stopped " + std::to_string(signal));
}

void TextReport::progress(uint64_t doneBytes, uint64_t totalBytes, size_t doneFiles, size_t totalFiles)
{
    // Four plain numbers with blanks between them, bytes first: "4096 10000 1 3" means 4096 of
    // 10000 bytes and 1 of 3 entries. Only the position tells them apart, so the order must stay.
    m_out.progress(Decimal(doneBytes) + ' ' + Decimal(totalBytes) + ' ' + Decimal(doneFiles) + ' '
        + Decimal(totalFiles));
}
