/*
 * Finds and decodes version information in PE and ELF files. ReadVersionResource looks at the
 * first bytes and hands over to ReadPeVersion, which walks the resource directory to a
 * VS_VERSIONINFO block, or to ReadElfVersion, which looks up a section by name;
 * ParseVersionInfoBlock and ParseVersionSection then fill the same TVersionResource. File bytes
 * come through TByteSource::Read, which checks the range and charges a budget shared by the reads
 * of one source. The integer readers do no checks of their own, so each offset has to be proved in
 * range before it reaches them.
 */
#include "versioninfo/VersionResource.h"

#include "util/RawNames.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace {

// This limit shortens the read of a larger resource area, whereas the byte limits below make the
// file count as having no version information.
constexpr qint64 MaxResourceBytes = 8 * 1024 * 1024;
constexpr qint64 MaxVersionBlockBytes = 1024 * 1024;
constexpr qint64 MaxSectionHeaderBytes = 4 * 1024 * 1024;
constexpr qint64 MaxNameTableBytes = 1024 * 1024;
constexpr qint64 MaxVersionSectionBytes = 256 * 1024;
constexpr int MaxBlockChildren = 4096;
constexpr quint16 RT_VERSION = 16;

// Reads two bytes without a bounds check; the caller must know that off + 2 lies within the view.
// Assembling single bytes also avoids any alignment need and any dependence on the host's byte
// order.
quint16 U16(QByteArrayView d, qint64 off, bool bigEndian = false)
{
    const auto *p = reinterpret_cast<const unsigned char *>(d.data()) + off;
    return bigEndian ? quint16(p[0] << 8 | p[1]) : quint16(p[1] << 8 | p[0]);
}

quint32 U32(QByteArrayView d, qint64 off, bool bigEndian = false)
{
    const auto *p = reinterpret_cast<const unsigned char *>(d.data()) + off;
    // The casts come before the shifts because a byte promotes to int, where shifting a value of
    // 128 or more by 24 would not fit.
    if (bigEndian)
        return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
    return quint32(p[3]) << 24 | quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0];
}

quint64 U64(QByteArrayView d, qint64 off, bool bigEndian)
{
    const quint64 a = U32(d, off, bigEndian);
    const quint64 b = U32(d, off + 4, bigEndian);
    return bigEndian ? (a << 32 | b) : (b << 32 | a);
}

bool Fits(QByteArrayView d, qint64 off, qint64 len)
{
    // Compares len with the space left instead of adding off + len, which could overflow for large
    // values.
    return off >= 0 && len >= 0 && off <= d.size() && len <= d.size() - off;
}

qint64 Align4(qint64 v)
{
    // Rounds up to a multiple of 4: 10 becomes 12, and 12 stays 12. Offsets count from the start
    // of the whole view, so the view has to begin at the root block.
    return (v + 3) & ~qint64(3);
}

// One node of a VS_VERSIONINFO tree.
struct Block {
    // The offsets in this struct count from the start of the whole view, not from the block.
    QString Key;
    quint16 Type = 0;
    qint64 ValueOffset = 0;
    qint64 ValueBytes = 0;  // as declared, clipped to the block
    qint64 ChildrenOffset = 0;
    qint64 End = 0;         // one past the block's last byte
};

// Decodes the header, key and value range of the block at `off`. Everything is clipped to `limit`,
// the parent's end, so a child cannot reach outside its parent. On false, `b` may be partly filled
// and must not be used.
bool ParseBlock(QByteArrayView d, qint64 off, qint64 limit, Block &b)
{
    if (!Fits(d, off, 6) || off + 6 > limit)
        return false;
    const quint16 length = U16(d, off);
    // The length counts the 6 header bytes too, so a smaller one is invalid. Refusing it also
    // guarantees that ForEachChild moves forward.
    if (length < 6)
        return false;
    b.End = qMin<qint64>(off + length, limit);
    const quint16 valueLength = U16(d, off + 2);
    b.Type = U16(d, off + 4);
    qint64 p = off + 6;
    b.Key.clear();
    for (;;) {
        // A key without a terminating zero inside the block makes the whole block invalid.
        if (p + 2 > b.End)
            return false;
        const char16_t c = U16(d, p);
        p += 2;
        if (c == 0)
            break;
        b.Key.append(QChar(c));
    }
    b.ValueOffset = qMin(Align4(p), b.End);
    // Type 1 marks text, whose length is taken in 16-bit units: 5 means 10 bytes. For other types
    // the length is already in bytes.
    const qint64 declared = b.Type == 1 ? qint64(valueLength) * 2 : valueLength;
    b.ValueBytes = qMin(declared, b.End - b.ValueOffset);
    // Children follow the value at the next multiple of 4. With nothing after the value this
    // equals End, and ForEachChild finds no room for a header.
    b.ChildrenOffset = qMin(Align4(b.ValueOffset + b.ValueBytes), b.End);
    return true;
}

