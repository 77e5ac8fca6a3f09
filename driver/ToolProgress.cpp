/*
 * Parses a progress line strictly into four counters and turns such counters into a time left, a
 * per mille value and a clock text, keeping no state between calls.
 */
#include "driver/ToolProgress.h"

#include <limits>

bool ParseProgressLine(QByteArrayView line, TToolProgress &progress)
{
    if (!line.startsWith("<p>"))
        return false;
    line = line.sliced(3);
    qint64 numbers[4] = {};
    qsizetype pos = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (pos >= line.size() || line.at(pos) != ' ')
                return false;
            ++pos;
        }
        const qsizetype start = pos;
        qint64 value = 0;
        while (pos < line.size() && line.at(pos) >= '0' && line.at(pos) <= '9') {
            const int digit = line.at(pos) - '0';
            // Tested before multiplying, since signed overflow is undefined: 922337203685477580
            // can still take the digit 7, but 8 would pass the qint64 maximum.
            if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
                return false;
            value = value * 10 + digit;
            ++pos;
        }
        // No digit was read, so an empty number, a sign or a second blank fails here.
        if (pos == start)
            return false;
        numbers[i] = value;
    }
    if (pos != line.size())
        return false;
    progress = TToolProgress{numbers[0], numbers[1], numbers[2], numbers[3]};
    return true;
}

qint64 SecondsLeft(const TToolProgress &progress, qint64 elapsedMs)
{
    // Below a second or a few per cent the rate says little yet.
    if (elapsedMs < 1000 || progress.TotalBytes <= 0 || progress.DoneBytes <= 0
        || progress.DoneBytes * 50 < progress.TotalBytes)
        return -1;
    if (progress.DoneBytes >= progress.TotalBytes)
        return 0;
    // 10 of 40 bytes after 2000 ms leave 30 * 2000 / 10 / 1000 = 6 seconds; the 0.999 below rounds
    // 5.2 up to 6.
    const long double left = (long double)(progress.TotalBytes - progress.DoneBytes) * elapsedMs
                             / progress.DoneBytes / 1000.0L;
    return qint64(left + 0.999L);
}

int ProgressPerMille(const TToolProgress &progress)
{
    qint64 done = progress.DoneBytes;
    qint64 total = progress.TotalBytes;
    if (total <= 0) {
        done = progress.DoneFiles;
        total = progress.TotalFiles;
    }
    if (total <= 0)
        return 0;
    if (done >= total)
        return 1000;
    // Floating point keeps done * 1000 from overflowing qint64; the cast drops the fraction, so 2
    // of 3 gives 666.
    return int((long double)done * 1000 / total);
}

QString DurationText(qint64 seconds)
{
    seconds = qMax<qint64>(0, seconds);
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}
