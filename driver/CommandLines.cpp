/*
 * Turns the values of the window's controls into the unpack tool's command line. ToolAbilities
 * works out from the tool's version which options it takes; BuildToolRun picks the options for an
 * action and records in the TToolRun what later steps need; ComposeCommandLine joins the parts.
 * After the run, NoteMissingEmbedded uses the same record to edit the output list.
 */
#include "driver/CommandLines.h"

#include "driver/OutputText.h"
#include "i18n/Translate.h"
#include "versioninfo/VersionInfo.h"
#include "util/StringUtils.h"

#include <QDir>

#include <algorithm>


namespace {

// A relative folder counts from the setup file's folder, not from the current directory: File
// "/a/setup.exe" with Dir "out" gives "/a/out".
QString DestinationFolder(const TActionInput &in)
{
    if (IsAbsolutePath(in.Dir, in.Rules))
        return in.Dir;
    QString base = ExtractFilePath(in.File, in.Rules);
    if (base.isEmpty())
        base = in.ProgramDir;
    // Plain joining: base has to bring its own trailing delimiter, as ProgramDir does.
    return base + in.Dir;
}

// Absolute and without "." and ".." steps; the platform's own delimiter.
QString CleanFolder(const QString &folder, const PathRules &rules)
{
    // QDir answers in "/" paths, so a folder under other rules is passed on unchanged.
    if (rules.delimiter != u'/')
        return folder;
    QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    // cleanPath drops a final "/" except for the root, which must not get a second one.
    if (!clean.endsWith(u'/'))
        clean += u'/';
    return clean;
}

} // namespace

QString ExtractDestination(const TActionInput &in)
{
    return QuoteIfBlank(DestinationFolder(in));
}

QString ShownDestination(const TActionInput &in)
{
    return CleanFolder(DestinationFolder(in), in.Rules);
}

QString EmptyDestinationFolder(const TActionInput &in)
{
    TActionInput empty = in;
    empty.Dir.clear();
    return ShownDestination(empty);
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
    // Drops the blank after the last mask. A filter that comes down to "*.*" alone means no
    // filter, but "*.*;a.txt" is still sent as two masks.
    joined = TrimControls(joined);
    if (joined.compare(QLatin1String("*.*"), Qt::CaseInsensitive) == 0)
        joined.clear();
    return joined;
}

QString PasswordOption(const QString &password)
{
    return QStringLiteral("-p") + QuoteIfBlank(password);
}

TToolAbilities ToolAbilities(const QString &toolPath, const QString &internalName, int major, int minor)
{
    TToolAbilities abilities;
    const bool windowsProgram = toolPath.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive);
    // The flags all stay false here, LacksEmbedded too: nothing is claimed beforehand about such a
    // tool, and NoteMissingEmbedded goes by its output instead.
    if (windowsProgram || internalName.compare(QLatin1String("innounp"), Qt::CaseInsensitive) != 0)
        return abilities;
    // 2.1 reads the password from standard input; 2.2 makes the embedded files.
    const auto atLeast = [&](int wantMajor, int wantMinor) {
        // Compares the numbers as a pair, so 3.0 counts as at least 2.3 although its minor number
        // is smaller.
        return major > wantMajor || (major == wantMajor && minor >= wantMinor);
    };
    // Version 2.1, for example, gets PasswordOnInput and LacksEmbedded but not Progress.
    abilities.OurTool = true;
    abilities.PasswordOnInput = atLeast(2, 1);
    abilities.LacksEmbedded = !atLeast(2, 2);
    abilities.Progress = atLeast(2, 3);
    return abilities;
}

TToolAbilities ReadToolAbilities(const QString &toolPath)
{
    TFileVersionInfo info;
    TVersionNumbers numbers;
    // If either read fails the tool is treated as an unknown one, with the common options alone.
    if (!ReadVersionInfo(toolPath, info) || !ReadVersionNumbers(toolPath, numbers))
        return {};
    return ToolAbilities(toolPath, info.InternalName, numbers.Major, numbers.Minor);
}

bool IsEmbeddedMask(const QString &mask)
{
    QString name = TrimControls(mask);
    // Either delimiter will do, so "embedded/a.bmp" counts as well; a wildcard such as "*.iss"
    // does not.
    name.replace(u'/', u'\\');
    return name.compare(QLatin1String("install_script.iss"), Qt::CaseInsensitive) == 0
        || name.startsWith(QLatin1String("embedded\\"), Qt::CaseInsensitive);
}

namespace {

// The filter's items that name something, as FileMasks cuts them.
QStringList FilterItems(const QString &filter)
{
    // The items stay unquoted, unlike those of FileMasks, because IsEmbeddedMask compares the bare
    // name.
    QStringList items;
    QString list = filter;
    do {
        const QString item = CutFirst(list, u';');
        if (!TrimControls(item).isEmpty())
            items << item;
    } while (!list.isEmpty());
    return items;
}

// Returns the option with its leading blank and may also fill run.StandardInput, so it must be
// given the same run whose Args receive the text.
QString PasswordPart(const TActionInput &in, TToolRun &run)
{
    // The line end makes StandardInput non-empty even for an empty password; an empty array would
    // mean that no input is sent.
    if (in.PasswordOnInput) {
        // Off the command line, where every local user could read it.
        run.StandardInput = in.Password.toUtf8() + '\n';
        return QStringLiteral(" -f-");
    }
    return u' ' + PasswordOption(in.Password);
}

// "-m" and the password part. An extraction of the script alone needs "-m"
// even when the box is clear: the tool makes it only among the embedded files.
QString ProtectionOptions(const TActionInput &in, TToolRun &run, bool embedded)
{
    QString options;
    if (embedded) {
        options += QStringLiteral(" -m");
        // Both flags are recorded only when "-m" is sent; without WantsEmbedded
        // NoteMissingEmbedded leaves the list alone.
        run.WantsEmbedded = true;
        run.LacksEmbedded = in.LacksEmbedded;
    }
    if (in.Encrypted)
        options += PasswordPart(in, run);
    return options;
}

} // namespace

