/*
 * Reads the container of a compiled Pascal Script section into tables of types, procedures and
 * variables, and renders those as a text summary. ReadCompiledCode checks the header and its
 * counts, then reads the three tables in stored order through one Cursor, which throws at the
 * first field that does not fit. ParseExportDeclaration and ParseDllImport decode the declaration
 * strings kept with procedures. Describer works on the finished tables alone and limits what it
 * prints by the caps below. Type numbers may point forward or back to the same type, so code that
 * follows them has to bound its recursion.
 */
#include "CompiledCode.h"

#include "util/Error.h"
#include "util/Text.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace inno {

namespace {

// Stored as the main procedure number when there is no main block; it must be tested before the
// number is used as an index.
constexpr uint32_t NoMainProc = 0xFFFFFFFF;
// Four signature bytes and six 32-bit fields: 4 + 6 * 4 = 28.
constexpr size_t HeaderSize = 28;
// From this build on, each type ends with an attribute list, even if that is just a zero count;
// reading an older blob that way would shift all that follows.
constexpr uint32_t FirstBuildWithTypeAttributes = 21;
// From this build on, a static array stores its lower bound after its length; for older builds
// startOffset keeps its default.
constexpr uint32_t FirstBuildWithArrayStart = 23;
constexpr uint32_t OldestBuild = 12;
// Listing caps: a generated script with thousands of procedures still gives
// a summary a person can scroll.
constexpr size_t MaxListed = 2000;
// Counts bytes before escaping or quoting, so the printed text can be longer than this.
constexpr size_t MaxNameBytes = 200;
// Per line: parameters, record fields, attributes and their values shown.
constexpr size_t MaxParameters = 64;
constexpr size_t MaxFields = 8;
constexpr size_t MaxAttributes = 8;
constexpr size_t MaxValues = 16;

// Reads the blob front to back; every length and count is checked against
// what is left before it is used. Errors name the entry being read.
class Cursor {
public:
    explicit Cursor(std::string_view data)
        : m_data(data)
    {
    }

    size_t position() const { return m_pos; }
    // Cannot wrap below zero: m_pos starts at 0 and moves in bytes() alone, after the size check.
    size_t remaining() const { return m_data.size() - m_pos; }
    // Set before each table entry is read, so that an error names it; while it is empty, errors
    // refer to the code as a whole.
    void setEntry(std::string entry) { m_entry = std::move(entry); }

    // Takes the position explicitly because a bad value is often noticed after it has been read;
    // the error should point at the start of the field. With an entry set, the text reads like
    // "compiled code type 3 of 10, base type".
    [[noreturn]] void failAt(size_t position, const char *field, const std::string &problem) const
    {
        const std::string where = m_entry.empty() ? std::string("compiled code ") + field
                                                  : "compiled code " + m_entry + ", " + field;
        ThrowDamaged(where.c_str(), position, problem);
    }
    [[noreturn]] void fail(const char *field, const std::string &problem) const
    {
        failAt(m_pos, field, problem);
    }

    // All reading goes through here, so this is the one bounds check that moves the position. The
    // result is a view into the blob, not a copy, and is valid as long as the blob is.
    std::string_view bytes(size_t size, const char *field)
    {
        if (size > remaining())
            fail(field, "needs " + std::to_string(size) + " bytes, " + std::to_string(remaining()) + " left");
        const std::string_view result = m_data.substr(m_pos, size);
        m_pos += size;
        return result;
    }
    uint8_t u8(const char *field) { return uint8_t(bytes(1, field)[0]); }
    uint32_t u32(const char *field)
    {
        uint32_t value;
        // Copied rather than cast, because fields follow each other without padding and may be
        // unaligned.
        std::memcpy(&value, bytes(4, field).data(), 4);
        return value; // the blob is little-endian, as is every host we build for
    }
    // A u32 length, then that many bytes.
    std::string_view counted(const char *field)
    {
        // Remembered so that a bad length is reported at the length field, not at the data after
        // it.
        const size_t at = m_pos;
        const uint32_t length = u32(field);
        if (length > remaining())
            failAt(at, field,
                "length " + std::to_string(length) + " but " + std::to_string(remaining()) + " bytes left");
        return bytes(length, field);
    }
    // Refuses a count whose entries cannot fit, before anything is allocated.
    void checkCount(uint64_t count, size_t minimumSize, const char *field, size_t at) const
    {
        // Divided, not multiplied: a forged count cannot wrap the product.
        if (minimumSize && count > remaining() / minimumSize)
            failAt(at, field,
                std::to_string(count) + " entries of at least " + std::to_string(minimumSize)
                    + " bytes cannot fit in the " + std::to_string(remaining()) + " bytes left");
    }

private:
    std::string_view m_data;
    size_t m_pos = 0;
    std::string m_entry;
};

std::string Decimal(uint64_t n)
{
    return std::to_string(n);
}

// Writes upper-case pairs with spaces between: the bytes 10 and 255 give "0A FF". Input longer
// than `max` is cut and the full byte count added.
std::string Hex(std::string_view bytes, size_t max = 48)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < bytes.size() && i < max; ++i) {
        if (i)
            out += ' ';
        out += digits[uint8_t(bytes[i]) >> 4];
        out += digits[uint8_t(bytes[i]) & 15];
    }
    if (bytes.size() > max)
        out += " ... (" + Decimal(bytes.size()) + " bytes)";
    return out;
}

