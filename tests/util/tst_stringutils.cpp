/*
 * Tests small text helpers: padding, cutting lists apart, trimming, quoting, matching options, and
 * reading and writing delimited lists. CutFirst and TakeOptionValue change the string passed to
 * them, so their tests check what is left as well as what is returned. The list writer and reader
 * belong together: what writeDelimited expects as text is also read back and compared with the
 * items.
 */
#include <QtTest>

#include "util/StringUtils.h"

class TestStringUtils : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void padRight();
    void cutFirst();
    void trimControls_data();
    void trimControls();
    void quoting_data();
    void quoting();
    void matchesOption_data();
    void matchesOption();
    void takeOptionValue_data();
    void takeOptionValue();
    void changeCaseAndReplace();
    void readDelimited_data();
    void readDelimited();
    void writeDelimited_data();
    void writeDelimited();
};

void TestStringUtils::padRight()
{
    QCOMPARE(PadRight(QString(), 30), QString(30, u' '));
    const QString thirty(30, u'x');
    // Text that already fills the width gets no blank added.
    QCOMPARE(PadRight(thirty, 30), thirty);
    QCOMPARE(PadRight(QStringLiteral("Name: "), 10), QStringLiteral("Name:     "));
}

void TestStringUtils::cutFirst()
{
    QString list = QStringLiteral("*.txt; *.dll;;x");
    QStringList parts;
    // Each pass takes one part off the front of list. The blank before *.dll stays and ";;" yields
    // an empty part, so the four parts are "*.txt", " *.dll", "" and "x".
    do
        parts << CutFirst(list, u';');
    while (!list.isEmpty());
    QCOMPARE(parts, (QStringList{"*.txt", " *.dll", "", "x"}));

    QString empty;
    QCOMPARE(CutFirst(empty, u';'), QString());
    QVERIFY(empty.isEmpty());

    // After "a;" the rest is empty, just as after "a", so a loop that runs until the rest is empty
    // gets no final empty part. ReadDelimitedText does return one for the same text.
    QString trailing = QStringLiteral("a;");
    QCOMPARE(CutFirst(trailing, u';'), QStringLiteral("a"));
    QCOMPARE(trailing, QString());
}

void TestStringUtils::trimControls_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::addColumn<QString>("rightTrimmed");

    QTest::newRow("nothing to trim") << "a b" << "a b" << "a b";
    // A control character between other text must stay, since trimming touches the ends only.
    const QString inner = QStringLiteral("a \x1f b");
    QTest::newRow("blanks and controls") << "\t \r\n " + inner + "\x01 \n" << inner << "\t \r\n " + inner;
    // The null characters are added as QChar because a plain string literal would end at the first
    // one.
    QTest::newRow("null characters") << QString(QChar(0)) + "x" + QChar(0) << "x" << QString(QChar(0)) + "x";
    // Only code 32 and below: wider Unicode spaces stay.
    const QString wide = QStringLiteral("\u00a0x\u3000");
    QTest::newRow("no-break and ideographic space") << wide << wide << wide;
    QTest::newRow("all blank") << " \t\n " << "" << "";
    QTest::newRow("empty") << "" << "" << "";
}

void TestStringUtils::trimControls()
{
    QFETCH(QString, text);
    QTEST(TrimControls(text), "trimmed");
    // The QStringView overload must give the same result as the QString one.
    QTEST(TrimControls(QStringView(text)).toString(), "trimmed");
    QTEST(TrimRightControls(text), "rightTrimmed");
}

void TestStringUtils::quoting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("chars");
    QTest::addColumn<QString>("contains");
    QTest::addColumn<QString>("blank");

    // Empty text stays unquoted, even with the empty set that quotes "abc" further down.
    QTest::newRow("empty") << "" << "" << "" << "";
    QTest::newRow("plain") << "C:\\tools\\innounp.exe" << " " << "C:\\tools\\innounp.exe"
                           << "C:\\tools\\innounp.exe";
    QTest::newRow("blank") << "my setup.exe" << " " << "\"my setup.exe\"" << "\"my setup.exe\"";
    QTest::newRow("empty set quotes all") << "abc" << "" << "\"abc\"" << "abc";
    // Inner quotes are doubled first and the whole is then wrapped, so a "b" becomes "a ""b""".
    QTest::newRow("inner quote doubled") << "a \"b\"" << " " << "\"a \"\"b\"\"\"" << "\"a \"\"b\"\"\"";
    // A quote without a blank would otherwise be taken as a quoting switch.
    QTest::newRow("quote no blank") << "a\"b" << " " << "a\"b" << "\"a\"\"b\"";
    // QuoteIfBlank counts a tab as a blank, while QuoteIfContains looks only for the characters it
    // is given.
    QTest::newRow("tab") << "a\tb" << ";" << "a\tb" << "\"a\tb\"";
    QTest::newRow("set hit") << "a;b" << ";," << "\"a;b\"" << "a;b";
}

void TestStringUtils::quoting()
{
    QFETCH(QString, text);
    QFETCH(QString, chars);
    QFETCH(QString, contains);
    QFETCH(QString, blank);
    QCOMPARE(QuoteIfContains(text, chars), contains);
    QCOMPARE(QuoteIfBlank(text), blank);
}

void TestStringUtils::matchesOption_data()
{
    QTest::addColumn<QString>("arg");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    // The argument matches when it is a prefix of the name, whatever its case, and an empty text
    // is a prefix of anything. A short argument can fit several names, as p fits both portable and
    // password, so a caller with several options has to decide which to try first.
    QTest::newRow("empty matches all") << "" << "portable" << true;
    QTest::newRow("prefix") << "port" << "portable" << true;
    QTest::newRow("upper case") << "PORT" << "portable" << true;
    QTest::newRow("whole") << "portable" << "portable" << true;
    QTest::newRow("longer") << "portables" << "portable" << false;
    QTest::newRow("other") << "px" << "portable" << false;
}

