/*
 * Finds the version information in a PE or ELF file and turns it into a VersionResource.
 * ReadVersionResource looks at the first bytes and picks the reader; that reader follows the
 * headers to the version data and hands it to ParseVersionInfoBlock (PE) or ParseVersionSection
 * (ELF), which also work alone on bytes in memory. File access goes through
 * VersionByteSource::read, which checks the range and charges a shared budget. Offsets taken from
 * the file are checked before use, and a failed check ends the search with false.
 */
#include "base/VersionResource.h"

#include "base/RawNames.h"

#include <algorithm>
#include <cstring>

namespace {

// Sizes come from the file itself, so these caps bound the memory a damaged one can claim. The
// resource directory is cut to its cap; a version block, header table, name table or version
// section above its cap is refused.
constexpr int64_t MaxResourceBytes = 8 * 1024 * 1024;
constexpr int64_t MaxVersionBlockBytes = 1024 * 1024;
constexpr int64_t MaxSectionHeaderBytes = 4 * 1024 * 1024;
constexpr int64_t MaxNameTableBytes = 1024 * 1024;
constexpr int64_t MaxVersionSectionBytes = 256 * 1024;
// Limits the children visited below one node.
constexpr int MaxBlockChildren = 4096;
constexpr uint16_t RT_VERSION = 16;

using Bytes = std::string_view;

// Reads without a bounds check, as U32 and U64 do: callers test the range first, with Fits or by
// the size they asked for. Bytes are combined one at a time, so neither alignment nor the
// machine's byte order matters.
uint16_t U16(Bytes d, int64_t off, bool bigEndian = false)
{
    const auto *p = reinterpret_cast<const unsigned char *>(d.data()) + off;
    return bigEndian ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
}

uint32_t U32(Bytes d, int64_t off, bool bigEndian = false)
{
    const auto *p = reinterpret_cast<const unsigned char *>(d.data()) + off;
    if (bigEndian)
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

uint64_t U64(Bytes d, int64_t off, bool bigEndian)
{
    const uint64_t a = U32(d, off, bigEndian);
    const uint64_t b = U32(d, off + 4, bigEndian);
    return bigEndian ? (a << 32 | b) : (b << 32 | a);
}

int64_t Size(Bytes d) { return int64_t(d.size()); }

bool Fits(Bytes d, int64_t off, int64_t len)
{
    // Compares by subtraction, since off + len could overflow with values from a damaged file. An
    // empty range right at the end fits.
    return off >= 0 && len >= 0 && off <= Size(d) && len <= Size(d) - off;
}

// Rounds up to a multiple of four: 38 becomes 40, and 40 stays 40.
int64_t Align4(int64_t v) { return (v + 3) & ~int64_t(3); }

// UTF-16 code units as UTF-8; a surrogate without its partner is U+FFFD.
class Utf8Builder {
public:
    void add(char16_t unit)
    {
        // A high surrogate waits in m_high for the next unit, with 0 meaning none. D83D then DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. If the next unit is no partner, U+FFFD
        // is written for the waiting one and the new unit is still handled below.
        if (m_high) {
            const char32_t high = m_high;
            m_high = 0;
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                put(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
                return;
            }
            put(0xFFFD);
        }
        if (unit >= 0xD800 && unit <= 0xDBFF)
            m_high = unit;
        else if (unit >= 0xDC00 && unit <= 0xDFFF)
            put(0xFFFD);
        else
            put(unit);
    }
    std::string take()
    {
        // A high surrogate at the very end has no partner either.
        if (m_high)
            put(0xFFFD);
        m_high = 0;
        return std::move(m_text);
    }

private:
    void put(char32_t c) { base::AppendUtf8(m_text, c); }
    std::string m_text;
    char16_t m_high = 0;
};

bool EqualNoCase(std::string_view a, std::string_view b)
{
    // Folds ASCII letters only and so does not depend on the locale; other UTF-8 bytes must match
    // exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
        return lower(x) == lower(y);
    });
}

// One node of the VS_VERSIONINFO tree.
struct Node {
    std::string key;
    uint16_t type = 0;
    int64_t valueOffset = 0;
    int64_t valueBytes = 0; // as declared, clipped to the block
    int64_t childrenOffset = 0;
    int64_t end = 0; // one past the block's last byte
};

