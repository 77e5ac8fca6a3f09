#include "engines/SetupSignature.h"

#include <QRegularExpression>
#include <QtEndian>

#include <cerrno>
#include <unistd.h>

namespace {

constexpr qint64 TableScanLimit = 4 * 1024 * 1024;
constexpr qint64 ScanLimit = 64 * 1024 * 1024;
constexpr int SignatureSize = 64;
const QByteArray TableId("rDlPtS\xCD\xE6\xD7\x7B\x0B\x2A", 12);

// Up to `size` bytes from `offset`; fewer at the end of the file or on an error.
QByteArray ReadAt(int fd, qint64 offset, qint64 size)
{
    QByteArray data(size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, data.data() + done, size_t(size - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    data.truncate(done);
    return data;
}

} // namespace

SetupSignature ParseSetupSignature(const QByteArray &raw)
{
    SetupSignature result;
    const QByteArray text = raw.left(raw.indexOf('\0') < 0 ? raw.size() : raw.indexOf('\0'));
    static const QRegularExpression pattern(
        QStringLiteral("^(?:My )?Inno Setup (?:Extensions )?Setup Data \\(([0-9]+(?:\\.[0-9]+){1,3})\\)( ?\\([uU]\\))?"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(text));
    if (!match.hasMatch())
        return result;
    result.found = true;
    result.version = match.captured(1);
    result.unicode = !match.captured(2).isEmpty();
    result.text = match.captured(0);
    return result;
}

SetupSignature ReadSetupSignature(int fd)
{
    if (fd < 0)
        return {};
    // The loader and its table sit in the first megabytes; read more only
    // for the fallback scan.
    QByteArray head = ReadAt(fd, 0, TableScanLimit);
    // The offset table: id, table version, total size, exe offset, exe size,
    // exe CRC, then the offset of the setup data.
    qsizetype at = head.indexOf(TableId);
    while (at >= 0) {
        if (at + 12 + 24 <= head.size()) {
            const uchar *fields = reinterpret_cast<const uchar *>(head.constData() + at + 12);
            const quint32 tableVersion = qFromLittleEndian<quint32>(fields);
            if (tableVersion == 1) {
                const quint32 offset0 = qFromLittleEndian<quint32>(fields + 20);
                const SetupSignature signature = ParseSetupSignature(ReadAt(fd, offset0, SignatureSize));
                if (signature.found)
                    return signature;
            }
        }
        at = head.indexOf(TableId, at + 1);
    }
    if (head.size() == TableScanLimit)
        head += ReadAt(fd, head.size(), ScanLimit - head.size());
    // Older layouts: the loader's own copy of the text comes first, the real
    // header later, so the last well-formed occurrence wins.
    SetupSignature best;
    static const QByteArray needles[] = { QByteArray("Inno Setup Setup Data ("),
        QByteArray("My Inno Setup Extensions Setup Data (") };
    for (const QByteArray &needle : needles) {
        for (qsizetype pos = head.indexOf(needle); pos >= 0; pos = head.indexOf(needle, pos + 1)) {
            const SetupSignature signature = ParseSetupSignature(head.mid(pos, SignatureSize));
            if (signature.found)
                best = signature;
        }
    }
    return best;
}

int CompareVersions(const QString &a, const QString &b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < qMax(left.size(), right.size()); ++i) {
        const int l = left.value(i, QStringLiteral("0")).toInt();
        const int r = right.value(i, QStringLiteral("0")).toInt();
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}
