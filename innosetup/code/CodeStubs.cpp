/*
 * Writes a placeholder Pascal Script declaration with a default body for each compiled script
 * routine that can be declared. CodeStubs runs a StubWriter over the procedure table; stub()
 * parses the stored declaration, finds the event the routine serves, spells its types through
 * typeText() and its name through spelling(), then appends the lines. A routine that cannot be
 * declared adds nothing, because lines are written after the checks have passed.
 */
#include "code/CodeStubs.h"

#include "util/Text.h"

#include <optional>

namespace inno {

namespace {

// Tests ASCII ranges directly, so the result does not depend on the locale; an empty name or a
// leading digit is refused.
bool IsIdentifier(std::string_view name)
{
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (char c : name) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

// Named types Inno Setup registers that a stub may use by name: those of the
// event functions' prototypes and the common array type. Other named types
// may be the script's own, so they are spelled by their structure.
constexpr std::pair<const char *, const char *> RegisteredTypes[]
    = { { "BOOLEAN", "Boolean" }, { "TSETUPSTEP", "TSetupStep" }, { "TUNINSTALLSTEP", "TUninstallStep" },
          { "TARRAYOFSTRING", "TArrayOfString" } };

// Keeps references to the code and the spellings, so it must not outlive them; CodeStubs uses it
// as a temporary within one statement.
class StubWriter {
public:
    StubWriter(const CompiledCode &code, bool unicode, const std::vector<std::string> &spellings)
        : m_code(code), m_unicode(unicode), m_spellings(spellings)
    {
    }

    std::vector<std::string> write()
    {
        std::vector<std::string> lines;
        for (size_t i = 0; i < m_code.procs.size(); ++i) {
            const PsProc &proc = m_code.procs[i];
            // Imported routines have no script body, the main block is not a callable routine, and
            // a name that is no identifier could not be declared.
            if (proc.imported() || i == m_code.mainProc || !IsIdentifier(proc.name))
                continue;
            stub(proc, lines);
        }
        return lines;
    }

private:
    // A parameter or result type as a declaration spells it; nothing when it
    // needs a type declaration of the script's own. Open arrays only as
    // parameters.
    std::optional<std::string> typeText(uint32_t typeNo, bool parameter, int depth = 0) const
    {
        // The depth limit ends the recursion on array types that refer to themselves or to each
        // other, which the reader accepts.
        if (typeNo >= m_code.types.size() || depth > 4)
            return std::nullopt;
        const PsType &type = m_code.types[typeNo];
        // The registered name goes before the base type: a type stored as BOOLEAN over U8 must
        // come out as Boolean, not Byte, or stub() would not give it a Result line.
        if (!type.exportName.empty()) {
            const std::string upper = AsciiUpper(type.exportName);
            for (const auto &[stored, spelled] : RegisteredTypes) {
                if (upper == stored)
                    return std::string(spelled);
            }
        }
        switch (type.base) {
        case PsBaseType::U8: return std::string("Byte");
        case PsBaseType::S8: return std::string("ShortInt");
        case PsBaseType::U16: return std::string("Word");
        case PsBaseType::S16: return std::string("SmallInt");
        case PsBaseType::U32: return std::string("Cardinal");
        case PsBaseType::S32: return std::string("Integer");
        case PsBaseType::S64: return std::string("Int64");
        case PsBaseType::Single: return std::string("Single");
        case PsBaseType::Double: return std::string("Double");
        case PsBaseType::Extended: return std::string("Extended");
        case PsBaseType::Currency: return std::string("Currency");
        case PsBaseType::Variant: return std::string("Variant");
        // In a Unicode script the plain name String means the UnicodeString base type, so the ANSI
        // types need their explicit names, here and for the character types below.
        case PsBaseType::String: return std::string(m_unicode ? "AnsiString" : "String");
        case PsBaseType::UnicodeString: return std::string(m_unicode ? "String" : "UnicodeString");
        case PsBaseType::WideString: return std::string("WideString");
        case PsBaseType::Char: return std::string(m_unicode ? "AnsiChar" : "Char");
        case PsBaseType::WideChar: return std::string(m_unicode ? "Char" : "WideChar");
        case PsBaseType::PChar: return std::string(m_unicode ? "PAnsiChar" : "PChar");
        case PsBaseType::Class:
            if (IsIdentifier(type.className))
                return type.className;
            return std::nullopt;
        case PsBaseType::Array:
            if (parameter) {
                // The element is spelled with `parameter` false, so an array of arrays gives no
                // text and the routine is left out.
                if (const auto element = typeText(type.elementType, false, depth + 1))
                    return "array of " + *element;
            }
            return std::nullopt;
        // Records, static arrays, sets and the other remaining bases cannot be written inline
        // here.
        default: return std::nullopt;
        }
    }

    // Looks for a match without letter case, first in the entries' own words, then among the
    // events; the first hit wins.
    std::string spelling(const std::string &stored) const
    {
        const std::string upper = AsciiUpper(stored);
        for (const std::string &word : m_spellings) {
            if (AsciiUpper(word) == upper)
                return word;
        }
        if (const char *event = EventFunctionNamed(stored))
            return event;
        return stored;
    }

    // Each early return comes before the first line is appended, so a refused routine leaves no
    // partial stub behind.
    void stub(const PsProc &proc, std::vector<std::string> &lines) const
    {
        const std::optional<PsSignature> signature = ParseExportDeclaration(proc.declaration);
        if (!signature)
            return;
        // The event setup calls it for: by name, or by an event attribute.
        std::string event;
        std::vector<std::string> attributes;
        if (const char *named = EventFunctionNamed(proc.name))
            event = named;
        // Each event attribute is written out again above the stub. The last one replaces the
        // event found by name, and so decides the default result below.
        for (const PsAttribute &attribute : proc.attributes) {
            if (AsciiUpper(attribute.name) != "EVENT" || !attribute.text)
                continue;
            const char *known = EventFunctionNamed(*attribute.text);
            if (!known)
                return; // an event this program does not know the defaults of
            event = known;
            attributes.push_back("<event('" + event + "')>");
        }
        if (event == "CheckPassword" || event == "CheckSerial" || event == "UpdateReadyMemo")
            return;

        std::string parameters;
        for (size_t i = 0; i < signature->parameters.size(); ++i) {
            const PsParameter &p = signature->parameters[i];
            const auto type = typeText(p.type, true);
            if (!type)
                return;
            // Parameter names are made up from the position, as in "Param1: Integer; var Param2:
            // String".
            parameters += std::string(i ? "; " : "") + (p.isVar ? "var " : "") + "Param" + std::to_string(i + 1)
                + ": " + *type;
        }
        std::optional<std::string> result;
        if (signature->result) {
            result = typeText(*signature->result, false);
            if (!result)
                return;
        }

        const std::string name = spelling(proc.name);
        std::string head = (result ? "function " : "procedure ") + name;
        if (!parameters.empty())
            head += "(" + parameters + ")";
        if (result)
            head += ": " + *result;
        // A blank line separates stubs, but none comes before the first.
        if (!lines.empty())
            lines.emplace_back();
        lines.insert(lines.end(), attributes.begin(), attributes.end());
        lines.push_back(head + ";");
        lines.emplace_back("begin");
        if (result && *result == "Boolean") {
            // These three events act on True, so their stub must answer False to leave setup's
            // course unchanged.
            const bool no = event == "ShouldSkipPage" || event == "NeedRestart" || event == "UninstallNeedRestart";
            lines.push_back(std::string("  Result := ") + (no ? "False;" : "True;"));
        }
        lines.emplace_back("end;");
    }

    const CompiledCode &m_code;
    bool m_unicode;
    const std::vector<std::string> &m_spellings;
};

} // namespace

std::vector<std::string> CodeStubs(const CompiledCode &code, bool unicode, const std::vector<std::string> &spellings)
{
    return StubWriter(code, unicode, spellings).write();
}

} // namespace inno