// Reads the node at `off`: three 16-bit fields (length, value length, type), a zero-terminated
// UTF-16 key, then value and children, both aligned to four. For a root with the key
// "VS_VERSION_INFO", the key ends at 6 + 32 = 38, the value starts at 40, and with 52 value bytes
// the children start at 92. False when the header or the key's terminator does not fit.
bool ParseBlock(Bytes d, int64_t off, int64_t limit, Node &b)
{
    if (!Fits(d, off, 6) || off + 6 > limit)
        return false;
    const uint16_t length = U16(d, off);
    if (length < 6)
        return false;
    // The declared length may reach beyond the parent, so the end is clipped to `limit`. Nested
    // nodes therefore stay inside their parents.
    b.end = std::min<int64_t>(off + length, limit);
    const uint16_t valueLength = U16(d, off + 2);
    b.type = U16(d, off + 4);
    int64_t p = off + 6;
    Utf8Builder key;
    for (;;) {
        if (p + 2 > b.end)
            return false;
        const char16_t c = U16(d, p);
        p += 2;
        if (c == 0)
            break;
        key.add(c);
    }
    b.key = key.take();
    // Alignment counts from the start of `d`, so the buffer must begin with the root block.
    // Clipping to b.end matters because rounding up can step past a block without padding.
    b.valueOffset = std::min(Align4(p), b.end);
    // Type 1 is text, whose length counts UTF-16 units; otherwise it counts bytes.
    const int64_t declared = b.type == 1 ? int64_t(valueLength) * 2 : valueLength;
    b.valueBytes = std::min(declared, b.end - b.valueOffset);
    b.childrenOffset = std::min(Align4(b.valueOffset + b.valueBytes), b.end);
    return true;
}

// Calls `fn` for the children in stored order until it returns false, a child is malformed, or the
// parent or the count limit is reached. Children already passed to `fn` keep their effect.
template <typename Fn> void ForEachChild(Bytes d, const Node &parent, Fn &&fn)
{
    int64_t off = parent.childrenOffset;
    for (int count = 0; count < MaxBlockChildren && off + 6 <= parent.end; ++count) {
        Node child;
        if (!ParseBlock(d, off, parent.end, child))
            return;
        if (!fn(child))
            return;
        // The step uses the declared length, not the clipped end: a child that claims to run past
        // its parent is still delivered, and the loop then ends. The length does not include the
        // padding, hence the alignment.
        const int64_t next = Align4(off + U16(d, off));
        if (next <= off)
            return;
        off = next;
    }
}

std::string StringValue(Bytes d, const Node &b)
{
    // The declared length is in characters for some compilers and in bytes
    // for others; the value runs to its terminating zero or the block's end.
    Utf8Builder value;
    for (int64_t p = b.valueOffset; p + 2 <= b.end; p += 2) {
        const char16_t c = U16(d, p);
        if (c == 0)
            break;
        value.add(c);
    }
    return value.take();
}

// Replaces what an earlier table left in `r`. Duplicate keys are kept in stored order, and find()
// returns the first.
void ReadStringTable(Bytes d, const Node &table, VersionResource &r)
{
    r.tableKey = table.key;
    r.strings.clear();
    ForEachChild(d, table, [&](const Node &entry) {
        r.strings.emplace_back(entry.key, StringValue(d, entry));
        return true;
    });
}

// The name of the string table for a translation: language 0x0409 and code page 0x04B0 give
// "040904B0", highest digit first.
std::string TranslationKey(uint16_t language, uint16_t codePage)
{
    static const char digits[] = "0123456789ABCDEF";
    const uint32_t both = uint32_t(language) << 16 | codePage;
    std::string key(8, '0');
    for (int i = 0; i < 8; ++i)
        key[size_t(i)] = digits[(both >> (28 - 4 * i)) & 15];
    return key;
}

// --- PE -----------------------------------------------------------------

struct PeSection {
    uint32_t virtualAddress;
    uint32_t virtualSize;
    uint32_t rawSize;
    uint32_t rawOffset;
};

