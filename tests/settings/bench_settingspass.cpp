// Start-up and close of the main window's settings with a 50 MB settings
// file (many history sections), the way it was done before (each of the
// window's values and the three histories opening the file on their own:
// four reads, four writes) against one shared in-memory file (one read, one
// write). Side by side in one run, interleaved, medians and ratios; plus the
// reads and writes each way makes, and that both leave the same bytes.
//   cmake --build build --target bench_settingspass && build/tests/settings/bench_settingspass [MB]
#include "settings/IniFileUtils.h"
#include "settings/ListUtils.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString Config = QStringLiteral("Config");

struct Histories {
    QStringList filters, files, dirs;
};

QByteArray Utf16(const QString &text)
{
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes;
}

// Sections of other programs' histories, then the window's own.
QByteArray MakeFile(qint64 megabytes)
{
    QString text;
    text.reserve(megabytes * 1024 * 1024 / 2 + 4096);
    for (int s = 0; text.size() * 2 < megabytes * 1024 * 1024; ++s) {
        text += QStringLiteral("[History%1]\r\n").arg(s);
        for (int i = 0; i < 20; ++i)
            text += QStringLiteral("Name%1=/home/user/Downloads/setups/some-program-%2-%1/setup.exe\r\n").arg(i).arg(s);
        text += QStringLiteral("\r\n");
    }
    text += QStringLiteral("[Config]\r\nLeft=10\r\nTop=20\r\nWidth=671\r\nHeight=461\r\nUnpacker=/opt/cv/innounp\r\n\r\n"
                           "[Filter]\r\nHistory0=*.txt\r\n\r\n[Files]\r\nName0=/tmp/a.exe\r\n\r\n"
                           "[Directories]\r\nName0=/tmp/out\r\n\r\n");
    return Utf16(text);
}

void ReadConfig(const TMemIniFile &ini)
{
    volatile int sink = ini.ReadInteger(Config, QStringLiteral("Left"), 0) + ini.ReadInteger(Config, QStringLiteral("Top"), 0)
        + ini.ReadInteger(Config, QStringLiteral("Width"), 0) + ini.ReadInteger(Config, QStringLiteral("Height"), 0);
    (void)sink;
}

void WriteConfig(TMemIniFile &ini)
{
    ini.WriteInteger(Config, QStringLiteral("Left"), 11);
    ini.WriteInteger(Config, QStringLiteral("Top"), 21);
    ini.WriteInteger(Config, QStringLiteral("Width"), 671);
    ini.WriteInteger(Config, QStringLiteral("Height"), 461);
    ini.WriteString(Config, QStringLiteral("Unpacker"), QStringLiteral("/opt/cv/innounp"));
}

// As the window did it before: every step on the file by name.
void StartBefore(const QString &name, Histories &h)
{
    {
        const TUnicodeIniFile ini(name, iaRead);
        ReadConfig(ini);
    }
    LoadHistory(name, QStringLiteral("Filter"), QString(), h.filters, 20, false);
    LoadHistory(name, QStringLiteral("Files"), QStringLiteral("Name"), h.files, 20, false);
    LoadHistory(name, QStringLiteral("Directories"), QStringLiteral("Name"), h.dirs, 20, false);
}

void CloseBefore(const QString &name, const Histories &h)
{
    {
        TUnicodeIniFile ini(name, iaWrite);
        WriteConfig(ini);
        ini.Commit();
    }
    SaveHistory(name, QStringLiteral("Filter"), QString(), true, h.filters, 20, false);
    SaveHistory(name, QStringLiteral("Files"), QStringLiteral("Name"), true, h.files, 20, false);
    SaveHistory(name, QStringLiteral("Directories"), QStringLiteral("Name"), true, h.dirs, 20, false);
}

