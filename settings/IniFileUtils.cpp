/*
 * Keeps an INI file in memory as an ordered list of sections with their entries, and turns it from
 * and to bytes. Loading picks the encoding from the leading mark, decodes the bytes and splits the
 * text into lines; look-ups go through a case-folded section index and then scan the entries in
 * order. Writing goes the other way: the sections are joined to text, encoded, and put in place of
 * the old file in one step. Changes are counted, and the UTF-16LE variant compares that count with
 * the one at its last Commit to decide whether its destructor still has to write.
 */
#include "settings/IniFileUtils.h"

#include "settings/AnsiCodePage.h"
#include "i18n/Translate.h"
#include "util/StringUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QtDebug>

#include <limits>

namespace {

const QString UnicodeSection = QStringLiteral("Unicode");
const QString EncodingName = QStringLiteral("Encoding");
// Written for whoever reads the file; loading here goes by the byte order mark and does not look
// at this entry.
const QString EncodingValue = QStringLiteral("UTF-16LE");

// Makes the keys of FIndex. Storing and finding must both fold names this way, or a section
// becomes unreachable.
QString FoldedName(const QString &name)
{
    return name.toCaseFolded();
}

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Code units are copied unchecked, so an unpaired surrogate is kept as it stands. Five bytes give
// two units and a replacement character.
QString DecodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    const qsizetype units = bytes.size() / 2;
    const bool oddByte = bytes.size() % 2 != 0;
    QString text(units + (oddByte ? 1 : 0), Qt::Uninitialized);
    QChar *out = text.data();
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype i = 0; i < units; ++i, p += 2)
        *out++ = QChar(bigEndian ? char16_t(p[0] << 8 | p[1]) : char16_t(p[1] << 8 | p[0]));
    // A cut-off last code unit is not silently dropped.
    if (oddByte)
        *out = QChar::ReplacementCharacter;
    return text;
}

// Puts the byte order mark in front, so three characters take 2 + 6 = 8 bytes.
QByteArray EncodeUtf16(QStringView text, bool bigEndian)
{
    QByteArray bytes(2 + text.size() * 2, Qt::Uninitialized);
    auto *p = reinterpret_cast<unsigned char *>(bytes.data());
    auto put = [&p, bigEndian](char16_t u) {
        *p++ = bigEndian ? u >> 8 : u & 0xFF;
        *p++ = bigEndian ? u & 0xFF : u >> 8;
    };
    // Goes through the same byte swap as the text: FF FE in little endian, FE FF in big endian,
    // the marks LoadBytes looks for.
    put(0xFEFF);
    for (const QChar c : text)
        put(c.unicode());
    return bytes;
}

// Returns -1 for anything but an ASCII hexadecimal digit. Decimal parsing uses it too and refuses
// results of 10 and above itself.
int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// A static inside the function is built on first use, so an observer can be set even while other
// globals are still being initialised.
TIniFileObserver &Observer()
{
    static TIniFileObserver observer;
    return observer;
}

void Observe(TIniFileAccess access, const QString &fileName)
{
    if (Observer())
        Observer()(access, fileName);
}

} // namespace

// Replaces the previous observer; an empty function turns the reports off.
void SetIniFileObserver(TIniFileObserver observer)
{
    Observer() = std::move(observer);
}

// The base class is built first, so what() already holds the translated text when FMessage is
// filled from it. Both conversions use UTF-8, which keeps file names outside ASCII intact.
EIniFileError::EIniFileError(const QString &fileName, const QString &reason)
    : std::runtime_error(LoadResString("Error writing to \"%s\"").replace(QStringLiteral("%s"), fileName).toStdString())
    , FFileName(fileName)
    , FReason(reason)
    , FMessage(QString::fromStdString(what()))
{
}

