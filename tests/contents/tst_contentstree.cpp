// The tree by destination folder: folders made once per path, the script and
// the embedded files below "embedded", sums per folder; and what a selection
// stands for: its entries (only the shown ones of a folder), the top-most
// nodes and what a drag hands on.
#include "contents/ContentsTree.h"

#include "ContentsFixtures.h"

#include <QtTest>

namespace {

// Makes entries from short strings, so a row can be read at a glance. The index in the list is the
// entry's index in the listing.
std::vector<TContentsEntry> Entries(const QStringList &paths)
{
    std::vector<TContentsEntry> entries;
    for (const QString &item : paths) {
        // "path" or "path=kind" for a file made from the headers.
        TContentsEntry entry;
        entry.Path = item.section(u'=', 0, 0);
        // Empty if the item has no "=", which makes the entry an ordinary file.
        entry.Embedded = item.section(u'=', 1);
        // The length of the path serves as the size, so sums can be worked out from a row:
        // {app}\a.txt counts 11.
        entry.Size = entry.Path.size();
        entries.push_back(entry);
    }
    return entries;
}

// The tree as indented lines: "name" for a file, "name/ files size" for a folder.
QStringList Dump(const TContentsTree &tree, int node = 0, int depth = 0)
{
    QStringList lines;
    // Node 0 is the root. It gets no line of its own; the dump begins with its children.
    for (const int child : tree.Nodes[size_t(node)].Children) {
        const TContentsNode &n = tree.Nodes[size_t(child)];
        const QString indent(depth * 2, u' ');
        if (tree.IsFolder(child)) {
            // The arguments go into the literal alone, before it is joined to the name, so a "%1"
            // in a name would stay as it is.
            lines << indent + n.Name + QStringLiteral("/ %1 %2").arg(n.Files).arg(n.Size);
            lines << Dump(tree, child, depth + 1);
        } else {
            lines << indent + n.Name;
        }
    }
    return lines;
}

// Every child names its parent and its row there.
bool Consistent(const TContentsTree &tree)
{
    for (size_t id = 0; id < tree.Nodes.size(); ++id)
        for (const int child : tree.Nodes[id].Children) {
            const TContentsNode &n = tree.Nodes[size_t(child)];
            // The last condition wants a child to have a higher id than its parent. That rules out
            // cycles, so Dump's recursion comes to an end.
            if (n.Parent != int(id) || tree.Nodes[id].Children[size_t(n.Row)] != child || size_t(child) <= id)
                return false;
        }
    return true;
}

// Finds the first node with this path, or -1. The root is passed over. With two nodes of one path,
// the one with the lower id is returned.
int NodeOf(const TContentsTree &tree, const QString &path)
{
    for (size_t id = 1; id < tree.Nodes.size(); ++id)
        if (tree.PathOf(int(id)) == path)
            return int(id);
    return -1;
}

} // namespace

class TestContentsTree : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void build_data();
    void build();
    void features();
    void manyfilesFoldersOnce();
    void entriesOfNodes_data();
    void entriesOfNodes();
    void dropPaths_data();
    void dropPaths();
};

void TestContentsTree::build_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("tree");
    // Files and sizes of a folder include what lies deeper: {app} has 3 files and 11 + 15 + 15 =
    // 41, of which sub holds 2 and 30. Folders stand in the order in which they are first needed.
    QTest::newRow("destination folders, shared parents")
        << QStringList{QStringLiteral("{app}\\a.txt"), QStringLiteral("{sys}\\b.dll"), QStringLiteral("{app}\\sub\\c.txt"),
                       QStringLiteral("{app}\\sub\\d.txt")}
        << QStringList{QStringLiteral("{app}/ 3 41"), QStringLiteral("  a.txt"), QStringLiteral("  sub/ 2 30"),
                       QStringLiteral("    c.txt"), QStringLiteral("    d.txt"), QStringLiteral("{sys}/ 1 11"),
                       QStringLiteral("  b.dll")};
    // The script's path has no folder, yet its node goes below "embedded". The sum is 18 + 20 =
    // 38.
    QTest::newRow("script joins embedded")
        << QStringList{QStringLiteral("install_script.iss=script"), QStringLiteral("embedded\\License.txt=license"),
                       QStringLiteral("{app}\\x")}
        << QStringList{QStringLiteral("embedded/ 2 38"), QStringLiteral("  install_script.iss"),
                       QStringLiteral("  License.txt"), QStringLiteral("{app}/ 1 7"), QStringLiteral("  x")};
    QTest::newRow("two entries of one path stay two")
        << QStringList{QStringLiteral("{app}\\setting.cfg"), QStringLiteral("{app}\\setting.cfg")}
        << QStringList{QStringLiteral("{app}/ 2 34"), QStringLiteral("  setting.cfg"), QStringLiteral("  setting.cfg")};
    // The file and the folder must remain two nodes: the entry below "a" may not be hung under the
    // file.
    QTest::newRow("a file and a folder of one name")
        << QStringList{QStringLiteral("{app}\\a"), QStringLiteral("{app}\\a\\b")}
        << QStringList{QStringLiteral("{app}/ 2 16"), QStringLiteral("  a"), QStringLiteral("  a/ 1 9"),
                       QStringLiteral("    b")};
    QTest::newRow("empty parts and a file at the top")
        << QStringList{QStringLiteral("{app}\\\\x\\"), QStringLiteral("top.txt")}
        << QStringList{QStringLiteral("{app}/ 1 9"), QStringLiteral("  x"), QStringLiteral("top.txt")};
    // Folders are matched by exact name, so "Docs" and "docs" each get a node and 12 of the 24.
    QTest::newRow("letter case kept apart")
        << QStringList{QStringLiteral("{app}\\Docs\\a"), QStringLiteral("{app}\\docs\\b")}
        << QStringList{QStringLiteral("{app}/ 2 24"), QStringLiteral("  Docs/ 1 12"), QStringLiteral("    a"),
                       QStringLiteral("  docs/ 1 12"), QStringLiteral("    b")};
    QTest::newRow("nothing") << QStringList{} << QStringList{};
}

