// Text as the installer stores it, turned into UTF-8 for everything above.
#pragma once

#include "base/StringUtils.h"

#include <string>
#include <string_view>

namespace inno {

// UTF-16LE bytes (an even count) to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16LeToUtf8(std::string_view bytes);
// Windows-1252 bytes (what ANSI installers hold in practice) to UTF-8.
std::string Windows1252ToUtf8(std::string_view bytes);
// UTF-8 back to Windows-1252; what it cannot hold becomes "?".
std::string Utf8ToWindows1252(std::string_view text);
// UTF-8 to UTF-16LE bytes (passwords are hashed in that form).
std::string Utf8ToUtf16Le(std::string_view text);
// Pascal names compare without letter case; only ASCII letters change.
using base::AsciiUpper;
using base::AsciiLower;

} // namespace inno
