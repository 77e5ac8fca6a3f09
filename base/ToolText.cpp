/*
 * Looks up the tool's messages through gettext and fills in their arguments. Until EnableToolText
 * has run, Tr and TrN hand back the source text they were given. FormatText works on the string
 * after lookup, so a translation may reorder its arguments with numbered markers.
 */
#include "base/ToolText.h"

#include <libintl.h>
#include <vector>

namespace {

bool g_enabled = false;

} // namespace

void EnableToolText(const std::string &folder)
{
    ::bindtextdomain(ToolTextDomain, folder.c_str());
    // The tool writes UTF-8 whatever the locale's encoding.
    ::bind_textdomain_codeset(ToolTextDomain, "UTF-8");
    g_enabled = true;
}

const char *Tr(const char *text)
{
    return g_enabled ? ::dgettext(ToolTextDomain, text) : text;
}

const char *TrN(const char *one, const char *many, uint64_t count)
{
    if (g_enabled)
        return ::dngettext(ToolTextDomain, one, many, static_cast<unsigned long>(count));
    // Without a catalogue the English rule applies: 0 takes the plural.
    return count == 1 ? one : many;
}

std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args)
{
    const std::vector<std::string_view> values(args);
    std::string text;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            text += format[i];
            continue;
        }
        if (format[i + 1] == '%') {
            text += '%';
            ++i;
            continue;
        }
        size_t at = i + 1;
        size_t number = 0;
        while (at < format.size() && format[at] >= '0' && format[at] <= '9')
            number = number * 10 + size_t(format[at++] - '0');
        const bool numbered
            = number > 0 && at + 1 < format.size() && format[at] == '$' && format[at + 1] == 's';
        if (numbered || format[i + 1] == 's') {
            // A numbered marker leaves `next` alone, so in "%2$s %s" the plain one still takes the
            // first argument. An index beyond the arguments adds no text, but its marker is still
            // removed.
            const size_t index = numbered ? number - 1 : next++;
            if (index < values.size())
                text += values[index];
            // Stops on the marker's 's', which the loop's ++i then passes: "%1$s" at 0 has `at` 2
            // and sets i to 3.
            i = numbered ? at + 1 : i + 1;
            continue;
        }
        // An unknown marker such as "%d" stays as written.
        text += format[i];
    }
    return text;
}
