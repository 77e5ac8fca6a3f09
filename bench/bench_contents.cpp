// The Contents window at scale, side by side with the plain listing in the
// output pane: 100,000 entries from the tool's output to a painted view
// (the JSON read, the tree built, the first paint), against the same
// entries as text lines through the pane; sorting 100,000 entries of one
// folder by each column, against a plain sort of their names; and one
// filter over all of them. Runs offscreen; medians of interleaved rounds.
#include "app/ContentsModel.h"
#include "app/UnpackMain.h"
#include "driver/OutputCollector.h"
#include "util/InitProg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Listing() builds its folders from this number: 100 x 10 folders of 100 files. Another value
// changes that shape, and some printed texts name the count themselves.
constexpr int Count = 100000;

// The tool's --json listing: in folders (100 x 10 x 100) or all in one.
QByteArray Listing(bool flat)
{
    QJsonArray entries;
    const QStringList components{QStringLiteral("main"), QStringLiteral("help"), QStringLiteral("plugins\\a"),
                                 QStringLiteral("extras")};
    for (int i = 0; i < Count; ++i) {
        // Entry 12345 becomes {app}\dir012\sub3\file012345.dat: i / 1000 picks the folder, i / 100
        // % 10 the sub-folder. The numbers are padded with zeros, so text order equals number
        // order.
        const QString path = flat ? QStringLiteral("{app}\\files\\file%1.dat").arg(i, 6, 10, QLatin1Char('0'))
                                  : QStringLiteral("{app}\\dir%1\\sub%2\\file%3.dat")
                                        .arg(i / 1000, 3, 10, QLatin1Char('0'))
                                        .arg(i / 100 % 10)
                                        .arg(i, 6, 10, QLatin1Char('0'));
        // A different text for each entry, in the length of a SHA-256 value. From entry 1 on the
        // product has at least eight hex digits, so eight copies fill the 64 characters.
        const QByteArray digest = QByteArray::number(qint64(i) * 2654435761LL, 16).repeated(8).left(64);
        // The values vary the sorting work. Sizes are distinct and jump about (entry 200 has
        // 583797), so their order is not that of the names. Times repeat every 168 entries, the
        // four component names are shared by 25,000 entries each, and one entry in ten has a
        // language, which leaves long runs of equal keys.
        entries.append(QJsonObject{
            {QStringLiteral("path"), path},
            {QStringLiteral("size"), qint64(i) * 7919 % 1000003},
            {QStringLiteral("time"), QStringLiteral("2026-12-%1T%2:37:04Z").arg(1 + i % 28, 2, 10, QLatin1Char('0')).arg(i % 24, 2, 10, QLatin1Char('0'))},
            {QStringLiteral("components"), QJsonArray{components.at(i % components.size())}},
            {QStringLiteral("tasks"), QJsonArray()},
            {QStringLiteral("languages"), i % 10 == 0 ? QJsonArray{QStringLiteral("german")} : QJsonArray()},
            {QStringLiteral("installedByDefault"), true},
            {QStringLiteral("location"), i},
            {QStringLiteral("checksum"), QJsonObject{{QStringLiteral("algorithm"), QStringLiteral("sha256")},
                                                      {QStringLiteral("value"), QString::fromLatin1(digest)}}},
        });
    }
    // Compact, so that no indentation adds to the bytes to be parsed.
    return QJsonDocument(QJsonObject{{QStringLiteral("schema"), 1}, {QStringLiteral("entries"), entries}})
        .toJson(QJsonDocument::Compact);
}

// The same entries as the tool's text listing prints them.
QByteArray TextListing(const TContentsListing &listing)
{
    QByteArray text;
    for (const TContentsEntry &entry : listing.Entries)
        text += QStringLiteral("%1  %2  %3\n")
                    .arg(entry.Size, 12)
                    .arg(entry.Time().toString(QStringLiteral("yyyy-MM-dd HH:mm")), entry.Path)
                    .toUtf8();
    return text;
}

// Takes a copy, so the caller's samples keep their order. There must be at least one; of five the
// third smallest is returned, of three the second.
double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

double Ms(const QElapsedTimer &timer)
{
    // Taken from nanoseconds to keep the fractions that whole milliseconds would lose.
    return timer.nsecsElapsed() / 1e6;
}