// Calls `fn` for the children in file order until it returns false, a child fails to parse, the
// parent ends or the count limit is reached. The caller is not told which of these ended the walk.
template <typename Fn>
void ForEachChild(QByteArrayView d, const Block &parent, Fn &&fn)
{
    qint64 off = parent.ChildrenOffset;
    for (int count = 0; count < MaxBlockChildren && off + 6 <= parent.End; ++count) {
        Block child;
        if (!ParseBlock(d, off, parent.End, child))
            return;
        if (!fn(child))
            return;
        // Steps by the declared length, not the clipped End: a child at 40 with length 30 puts the
        // next one at 72. A length that overshoots the parent fails the loop condition.
        const qint64 next = Align4(off + U16(d, off));
        if (next <= off)
            return;
        off = next;
    }
}

QString StringValue(QByteArrayView d, const Block &b)
{
    // The declared length is in characters for some compilers and in bytes
    // for others; the value runs to its terminating zero or the block's end.
    QString value;
    for (qint64 p = b.ValueOffset; p + 2 <= b.End; p += 2) {
        const char16_t c = U16(d, p);
        if (c == 0)
            break;
        value.append(QChar(c));
    }
    return value;
}

void ReadStringTable(QByteArrayView d, const Block &table, TVersionResource &r)
{
    r.TableKey = table.Key;
    r.Strings.clear();
    ForEachChild(d, table, [&](const Block &entry) {
        // File order and duplicate keys are kept; Find later returns the first match.
        r.Strings.append({entry.Key, StringValue(d, entry)});
        return true;
    });
}

// Builds the name of a string table, four hex digits each: language 0x0409 with code page 1200
// (0x04B0) gives "040904B0".
QString TranslationKey(quint16 language, quint16 codePage)
{
    return QStringLiteral("%1%2")
        .arg(language, 4, 16, QLatin1Char('0'))
        .arg(codePage, 4, 16, QLatin1Char('0'))
        .toUpper();
}

// --- PE -----------------------------------------------------------------

struct PeSection {
    quint32 VirtualAddress;
    quint32 VirtualSize;
    quint32 RawSize;
    quint32 RawOffset;
};

// Turns an address in the loaded image into a file offset, and tells how many bytes of the section
// follow it in the file. With a section at address 0x3000, raw offset 0x1200 and raw size 0x400,
// address 0x3100 gives offset 0x1300 with 0x300 bytes available.
bool RvaToOffset(const QList<PeSection> &sections, quint32 rva, qint64 &offset, qint64 &available)
{
    for (const PeSection &s : sections) {
        // Either size may be the larger one, since raw data is padded and memory may extend past
        // it. The 64-bit sum below cannot wrap around.
        const quint64 span = qMax(s.VirtualSize, s.RawSize);
        if (rva >= s.VirtualAddress && quint64(rva) < quint64(s.VirtualAddress) + span) {
            const quint64 delta = rva - s.VirtualAddress;
            // The address belongs to the section but lies past its file data, in the part that
            // exists only in memory.
            if (delta >= s.RawSize)
                return false;
            offset = qint64(s.RawOffset) + qint64(delta);
            available = qint64(s.RawSize - delta);
            return true;
        }
    }
    return false;
}