// Turns an address in the loaded image into a file offset, with the bytes left in that section.
// With a section at 0x3000, raw data at 0x1200 and 0x400 raw bytes, address 0x3010 gives offset
// 0x1210 and 0x3F0 available.
bool RvaToOffset(const std::vector<PeSection> &sections, uint32_t rva, int64_t &offset, int64_t &available)
{
    for (const PeSection &s : sections) {
        const uint64_t span = std::max(s.virtualSize, s.rawSize);
        if (rva >= s.virtualAddress && uint64_t(rva) < uint64_t(s.virtualAddress) + span) {
            const uint64_t delta = rva - s.virtualAddress;
            // The memory size can exceed the size in the file; the part beyond has no bytes to
            // read.
            if (delta >= s.rawSize)
                return false;
            offset = int64_t(s.rawOffset) + int64_t(delta);
            available = int64_t(s.rawSize - delta);
            return true;
        }
    }
    return false;
}

// The offset of the first matching entry of a resource directory (inside
// `dir`), or -1. `id` < 0 takes the first entry of any name.
int64_t FindResourceEntry(Bytes dir, int64_t off, int id, bool wantDirectory)
{
    if (!Fits(dir, off, 16))
        return -1;
    // Entries with names and entries with numbers are counted separately but stored in one run
    // after the 16-byte header.
    const int64_t count = int64_t(U16(dir, off + 12)) + U16(dir, off + 14);
    for (int64_t i = 0; i < count; ++i) {
        const int64_t entry = off + 16 + i * 8;
        if (!Fits(dir, entry, 8))
            return -1;
        const uint32_t name = U32(dir, entry);
        const uint32_t target = U32(dir, entry + 4);
        // The top bit of the first field marks a name given as a string, which cannot match a
        // number. In the second field the same bit marks a sub-directory.
        if (id >= 0 && ((name & 0x80000000u) || name != uint32_t(id)))
            continue;
        const bool isDirectory = target & 0x80000000u;
        // The first match decides: if it is of the wrong kind, later entries are not tried.
        if (isDirectory != wantDirectory)
            return -1;
        return target & 0x7FFFFFFFu;
    }
    return -1;
}

bool ReadPeVersion(VersionByteSource &src, Bytes dos, VersionResource &result)
{
    // Needs the full 64-byte DOS header in `dos`; ReadVersionResource has checked that.
    const uint32_t peOffset = U32(dos, 0x3C);
    std::string head;
    // Four signature bytes and the 20-byte COFF header. The optional header follows at peOffset +
    // 24, and the section table after that.
    if (!src.read(peOffset, 24, head) || std::memcmp(head.data(), "PE\0\0", 4) != 0)
        return false;
    const uint16_t sectionCount = U16(head, 6);
    const uint16_t optionalSize = U16(head, 20);
    std::string optional;
    if (optionalSize < 2 || !src.read(int64_t(peOffset) + 24, optionalSize, optional))
        return false;
    const uint16_t magic = U16(optional, 0);
    int64_t dirCountAt = 0;
    // The two magics are PE32 and PE32+; the wider fields of the latter move the directory count
    // from 92 to 108.
    if (magic == 0x10B)
        dirCountAt = 92;
    else if (magic == 0x20B)
        dirCountAt = 108;
    else
        return false;
    const int64_t dirsAt = dirCountAt + 4;
    // Resources are the third directory of eight bytes each, so the count must be at least 3 and
    // the entry lies 16 bytes in: at 92 + 4 + 16 = 112 in PE32.
    if (!Fits(optional, dirCountAt, 4) || U32(optional, dirCountAt) < 3 || !Fits(optional, dirsAt + 16, 8))
        return false;
    const uint32_t resourceRva = U32(optional, dirsAt + 16);
    const uint32_t resourceSize = U32(optional, dirsAt + 20);
    if (resourceRva == 0 || resourceSize == 0)
        return false;

    std::string table;
    if (!src.read(int64_t(peOffset) + 24 + optionalSize, int64_t(sectionCount) * 40, table))
        return false;
    std::vector<PeSection> sections;
    for (int i = 0; i < sectionCount; ++i) {
        const int64_t s = int64_t(i) * 40;
        sections.push_back({ U32(table, s + 12), U32(table, s + 8), U32(table, s + 16), U32(table, s + 20) });
    }

    int64_t resourceOffset = 0;
    int64_t available = 0;
    if (!RvaToOffset(sections, resourceRva, resourceOffset, available))
        return false;
    // Clipped to the section's bytes and to the file, so a directory that claims too much can
    // still be read in part. An offset beyond the file makes this negative, which is refused
    // below.
    const int64_t dirBytes
        = std::min({ int64_t(resourceSize), available, src.size() - resourceOffset, MaxResourceBytes });
    std::string dir;
    if (dirBytes <= 0 || !src.read(resourceOffset, dirBytes, dir))
        return false;

    // Three fixed levels (type, name, language): no loops to follow.
    const int64_t names = FindResourceEntry(dir, 0, RT_VERSION, true);
    if (names < 0)
        return false;
    // -1 takes the first resource name and then the first language, whatever they are.
    const int64_t languages = FindResourceEntry(dir, names, -1, true);
    if (languages < 0)
        return false;
    const int64_t dataEntry = FindResourceEntry(dir, languages, -1, false);
    if (dataEntry < 0 || !Fits(dir, dataEntry, 16))
        return false;
    const uint32_t dataRva = U32(dir, dataEntry);
    const uint32_t dataSize = U32(dir, dataEntry + 4);
    if (dataSize < 6 || dataSize > MaxVersionBlockBytes)
        return false;

    std::string block;
    // The data entry holds an image address, not an offset into the directory. The block is
    // usually within the bytes already read; otherwise it is looked up through the sections and
    // read, clipped to what its section has.
    if (dataRva >= resourceRva && Fits(dir, int64_t(dataRva) - resourceRva, dataSize)) {
        block = dir.substr(size_t(dataRva - resourceRva), dataSize);
    } else {
        int64_t dataOffset = 0;
        int64_t dataAvailable = 0;
        if (!RvaToOffset(sections, dataRva, dataOffset, dataAvailable))
            return false;
        if (!src.read(dataOffset, std::min<int64_t>(dataSize, dataAvailable), block))
            return false;
    }
    return ParseVersionInfoBlock(block, result);
}

