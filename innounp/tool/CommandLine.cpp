/*
 * Turns the argument list into a ToolOptions value in two stages, and builds the help text.
 * ParseToolArguments() opens no files: it reads the leading options, takes the next argument as
 * the setup file and the rest as masks, and reports trouble in options.error. ResolveToolFiles()
 * works on the fields filled there and replaces list files, the entries file and the password
 * sources by their contents, reporting through its own error argument. ToolUsage() shares no state
 * with them; its paragraphs go through AddWrapped(), which measures columns and not bytes.
 */
#include "tool/CommandLine.h"

#include "base/FdGuard.h"
#include "base/StringUtils.h"
#include "base/ToolText.h"

#include <cerrno>
#include <fcntl.h>

namespace {

bool SetCommand(ToolOptions &options, ToolCommand command, const std::string &arg)
{
    // Info also stands for "nothing chosen yet", so any command may replace it, and repeating the
    // same one is accepted. With -x -t the second is refused and named in the message.
    if (options.command != ToolCommand::Info && options.command != command) {
        options.error = FormatText(Tr("Only one command may be given; \"%s\" is a second one."), { arg });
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
    // There is at least one line in the result, so front() is valid on it: empty text gives one
    // empty line, and "a\r\nb\n" gives "a", "b" and an empty last one. Callers drop blank lines
    // themselves where they matter.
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
    // Reaching `limit` is no error: the text is cut there and the result is still true. With
    // `firstLineOnly` the text may run on past the line end, because whole buffers are appended;
    // the caller has to cut it.
    while (text->size() < limit) {
        const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, limit - text->size()));
        // A signal came before any byte was read, so the read is simply repeated.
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
    // The bound is 1 << 30 bytes, 1 GiB; a longer file is cut there and not refused.
    if (!fd.valid() || !ReadText(fd.get(), &text, size_t(1) << 30, false)) {
        *error = FormatText(Tr("Cannot read \"%1$s\": %2$s"), { fileName, base::ErrnoText(errno) });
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
    // Tests the command as the step above may have changed it: -i --json with a setup file passes
    // as Info, while -i --json alone is refused. The branches form one chain, so only the first
    // conflict is reported.
    if (options.json && options.command != ToolCommand::List && options.command != ToolCommand::Info
        && options.command != ToolCommand::ShowVersion)
        options.error = FormatText(
            Tr("Option %1$s goes with %2$s, or with %3$s and a setup file."), { "--json", "-v", "-i" });
    else if (!options.entriesFile.empty() && !unpacking)
        options.error = FormatText(
            Tr("Option %1$s goes with %2$s, %3$s or %4$s."), { "--entries-from", "-x", "-e", "-t" });
    else if (!options.entriesFile.empty() && !options.masks.empty())
        options.error
            = FormatText(Tr("Masks and %s are alternatives; give one of them."), { "--entries-from" });
}

} // namespace

ToolOptions ParseToolArguments(const std::vector<std::string> &args)
{
    ToolOptions options;
    size_t i = 0;
    // Options come first: the first argument that is not one ends the loop with `i` standing on
    // it. In "-x setup.exe -y" the -y is therefore a mask and not an option.
    for (; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg == "--") {
            // Steps past the "--", so that `i` stands on the setup file, whose name may then begin
            // with "-".
            ++i;
            break;
        }
        if (arg == "--help" || arg == "-?") {
            // Set directly and not through SetCommand(), so help replaces a command given before
            // it. A command letter that follows it is still refused as a second command. --version
            // below works the same way.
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
        // rfind() limited to position 0 can match only at the start, which makes it a prefix test.
        // The prefix has 15 characters, so "--entries-from=a.txt" gives "a.txt".
        if (arg.rfind("--entries-from=", 0) == 0) {
            options.entriesFile = arg.substr(15);
            if (options.entriesFile.empty()) {
                options.error
                    = FormatText(Tr("Option %s needs a file name directly after it."), { "--entries-from=" });
                return options;
            }
            continue;
        }
        // A lone "-" is too short for an option and ends them like any other name.
        if (arg.size() < 2 || arg[0] != '-')
            break;
        const char letter = arg[1];
        const std::string rest = arg.substr(2);
        // Letters that take a value carry it glued on; the others stand alone.
        const bool takesValue = letter == 'p' || letter == 'f' || letter == 'd';
        // Letters cannot be bundled: -xy is refused, not read as -x -y. Unknown long options end
        // here too, since their second character "-" takes no value.
        if (!takesValue && !rest.empty()) {
            options.error = FormatText(Tr("Unknown option \"%s\"."), { arg });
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
            // Set even when nothing follows the letter, so a bare -p means an empty password and
            // not a missing one.
            options.hasPassword = true;
            options.password = rest;
            break;
        case 'f':
            if (rest.empty()) {
                options.error = FormatText(
                    Tr("Option %1$s needs a file name, or \"%2$s\" for standard input, directly after "
                       "it."),
                    { "-f", "-" });
                return options;
            }
            // A file named "-" is still reachable as "-f./-".
            options.passwordFromInput = rest == "-";
            // Each -f sets both fields, so the last one wins and a file and standard input are
            // never selected together.
            options.passwordFile = options.passwordFromInput ? std::string() : rest;
            break;
        case 'd':
            if (rest.empty()) {
                options.error = FormatText(Tr("Option %s needs a directory directly after it."), { "-d" });
                return options;
            }
            options.destination = rest;
            break;
        default:
            options.error = FormatText(Tr("Unknown option \"%s\"."), { arg });
            return options;
        }
        // SetCommand() has already stored the message.
        if (!ok)
            return options;
    }
    if (i < args.size()) {
        options.setupFile = args[i];
        // Everything after the setup file is a mask, kept as written; a mask naming a list file is
        // opened only in ResolveToolFiles().
        options.masks.assign(args.begin() + std::ptrdiff_t(i) + 1, args.end());
    }
    // Commands that need no setup file lose their masks below, but setupFile is kept, because -i
    // with --json uses it.
    const bool needsSetup = options.command != ToolCommand::Versions && options.command != ToolCommand::Help
        && options.command != ToolCommand::ShowVersion;
    if (needsSetup && options.setupFile.empty())
        options.error = Tr("No setup file given.");
    else if (!needsSetup)
        options.masks.clear();
    if (!options.error.empty())
        return options;
    // Comes last because the options may stand in any order, so --json can precede its command. It
    // overwrites options.error, so it must run only while that is empty.
    CheckMachineOptions(options);
    return options;
}

bool ResolveToolFiles(ToolOptions &options, std::string *error, int input)
{
    // Gathered apart from options.masks, which stays as it was when a list file cannot be read.
    std::vector<std::string> masks;
    for (const std::string &mask : options.masks) {
        // A lone "@" names no file and is kept as an ordinary mask.
        if (mask.size() < 2 || mask[0] != '@') {
            masks.push_back(mask);
            continue;
        }
        std::vector<std::string> lines;
        if (!ReadUtf8Lines(mask.substr(1), &lines, error))
            return false;
        // Lines of a list are not expanded again: one that begins with "@" is taken as a mask, so
        // lists do not nest. The empty line that follows a final line end is dropped by the check
        // below.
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
        // A file of nothing but blank lines leaves this list empty while entriesFile stays set,
        // which is how the two cases can be told apart later.
        options.entryPaths.clear();
        for (std::string &line : lines) {
            // Paths as they are, blanks included; only blank lines go.
            if (line.find_first_not_of(" \t") != std::string::npos)
                options.entryPaths.push_back(std::move(line));
        }
    }
    // Runs after parsing, so a password read here replaces one given with -p. Only the byte order
    // mark and the line end are taken off; blanks belong to the password.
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
        // At most 64 * 1024 = 65536 bytes are read, and reading stops as soon as a line end has
        // arrived.
        if (!ReadText(input, &text, 64 * 1024, true)) {
            *error = FormatText(
                Tr("Cannot read the password from standard input: %s"), { base::ErrnoText(errno) });
            return false;
        }
        options.hasPassword = true;
        // The text may hold more than the first line; Utf8Lines() splits it and strips a "\r".
        // Input that ends at once still gives one empty line, so the password is then empty.
        options.password = Utf8Lines(text).front();
    }
    return true;
}

