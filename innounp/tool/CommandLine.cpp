#include "tool/CommandLine.h"

#include "base/FdGuard.h"
#include "base/StringUtils.h"

#include <cerrno>
#include <fcntl.h>

namespace {

bool SetCommand(ToolOptions &options, ToolCommand command, const std::string &arg)
{
    if (options.command != ToolCommand::Info && options.command != command) {
        options.error = "Only one command may be given; \"" + arg + "\" is a second one.";
        return false;
    }
    options.command = command;
    return true;
}

// Masks and passwords from files are UTF-8; a byte order mark is tolerated.
std::vector<std::string> Utf8Lines(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<std::string> lines;
    for (;;) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Reads until the end, or until a line end when `firstLineOnly`, at most `limit` bytes.
bool ReadText(int fd, std::string *text, size_t limit, bool firstLineOnly)
{
    char buffer[4096];
    while (text->size() < limit) {
        const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, limit - text->size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        text->append(buffer, size_t(got));
        if (firstLineOnly && text->find('\n') != std::string::npos)
            break;
    }
    return true;
}

bool ReadUtf8Lines(const std::string &fileName, std::vector<std::string> *lines, std::string *error)
{
    // Opened by its exact bytes: the name need not be UTF-8.
    const FdGuard fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    std::string text;
    if (!fd.valid() || !ReadText(fd.get(), &text, size_t(1) << 30, false)) {
        *error = "Cannot read \"" + fileName + "\": " + base::ErrnoText(errno);
        return false;
    }
    *lines = Utf8Lines(text);
    return true;
}

// --json, --progress and --entries-from go with some commands only.
void CheckMachineOptions(ToolOptions &options)
{
    const bool unpacking = options.command == ToolCommand::Extract || options.command == ToolCommand::ExtractFlat
        || options.command == ToolCommand::Test;
    // -i given a setup file: its general information.
    if (options.json && options.command == ToolCommand::Versions && !options.setupFile.empty())
        options.command = ToolCommand::Info;
    if (options.json && options.command != ToolCommand::List && options.command != ToolCommand::Info
        && options.command != ToolCommand::ShowVersion)
        options.error = "Option --json goes with -v, or with -i and a setup file.";
    else if (!options.entriesFile.empty() && !unpacking)
        options.error = "Option --entries-from goes with -x, -e or -t.";
    else if (!options.entriesFile.empty() && !options.masks.empty())
        options.error = "Masks and --entries-from are alternatives; give one of them.";
}

} // namespace

ToolOptions ParseToolArguments(const std::vector<std::string> &args)
{
    ToolOptions options;
    size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg == "--help" || arg == "-?") {
            options.command = ToolCommand::Help;
            continue;
        }
        if (arg == "--version") {
            options.command = ToolCommand::ShowVersion;
            continue;
        }
        if (arg == "--json" || arg == "--progress") {
            (arg == "--json" ? options.json : options.progress) = true;
            continue;
        }
        if (arg.rfind("--entries-from=", 0) == 0) {
            options.entriesFile = arg.substr(15);
            if (options.entriesFile.empty()) {
                options.error = "Option --entries-from= needs a file name directly after it.";
                return options;
            }
            continue;
        }
        if (arg.size() < 2 || arg[0] != '-')
            break;
        const char letter = arg[1];
        const std::string rest = arg.substr(2);
        // Letters that take a value carry it glued on; the others stand alone.
        const bool takesValue = letter == 'p' || letter == 'f' || letter == 'd';
        if (!takesValue && !rest.empty()) {
            options.error = "Unknown option \"" + arg + "\".";
            return options;
        }
        bool ok = true;
        switch (letter) {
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
            if (rest.empty()) {
                options.error = "Option -f needs a file name, or \"-\" for standard input, directly after it.";
                return options;
            }
            // A file named "-" is still reachable as "-f./-".
            options.passwordFromInput = rest == "-";
            options.passwordFile = options.passwordFromInput ? std::string() : rest;
            break;
        case 'd':
            if (rest.empty()) {
                options.error = "Option -d needs a directory directly after it.";
                return options;
            }
            options.destination = rest;
            break;
        default:
            options.error = "Unknown option \"" + arg + "\".";
            return options;
        }
        if (!ok)
            return options;
    }
    if (i < args.size()) {
        options.setupFile = args[i];
        options.masks.assign(args.begin() + std::ptrdiff_t(i) + 1, args.end());
    }
    const bool needsSetup = options.command != ToolCommand::Versions && options.command != ToolCommand::Help
        && options.command != ToolCommand::ShowVersion;
    if (needsSetup && options.setupFile.empty())
        options.error = "No setup file given.";
    else if (!needsSetup)
        options.masks.clear();
    if (!options.error.empty())
        return options;
    CheckMachineOptions(options);
    return options;
}

