// The output markup (what is hidden, which colour applies) and the way tool
// output bytes become entries.
#include "driver/OutputCollector.h"
#include "driver/OutputText.h"

#include <QtTest>

namespace {

// The scan as text: "[d]" for a colour change, then the visible piece.
QString Pieces(const QString &text)
{
    QString out;
    ScanMarkup(text, [&](const TMarkupPiece &piece) {
        // A negative colour means the piece brings no colour change. A piece may also have a
        // colour and no text, which is how "<0><2>" gives "[0][2]".
        if (piece.colour >= 0)
            out += QStringLiteral("[%1]").arg(piece.colour);
        out += piece.text;
    });
    return out;
}

QStringList Collect(const QList<QByteArray> &chunks)
{
    QStringList list;
    // The collector writes into the caller's list, so the list has to exist before it and outlive
    // it.
    TOutputCollector collector(list);
    for (const QByteArray &chunk : chunks)
        collector.AddBytes(chunk);
    // Only here does the collector learn that no more bytes follow, so a last line without a line
    // end, or a UTF-8 sequence cut short, can be settled.
    collector.Finish();
    return list;
}

} // namespace

// The tables pin down exact results for markup and line ends; the last slot then checks that the
// entries do not depend on how the bytes were cut into reads.
class TestOutputText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void markup_data();
    void markup();
    void formatInfoLine_data();
    void formatInfoLine();
    void collect_data();
    void collect();
    void chunkBoundariesChangeNothing();
};

void TestOutputText::markup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("visible");
    QTest::addColumn<QString>("pieces");
    QTest::newRow("empty") << "" << "" << "";
    QTest::newRow("no markup") << "plain > text" << "plain > text" << "plain > text";
    QTest::newRow("version entry") << "<0>Name: <2>Tool" << "Name: Tool" << "[0]Name: [2]Tool";
    // With no > after it, only the < itself disappears; both blanks around it stay.
    QTest::newRow("lone <") << "a < b" << "a  b" << "a  b";
    QTest::newRow("< at the end") << "abc<" << "abc" << "abc";
    QTest::newRow("long span hidden") << "a<hidden>b" << "ab" << "ab";
    // The hidden span starts at the first <, so it holds "<2" and not a single digit. It is hidden
    // but changes no colour.
    QTest::newRow("<< digit >: no colour") << "x<<2>y" << "xy" << "xy";
    QTest::newRow("letter marker: hidden, no colour") << "<b>bold" << "bold" << "bold";
    QTest::newRow("empty marker <>") << "a<>b" << "ab" << "ab";
    QTest::newRow("markers only") << "<0><2>" << "" << "[0][2]";
    QTest::newRow("value empty") << "<0>Caption<2>" << "Caption" << "[0]Caption[2]";
    // The scan reports any single ASCII digit it meets; sorting out unusable colours is left to
    // whoever paints.
    QTest::newRow("digit 5 reported, painting skips it") << "<5>x" << "x" << "[5]x";
    QTest::newRow("non-ASCII digit is no marker") << QString::fromUtf8("<٣>x") << "x" << "x";
    QTest::newRow("across lines") << "<0>a\r\n<1>b" << "a\r\nb" << "[0]a\r\n[1]b";
}

void TestOutputText::markup()
{
    QFETCH(QString, text);
    QFETCH(QString, visible);
    QFETCH(QString, pieces);
    // Both functions must agree on what is hidden: without its colour tags, the second result is
    // the first.
    QCOMPARE(StripMarkers(text), visible);
    QCOMPARE(Pieces(text), pieces);
}