// The offset of the first matching entry of a resource directory (inside
// `dir`), or -1. `id` < 0 takes the first entry of any name.
qint64 FindResourceEntry(QByteArrayView dir, qint64 off, int id, bool wantDirectory)
{
    if (!Fits(dir, off, 16))
        return -1;
    // The header holds two counts, named entries and then numbered ones; both kinds sit in one
    // array, so the counts are added.
    const qint64 count = qint64(U16(dir, off + 12)) + U16(dir, off + 14);
    for (qint64 i = 0; i < count; ++i) {
        const qint64 entry = off + 16 + i * 8;
        if (!Fits(dir, entry, 8))
            return -1;
        const quint32 name = U32(dir, entry);
        const quint32 target = U32(dir, entry + 4);
        // A set top bit in `name` means the entry is named by a string, which cannot match a
        // number.
        if (id >= 0 && ((name & 0x80000000u) || name != quint32(id)))
            continue;
        const bool isDirectory = target & 0x80000000u;
        // The first match decides: if it is of the wrong kind, later entries are not tried.
        if (isDirectory != wantDirectory)
            return -1;
        // With the top bit removed, the target is an offset from the start of `dir`, ready for the
        // next level.
        return target & 0x7FFFFFFFu;
    }
    return -1;
}

// Follows the headers to the resource directory, then to the first version block in it. `dos` must
// hold at least 64 bytes, as the offset of the PE header is read at 0x3C.
bool ReadPeVersion(TByteSource &src, QByteArrayView dos, TVersionResource &result)
{
    const quint32 peOffset = U32(dos, 0x3C);
    QByteArray head;
    // The 24 bytes are the 4-byte signature and the 20-byte file header; the optional header
    // follows directly.
    if (!src.Read(peOffset, 24, head) || std::memcmp(head.constData(), "PE\0\0", 4) != 0)
        return false;
    const quint16 sectionCount = U16(head, 6);
    const quint16 optionalSize = U16(head, 20);
    QByteArray optional;
    if (optionalSize < 2 || !src.Read(qint64(peOffset) + 24, optionalSize, optional))
        return false;
    const quint16 magic = U16(optional, 0);
    qint64 dirCountAt = 0;
    // The 32-bit and 64-bit optional headers differ in length before the directory count, hence
    // the two positions.
    if (magic == 0x10B)
        dirCountAt = 92;
    else if (magic == 0x20B)
        dirCountAt = 108;
    else
        return false;
    const qint64 dirsAt = dirCountAt + 4;
    // Resources are the third directory, index 2 of 8-byte entries, hence at least 3 entries and
    // the offset of 16.
    if (!Fits(optional, dirCountAt, 4) || U32(optional, dirCountAt) < 3 || !Fits(optional, dirsAt + 16, 8))
        return false;
    const quint32 resourceRva = U32(optional, dirsAt + 16);
    const quint32 resourceSize = U32(optional, dirsAt + 20);
    if (resourceRva == 0 || resourceSize == 0)
        return false;

    QByteArray table;
    if (!src.Read(qint64(peOffset) + 24 + optionalSize, qint64(sectionCount) * 40, table))
        return false;
    QList<PeSection> sections;
    for (int i = 0; i < sectionCount; ++i) {
        const qint64 s = qint64(i) * 40;
        // The file stores the virtual size before the address, so offsets 12 and 8 are swapped
        // here to suit PeSection.
        sections.append({U32(table, s + 12), U32(table, s + 8), U32(table, s + 16), U32(table, s + 20)});
    }

    qint64 resourceOffset = 0;
    qint64 available = 0;
    if (!RvaToOffset(sections, resourceRva, resourceOffset, available))
        return false;
    // Takes what is really there when the declared size exceeds the section or the file. An offset
    // beyond the end makes this negative, which is refused below.
    const qint64 dirBytes = std::min({qint64(resourceSize), available, src.Size() - resourceOffset, MaxResourceBytes});
    QByteArray dir;
    if (dirBytes <= 0 || !src.Read(resourceOffset, dirBytes, dir))
        return false;

    // Three fixed levels (type, name, language): no loops to follow.
    const qint64 names = FindResourceEntry(dir, 0, RT_VERSION, true);
    if (names < 0)
        return false;
    const qint64 languages = FindResourceEntry(dir, names, -1, true);
    if (languages < 0)
        return false;
    const qint64 dataEntry = FindResourceEntry(dir, languages, -1, false);
    if (dataEntry < 0 || !Fits(dir, dataEntry, 16))
        return false;
    const quint32 dataRva = U32(dir, dataEntry);
    const quint32 dataSize = U32(dir, dataEntry + 4);
    if (dataSize < 6 || dataSize > MaxVersionBlockBytes)
        return false;

    QByteArray block;
    // The data entry holds an image address, not an offset in `dir`. With resources at 0x5000,
    // data at 0x50A0 starts at 0xA0 of the bytes already read. Data elsewhere, or beyond a
    // shortened `dir`, is located through the section table.
    if (dataRva >= resourceRva && Fits(dir, qint64(dataRva) - resourceRva, dataSize)) {
        block = dir.mid(qint64(dataRva) - resourceRva, dataSize);
    } else {
        qint64 dataOffset = 0;
        qint64 dataAvailable = 0;
        if (!RvaToOffset(sections, dataRva, dataOffset, dataAvailable))
            return false;
        if (!src.Read(dataOffset, qMin<qint64>(dataSize, dataAvailable), block))
            return false;
    }
    return ParseVersionInfoBlock(block, result);
}