// Appends without looking at what Args already holds: a list, verify or extract run built with
// Encrypted set would carry the password part twice.
void AddPasswordOption(TToolRun &run, const TActionInput &in)
{
    run.Args += PasswordPart(in, run);
}

TToolRun BuildToolRun(TUnpackAction action, const TActionInput &in)
{
    TToolRun run;
    run.Args = QuoteIfBlank(in.UnpProg);
    run.SetupFile = in.File;
    run.OurTool = in.OurTool;
    // Only runs that write or test files report progress.
    const auto progress = [&] {
        // The flag is set together with handing out the option, so call this only where the result
        // is added to Args.
        if (!in.Progress)
            return QString();
        run.Progress = true;
        return QStringLiteral(" --progress");
    };
    switch (action) {
    case TUnpackAction::List:
        run.Args += QStringLiteral(" -b -v -h") + ProtectionOptions(in, run, in.Embedded);
        break;
    case TUnpackAction::Verify:
        run.Args += QStringLiteral(" -b -t -h") + ProtectionOptions(in, run, in.Embedded) + progress();
        break;
    case TUnpackAction::SetupInfo:
        run.Args += QStringLiteral(" -h");
        break;
    case TUnpackAction::Languages:
        run.Args += QStringLiteral(" -l -h");
        break;
    case TUnpackAction::Versions:
        run.Args += QStringLiteral(" -i");
        // With no setup file ComposeCommandLine adds none, as this action asks about the tool and
        // not about an installer.
        run.SetupFile.clear();
        break;
    case TUnpackAction::Extract: {
        const QString dir = ExtractDestination(in);
        const QStringList items = FilterItems(in.Filter);
        const bool script = std::any_of(items.begin(), items.end(), IsEmbeddedMask);
        run.Args += QStringLiteral(" -b");
        run.Args += in.Strip ? QStringLiteral(" -e") : QStringLiteral(" -x");
        run.Args += ProtectionOptions(in, run, in.Embedded || script);
        // all_of is true for an empty list, which here means no filter, hence the first test.
        // "install_script.iss;*.txt" sends "-m" for the script but leaves OnlyEmbedded false.
        run.OnlyEmbedded = !items.isEmpty() && std::all_of(items.begin(), items.end(), IsEmbeddedMask);
        if (in.Overwrite)
            run.Args += QStringLiteral(" -y");
        if (in.Dupl)
            run.Args += QStringLiteral(" -a");
        run.Args += QStringLiteral(" -d") + dir + progress();
        run.FileFilter = FileMasks(in.Filter);
        // A filter of "*.*" sends no masks, so Filter stays empty and the closing lines mention
        // none.
        if (!run.FileFilter.isEmpty())
            run.Filter = TrimControls(in.Filter);
        // The folder in full, as a user reads it; the command line keeps its quoted form.
        run.Header = QStringLiteral("<0>*** ") + _("Extract files from setup ...") + QStringLiteral("\r\n")
                     + _("Destination directory: ") + QStringLiteral("<2>") + ShownDestination(in);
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
    // SetupFile is still unquoted at this point, while Args and FileFilter were quoted when they
    // were built and go in as they are.
    if (!run.SetupFile.isEmpty())
        line += u' ' + QuoteIfBlank(CompleteFileName(programDir, run.SetupFile, QString(), rules));
    if (!run.FileFilter.isEmpty())
        line += u' ' + run.FileFilter;
    return line;
}

bool NoteMissingEmbedded(QStringList &list, qsizetype firstOutput, const TToolRun &run)
{
    if (!run.WantsEmbedded)
        return false;
    // Our tool marks the warning in words for programs; others say it in English.
    static const QString ToolSays = QStringLiteral("cannot produce embedded files");
    qsizetype warning = -1;
    for (qsizetype i = firstOutput; i < list.size(); ++i) {
        if (MachineWords(list.at(i), u"warning") == QLatin1String("noEmbeddedFiles")
            || list.at(i).contains(ToolSays, Qt::CaseInsensitive)) {
            // The first warning's place is kept for the new line. Later ones lie behind it, so
            // removing them leaves this index right.
            if (warning < 0)
                warning = i;
            // Stepping back lets the loop see the entry that moves up into this place.
            list.removeAt(i--);
        }
    }
    if (warning < 0 && !run.LacksEmbedded)
        return false;
    // Nothing but embedded files was asked for, so the summary counts nothing.
    qsizetype at = warning >= 0 ? warning : list.size();
    if (run.OnlyEmbedded) {
        for (qsizetype i = list.size() - 1; i >= firstOutput; --i) {
            if (!MachineWords(list.at(i), u"summary").isNull()
                || StripMarkers(list.at(i)).startsWith(QLatin1String("Summary:"))) {
                // Removing an entry before the insertion point moves that point up by one: with
                // five entries, no warning and the summary last, it goes from 5 to 4, the new end.
                list.removeAt(i);
                if (i < at)
                    --at;
                break;
            }
        }
    }
    list.insert(qMin(at, list.size()),
                QStringLiteral("<1>*** ") + _("This unpack tool cannot produce embedded files such as install_script.iss."));
    return true;
}
