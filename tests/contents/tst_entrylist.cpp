// The --entries-from list: exact paths, wildcard letters as they stand, a
// name that is not UTF-8 by its stored bytes, each path once, no external
// entries, and names a line cannot hold refused.
#include "contents/EntryList.h"

#include <QtTest>

class TestEntryList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void list_data();
    void list();
};

void TestEntryList::list_data()
{
    // Entries: 0 "{app}\a[1]*.txt", 1 "{app}\wh?t.txt", 2 the same path as 0,
    // 3 a name that is not UTF-8, 4 external, 5 a name with a line break.
    QTest::addColumn<QList<int>>("chosen");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("external");
    QTest::addColumn<QStringList>("refused");
    QTest::newRow("wildcards stand for themselves") << QList<int>{0, 1} << QByteArray("{app}\\a[1]*.txt\n{app}\\wh?t.txt\n")
                                                    << 2 << 0 << QStringList{};
    QTest::newRow("one path once") << QList<int>{0, 2, 0} << QByteArray("{app}\\a[1]*.txt\n") << 1 << 0 << QStringList{};
    QTest::newRow("stored bytes") << QList<int>{3} << QByteArray("{app}\\caf\xe9.txt\n") << 1 << 0 << QStringList{};
    QTest::newRow("external left out") << QList<int>{4, 1} << QByteArray("{app}\\wh?t.txt\n") << 1 << 1 << QStringList{};
    QTest::newRow("line break refused") << QList<int>{5, 1} << QByteArray("{app}\\wh?t.txt\n") << 1 << 0
                                        << QStringList{QStringLiteral("{app}\\two\nlines")};
    QTest::newRow("out of range skipped") << QList<int>{-1, 9} << QByteArray() << 0 << 0 << QStringList{};
}

void TestEntryList::list()
{
    QFETCH(QList<int>, chosen);
    QFETCH(QByteArray, bytes);
    QFETCH(int, count);
    QFETCH(int, external);
    QFETCH(QStringList, refused);
    std::vector<TContentsEntry> entries(6);
    entries[0].Path = QStringLiteral("{app}\\a[1]*.txt");
    entries[1].Path = QStringLiteral("{app}\\wh?t.txt");
    entries[2].Path = entries[0].Path;
    entries[3].Path = QStringLiteral("{app}\\caf\uFFFD.txt");
    entries[3].PathBytes = QByteArray("{app}\\caf\xe9.txt");
    entries[4].Path = QStringLiteral("{src}\\outside.bin");
    entries[4].External = true;
    entries[5].Path = QStringLiteral("{app}\\two\nlines");
    const TEntryList list = MakeEntryList(entries, std::vector<int>(chosen.begin(), chosen.end()));
    QCOMPARE(list.Bytes, bytes);
    QCOMPARE(list.Count, count);
    QCOMPARE(list.External, external);
    QCOMPARE(list.Refused, refused);
}

QTEST_APPLESS_MAIN(TestEntryList)
#include "tst_entrylist.moc"