// Stored text (names, DLL names) is ANSI; control bytes are shown escaped so
// a hostile name cannot break the summary's lines.
std::string Printable(std::string_view bytes)
{
    // Cutting at any byte is fine here, because the text is still in a single-byte code page.
    const bool cut = bytes.size() > MaxNameBytes;
    if (cut)
        bytes = bytes.substr(0, MaxNameBytes);
    std::string clean;
    for (char c : bytes) {
        const uint8_t b = uint8_t(c);
        if (b < 0x20 || b == 0x7F) {
            static const char digits[] = "0123456789ABCDEF";
            clean += "\\x";
            clean += digits[b >> 4];
            clean += digits[b & 15];
        } else {
            clean += c;
        }
    }
    // Conversion comes after escaping: the escapes are plain ASCII and pass through unchanged,
    // while bytes from 0x80 up become UTF-8.
    std::string out = Windows1252ToUtf8(clean);
    if (cut)
        out += "...";
    return out;
}

// The caller must pass at least sizeof(T) bytes; the length is not checked here. Copying avoids
// unaligned access.
template <typename T> T Load(std::string_view bytes)
{
    T value;
    std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}

// Without a precision, to_chars gives the shortest text that reads back as the same value, with a
// point whatever the locale. 64 characters are ample for float and double, so the error code is
// not looked at.
template <typename T> std::string FloatText(T value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Writes a Pascal string literal, doubling inner quotes: it's becomes 'it''s'. The dots that mark
// a cut stand outside the closing quote, so they cannot be taken for content.
std::string Quoted(std::string_view utf8)
{
    const bool cut = utf8.size() > MaxNameBytes;
    if (cut) {
        size_t end = MaxNameBytes;
        // utf8[end] is the first byte to be dropped. If it continues a character, the cut moves
        // back to that character's start: with a two-byte character at 199 and 200, `end` becomes
        // 199 and the whole character goes.
        while (end > 0 && (uint8_t(utf8[end]) & 0xC0) == 0x80)
            --end; // not inside a UTF-8 sequence
        utf8 = utf8.substr(0, end);
    }
    std::string out = "'";
    for (char c : utf8) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + (cut ? "'..." : "'");
}

// Shows a control character as Pascal writes it, by its decimal code: a line feed becomes #10.
// Bytes from 0x80 up belong to UTF-8 sequences and are kept.
std::string ControlEscaped(const std::string &utf8)
{
    std::string out;
    for (char c : utf8) {
        if (uint8_t(c) < 0x20 || c == 0x7F)
            out += "#" + Decimal(uint8_t(c));
        else
            out += c;
    }
    return out;
}

// Attribute text for a line of its own: no control characters, kept short.
std::string OneLine(std::string_view utf8)
{
    // The cut is made on the raw text, before escaping, so it cannot split an escape such as #13.
    const bool cut = utf8.size() > MaxNameBytes;
    if (cut) {
        size_t end = MaxNameBytes;
        while (end > 0 && (uint8_t(utf8[end]) & 0xC0) == 0x80)
            --end;
        utf8 = utf8.substr(0, end);
    }
    return ControlEscaped(std::string(utf8)) + (cut ? "..." : "");
}

// One field of an attribute, laid out by its type's base; `text` gets the
// plain text of a string field.
std::string ReadValue(Cursor &in, const PsType &type, std::optional<std::string> &text)
{
    // Each case must consume exactly the bytes its type occupies, as the next field starts right
    // behind them with no length in between.
    const char *field = "attribute value";
    switch (type.base) {
    case PsBaseType::U8:
        return Decimal(uint8_t(in.bytes(1, field)[0]));
    case PsBaseType::S8:
        return std::to_string(int(int8_t(in.bytes(1, field)[0])));
    case PsBaseType::Char:
        // Characters are shown by code with the Pascal # prefix, so a control character cannot
        // upset the line.
        return "#" + Decimal(uint8_t(in.bytes(1, field)[0]));
    case PsBaseType::U16:
    case PsBaseType::WideChar:
        return (type.base == PsBaseType::WideChar ? "#" : "") + Decimal(Load<uint16_t>(in.bytes(2, field)));
    case PsBaseType::S16:
        return std::to_string(Load<int16_t>(in.bytes(2, field)));
    case PsBaseType::U32:
        return Decimal(Load<uint32_t>(in.bytes(4, field)));
    case PsBaseType::S32:
        return std::to_string(Load<int32_t>(in.bytes(4, field)));
    case PsBaseType::S64:
        return std::to_string(Load<int64_t>(in.bytes(8, field)));
    case PsBaseType::Single:
        return FloatText(Load<float>(in.bytes(4, field)));
    case PsBaseType::Double:
        return FloatText(Load<double>(in.bytes(8, field)));
    case PsBaseType::Currency: {
        const int64_t v = Load<int64_t>(in.bytes(8, field));
        // Subtracting in unsigned arithmetic gives the right magnitude even for the lowest
        // int64_t, whose negation would overflow.
        const uint64_t magnitude = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
        std::string fraction = Decimal(magnitude % 10000);
        // Currency is an integer scaled by 10000, so the remainder needs its leading zeros: 50 is
        // "0.0050" and -12345 is "-1.2345".
        fraction.insert(0, 4 - fraction.size(), '0');
        return (v < 0 ? "-" : "") + Decimal(magnitude / 10000) + "." + fraction;
    }
    case PsBaseType::Extended:
        // The ten bytes are shown in hexadecimal in stored order, since not every compiler has an
        // 80-bit floating-point type to load them into.
        return "$" + Hex(in.bytes(10, field));
    case PsBaseType::String:
    case PsBaseType::PChar:
        // `text` gets the plain string, so that event names can be compared; the escaped and
        // quoted form is for display.
        text = Windows1252ToUtf8(in.counted(field));
        return Quoted(ControlEscaped(*text));
    case PsBaseType::WideString:
    case PsBaseType::UnicodeString: {
        const size_t at = in.position();
        const uint32_t chars = in.u32(field);
        // Widened before doubling: in 32 bits, 0x80000000 characters would wrap to a size of 0 and
        // pass.
        if (uint64_t(chars) * 2 > in.remaining())
            in.failAt(at, field,
                Decimal(chars) + " UTF-16 characters but " + Decimal(in.remaining()) + " bytes left");
        text = Utf16LeToUtf8(in.bytes(size_t(chars) * 2, field));
        return Quoted(ControlEscaped(*text));
    }
    case PsBaseType::Set:
        // One bit per element, rounded up to whole bytes: 9 elements take (9 + 7) / 8 = 2 bytes.
        return "[" + Hex(in.bytes((size_t(type.length) + 7) / 8, field)) + "]";
    default:
        // An unknown layout also has an unknown size, so reading cannot skip it and go on. fail()
        // does not return, which is why no value follows.
        in.fail(field,
            std::string("a value of base type ") + Name(type.base) + " has no layout this reader knows");
    }
}

// `known`: how many types an attribute may refer to (those read so far).
std::vector<PsAttribute> ReadAttributes(Cursor &in, const std::vector<PsType> &types, size_t known)
{
    const size_t countAt = in.position();
    const uint32_t count = in.u32("attribute count");
    // An attribute takes at least 8 bytes, the length of its name and its field count. The check
    // must come before the vector is sized by the count.
    in.checkCount(count, 8, "attribute count", countAt);
    std::vector<PsAttribute> attributes(count);
    for (PsAttribute &attribute : attributes) {
        attribute.name = std::string(in.counted("attribute name"));
        const size_t fieldsAt = in.position();
        const uint32_t fieldCount = in.u32("attribute field count");
        // A field has at least its 4-byte type number; the value may be empty, as for a set of no
        // elements.
        in.checkCount(fieldCount, 4, "attribute field count", fieldsAt);
        attribute.values.reserve(fieldCount);
        for (uint32_t f = 0; f < fieldCount; ++f) {
            const size_t typeAt = in.position();
            const uint32_t typeNo = in.u32("attribute field type");
            // For the attributes of type i, `known` is i, which is also the number of types stored
            // so far; a larger number would index past the end of `types`.
            if (typeNo >= known)
                in.failAt(typeAt, "attribute field type",
                    "type number " + Decimal(typeNo) + " out of range (" + Decimal(known)
                        + " types defined before it)");
            std::optional<std::string> text;
            attribute.values.push_back(ReadValue(in, types[typeNo], text));
            // Kept for attributes with a single field, the form event attributes have; with more
            // fields `text` stays unset, and the event lookups ignore the attribute.
            if (fieldCount == 1)
                attribute.text = std::move(text);
        }
    }
    return attributes;
}

// Compares with the declared count, not with the types read so far, so a type may refer to a later
// one or to itself. `at` is the position of the number, which has already been read.
void CheckTypeNumber(const Cursor &in, size_t at, const char *field, uint32_t typeNo, uint32_t typeCount)
{
    if (typeNo >= typeCount)
        in.failAt(
            at, field, "type number " + Decimal(typeNo) + " out of range (" + Decimal(typeCount) + " types)");
}

// The first byte holds the base type in its low seven bits and, in the top bit, whether a name
// follows: 0x81 is base 1 with a name. Then come the data of the base type, the name and the
// attributes, in this order.
PsType ReadType(Cursor &in, const CompiledCode &code, size_t index)
{
    PsType type;
    const size_t start = in.position();
    const uint8_t first = in.u8("base type");
    const uint8_t base = first & 0x7F;
    type.base = PsBaseType(base);
    switch (type.base) {
    case PsBaseType::Record: {
        const size_t at = in.position();
        const uint32_t count = in.u32("record field count");
        // Checked before reserve(), so a huge count is refused without allocating for it.
        in.checkCount(count, 4, "record field count", at);
        type.fields.reserve(count);
        for (uint32_t f = 0; f < count; ++f) {
            const size_t fieldAt = in.position();
            type.fields.push_back(in.u32("record field type"));
            CheckTypeNumber(in, fieldAt, "record field type", type.fields.back(), code.typeCount);
        }
        break;
    }
    case PsBaseType::Array: {
        const size_t at = in.position();
        type.elementType = in.u32("array element type");
        CheckTypeNumber(in, at, "array element type", type.elementType, code.typeCount);
        break;
    }
    case PsBaseType::StaticArray: {
        const size_t at = in.position();
        type.elementType = in.u32("array element type");
        CheckTypeNumber(in, at, "array element type", type.elementType, code.typeCount);
        type.length = in.u32("array length");
        // Absent in older builds; reading it there would take four bytes of whatever comes next.
        if (code.buildNumber >= FirstBuildWithArrayStart)
            type.startOffset = in.u32("array start");
        break;
    }
    case PsBaseType::Set:
        type.length = in.u32("set size");
        break;
    case PsBaseType::Class:
        type.className = std::string(in.counted("class name"));
        break;
    case PsBaseType::ProcPtr:
        type.procDeclaration = std::string(in.counted("procedure pointer declaration"));
        break;
    case PsBaseType::Interface:
        std::memcpy(type.guid.data(), in.bytes(16, "interface GUID").data(), 16);
        break;
    default:
        // Bases up to UnicodeString without a case of their own store nothing more. A higher
        // number may have data of unknown size, so reading stops.
        if (base > uint8_t(PsBaseType::UnicodeString))
            in.failAt(start, "base type", "unknown base type " + Decimal(base));
        break;
    }
    if (first & 0x80)
        type.exportName = std::string(in.counted("type name"));
    // `index` types are complete at this point, so an attribute cannot refer to the type it
    // belongs to.
    if (code.buildNumber >= FirstBuildWithTypeAttributes)
        type.attributes = ReadAttributes(in, code.types, index);
    return type;
}

// The flags decide which fields follow: an import has a name and perhaps a declaration, a script
// procedure has the place of its code and, with bit 2 set, a name and declaration. Bit 4 adds
// attributes to either kind.
PsProc ReadProc(Cursor &in, const CompiledCode &code, size_t blobSize)
{
    PsProc proc;
    proc.flags = in.u8("flags");
    if (proc.imported()) {
        // The length is a single byte, unlike the 32-bit lengths elsewhere, and is read before the
        // name it measures.
        proc.name = std::string(in.bytes(in.u8("import name length"), "import name"));
        if ((proc.flags & 3) == 3)
            proc.declaration = std::string(in.counted("import declaration"));
    } else {
        const size_t at = in.position();
        proc.codeOffset = in.u32("code offset");
        proc.codeLength = in.u32("code length");
        // Subtracts rather than adds, as the sum of two 32-bit values can wrap: offset 16 with
        // length 0xFFFFFFF8 would end at 8. The first test keeps the subtraction from going below
        // zero.
        if (proc.codeOffset > blobSize || proc.codeLength > blobSize - proc.codeOffset)
            in.failAt(at, "code",
                "code at offset " + Decimal(proc.codeOffset) + ", " + Decimal(proc.codeLength)
                    + " bytes long, lies outside the " + Decimal(blobSize) + "-byte blob");
        if (proc.flags & 2) {
            proc.name = std::string(in.counted("export name"));
            const size_t declAt = in.position();
            proc.declaration = std::string(in.counted("export declaration"));
            // A declaration that does not parse is no error: it stays as stored and the summary
            // shows its bytes. One that parses must name types that exist.
            if (const auto signature = ParseExportDeclaration(proc.declaration)) {
                if (signature->result)
                    CheckTypeNumber(in, declAt, "export declaration", *signature->result, code.typeCount);
                for (const PsParameter &p : signature->parameters)
                    CheckTypeNumber(in, declAt, "export declaration", p.type, code.typeCount);
            }
        }
    }
    // The type table is complete by now, so these attributes may use any of its types.
    if (proc.flags & 4)
        proc.attributes = ReadAttributes(in, code.types, code.types.size());
    return proc;
}

} // namespace

