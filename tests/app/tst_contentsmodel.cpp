// The Contents window's model and proxy on the tool's listings of the fixture
// installers: a consistent tree (QAbstractItemModelTester), sorting by every
// column with folders first, the filter by name, component, task and
// language words, and a selection turned into the exact list of entries.
#include "app/ContentsModel.h"
#include "contents/EntryList.h"

#include "ContentsFixtures.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QtTest>

#include <ctime>

namespace {

TContentsListing Listing(const QString &script, const QString &version)
{
    return ReadContentsListing(FixtureListing(script, version));
}

QStringList ChildNames(const QAbstractItemModel &model, const QModelIndex &parent)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row)
        names << model.index(row, 0, parent).data().toString();
    return names;
}

// The paths of every file the proxy shows, sorted.
QStringList ShownFiles(const TContentsProxyModel &proxy, const TContentsModel &model, const QModelIndex &parent = {})
{
    QStringList files;
    for (int row = 0; row < proxy.rowCount(parent); ++row) {
        const QModelIndex child = proxy.index(row, 0, parent);
        const int node = model.NodeOf(proxy.mapToSource(child));
        if (model.Tree().IsFolder(node))
            files << ShownFiles(proxy, model, child);
        else
            files << model.EntryOf(node)->Path;
    }
    files.sort();
    return files;
}

} // namespace

class TestContentsModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void consistentTree();
    void columns();
    void sorting_data();
    void sorting();
    void filter_data();
    void filter();
    void selectionToExactList();
};

void TestContentsModel::consistentTree()
{
    TContentsModel model;
    TContentsProxyModel proxy;
    proxy.setSourceModel(&model);
    QAbstractItemModelTester modelTester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.sort(TContentsModel::colName);
    model.SetListing(Listing(QStringLiteral("features"), QStringLiteral("6.6.1")));
    proxy.SetFilterText(QStringLiteral("plugins"));
    proxy.sort(TContentsModel::colSize, Qt::DescendingOrder);
    proxy.SetFilterText(QString());
    // Two thousand files in twenty folders, where the full set is at hand.
    if (HaveFixture(FixtureSetupFile(QStringLiteral("manyfiles"), QStringLiteral("6.2.0")))) {
        model.SetListing(Listing(QStringLiteral("manyfiles"), QStringLiteral("6.2.0")));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.rowCount(FindPath(&model, QStringLiteral("{app}"))), 20);
        QCOMPARE(model.rowCount(FindPath(&model, QStringLiteral("{app}\\dir07"))), 100);
    } else {
        model.SetListing(Listing(QStringLiteral("basic"), QStringLiteral("6.3.1")));
        QVERIFY(model.rowCount() > 0);
    }
    model.Clear();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(proxy.ShownFiles(), 0);
}

