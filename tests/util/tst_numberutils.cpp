/*
 * Runs FormatSize and IsNearlyIntegral over tables of inputs and expected results. Rows with a
 * null separator expect the decimal comma of the system locale, so main sets a German locale
 * before it creates the application object, and formatSize confirms that comma before it compares.
 * This is why the program has a main of its own instead of a Qt Test macro.
 */
#include <QtTest>

#include <limits>

#include "util/NumberUtils.h"

class TestNumberUtils : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formatSize_data();
    void formatSize();
    void isNearlyIntegral_data();
    void isNearlyIntegral();
};

void TestNumberUtils::formatSize_data()
{
    QTest::addColumn<bool>("decimalUnits");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("expected");

    const QChar dot(u'.');
    const QChar locale; // null: the user's setting (German, see main)
    QTest::newRow("below base") << false << false << dot << qint64(1023) << "1023 B";
    QTest::newRow("zero") << false << false << dot << qint64(0) << "0 B";
    QTest::newRow("base") << false << false << dot << qint64(1024) << "1.00 KiB";
    QTest::newRow("one and a half") << false << false << dot << qint64(1536) << "1.50 KiB";
    // 10239 / 1024 is 9.999, still below ten, so two decimals are chosen before rounding turns it
    // into 10.00. The row after it starts at ten and gets one decimal.
    QTest::newRow("rounds up, decimals kept") << false << false << dot << qint64(10239) << "10.00 KiB";
    QTest::newRow("ten") << false << false << dot << qint64(10240) << "10.0 KiB";
    QTest::newRow("hundred") << false << false << dot << qint64(102400) << "100 KiB";
    // 1048575 / 1024 is 1023.999. The unit follows from the byte count, not from the rounded
    // number, so this shows 1024 KiB and not 1.00 MiB.
    QTest::newRow("just below MiB") << false << false << dot << qint64(1048575) << "1024 KiB";
    QTest::newRow("MiB") << false << false << dot << qint64(1048576) << "1.00 MiB";
    QTest::newRow("GiB") << false << false << dot << qint64(1073741824) << "1.00 GiB";
    // GiB is the largest unit: 5497558138880 / 1073741824 = 5120. It keeps two decimals however
    // large the number, unlike the 100 KiB row.
    QTest::newRow("5 TiB stays GiB") << false << false << dot << qint64(5497558138880) << "5120.00 GiB";
    // 2^63 - 1 divided by 2^30 falls just short of 8589934592 and rounds up to it.
    QTest::newRow("largest count") << false << false << dot << std::numeric_limits<qint64>::max()
                                   << "8589934592.00 GiB";
    QTest::newRow("other separator") << false << false << QChar(u'#') << qint64(1536) << "1#50 KiB";
    QTest::newRow("decimal below base") << true << false << dot << qint64(999) << "999 B";
    QTest::newRow("decimal base") << true << false << dot << qint64(1000) << "1.00 kB";
    QTest::newRow("decimal MB") << true << false << dot << qint64(25500000) << "25.5 MB";
    QTest::newRow("decimal GB") << true << false << dot << qint64(1000000000000) << "1000.00 GB";
    QTest::newRow("trim whole") << false << true << dot << qint64(2048) << "2 KiB";
    // 2047 / 1024 is 1.999, less than 0.001 from 2, so the decimals go although the size is not a
    // whole number of KiB.
    QTest::newRow("trim nearly whole") << false << true << dot << qint64(2047) << "2 KiB";
    // 10291 / 1024 is 10.0498. With one decimal the tolerance is wider than with two, so this
    // still counts as whole.
    QTest::newRow("trim one decimal") << false << true << dot << qint64(10291) << "10 KiB";
    QTest::newRow("trim keeps fraction") << false << true << dot << qint64(1610612736) << "1.50 GiB";
    QTest::newRow("trim below base") << false << true << dot << qint64(5) << "5 B";
    QTest::newRow("negative") << false << false << dot << qint64(-5) << "-5 B";
    // The smallest qint64 has no positive counterpart, so its sign cannot simply be dropped.
    // Negative counts are expected as plain bytes.
    QTest::newRow("most negative") << false << true << dot << std::numeric_limits<qint64>::min()
                                   << "-9223372036854775808 B";
    QTest::newRow("locale base") << false << false << locale << qint64(1024) << "1,00 KiB";
    QTest::newRow("locale ten") << false << false << locale << qint64(10240) << "10,0 KiB";
    QTest::newRow("locale no decimals") << false << false << locale << qint64(102400) << "100 KiB";
    // German would group this as 1.023, but byte counts are expected without a group separator.
    QTest::newRow("locale bytes") << false << false << locale << qint64(1023) << "1023 B";
}

void TestNumberUtils::formatSize()
{
    QFETCH(bool, decimalUnits);
    QFETCH(bool, trim);
    QFETCH(QChar, separator);
    QFETCH(qint64, bytes);
    QFETCH(QString, expected);
    // Checks the precondition of the locale rows, so that a wrong locale shows up here and not as
    // a puzzling text difference below.
    QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral(","));
    QCOMPARE(FormatSize(decimalUnits, trim, separator, bytes), expected);
}

void TestNumberUtils::isNearlyIntegral_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("expected");
    // With no decimals to show there is no fraction to judge, so even 1.5 passes.
    QTest::newRow("no decimals") << 0 << 1.5 << true;
    QTest::newRow("negative decimals") << -1 << 1.5 << true;
    // Above two decimals the answer is false, even for an exact 2.0.
    QTest::newRow("three decimals") << 3 << 2.0 << false;
    QTest::newRow("one: within") << 1 << 2.05 << true;
    QTest::newRow("one: outside") << 1 << 2.15 << false;
    // The distance counts to the nearest whole number, from either side: 2.95 lies 0.05 below 3.
    QTest::newRow("one: below whole") << 1 << 2.95 << true;
    QTest::newRow("two: within") << 2 << 1.995 << true;
    QTest::newRow("two: outside") << 2 << 1.98 << false;
    QTest::newRow("two: exact") << 2 << 7.0 << true;
    QTest::newRow("negative value") << 1 << -3.02 << true;
}

void TestNumberUtils::isNearlyIntegral()
{
    QFETCH(int, decimals);
    QFETCH(double, value);
    QFETCH(bool, expected);
    QCOMPARE(IsNearlyIntegral(decimals, value), expected);
}

// LC_ALL outranks LANG and the other LC_ variables, so the user's own settings cannot change the
// expected texts.
int main(int argc, char **argv)
{
    // A locale whose decimal separator differs from the C locale's.
    qputenv("LC_ALL", "de_DE.UTF-8");
    QCoreApplication app(argc, argv);
    TestNumberUtils test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_numberutils.moc"
