/*
 * Turns the text innoextract prints into values: the headline, the file lines with their sizes,
 * and the write errors. The line parsers fill their output only on success and return false for a
 * line of another form. A file line is cut at a closing quote whose remainder ParseTail accepts.
 * StoredPaths works on the whole list of names instead, since a rename suffix shows itself only
 * when names share what stands before it.
 */
#include "engines/innoextract/InnoextractOutput.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace {

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// What may follow a file line's last name: ` [lang]`..., ` (size)`, ` - flag`...
bool ParseTail(std::string_view tail, InnoextractListedFile *file)
{
    // The order is fixed: languages, size, flags. ` [en] [de] (5 B) - encrypted` gives the
    // language "en", the size "5 B" and the encrypted flag; the second language is passed over. An
    // empty tail is accepted too.
    size_t at = 0;
    std::string language;
    bool firstLanguage = true;
    while (StartsWith(tail.substr(at), " [")) {
        const size_t close = tail.find(']', at + 2);
        if (close == std::string_view::npos)
            return false;
        if (firstLanguage)
            language = std::string(tail.substr(at + 2, close - at - 2));
        firstLanguage = false;
        at = close + 1;
    }
    std::string size;
    if (StartsWith(tail.substr(at), " (")) {
        const size_t close = tail.find(')', at + 2);
        if (close == std::string_view::npos)
            return false;
        size = std::string(tail.substr(at + 2, close - at - 2));
        at = close + 1;
    }
    const std::string_view flags = tail.substr(at);
    const auto groupStart = [&flags](size_t i) {
        return StartsWith(flags.substr(i), " - ") && i + 3 < flags.size() && IsLower(flags[i + 3]);
    };
    for (size_t i = 0; i < flags.size();) {
        if (!groupStart(i))
            return false;
        // The first letter is already checked, so the scan starts behind it. It ends at the next `
        // - ` group or at a character no flag may hold; the latter then fails groupStart and
        // rejects the tail.
        size_t j = i + 4;
        while (j < flags.size() && (IsLower(flags[j]) || flags[j] == ' ') && !groupStart(j))
            ++j;
        i = j;
    }
    file->language = language;
    file->sizeText = size;
    file->encrypted = flags.find(" - encrypted") != std::string_view::npos;
    file->overwritten = flags.find(" - overwritten") != std::string_view::npos;
    return true;
}

} // namespace

bool ParseInnoextractHeadline(std::string_view line, std::string *name, std::string *dataVersion)
{
    if (line.empty() || !IsUpper(line[0]))
        return false;
    size_t at = 1;
    while (at < line.size() && IsLower(line[at]))
        ++at;
    if (at < 2 || !StartsWith(line.substr(at), " \""))
        return false;
    constexpr std::string_view marker = "\" - setup data version ";
    // The last marker counts, so a name that holds the same words stays whole. An end before at +
    // 2 means the marker's quote is the name's own opening quote.
    const size_t end = line.rfind(marker);
    if (end == std::string_view::npos || end < at + 2)
        return false;
    const std::string_view version = Trimmed(line.substr(end + marker.size()));
    if (version.empty())
        return false;
    *name = std::string(line.substr(at + 2, end - at - 2));
    *dataVersion = std::string(version);
    return true;
}

bool ParseInnoextractFileLine(std::string_view line, InnoextractListedFile *file)
{
    if (!StartsWith(line, " - \""))
        return false;
    // The tail after the last path holds the language, size and flags; find
    // the closing quote after which such a tail (or nothing) follows.
    for (size_t close = line.rfind('"'); close != std::string_view::npos && close > 3;
         close = line.rfind('"', close - 1)) {
        InnoextractListedFile parsed;
        if (!ParseTail(line.substr(close + 1), &parsed))
            continue;
        // Index 3 is the opening quote, so the names run from 4 up to `close`: in ` - "a", "b"`
        // they are `a", "b`, which the loop splits at `", "` into two paths.
        std::string_view names = line.substr(4, close - 4);
        for (;;) {
            const size_t separator = names.find("\", \"");
            parsed.paths.emplace_back(names.substr(0, separator));
            if (separator == std::string_view::npos)
                break;
            names.remove_prefix(separator + 4);
        }
        parsed.directory = parsed.paths.size() == 1 && !parsed.paths.front().empty()
            && parsed.paths.front().back() == '/';
        *file = std::move(parsed);
        return true;
    }
    return false;
}