namespace {

size_t Columns(std::string_view text)
{
    size_t columns = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: "é" is the two
    // bytes C3 A9 and takes one column. Each code point counts as one, even where a terminal draws
    // it wider.
    for (const char c : text)
        columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return columns;
}

// `text` in lines of at most 79 columns, the first after `lead`, the others
// indented to `indent`.
void AddWrapped(std::string &out, const std::string &lead, std::string_view text, size_t indent)
{
    constexpr size_t Width = 79;
    std::string line = lead;
    size_t used = Columns(lead);
    // True while the current line holds nothing but its lead or indent. No space is put before the
    // next word then, and a word too long for any line is placed there uncut.
    bool first = true;
    while (!text.empty()) {
        const size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        // Comes from doubled or leading spaces, which thus shrink to one or none.
        if (word.empty())
            continue;
        // The 1 is the joining space: with 75 columns used, a word of 3 ends exactly at 79 and
        // stays, while a word of 4 would reach 80 and moves to the next line.
        if (!first && used + 1 + Columns(word) > Width) {
            out += line + '\n';
            line.assign(indent, ' ');
            used = indent;
            first = true;
        }
        if (!first) {
            line += ' ';
            ++used;
        }
        line += word;
        used += Columns(word);
        first = false;
    }
    out += line + '\n';
}

// "  -v      " and so on: the option itself is never translated.
void AddOption(std::string &out, std::string_view option, const std::string &text, size_t column)
{
    std::string lead = "  " + std::string(option);
    // At least two spaces part the option from its text. With column 14, "  -y" has 4 characters
    // and gets 10 spaces; "  --entries-from=FILE" has 21 and gets 2, so its text begins at column
    // 23 while the lines after it are indented to 14.
    lead += std::string(lead.size() + 2 <= column ? column - lead.size() : 2, ' ');
    AddWrapped(out, lead, text, column);
}

} // namespace