// The table is indexed by the number of the base type, so its order must match the enum; a number
// past its end gives "unknown".
const char *Name(PsBaseType type)
{
    static const char *const names[] = { "ReturnAddress", "Byte", "ShortInt", "Word", "SmallInt", "Cardinal",
        "Integer", "Single", "Double", "Extended", "AnsiString", "Record", "Array", "Pointer", "PChar",
        "ResourcePointer", "Variant", "Int64", "AnsiChar", "WideString", "WideChar", "ProcPtr", "StaticArray",
        "Set", "Currency", "Class", "Interface", "NotificationVariant", "UnicodeString" };
    const size_t i = size_t(type);
    return i < std::size(names) ? names[i] : "unknown";
}

// Either returns complete tables or throws at the first bad field; there is no partial result. The
// number of entries in each table then equals the count in the header, which later index checks
// build on.
CompiledCode ReadCompiledCode(std::string_view blob)
{
    CompiledCode code;
    code.size = blob.size();
    Cursor in(blob);
    if (blob.empty())
        in.fail("header", "the compiled code is empty");
    if (blob.size() < HeaderSize)
        in.fail("header", "needs " + Decimal(HeaderSize) + " bytes, the blob has " + Decimal(blob.size()));
    if (blob.substr(0, 4) != "IFPS")
        in.fail("signature", "\"" + Printable(blob.substr(0, 4)) + "\" is not IFPS");
    // Steps over the signature already compared. The six fields follow at offsets 4, 8, 12, 16, 20
    // and 24; the positions 4, 8 and 20 in the errors below depend on this order.
    in.bytes(4, "signature");
    code.buildNumber = in.u32("build number");
    code.typeCount = in.u32("type count");
    code.procCount = in.u32("procedure count");
    code.varCount = in.u32("variable count");
    code.mainProc = in.u32("main procedure number");
    code.importTableSize = in.u32("import table size");
    if (code.buildNumber < OldestBuild)
        in.failAt(4, "build number",
            "build " + Decimal(code.buildNumber) + " is older than every layout this reader knows ("
                + Decimal(OldestBuild) + " on)");

    // Every entry takes some bytes: refuse forged counts before any table is
    // read, so none of them can make us allocate or loop for long.
    const uint64_t typeMinimum = code.buildNumber >= FirstBuildWithTypeAttributes ? 5 : 1;
    // A procedure needs 2 bytes, flags and a name length, and a variable 5, type and flags. For
    // build 23 with 10 types, 4 procedures and 2 variables that is 50 + 8 + 10 = 68 bytes. The
    // factors are 64 bits wide, so three 32-bit counts cannot overflow the sum.
    const uint64_t needed = code.typeCount * typeMinimum + code.procCount * 2ull + code.varCount * 5ull;
    if (needed > in.remaining())
        in.failAt(8, "counts",
            Decimal(code.typeCount) + " types, " + Decimal(code.procCount) + " procedures and "
                + Decimal(code.varCount) + " variables need at least " + Decimal(needed) + " bytes, "
                + Decimal(in.remaining()) + " follow the header");
    // "No main block" is let through first; any other number must be a valid index into the
    // procedures.
    if (code.mainProc != NoMainProc && code.mainProc >= code.procCount)
        in.failAt(20, "main procedure number",
            Decimal(code.mainProc) + " out of range (" + Decimal(code.procCount) + " procedures)");

    code.types.reserve(code.typeCount);
    // The types come first in the blob, and the other two tables are checked against them. While
    // type i is read, code.types holds exactly i entries, as ReadAttributes requires.
    for (uint32_t i = 0; i < code.typeCount; ++i) {
        in.setEntry("type " + Decimal(i) + " of " + Decimal(code.typeCount));
        code.types.push_back(ReadType(in, code, i));
    }
    code.procs.reserve(code.procCount);
    for (uint32_t i = 0; i < code.procCount; ++i) {
        in.setEntry("procedure " + Decimal(i) + " of " + Decimal(code.procCount));
        code.procs.push_back(ReadProc(in, code, blob.size()));
    }
    code.variables.reserve(code.varCount);
    for (uint32_t i = 0; i < code.varCount; ++i) {
        in.setEntry("variable " + Decimal(i) + " of " + Decimal(code.varCount));
        PsVariable variable;
        const size_t at = in.position();
        variable.type = in.u32("type");
        CheckTypeNumber(in, at, "type", variable.type, code.typeCount);
        variable.flags = in.u8("flags");
        // The lowest flag bit says whether a name is stored; without it the name stays empty and
        // the summary leaves the variable out of its list.
        if (variable.flags & 1)
            variable.name = std::string(in.counted("name"));
        code.variables.push_back(std::move(variable));
    }
    return code;
}

