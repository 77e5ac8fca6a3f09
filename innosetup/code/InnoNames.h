// What Inno Setup registers with its Pascal Script engine, per release: the
// support functions and the engine's own functions, the classes with their
// parents and members, the registered types, the named constants and the
// event functions. A compiled [Code] keeps these names in upper case only and
// loses declarations, enumeration values and parameter names; this table
// gives them back as the installer's release spelled them.
//
// Tables exist for the releases whose compilers we read (tools/innonames):
// 5.5.6, 5.6.1, 6.0.5, 6.2.0, 6.3.1, 6.4.1 and 6.6.1. An installer's setup
// data ID picks one: the newest of those releases that writes the ID; for an
// ID none of them writes, the nearest older one (6.4.2 - 6.6.0 read with
// 6.4.1's, 6.6.1 and later with 6.6.1's), and the oldest (5.5.6) for the IDs
// before it. ANSI installers get the table of the Unicode compiler of the
// same ID: the ANSI compilers were not available to read, and their
// declarations say String where they mean the ANSI string.
#pragma once

#include "version/DataVersion.h"

#include <cstdint>
#include <string_view>

namespace inno {

struct HostDeclaration {
    std::string_view name; // as the release spells it: "FileExists"
    std::string_view declaration;
};

// Inno Setup's support functions and the engine's standard functions, by the
// upper-case import name ("FILEEXISTS", "!ASSIGNED"): declaration
// "function FileExists(const Name: String): Boolean;".
const HostDeclaration *FindSupportFunction(std::string_view upperName, const DataVersion &version);

// A registered class: declaration = the parent class's name ("TSetupForm"),
// empty for TObject.
const HostDeclaration *FindClass(std::string_view upperClass, const DataVersion &version);

// A method, constructor or property of the class or, failing that, of its
// nearest ancestor that registers it. Declarations: "constructor
// Create(AOwner: TComponent);", "function GetItemText(...): String;",
// "property Caption: String read write" (access as registered: "read",
// "write" or "read write"; an indexed property lists its index types in
// brackets: "property Strings[Integer]: string read write").
const HostDeclaration *FindClassMember(std::string_view upperClass, std::string_view upperMember,
    const DataVersion &version);

// A registered type: "(ssPreInstall, ssInstall, ssPostInstall, ssDone)",
// "array of String", "record ... end;", "set of TFontStyle". TSetupMessageID
// is not here: its values are the release's message names (EnumValueName).
const HostDeclaration *FindType(std::string_view upperName, const DataVersion &version);

// The name of value `ordinal` of a registered enumeration ("mbInformation"
// for TMSGBOXTYPE 0), including TSETUPMESSAGEID ("msgButtonNext"); empty
// when the type or the value is unknown.
std::string_view EnumValueName(std::string_view upperType, uint32_t ordinal, const DataVersion &version);

// A named constant with its value: "MB_OK = 0", "HKEY_LOCAL_MACHINE =
// $80000002" (values outside a 16-bit range in hex).
const HostDeclaration *FindConstant(std::string_view upperName, const DataVersion &version);

// An event function Setup or Uninstall calls by name: "function
// NextButtonClick(CurPageID: LongInt): Boolean;" (parameter names from the
// release's help; the types as the compiler checks them).
const HostDeclaration *FindEvent(std::string_view upperName, const DataVersion &version);

// The release whose table answers for `version` ("6.4.1").
std::string_view NamesTableRelease(const DataVersion &version);

} // namespace inno