// Collects the digits as an unsigned magnitude, then applies the sign and the width. `value` is
// set only on success, so callers must test the result first.
bool ParseIniInteger(const QString &source, int bits, qint64 &value)
{
    QStringView text(source);
    QString hexForm;
    // "0x1F" is rewritten to "$1F" to share one path below. A bare "0x" is too short for this and
    // fails later at the "x". `text` is only a view, so hexForm has to live as long as it does.
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        hexForm = QLatin1Char('$') + text.sliced(2).toString();
        text = hexForm;
    }
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    const bool hex = i < text.size() && text[i] == u'$';
    if (hex)
        ++i;
    if (i == text.size())
        return false;

    // Shifting a 64-bit number by 64 is undefined, hence the separate case. For 32 bits this gives
    // 4294967295, and signedMax becomes 2147483647; a negative decimal may go one further, to
    // -2147483648.
    const quint64 unsignedMax = bits >= 64 ? std::numeric_limits<quint64>::max() : (quint64(1) << bits) - 1;
    const quint64 signedMax = unsignedMax >> 1;
    // Decimal keeps to the signed range; hexadecimal may fill all bits.
    const quint64 limit = hex ? unsignedMax : negative ? signedMax + 1 : signedMax;
    const quint64 base = hex ? 16 : 10;
    quint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0 || quint64(digit) >= base)
            return false;
        // Tests before multiplying, so the magnitude itself cannot overflow. With the limit
        // 2147483647 and 214748364 read so far, a digit 7 passes (214748364 is not above
        // 214748364), but 8 fails (the bound is then 214748363).
        if (magnitude > (limit - quint64(digit)) / base)
            return false;
        magnitude = magnitude * base + quint64(digit);
    }
    // Unsigned subtraction wraps round to the two's complement form, which the mask below cuts to
    // the requested width.
    if (negative)
        magnitude = quint64(0) - magnitude;
    magnitude &= unsignedMax;
    // Sign-extend from the requested width.
    if (bits < 64 && (magnitude >> (bits - 1)) & 1)
        magnitude |= ~unsignedMax;
    value = qint64(magnitude);
    return true;
}

TMemIniFile::TMemIniFile(const QString &fileName)
    : FFileName(fileName)
{
    Load();
}

TMemIniFile::~TMemIniFile() = default;

// A missing file leaves the encoding at ieNone, which marks a new file. The observer is told
// before opening, so it also hears of attempts that fail.
void TMemIniFile::Load()
{
    // Only regular files: a pipe or a device would block or never end.
    if (FFileName.isEmpty() || !QFileInfo(FFileName).isFile())
        return;
    QFile file(FFileName);
    Observe(TIniFileAccess::Read, FFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        FDamaged = true;
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        FDamaged = true;
    LoadBytes(bytes);
}

// FDamaged is only ever raised here, never reset, so a read error noted by Load survives a clean
// decoding.
void TMemIniFile::LoadBytes(QByteArrayView view)
{
    QString text;
    if (view.startsWith("\xEF\xBB\xBF")) {
        FEncoding = ieUtf8;
        QStringDecoder decoder(QStringDecoder::Utf8);
        text = decoder.decode(view.sliced(3));
        FDamaged = FDamaged || decoder.hasError();
    } else if (view.startsWith("\xFF\xFE")) {
        FEncoding = ieUtf16LE;
        text = DecodeUtf16(view.sliced(2), false);
        // The mark takes two bytes, so the whole size is odd exactly when the text after it is.
        FDamaged = FDamaged || view.size() % 2 != 0;
    } else if (view.startsWith("\xFE\xFF")) {
        FEncoding = ieUtf16BE;
        text = DecodeUtf16(view.sliced(2), true);
        FDamaged = FDamaged || view.size() % 2 != 0;
    } else {
        FEncoding = ieAnsi;
        text = DecodeAnsi(view);
    }
    // No settings file holds a zero: this is a binary file, or UTF-16
    // without its mark.
    FDamaged = FDamaged || text.contains(QChar(0));
    LoadText(text);
}

// Lines may end in CR, LF or both, and the last one needs no line end. Sections and entries keep
// their file order, duplicates included, because Text() writes them back from this list.
void TMemIniFile::LoadText(const QString &text)
{
    TIniSection *current = nullptr;
    bool sawOrphans = false;
    const qsizetype size = text.size();
    const QChar *data = text.constData();
    qsizetype start = 0;
    while (start <= size) {
        qsizetype end = start;
        while (end < size && data[end] != u'\r' && data[end] != u'\n')
            ++end;
        const QStringView line = TrimControls(QStringView(data + start, end - start));
        if (end < size && data[end] == u'\r' && end + 1 < size && data[end + 1] == u'\n')
            ++end;
        start = end + 1;

        // Blank lines and comments are not stored, so a file that is written back no longer has
        // them.
        if (line.isEmpty() || line.front() == u';')
            continue;
        if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
            // AddSection may move the vector, so the pointer is taken afresh.
            current = &AddSection(TrimControls(line.sliced(1, line.size() - 2)).toString());
            continue;
        }
        if (!current) {
            // Text before any section is dropped; a file of nothing else is
            // not a settings file at all.
            sawOrphans = true;
            continue;
        }
        // Only the first "=" separates: "a=b=c" is the name "a" with the value "b=c".
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            current->Entries.append({line.toString(), QString(), false});
        else
            current->Entries.append(
                {TrimControls(line.first(eq)).toString(), TrimControls(line.sliced(eq + 1)).toString(), true});
    }
    if (sawOrphans && FSections.empty())
        FDamaged = true;
}

