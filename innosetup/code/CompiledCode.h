// The [Code] section as Inno Setup's compiler stores it (SetupHeader::
// compiledCodeText): RemObjects Pascal Script's "IFPS" container, read into
// its tables and summarised as text for someone reviewing what a script does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace inno {

// The low 7 bits of a type's first byte; bit 7 says the type has a name.
enum class PsBaseType : uint8_t {
    ReturnAddress = 0,
    U8 = 1,
    S8 = 2,
    U16 = 3,
    S16 = 4,
    U32 = 5,
    S32 = 6,
    Single = 7,
    Double = 8,
    Extended = 9,
    String = 10, // AnsiString
    Record = 11,
    Array = 12,
    Pointer = 13,
    PChar = 14,
    ResourcePointer = 15,
    Variant = 16,
    S64 = 17,
    Char = 18, // AnsiChar
    WideString = 19,
    WideChar = 20,
    ProcPtr = 21,
    StaticArray = 22,
    Set = 23,
    Currency = 24,
    Class = 25,
    Interface = 26,
    NotificationVariant = 27,
    UnicodeString = 28,
};
const char *Name(PsBaseType type); // "UnicodeString"

// An attribute of a type or a procedure, e.g. <event('InitializeWizard')>.
struct PsAttribute {
    std::string name; // as stored: upper case
    // Each field rendered: 'text' for strings (UTF-8), numbers in decimal,
    // anything else as hex bytes.
    std::vector<std::string> values;
    // The text of a single string field, for attributes such as EVENT.
    std::optional<std::string> text;
};

struct PsType {
    PsBaseType base = PsBaseType::ReturnAddress;
    std::string exportName; // empty when the type has no name
    std::string className; // Class
    std::string procDeclaration; // ProcPtr: raw bytes (result flag, then a mode byte per parameter)
    uint32_t elementType = 0; // Array, StaticArray
    uint32_t length = 0; // StaticArray: element count; Set: bit count
    uint32_t startOffset = 0; // StaticArray, build 23 on
    std::vector<uint32_t> fields; // Record: a type number per field
    std::array<uint8_t, 16> guid {}; // Interface
    std::vector<PsAttribute> attributes; // build 21 on
};

struct PsProc {
    uint8_t flags = 0; // bit 0 imported, bit 1 exported or has an import declaration, bit 2 attributes
    bool imported() const { return flags & 1; }
    uint32_t codeOffset = 0; // script procedures: where their code lies in the blob
    uint32_t codeLength = 0;
    std::string name; // export name (script) or import name; empty for DLL and class imports
    // Script procedures: "28 @11 !17" (result type or -1, then @type for a
    // value and !type for a var parameter). Imports: raw bytes, such as
    // "dll:user32.dll\0MessageBoxW\0..." or the result and parameter-mode bytes.
    std::string declaration;
    std::vector<PsAttribute> attributes;
};

struct PsVariable {
    uint32_t type = 0;
    uint8_t flags = 0; // bit 0: has a name
    std::string name;
};

struct CompiledCode {
    // The header as stored.
    uint32_t buildNumber = 0;
    uint32_t typeCount = 0;
    uint32_t procCount = 0;
    uint32_t varCount = 0;
    uint32_t mainProc = 0; // 0xFFFFFFFF: none
    uint32_t importTableSize = 0;
    size_t size = 0; // of the whole blob

    std::vector<PsType> types;
    std::vector<PsProc> procs;
    std::vector<PsVariable> variables;
};

constexpr uint32_t PsNewestKnownBuild = 23;

// Throws FormatError (Damaged) naming the table, the entry and the offset of
// what is wrong: a bad signature, a count or length that cannot fit in the
// blob, a type number out of range, code lying outside the blob. Builds newer
// than PsNewestKnownBuild are read with that build's layout.
CompiledCode ReadCompiledCode(std::string_view blob);

// A script procedure's export declaration, decoded.
struct PsParameter {
    bool isVar = false;
    uint32_t type = 0;
};
struct PsSignature {
    std::optional<uint32_t> result; // none: a procedure
    std::vector<PsParameter> parameters;
};
// Empty when `declaration` is not of the "28 @11 !17" form.
std::optional<PsSignature> ParseExportDeclaration(std::string_view declaration);

// A function imported from a DLL: "dll:" DLL NUL function NUL, then a
// calling-convention, a delay-load and a load-with-altered-search-path byte,
// then bytes this reader keeps raw.
enum class PsCallingConvention : uint8_t { Register, Pascal, Cdecl, Stdcall, Safecall };
struct PsDllImport {
    std::string dll; // as declared, with Inno Setup's "files:" prefix if any
    std::string function;
    uint8_t callingConvention = 0; // a PsCallingConvention when in range
    bool delayLoad = false;
    bool alteredSearchPath = false;
    std::string rest; // what follows the three bytes
    // "files:": a DLL the installer carries in [Files] and extracts to use.
    bool shippedInInstaller() const;
};
// Empty when `declaration` is not a well-formed "dll:" declaration.
std::optional<PsDllImport> ParseDllImport(std::string_view declaration);

// The Inno Setup event a script function is for, spelled as Inno Setup does
// ("InitializeSetup"), or nullptr.
const char *EventFunctionNamed(std::string_view name);

// The text of CompiledCode.txt: UTF-8, LF line ends, the same bytes for the
// same input. A header, the script's functions and procedures (Inno Setup
// events marked), the DLL imports, then the Inno Setup support functions
// and class members the script calls, sorted.
std::string DescribeCompiledCode(const CompiledCode &code);
// Reads and describes; throws what ReadCompiledCode throws.
std::string DescribeCompiledCode(std::string_view blob);

} // namespace inno
