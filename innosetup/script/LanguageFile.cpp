/*
 * Turns the compiled messages of one language entry into the text of a language file with a
 * [LangOptions] and a [Messages] section. RenderLanguageFile drives it: ParseMessages first checks
 * the binary block and splits it into texts, then MessageNames is asked for matching names, and an
 * IslWriter collects the output line by line. The `unicode` flag runs through all of this: it sets
 * the width of the terminators, the presence of a BOM and whether strings leave as UTF-8 or as
 * single ANSI bytes. Damage in the block is reported through ThrowDamaged before a line is
 * written.
 */
#include "script/LanguageFile.h"

#include "crypto/Hash.h"
#include "util/Error.h"
#include "util/Text.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace inno {

namespace {

constexpr size_t IdSize = 64;
// 64 bytes of ID plus four 32-bit fields make 80, the offset at which the message texts begin.
constexpr size_t HeaderSize = IdSize + 4 * 4;
constexpr std::string_view IdPrefix = "Inno Setup Messages (";
constexpr std::string_view Bom = "\xEF\xBB\xBF";
constexpr std::string_view Eol = "\r\n";

// memcpy lets `at` be unaligned. There is no bounds check here, so the caller must have made sure
// that four bytes follow `at`.
uint32_t U32At(std::string_view data, size_t at)
{
    uint32_t value;
    std::memcpy(&value, data.data() + at, sizeof value);
    return value; // little-endian host
}

// Where the string starting at `from` ends (its NUL), or npos.
size_t FindTerminator(std::string_view body, size_t from, bool wide)
{
    if (!wide)
        return body.find('\0', from);
    // Steps by whole UTF-16 units, because two zero bytes can also straddle a pair: U+0041 U+0100
    // is stored as 41 00 00 01, which holds no terminator. `from` must therefore lie on a unit
    // boundary.
    for (size_t i = from; i + 1 < body.size(); i += 2) {
        if (body[i] == '\0' && body[i + 1] == '\0')
            return i;
    }
    return std::string_view::npos;
}

// Printable ASCII only, for comments: the ID and the internal name are not
// trusted to be text in the file's encoding.
std::string CommentText(std::string_view text)
{
    std::string out;
    for (char c : text)
        out += (c >= 0x20 && c < 0x7F) ? c : '?';
    return out;
}

// The reader turned ANSI String fields into UTF-8 as Windows-1252; this
// undoes exactly that, so the bytes the installer stored come back.
std::string StoredAnsi(std::string_view utf8)
{
    // Built once, on the first call: entry b holds the UTF-8 form of byte 0x80 + b, so finding a
    // sequence in the table gives its byte back.
    static const std::array<std::string, 128> high = [] {
        std::array<std::string, 128> table;
        for (size_t b = 0; b < 128; ++b)
            table[b] = Windows1252ToUtf8(std::string(1, char(0x80 + b)));
        return table;
    }();
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        const uint8_t lead = uint8_t(utf8[i]);
        if (lead < 0x80) {
            out += char(lead);
            ++i;
            continue;
        }
        // The lead byte gives the length of the sequence. At the end of the input substr cuts a
        // truncated one short; a sequence that matches no table entry becomes a single '?'.
        const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        const std::string_view sequence = utf8.substr(i, length);
        char byte = '?';
        for (size_t b = 0; b < high.size(); ++b) {
            if (high[b] == sequence) {
                byte = char(0x80 + b);
                break;
            }
        }
        out += byte;
        i += length;
    }
    return out;
}

// LanguageName takes <nnnn> for any UTF-16 unit; ANSI compilers need it for
// everything outside ASCII. '<' is always escaped so that it cannot start
// one, and blanks at the ends so that they are not trimmed away.
std::string LanguageNameValue(const std::string &name, bool unicode)
{
    const std::string wide = Utf8ToUtf16Le(name);
    const size_t units = wide.size() / 2;
    std::string out;
    std::string plain; // UTF-16LE units written as they are
    for (size_t i = 0; i < units; ++i) {
        const uint32_t u = uint8_t(wide[2 * i]) | uint32_t(uint8_t(wide[2 * i + 1])) << 8;
        const bool edgeBlank = u == ' ' && (i == 0 || i + 1 == units);
        // The pending plain units are flushed before the escape to keep the order: "A<B" becomes
        // "A<003C>B". In Unicode mode neither half of a surrogate pair meets this condition, so a
        // pair stays together in `plain` and is converted whole. In ANSI mode each half gets its
        // own escape.
        if (u < 0x20 || u == '<' || u == 0x7F || edgeBlank || (!unicode && u >= 0x80)) {
            out += Utf16LeToUtf8(plain);
            plain.clear();
            char escape[8];
            std::snprintf(escape, sizeof escape, "<%04X>", unsigned(u));
            out += escape;
        } else {
            plain.append(wide, 2 * i, 2);
        }
    }
    return out + Utf16LeToUtf8(plain);
}