// --- ELF ----------------------------------------------------------------

bool ReadElfVersion(VersionByteSource &src, Bytes ident, VersionResource &result)
{
    // Byte 4 gives the class (1 is 32-bit, 2 is 64-bit) and byte 5 the byte order (1 is little, 2
    // is big). Other values are refused, because the offsets below depend on both.
    const bool is64 = ident[4] == 2;
    if (!is64 && ident[4] != 1)
        return false;
    const bool be = ident[5] == 2;
    if (!be && ident[5] != 1)
        return false;
    std::string h;
    if (!src.read(0, is64 ? 64 : 52, h))
        return false;
    const uint64_t shoff = is64 ? U64(h, 0x28, be) : U32(h, 0x20, be);
    const uint16_t shentsize = U16(h, is64 ? 0x3A : 0x2E, be);
    const uint16_t shnum = U16(h, is64 ? 0x3C : 0x30, be);
    const uint16_t shstrndx = U16(h, is64 ? 0x3E : 0x32, be);
    const int64_t minEntry = is64 ? 64 : 40;
    // Entries may be larger than the standard ones, but not smaller, as fixed offsets inside them
    // are read. The index of the name section must lie in the table.
    if (shnum == 0 || shentsize < minEntry || shstrndx >= shnum)
        return false;
    const int64_t tableBytes = int64_t(shnum) * shentsize;
    // Compared unsigned before the cast to int64_t, where a huge offset would turn negative. 65535
    // standard 64-bit headers take 4,194,240 bytes and stay just below the cap.
    if (shoff > uint64_t(src.size()) || tableBytes > MaxSectionHeaderBytes)
        return false;
    std::string table;
    if (!src.read(int64_t(shoff), tableBytes, table))
        return false;

    struct Section {
        uint32_t name;
        uint32_t type;
        uint64_t offset;
        uint64_t size;
    };
    // Steps by the file's own entry size. The index must be below shnum, since the fields are read
    // unchecked.
    const auto section = [&](int i) {
        const int64_t s = int64_t(i) * shentsize;
        if (is64)
            return Section { U32(table, s, be), U32(table, s + 4, be), U64(table, s + 0x18, be),
                U64(table, s + 0x20, be) };
        return Section { U32(table, s, be), U32(table, s + 4, be), U32(table, s + 0x10, be),
            U32(table, s + 0x14, be) };
    };
    const Section names = section(shstrndx);
    if (names.size == 0 || names.size > uint64_t(MaxNameTableBytes) || names.offset > uint64_t(src.size()))
        return false;
    std::string nameTable;
    if (!src.read(int64_t(names.offset), int64_t(names.size), nameTable))
        return false;
    const std::string_view wanted(VersionSectionName);
    for (int i = 0; i < shnum; ++i) {
        const Section s = section(i);
        // A NOBITS section occupies no space in the file, so its offset points to nothing of its
        // own.
        if (s.name >= uint64_t(nameTable.size()) || s.type == 8 /* SHT_NOBITS */)
            continue;
        const char *start = nameTable.data() + s.name;
        // The last name may lack its terminator, so the search for it stops at the table's end.
        const std::string_view name(start, strnlen(start, nameTable.size() - s.name));
        if (name != wanted)
            continue;
        // The first section of the wanted name decides; if it is too large or unreadable, no other
        // is searched for.
        if (s.size > uint64_t(MaxVersionSectionBytes) || s.offset > uint64_t(src.size()))
            return false;
        std::string data;
        if (!src.read(int64_t(s.offset), int64_t(s.size), data))
            return false;
        return ParseVersionSection(data, result);
    }
    return false;
}

