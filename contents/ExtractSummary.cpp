/*
 * Boils the outcomes of an extraction down to a tone, one line of text and an optional list. A
 * start error, a stop and a run without outcome lines are settled first, each with an early
 * return, so the counting below them deals only with runs that reported on entries. That part
 * tallies the outcomes in one pass, composes the line from the counts, and picks the tone last.
 * The only outside state it touches is the disk, through the folder check and the caller's size
 * function.
 */
#include "contents/ExtractSummary.h"

#include "i18n/Translate.h"
#include "util/NumberUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// A composed line names at most this many entries; more go to the list.
constexpr int InlineNames = 3;

QString SizeText(qint64 bytes)
{
    return FormatSize(false, false, QChar(), bytes);
}

QString LastPart(const QString &path)
{
    // Listing paths use backslashes and written files slashes, so the later of the two counts.
    // With neither, both searches give -1 and the whole text is the name.
    const qsizetype at = qMax(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return at < 0 ? path : path.mid(at + 1);
}

QString Native(QString file)
{
    return file.replace(u'/', u'\\');
}

} // namespace

TResultView DescribeExtraction(const TExtractFacts &facts, const std::vector<TContentsEntry> &entries,
                               const TFileSize &fileSize)
{
    const TExtractResult &run = facts.Result.Run;
    TResultView view;
    const QString where = QDir::toNativeSeparators(facts.Destination);
    // Set before the early returns, so a failed or stopped run offers its folder too if it is
    // there.
    if (QFileInfo(facts.Destination).isDir())
        view.Folder = facts.Destination;
    if (!run.StartError.isEmpty()) {
        view.Tone = TResultView::Failure;
        view.Text = run.StartError;
        return view;
    }
    // Comes before the outcomes are looked at: a stopped run gets no counts, even if it reported
    // some entries.
    if (run.Stopped) {
        view.Tone = TResultView::Failure;
        view.Text = QString(_("Stopped. Files already complete stay in %1.")).arg(where);
        return view;
    }

    int inside = 0, external = 0;
    qint64 listedBytes = 0;
    // The indexes are used unchecked, so Selected must hold valid positions in `entries`. External
    // entries are counted apart because no run can write them.
    for (const int index : facts.Selected) {
        const TContentsEntry &entry = entries[size_t(index)];
        if (entry.External) {
            ++external;
            continue;
        }
        ++inside;
        listedBytes += entry.Size;
    }
    const std::vector<TEntryOutcome> &outcomes = facts.Result.Outcomes;
    if (outcomes.empty()) {
        // No outcome lines: nothing was chosen, or a tool before 2.4, which
        // tells its progress only.
        if (run.ExitCode == 0 && !run.Crashed) {
            // The tool's own counters are preferred. Without them, a clean exit is taken to mean
            // that every selected stored entry was written at its listed size.
            const qint64 files = run.HadProgress ? run.Last.DoneFiles : inside;
            const qint64 bytes = run.HadProgress ? run.Last.DoneBytes : listedBytes;
            view.Tone = TResultView::Success;
            view.Text = NGettext("Extracted %1 file (%2) to %3", "Extracted %1 files (%2) to %3", files)
                            .arg(files)
                            .arg(SizeText(bytes), where);
            return view;
        }
        QStringList reasons = run.Errors;
        // With no error lines, the last three lines of output serve as the reason; qMax keeps the
        // start at 0 when there are fewer.
        if (reasons.isEmpty())
            reasons = run.LastLines.mid(qMax<qsizetype>(0, run.LastLines.size() - 3));
        view.Tone = TResultView::Failure;
        view.Text = run.Crashed ? _("The unpack tool crashed.")
                                : QString(_("Extraction failed (exit code %1).")).arg(run.ExitCode);
        if (!reasons.isEmpty())
            view.Text += u' ' + reasons.mid(0, 5).join(QStringLiteral("; "));
        // The line takes five reasons at most. With seven, it shows five and the list shows all
        // seven; with five or fewer, the list would only repeat the line.
        view.Details = reasons.size() > 5 ? reasons : QStringList();
        return view;
    }

    int written = 0, kept = 0, duplicates = 0, failed = 0, renamed = 0;
    qint64 bytes = 0;
    QStringList failedNames, duplicateNames, renamedNames, details;
    for (const TEntryOutcome &outcome : outcomes) {
        switch (outcome.Kind) {
        case TEntryOutcome::Extracted:
        case TEntryOutcome::Replaced:
        case TEntryOutcome::Checked: {
            ++written;
            // The size on disk is asked for first. An empty function or an unknown size gives -1,
            // which falls back to the listing.
            qint64 size = fileSize ? fileSize(facts.Destination + u'/' + outcome.File) : -1;
            if (size < 0 && outcome.Entry >= 0 && size_t(outcome.Entry) < entries.size())
                size = entries[size_t(outcome.Entry)].Size;
            // A size that is still unknown adds nothing instead of taking a byte off the sum.
            bytes += qMax<qint64>(size, 0);
            // Only the last parts are compared, since the folders are spelled differently on the
            // two sides. "{app}\a.txt" written as "app/a.txt" is not a rename.
            if (!outcome.File.isEmpty() && LastPart(outcome.File) != LastPart(outcome.Path)) {
                ++renamed;
                const QString name = QString(_("%1 as %2")).arg(outcome.Path, Native(outcome.File));
                renamedNames << name;
                details << QString(_("%1: saved as %2")).arg(outcome.Path, Native(outcome.File));
            }
            break;
        }
        case TEntryOutcome::Kept:
            ++kept;
            // Kept files are only counted in the line, never named there, so the list is shown
            // whenever there is one.
            details << QString(_("%1: kept, a file of this name exists")).arg(outcome.Path);
            break;
        case TEntryOutcome::Duplicate:
            ++duplicates;
            duplicateNames << outcome.Path;
            details << QString(_("%1: left out, another entry of this name is the one installed")).arg(outcome.Path);
            break;
        case TEntryOutcome::Failed: {
            ++failed;
            const QString reason = outcome.Reason.isEmpty() ? _("no reason given") : outcome.Reason;
            failedNames << QStringLiteral("%1 (%2)").arg(outcome.Path, reason);
            details << QString(_("%1: failed (%2)")).arg(outcome.Path, reason);
            break;
        }
        }
    }
    // Entries the tool never spoke of (it ended early) count as not extracted.
    const int total = qMax(inside, written + kept + duplicates + failed);
    // A failed entry accounts for a non-zero exit code. Without one, the code itself has to be
    // reported, and a crash always has to.
    const bool unexplained = run.Crashed || (run.ExitCode != 0 && failed == 0);
    // Two failures and one duplicate still fit in the line. A fourth name turns all groups into
    // bare counts, so that no group is named while another is not.
    const bool named = failed + duplicates + renamed <= InlineNames;

    QString text;
    // The folder and the size are given only when nothing went wrong; otherwise the line says how
    // many of the total were written.
    if (failed == 0 && !unexplained)
        text = NGettext("Extracted %1 file (%2) to %3", "Extracted %1 files (%2) to %3", written)
                   .arg(written)
                   .arg(SizeText(bytes), where);
    else
        text = NGettext("%1 of %2 file extracted", "%1 of %2 files extracted", total).arg(written).arg(total);
    QStringList parts{text};
    if (kept > 0)
        parts << NGettext("%1 existing file kept", "%1 existing files kept", kept).arg(kept);
    auto withNames = [named](QString part, const QStringList &names) {
        return named ? part + QStringLiteral(": ") + names.join(QStringLiteral(", ")) : part;
    };
    if (duplicates > 0)
        parts << withNames(NGettext("%1 duplicate left out", "%1 duplicates left out", duplicates).arg(duplicates),
                           duplicateNames);
    if (renamed > 0)
        parts << withNames(NGettext("%1 saved under another name", "%1 saved under other names", renamed).arg(renamed),
                           renamedNames);
    if (failed > 0)
        parts << withNames(NGettext("%1 failed", "%1 failed", failed).arg(failed), failedNames);
    if (external > 0)
        parts << NGettext("%1 entry is not stored in the installer", "%1 entries are not stored in the installer",
                          external)
                     .arg(external);
    if (!named)
        parts << _("each is listed below");
    text = parts.join(QStringLiteral("; "));
    // A crash goes in front and leaves out the exit code; any other unexplained end is added
    // behind the counts, with up to three error lines.
    if (run.Crashed)
        text = _("The unpack tool crashed.") + u' ' + text;
    else if (unexplained)
        text += QStringLiteral("; ")
            + QString(_("the unpack tool ended with exit code %1")).arg(run.ExitCode)
            + (run.Errors.isEmpty() ? QString() : QStringLiteral(": ") + run.Errors.mid(0, 3).join(QStringLiteral("; ")));
    // Added last so that it leads the whole line, even before a crash message.
    if (facts.Result.Cancelled)
        text = _("Cancelled.") + u' ' + text;
    view.Text = text;
    // The list holds what the line could not name: every entry then.
    if (!named || kept > 0)
        view.Details = details;
    // Failure outranks a cancelled question. Kept files and duplicates do not by themselves change
    // the tone.
    if (failed > 0 || unexplained)
        view.Tone = TResultView::Failure;
    else if (facts.Result.Cancelled)
        view.Tone = TResultView::Neutral;
    else
        view.Tone = TResultView::Success;
    return view;
}
