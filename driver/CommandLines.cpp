#include "driver/CommandLines.h"

#include "settings/Translate.h"
#include "util/StringUtils.h"

QString TrimControls(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

QString ExtractDestination(const TActionInput &in)
{
    if (IsAbsolutePath(in.Dir, in.Rules))
        return QuoteIfBlank(in.Dir);
    QString base = ExtractFilePath(in.File, in.Rules);
    if (base.isEmpty())
        base = in.ProgramDir;
    return QuoteIfBlank(base + in.Dir);
}

QString FileMasks(const QString &filter)
{
    QString list = filter;
    QString joined;
    do {
        const QString item = CutFirst(list, u';');
        // A mask of blanks only would be sent quoted and match nothing.
        if (!TrimControls(item).isEmpty())
            joined += QuoteIfBlank(item) + u' ';
    } while (!list.isEmpty());
    joined = TrimControls(joined);
    if (joined.compare(QLatin1String("*.*"), Qt::CaseInsensitive) == 0)
        joined.clear();
    return joined;
}

QString PasswordOption(const QString &password)
{
    return QStringLiteral("-p") + QuoteIfBlank(password);
}

namespace {

QString ProtectionOptions(const TActionInput &in)
{
    QString options;
    if (in.Embedded)
        options += QStringLiteral(" -m");
    if (in.Encrypted)
        options += u' ' + PasswordOption(in.Password);
    return options;
}

} // namespace

TToolRun BuildToolRun(TUnpackAction action, const TActionInput &in)
{
    TToolRun run;
    run.Args = QuoteIfBlank(in.UnpProg);
    run.SetupFile = in.File;
    switch (action) {
    case TUnpackAction::List:
        run.Args += QStringLiteral(" -b -v -h") + ProtectionOptions(in);
        break;
    case TUnpackAction::Verify:
        run.Args += QStringLiteral(" -b -t -h") + ProtectionOptions(in);
        break;
    case TUnpackAction::SetupInfo:
        run.Args += QStringLiteral(" -h");
        break;
    case TUnpackAction::Languages:
        run.Args += QStringLiteral(" -l -h");
        break;
    case TUnpackAction::Versions:
        run.Args += QStringLiteral(" -i");
        run.SetupFile.clear();
        break;
    case TUnpackAction::Extract: {
        const QString dir = ExtractDestination(in);
        run.Args += QStringLiteral(" -b");
        run.Args += in.Strip ? QStringLiteral(" -e") : QStringLiteral(" -x");
        run.Args += ProtectionOptions(in);
        if (in.Overwrite)
            run.Args += QStringLiteral(" -y");
        if (in.Dupl)
            run.Args += QStringLiteral(" -a");
        run.Args += QStringLiteral(" -d") + dir;
        run.FileFilter = FileMasks(in.Filter);
        run.Header = QStringLiteral("<0>*** ") + _("Extract files from setup ...") + QStringLiteral("\r\n")
                     + _("Destination directory: ") + QStringLiteral("<2>") + dir;
        run.ScrollToEnd = true;
        break;
    }
    }
    return run;
}

QString ComposeCommandLine(const TToolRun &run, bool newUnp, const QString &programDir,
                           const PathRules &rules)
{
    QString line = run.Args;
    if (newUnp)
        line += QStringLiteral(" -u -z");
    if (!run.SetupFile.isEmpty())
        line += u' ' + QuoteIfBlank(CompleteFileName(programDir, run.SetupFile, QString(), rules));
    if (!run.FileFilter.isEmpty())
        line += u' ' + run.FileFilter;
    return line;
}