void TestStringUtils::matchesOption()
{
    QFETCH(QString, arg);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(MatchesOption(arg, name), matches);
}

void TestStringUtils::takeOptionValue_data()
{
    QTest::addColumn<QString>("arg");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("after");
    // The name fits, but without a colon there is no value to take, so the argument stays as it
    // is.
    QTest::newRow("no colon") << "password" << "password" << false << "password";
    QTest::newRow("value") << "p:secret" << "password" << true << "secret";
    // The split is at the first colon, which leaves the colon of the drive in the value.
    QTest::newRow("drive in value") << "d:C:\\out" << "dir" << true << "C:\\out";
    QTest::newRow("empty value") << "P:" << "password" << true << "";
    // Nothing before the colon is an empty prefix and therefore fits any name.
    QTest::newRow("empty name") << ":x" << "password" << true << "x";
    // After a mismatch the argument is untouched and can be tried against the next name.
    QTest::newRow("mismatch") << "q:x" << "password" << false << "q:x";
}

void TestStringUtils::takeOptionValue()
{
    QFETCH(QString, arg);
    QFETCH(QString, name);
    QFETCH(bool, taken);
    QFETCH(QString, after);
    // This call cuts arg down to its value, so the comparison after it sees the changed text.
    QCOMPARE(TakeOptionValue(arg, name), taken);
    QCOMPARE(arg, after);
}

void TestStringUtils::changeCaseAndReplace()
{
    QCOMPARE(ChangeCase(QStringLiteral("Äb"), tcLower), QStringLiteral("äb"));
    QCOMPARE(ChangeCase(QStringLiteral("Äb"), tcUpper), QStringLiteral("ÄB"));
    QCOMPARE(ChangeCase(QStringLiteral("Äb"), tcNone), QStringLiteral("Äb"));
    QCOMPARE(ReplaceChar(QStringLiteral("a\"b\""), u'"', u'#'), QStringLiteral("a#b#"));
    QVERIFY(IsEmptyStr(QString()));
    QVERIFY(!IsEmptyStr(QStringLiteral(" ")));
}

void TestStringUtils::readDelimited_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<QStringList>("items");
    // Empty text means no items at all; a single empty item has to be written as two quotes, as in
    // a row below.
    QTest::newRow("empty") << "" << false << QStringList();
    QTest::newRow("simple") << "*.exe;*.dll" << false << QStringList{"*.exe", "*.dll"};
    // Unless strict, blanks separate items too, and the blank before the semicolon adds no empty
    // item: " a b ;c" gives a, b and c.
    QTest::newRow("blanks separate") << " a b ;c" << false << QStringList{"a", "b", "c"};
    QTest::newRow("strict keeps blanks") << " a b ;c" << true << QStringList{" a b ", "c"};
    QTest::newRow("quoted") << "\"my file\";x" << false << QStringList{"my file", "x"};
    QTest::newRow("doubled quote") << "\"a\"\"b\";c" << false << QStringList{"a\"b", "c"};
    // A quote that is never closed takes in the rest of the text.
    QTest::newRow("unclosed quote") << "\"abc" << false << QStringList{"abc"};
    // A delimiter at the end is followed by one more item, an empty one.
    QTest::newRow("trailing delimiter") << "a;" << false << QStringList{"a", ""};
    QTest::newRow("empty middle") << "a;;b" << true << QStringList{"a", "", "b"};
    QTest::newRow("two quotes") << "\"\"" << false << QStringList{""};
    QTest::newRow("nul ends") << QString("a;b") + QChar(0) + ";c" << true << QStringList{"a", "b"};
}

void TestStringUtils::readDelimited()
{
    QFETCH(QString, text);
    QFETCH(bool, strict);
    QFETCH(QStringList, items);
    QCOMPARE(ReadDelimitedText(text, u';', strict), items);
}

void TestStringUtils::writeDelimited_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << QStringList() << false << "";
    // The quotes tell a list with one empty item from an empty list, which is written as no text.
    QTest::newRow("one empty") << QStringList{""} << false << "\"\"";
    QTest::newRow("plain") << QStringList{"*.exe", "*.dll"} << false << "*.exe;*.dll";
    // Without strict the reader would split this item at its blank, so it needs quotes. The strict
    // row below can do without them.
    QTest::newRow("blank quoted") << QStringList{"my file", "x"} << false << "\"my file\";x";
    QTest::newRow("blank strict") << QStringList{"my file", "x"} << true << "my file;x";
    QTest::newRow("delimiter") << QStringList{"a;b"} << true << "\"a;b\"";
    QTest::newRow("quote") << QStringList{"a\"b"} << true << "\"a\"\"b\"";
    QTest::newRow("nul") << QStringList{QString("a") + QChar(0)} << true
                         << QString("\"a") + QChar(0) + "\"";
    // Here the delimiters already mark the empty item, so it needs no quotes.
    QTest::newRow("empty among others") << QStringList{"a", "", "b"} << false << "a;;b";
}

void TestStringUtils::writeDelimited()
{
    QFETCH(QStringList, items);
    QFETCH(bool, strict);
    QFETCH(QString, text);
    QCOMPARE(WriteDelimitedText(items, u';', strict), text);
    // What is written reads back as the same list (but for the NUL, which ends a text).
    if (!text.contains(QChar(0)))
        QCOMPARE(ReadDelimitedText(text, u';', strict), items);
}

QTEST_APPLESS_MAIN(TestStringUtils)
#include "tst_stringutils.moc"
