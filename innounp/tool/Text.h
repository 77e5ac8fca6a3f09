// Text the tool works with: UTF-8 names folded for comparisons that ignore
// letter case, and the numbers and times of the listing, made with the
// standard library.
#pragma once

#include "engines/UnpackEngine.h"

#include <cstdint>
#include <string>
#include <string_view>

// The code points of UTF-8 text with letter case folded (as Windows compares
// names: "Grüße" and "GRÜSSE" stay apart, "Ü" and "ü" do not). Bytes that are
// not UTF-8 stand for themselves.
std::u32string FoldedCodePoints(std::string_view utf8);
// The same, back as UTF-8: a key for names that may differ in case only.
std::string FoldCase(std::string_view utf8);

std::string Decimal(uint64_t value);
// "2024-03-09 07:05", in the local time zone.
std::string LocalTimeText(const FileTime &time);

// Text padded with blanks to `width` bytes (the texts padded are ASCII).
std::string PadLeft(std::string_view text, size_t width);
std::string PadRight(std::string_view text, size_t width);