// The reference returned is good only until the next section is added or removed.
TMemIniFile::TIniSection &TMemIniFile::AddSection(const QString &name)
{
    FSections.push_back({name, {}});
    // A repeated name opens a second section, but look-ups keep finding the first.
    const QString key = FoldedName(name);
    if (!FIndex.contains(key))
        FIndex.insert(key, qsizetype(FSections.size() - 1));
    return FSections.back();
}

// Needed after a removal, since the positions of all later sections shift down. Going from the
// front keeps the first section of a repeated name.
void TMemIniFile::RebuildIndex()
{
    FIndex.clear();
    for (qsizetype i = 0; i < qsizetype(FSections.size()); ++i) {
        const QString key = FoldedName(FSections[size_t(i)].Name);
        if (!FIndex.contains(key))
            FIndex.insert(key, i);
    }
}

void TMemIniFile::Clear()
{
    FSections.clear();
    FIndex.clear();
    Changed();
}

// Null when there is no such section. The pointer goes stale as soon as FSections grows or
// shrinks.
TMemIniFile::TIniSection *TMemIniFile::FindSection(const QString &section)
{
    const auto it = FIndex.constFind(FoldedName(section));
    return it == FIndex.cend() ? nullptr : &FSections[size_t(*it)];
}

const TMemIniFile::TIniSection *TMemIniFile::FindSection(const QString &section) const
{
    const auto it = FIndex.constFind(FoldedName(section));
    return it == FIndex.cend() ? nullptr : &FSections[size_t(*it)];
}

// The first match wins when a name is repeated. Lines without "=" never match, even if their text
// equals the name.
const TMemIniFile::TIniEntry *TMemIniFile::FindEntry(const QString &section, const QString &name) const
{
    const TIniSection *s = FindSection(section);
    if (!s)
        return nullptr;
    for (const TIniEntry &e : s->Entries)
        if (e.HasValue && SameName(e.Name, name))
            return &e;
    return nullptr;
}

bool TMemIniFile::SectionExists(const QString &section) const
{
    return FindSection(section) != nullptr;
}

bool TMemIniFile::ValueExists(const QString &section, const QString &name) const
{
    return FindEntry(section, name) != nullptr;
}

// An entry with nothing after the "=" yields an empty string, not the default.
QString TMemIniFile::ReadString(const QString &section, const QString &name, const QString &defaultValue) const
{
    const TIniEntry *e = FindEntry(section, name);
    return e ? e->Value : defaultValue;
}

// Counts as a change even when the value stays the same. An existing entry keeps its place and the
// spelling of its name; a new one goes to the end of its section.
void TMemIniFile::WriteString(const QString &section, const QString &name, const QString &value)
{
    Changed();
    TIniSection *s = FindSection(section);
    if (!s)
        s = &AddSection(section);
    for (TIniEntry &e : s->Entries) {
        if (e.HasValue && SameName(e.Name, name)) {
            e.Value = value;
            return;
        }
    }
    s->Entries.append({name, value, true});
}