// --- ELF ----------------------------------------------------------------

bool ReadElfVersion(TByteSource &src, QByteArrayView ident, TVersionResource &result)
{
    const bool is64 = ident.at(4) == 2;
    if (!is64 && ident.at(4) != 1)
        return false;
    const bool be = ident.at(5) == 2;
    if (!be && ident.at(5) != 1)
        return false;
    QByteArray h;
    if (!src.Read(0, is64 ? 64 : 52, h))
        return false;
    const quint64 shoff = is64 ? U64(h, 0x28, be) : U32(h, 0x20, be);
    const quint16 shentsize = U16(h, is64 ? 0x3A : 0x2E, be);
    const quint16 shnum = U16(h, is64 ? 0x3C : 0x30, be);
    const quint16 shstrndx = U16(h, is64 ? 0x3E : 0x32, be);
    const qint64 minEntry = is64 ? 64 : 40;
    // Entries may be longer than the known layout but not shorter, since section() reads at fixed
    // positions within each. The name table's index must also lie within the table.
    if (shnum == 0 || shentsize < minEntry || shstrndx >= shnum)
        return false;
    const qint64 tableBytes = qint64(shnum) * shentsize;
    // The unsigned comparison comes before the cast to qint64 below, where a huge offset would
    // turn negative.
    if (shoff > quint64(src.Size()) || tableBytes > MaxSectionHeaderBytes)
        return false;
    QByteArray table;
    if (!src.Read(qint64(shoff), tableBytes, table))
        return false;

    struct Section {
        quint32 Name;
        quint32 Type;
        quint64 Offset;
        quint64 Size;
    };
    // `i` must be below shnum; the table was read in full for exactly that many entries.
    auto section = [&](int i) {
        const qint64 s = qint64(i) * shentsize;
        if (is64)
            return Section{U32(table, s, be), U32(table, s + 4, be), U64(table, s + 0x18, be), U64(table, s + 0x20, be)};
        return Section{U32(table, s, be), U32(table, s + 4, be), U32(table, s + 0x10, be), U32(table, s + 0x14, be)};
    };
    const Section names = section(shstrndx);
    if (names.Size == 0 || names.Size > quint64(MaxNameTableBytes) || names.Offset > quint64(src.Size()))
        return false;
    QByteArray nameTable;
    if (!src.Read(qint64(names.Offset), qint64(names.Size), nameTable))
        return false;
    const QByteArrayView wanted(VersionSectionName);
    for (int i = 0; i < shnum; ++i) {
        const Section s = section(i);
        // Skips names that start outside the name table, and sections that occupy no bytes in the
        // file.
        if (s.Name >= quint64(nameTable.size()) || s.Type == 8 /* SHT_NOBITS */)
            continue;
        const char *start = nameTable.constData() + s.Name;
        // The length search stops at the table's end, so a last name without its zero is not read
        // past the buffer.
        const QByteArrayView name(start, qstrnlen(start, size_t(nameTable.size() - s.Name)));
        if (name != wanted)
            continue;
        if (s.Size > quint64(MaxVersionSectionBytes) || s.Offset > quint64(src.Size()))
            return false;
        QByteArray data;
        if (!src.Read(qint64(s.Offset), qint64(s.Size), data))
            return false;
        return ParseVersionSection(data, result);
    }
    return false;
}

