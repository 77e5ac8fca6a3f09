#include "tool/CommandLine.h"

#include "base/FdGuard.h"
#include "util/RawNames.h"
#include "util/StringUtils.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool SetCommand(ToolOptions &options, ToolCommand command, const QString &arg)
{
    if (options.command != ToolCommand::Info && options.command != command) {
        options.error = QStringLiteral("Only one command may be given; \"%1\" is a second one.").arg(arg);
        return false;
    }
    options.command = command;
    return true;
}

// Masks and passwords from files are UTF-8; a byte order mark is tolerated.
QStringList Utf8Lines(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

bool ReadUtf8Lines(const QString &fileName, QStringList *lines, QString *error)
{
    // Opened by its exact bytes: the name need not be UTF-8.
    FdGuard fd(::open(BytesOfName(fileName).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        *error = QStringLiteral("Cannot read \"%1\": %2").arg(fileName, ErrnoText(errno));
        return false;
    }
    QFile file;
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        *error = QStringLiteral("Cannot read \"%1\": %2").arg(fileName, file.errorString());
        return false;
    }
    fd.release(); // the file closes it now
    *lines = Utf8Lines(file.readAll());
    return true;
}

} // namespace

ToolOptions ParseToolArguments(const QStringList &args)
{
    ToolOptions options;
    int i = 0;
    for (; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--")) {
            ++i;
            break;
        }
        if (arg == QLatin1String("--help") || arg == QLatin1String("-?")) {
            options.command = ToolCommand::Help;
            continue;
        }
        if (arg == QLatin1String("--version")) {
            options.command = ToolCommand::ShowVersion;
            continue;
        }
        if (arg.size() < 2 || arg.at(0) != QLatin1Char('-'))
            break;
        const QChar letter = arg.at(1);
        const QString rest = arg.mid(2);
        // Letters that take a value carry it glued on; the others stand alone.
        const bool takesValue = letter == QLatin1Char('p') || letter == QLatin1Char('f') || letter == QLatin1Char('d');
        if (!takesValue && !rest.isEmpty()) {
            options.error = QStringLiteral("Unknown option \"%1\".").arg(arg);
            return options;
        }
        bool ok = true;
        switch (letter.unicode()) {
        case 'v': ok = SetCommand(options, ToolCommand::List, arg); break;
        case 'x': ok = SetCommand(options, ToolCommand::Extract, arg); break;
        case 'e': ok = SetCommand(options, ToolCommand::ExtractFlat, arg); break;
        case 't': ok = SetCommand(options, ToolCommand::Test, arg); break;
        case 'l': ok = SetCommand(options, ToolCommand::Languages, arg); break;
        case 'i': ok = SetCommand(options, ToolCommand::Versions, arg); break;
        case 'b': options.batch = true; break;
        case 'h': options.noHeadline = true; break;
        case 'm': options.embedded = true; break;
        case 'y': options.overwrite = true; break;
        case 'a': options.allDuplicates = true; break;
        case 'u': break; // output is always UTF-8
        case 'z': options.markers = true; break;
        case 'q': options.quiet = true; break;
        case 'p':
            options.hasPassword = true;
            options.password = rest;
            break;
        case 'f':
            if (rest.isEmpty()) {
                options.error = QStringLiteral("Option -f needs a file name, or \"-\" for standard input, "
                                               "directly after it.");
                return options;
            }
            // A file named "-" is still reachable as "-f./-".
            options.passwordFromInput = rest == QLatin1String("-");
            options.passwordFile = options.passwordFromInput ? QString() : rest;
            break;
        case 'd':
            if (rest.isEmpty()) {
                options.error = QStringLiteral("Option -d needs a directory directly after it.");
                return options;
            }
            options.destination = rest;
            break;
        default:
            options.error = QStringLiteral("Unknown option \"%1\".").arg(arg);
            return options;
        }
        if (!ok)
            return options;
    }
    if (i < args.size()) {
        options.setupFile = args.at(i);
        options.masks = args.mid(i + 1);
    }
    const bool needsSetup = options.command != ToolCommand::Versions && options.command != ToolCommand::Help
        && options.command != ToolCommand::ShowVersion;
    if (needsSetup && options.setupFile.isEmpty())
        options.error = QStringLiteral("No setup file given.");
    else if (!needsSetup)
        options.masks.clear();
    return options;
}

bool ResolveToolFiles(ToolOptions &options, QString *error, QIODevice *input)
{
    QStringList masks;
    for (const QString &mask : std::as_const(options.masks)) {
        if (!mask.startsWith(QLatin1Char('@')) || mask.size() == 1) {
            masks.append(mask);
            continue;
        }
        QStringList lines;
        if (!ReadUtf8Lines(mask.mid(1), &lines, error))
            return false;
        for (const QString &line : std::as_const(lines)) {
            const QString trimmed = line.trimmed();
            if (!trimmed.isEmpty())
                masks.append(trimmed);
        }
    }
    options.masks = masks;
    if (!options.passwordFile.isEmpty()) {
        QStringList lines;
        if (!ReadUtf8Lines(options.passwordFile, &lines, error))
            return false;
        options.hasPassword = true;
        options.password = lines.value(0);
    }
    if (options.passwordFromInput) {
        QFile standardInput;
        if (!input) {
            if (!standardInput.open(STDIN_FILENO, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
                *error = QStringLiteral("Cannot read the password from standard input: %1")
                             .arg(standardInput.errorString());
                return false;
            }
            input = &standardInput;
        }
        // The first line, read with a bound in case the input is no password at all.
        constexpr qint64 LongestLine = 64 * 1024;
        options.hasPassword = true;
        options.password = Utf8Lines(input->readLine(LongestLine)).value(0);
    }
    return true;
}

QString ToolUsage()
{
    return QStringLiteral(
        "Usage: innounp [command] [options] <setup file> [masks...]\n"
        "Commands:\n"
        "  (none)  show general information about the setup\n"
        "  -v      list the files with their sizes\n"
        "  -x      extract files with their paths\n"
        "  -e      extract files without paths\n"
        "  -t      test the files (verify checksums)\n"
        "  -l      list the setup's languages\n"
        "  -i      list the Inno Setup versions the engine reads\n"
        "Options:\n"
        "  -b          batch mode (the tool never asks anyway)\n"
        "  -h          no headline\n"
        "  -m          process embedded files too: install_script.iss (the script\n"
        "              rebuilt from the headers) and embedded\\... (license and info\n"
        "              texts, compiled code and its summary, wizard images, helper\n"
        "              DLLs, language files)\n"
        "  -p<pw>      password for encrypted files\n"
        "  -f<file>    read the password from the first line of a file (UTF-8)\n"
        "  -f-         read the password from the first line of standard input\n"
        "  -d<dir>     destination directory (created when missing)\n"
        "  -y          overwrite existing files\n"
        "  -a          process all copies of duplicate files\n"
        "  -u          UTF-8 output (always on)\n"
        "  -z          start each line with a colour marker: <0> headings and text,\n"
        "              <2> values, <1> failures and errors, <4> warnings\n"
        "  -q          quiet: no line per file\n"
        "  -?, --help  this text\n"
        "  --version   the tool's version\n"
        "Masks: * and ? wildcards, any letter case; a mask without a path delimiter\n"
        "matches the file name in any folder, one with delimiters the whole path.\n"
        "@listfile reads one mask per line (UTF-8).\n"
        "Exit codes: 0 success, 1 unsupported Inno Setup version, 2 damaged or\n"
        "unreadable setup or wrong password, 3 other errors.");
}