bool ParseInnoextractSizeText(std::string_view text, uint64_t *bytes)
{
    const size_t blank = text.find(' ');
    if (blank == std::string_view::npos)
        return false;
    double value = 0;
    // strtod needs a terminated string, which a view does not promise. The number must fill the
    // copy: "2.97x KiB" leaves `end` on the x and is refused.
    const std::string number(text.substr(0, blank));
    char *end = nullptr;
    value = std::strtod(number.c_str(), &end);
    if (end == number.c_str() || *end || value < 0)
        return false;
    const std::string_view unit = text.substr(blank + 1);
    // The position is the power of 1024: "2.97 KiB" is 2.97 * 1024 = 3041.28, rounded to 3041.
    static const std::string_view units[] = { "B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB" };
    for (size_t i = 0; i < std::size(units); ++i) {
        if (unit == units[i]) {
            const double scaled = value * std::pow(1024.0, double(i));
            if (scaled >= 18446744073709551615.0)
                return false;
            *bytes = uint64_t(std::llround(scaled));
            return true;
        }
    }
    return false;
}

namespace {

// "#component", "@language", "@32bit", "$2", one after another.
bool IsRenameSuffix(std::string_view suffix)
{
    if (suffix.empty())
        return false;
    // Each round reads one mark and its word: "@de$2" is "@de", then "$2". After a $ only digits
    // count, and a mark with nothing behind it fails.
    size_t at = 0;
    while (at < suffix.size()) {
        const char kind = suffix[at++];
        const size_t start = at;
        while (at < suffix.size()) {
            const char c = suffix[at];
            const bool digit = c >= '0' && c <= '9';
            if (!(digit || (kind != '$' && (IsLower(c) || IsUpper(c) || c == '_'))))
                break;
            ++at;
        }
        if ((kind != '#' && kind != '@' && kind != '$') || at == start)
            return false;
    }
    return true;
}

// Where a rename suffix could start in `name`, from the longest head on.
std::vector<size_t> SuffixStarts(const std::string &name)
{
    std::vector<size_t> starts;
    // Index 0 is left out so that a head is never empty, and a slash ends the search because a
    // suffix belongs to the last part of the path. "x.txt@de$1" gives 8, then 5.
    for (size_t at = name.size(); at-- > 1;) {
        const char c = name[at];
        if (c == '\\' || c == '/')
            break;
        if ((c == '#' || c == '@' || c == '$') && IsRenameSuffix(std::string_view(name).substr(at)))
            starts.push_back(at);
    }
    return starts;
}

} // namespace

std::vector<std::string> StoredPaths(const std::vector<std::string> &renamed, std::vector<std::string> *suffixes)
{
    // Every head a suffix could be cut at, counted once per name.
    std::unordered_map<std::string, int> heads;
    // For "x.txt@de$1", "x.txt@de$2" and "x.txt@en" the head "x.txt@de" counts twice and "x.txt"
    // three times, so both are shared. A lone "a#b" counts "a" once and keeps its full name.
    for (const std::string &name : renamed) {
        for (size_t at : SuffixStarts(name))
            ++heads[name.substr(0, at)];
    }
    std::unordered_set<std::string> shared;
    for (const auto &[head, count] : heads) {
        if (count >= 2)
            shared.insert(head);
    }
    std::vector<std::string> paths;
    suffixes->clear();
    for (const std::string &name : renamed) {
        std::string suffix;
        // The shortest shared head: "x.txt@de$1" and "x.txt@de$2" are both
        // "x.txt" (the suffix's form keeps a real "#" of a name in it).
        std::string path = name;
        const std::vector<size_t> starts = SuffixStarts(name);
        // The starts run from the back of the name, so the reverse order tries the shortest head
        // first.
        for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
            const size_t at = *it;
            if (shared.count(name.substr(0, at))) {
                path = name.substr(0, at);
                suffix = name.substr(at);
                break;
            }
        }
        paths.push_back(path);
        suffixes->push_back(suffix);
    }
    return paths;
}

bool ParseInnoextractWriteError(std::string_view line, std::string *path)
{
    line = Trimmed(line);
    for (const std::string_view prefix :
        { std::string_view("Error writing file \""), std::string_view("Could not open file \"") }) {
        // The length check matters for a line that stops after the prefix: its last character is
        // then the prefix's own quote, and the path's length would wrap below zero.
        if (StartsWith(line, prefix) && line.size() > prefix.size() && line.back() == '"') {
            *path = std::string(line.substr(prefix.size(), line.size() - prefix.size() - 1));
            return true;
        }
    }
    return false;
}
