/*
 * Sorts arguments into options and setup file names and turns them into window state, a start
 * request, a settings file name and help text. Both passes and StartRequestOf classify through
 * OptionText, so given the same posix and exists they agree on what is an option and what is a
 * file. The passes write into the caller's CommandLineState and leave alone what no argument
 * names, so a value from the first pass stays unless the second sets it again. StartRequestOf
 * reads the list on its own and needs no earlier pass.
 */
#include "app/CommandLine.h"

#include "i18n/Translate.h"
#include "util/PathUtils.h"
#include "util/StringUtils.h"

std::optional<QString> OptionText(const QString &arg, bool posix, const FileExists &exists)
{
    // Tested before the existence check, so a file called "-x" counts as an option even when it
    // exists; typed as "./-x" it comes through as a file name.
    if (arg.startsWith(u'-'))
        return arg.mid(1);
    if (!arg.startsWith(u'/'))
        return std::nullopt;
    if (posix) {
        const QString text = arg.mid(1);
        const qsizetype colon = text.indexOf(u':');
        // For "/home/me/setup.exe" there is no colon, so the whole text is searched and its inner
        // "/" makes it a path. For "/d:/tmp/out" only "d" is searched, which leaves it an option.
        // "/setup.exe" has no inner "/", so only the existence check can tell it from an option.
        // An empty exists is skipped, as calling an empty std::function throws.
        if (text.left(colon < 0 ? text.size() : colon).contains(u'/') || (exists && exists(arg)))
            return std::nullopt;
        return text;
    }
    return arg.mid(1);
}

QString AbsoluteSetupName(const QString &name, const QString &currentDir, const PathRules &rules)
{
    if (name.isEmpty() || IsAbsolutePath(name, rules) || currentDir.isEmpty())
        return name;
    QString path = DirWithDelimiter(currentDir, rules) + name;
    const QString dot = QString(rules.delimiter) + u'.' + rules.delimiter;
    // Cutting two characters takes the delimiter and the dot and leaves the second delimiter,
    // which may open the next match: "/a/././b" becomes "/a/./b", then "/a/b".
    for (qsizetype at; (at = path.indexOf(dot)) >= 0;)
        path.remove(at, 2);
    // A closing "." has no delimiter after it, so the loop misses it; "/a/." becomes "/a/" here.
    if (path.endsWith(QString(rules.delimiter) + u'.'))
        path.chop(1);
    return path;
}

namespace {

enum class Pass { First, Second };

// The passes differ in two branches: a bare "p" means portable in the first alone, and the
// password comes from "w" in the first but from "p" in the second. Where an option with a value is
// repeated, the last one wins.
void applyPass(Pass pass, const QStringList &args, CommandLineState &state, bool posix,
               const FileExists &exists)
{
    for (const QString &arg : args) {
        std::optional<QString> option = OptionText(arg, posix, exists);
        if (!option) {
            state.setupFile = arg;
            continue;
        }
        QString text = *option;
        if (MatchesOption(text, QStringLiteral("m")))
            state.embedded = true;
        else if (MatchesOption(text, QStringLiteral("s")))
            state.strip = true;
        else if (MatchesOption(text, QStringLiteral("a")))
            state.dupl = true;
        else if (MatchesOption(text, QStringLiteral("o")))
            state.overwrite = true;
        else if (pass == Pass::First && MatchesOption(text, QStringLiteral("p")))
            state.portable = true;
        else if (TakeOptionValue(text, pass == Pass::First ? QStringLiteral("w") : QStringLiteral("p")))
            state.password = text;
        else if (TakeOptionValue(text, QStringLiteral("d")))
            state.dir = text;
        else if (TakeOptionValue(text, QStringLiteral("f")))
            state.filter = text;
        else if (MatchesOption(text, QStringLiteral("contents")))
            state.contents = true;
        // Derived anew after each option, so an option that empties the password clears the flag
        // too. File names skip this line.
        state.encrypted = !state.password.isEmpty();
    }
}

} // namespace

void ApplyFirstPass(const QStringList &args, CommandLineState &state, bool posix, const FileExists &exists)
{
    applyPass(Pass::First, args, state, posix, exists);
}

void ApplySecondPass(const QStringList &args, CommandLineState &state, bool posix, const FileExists &exists)
{
    applyPass(Pass::Second, args, state, posix, exists);
}