// Its callers pass four digits; with more, the leading ones would be shifted out. On false,
// `value` may hold the digits read so far.
bool ParseHex16(std::string_view text, uint16_t &value)
{
    value = 0;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return false;
        value = uint16_t(value << 4 | digit);
    }
    return !text.empty();
}

// A decimal part of "a.b.c.d"; 0 unless it is a number that fits.
uint16_t VersionPart(std::string_view text)
{
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + uint32_t(c - '0');
        // Checked after each digit, so `value` cannot overflow on a long number. "65535" is kept,
        // while "65536" gives 0.
        if (value > 0xFFFF)
            return 0;
    }
    return uint16_t(value);
}

// Splits two 32-bit words into four parts: 0x00060001 and 0x00020003 become 6.1.2.3.
void SetFixed(uint16_t (&parts)[4], uint32_t ms, uint32_t ls)
{
    parts[0] = uint16_t(ms >> 16);
    parts[1] = uint16_t(ms);
    parts[2] = uint16_t(ls >> 16);
    parts[3] = uint16_t(ls);
}

} // namespace

// The pointer goes into `strings` and is valid only until that vector changes. Null means no such
// key; an empty value gives a pointer to an empty string.
const std::string *VersionResource::find(std::string_view key) const
{
    for (const auto &entry : strings) {
        if (EqualNoCase(entry.first, key))
            return &entry.second;
    }
    return nullptr;
}

bool VersionByteSource::read(int64_t offset, int64_t length, std::string &out)
{
    out.clear();
    // Offset is tested against the size before the subtraction, so no sum can overflow. What
    // exceeds the remaining budget is refused whole, without a partial read.
    if (offset < 0 || length < 0 || offset > size() || length > size() - offset || length > m_budget)
        return false;
    // Charged before reading, so a failed read counts too.
    m_budget -= length;
    return readRaw(offset, length, out);
}

bool MemoryVersionSource::readRaw(int64_t offset, int64_t length, std::string &out)
{
    // read() has checked the range. The source holds only a view: the caller's bytes must outlive
    // it.
    out.assign(m_data.substr(size_t(offset), size_t(length)));
    return true;
}

