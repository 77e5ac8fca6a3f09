// Plain text helpers the window and the unpack tool share: the trim that
// treats control characters as blanks, and the C library's text for errno.
#pragma once

#include <string>
#include <string_view>

namespace base {

// Removes leading and trailing characters of code 32 or below: control
// characters count as blanks here, Unicode spaces beyond ASCII do not.
std::string_view TrimControls(std::string_view text);
std::u16string_view TrimControls(std::u16string_view text);
std::u16string_view TrimRightControls(std::u16string_view text);

// The C library's text for an errno value, in the locale's encoding (plain
// English in the "C" locale the tool runs in).
std::string ErrnoText(int error);

// Only ASCII letters change case: the names Windows and Pascal compare
// without case are ASCII where it matters, and the locale must not decide.
std::string AsciiUpper(std::string_view text);
std::string AsciiLower(std::string_view text);

// Overwrites a password or key in place (explicit_bzero: not optimised
// away), then empties it.
void Wipe(std::string &secret);

} // namespace base