// As the window does it now: one file in memory from start to close.
std::unique_ptr<TUnicodeIniFile> StartAfter(const QString &name, Histories &h)
{
    auto ini = std::make_unique<TUnicodeIniFile>(name, iaRead);
    ReadConfig(*ini);
    LoadHistory(*ini, QStringLiteral("Filter"), QString(), h.filters, 20, false);
    LoadHistory(*ini, QStringLiteral("Files"), QStringLiteral("Name"), h.files, 20, false);
    LoadHistory(*ini, QStringLiteral("Directories"), QStringLiteral("Name"), h.dirs, 20, false);
    return ini;
}

void CloseAfter(TUnicodeIniFile &ini, const Histories &h)
{
    ini.PrepareForWrite();
    WriteConfig(ini);
    SaveHistory(ini, QStringLiteral("Filter"), QString(), true, h.filters, 20, false);
    SaveHistory(ini, QStringLiteral("Files"), QStringLiteral("Name"), true, h.files, 20, false);
    SaveHistory(ini, QStringLiteral("Directories"), QStringLiteral("Name"), true, h.dirs, 20, false);
    ini.Commit();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool Put(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray Get(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char *argv[])
{
    const qint64 megabytes = argc > 1 ? std::atoll(argv[1]) : 50;
    QTemporaryDir dir;
    const QString before = dir.filePath(QStringLiteral("before.ini"));
    const QString after = dir.filePath(QStringLiteral("after.ini"));
    const QByteArray content = MakeFile(megabytes);
    std::printf("settings file: %.1f MB\n", content.size() / 1048576.0);

    int reads = 0, writes = 0;
    SetIniFileObserver([&](TIniFileAccess access, const QString &) { ++(access == TIniFileAccess::Read ? reads : writes); });
    std::vector<double> startBefore, closeBefore, startAfter, closeAfter;
    // Reads and writes during start-up and during close, each way.
    int before_[4] = {}, after_[4] = {};
    bool same = true;
    for (int round = 0; round < 5; ++round) {
        if (!Put(before, content) || !Put(after, content))
            return 1;
        QElapsedTimer timer;
        Histories hb, ha;

        reads = writes = 0;
        timer.start();
        StartBefore(before, hb);
        startBefore.push_back(timer.nsecsElapsed() / 1e6);
        before_[0] = reads, before_[1] = writes, reads = writes = 0;
        timer.start();
        CloseBefore(before, hb);
        closeBefore.push_back(timer.nsecsElapsed() / 1e6);
        before_[2] = reads, before_[3] = writes, reads = writes = 0;

        timer.start();
        auto ini = StartAfter(after, ha);
        startAfter.push_back(timer.nsecsElapsed() / 1e6);
        after_[0] = reads, after_[1] = writes, reads = writes = 0;
        timer.start();
        CloseAfter(*ini, ha);
        closeAfter.push_back(timer.nsecsElapsed() / 1e6);
        ini.reset();
        after_[2] = reads, after_[3] = writes;
        same = same && Get(before) == Get(after);
    }
    // One write of the file alone, as the yardstick for the close.
    std::vector<double> oneWrite;
    for (int round = 0; round < 5; ++round) {
        TMemIniFile ini(after);
        QElapsedTimer timer;
        timer.start();
        ini.UpdateFile();
        oneWrite.push_back(timer.nsecsElapsed() / 1e6);
    }

    const double sb = Median(startBefore), sa = Median(startAfter), cb = Median(closeBefore), ca = Median(closeAfter);
    const double w = Median(oneWrite);
    std::printf("          before: ms (reads, writes)   after: ms (reads, writes)   after/before\n");
    std::printf("start-up %10.0f ms (%d, %d) %15.0f ms (%d, %d) %17.2f\n", sb, before_[0], before_[1], sa, after_[0],
                after_[1], sa / sb);
    std::printf("close    %10.0f ms (%d, %d) %15.0f ms (%d, %d) %17.2f\n", cb, before_[2], before_[3], ca, after_[2],
                after_[3], ca / cb);
    std::printf("one write of the file alone: %.0f ms; close after / one write: %.2f\n", w, ca / w);
    std::printf("same bytes written both ways: %s\n", same ? "yes" : "NO");
    return same ? 0 : 1;
}