void TestOutputText::formatInfoLine_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // The caption is filled up with blanks to 30 characters, here 6 and 24 more, so that values
    // line up in a column.
    QTest::newRow("short caption") << "Name: " << "Tool" << "<0>Name:                         <2>Tool";
    QTest::newRow("empty value") << "Name: " << "" << "<0>Name:                         <2>";
    QTest::newRow("30 characters") << QString(30, u'c') << "v" << "<0>" + QString(30, u'c') + "<2>v";
    // A caption that is too long is neither cut nor separated from its value.
    QTest::newRow("longer than 30") << QString(33, u'c') << "v" << "<0>" + QString(33, u'c') + "<2>v";
    QTest::newRow("empty caption") << "" << "v" << "<0>" + QString(30, u' ') + "<2>v";
}

void TestOutputText::formatInfoLine()
{
    QFETCH(QString, caption);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    const QString line = FormatInfoLine(caption, value);
    QCOMPARE(line, expected);
    QCOMPARE(StripMarkers(line), (caption.size() < 30 ? caption.leftJustified(30) : caption) + value);
}

void TestOutputText::collect_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("nothing") << QByteArray() << QStringList();
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n\r\nc\r\n") << QStringList{"a", "b", "", "c"};
    QTest::newRow("LF only, same entries") << QByteArray("a\nb\n\nc\n") << QStringList{"a", "b", "", "c"};
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    // Only CR LF in this order is one line end. Here LF ends "a" and the CR ends an empty line.
    QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("no final line end") << QByteArray("one\ntwo") << QStringList{"one", "two"};
    QTest::newRow("only a line end") << QByteArray("\n") << QStringList{""};
    // The length is given because the text contains zero bytes. It counts 15 characters and the
    // literal's own closing zero, so a zero byte also follows the last line end and must not open
    // another entry.
    QTest::newRow("zero bytes dropped, rest kept") << QByteArray("be\0fore\0\nafter\n", 16) << QStringList{"before", "after"};
    QTest::newRow("invalid UTF-8") << QByteArray("ok\xff end\ncaf\xc3\xa9\n")
                                   << QStringList{QString::fromUtf8("ok\xef\xbf\xbd end"), QString::fromUtf8("café")};
    // Each of the two leftover bytes becomes its own replacement character.
    QTest::newRow("cut sequence at the end") << QByteArray("x\xe2\x82") << QStringList{QString::fromUtf8("x\xef\xbf\xbd\xef\xbf\xbd")};
    QTest::newRow("four-byte letter") << QByteArray("\xf0\x9f\x98\x80!") << QStringList{QString::fromUtf8("\xf0\x9f\x98\x80!")};
}

void TestOutputText::collect()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, entries);
    QCOMPARE(Collect({bytes}), entries);
}

void TestOutputText::chunkBoundariesChangeNothing()
{
    // Reads cut the stream anywhere: inside CR LF, inside a UTF-8 sequence,
    // next to a zero byte. Every cut (and byte-by-byte) gives the same entries.
    const QByteArray stream("Gr\xc3\xbc\xc3\x9f" "e\r\n\xe2\x82\xac\r\r\n\0x\xff\n\xf0\x9f\x98\x80\nend", 27);
    const QStringList whole = Collect({stream});
    // The six entries are "Grüße", "€", an empty one, "x" with a replacement character, the emoji
    // and "end". The empty one comes from CR CR LF: the first CR ends the "€" line, and the CR LF
    // ends a line with nothing in it.
    QCOMPARE(whole.size(), 6);
    // Cuts run from 1 to 26 of the 27 bytes, so both parts always hold at least one byte.
    for (qsizetype cut = 1; cut < stream.size(); ++cut)
        QCOMPARE(Collect({stream.first(cut), stream.sliced(cut)}), whole);
    QList<QByteArray> bytes;
    for (char c : stream)
        bytes.append(QByteArray(1, c));
    QCOMPARE(Collect(bytes), whole);

    // The new lines go behind what the list already holds, keep their markers, and the last one
    // counts without a line end.
    QStringList list{QStringLiteral("kept")};
    AppendTextLines(list, u"<0>head\r\nline 2");
    QCOMPARE(list, (QStringList{"kept", "<0>head", "line 2"}));
}

QTEST_GUILESS_MAIN(TestOutputText)
#include "tst_outputtext.moc"
