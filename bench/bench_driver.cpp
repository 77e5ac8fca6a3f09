// Benchmarks of the unpack tool driver, compared side by side in one run:
//  - the runner end to end on 100 MB of UTF-8 lines against cat of the same
//    file into /dev/null, with the process's peak memory;
//  - decoding and splitting alone;
//  - StripMarkers and the markup scan over 1,000,000 typical entries.
// Run: nice -n 19 build/bench/bench_driver [megabytes]
#include "driver/OutputCollector.h"
#include "driver/OutputText.h"
#include "driver/UnpackRunner.h"
#include "util/StringUtils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>
#include <time.h>

namespace {

// The kernel's high-water mark for this process, in KiB on Linux. It does not fall when memory is
// freed, so a reading covers everything done before it; child processes are not counted.
long PeakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Takes a copy because it sorts. With three samples, index 3 / 2 = 1 is the middle one, so a
// single slow round does not shift the result. The vector must not be empty.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Lines of the kind a file list prints, some with non-ASCII letters.
QByteArray MakeLines(qint64 bytes)
{
    // Whole lines are appended until the size is reached, so the result ends in a line break and
    // exceeds the request by less than one line; the 200 extra bytes reserved cover that.
    QByteArray out;
    out.reserve(bytes + 200);
    const char *names[] = {"{app}\\doc\\user guide.txt", "{app}\\Grüße.txt", "{app}\\bin\\tool.exe",
                           "{tmp}\\€uro\\data.bin", "{app}\\lang\\français.ini"};
    for (qint64 i = 0; out.size() < bytes; ++i) {
        // Varied but repeatable sizes: i = 0 gives 1000, i = 1 gives 8919, and the remainder keeps
        // them below 901000.
        out += QByteArray::number(1000 + (i * 7919) % 900000).rightJustified(10, ' ');
        out += "  2024.05.17 12:34  ";
        out += names[i % 5];
        out += "\r\n";
    }
    return out;
}

// CPU time of this thread: on a shared machine wall time also counts the
// time other processes had the core.
double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double Seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100;
    // Decimal megabytes, the same unit as the rates printed below: 100 becomes 100,000,000 bytes.
    const qint64 size = megabytes * 1000 * 1000;
    const QString writer = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_writer");
    const int rounds = 3;

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lines.txt"));
    qint64 lineCount = 0;
    {
        // The enclosing block closes the file, and so flushes it, before cat and the writer open
        // it.
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        // Pieces of about 4 MB keep the whole input out of memory, which would raise the peak
        // before the runner is measured. A piece ends at a line break, so the counts per piece add
        // up to the file's line count.
        for (qint64 written = 0; written < size;) {
            const QByteArray piece = MakeLines(std::min<qint64>(size - written, 4 * 1000 * 1000));
            out.write(piece);
            written += piece.size();
            lineCount += piece.count('\n');
        }
    }
    std::printf("input: %.1f MB, %lld lines\n", double(QFile(file).size()) / 1e6, (long long)lineCount);

