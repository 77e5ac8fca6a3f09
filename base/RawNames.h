// File names on Linux are bytes and need not be UTF-8. These keep such a name
// exact: as bytes (the tool), or as UTF-16 in which every byte that is not
// part of valid UTF-8 stands as a lone surrogate U+DC80..U+DCFF (the window's
// strings), so the same bytes reach the file system again. Shown, those
// bytes become U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// Length of the well-formed UTF-8 sequence at the start of `s` (`left` bytes
// long), 0 when there is none: overlong forms, encoded surrogates and values
// above U+10FFFF are not well-formed.
size_t Utf8SequenceLength(const unsigned char *s, size_t left);
// Appends code point `c` (at most U+10FFFF) to `out` as UTF-8.
void AppendUtf8(std::string &out, char32_t c);

bool IsUtf8(std::string_view bytes);
// The bytes as valid UTF-8 for showing: each odd byte becomes U+FFFD.
std::string ShownBytes(std::string_view bytes);

std::u16string NameFromBytes(std::string_view bytes);
std::string BytesOfName(std::u16string_view name);
// True when the name holds bytes that are not UTF-8.
bool HasRawBytes(std::u16string_view name);
// For showing: every lone surrogate becomes U+FFFD.
std::u16string ShownName(std::u16string_view name);

} // namespace base
