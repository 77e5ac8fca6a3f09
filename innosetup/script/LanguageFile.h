// A [Languages] entry rebuilt as the messages file (.isl) the Inno Setup
// compiler reads: [LangOptions] from the entry's fields, [Messages] from the
// compiled messages it carries.
#pragma once

#include "setup/LanguageEntry.h"
#include "version/DataVersion.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace inno {

// LanguageEntry::data: a 64-byte NUL-padded ID, NumMessages, TotalSize (of
// all of it), NotTotalSize (its complement), the CRC-32 of the strings, then
// NumMessages NUL-terminated strings, UTF-16LE in Unicode builds.
struct CompiledMessages {
    std::string id; // "Inno Setup Messages (6.5.0) (u)"
    // In stored order: UTF-8 from Unicode installers, the language's own
    // code-page bytes as stored from ANSI ones. Line breaks are CR LF.
    std::vector<std::string> texts;
};

// Throws FormatError (Damaged) naming the field when the sizes, the CRC or
// the strings do not hold; nothing is allocated for a count the data cannot
// hold.
CompiledMessages ParseMessages(std::string_view data, bool unicode);

// The message names, in stored order, of compiled messages with `count`
// entries in an installer with the given setup data version: the list of the
// release that wrote them. Empty when no release writing that ID has such a
// list, or when `messagesId` is no messages ID.
std::span<const char *const> MessageNames(const DataVersion &version, std::string_view messagesId, size_t count);

// The message list of the newest release that writes `version`'s ID: the
// order of the TSetupMessageID enumeration its [Code] was compiled against.
std::span<const char *const> NewestMessageNames(const DataVersion &version);

// The whole .isl as bytes, CR LF line ends: UTF-8 with a BOM for Unicode
// installers, the language's code page without one for ANSI installers.
// Without a name table the messages are numbered comment lines. Throws
// FormatError when the compiled messages are damaged.
std::string RenderLanguageFile(const LanguageEntry &language, const DataVersion &version);

} // namespace inno