// The first token is the result type, or -1 for a procedure; the others are parameters, "@" by
// value and "!" for var. "-1 @5 !7" is a procedure with a value of type 5 and a var parameter of
// type 7, and "12" a function without parameters. Type numbers are not checked against a table
// here.
std::optional<PsSignature> ParseExportDeclaration(std::string_view declaration)
{
    auto number = [](std::string_view digits) -> std::optional<uint32_t> {
        uint32_t value = 0;
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // The whole token has to be a number that fits 32 bits: "5x", an empty token and
        // 4294967296 are all refused.
        if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size())
            return std::nullopt;
        return value;
    };
    PsSignature signature;
    size_t pos = 0;
    bool first = true;
    // "<=" gives an empty declaration, or one that ends in a space, a last empty token, which is
    // then refused rather than ignored.
    while (pos <= declaration.size()) {
        size_t end = declaration.find(' ', pos);
        if (end == std::string_view::npos)
            end = declaration.size();
        const std::string_view token = declaration.substr(pos, end - pos);
        if (first) {
            // Tested before number(), which reads unsigned values and would reject the minus sign.
            if (token != "-1") {
                const auto type = number(token);
                if (!type)
                    return std::nullopt;
                signature.result = *type;
            }
            first = false;
        } else {
            if (token.size() < 2 || (token[0] != '@' && token[0] != '!'))
                return std::nullopt;
            const auto type = number(token.substr(1));
            if (!type)
                return std::nullopt;
            signature.parameters.push_back({ token[0] == '!', *type });
        }
        pos = end + 1;
    }
    return signature;
}