bool ResolveToolFiles(ToolOptions &options, std::string *error, int input)
{
    std::vector<std::string> masks;
    for (const std::string &mask : options.masks) {
        if (mask.size() < 2 || mask[0] != '@') {
            masks.push_back(mask);
            continue;
        }
        std::vector<std::string> lines;
        if (!ReadUtf8Lines(mask.substr(1), &lines, error))
            return false;
        for (const std::string &line : lines) {
            const std::string_view trimmed = base::TrimControls(line);
            if (!trimmed.empty())
                masks.emplace_back(trimmed);
        }
    }
    options.masks = masks;
    if (!options.entriesFile.empty()) {
        std::vector<std::string> lines;
        if (!ReadUtf8Lines(options.entriesFile, &lines, error))
            return false;
        options.entryPaths.clear();
        for (std::string &line : lines) {
            // Paths as they are, blanks included; only blank lines go.
            if (line.find_first_not_of(" \t") != std::string::npos)
                options.entryPaths.push_back(std::move(line));
        }
    }
    if (!options.passwordFile.empty()) {
        std::vector<std::string> lines;
        if (!ReadUtf8Lines(options.passwordFile, &lines, error))
            return false;
        options.hasPassword = true;
        options.password = lines.empty() ? std::string() : lines.front();
    }
    if (options.passwordFromInput) {
        // The first line, read with a bound in case the input is no password at all.
        std::string text;
        if (!ReadText(input, &text, 64 * 1024, true)) {
            *error = "Cannot read the password from standard input: " + base::ErrnoText(errno);
            return false;
        }
        options.hasPassword = true;
        options.password = Utf8Lines(text).front();
    }
    return true;
}

const char *ToolUsage()
{
    return "Usage: innounp [command] [options] <setup file> [masks...]\n"
           "Commands:\n"
           "  (none)  show general information about the setup\n"
           "  -v      list the files with their sizes and times\n"
           "  -x      extract files with their paths\n"
           "  -e      extract files without paths\n"
           "  -t      test the files (verify checksums)\n"
           "  -l      list the setup's languages\n"
           "  -i      list the Inno Setup versions the tool reads (with --json and a\n"
           "          setup file: its general information)\n"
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
           "  --json      with -v (and -m) or -i <setup file>: one JSON document on\n"
           "              standard output instead of the lines (see the README)\n"
           "  --progress  with -x, -e or -t: also lines \"<p>done_bytes total_bytes\n"
           "              done_files total_files\", at most ten a second\n"
           "  --entries-from=FILE  with -x, -e or -t: the entries whose listed paths are\n"
           "              the lines of FILE (UTF-8), exactly: not masks, so *, ? and [\n"
           "              stand for themselves; instead of masks\n"
           "Masks: * and ? wildcards, any letter case; a mask without a path delimiter\n"
           "matches the file name in any folder, one with delimiters the whole path.\n"
           "@listfile reads one mask per line (UTF-8).\n"
           "Exit codes: 0 success, 1 unsupported Inno Setup version, 2 damaged or\n"
           "unreadable setup, wrong or missing password, 3 other errors.";
}
