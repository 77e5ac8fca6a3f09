/*
 * Folds UTF-8 names for comparison and formats numbers, times and padded columns. FoldedCodePoints
 * decodes and folds in one pass, and FoldCase encodes its result again, using a reserved range of
 * code points to carry invalid bytes through unchanged. The only shared state is the locale for
 * case lookups, made on first use and kept until the program ends.
 */
#include "tool/Text.h"

#include "base/RawNames.h"

#include <charconv>
#include <clocale>
#include <ctime>
#include <cwctype>
#include <locale.h>

namespace {

// glibc's C.UTF-8 knows the case of every Unicode letter; the tool itself
// stays in the "C" locale, so only this lookup uses it.
locale_t UnicodeLocale()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    return locale;
}

char32_t Fold(char32_t c)
{
    // ASCII is folded by hand, so it works even where the locale could not be made; other letters
    // then stay as they are.
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    const locale_t locale = UnicodeLocale();
    if (!locale)
        return c;
    // Upper, then lower: also joins forms that have no upper case of their
    // own (final sigma, long s) with their letter.
    return char32_t(towlower_l(towupper_l(wint_t(c), locale), locale));
}

using base::AppendUtf8;

} // namespace

std::u32string FoldedCodePoints(std::string_view utf8)
{
    std::u32string out;
    out.reserve(utf8.size());
    const auto *s = reinterpret_cast<const unsigned char *>(utf8.data());
    for (size_t at = 0; at < utf8.size();) {
        const size_t length = s[at] < 0x80 ? 1 : base::Utf8SequenceLength(s + at, utf8.size() - at);
        char32_t c;
        switch (length) {
        case 0:
            // A stray byte: kept apart from every character.
            out += char32_t(0xDC00 + s[at]);
            ++at;
            continue;
        case 1: c = s[at]; break;
        // Joins the payload bits of the bytes: "Ü" is C3 9C, so 3 << 6 | 0x1C gives U+00DC, which
        // Fold turns into U+00FC.
        case 2: c = char32_t(s[at] & 0x1F) << 6 | (s[at + 1] & 0x3F); break;
        case 3: c = char32_t(s[at] & 0x0F) << 12 | char32_t(s[at + 1] & 0x3F) << 6 | (s[at + 2] & 0x3F); break;
        default:
            c = char32_t(s[at] & 0x07) << 18 | char32_t(s[at + 1] & 0x3F) << 12 | char32_t(s[at + 2] & 0x3F) << 6
                | (s[at + 3] & 0x3F);
            break;
        }
        out += Fold(c);
        at += length;
    }
    return out;
}

std::string FoldCase(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (const char32_t c : FoldedCodePoints(utf8)) {
        // Undoes the mapping of stray bytes: 0xFF was stored as 0xDCFF and comes back as 0xFF. The
        // range starts at 0xDC80 because bytes below 0x80 are decoded as ASCII.
        if (c >= 0xDC80 && c <= 0xDCFF)
            out += char(c - 0xDC00);
        else
            AppendUtf8(out, c);
    }
    return out;
}

std::string Decimal(uint64_t value)
{
    // The largest 64-bit value has 20 digits, so the buffer always suffices. to_chars adds no
    // null; result.ptr marks the end.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string LocalTimeText(const FileTime &time)
{
    const time_t seconds = time_t(time.seconds);
    struct tm local;
    // Fails when the year does not fit into struct tm; the time is then left blank.
    if (!localtime_r(&seconds, &local))
        return std::string();
    char buffer[64];
    const size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M", &local);
    return std::string(buffer, length);
}

std::string PadLeft(std::string_view text, size_t width)
{
    std::string out;
    // The check also keeps the unsigned subtraction from wrapping; longer text is returned whole,
    // never cut.
    if (text.size() < width)
        out.assign(width - text.size(), ' ');
    out += text;
    return out;
}

std::string PadRight(std::string_view text, size_t width)
{
    std::string out(text);
    if (out.size() < width)
        out.append(width - out.size(), ' ');
    return out;
}