// Text that is no number or does not fit 32 bits gives the default. The cast loses nothing,
// because the parser has already sign-extended from 32 bits.
int TMemIniFile::ReadInteger(const QString &section, const QString &name, int defaultValue) const
{
    const TIniEntry *e = FindEntry(section, name);
    qint64 value = 0;
    return e && ParseIniInteger(e->Value, 32, value) ? int(value) : defaultValue;
}

void TMemIniFile::WriteInteger(const QString &section, const QString &name, int value)
{
    WriteString(section, name, QString::number(value));
}

// Any number but 0 is true, so "2" reads as true, while a word such as "yes" is no number and
// gives the default.
bool TMemIniFile::ReadBool(const QString &section, const QString &name, bool defaultValue) const
{
    return ReadInteger(section, name, defaultValue ? 1 : 0) != 0;
}

void TMemIniFile::WriteBool(const QString &section, const QString &name, bool value)
{
    WriteString(section, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList TMemIniFile::ReadSections() const
{
    QStringList names;
    names.reserve(qsizetype(FSections.size()));
    for (const TIniSection &s : FSections)
        names << s.Name;
    return names;
}

QStringList TMemIniFile::ReadSection(const QString &section) const
{
    QStringList names;
    if (const TIniSection *s = FindSection(section))
        for (const TIniEntry &e : s->Entries)
            if (e.HasValue)
                names << e.Name;
    return names;
}

QStringList TMemIniFile::ReadSectionValues(const QString &section) const
{
    QStringList lines;
    if (const TIniSection *s = FindSection(section))
        for (const TIniEntry &e : s->Entries)
            lines << (e.HasValue ? e.Name + u'=' + e.Value : e.Name);
    return lines;
}

// Removes only the first match, the one ReadString sees. A missing section or entry does not count
// as a change.
void TMemIniFile::DeleteKey(const QString &section, const QString &name)
{
    TIniSection *s = FindSection(section);
    if (!s)
        return;
    for (qsizetype i = 0; i < s->Entries.size(); ++i) {
        if (s->Entries[i].HasValue && SameName(s->Entries[i].Name, name)) {
            s->Entries.removeAt(i);
            Changed();
            return;
        }
    }
}

void TMemIniFile::EraseSection(const QString &section)
{
    const auto it = FIndex.constFind(FoldedName(section));
    if (it == FIndex.cend())
        return;
    // The position must be used before RebuildIndex clears the hash that `it` points into.
    FSections.erase(FSections.begin() + *it);
    RebuildIndex();
    Changed();
}

// Each section ends with a blank line, the last one too. No sections give an empty text.
QString TMemIniFile::Text() const
{
    static const QString NewLine = QStringLiteral("\r\n");
    QString text;
    for (const TIniSection &s : FSections) {
        text += u'[' + s.Name + u']' + NewLine;
        for (const TIniEntry &e : s.Entries) {
            text += e.Name;
            if (e.HasValue)
                text += u'=' + e.Value;
            text += NewLine;
        }
        text += NewLine;
    }
    return text;
}

void TMemIniFile::UpdateFile()
{
    WriteFile(FEncoding);
}

// Reports a switch of encoding through its parameter, so WriteFile can remember it.
QByteArray TMemIniFile::Encoded(TIniEncoding &encoding) const
{
    const QString text = Text();
    QByteArray bytes;
    switch (encoding) {
    case ieUtf8:
        bytes = "\xEF\xBB\xBF" + text.toUtf8();
        break;
    case ieUtf16BE:
        bytes = EncodeUtf16(text, true);
        break;
    case ieUtf16LE:
        bytes = EncodeUtf16(text, false);
        break;
    case ieNone:
    case ieAnsi:
        // Rather than turn what the code page lacks into "?", switch the file
        // to UTF-16, which the loader recognises by its mark.
        if (!EncodeAnsi(text, bytes)) {
            encoding = ieUtf16LE;
            bytes = EncodeUtf16(text, false);
        }
        break;
    }
    return bytes;
}

// FEncoding is touched only after the commit, so a failed write leaves the object's state as it
// was.
void TMemIniFile::WriteFile(TIniEncoding encoding)
{
    const QByteArray bytes = Encoded(encoding);
    Observe(TIniFileAccess::Write, FFileName);
    // Unbuffered, and every write checked: through the buffer a short write
    // (disk full, size limit) can go unnoticed and commit a cut-off file.
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EIniFileError(FFileName, file.errorString());
    // A write may take fewer bytes than offered; the loop goes on from where it stopped. Empty
    // content skips it and commits an empty file.
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            throw EIniFileError(FFileName, reason);
        }
        done += written;
    }
    if (!file.commit())
        throw EIniFileError(FFileName, file.errorString());
    // Once the text has forced UTF-16LE, the file stays so, even if the characters that needed it
    // are later removed.
    if (FEncoding == ieNone || encoding == ieUtf16LE)
        FEncoding = encoding;
}

