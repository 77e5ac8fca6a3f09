/*
 * Trims, changes the case of, and wipes strings without consulting the locale; only ErrnoText
 * depends on it. The trims return views into the caller's text, which must outlive them, while the
 * case functions return new strings.
 */
#include "base/StringUtils.h"

#include <cstring>
#include <type_traits>

namespace base {

void Wipe(std::string &secret)
{
    // Has to precede clear(), after which size() is 0 and nothing would be overwritten.
    explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

namespace {

template <typename Char>
std::basic_string_view<Char> Trim(std::basic_string_view<Char> text, bool left)
{
    // Compared as unsigned, because where char is signed a UTF-8 byte such as C3 is negative and
    // would be trimmed as a blank.
    const auto blank = [](Char c) { return std::make_unsigned_t<Char>(c) <= 32; };
    size_t begin = 0, end = text.size();
    while (left && begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

} // namespace

std::string_view TrimControls(std::string_view text) { return Trim(text, true); }
std::u16string_view TrimControls(std::u16string_view text) { return Trim(text, true); }
std::u16string_view TrimRightControls(std::u16string_view text) { return Trim(text, false); }

std::string ErrnoText(int error)
{
    // strerror_r comes in two flavours; glibc's strerror is safe across threads.
    return std::strerror(error);
}

namespace {

// Letters first..first+25 moved by `by`; everything else as it is.
std::string ShiftedLetters(std::string_view text, char first, int by)
{
    std::string out(text);
    // For upper case `by` is -32, so 'q' (113) becomes 'Q' (81).
    for (char &c : out)
        if (c >= first && c <= first + 25)
            c = char(c + by);
    return out;
}

} // namespace

std::string AsciiUpper(std::string_view text) { return ShiftedLetters(text, 'a', 'A' - 'a'); }

std::string AsciiLower(std::string_view text) { return ShiftedLetters(text, 'A', 'a' - 'A'); }

} // namespace base