TStartRequest StartRequestOf(const QStringList &args, bool posix, const FileExists &exists)
{
    TStartRequest request;
    bool contents = false;
    bool extractHere = false;
    for (const QString &arg : args) {
        std::optional<QString> option = OptionText(arg, posix, exists);
        if (!option) {
            request.SetupFiles << arg;
            continue;
        }
        // "--extract-here" as a terminal user types it.
        if (option->startsWith(u'-'))
            option->remove(0, 1);
        // A bare "/" or "-" matches every name; it must not change how the
        // program starts.
        if (option->compare(QLatin1String("extract-here"), Qt::CaseInsensitive) == 0)
            extractHere = true;
        else if (!option->isEmpty() && MatchesOption(*option, QStringLiteral("contents")))
            contents = true;
    }
    // Decided after the loop, so the order of the arguments does not matter. Extraction beats
    // contents, and "/contents" without a setup file stays with the main window.
    if (extractHere)
        request.Mode = TStartMode::ExtractHere;
    else if (contents && !request.SetupFiles.isEmpty())
        request.Mode = TStartMode::ContentsAlone;
    return request;
}

QString SettingsFileName(bool portable, const QString &appPath, bool programOnUsb,
                         const QString &programDir, const QString &programBaseName,
                         const QString &programFileName)
{
    const QString folder = (portable || appPath.isEmpty() || programOnUsb) ? programDir : appPath;
    const QString name = CompleteFileName(folder, programBaseName, QStringLiteral("ini"));
    // Under Windows rules "App.ini" and "app.ini" are one file, so the comparison below must
    // ignore case there.
    const Qt::CaseSensitivity cs = NativePathRules().windows ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // A damaged settings file is set aside and then written anew: the
    // program must never be taken for one.
    if (!programFileName.isEmpty() && name.compare(DirWithDelimiter(programDir) + programFileName, cs) == 0)
        return name + QStringLiteral(".ini");
    return name;
}

bool IsNewUnpackerVersion(int major, int minor)
{
    return major > 1 || (major == 1 && minor >= 70);
}

bool IsHelpArgument(const QString &arg)
{
    return arg == QLatin1String("--help") || arg == QLatin1String("-h") || arg == QLatin1String("-?");
}

QString FurtherOptionsHelpText()
{
    struct Line {
        const char *term;
        const char *description;
    };
    // N_ marks the descriptions for translation and _ looks them up in the loop, on each call, so
    // this static table ties the text to no language.
    static const Line lines[] = {
        {"/p:<password>", N_("password of an encrypted setup (see below)")},
        {"/w:<password>", N_("the same, read before the settings")},
        {"/lang:<code>", N_("language of the program, such as de or en")},
        {"/ini:<file>", N_("language file to read the language from")},
        {"/portable", N_("keep the language file beside the program")},
        {"/contents", N_("show the setup file's contents in a window of their own")},
        {"/extract-here", N_("extract each setup file given into a new folder beside it")},
        {"--help, -h, -?", N_("show this help and quit")},
    };
    QString text = _("Further options:");
    for (const Line &line : lines)
        text += QStringLiteral("\r\n\t") + QString::fromUtf8(line.term) + QStringLiteral("\t: ") + _(line.description);
    // The tool gets the password on standard input, but our own arguments
    // stay readable in the process list for as long as the program runs.
    text += QStringLiteral("\r\n\r\n")
            + _("A password on the command line can be read by every user of this computer while Crateview runs "
                "(ps, /proc/<pid>/cmdline) and may stay in the shell's history. Leave it out and type it into "
                "the window when Crateview asks for it.");
    return text;
}

QString CommandLineHelpText()
{
    struct Line {
        const char *term;
        const char *description;
    };
    static const Line lines[] = {
        {"<name>", N_("name of setup file to be unpacked")},
        {"<ddir>", N_("destination directory for unpacked files")},
        {"<filter>", N_("file filter")},
        {"/p", N_("run as portable program")},
        {"/m", N_("process internal embedded files")},
        {"/s", N_("extract files without paths")},
        {"/a", N_("process all copies of duplicate files")},
        {"/o", N_("overwrite files")},
    };
    // The synopsis repeats the options listed in the table, so a new option has to go into both.
    QString text = _("Command line options: [<name>] [/d:<ddir>] [/f:<filter>] [/p] [/m] [/s] [/a] [/o]");
    for (const Line &line : lines)
        text += QStringLiteral("\r\n\t") + QString::fromUtf8(line.term) + QStringLiteral("\t: ")
            + _(line.description);
    return text;
}