// The base class has already read the file at this point, so clearing drops the content just
// loaded, not the file on disk.
TUnicodeIniFile::TUnicodeIniFile(const QString &fileName, TIniAccess access, bool clearEntries)
    : TMemIniFile(fileName)
    , FReadOnly(access == iaRead)
{
    if (FReadOnly)
        return;
    if (clearEntries)
        Clear();
    PrepareForWrite();
}

// Also lifts the read-only state, so from here on the destructor writes the file.
void TUnicodeIniFile::PrepareForWrite()
{
    FReadOnly = false;
    SetEncoding(ieUtf16LE);
    // Stamps only once; an existing entry is left alone and adds no change.
    if (!ValueExists(UnicodeSection, EncodingName))
        WriteString(UnicodeSection, EncodingName, EncodingValue);
}

// In write mode an object that was never committed is written even if nothing changed. After a
// Commit at count 7 nothing is written while the count is still 7; at 8 the file is written again.
TUnicodeIniFile::~TUnicodeIniFile()
{
    if (FReadOnly || (FCommitted && FCommittedChange == ChangeCount()))
        return;
    try {
        WriteFile(ieUtf16LE);
    } catch (const EIniFileError &error) {
        if (FOnError) {
            // An exception that left a destructor would end the program, so one thrown by the
            // handler stops here as well.
            try {
                FOnError(error);
            } catch (...) {
                qWarning().noquote() << error.Message();
            }
        } else {
            qWarning().noquote() << error.Message() << '(' + error.Reason() + ')';
        }
    } catch (...) {
        qWarning() << "Unexpected error while writing" << FileName();
    }
}

void TUnicodeIniFile::Commit()
{
    if (FReadOnly)
        return;
    // The caller hears of a failure here, so the destructor does not try
    // (and report) the same write again.
    FCommitted = true;
    FCommittedChange = ChangeCount();
    WriteFile(ieUtf16LE);
}

void TUnicodeIniFile::WriteProgramInfo(const QString &name, const QString &value)
{
    WriteString(UnicodeSection, name, value);
}

// Works like ReadInteger but over the full 64 bits, so larger numbers do not fall back to the
// default.
qint64 TUnicodeIniFile::ReadInt64(const QString &section, const QString &name, qint64 defaultValue) const
{
    const TIniEntry *e = FindEntry(section, name);
    qint64 value = 0;
    return e && ParseIniInteger(e->Value, 64, value) ? value : defaultValue;
}

void TUnicodeIniFile::WriteInt64(const QString &section, const QString &name, qint64 value)
{
    WriteString(section, name, QString::number(value));
}

// Unlike EraseSection, keeps the empty section at its place in the file, so the index stays valid.
void TUnicodeIniFile::EraseSectionValues(const QString &section)
{
    if (TIniSection *s = FindSection(section)) {
        s->Entries.clear();
        Changed();
    }
}