std::string ToolUsage()
{
    std::string out;
    AddWrapped(out, std::string(), Tr("Usage: innounp [command] [options] <setup file> [masks...]"), 2);
    out += std::string(Tr("Commands:")) + '\n';
    // N_ follows the gettext custom of only marking a text for translation; the lookup is the Tr()
    // call in the loop.
    const std::pair<const char *, const char *> commands[] = {
        { Tr("(none)"), N_("show general information about the setup") },
        { "-v", N_("list the files with their sizes and times") },
        { "-x", N_("extract files with their paths") },
        { "-e", N_("extract files without paths") },
        { "-t", N_("test the files (verify checksums)") },
        { "-l", N_("list the setup's languages") },
    };
    for (const auto &[option, text] : commands)
        AddOption(out, option, Tr(text), 10);
    // Kept out of the table because its text has a placeholder to fill first. Option names go in
    // as arguments, so a translation cannot alter them.
    AddOption(out, "-i",
        FormatText(Tr("list the Inno Setup versions the tool reads (with %s and a setup file: its general "
                      "information)"),
            { "--json" }),
        10);
    out += std::string(Tr("Options:")) + '\n';
    const std::pair<const char *, const char *> options[] = {
        { "-b", N_("batch mode (the tool never asks anyway)") },
        { "-h", N_("no headline") },
        { "-m",
            N_("process embedded files too: install_script.iss (the script rebuilt from the headers) and "
               "embedded\\... (license and info texts, compiled code and its summary, wizard images, helper "
               "DLLs, language files)") },
        { "-p<pw>", N_("password for encrypted files") },
        { "-f<file>", N_("read the password from the first line of a file (UTF-8)") },
        { "-f-", N_("read the password from the first line of standard input") },
        { "-d<dir>", N_("destination directory (created when missing)") },
        { "-y", N_("overwrite existing files") },
        { "-a", N_("process all copies of duplicate files") },
        { "-u", N_("UTF-8 output (always on)") },
    };
    for (const auto &[option, text] : options)
        AddOption(out, option, Tr(text), 14);
    // The options from here on use the same column 14 as the table above, so all descriptions line
    // up.
    AddOption(out, "-z",
        FormatText(
            Tr("start each line with a colour marker: %1$s headings and text, %2$s values, %3$s failures "
               "and errors, %4$s warnings; %5$s lines are for programs"),
            { "<0>", "<2>", "<1>", "<4>", "<m>" }),
        14);
    AddOption(out, "-q", Tr("quiet: no line per file"), 14);
    AddOption(out, "-?, --help", Tr("this text"), 14);
    AddOption(out, "--version", Tr("the tool's version"), 14);
    AddOption(out, "--json",
        FormatText(
            Tr("with %1$s (and %2$s) or %3$s: one JSON document on standard output instead of the lines "
               "(see the README)"),
            { "-v", "-m", "-i <setup file>" }),
        14);
    AddOption(out, "--progress",
        FormatText(Tr("with %1$s, %2$s or %3$s: also lines \"%4$s\", at most ten a second"),
            { "-x", "-e", "-t", "<p>done_bytes total_bytes done_files total_files" }),
        14);
    AddOption(out, "--entries-from=FILE",
        FormatText(
            Tr("with %1$s, %2$s or %3$s: the entries whose listed paths are the lines of FILE (UTF-8), "
               "exactly: not masks, so *, ? and [ stand for themselves; instead of masks"),
            { "-x", "-e", "-t" }),
        14);
    AddWrapped(out, std::string(),
        Tr("Masks: * and ? wildcards, any letter case; a mask without a path delimiter matches the file name "
           "in "
           "any folder, one with delimiters the whole path. @listfile reads one mask per line (UTF-8)."),
        0);
    AddWrapped(out, std::string(),
        Tr("Exit codes: 0 success, 1 unsupported Inno Setup version, 2 damaged or unreadable setup, wrong or "
           "missing password, 3 other errors."),
        0);
    // AddWrapped() ends its output with a line end; the last one is taken off, so the returned
    // text ends without it.
    out.pop_back();
    return out;
}
