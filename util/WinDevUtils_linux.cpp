#include "util/WinDevUtils.h"

#include <QFile>

bool IsUsbDrive(const QString &path)
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly)) {
        table.setFileName(QStringLiteral("/proc/mounts"));
        if (!table.open(QIODevice::ReadOnly))
            return false;
    }
    // Files in /proc report size 0; readAll reads to the end regardless.
    const QString text = QString::fromUtf8(table.readAll());
    return IsUsbDriveAt(path, text, QStringLiteral("/sys"));
}