void TestContentsModel::columns()
{
    TContentsModel model;
    model.SetListing(Listing(QStringLiteral("features"), QStringLiteral("6.6.1")));
    const QModelIndex dll = FindPath(&model, QStringLiteral("{app}\\plugins\\plugin-a.dll"));
    QVERIFY(dll.isValid());
    auto cell = [&](int column) { return dll.sibling(dll.row(), column).data().toString(); };
    QCOMPARE(cell(TContentsModel::colName), QStringLiteral("plugin-a.dll"));
    QCOMPARE(cell(TContentsModel::colComponents), QStringLiteral("plugins\\a"));
    QCOMPARE(cell(TContentsModel::colTasks), QString());
    // In local time, as a file manager shows the extracted file; the tool gives UTC.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "XYZ-3");
    tzset();
    const QDateTime stored = model.EntryOf(model.NodeOf(dll))->Time();
    QCOMPARE(stored.date().year(), 2026);
    QCOMPARE(cell(TContentsModel::colModified), stored.addSecs(3 * 3600).toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
    tzset();
    QCOMPARE(dll.sibling(dll.row(), TContentsModel::colSize).data(Qt::ToolTipRole).toString(),
             QStringLiteral("%1 bytes").arg(QLocale().toString(10000)));
    QCOMPARE(dll.data(Qt::ToolTipRole).toString(), QStringLiteral("{app}\\plugins\\plugin-a.dll"));
    QVERIFY(!dll.data(Qt::DecorationRole).value<QIcon>().isNull());
    const QModelIndex plugins = FindPath(&model, QStringLiteral("{app}\\plugins"));
    QCOMPARE(plugins.sibling(plugins.row(), TContentsModel::colSize).data(Qt::ToolTipRole).toString(),
             QStringLiteral("%1 bytes").arg(QLocale().toString(22000)));
    QVERIFY(model.flags(dll) & Qt::ItemNeverHasChildren);
    QVERIFY(!(model.flags(plugins) & Qt::ItemNeverHasChildren));
    QCOMPARE(model.headerData(TContentsModel::colLanguages, Qt::Horizontal).toString(), QStringLiteral("Languages"));
    SKIP_WITHOUT_FIXTURE(FixtureSetupFile(QStringLiteral("multilang"), QStringLiteral("6.6.1")));

    model.SetListing(Listing(QStringLiteral("multilang"), QStringLiteral("6.6.1")));
    const QModelIndex german = FindPath(&model, QStringLiteral("{app}\\nur-deutsch.txt"));
    QCOMPARE(german.sibling(german.row(), TContentsModel::colLanguages).data().toString(), QStringLiteral("de"));
}

void TestContentsModel::sorting_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("names");
    // {app} of features: folders extras (8,000 bytes), help (30,000),
    // plugins (22,000), and main.exe (20,021).
    const QString app = QStringLiteral("{app}");
    QTest::newRow("name") << int(TContentsModel::colName) << Qt::AscendingOrder << app
                          << QStringList{"extras", "help", "plugins", "main.exe"};
    QTest::newRow("name, descending: folders still first")
        << int(TContentsModel::colName) << Qt::DescendingOrder << app << QStringList{"plugins", "help", "extras", "main.exe"};
    QTest::newRow("size: folders by their sum") << int(TContentsModel::colSize) << Qt::AscendingOrder << app
                                                << QStringList{"extras", "plugins", "help", "main.exe"};
    QTest::newRow("size, descending") << int(TContentsModel::colSize) << Qt::DescendingOrder << app
                                      << QStringList{"help", "plugins", "extras", "main.exe"};
    QTest::newRow("components of folders: by name") << int(TContentsModel::colComponents) << Qt::AscendingOrder << app
                                                    << QStringList{"extras", "help", "plugins", "main.exe"};
    QTest::newRow("the top") << int(TContentsModel::colName) << Qt::AscendingOrder << QString()
                             << QStringList{"embedded", "{app}"};
    // The inline listing below.
    QTest::newRow("modified") << int(TContentsModel::colModified) << Qt::AscendingOrder << QStringLiteral("{tmp}")
                              << QStringList{"sub", "c.txt", "a.txt", "B.txt", "b.txt"};
    QTest::newRow("modified, descending") << int(TContentsModel::colModified) << Qt::DescendingOrder << QStringLiteral("{tmp}")
                                          << QStringList{"sub", "b.txt", "B.txt", "a.txt", "c.txt"};
    QTest::newRow("components, ties by name") << int(TContentsModel::colComponents) << Qt::AscendingOrder
                                              << QStringLiteral("{tmp}") << QStringList{"sub", "c.txt", "b.txt", "a.txt", "B.txt"};
    QTest::newRow("tasks") << int(TContentsModel::colTasks) << Qt::AscendingOrder << QStringLiteral("{tmp}")
                           << QStringList{"sub", "a.txt", "B.txt", "c.txt", "b.txt"};
    QTest::newRow("languages, descending") << int(TContentsModel::colLanguages) << Qt::DescendingOrder
                                           << QStringLiteral("{tmp}") << QStringList{"sub", "c.txt", "b.txt", "B.txt", "a.txt"};
    QTest::newRow("name: letter case folded, then kept apart") << int(TContentsModel::colName) << Qt::AscendingOrder
                                                               << QStringLiteral("{tmp}")
                                                               << QStringList{"sub", "a.txt", "B.txt", "b.txt", "c.txt"};
}

void TestContentsModel::sorting()
{
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QString, folder);
    QFETCH(QStringList, names);
    TContentsModel model;
    if (folder == QLatin1String("{tmp}")) {
        const QByteArray entries = R"([
            {"path":"{tmp}\\a.txt","size":1,"time":"2026-01-02T00:00:00Z","components":["main"],"tasks":[],"languages":["de"]},
            {"path":"{tmp}\\b.txt","size":2,"time":"2026-01-04T00:00:00Z","components":["extra"],"tasks":["z"],"languages":["en"]},
            {"path":"{tmp}\\c.txt","size":3,"time":"2026-01-01T00:00:00Z","components":["Extra"],"tasks":["y"],"languages":["fr"]},
            {"path":"{tmp}\\B.txt","size":4,"time":"2026-01-03T00:00:00Z","components":["main"],"tasks":[],"languages":["en"]},
            {"path":"{tmp}\\sub\\d.txt","size":5}])";
        model.SetListing(ReadContentsListing(R"({"schema":1,"entries":)" + entries + "}"));
        QCOMPARE(model.Listing().Problem, QString());
    } else {
        model.SetListing(Listing(QStringLiteral("features"), QStringLiteral("6.6.1")));
    }
    TContentsProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.sort(column, order);
    const QModelIndex parent = folder.isEmpty() ? QModelIndex() : FindPath(&proxy, folder);
    QCOMPARE(ChildNames(proxy, parent), names);
}