struct TShown {
    double read = 0, tree = 0, paint = 0, free = 0;
    // Leaves out `free`, which falls after the paint and is printed on its own line.
    double total() const { return read + tree + paint; }
};

// From the tool's bytes to a painted tree with its top folders open.
TShown ShowContents(const QByteArray &json, TContentsModel &model, TContentsProxyModel &proxy, TContentsView &view)
{
    TShown shown;
    QElapsedTimer timer;
    timer.start();
    // The timer runs on across this call and the move below it; restarting it after each step
    // keeps the phases apart.
    TContentsListing listing = ReadContentsListing(json);
    // As the window does: the parsed document is freed after the paint.
    std::shared_ptr<const QJsonDocument> document = std::move(listing.Document);
    shown.read = Ms(timer);
    timer.restart();
    model.SetListing(std::move(listing));
    shown.tree = Ms(timer);
    timer.restart();
    for (int row = 0; row < proxy.rowCount(); ++row)
        view.expand(proxy.index(row, 0));
    // grab() renders the widget at once, so the paint is measured without waiting for the event
    // loop.
    const QPixmap pixmap = view.grab();
    Q_UNUSED(pixmap);
    shown.paint = Ms(timer);
    timer.restart();
    // Timed apart: had the document stayed in the listing, its release could fall into one of the
    // other phases.
    document.reset();
    shown.free = Ms(timer);
    return shown;
}

// The same entries as text through the pane, as "File list" shows them.
double ShowPlain(const QByteArray &text, TMainForm &form)
{
    QElapsedTimer timer;
    timer.start();
    // The collector is given `lines` to fill, so they are moved into the form only after Finish().
    QStringList lines;
    TOutputCollector collector(lines);
    collector.AddBytes(text);
    collector.Finish();
    form.ConsoleText = std::move(lines);
    form.RefreshOutputPane(false);
    const QPixmap pixmap = form.pbShowText->grab();
    Q_UNUSED(pixmap);
    return Ms(timer);
}

} // namespace

