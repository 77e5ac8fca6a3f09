/*
 * Turns the raw end of a run into closing lines for the user. FinishRunOutput searches the entries
 * from firstOutput on and goes one of two ways: after a requested stop it adds a single closing
 * line and returns; otherwise it looks for a password request, rewrites the tool's summary and
 * reports a crash or a non-zero exit code. Hidden spans are recognised in any language, English
 * wording serves tools that send none.
 */
#include "driver/RunResult.h"

#include "driver/OutputText.h"
#include "i18n/Translate.h"

#include <QRegularExpression>

namespace {

QString ErrorLine(const QString &text)
{
    return QStringLiteral("<1>*** ") + text;
}

const QString SummaryCaption = QStringLiteral("Summary:");

} // namespace

QString ExitCodeText(int exitCode, bool ourTool)
{
    if (ourTool) {
        switch (exitCode) {
        case 1:
            return _("The unpack tool stopped with exit code 1: it cannot read this Inno Setup version.");
        case 2:
            return _("The unpack tool stopped with exit code 2: the installer is damaged, or the password is "
                     "wrong or missing, or a file could not be extracted.");
        case 3:
            return _("The unpack tool stopped with exit code 3: the command line was refused, a file could not "
                     "be read or written, or a part of the tool is missing.");
        // By the shell's convention 128 plus a number means ended by that signal: 143 gives signal
        // 15. Codes outside 129 to 159 get the general text below.
        default:
            if (exitCode > 128 && exitCode < 160)
                return QString(_("The unpack tool was stopped by signal %1.")).arg(exitCode - 128);
            break;
        }
    }
    return QString(_("The unpack tool stopped with exit code %1.")).arg(exitCode);
}

void FinishRunOutput(QStringList &list, qsizetype firstOutput, const TToolRun &run, TRunResult &result)
{
    // Keeps the start inside the list, since the loops below use it as an index bound; a start at
    // the end leaves nothing to search.
    firstOutput = qBound<qsizetype>(0, firstOutput, list.size());
    static const QRegularExpression stopLine(QStringLiteral("^Stopped by signal \\d+;"));
    static const QRegularExpression failedCount(QStringLiteral("\\b(\\d+) failed\\b"));
    static const QRegularExpression selectedCount(QStringLiteral("\\(of (\\d+) selected\\)"));

    if (result.StopRequested) {
        // One closing line in the window's words takes the tool's own place.
        bool toolCleanedUp = false;
        // Going backwards, a removal shifts only entries that were already looked at.
        for (qsizetype i = list.size() - 1; i >= firstOutput; --i) {
            if (!MachineWords(list.at(i), u"stopped").isNull()
                || stopLine.match(StripMarkers(list.at(i))).hasMatch()) {
                list.removeAt(i);
                toolCleanedUp = true;
            }
        }
        // Such an exit code without a crash is taken as our tool having handled the signal itself,
        // even if it printed no line about it.
        if (!result.Crashed && run.OurTool && result.ExitCode > 128)
            toolCleanedUp = true;
        list.append(ErrorLine(toolCleanedUp && !result.Crashed
                                  ? _("Stopped at your request. Files completed before the stop were kept; "
                                      "the partial file was removed.")
                                  : _("Stopped at your request. Files completed before the stop were kept; "
                                      "the unpack tool had to be ended at once and may have left a partial "
                                      "file.")));
        // Password, summary and exit code are not looked at after a stop, so result.PasswordNeeded
        // keeps the caller's value.
        return;
    }

    // Our tool says it in words for programs, whatever its language; other
    // tools (and ours before them) in English.
    for (qsizetype i = firstOutput; i < list.size(); ++i) {
        if (MachineWords(list.at(i), u"failure") == QLatin1String("passwordNeeded")
            || StripMarkers(list.at(i)).startsWith(QLatin1String("This installer needs a password"))) {
            // The message alone does not decide: exit code 2 has to confirm it.
            result.PasswordNeeded = !result.Crashed && result.ExitCode == 2;
            break;
        }
    }

    qsizetype summary = -1;
    QString counts; // the summary's words for programs, when our tool gave them
    for (qsizetype i = list.size() - 1; i >= firstOutput; --i) {
        // Set anew for each entry, so after the break it belongs to the summary found. It is null
        // when only the English caption matched.
        counts = MachineWords(list.at(i), u"summary");
        if (!counts.isNull() || StripMarkers(list.at(i)).startsWith(SummaryCaption)) {
            summary = i;
            break;
        }
    }
    if (summary >= 0) {
        const QString tool = WithoutMachineSpans(list.at(summary));
        // "<0>caption<2>text": the caption in the tool's language.
        const qsizetype value = tool.indexOf(QLatin1String("<2>"));
        QString caption = SummaryCaption;
        QString text = StripMarkers(tool).mid(SummaryCaption.size()).trimmed();
        // Without counts the line is known to start with "Summary:", so cutting that length is
        // right. With counts the caption may be in any language, and the "<2>" marker is where it
        // ends.
        if (!counts.isNull() && value > 0) {
            caption = StripMarkers(QStringView(tool).left(value)).trimmed();
            text = StripMarkers(QStringView(tool).mid(value)).trimmed();
        }
        qint64 selectedFiles = MachineCount(counts, u"selected");
        qint64 failedFiles = MachineCount(counts, u"failed");
        // Read from the English text instead: "10 files, 2 failed (of 12 selected)" gives 2 failed
        // and 12 selected.
        if (counts.isNull()) {
            const QRegularExpressionMatch failed = failedCount.match(text);
            const QRegularExpressionMatch selected = selectedCount.match(text);
            selectedFiles = selected.hasMatch() ? selected.captured(1).toLongLong() : -1;
            failedFiles = failed.hasMatch() ? failed.captured(1).toLongLong() : -1;
        }
        // A summary that names no failures has none.
        failedFiles = qMax<qint64>(failedFiles, 0);
        // An unknown number of selected files is -1 and does not count as done, so the line then
        // gets the "<1>" marker that error lines have.
        const bool done = !result.Crashed && result.ExitCode == 0 && failedFiles == 0 && selectedFiles > 0;
        QString line = QStringLiteral("<0>") + caption + u' '
            + (done ? QStringLiteral("<2>") : QStringLiteral("<1>")) + text;
        if (!run.Filter.isEmpty())
            line += QString(_(", filter: %1")).arg(run.Filter);
        // The new entry no longer carries the hidden span, so MachineWords finds no "summary" in
        // it afterwards.
        list[summary] = line;
        // Exactly 0 is needed here; -1 means that the tool gave no number, which proves nothing
        // about the filter.
        if (selectedFiles == 0 && !run.Filter.isEmpty())
            list.append(ErrorLine(QString(_("No file in the setup matches the filter %1.")).arg(run.Filter)));
    }

    // The crash is tested first, so that its exit code is not explained as if the tool had chosen
    // it.
    if (result.Crashed)
        list.append(ErrorLine(_("The unpack tool ended abnormally: it crashed or was killed.")));
    else if (result.ExitCode != 0)
        list.append(ErrorLine(ExitCodeText(result.ExitCode, run.OurTool)));
}