// A message as the compiler reads it back: it takes everything after the
// first '=' as it stands, blanks included, and turns each "%n" into CR LF.
// So CR LF is written as %n; a lone CR or LF, or a "%n" of its own, has no
// spelling and `exact` is cleared.
std::string MessageValue(std::string_view text, bool *exact)
{
    *exact = true;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The pair is consumed as one, so "a\r\nb" becomes "a%nb". Without the extra increment the
        // LF would count as a lone one and add a second %n.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "%n";
            ++i;
        } else if (c == '\r' || c == '\n') {
            out += "%n";
            *exact = false;
        } else {
            if (c == '%' && i + 1 < text.size() && text[i + 1] == 'n')
                *exact = false;
            out += c;
        }
    }
    return out;
}

// Collects the file in memory. line() appends bytes as they are, so its callers must pass text
// already in the file's encoding; the string option() converts from UTF-8 itself when the file is
// ANSI. take() moves the buffer out and comes last.
class IslWriter {
public:
    explicit IslWriter(bool unicode)
        : m_unicode(unicode)
    {
        if (unicode)
            m_out = Bom;
    }

    void line(std::string_view text)
    {
        m_out += text;
        m_out += Eol;
    }
    // A value from a reader String field (UTF-8 here).
    void option(std::string_view key, const std::string &value)
    {
        line(std::string(key) + '=' + (m_unicode ? value : StoredAnsi(value)));
    }
    void option(std::string_view key, int64_t value) { line(std::string(key) + '=' + std::to_string(value)); }
    std::string take() { return std::move(m_out); }

private:
    bool m_unicode;
    std::string m_out;
};

} // namespace

// Validates the block from the outside in, then cuts it into `count` texts. Unicode texts are
// returned as UTF-8, ANSI ones as their stored bytes, which RenderLanguageFile relies on when it
// passes them to line() unconverted.
CompiledMessages ParseMessages(std::string_view data, bool unicode)
{
    // Must come first: the ID and the four fields below are read at fixed offsets.
    if (data.size() < HeaderSize)
        ThrowDamaged("Messages header", 0,
            std::to_string(data.size()) + " bytes, shorter than its " + std::to_string(HeaderSize));
    const std::string_view idField = data.substr(0, IdSize);
    const size_t idEnd = idField.find('\0');
    if (idEnd == std::string_view::npos)
        ThrowDamaged("Messages ID", 0, "no NUL within its 64 bytes");
    CompiledMessages result;
    result.id = std::string(idField.substr(0, idEnd));
    if (result.id.compare(0, IdPrefix.size(), IdPrefix) != 0)
        ThrowDamaged("Messages ID", 0, "\"" + CommentText(result.id) + "\" is not a messages ID");

    const uint32_t count = U32At(data, 64);
    const uint32_t totalSize = U32At(data, 68);
    const uint32_t notTotalSize = U32At(data, 72);
    const uint32_t crc = U32At(data, 76);
    if (totalSize != data.size())
        ThrowDamaged("TotalSize", 68,
            "says " + std::to_string(totalSize) + " bytes, the data has " + std::to_string(data.size()));
    if (notTotalSize != ~totalSize)
        ThrowDamaged("NotTotalSize", 72, "is not the complement of TotalSize");
    const std::string_view body = data.substr(HeaderSize);
    const size_t unit = unicode ? 2 : 1;
    // Even an empty message takes up its terminator, so a body of 10 bytes holds at most 5 wide
    // messages. This also bounds the reserve() below by the size of the data.
    if (count > body.size() / unit)
        ThrowDamaged("NumMessages", 64,
            std::to_string(count) + " messages cannot fit in " + std::to_string(body.size()) + " bytes");
    // The checksum covers only the bytes after the header.
    if (Crc32(body.data(), body.size()) != crc)
        ThrowDamaged("CRCMessages", 76, "the CRC-32 of the messages does not match");

    result.texts.reserve(count);
    size_t pos = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t end = FindTerminator(body, pos, unicode);
        if (end == std::string_view::npos) {
            const std::string field = "Message " + std::to_string(i);
            ThrowDamaged(field.c_str(), HeaderSize + pos, "no terminating NUL");
        }
        const std::string_view text = body.substr(pos, end - pos);
        result.texts.push_back(unicode ? Utf16LeToUtf8(text) : std::string(text));
        // Skips the terminator too: a wide "OK" at 0 ends at 4, and the next text starts at 6.
        // This keeps `pos` on a unit boundary.
        pos = end + unit;
    }
    // The texts must fill the body exactly; leftover bytes mean that the count and the data
    // disagree.
    if (pos != body.size())
        ThrowDamaged("Messages", HeaderSize + pos,
            std::to_string(body.size() - pos) + " bytes after the last of " + std::to_string(count)
                + " messages");
    return result;
}

