/*
 * Checks the scroll arithmetic of the output pane without any widget. The pane tests set areaWidth
 * and areaHeight, call refresh() or resize(), and read the row count and bar state back from the
 * model's fields. The area has to be set before those calls, because the visible rows and the bars
 * follow from it. refresh() and keys() are driven by tables and run once per row of their _data
 * functions. No model is shared between tests or rows.
 */
#include <QtTest>

#include "app/OutputPaneModel.h"

class TestOutputPaneModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lineHeight();
    void refresh_data();
    void refresh();
    void resizeKeepsPositionWithinRange();
    void wheel();
    void keys_data();
    void keys();
};

void TestOutputPaneModel::lineHeight()
{
    QCOMPARE(LineHeightForFont(13), 16);
    // The sign of the font height does not matter: -13 gives the same 16 as 13.
    QCOMPARE(LineHeightForFont(-13), 16);
    QCOMPARE(LineHeightForFont(10), 12);
    QCOMPARE(LineHeightForFont(0), 0);
}

void TestOutputPaneModel::refresh_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("widest");
    QTest::addColumn<bool>("toEnd");
    QTest::addColumn<int>("visibleLines");
    QTest::addColumn<bool>("vertShown");
    QTest::addColumn<int>("vertMax");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<bool>("horzShown");
    QTest::addColumn<int>("horzMax");

    // The area is sized so the pane is 300 x 180 with both bars shown and
    // 316 x 196 without them.
    QTest::newRow("empty") << 0 << 0 << false << 12 << false << 0 << 0 << false << 100;
    QTest::newRow("12 entries") << 12 << 100 << false << 12 << false << 0 << 0 << false << 100;
    // The last position is entries minus visible rows, 100 - 12 = 88, so the final page is full.
    // The toEnd flag decides between that position and row 0.
    QTest::newRow("100 to end") << 100 << 100 << true << 12 << true << 88 << 88 << false << 100;
    QTest::newRow("100 to top") << 100 << 100 << false << 12 << true << 88 << 0 << false << 100;
    // A wide entry brings the horizontal bar, which takes one row away.
    QTest::newRow("wide") << 100 << 500 << true << 11 << true << 89 << 89 << true << 200;
}

void TestOutputPaneModel::refresh()
{
    QFETCH(int, entries);
    QFETCH(int, widest);
    QFETCH(bool, toEnd);
    QFETCH(int, visibleLines);
    QFETCH(bool, vertShown);
    QFETCH(int, vertMax);
    QFETCH(int, firstRow);
    QFETCH(bool, horzShown);
    QFETCH(int, horzMax);

    OutputPaneModel m;
    m.areaWidth = 316;
    m.areaHeight = 196;
    m.refresh(entries, widest, toEnd);
    QCOMPARE(m.visibleLines, visibleLines);
    QCOMPARE(m.vert.visible, vertShown);
    QCOMPARE(m.vert.maximum, vertMax);
    QCOMPARE(m.vert.position, firstRow);
    QCOMPARE(m.horz.visible, horzShown);
    // The range is the text that does not fit: 500 - 300 = 200 in the wide row. Without a bar the
    // maximum stays at 100.
    QCOMPARE(m.horz.maximum, horzMax);
    QCOMPARE(m.horz.position, 0);
    QCOMPARE(m.rowsToDraw(entries), qMin(entries, visibleLines));
}

void TestOutputPaneModel::resizeKeepsPositionWithinRange()
{
    OutputPaneModel m;
    m.areaWidth = 316;
    m.areaHeight = 180 + OutputPaneModel::BarSize; // horizontal bar shown: pane 180 high
    m.horz.visible = true;
    m.textWdt = 1000;
    // Rows are 16 pixels high, so a pane of 180 holds 11 whole rows and one of the 12 entries is
    // left to scroll to.
    QVERIFY(m.resize(12, true));
    QCOMPARE(m.visibleLines, 11);
    QVERIFY(m.vert.visible);
    QCOMPARE(m.vert.maximum, 1);

    m.refresh(100, 1000, true);
    QCOMPARE(m.vert.position, 89); // rows 89..99 of 100
    m.areaHeight += 160;           // ten more rows
    QVERIFY(m.resize(100, true));
    // The pane is now 356 - 16 = 340 high and holds 21 rows, so the range shrinks to 100 - 21 =
    // 79. The old position 89 has to be pulled back with it, or the pane would end in empty rows.
    QCOMPARE(m.vert.maximum, 79);
    QCOMPARE(m.vert.position, 79);

    QVERIFY(!m.resize(100, false));
    QVERIFY(!m.resize(0, true));
}

void TestOutputPaneModel::wheel()
{
    OutputPaneModel m;
    m.areaWidth = 316;
    m.areaHeight = 196;
    m.refresh(5, 10, false);
    QVERIFY(!m.vert.visible);
    // With all entries in view there is nothing to scroll, and the event is reported as not
    // handled.
    QVERIFY(!m.wheel(-120));

    m.refresh(100, 10, true);
    const int last = m.vert.position;
    QVERIFY(m.wheel(-120)); // at the end: handled, no move
    QCOMPARE(m.vert.position, last);
    QVERIFY(m.wheel(360)); // any size moves one entry
    QCOMPARE(m.vert.position, last - 1);
    QVERIFY(m.wheel(0));
    QCOMPARE(m.vert.position, last - 1);
}

void TestOutputPaneModel::keys_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<int>("to");
    // 12 rows fit (pane 196 high, no horizontal bar): 100 entries scroll 0..88.
    using K = TPaneKey;
    QTest::newRow("line down") << 100 << 5 << int(K::LineDown) << true << 6;
    QTest::newRow("line up at the top") << 100 << 0 << int(K::LineUp) << true << 0;
    QTest::newRow("line down at the end") << 100 << 88 << int(K::LineDown) << true << 88;
    QTest::newRow("page down") << 100 << 5 << int(K::PageDown) << true << 17;
    // A page is the 12 visible rows: 80 + 12 = 92 is cut to the maximum of 88.
    QTest::newRow("page down near the end") << 100 << 80 << int(K::PageDown) << true << 88;
    QTest::newRow("page up near the top") << 100 << 7 << int(K::PageUp) << true << 0;
    QTest::newRow("home") << 100 << 40 << int(K::Home) << true << 0;
    QTest::newRow("end") << 100 << 40 << int(K::End) << true << 88;
    QTest::newRow("all entries fit") << 5 << 0 << int(K::End) << false << 0;
}

void TestOutputPaneModel::keys()
{
    QFETCH(int, entries);
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(bool, handled);
    QFETCH(int, to);
    OutputPaneModel m;
    m.areaWidth = 316;
    m.areaHeight = 196;
    m.refresh(entries, 10, false);
    // Must come after refresh(), which with toEnd false puts the position at 0.
    m.vert.position = from;
    QCOMPARE(m.key(TPaneKey(key)), handled);
    QCOMPARE(m.vert.position, to);
}

// No application object is created, so nothing tested here may depend on one.
QTEST_APPLESS_MAIN(TestOutputPaneModel)
#include "tst_outputpanemodel.moc"
