/*
 * Turns byte counts into short texts with a unit. FormatSize divides by the base at most three
 * times, picks decimals by magnitude, optionally drops them when the value is nearly whole, then
 * swaps in the separator.
 */
#include "util/NumberUtils.h"

#include <QLocale>

#include <charconv>
#include <cmath>

namespace {

int decimalsFor(long double v)
{
    if (v < 10)
        return 2;
    if (v < 100)
        return 1;
    return 0;
}

// printf's "%.nf" without its dependence on the C library's locale, which
// QCoreApplication sets from the environment.
QString fixed(long double v, int decimals)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return QString::fromLatin1(buf, res.ptr - buf);
}

} // namespace

bool IsNearlyIntegral(int decimals, long double value)
{
    if (decimals < 1)
        return true;
    if (decimals > 2)
        return false;
    // With one decimal 12.95 counts as whole (0.05 off), with two 2.005 does, but 2.05 does not.
    const long double tolerance = decimals == 1 ? 0.1L : 0.01L;
    return std::fabs(value - std::round(value)) < tolerance;
}

QString FormatSize(bool decimalUnits, bool trim, QChar decimalSeparator, qint64 bytes)
{
    static const char *const binaryUnits[] = {"KiB", "MiB", "GiB"};
    static const char *const decimalUnitTexts[] = {"kB", "MB", "GB"};
    const qint64 base = decimalUnits ? 1000 : 1024;
    // Negative counts also end here and print as plain bytes.
    if (bytes < base)
        return QString::number(bytes) + QLatin1String(" B");

    const QString separator = decimalSeparator.isNull() ? QLocale::system().decimalPoint()
                                                        : QString(decimalSeparator);
    long double v = static_cast<long double>(bytes) / base;
    int level = 0;
    int decimals = 0;
    if (v < base) {
        decimals = decimalsFor(v);
    } else {
        v /= base;
        level = 1;
        if (v < base) {
            decimals = decimalsFor(v);
        } else {
            // The largest unit has no upper limit and starts with two decimals: 5000 GB untrimmed
            // gives "5000.00 GB".
            v /= base;
            level = 2;
            decimals = 2;
        }
    }
    if (trim && IsNearlyIntegral(decimals, v))
        decimals = 0;

    QString number = fixed(v, decimals);
    // The point sits decimals + 1 places from the end: index 1 in "1.50", the text for 1536 bytes
    // in KiB.
    if (decimals > 0)
        number.replace(number.size() - decimals - 1, 1, separator);
    const char *unit = decimalUnits ? decimalUnitTexts[level] : binaryUnits[level];
    return number + u' ' + QLatin1String(unit);
}