int main(int argc, char **argv)
{
    // A platform that is already set is kept, so the run can also be watched on a real screen. The
    // variable must be set before QApplication is created, which reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before the application and the form, so it is destroyed after them and the folder
    // exists as long as they do. HOME and the configuration folder point into it, which keeps the
    // user's own settings out of the measurement.
    QTemporaryDir dir;
    qputenv("HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    QApplication app(argc, argv);
    SetProgramValuesForTest(dir.path() + u'/', QStringLiteral("crateview"));
    // Puts a program named innounp into the folder given above, one that does nothing and exits
    // successfully.
    QFile::copy(QStringLiteral("/bin/true"), dir.path() + QStringLiteral("/innounp"));
    TMainForm form{QStringList()};
    form.show();
    // Lets the first showing of the window finish before anything is timed.
    QApplication::processEvents();

    const QByteArray tree = Listing(false);
    const QByteArray flat = Listing(true);
    // Made from the same JSON, so both sides show the same entries.
    const QByteArray text = TextListing(ReadContentsListing(tree));
    std::printf("%d entries: JSON %.1f MB, text listing %.1f MB\n", Count, tree.size() / 1e6, text.size() / 1e6);
    {
        std::vector<double> parse;
        // Parsing alone shows how much of the read phase is Qt's JSON parser and how much is the
        // building of entries.
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer timer;
            timer.start();
            const QJsonDocument document = QJsonDocument::fromJson(tree);
            parse.push_back(Ms(timer));
        }
        std::printf("  of which QJsonDocument::fromJson alone %8.1f ms\n", Median(parse));
    }

    TContentsModel model;
    TContentsProxyModel proxy;
    proxy.setSourceModel(&model);
    TContentsView view;
    view.setModel(&proxy);
    view.resize(980, 600);
    // Size and sorting are set once before the rounds, so that all of them run under the same
    // conditions.
    view.sortByColumn(TContentsModel::colName, Qt::AscendingOrder);
    view.show();
    QApplication::processEvents();

    // Shown: contents and plain listing interleaved.
    std::vector<double> read, build, paint, total, plain, freed;
    for (int round = 0; round < 5; ++round) {
        // Emptied outside the timers, so a round does not pay for clearing away the one before.
        model.Clear();
        QApplication::processEvents();
        const TShown shown = ShowContents(tree, model, proxy, view);
        read.push_back(shown.read);
        build.push_back(shown.tree);
        paint.push_back(shown.paint);
        total.push_back(shown.total());
        freed.push_back(shown.free);
        // Measured in the same round as the Contents window, so a change in the machine's load
        // affects both sides.
        plain.push_back(ShowPlain(text, form));
    }
    std::printf("\nfrom the tool's output to a painted view (100 x 10 folders of 100 files), median of 5:\n");
    std::printf("  JSON read into entries      %8.1f ms\n", Median(read));
    std::printf("  tree built (model reset)    %8.1f ms\n", Median(build));
    std::printf("  top folders open, painted   %8.1f ms\n", Median(paint));
    // The median of the rounds' totals, which need not equal the sum of the three medians above.
    std::printf("  Contents window, in all     %8.1f ms (target < 1000 ms)\n", Median(total));
    std::printf("  (then the parsed document freed %8.1f ms)\n", Median(freed));
    std::printf("  plain listing in the pane   %8.1f ms (text lines split, decoded, refreshed, painted)\n", Median(plain));
    // Above 1 the Contents window is the slower of the two.
    std::printf("  ratio Contents / plain      %8.2f\n", Median(total) / Median(plain));

    // Sorting one folder of 100,000, by each column, against a plain sort of the names.
    model.SetListing(ReadContentsListing(flat));
    view.expandAll();
    QApplication::processEvents();
    QStringList names;
    // Keeps what follows the last backslash: {app}\files\file000042.dat gives file000042.dat.
    for (const TContentsEntry &entry : model.Entries())
        names << entry.Path.section(u'\\', -1);
    std::printf("\nsorting 100,000 entries of one folder, median of 5 (target <= 200 ms):\n");
    std::vector<double> baseline;
    for (int round = 0; round < 5; ++round) {
        QStringList copy = names;
        // All rounds sort the same reversed copy; making it lies outside the timer.
        std::reverse(copy.begin(), copy.end());
        QElapsedTimer timer;
        timer.start();
        std::sort(copy.begin(), copy.end(), [](const QString &a, const QString &b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        baseline.push_back(Ms(timer));
    }
    const double plainSort = Median(baseline);
    std::printf("  std::sort of the names (case folded)  %8.1f ms\n", plainSort);
    const struct {
        int column;
        Qt::SortOrder order;
        const char *name;
    } sorts[] = {
        {TContentsModel::colName, Qt::DescendingOrder, "Name, descending"},
        {TContentsModel::colName, Qt::AscendingOrder, "Name"},
        {TContentsModel::colSize, Qt::AscendingOrder, "Size"},
        {TContentsModel::colModified, Qt::AscendingOrder, "Modified"},
        {TContentsModel::colComponents, Qt::AscendingOrder, "Components"},
        {TContentsModel::colLanguages, Qt::DescendingOrder, "Languages, descending"},
    };
    // First: the column's order worked out (a fresh listing, unsorted
    // before); again: the same column once more from another order.
    const TContentsListing flatListing = ReadContentsListing(flat);
    for (const auto &sort : sorts) {
        std::vector<double> first, again;
        for (int round = 0; round < 5; ++round) {
            // Column -1 drops the sorting, so the new listing arrives unsorted. The listing is set
            // anew from the one parsed above, and pending events are handled, before the timer
            // starts.
            proxy.sort(-1);
            model.SetListing(flatListing);
            view.expandAll();
            QApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            proxy.sort(sort.column, sort.order);
            first.push_back(Ms(timer));
            // Without this the second call would ask for the order already in place and measure
            // nothing.
            proxy.sort(-1);
            timer.restart();
            proxy.sort(sort.column, sort.order);
            again.push_back(Ms(timer));
        }
        std::printf("  %-22s first %7.1f ms (%.2f x the plain sort), again %7.1f ms\n", sort.name, Median(first),
                    Median(first) / plainSort, Median(again));
    }

    std::vector<double> filters;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        // The two texts alternate, so a round does not repeat the filter of the one before.
        // "file0123" occurs in the names of the 100 files from 012300 to 012399. Only this call is
        // timed, not the repaint after it.
        proxy.SetFilterText(round % 2 ? QStringLiteral("file0123") : QStringLiteral("german 99"));
        filters.push_back(Ms(timer));
    }
    std::printf("\nfilter over 100,000 entries, one keystroke:  %8.1f ms\n", Median(filters));
    return 0;
}