bool PsDllImport::shippedInInstaller() const
{
    // The prefix is compared without letter case; a name shorter than six characters simply does
    // not match, since substr() stops at the end.
    return AsciiUpper(dll.substr(0, 6)) == "FILES:";
}

// Expects "dll:", the DLL name, a zero byte, the function name, a zero byte, three option bytes,
// and then anything else, which goes to `rest` undecoded. If a separator or option byte is
// lacking, nothing is returned.
std::optional<PsDllImport> ParseDllImport(std::string_view declaration)
{
    if (declaration.substr(0, 4) != "dll:")
        return std::nullopt;
    declaration.remove_prefix(4);
    const size_t dllEnd = declaration.find('\0');
    if (dllEnd == std::string_view::npos)
        return std::nullopt;
    const size_t functionEnd = declaration.find('\0', dllEnd + 1);
    // Ensures that flags[0] to flags[2] exist and that substr(3) is valid below; `rest` may be
    // empty.
    if (functionEnd == std::string_view::npos || declaration.size() - functionEnd - 1 < 3)
        return std::nullopt;
    PsDllImport import;
    import.dll = std::string(declaration.substr(0, dllEnd));
    import.function = std::string(declaration.substr(dllEnd + 1, functionEnd - dllEnd - 1));
    const std::string_view flags = declaration.substr(functionEnd + 1);
    import.callingConvention = uint8_t(flags[0]);
    import.delayLoad = flags[1] != 0;
    import.alteredSearchPath = flags[2] != 0;
    import.rest = std::string(flags.substr(3));
    return import;
}

