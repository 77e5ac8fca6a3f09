/*
 * Converts file names between raw bytes and QString, keeping bytes that are not valid UTF-8 as
 * lone low surrogates. Decoding depends on a strict check of each sequence: well-formed text never
 * yields a lone surrogate, so the marks stay distinct from real characters. Encoding turns each
 * mark back into its single byte, while the text for display replaces it.
 */
#include "engines/LocalPath.h"

namespace {

constexpr char16_t KeptByteBase = 0xDC00; // byte b >= 0x80 is kept as U+DC00 + b

bool IsContinuation(uchar c) { return (c & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence starting at s[0], 0 when there is none
// (overlong forms, encoded surrogates and values above U+10FFFF are not).
int SequenceLength(const uchar *s, qsizetype left)
{
    // The caller must pass at least one byte.
    const uchar c = s[0];
    if (c < 0x80)
        return 1;
    int length;
    uchar low = 0x80, high = 0xBF; // range of the second byte
    // C0 and C1 could only start overlong forms, and F5 and above only values past U+10FFFF, so
    // they fall through to 0.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        // After E0 a second byte below A0 would be overlong; after ED one above 9F would encode a
        // surrogate.
        if (c == 0xE0)
            low = 0xA0;
        else if (c == 0xED)
            high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
        // U+10FFFF.
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // The length is tested first, so s[1] and the bytes after it are read only when present.
    if (left < length || s[1] < low || s[1] > high)
        return 0;
    for (int i = 2; i < length; ++i) {
        if (!IsContinuation(s[i]))
            return 0;
    }
    return length;
}

// Does no checking of its own; callers must not pass a surrogate. U+20AC becomes E2 82 AC.
void AppendUtf8(QByteArray &out, char32_t code)
{
    if (code < 0x80) {
        out.append(char(code));
    } else if (code < 0x800) {
        out.append(char(0xC0 | (code >> 6)));
        out.append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.append(char(0xE0 | (code >> 12)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    } else {
        out.append(char(0xF0 | (code >> 18)));
        out.append(char(0x80 | ((code >> 12) & 0x3F)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    }
}

bool IsKeptByte(char16_t unit) { return unit >= KeptByteBase + 0x80 && unit <= KeptByteBase + 0xFF; }

} // namespace

// Valid stretches are converted in one go and each bad byte on its own: the bytes 61 FF 62 become
// "a", U+DCFF, "b".
QString PathFromLocalBytes(const QByteArray &bytes)
{
    const uchar *s = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    QString result;
    result.reserve(size);
    qsizetype run = 0; // start of the current well-formed run
    qsizetype at = 0;
    while (at < size) {
        const int length = SequenceLength(s + at, size - at);
        if (length) {
            at += length;
            continue;
        }
        // Flushes the valid run before the bad byte, to keep the order; the run may be empty when
        // bad bytes follow each other.
        result += QString::fromUtf8(bytes.constData() + run, at - run);
        result += QChar(char16_t(KeptByteBase + s[at]));
        run = ++at;
    }
    result += QString::fromUtf8(bytes.constData() + run, size - run);
    return result;
}

QByteArray LocalBytesFromPath(const QString &path)
{
    QByteArray out;
    // Three bytes per unit is the upper bound: a surrogate pair needs four bytes for two units.
    out.reserve(path.size() * 3);
    const qsizetype size = path.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = path.at(i).unicode();
        // Pairs must be tested before kept bytes, since a low half can lie in the same range.
        // U+1F480 is D83D DC80, and its second unit alone would pass for the kept byte 0x80.
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(path.at(i + 1).unicode())) {
            AppendUtf8(out, QChar::surrogateToUcs4(unit, path.at(i + 1).unicode()));
            ++i;
        } else if (IsKeptByte(unit)) {
            out.append(char(unit - KeptByteBase));
        } else if (QChar::isSurrogate(unit)) {
            AppendUtf8(out, 0xFFFD); // cannot come from PathFromLocalBytes
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

bool HasKeptBytes(const QString &path)
{
    for (const QChar c : path) {
        if (IsKeptByte(c.unicode()))
            return true;
    }
    return false;
}

QString ShownText(const QString &text)
{
    QString result = text;
    const qsizetype size = result.size();
    // One unit replaces one unit, so size stays right throughout. Proper pairs are stepped over
    // whole, leaving only lone surrogates to replace.
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = result.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(result.at(i + 1).unicode()))
            ++i;
        else if (QChar::isSurrogate(unit))
            result[i] = QChar(QChar::ReplacementCharacter);
    }
    return result;
}