bool ParseVersionInfoBlock(std::string_view d, VersionResource &r)
{
    r = VersionResource();
    Node root;
    if (!ParseBlock(d, 0, Size(d), root) || root.key != "VS_VERSION_INFO")
        return false;
    // The fixed part is 52 bytes long and starts with this signature. If either is wrong, hasFixed
    // stays false and the strings are still read.
    if (root.valueBytes >= 52 && U32(d, root.valueOffset) == 0xFEEF04BDu) {
        r.hasFixed = true;
        SetFixed(r.fileVersion, U32(d, root.valueOffset + 8), U32(d, root.valueOffset + 12));
        SetFixed(r.productVersion, U32(d, root.valueOffset + 16), U32(d, root.valueOffset + 20));
    }
    // The string tables are only noted here and read after the loop, because VarFileInfo, which
    // says which table to use, may come after them.
    Node stringInfo;
    bool hasStringInfo = false;
    ForEachChild(d, root, [&](const Node &child) {
        if (child.key == "StringFileInfo" && !hasStringInfo) {
            stringInfo = child;
            hasStringInfo = true;
        } else if (child.key == "VarFileInfo" && !r.hasTranslation) {
            ForEachChild(d, child, [&](const Node &var) {
                // True passes on to the next child, false ends the loop: the first usable
                // translation is taken.
                if (var.key != "Translation" || var.valueBytes < 4)
                    return true;
                r.hasTranslation = true;
                r.language = U16(d, var.valueOffset);
                r.codePage = U16(d, var.valueOffset + 2);
                return false;
            });
        }
        return true;
    });
    if (!hasStringInfo)
        return true;
    // Without a translation the first table is used. With one, only the table of that name is: if
    // none matches, the strings stay empty and the result is still true.
    const std::string wanted = r.hasTranslation ? TranslationKey(r.language, r.codePage) : std::string();
    ForEachChild(d, stringInfo, [&](const Node &table) {
        if (!wanted.empty() && !EqualNoCase(table.key, wanted))
            return true;
        ReadStringTable(d, table, r);
        return false;
    });
    return true;
}

bool ParseVersionSection(std::string_view d, VersionResource &r)
{
    r = VersionResource();
    // "CrateviewVersionInfo\0" "1\0" then key\0value\0 pairs, UTF-8, up to an empty key.
    const std::string_view magic("CrateviewVersionInfo\0" "1", 22);
    if (d.size() < magic.size() + 1 || d.substr(0, magic.size()) != magic || d[magic.size()] != 0)
        return false;
    size_t p = magic.size() + 1;
    const auto next = [&](std::string_view &out) {
        const size_t end = d.find('\0', p);
        if (end == std::string_view::npos)
            return false;
        out = d.substr(p, end - p);
        p = end + 1;
        return true;
    };
    for (;;) {
        std::string_view key;
        std::string_view value;
        // An empty key, a key without a value or a missing terminator ends the list. The pairs
        // read before it are kept, and the result is true.
        if (!next(key) || key.empty() || !next(value))
            break;
        if (key == "Translation") {
            uint16_t language = 0;
            uint16_t codePage = 0;
            if (value.size() == 8 && ParseHex16(value.substr(0, 4), language)
                && ParseHex16(value.substr(4), codePage)) {
                r.hasTranslation = true;
                r.language = language;
                r.codePage = codePage;
                // Rebuilt from the numbers, so the key is in capitals: "040904b0" is stored as
                // "040904B0".
                r.tableKey = TranslationKey(language, codePage);
            }
        } else if (key == "FileVersionNumbers") {
            std::string_view parts[4];
            size_t count = 0;
            size_t start = 0;
            // The end of the text counts as a dot, to close the last part. "1.2.3" gives count 3
            // and is ignored; a fifth part makes count 5, which stops the loop and is ignored too.
            for (size_t i = 0; i <= value.size() && count <= 4; ++i) {
                if (i == value.size() || value[i] == '.') {
                    if (count < 4)
                        parts[count] = value.substr(start, i - start);
                    ++count;
                    start = i + 1;
                }
            }
            if (count == 4) {
                r.hasFixed = true;
                for (size_t i = 0; i < 4; ++i)
                    r.fileVersion[i] = VersionPart(parts[i]);
            }
        } else {
            r.strings.emplace_back(std::string(key), std::string(value));
        }
    }
    return true;
}

bool ReadVersionResource(VersionByteSource &src, VersionResource &result)
{
    result = VersionResource();
    std::string head;
    // A file shorter than 64 bytes is read whole; 16 bytes are what the ELF check needs at least.
    if (!src.read(0, std::min<int64_t>(64, src.size()), head) || head.size() < 16)
        return false;
    // The literal is split because the E would otherwise count as a hex digit of the escape.
    if (head.compare(0, 4, "\x7f" "ELF") == 0)
        return ReadElfVersion(src, head, result);
    if (head.compare(0, 2, "MZ") == 0 && head.size() >= 64)
        return ReadPeVersion(src, head, result);
    return false;
}

bool ReadVersionResource(const std::string &path, VersionResource &result)
{
    result = VersionResource();
    const std::unique_ptr<VersionByteSource> source = OpenVersionFile(path);
    // A file that could not be opened gives false with an emptied result.
    return source && ReadVersionResource(*source, result);
}