namespace {

// Turns the tables into text. It keeps a reference to the code, which must outlive it, and one
// setting derived from the types: whether the script counts as Unicode.
class Describer {
public:
    explicit Describer(const CompiledCode &code)
        : m_code(code)
    {
        // A single UnicodeString type marks the script as Unicode. In that case String means the
        // Unicode type, and the ANSI types are shown under their explicit names.
        for (const PsType &type : code.types)
            if (type.base == PsBaseType::UnicodeString)
                m_unicode = true;
    }

    // Prefers the stored name, else builds the type from its parts. `depth` counts the levels
    // already opened, so a type that contains itself ends: an array of itself prints as "array of
    // array of array of ...".
    std::string typeName(uint32_t typeNo, int depth = 0) const
    {
        if (typeNo >= m_code.types.size())
            return "type #" + Decimal(typeNo);
        const PsType &type = m_code.types[typeNo];
        if (!type.exportName.empty())
            return Printable(type.exportName);
        const auto inner
            = [&](uint32_t t) { return depth < 2 ? typeName(t, depth + 1) : std::string("..."); };
        switch (type.base) {
        case PsBaseType::String:
            return m_unicode ? "AnsiString" : "String";
        case PsBaseType::UnicodeString:
            return m_unicode ? "String" : "UnicodeString";
        case PsBaseType::Char:
            return m_unicode ? "AnsiChar" : "Char";
        case PsBaseType::WideChar:
            return m_unicode ? "Char" : "WideChar";
        case PsBaseType::Array:
            return "array of " + inner(type.elementType);
        case PsBaseType::StaticArray: {
            // The stored start is taken as signed: 0xFFFFFFFF is -1, and with length 3 the bounds
            // are -1..1. 64-bit arithmetic keeps the upper bound from overflowing, and an empty
            // array has no upper bound to show.
            const int64_t low = int32_t(type.startOffset);
            const std::string bounds = type.length == 0
                ? "0 elements"
                : std::to_string(low) + ".." + std::to_string(low + int64_t(type.length) - 1);
            return "array[" + bounds + "] of " + inner(type.elementType);
        }
        case PsBaseType::Record: {
            // Nested records only say their size, so one line stays short.
            if (depth > 0)
                return "record of " + Decimal(type.fields.size()) + " fields";
            std::string out = "record(";
            for (size_t i = 0; i < type.fields.size() && i < MaxFields; ++i)
                out += (i ? ", " : "") + inner(type.fields[i]);
            // Records beyond the cap state how many fields were left out, so a shortened line
            // cannot pass for a complete one.
            if (type.fields.size() > MaxFields)
                out += ", ... " + Decimal(type.fields.size() - MaxFields) + " more";
            return out + ")";
        }
        case PsBaseType::Set:
            return "set of " + Decimal(type.length) + " elements";
        case PsBaseType::Class:
            return "class " + Printable(type.className);
        case PsBaseType::ProcPtr:
            return "procedure pointer";
        case PsBaseType::Interface:
            return "interface " + Guid(type.guid);
        default:
            return Name(type.base);
        }
    }

    std::string describe() const
    {
        std::string out;
        header(out);
        scriptProcs(out);
        imports(out);
        return out;
    }

private:
    static std::string Guid(const std::array<uint8_t, 16> &g)
    {
        // Data1..Data3 are little-endian in memory, Data4 is bytes.
        std::string bytes;
        // Byte positions in print order, with -1 standing for a hyphen: the first four bytes 33 22
        // 11 00 (hexadecimal) print as 00112233.
        for (int i : { 3, 2, 1, 0, -1, 5, 4, -1, 7, 6, -1, 8, 9, -1, 10, 11, 12, 13, 14, 15 }) {
            if (i < 0) {
                bytes += '-';
                continue;
            }
            static const char digits[] = "0123456789ABCDEF";
            bytes += digits[g[size_t(i)] >> 4];
            bytes += digits[g[size_t(i)] & 15];
        }
        return "{" + bytes + "}";
    }

    // Each attribute starts with a space, so the result can be added straight to a signature. The
    // values were made printable when they were read; the name is still raw and goes through
    // Printable here.
    static std::string Attributes(const std::vector<PsAttribute> &attributes)
    {
        std::string out;
        for (size_t n = 0; n < attributes.size() && n < MaxAttributes; ++n) {
            const PsAttribute &a = attributes[n];
            out += " <" + Printable(a.name);
            if (!a.values.empty()) {
                out += "(";
                for (size_t i = 0; i < a.values.size() && i < MaxValues; ++i)
                    out += (i ? ", " : "") + a.values[i];
                if (a.values.size() > MaxValues)
                    out += ", ... " + Decimal(a.values.size() - MaxValues) + " more";
                out += ")";
            }
            out += ">";
        }
        if (attributes.size() > MaxAttributes)
            out += " <... " + Decimal(attributes.size() - MaxAttributes) + " more>";
        return out;
    }

