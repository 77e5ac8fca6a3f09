#include "util/RawNames.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

namespace {

constexpr char16_t RawBase = 0xDC00; // byte b >= 0x80 stands as U+DC00 + b

// Length of the well-formed UTF-8 sequence at s[0], 0 when there is none
// (overlong forms, encoded surrogates and values above U+10FFFF are not).
int SequenceLength(const uchar *s, qsizetype left)
{
    const uchar c = s[0];
    if (c < 0x80)
        return 1;
    int length;
    uchar low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0)
            low = 0xA0;
        else if (c == 0xED)
            high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (left < length || s[1] < low || s[1] > high)
        return 0;
    for (int i = 2; i < length; ++i)
        if ((s[i] & 0xC0) != 0x80)
            return 0;
    return length;
}

bool IsRawUnit(char16_t u)
{
    return u >= RawBase + 0x80 && u <= RawBase + 0xFF;
}

} // namespace

QString NameFromBytes(const QByteArray &bytes)
{
    const auto *s = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    QString name;
    qsizetype run = 0;
    qsizetype at = 0;
    while (at < size) {
        if (const int length = SequenceLength(s + at, size - at)) {
            at += length;
            continue;
        }
        name += QString::fromUtf8(bytes.constData() + run, at - run);
        name += QChar(char16_t(RawBase + s[at]));
        run = ++at;
    }
    name += QString::fromUtf8(bytes.constData() + run, size - run);
    return name;
}

QByteArray BytesOfName(const QString &name)
{
    if (!HasRawBytes(name))
        return name.toUtf8();
    QByteArray bytes;
    qsizetype run = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name.at(i).unicode();
        if (!IsRawUnit(u))
            continue;
        bytes += QStringView(name).sliced(run, i - run).toUtf8();
        bytes += char(u - RawBase);
        run = i + 1;
    }
    bytes += QStringView(name).sliced(run).toUtf8();
    return bytes;
}

bool HasRawBytes(const QString &name)
{
    for (const QChar c : name)
        if (IsRawUnit(c.unicode()))
            return true;
    return false;
}

QString ShownName(const QString &name)
{
    QString shown = name;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown.at(i);
        if (c.isHighSurrogate() && i + 1 < shown.size() && shown.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}

bool IsExistingFileName(const QString &name)
{
    if (name.isEmpty())
        return false;
    if (!HasRawBytes(name))
        return QFileInfo(name).isFile();
    struct stat st {};
    return ::stat(BytesOfName(name).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool OpenFileForReading(QFile &file, const QString &name)
{
    if (!HasRawBytes(name)) {
        file.setFileName(name);
        return file.open(QIODevice::ReadOnly);
    }
    const int fd = ::open(BytesOfName(name).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return false;
}