void TestContentsTree::build()
{
    QFETCH(QStringList, paths);
    QFETCH(QStringList, tree);
    const TContentsTree built = BuildContentsTree(Entries(paths));
    // Comes before the dump, which relies on the links being sound.
    QVERIFY(Consistent(built));
    QCOMPARE(Dump(built), tree);
}

void TestContentsTree::features()
{
    const TContentsListing listing = ReadContentsListing(FixtureListing(QStringLiteral("features"), QStringLiteral("6.6.1")));
    const TContentsTree tree = BuildContentsTree(listing.Entries);
    QStringList top;
    for (const int child : tree.Nodes[0].Children)
        top << tree.Nodes[size_t(child)].Name;
    QCOMPARE(top, QStringList({QStringLiteral("embedded"), QStringLiteral("{app}")}));
    const int plugins = NodeOf(tree, QStringLiteral("{app}\\plugins"));
    // Makes sure the folder was found before its number is used as an index; -1 would lie far
    // outside the nodes.
    QVERIFY(plugins > 0);
    QCOMPARE(tree.Nodes[size_t(plugins)].Files, 2);
    QCOMPARE(tree.Nodes[size_t(plugins)].Size, 22000);
    const int app = NodeOf(tree, QStringLiteral("{app}"));
    QCOMPARE(tree.Nodes[size_t(app)].Files, 5);
    // The manifest's total equals the sum of {app} alone, so the files below "embedded" must not
    // be counted in it.
    QCOMPARE(tree.Nodes[size_t(app)].Size, FixtureManifest(QStringLiteral("features")).value(QStringLiteral("total_size")).toInteger());
    // The path of a node follows the tree, so the script is found below "embedded" although its
    // entry is named without a folder.
    QVERIFY(NodeOf(tree, QStringLiteral("embedded\\install_script.iss")) > 0);
    QVERIFY(NodeOf(tree, QStringLiteral("embedded\\CompiledCode.txt")) > 0);
}

void TestContentsTree::manyfilesFoldersOnce()
{
    // The test is skipped, not failed, where this installer is not available.
    SKIP_WITHOUT_FIXTURE(FixtureSetupFile(QStringLiteral("manyfiles"), QStringLiteral("6.6.1")));
    const TContentsListing listing = ReadContentsListing(FixtureListing(QStringLiteral("manyfiles"), QStringLiteral("6.6.1")));
    const TContentsTree tree = BuildContentsTree(listing.Entries);
    int folders = 0;
    QSet<QString> paths;
    for (size_t id = 1; id < tree.Nodes.size(); ++id) {
        if (tree.IsFolder(int(id))) {
            ++folders;
            QVERIFY2(!paths.contains(tree.PathOf(int(id))), "a folder made twice");
            paths.insert(tree.PathOf(int(id)));
        }
    }
    // {app}, dir00..dir19 and embedded.
    QCOMPARE(folders, 22);
    // The root, the folders and one node for each entry: no entry is lost, merged with another or
    // given a second node.
    QCOMPARE(tree.Nodes.size(), size_t(1 + folders) + listing.Entries.size());
    QCOMPARE(tree.Nodes[size_t(NodeOf(tree, QStringLiteral("{app}")))].Files, 2000);
}

