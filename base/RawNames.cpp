/*
 * Converts file names between raw bytes, UTF-16 and text for showing, with one UTF-8 validator
 * deciding which bytes form a character. NameFromBytes and BytesOfName make an exact round trip: a
 * byte the validator rejects travels as a lone surrogate and comes back as that byte. ShownBytes
 * and ShownName put U+FFFD in its place, which cannot be turned back, so their results are for
 * display and not for opening files.
 */
#include "base/RawNames.h"

namespace base {

namespace {

constexpr char16_t RawBase = 0xDC00; // byte b >= 0x80 stands as U+DC00 + b
constexpr std::string_view Replacement = "\xEF\xBF\xBD";

bool IsRawUnit(char16_t u)
{
    return u >= RawBase + 0x80 && u <= RawBase + 0xFF;
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Appends one well-formed UTF-8 sequence as UTF-16.
void AppendUtf16(std::u16string &out, const unsigned char *s, size_t length)
{
    char32_t c;
    switch (length) {
    case 1: c = s[0]; break;
    case 2: c = char32_t(s[0] & 0x1F) << 6 | (s[1] & 0x3F); break;
    case 3: c = char32_t(s[0] & 0x0F) << 12 | char32_t(s[1] & 0x3F) << 6 | (s[2] & 0x3F); break;
    default:
        c = char32_t(s[0] & 0x07) << 18 | char32_t(s[1] & 0x3F) << 12 | char32_t(s[2] & 0x3F) << 6 | (s[3] & 0x3F);
        break;
    }
    if (c < 0x10000) {
        out += char16_t(c);
        return;
    }
    // Beyond U+FFFF the value less 0x10000 is split into two halves of 10 bits: U+1F4A9 leaves
    // 0xF4A9, which gives D83D and DCA9.
    c -= 0x10000;
    out += char16_t(0xD800 + (c >> 10));
    out += char16_t(0xDC00 + (c & 0x3FF));
}

} // namespace

void AppendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Reads s[0] unconditionally, so `left` must be at least 1.
size_t Utf8SequenceLength(const unsigned char *s, size_t left)
{
    const unsigned char c = s[0];
    if (c < 0x80)
        return 1;
    size_t length;
    // Only the second byte's range depends on the lead byte. E0 and F0 raise the lower limit to
    // shut out overlong forms, ED lowers the upper one to shut out surrogates, and F4 does so to
    // stop at U+10FFFF. Leads C0 and C1 could only start overlong forms and fall through to 0.
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0)
            low = 0xA0;
        else if (c == 0xED)
            high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // The length test must come first, as it keeps s[1] and the loop below from reading past the
    // end of a cut-off sequence.
    if (left < length || s[1] < low || s[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if ((s[i] & 0xC0) != 0x80)
            return 0;
    return length;
}

bool IsUtf8(std::string_view bytes)
{
    const auto *s = reinterpret_cast<const unsigned char *>(bytes.data());
    for (size_t at = 0; at < bytes.size();) {
        if (s[at] < 0x80) {
            ++at;
            continue;
        }
        const size_t length = Utf8SequenceLength(s + at, bytes.size() - at);
        if (!length)
            return false;
        at += length;
    }
    return true;
}

std::string ShownBytes(std::string_view bytes)
{
    if (IsUtf8(bytes))
        return std::string(bytes);
    const auto *s = reinterpret_cast<const unsigned char *>(bytes.data());
    std::string shown;
    shown.reserve(bytes.size() + 8);
    for (size_t at = 0; at < bytes.size();) {
        const size_t length = Utf8SequenceLength(s + at, bytes.size() - at);
        if (length) {
            shown.append(bytes.substr(at, length));
            at += length;
        } else {
            shown += Replacement;
            // Moves on by one byte, not by the length the lead byte promised, so a valid character
            // right after a broken one survives. A trailing E2 82 therefore shows as two U+FFFD.
            ++at;
        }
    }
    return shown;
}

std::u16string NameFromBytes(std::string_view bytes)
{
    const auto *s = reinterpret_cast<const unsigned char *>(bytes.data());
    std::u16string name;
    // Enough for the whole name: a sequence of one to three bytes becomes one unit, four bytes
    // become two, and a rejected byte becomes one.
    name.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        if (const size_t length = Utf8SequenceLength(s + at, bytes.size() - at)) {
            AppendUtf16(name, s + at, length);
            at += length;
        } else {
            // Byte E9 on its own becomes U+DCE9. The validator accepts every byte below 0x80, so
            // the result stays within U+DC80..U+DCFF.
            name += char16_t(RawBase + s[at]);
            ++at;
        }
    }
    return name;
}

std::string BytesOfName(std::u16string_view name)
{
    std::string bytes;
    bytes.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        const char16_t u = name[i];
        // Must be tested before the general surrogate case below, which would turn the kept byte
        // into U+FFFD.
        if (IsRawUnit(u)) {
            bytes += char(u - RawBase);
        } else if (IsHighSurrogate(u) && i + 1 < name.size() && IsLowSurrogate(name[i + 1])) {
            AppendUtf8(bytes, 0x10000 + (char32_t(u - 0xD800) << 10) + char32_t(name[i + 1] - 0xDC00));
            // Skips the low half, which can itself lie in the raw range: in D83D DCA9 the second
            // unit would otherwise also be written as byte A9.
            ++i;
        } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
            AppendUtf8(bytes, 0xFFFD); // as a UTF-8 encoder writes an unpaired surrogate
        } else {
            AppendUtf8(bytes, u);
        }
    }
    return bytes;
}

bool HasRawBytes(std::u16string_view name)
{
    for (const char16_t u : name)
        if (IsRawUnit(u))
            return true;
    return false;
}

std::u16string ShownName(std::u16string_view name)
{
    std::u16string shown(name);
    for (size_t i = 0; i < shown.size(); ++i) {
        const char16_t u = shown[i];
        if (IsHighSurrogate(u) && i + 1 < shown.size() && IsLowSurrogate(shown[i + 1])) {
            ++i;
            continue;
        }
        if (IsHighSurrogate(u) || IsLowSurrogate(u))
            shown[i] = 0xFFFD;
    }
    return shown;
}

} // namespace base