std::string RenderLanguageFile(const LanguageEntry &language, const DataVersion &version)
{
    const bool unicode = version.unicode;
    const CompiledMessages messages = ParseMessages(language.data, unicode);
    // Looked up by both the ID and the number of texts. An empty result means the names are
    // unknown; otherwise the span is indexed by message number below and needs an entry for each
    // text.
    const std::span<const char *const> names = MessageNames(version, messages.id, messages.texts.size());
    const std::string count = std::to_string(messages.texts.size());

    IslWriter w(unicode);
    w.line("; Messages of language \"" + CommentText(language.name) + "\", rebuilt from the installer's");
    w.line("; compiled messages: " + CommentText(messages.id) + ", " + count + " messages.");
    if (names.empty()) {
        w.line("; The names of the messages are unknown for this messages version and count:");
        w.line("; each is given as a comment, by its number.");
    }
    w.line("");

    w.line("[LangOptions]");
    // Goes through line() rather than option(): for an ANSI file the escapes have already reduced
    // the value to ASCII.
    w.line("LanguageName=" + LanguageNameValue(language.languageName, unicode));
    char id[16];
    // Hexadecimal with the '$' prefix, at least four digits: 1033 becomes $0409.
    std::snprintf(id, sizeof id, "$%04X", unsigned(language.languageID));
    w.line(std::string("LanguageID=") + id);
    if (!unicode)
        w.option("LanguageCodePage", language.languageCodePage);
    w.option("DialogFontName", language.dialogFontName);
    w.option("DialogFontSize", language.dialogFontSize);
    const bool newFonts = version.atLeast(6, 6, 0);
    if (newFonts) {
        w.option("DialogFontBaseScaleHeight", language.dialogFontBaseScaleHeight);
        w.option("DialogFontBaseScaleWidth", language.dialogFontBaseScaleWidth);
    }
    w.option("WelcomeFontName", language.welcomeFontName);
    w.option("WelcomeFontSize", language.welcomeFontSize);
    if (!newFonts) {
        w.option("TitleFontName", language.titleFontName);
        w.option("TitleFontSize", language.titleFontSize);
        w.option("CopyrightFontName", language.copyrightFontName);
        w.option("CopyrightFontSize", language.copyrightFontSize);
    }
    w.line(std::string("RightToLeft=") + (language.rightToLeft ? "yes" : "no"));
    w.line("");

    w.line("[Messages]");
    for (size_t i = 0; i < messages.texts.size(); ++i) {
        bool exact = true;
        const std::string value = MessageValue(messages.texts[i], &exact);
        // With no name to assign to, the text is kept as a comment under its zero-based number.
        // The `exact` warning is skipped for these lines.
        if (names.empty()) {
            w.line("; " + std::to_string(i) + '=' + value);
            continue;
        }
        if (!exact)
            w.line("; The next message holds a lone line break or \"%n\", which this file cannot spell.");
        w.line(std::string(names[i]) + '=' + value);
    }
    return w.take();
}

} // namespace inno