void TestContentsTree::entriesOfNodes_data()
{
    // The entries: 0 script, 1 License, 2 {app}\a, 3 {app}\sub\b, 4 {app}\sub\c, 5 {sys}\d.
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QList<int>>("entries");
    QTest::addColumn<QStringList>("topMost");
    // Selected as d, then a, but returned as 2, 5: the result follows the listing and not the
    // order of the clicks. The top-most nodes are put in order too.
    QTest::newRow("files in listing order") << QStringList{QStringLiteral("{sys}\\d"), QStringLiteral("{app}\\a")}
                                            << QStringList{} << QList<int>{2, 5}
                                            << QStringList{QStringLiteral("{app}\\a"), QStringLiteral("{sys}\\d")};
    QTest::newRow("a folder: every file below") << QStringList{QStringLiteral("{app}")} << QStringList{}
                                                << QList<int>{2, 3, 4} << QStringList{QStringLiteral("{app}")};
    // b is reached twice, by itself and through {app}, but is returned once. It also drops out of
    // the top-most nodes because its folder is among them.
    QTest::newRow("a folder and a file in it: once")
        << QStringList{QStringLiteral("{app}\\sub\\b"), QStringLiteral("{app}")} << QStringList{} << QList<int>{2, 3, 4}
        << QStringList{QStringLiteral("{app}")};
    // Hiding a and c takes entries 2 and 4 away. The folder still counts as the top-most node.
    QTest::newRow("a folder: only what is shown")
        << QStringList{QStringLiteral("{app}")} << QStringList{QStringLiteral("{app}\\a"), QStringLiteral("{app}\\sub\\c")}
        << QList<int>{3} << QStringList{QStringLiteral("{app}")};
    // Only the node of sub is marked hidden; b and c below it keep their own marks as shown. They
    // must be left out all the same, which leaves entry 2.
    QTest::newRow("a hidden folder hides all below")
        << QStringList{QStringLiteral("{app}")} << QStringList{QStringLiteral("{app}\\sub")} << QList<int>{2}
        << QStringList{QStringLiteral("{app}")};
    QTest::newRow("embedded holds the script") << QStringList{QStringLiteral("embedded")} << QStringList{}
                                               << QList<int>{0, 1} << QStringList{QStringLiteral("embedded")};
    QTest::newRow("nothing") << QStringList{} << QStringList{} << QList<int>{} << QStringList{};
}

void TestContentsTree::entriesOfNodes()
{
    QFETCH(QStringList, selected);
    QFETCH(QStringList, hidden);
    QFETCH(QList<int>, entries);
    QFETCH(QStringList, topMost);
    const std::vector<TContentsEntry> list =
        Entries({QStringLiteral("install_script.iss=script"), QStringLiteral("embedded\\License.txt=license"),
                 QStringLiteral("{app}\\a"), QStringLiteral("{app}\\sub\\b"), QStringLiteral("{app}\\sub\\c"),
                 QStringLiteral("{sys}\\d")});
    const TContentsTree tree = BuildContentsTree(list);
    std::vector<int> nodes;
    for (const QString &path : selected)
        nodes.push_back(NodeOf(tree, path));
    // One mark per node, indexed by node id. Left empty it means that nothing is filtered, which
    // is what rows without hidden paths test.
    std::vector<char> shown;
    if (!hidden.isEmpty()) {
        shown.assign(tree.Nodes.size(), 1);
        for (const QString &path : hidden)
            shown[size_t(NodeOf(tree, path))] = 0;
    }
    const std::vector<int> result = EntriesOfNodes(tree, nodes, shown);
    // The result is turned into the type of the column so that the two can be compared.
    QCOMPARE(QList<int>(result.begin(), result.end()), entries);
    QStringList top;
    // The marks are not passed on here: what is hidden does not change which nodes are top-most.
    for (const int node : TopMostNodes(tree, nodes))
        top << tree.PathOf(node);
    QCOMPARE(top, topMost);
}

void TestContentsTree::dropPaths_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("drop");
    // The backslashes of the listing come out as forward slashes.
    QTest::newRow("a file: its own path") << QStringList{QStringLiteral("{app}\\sub\\b")}
                                          << QStringList{QStringLiteral("{app}/sub/b")};
    // The folder goes as one path and is not split into its files.
    QTest::newRow("a folder: the folder") << QStringList{QStringLiteral("{app}\\sub")}
                                          << QStringList{QStringLiteral("{app}/sub")};
    // The script is shown below "embedded", but its entry's path is at the top. The folder's path
    // does not cover it, so it is handed on as a second path.
    QTest::newRow("embedded: the folder and the script at the top")
        << QStringList{QStringLiteral("embedded")}
        << QStringList{QStringLiteral("embedded"), QStringLiteral("install_script.iss")};
    // The path comes from the entry and not from the place in the tree, so "embedded" is missing
    // from it.
    QTest::newRow("the script alone") << QStringList{QStringLiteral("embedded\\install_script.iss")}
                                      << QStringList{QStringLiteral("install_script.iss")};
}

void TestContentsTree::dropPaths()
{
    QFETCH(QStringList, selected);
    QFETCH(QStringList, drop);
    const std::vector<TContentsEntry> list =
        Entries({QStringLiteral("install_script.iss=script"), QStringLiteral("embedded\\License.txt=license"),
                 QStringLiteral("{app}\\a"), QStringLiteral("{app}\\sub\\b")});
    const TContentsTree tree = BuildContentsTree(list);
    std::vector<int> nodes;
    for (const QString &path : selected)
        nodes.push_back(NodeOf(tree, path));
    // The selection is reduced to its top-most nodes first, so a file is not handed on a second
    // time next to its folder.
    QCOMPARE(DropPaths(tree, list, TopMostNodes(tree, nodes)), drop);
}

QTEST_APPLESS_MAIN(TestContentsTree)
#include "tst_contentstree.moc"
