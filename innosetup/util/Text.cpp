/*
 * Converts between UTF-8 and two stored forms of text, UTF-16LE and Windows-1252. No function
 * reports an error; a replacement character takes the place of what cannot be converted, U+FFFD
 * when decoding and "?" when writing Windows-1252. The way back to Windows-1252 goes through
 * UTF-16LE first. Both Windows-1252 directions share one table for the bytes 0x80 to 0x9F, so a
 * change to it alters both.
 */
#include "Text.h"

#include "base/RawNames.h"

#include <cstdint>

namespace inno {

namespace {

using base::AppendUtf8;

// 0x80..0x9F of Windows-1252; 0 marks the five unassigned bytes.
constexpr uint16_t Cp1252High[32] = { 0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
    0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC,
    0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178 };

} // namespace

std::string Utf16LeToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() / 2);
    // An odd last byte is dropped by this division, so unit() stays inside the input.
    const size_t units = bytes.size() / 2;
    auto unit = [&](size_t i) { return uint32_t(uint8_t(bytes[2 * i])) | uint32_t(uint8_t(bytes[2 * i + 1])) << 8; };
    for (size_t i = 0; i < units; ++i) {
        uint32_t cp = unit(i);
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000) {
            // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The extra step of
            // i skips the low half, which would otherwise come out as a U+FFFD of its own.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::string Windows1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        // char may be signed; without the cast, bytes from 0x80 up would be negative and pass for
        // ASCII.
        const uint8_t b = uint8_t(c);
        if (b < 0x80)
            out += c;
        else if (b < 0xA0)
            AppendUtf8(out, Cp1252High[b - 0x80] ? Cp1252High[b - 0x80] : b);
        else
            AppendUtf8(out, b);
    }
    return out;
}

std::string Utf8ToWindows1252(std::string_view text)
{
    // Decoding through UTF-16 keeps one UTF-8 decoder in this file.
    const std::string wide = Utf8ToUtf16Le(text);
    std::string out;
    out.reserve(wide.size() / 2);
    for (size_t i = 0; i + 1 < wide.size(); i += 2) {
        const uint32_t u = uint8_t(wide[i]) | uint32_t(uint8_t(wide[i + 1])) << 8;
        // Testing u < 0x80 first keeps the index u - 0x80 from wrapping. U+0080 itself ends as
        // "?", because byte 0x80 stands for U+20AC.
        char byte = '?';
        // Bytes 0x81, 0x8D, ... have no character and were decoded as themselves.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF) || (u < 0xA0 && Cp1252High[u - 0x80] == 0)) {
            byte = char(u);
        } else {
            // The zero entries cannot match here, since U+0000 took the branch above. U+20AC is
            // found at index 0 and becomes byte 0x80.
            for (uint32_t b = 0; b < 32; ++b) {
                if (Cp1252High[b] == u) {
                    byte = char(0x80 + b);
                    break;
                }
            }
        }
        out += byte;
    }
    return out;
}

std::string Utf8ToUtf16Le(std::string_view text)
{
    std::string out;
    out.reserve(text.size() * 2);
    auto put = [&](uint32_t u) {
        out += char(u & 0xFF);
        out += char(u >> 8);
    };
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = uint8_t(text[i]);
        // These defaults hold for a stray byte or a sequence cut off by the end of the text. Only
        // one byte is consumed, so a final E2 82 gives two U+FFFD.
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else if ((b >> 5) == 6 && i + 1 < text.size()) {
            cp = (b & 0x1F) << 6 | (uint8_t(text[i + 1]) & 0x3F);
            len = 2;
        } else if ((b >> 4) == 14 && i + 2 < text.size()) {
            cp = (b & 0x0F) << 12 | (uint8_t(text[i + 1]) & 0x3F) << 6 | (uint8_t(text[i + 2]) & 0x3F);
            len = 3;
        } else if ((b >> 3) == 30 && i + 3 < text.size()) {
            cp = (b & 0x07) << 18 | (uint8_t(text[i + 1]) & 0x3F) << 12 | (uint8_t(text[i + 2]) & 0x3F) << 6
                | (uint8_t(text[i + 3]) & 0x3F);
            len = 4;
        }
        i += len;
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 here: the top bits, 0x3D, give D83D and the low ten, 0x200,
            // give DE00.
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

} // namespace inno
