/*
 * Turns the ID text at the start of the setup data into a packed version number and looks that
 * number up in a fixed table of layouts. Parsing and lookup are separate: a well-formed ID parses
 * even when the table lacks it, and only the lookup tells whether the layout is known. The packed
 * form has one byte per part, which is why the parser refuses any part above 255.
 */
#include "DataVersion.h"

#include <iterator>

namespace inno {

namespace {

// ID -> releases that write it. ANSI builds exist up to 5.5.7 (5.6.1).
constexpr KnownLayout Layouts[] = {
    { DataVersion::make(5, 4, 2), "5.4.2 – 5.4.3" },
    { DataVersion::make(5, 5, 0), "5.5.0 – 5.5.5" },
    { DataVersion::make(5, 5, 6), "5.5.6" },
    { DataVersion::make(5, 5, 7), "5.5.7 – 5.6.1" },
    { DataVersion::make(6, 0, 0), "6.0.0 – 6.0.5" },
    { DataVersion::make(6, 1, 0), "6.1.0 – 6.2.2" },
    { DataVersion::make(6, 3, 0), "6.3.0 – 6.3.3" },
    { DataVersion::make(6, 4, 0, 1), "6.4.0 – 6.4.1" },
    { DataVersion::make(6, 4, 2), "6.4.2" },
    { DataVersion::make(6, 4, 3), "6.4.3" },
    { DataVersion::make(6, 5, 0), "6.5.0 – 6.5.1" },
    { DataVersion::make(6, 5, 2), "6.5.2 – 6.5.4" },
    { DataVersion::make(6, 6, 0), "6.6.0" },
    { DataVersion::make(6, 6, 1), "6.6.1" },
    { DataVersion::make(6, 7, 0), "6.7.0 – 6.7.3, 7.0.0 preview 1" },
    { DataVersion::make(7, 0, 0, 1), "7.0.0 previews 2 and 3" },
    { DataVersion::make(7, 0, 0, 3), "7.0.0 – 7.1.0" },
};

// Takes one to three digits off the front of text. On failure neither text nor value changes. For
// "1000" it takes 100 and leaves "0", which ParseDataId then refuses because neither a dot nor a
// bracket follows.
bool ReadNumber(std::string_view &text, unsigned *value)
{
    size_t digits = 0;
    unsigned result = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' && digits < 3) {
        result = result * 10 + unsigned(text[digits] - '0');
        ++digits;
    }
    if (digits == 0 || result > 255)
        return false;
    text.remove_prefix(digits);
    *value = result;
    return true;
}

} // namespace

std::string DataVersion::text() const
{
    std::string result = std::to_string(packed >> 24) + '.' + std::to_string((packed >> 16) & 0xFF) + '.'
        + std::to_string((packed >> 8) & 0xFF);
    if (packed & 0xFF)
        result += '.' + std::to_string(packed & 0xFF);
    return result;
}

std::optional<DataVersion> ParseDataId(std::string_view id)
{
    // The ID sits in a fixed-size field, so the text ends at the first zero byte. Without this cut
    // the exact suffix comparison below would fail on the padding.
    const size_t end = id.find('\0');
    if (end != std::string_view::npos)
        id = id.substr(0, end);
    constexpr std::string_view prefix = "Inno Setup Setup Data (";
    if (id.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    id.remove_prefix(prefix.size());
    unsigned parts[4] = { 0, 0, 0, 0 };
    int count = 0;
    // A dot promises another number, so "6.1.0." fails in ReadNumber. A fifth part fails at the
    // bracket check after the loop.
    while (count < 4) {
        if (!ReadNumber(id, &parts[count]))
            return std::nullopt;
        ++count;
        if (id.empty() || id.front() != '.')
            break;
        id.remove_prefix(1);
    }
    if (count < 3 || id.empty() || id.front() != ')')
        return std::nullopt;
    id.remove_prefix(1);
    DataVersion version;
    version.packed = DataVersion::make(parts[0], parts[1], parts[2], parts[3]);
    // The whole remainder must match. Any other ending is not refused but leaves the version
    // marked as not Unicode.
    version.unicode = id == " (u)" || id == " (U)" || id == "(u)";
    // From 6.3.0 every build is Unicode and the suffix is gone.
    if (version.atLeast(6, 3, 0))
        version.unicode = true;
    return version;
}

// The array is static, so the pointer stays valid and the caller must not free it. count must not
// be null.
const KnownLayout *KnownLayouts(size_t *count)
{
    *count = std::size(Layouts);
    return Layouts;
}

const char *ReleasesOf(const DataVersion &version)
{
    for (const KnownLayout &layout : Layouts) {
        // Only an exact match counts: 6.0.1 is not taken for 6.0.0, although that row's releases
        // include it.
        if (layout.packed == version.packed) {
            // 6.0.0 and 6.1.0 exist as Unicode builds only.
            if (!version.unicode && version.atLeast(6, 0, 0))
                return nullptr;
            return layout.releases;
        }
    }
    return nullptr;
}

} // namespace inno
