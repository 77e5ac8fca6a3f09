// The unpack tool's texts in the user's language: GNU gettext (glibc's
// libintl, part of the C library) in the domain "innounp". Until
// EnableToolText() is called every text stays as written, in English: what
// machines read (--json) is never translated.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

inline constexpr char ToolTextDomain[] = "innounp";

// Looks `folder` (holding <lang>/LC_MESSAGES/innounp.mo) up from now on, in
// the languages gettext was given.
void EnableToolText(const std::string &folder);

const char *Tr(const char *text);
// The form for `count`, by the language's plural rule.
const char *TrN(const char *one, const char *many, uint64_t count);

// `format` with each "%s" replaced by the next of `args`, "%N$s" by the Nth
// (so a translation may reorder them), and "%%" by "%".
std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args);

// Marks a text for the catalogs where it stands untranslated (a table).
#ifndef N_
#define N_(text) text
#endif
