// Loading cost against input size: prints how much longer a ten times larger
// file takes, side by side in one run. Linear loading gives about 10.
//   cmake --build build --target bench_inifile && build/tests/settings/bench_inifile
#include "settings/IniFileUtils.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

double LoadMs(const QString &fileName)
{
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        TMemIniFile ini(fileName);
        best = qMin(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

void Compare(const QTemporaryDir &dir, const char *what, const std::function<QByteArray(int)> &make, int small)
{
    double ms[2];
    for (int i = 0; i < 2; ++i) {
        const QString name = dir.filePath(QString("bench%1.ini").arg(i));
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(make(i == 0 ? small : small * 10));
        file.close();
        ms[i] = LoadMs(name);
    }
    std::printf("%-28s %9.1f ms -> %9.1f ms for 10x the size: ratio %.1f\n", what, ms[0], ms[1], ms[1] / ms[0]);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    Compare(dir, "distinct sections", [](int n) {
        QByteArray text;
        for (int i = 0; i < n; ++i)
            text += "[Section" + QByteArray::number(i) + "]\r\nk=v\r\n";
        return text;
    }, 20000);
    Compare(dir, "one repeated section", [](int n) {
        QByteArray text;
        for (int i = 0; i < n; ++i)
            text += "[Same]\r\nk=" + QByteArray::number(i) + "\r\n";
        return text;
    }, 20000);
    Compare(dir, "entries in one section", [](int n) {
        QByteArray text = "[S]\r\n";
        for (int i = 0; i < n; ++i)
            text += "Name" + QByteArray::number(i) + "=value\r\n";
        return text;
    }, 20000);
    Compare(dir, "one long line", [](int n) { return "[S]\r\nk=" + QByteArray(n, 'a') + "\r\n"; }, 10000000);

    // Large buffers come fresh from the system, and touching new pages can
    // cost far more than the work done in them (notably in VMs). This row
    // does nothing but that, for the memory the long line needs (file bytes,
    // decoded text, value: about 5 bytes per input byte), as the yardstick.
    double ms[2];
    for (int i = 0; i < 2; ++i) {
        const qsizetype size = qsizetype(i == 0 ? 10000000 : 100000000) * 5;
        double best = 1e300;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer timer;
            timer.start();
            QByteArray fresh(size, '\1');
            best = qMin(best, timer.nsecsElapsed() / 1e6);
        }
        ms[i] = best;
    }
    std::printf("%-28s %9.1f ms -> %9.1f ms for 10x the size: ratio %.1f\n", "(fresh memory, same amount)", ms[0],
                ms[1], ms[1] / ms[0]);
    return 0;
}