class FileByteSource : public TByteSource {
public:
    explicit FileByteSource(const QString &name) : m_name(name) {}
    bool Open() { return OpenFileForReading(m_file, m_name); }
    qint64 Size() const override { return m_file.size(); }

protected:
    bool ReadRaw(qint64 offset, qint64 length, QByteArray &out) override
    {
        if (!m_file.seek(offset))
            return false;
        out = m_file.read(length);
        // A short read counts as failure, because the parsers index into the result relying on the
        // length they asked for.
        return out.size() == length;
    }

private:
    QString m_name;
    QFile m_file;
};

} // namespace

// The result points into Strings, so it must not be used after that list changes. For duplicate
// keys the first entry wins.
const QString *TVersionResource::Find(const QString &key) const
{
    for (const auto &entry : Strings) {
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
            return &entry.second;
    }
    return nullptr;
}

bool TByteSource::Read(qint64 offset, qint64 length, QByteArray &out)
{
    out.clear();
    // The offset is checked first, so Size() - offset cannot be negative. The budget limits the
    // sum of the reads on one source, which bounds the work a file can cause.
    if (offset < 0 || length < 0 || offset > Size() || length > Size() - offset || length > m_budget)
        return false;
    // Charged before the read, so a failed ReadRaw uses up budget too.
    m_budget -= length;
    return ReadRaw(offset, length, out);
}

bool TMemoryByteSource::ReadRaw(qint64 offset, qint64 length, QByteArray &out)
{
    // Relies on Read having checked the range, which sliced() requires. The bytes are copied, so
    // `out` does not depend on m_data.
    out = m_data.sliced(offset, length).toByteArray();
    return true;
}

std::unique_ptr<TByteSource> OpenFileByteSource(const QString &fileName)
{
    auto source = std::make_unique<FileByteSource>(fileName);
    if (!source->Open())
        return nullptr;
    return source;
}

bool ParseVersionInfoBlock(QByteArrayView d, TVersionResource &r)
{
    r = TVersionResource();
    Block root;
    if (!ParseBlock(d, 0, d.size(), root) || root.Key != QLatin1String("VS_VERSION_INFO"))
        return false;
    // The fixed part is optional: without its 52 bytes or its signature, HasFixed stays false and
    // parsing goes on.
    if (root.ValueBytes >= 52 && U32(d, root.ValueOffset) == 0xFEEF04BDu) {
        const quint32 ms = U32(d, root.ValueOffset + 8);
        const quint32 ls = U32(d, root.ValueOffset + 12);
        r.HasFixed = true;
        // Each 32-bit word packs two numbers, the upper half first: 0x00050002 gives 5 and 2.
        r.FixedFileVersion[0] = quint16(ms >> 16);
        r.FixedFileVersion[1] = quint16(ms);
        r.FixedFileVersion[2] = quint16(ls >> 16);
        r.FixedFileVersion[3] = quint16(ls);
    }
    Block stringInfo;
    bool hasStringInfo = false;
    // First pass: the string block is only remembered, because the translation that selects its
    // table may come after it.
    ForEachChild(d, root, [&](const Block &child) {
        if (child.Key == QLatin1String("StringFileInfo") && !hasStringInfo) {
            stringInfo = child;
            hasStringInfo = true;
        } else if (child.Key == QLatin1String("VarFileInfo") && !r.HasTranslation) {
            ForEachChild(d, child, [&](const Block &var) {
                if (var.Key != QLatin1String("Translation") || var.ValueBytes < 4)
                    return true;
                r.HasTranslation = true;
                r.Language = U16(d, var.ValueOffset);
                r.CodePage = U16(d, var.ValueOffset + 2);
                return false;
            });
        }
        return true;
    });
    if (!hasStringInfo)
        return true;
    // Without a translation, `wanted` is empty and the first table is taken. With one that matches
    // no table, Strings stays empty and the result is still true.
    const QString wanted = r.HasTranslation ? TranslationKey(r.Language, r.CodePage) : QString();
    ForEachChild(d, stringInfo, [&](const Block &table) {
        if (!wanted.isEmpty() && table.Key.compare(wanted, Qt::CaseInsensitive) != 0)
            return true;
        ReadStringTable(d, table, r);
        return false;
    });
    return true;
}