    // Takes the lines by value, so sorting leaves the caller's list alone. Sorting before the cap
    // means the lines shown are the first in sorted order, not the first in the blob.
    static void List(std::string &out, std::vector<std::string> lines)
    {
        std::sort(lines.begin(), lines.end());
        for (size_t i = 0; i < lines.size() && i < MaxListed; ++i)
            out += "  " + lines[i] + "\n";
        if (lines.size() > MaxListed)
            out += "  ... and " + Decimal(lines.size() - MaxListed) + " more, not listed\n";
    }

    // The test for NoMainProc keeps the marker from being used as an index.
    bool isMain(size_t index) const { return m_code.mainProc != NoMainProc && index == m_code.mainProc; }

    void header(std::string &out) const
    {
        size_t script = 0;
        // The main block is left out because it gets its own mention; the bool adds 0 or 1.
        for (size_t i = 0; i < m_code.procs.size(); ++i)
            script += !m_code.procs[i].imported() && !isMain(i);
        const size_t imported = size_t(std::count_if(
            m_code.procs.begin(), m_code.procs.end(), [](const PsProc &p) { return p.imported(); }));
        std::vector<std::string> named;
        for (const PsVariable &v : m_code.variables)
            if (!v.name.empty())
                named.push_back(Printable(v.name));
        std::sort(named.begin(), named.end());

        out += "Compiled [Code] of an Inno Setup installer (RemObjects Pascal Script)\n";
        out += "Signature: IFPS\n";
        out += "Build number: " + Decimal(m_code.buildNumber);
        // A newer build is still read, with the newest layout known; the note tells the reader
        // that the tables may have been misunderstood.
        if (m_code.buildNumber > PsNewestKnownBuild)
            out += " (newer than " + Decimal(PsNewestKnownBuild)
                + ", the newest this reader knows; read with build " + Decimal(PsNewestKnownBuild)
                + "'s layout)";
        out += "\nSize: " + Decimal(m_code.size) + " bytes\n";
        out += "Strings: "
            + std::string(m_unicode ? "Unicode (String is UnicodeString)" : "ANSI (String is AnsiString)")
            + "\n";
        out += "Types: " + Decimal(m_code.typeCount) + "\n";
        out += "Procedures: " + Decimal(m_code.procCount) + " (" + Decimal(script) + " in the script, "
            + Decimal(imported) + " imported";
        if (m_code.mainProc != NoMainProc)
            out += ", 1 main block";
        out += ")\n";
        out += "Main procedure number: "
            + (m_code.mainProc == NoMainProc ? std::string("none") : Decimal(m_code.mainProc)) + "\n";
        out += "Variables: " + Decimal(m_code.varCount);
        if (!named.empty()) {
            out += " (named: ";
            // This list has its own small cap of 20, since the names share one line.
            for (size_t i = 0; i < named.size() && i < 20; ++i)
                out += (i ? ", " : "") + named[i];
            if (named.size() > 20)
                out += ", ... " + Decimal(named.size() - 20) + " more";
            out += ")";
        }
        out += "\nImport table size: " + Decimal(m_code.importTableSize) + "\n";
    }

    // Gives one of three forms: the decoded heading, a note that nothing is stored, or the raw
    // bytes of a declaration that does not parse. The first words then read "procedure or
    // function", because the result is unknown.
    std::string signature(const PsProc &proc) const
    {
        const std::string name = proc.name.empty() ? std::string("(unnamed)") : Printable(proc.name);
        const auto decoded = ParseExportDeclaration(proc.declaration);
        if (!decoded) {
            if (proc.declaration.empty())
                return "procedure or function " + name + " (no declaration stored)";
            return "procedure or function " + name + " (declaration not understood: " + Hex(proc.declaration)
                + ")";
        }
        std::string out = (decoded->result ? "function " : "procedure ") + name;
        if (!decoded->parameters.empty()) {
            out += "(";
            for (size_t i = 0; i < decoded->parameters.size() && i < MaxParameters; ++i) {
                const PsParameter &p = decoded->parameters[i];
                out += (i ? ", " : "") + std::string(p.isVar ? "var " : "") + typeName(p.type);
            }
            if (decoded->parameters.size() > MaxParameters)
                out += ", ... " + Decimal(decoded->parameters.size() - MaxParameters) + " more";
            out += ")";
        }
        if (decoded->result)
            out += ": " + typeName(*decoded->result);
        return out;
    }

    // Shows each script procedure except the main block on one line: signature, attributes, then
    // in brackets the events it handles.
    void scriptProcs(std::string &out) const
    {
        std::vector<std::string> lines;
        for (size_t i = 0; i < m_code.procs.size(); ++i) {
            const PsProc &proc = m_code.procs[i];
            if (proc.imported() || isMain(i))
                continue;
            std::string line = signature(proc);
            std::string events;
            // A procedure can be tied to an event by its name and by attributes too; the matches
            // are joined with commas.
            if (const char *event = EventFunctionNamed(proc.name))
                events = std::string("event ") + event;
            for (const PsAttribute &a : proc.attributes)
                if (AsciiUpper(a.name) == "EVENT" && a.text) {
                    // An event without a known name is shown as stored. Its text is unescaped, so
                    // it goes through OneLine first.
                    const char *known = EventFunctionNamed(*a.text);
                    events += (events.empty() ? "" : ", ") + std::string("event ")
                        + (known ? std::string(known) : OneLine(*a.text)) + " (by attribute)";
                }
            line += Attributes(proc.attributes);
            if (!events.empty())
                line += "  [" + events + "]";
            lines.push_back(std::move(line));
        }
        out += "\nScript functions and procedures: " + Decimal(lines.size()) + "\n";
        if (lines.empty())
            return;
        out += "(In the order of the blob. Names as the compiler stored them, in upper case. Parameter names are\n"
               "not stored: parameters show their mode and type only.)\n";
        // Blob order is the script's order, which reads better than sorted.
        for (size_t i = 0; i < lines.size() && i < MaxListed; ++i)
            out += "  " + lines[i] + "\n";
        if (lines.size() > MaxListed)
            out += "  ... and " + Decimal(lines.size() - MaxListed) + " more, not listed\n";
    }