    // cat into /dev/null, and the runner end to end, interleaved
    std::vector<double> cat;
    std::vector<double> runner;
    const long startPeak = PeakKiB();
    long runnerPeak = 0;
    for (int r = 0; r < rounds; ++r) {
        // cat writes straight to the null device, so no pipe into this process slows it. The time
        // includes starting cat, as the runner's time includes starting the writer.
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        process.start(QStringLiteral("cat"), {file});
        process.waitForFinished(-1);
        cat.push_back(Seconds(t));

        QStringList list;
        TToolRun run;
        // bench_writer opens its last argument, so the file name has to reach it behind the
        // program path.
        run.Args = QuoteIfBlank(writer);
        run.FileFilter = QuoteIfBlank(file);
        TRunnerServices services;
        services.Confirm = [](const QString &) { return true; };
        t.restart();
        RunUnpackTool(list, run, TRunnerConfig(), services);
        runner.push_back(Seconds(t));
        runnerPeak = std::max(runnerPeak, PeakKiB());
        // The runner must deliver one entry more than the file has lines; any other count means
        // lines were lost or split, and the timing would be worthless.
        if (list.size() != lineCount + 1)
            return 1;
    }
    QByteArray lines;
    {
        // Loaded after the runner's rounds, so that these bytes do not count in runnerPeak.
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return 1;
        lines = in.readAll();
    }
    // decode + split alone, in 64 KiB reads as from the pipe
    std::vector<double> decode;
    std::vector<double> decodeCpu;
    for (int r = 0; r < rounds; ++r) {
        QStringList list;
        QElapsedTimer t;
        t.start();
        const double cpu0 = ThreadCpuSeconds();
        TOutputCollector collector(list);
        // Cuts fall at fixed offsets, in the middle of a line or even of a UTF-8 letter, so the
        // collector has to carry the rest over to the next call. The last read is shorter: 100,000
        // bytes give 65,536 and 34,464.
        for (qint64 at = 0; at < lines.size(); at += 65536)
            collector.AddBytes(QByteArrayView(lines).sliced(at, std::min<qint64>(65536, lines.size() - at)));
        collector.Finish();
        decode.push_back(Seconds(t));
        decodeCpu.push_back(ThreadCpuSeconds() - cpu0);
        if (list.size() != lineCount)
            return 1;
    }

    const double mb = double(size) / 1e6;
    std::printf("cat > /dev/null      : %7.3f s  %8.1f MB/s\n", Median(cat), mb / Median(cat));
    std::printf("runner end to end    : %7.3f s  %8.1f MB/s  (%.2f x cat)\n", Median(runner), mb / Median(runner),
                Median(runner) / Median(cat));
    std::printf("decode + split only  : %7.3f s  %8.1f MB/s  (CPU %.3f s, %.1f MB/s)\n", Median(decode),
                mb / Median(decode), Median(decodeCpu), mb / Median(decodeCpu));
    std::printf("peak memory          : %ld MiB (before the runs %ld MiB; list of %lld entries held)\n",
                runnerPeak / 1024, startPeak / 1024, (long long)lineCount);

    // markup over a million entries
    QStringList entries;
    entries.reserve(1000000);
    for (int i = 0; entries.size() < 1000000; ++i) {
        switch (i % 10) {
        case 0:
            entries.append(FormatInfoLine(QStringLiteral("Version: "), QStringLiteral("1.2.3.%1").arg(i)));
            break;
        case 1:
            entries.append(QStringLiteral("<0>*** Extract files from setup ..."));
            break;
        case 2:
            entries.append(QStringLiteral("Destination directory: <2>\"/home/me/out dir/%1\"").arg(i));
            break;
        case 3:
            entries.append(QStringLiteral("Compression used: <b>lzma2/max</b> (%1)").arg(i));
            break;
        default:
            entries.append(QStringLiteral("%1  2024.05.17 12:34  {app}\\doc\\user guide %2.txt").arg(i * 7, 10).arg(i));
            break;
        }
    }
    std::vector<double> strip;
    std::vector<double> scan;
    // Sums up the results and is printed at the end, so the compiler cannot drop the measured
    // calls as unused.
    qint64 checksum = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        for (const QString &entry : entries)
            checksum += StripMarkers(entry).size();
        strip.push_back(Seconds(t));
        t.restart();
        for (const QString &entry : entries) {
            ScanMarkup(entry, [&](const TMarkupPiece &piece) { checksum += piece.text.size() + piece.colour; });
        }
        scan.push_back(Seconds(t));
    }
    // Seconds for 1e6 entries times 1e3 are nanoseconds per entry: 0.05 s is 50 ns.
    std::printf("StripMarkers 1e6     : %7.3f s  %6.0f ns/entry\n", Median(strip), Median(strip) * 1e3);
    std::printf("ScanMarkup 1e6       : %7.3f s  %6.0f ns/entry  (%.2f x StripMarkers)\n", Median(scan),
                Median(scan) * 1e3, Median(scan) / Median(strip));
    std::printf("(checksum %lld)\n", (long long)checksum);
    return 0;
}
