// Output pane cost: one refresh over a million entries, and one repaint with
// a thousand and with a million entries side by side (a repaint draws only
// the visible rows, so the two should cost the same). Runs offscreen.
#include "app/UnpackMain.h"
#include "util/InitProg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// What a file list of a large setup looks like, with the marked version
// entries at the top.
QStringList TypicalEntries(int count, int nonAsciiEvery = 50)
{
    QStringList entries;
    entries.reserve(count);
    entries << QStringLiteral("<0>Name:       <2>Fixture Big Setup") << QStringLiteral("<0>Version:    <2>1.2.3.4");
    // Every `nonAsciiEvery`th name is not plain ASCII (0: none).
    for (int i = entries.size(); i < count; ++i)
        entries << QStringLiteral("%1  2024.05.17 12:%2  {app}\\data\\folder%3\\%4%5.dat")
                       .arg(1000 + i * 7 % 900000, 10)
                       .arg(i % 60, 2, 10, QLatin1Char('0'))
                       .arg(i % 20)
                       .arg(nonAsciiEvery > 0 && i % nonAsciiEvery == 0 ? QStringLiteral("Grüße") : QStringLiteral("file"))
                       .arg(i, 7, 10, QLatin1Char('0'));
    return entries;
}

double MedianMs(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

double RefreshMs(TMainForm &form, const QStringList &entries, int runs)
{
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        form.ConsoleText = entries;
        QElapsedTimer timer;
        timer.start();
        form.RefreshOutputPane(i % 2 == 0);
        samples.push_back(timer.nsecsElapsed() / 1e6);
    }
    return MedianMs(samples);
}

// Average of one repaint, over `runs` grabs at positions spread over the list.
double RepaintMs(TMainForm &form, const QStringList &entries, int runs)
{
    form.ConsoleText = entries;
    form.RefreshOutputPane(false);
    std::vector<double> samples;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < runs; ++i) {
            form.sbVert->setValue(int(qint64(form.sbVert->maximum()) * i / runs));
            const QPixmap pixmap = form.pbShowText->grab();
            Q_UNUSED(pixmap);
        }
        samples.push_back(timer.nsecsElapsed() / 1e6 / runs);
    }
    return MedianMs(samples);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    QApplication app(argc, argv);
    SetProgramValuesForTest(dir.path() + u'/', QStringLiteral("crateview"));

    // A stand-in tool beside the program, so showing the window asks for
    // nothing but a setup file (that dialog closes by itself offscreen).
    QFile::copy(QStringLiteral("/bin/true"), dir.path() + QStringLiteral("/innounp"));

    TMainForm form{QStringList()};
    form.show();
    QApplication::processEvents();
    QApplication::processEvents();

    const QStringList small = TypicalEntries(1000);
    const QStringList large = TypicalEntries(1000000);

    const double refreshSmall = RefreshMs(form, small, 21);
    const double refreshLarge = RefreshMs(form, large, 7);
    const double refreshAscii = RefreshMs(form, TypicalEntries(1000000, 0), 7);
    std::printf("pane %d x %d px, %d visible rows\n", form.pbShowText->width(), form.pbShowText->height(),
                form.paShowText->VisibleLines);
    std::printf("RefreshOutputPane, 1,000 entries:     %8.3f ms\n", refreshSmall);
    std::printf("RefreshOutputPane, 1,000,000 entries: %8.3f ms (target <= 300 ms; 1 name in 50 non-ASCII)\n",
                refreshLarge);
    std::printf("RefreshOutputPane, 1,000,000 ASCII:   %8.3f ms\n", refreshAscii);

    // Interleaved, so a busy machine hits both sides alike.
    std::vector<double> small1, large1;
    for (int round = 0; round < 3; ++round) {
        small1.push_back(RepaintMs(form, small, 100));
        large1.push_back(RepaintMs(form, large, 100));
    }
    const double paintSmall = MedianMs(small1);
    const double paintLarge = MedianMs(large1);
    std::printf("repaint (grab), 1,000 entries:        %8.3f ms\n", paintSmall);
    std::printf("repaint (grab), 1,000,000 entries:    %8.3f ms\n", paintLarge);
    std::printf("repaint ratio 1,000,000 / 1,000:      %8.2f\n", paintLarge / paintSmall);
    return 0;
}