    // Sorts the imports into groups by the prefix of their declaration, "dll:" or "class:". The
    // rest go by name: a leading "!" marks a Pascal Script built-in, and other named ones count as
    // support functions.
    void imports(std::string &out) const
    {
        static const char *const conventions[] = { "register", "pascal", "cdecl", "stdcall", "safecall" };
        std::vector<std::string> dlls, support, builtins, members, other;
        for (const PsProc &proc : m_code.procs) {
            if (!proc.imported())
                continue;
            // A view of the procedure's own string, which lives in m_code, so the pieces cut from
            // it below stay valid.
            const std::string_view decl = proc.declaration;
            if (decl.substr(0, 4) == "dll:") {
                const auto dll = ParseDllImport(decl);
                if (!dll) {
                    // Kept in the listing with its raw bytes instead of ending the summary; one
                    // bad import should not hide the others.
                    other.push_back("malformed DLL import, declaration " + Hex(decl));
                    continue;
                }
                std::string line = Printable(dll->function) + " from " + Printable(dll->dll);
                if (dll->shippedInInstaller())
                    line += " (shipped in the installer)";
                line += ": ";
                // The number indexes the table above; one past its end is printed as a number.
                line += dll->callingConvention < std::size(conventions)
                    ? conventions[dll->callingConvention]
                    : "calling convention " + Decimal(dll->callingConvention);
                if (dll->delayLoad)
                    line += ", delay load";
                if (dll->alteredSearchPath)
                    line += ", load with altered search path";
                if (!dll->rest.empty())
                    line += "; parameter bytes " + Hex(dll->rest);
                if (!proc.name.empty())
                    line += "; script name " + Printable(proc.name);
                dlls.push_back(std::move(line));
            } else if (decl.substr(0, 6) == "class:") {
                // "class:CLASS|MEMBER|" and bytes whose meaning we leave open.
                const std::string_view body = decl.substr(6);
                const size_t bar = body.find('|');
                // If the first bar is missing, bar2 takes over npos, so the single test below
                // covers both cases. A body "A|B|xy" prints as "A.B (not decoded: 78 79)".
                const size_t bar2 = bar == std::string_view::npos ? bar : body.find('|', bar + 1);
                if (bar2 == std::string_view::npos) {
                    members.push_back(Printable(body) + " (declaration not understood)");
                    continue;
                }
                std::string line
                    = Printable(body.substr(0, bar)) + "." + Printable(body.substr(bar + 1, bar2 - bar - 1));
                if (bar2 + 1 < body.size())
                    line += " (not decoded: " + Hex(body.substr(bar2 + 1)) + ")";
                members.push_back(std::move(line));
            } else if (!proc.name.empty() && (decl.empty() || decl.find(':') == std::string_view::npos)) {
                (proc.name[0] == '!' ? builtins : support).push_back(Printable(proc.name));
            } else {
                // Collects what fits no group: unnamed imports and declarations with an unfamiliar
                // prefix, shown in hexadecimal.
                other.push_back((proc.name.empty() ? std::string("(unnamed)") : Printable(proc.name))
                    + ", declaration " + Hex(decl));
            }
        }

        // The DLL and support function groups are printed even when empty, as "none"; the later
        // groups appear only if they have entries.
        out += "\nFunctions imported from DLLs: "
            + (dlls.empty() ? std::string("none") : Decimal(dlls.size())) + "\n";
        List(out, dlls);
        out += "\nInno Setup support functions called: "
            + (support.empty() ? std::string("none") : Decimal(support.size())) + "\n";
        List(out, support);
        if (!builtins.empty()) {
            out += "\nPascal Script built-ins called: " + Decimal(builtins.size()) + "\n";
            List(out, builtins);
        }
        if (!members.empty()) {
            out += "\nClass members used: " + Decimal(members.size()) + "\n";
            List(out, members);
        }
        if (!other.empty()) {
            out += "\nOther imports: " + Decimal(other.size()) + "\n";
            List(out, other);
        }
    }

    const CompiledCode &m_code;
    bool m_unicode = false;
};

} // namespace

std::string DescribeCompiledCode(const CompiledCode &code)
{
    // The Describer exists for this one statement and returns a string of its own, so no reference
    // to `code` is left behind.
    return Describer(code).describe();
}

std::string DescribeCompiledCode(std::string_view blob)
{
    // Reads the blob first, so a damaged one throws and gives no partial summary. The temporary
    // tables last until the text has been built.
    return DescribeCompiledCode(ReadCompiledCode(blob));
}

} // namespace inno