void TestContentsModel::filter_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("files");
    const QString features = QStringLiteral("features");
    QTest::newRow("component") << features << QStringLiteral("plugins")
                               << QStringList{"{app}\\plugins\\plugin-a.dll", "{app}\\plugins\\plugin-b.dll"};
    QTest::newRow("any letter case") << features << QStringLiteral("PLUGIN-A") << QStringList{"{app}\\plugins\\plugin-a.dll"};
    QTest::newRow("name in any folder") << features << QStringLiteral("dll")
                                        << QStringList{"embedded\\isunzlib.dll", "{app}\\plugins\\plugin-a.dll",
                                                       "{app}\\plugins\\plugin-b.dll"};
    QTest::newRow("every word") << features << QStringLiteral("dll plugins")
                                << QStringList{"{app}\\plugins\\plugin-a.dll", "{app}\\plugins\\plugin-b.dll"};
    QTest::newRow("a folder's word shows all below") << features << QStringLiteral("extras")
                                                     << QStringList{"{app}\\extras\\sample.dat"};
    QTest::newRow("the script lives in embedded") << features << QStringLiteral("embedded script")
                                                  << QStringList{"install_script.iss"};
    QTest::newRow("nothing") << features << QStringLiteral("nosuchthing") << QStringList{};
    QTest::newRow("blanks only: everything") << features << QStringLiteral("   ") << QStringList{};
    QTest::newRow("language") << QStringLiteral("multilang") << QStringLiteral("en")
                              << QStringList{"embedded\\en.isl", "{app}\\english-only.txt"};
    QTest::newRow("a hundred in one folder") << QStringLiteral("manyfiles") << QStringLiteral("dir05") << QStringList{};
    QTest::newRow("folder and name") << QStringLiteral("manyfiles") << QStringLiteral("dir05 0512")
                                     << QStringList{"{app}\\dir05\\file0512.txt"};
    QTest::newRow("conditions only") << QStringLiteral("{inline}") << QStringLiteral("german core desktop")
                                     << QStringList{"{app}\\x.txt"};
    QTest::newRow("a task word alone") << QStringLiteral("{inline}") << QStringLiteral("desktopicon")
                                       << QStringList{"{app}\\x.txt"};
}

void TestContentsModel::filter()
{
    QFETCH(QString, script);
    QFETCH(QString, text);
    QFETCH(QStringList, files);
    if (script != QLatin1String("{inline}"))
        SKIP_WITHOUT_FIXTURE(FixtureSetupFile(script, QStringLiteral("6.6.1")));
    TContentsModel model;
    if (script == QLatin1String("{inline}")) {
        model.SetListing(ReadContentsListing(
            R"({"schema":1,"entries":[{"path":"{app}\\x.txt","size":1,"components":["core"],"tasks":["desktopicon"],)"
            R"("languages":["german"]},{"path":"{app}\\y.txt","size":2,"components":["core"]}]})"));
    } else {
        model.SetListing(Listing(script, QStringLiteral("6.6.1")));
    }
    TContentsProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.SetFilterText(text);
    const QStringList shown = ShownFiles(proxy, model);
    if (text.trimmed().isEmpty()) {
        QVERIFY(proxy.Shown().empty());
        QCOMPARE(shown.size(), qsizetype(model.Entries().size()));
    } else if (QTest::currentDataTag() == QByteArray("a hundred in one folder")) {
        QCOMPARE(shown.size(), 100);
        QVERIFY(shown.filter(QStringLiteral("\\dir05\\")).size() == 100);
    } else {
        QCOMPARE(shown, files);
    }
    QCOMPARE(proxy.ShownFiles(), int(shown.size()));
    // Cleared, everything is back.
    proxy.SetFilterText(QString());
    QCOMPARE(ShownFiles(proxy, model).size(), qsizetype(model.Entries().size()));
}

void TestContentsModel::selectionToExactList()
{
    TContentsModel model;
    model.SetListing(Listing(QStringLiteral("features"), QStringLiteral("6.6.1")));
    TContentsProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.sort(TContentsModel::colName);
    QItemSelectionModel selection(&proxy);
    auto exactList = [&] {
        std::vector<int> nodes;
        for (const QModelIndex &index : selection.selectedRows())
            nodes.push_back(model.NodeOf(proxy.mapToSource(index)));
        return MakeEntryList(model.Entries(), EntriesOfNodes(model.Tree(), nodes, proxy.Shown())).Bytes;
    };
    const auto rows = QItemSelectionModel::Select | QItemSelectionModel::Rows;
    selection.select(FindPath(&proxy, QStringLiteral("{app}\\plugins")), rows);
    QCOMPARE(exactList(), QByteArray("{app}\\plugins\\plugin-a.dll\n{app}\\plugins\\plugin-b.dll\n"));
    // A file inside a selected folder adds nothing; another file adds itself.
    selection.select(FindPath(&proxy, QStringLiteral("{app}\\plugins\\plugin-b.dll")), rows);
    selection.select(FindPath(&proxy, QStringLiteral("embedded\\install_script.iss")), rows);
    QCOMPARE(exactList(), QByteArray("install_script.iss\n{app}\\plugins\\plugin-a.dll\n{app}\\plugins\\plugin-b.dll\n"));
    // Filtered, a selected folder stands for what it shows.
    selection.clear();
    proxy.SetFilterText(QStringLiteral("plugin-b"));
    selection.select(FindPath(&proxy, QStringLiteral("{app}")), rows);
    QCOMPARE(exactList(), QByteArray("{app}\\plugins\\plugin-b.dll\n"));
}

QTEST_MAIN(TestContentsModel)
#include "tst_contentsmodel.moc"
