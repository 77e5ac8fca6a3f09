/*
 * Tests that the bytes of a file name survive the way into a QString and back, even where they are
 * not valid UTF-8. NameFromBytes keeps such bytes inside the string, BytesOfName restores them
 * exactly, ShownName puts a replacement character in place of each one, and HasRawBytes tells
 * whether there are any.
 */
#include <QtTest>

#include "util/RawNames.h"

class TestRawNames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pathBytes_data();
    void pathBytes();
};

void TestRawNames::pathBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("kept"); // bytes that are not UTF-8 are in it

    const QString bad(QChar::ReplacementCharacter);
    QTest::newRow("ASCII") << QByteArray("/tmp/a b.exe") << "/tmp/a b.exe" << false;
    // The literal is split before the e, which would otherwise be read as another digit of the hex
    // escape.
    QTest::newRow("UTF-8") << QByteArray("/tmp/Gr\xC3\xBC\xC3\x9F" "e/\xE6\x97\xA5.exe")
                           << QString::fromUtf8("/tmp/Grüße/日.exe") << false;
    QTest::newRow("four-byte character") << QByteArray("\xF0\x9F\x98\x80.exe") << QString::fromUtf8("😀.exe")
                                         << false;
    QTest::newRow("Latin-1 byte") << QByteArray("b\xE4" "d.exe") << "b" + bad + "d.exe" << true;
    QTest::newRow("cut off at the end") << QByteArray("a\xC3") << "a" + bad << true;
    // A broken sequence gets one mark for each of its bytes, and the x after it is still read
    // normally.
    QTest::newRow("cut off before ASCII") << QByteArray("\xE6\x97x") << bad + bad + "x" << true;
    QTest::newRow("overlong") << QByteArray("\xC0\xAF") << bad + bad << true;
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << bad + bad + bad << true;
    QTest::newRow("what a kept byte looks like in UTF-8") << QByteArray("\xED\xB2\x80") << bad + bad + bad << true;
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << bad + bad + bad + bad << true;
    // The valid character takes two QChars, and the stray byte after it must not disturb that
    // pair.
    QTest::newRow("stray byte after a four-byte character")
        << QByteArray("\xF0\x9F\x98\x80\x80") << QString::fromUtf8("😀") + bad << true;
}

void TestRawNames::pathBytes()
{
    QFETCH(QByteArray, bytes);
    const QString path = NameFromBytes(bytes);
    QCOMPARE(BytesOfName(path), bytes);
    QTEST(ShownName(path), "shown");
    QTEST(HasRawBytes(path), "kept");
    // The shown text encodes back to the same bytes exactly when nothing in it had to be replaced.
    QCOMPARE(ShownName(path).toUtf8() == bytes, !HasRawBytes(path));
}

QTEST_APPLESS_MAIN(TestRawNames)
#include "tst_rawnames.moc"