bool ParseVersionSection(QByteArrayView d, TVersionResource &r)
{
    r = TVersionResource();
    // "CrateviewVersionInfo\0" "1\0" then key\0value\0 pairs, UTF-8, up to an empty key.
    const QByteArrayView magic("CrateviewVersionInfo\0" "1", 22);
    if (d.size() < magic.size() + 1 || d.first(magic.size()) != magic || d.at(magic.size()) != 0)
        return false;
    qint64 p = magic.size() + 1;
    // Takes the text up to the next zero and moves past it; without a zero, `p` stays put and the
    // walk ends.
    auto next = [&](QByteArrayView &out) {
        const qint64 end = d.indexOf('\0', p);
        if (end < 0)
            return false;
        out = d.sliced(p, end - p);
        p = end + 1;
        return true;
    };
    for (;;) {
        QByteArrayView key;
        QByteArrayView value;
        // An empty value is allowed, but an empty key ends the list. A last key whose value has no
        // closing zero is dropped, and the pairs before it are kept.
        if (!next(key) || key.isEmpty() || !next(value))
            break;
        const QString k = QString::fromUtf8(key);
        const QString v = QString::fromUtf8(value);
        if (k == QLatin1String("Translation")) {
            bool okLang = false;
            bool okCp = false;
            const quint16 lang = v.left(4).toUShort(&okLang, 16);
            const quint16 cp = v.mid(4).toUShort(&okCp, 16);
            // Needs exactly eight characters forming two hex numbers: "040904B0" gives language
            // 0x0409 and code page 0x04B0. Anything else is ignored and does not reach Strings.
            if (v.size() == 8 && okLang && okCp) {
                r.HasTranslation = true;
                r.Language = lang;
                r.CodePage = cp;
                r.TableKey = TranslationKey(lang, cp);
            }
        } else if (k == QLatin1String("FileVersionNumbers")) {
            const QStringList parts = v.split(u'.');
            // Exactly four parts are needed; a part that is no number in the 16-bit range becomes
            // 0, so "1.2.x.4" gives 1, 2, 0, 4.
            if (parts.size() == 4) {
                r.HasFixed = true;
                for (int i = 0; i < 4; ++i)
                    r.FixedFileVersion[i] = parts.at(i).toUShort();
            }
        } else {
            r.Strings.append({k, v});
        }
    }
    return true;
}

bool ReadVersionResource(TByteSource &src, TVersionResource &result)
{
    result = TVersionResource();
    QByteArray head;
    // A file shorter than 64 bytes is read whole. The 16-byte minimum covers the ident bytes that
    // ReadElfVersion looks at, while the PE branch asks for all 64.
    if (!src.Read(0, qMin<qint64>(64, src.Size()), head) || head.size() < 16)
        return false;
    // Split because the E would otherwise be taken as another hex digit of the escape.
    if (head.startsWith("\x7f" "ELF"))
        return ReadElfVersion(src, head, result);
    if (head.startsWith("MZ") && head.size() >= 64)
        return ReadPeVersion(src, head, result);
    return false;
}

bool ReadVersionResource(const QString &fileName, TVersionResource &result)
{
    result = TVersionResource();
    auto source = OpenFileByteSource(fileName);
    // A file that cannot be opened gives a null source, and the result stays empty.
    return source && ReadVersionResource(*source, result);
}
