// Text form of byte counts, as shown for the free and total space of a volume.
#pragma once

#include <QChar>
#include <QString>
#include <QtGlobal>

// Size text with 1024-based units (KiB, MiB, GiB) or, with `decimalUnits`,
// 1000-based ones (kB, MB, GB). Counts below the base (negative ones too) are
// plain digits and " B". GiB/GB is the largest unit. `trim` drops the decimals
// of a nearly whole number. A null `decimalSeparator` takes the user's locale.
QString FormatSize(bool decimalUnits, bool trim, QChar decimalSeparator, qint64 bytes);

// True when `value` shown with `decimals` decimals would look whole:
// always for fewer than one decimal, never for more than two.
bool IsNearlyIntegral(int decimals, long double value);
