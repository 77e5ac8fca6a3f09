// The tool's progress lines: exactly "<p>" and four decimal numbers with one
// blank between them; the per mille and the time left made of them.
#include "driver/ToolProgress.h"

#include <QtTest>

// Feeds fixed values to the progress functions and compares their results; no process is started
// and no clock is read.
class TestToolProgress : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void secondsLeft_data();
    void secondsLeft();
    void perMille();
    void duration();
};

// Rejected rows carry an empty number list, which parse does not look at.
void TestToolProgress::parse_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QList<qint64>>("numbers");
    QTest::newRow("plain") << QByteArray("<p>1048576 83886080 3 7") << true << QList<qint64>{1048576, 83886080, 3, 7};
    QTest::newRow("zeros") << QByteArray("<p>0 0 0 0") << true << QList<qint64>{0, 0, 0, 0};
    // Far beyond what a double holds exactly (2^53), still exact.
    QTest::newRow("64-bit") << QByteArray("<p>900719925474099313 900719925474099313 1 1") << true
                            << QList<qint64>{900719925474099313LL, 900719925474099313LL, 1, 1};
    // The caller has to strip the whole line end, "\r" included, before parsing.
    QTest::newRow("line end left") << QByteArray("<p>1 2 3 4\r") << false << QList<qint64>{};
    // One more than the largest qint64, so it must be refused and not wrapped round to a negative
    // number.
    QTest::newRow("beyond 64-bit") << QByteArray("<p>9223372036854775808 1 1 1") << false << QList<qint64>{};
    QTest::newRow("three numbers") << QByteArray("<p>1 2 3") << false << QList<qint64>{};
    QTest::newRow("five numbers") << QByteArray("<p>1 2 3 4 5") << false << QList<qint64>{};
    QTest::newRow("two blanks") << QByteArray("<p>1  2 3 4") << false << QList<qint64>{};
    QTest::newRow("blank after marker") << QByteArray("<p> 1 2 3 4") << false << QList<qint64>{};
    QTest::newRow("trailing blank") << QByteArray("<p>1 2 3 4 ") << false << QList<qint64>{};
    QTest::newRow("sign") << QByteArray("<p>-1 2 3 4") << false << QList<qint64>{};
    QTest::newRow("tab") << QByteArray("<p>1\t2 3 4") << false << QList<qint64>{};
    QTest::newRow("other marker") << QByteArray("<0>1 2 3 4") << false << QList<qint64>{};
    QTest::newRow("a file line") << QByteArray("<0>extracted: <2>{app}/a.txt") << false << QList<qint64>{};
    // A file name may contain the marker, so it counts only at the very start of the line.
    QTest::newRow("a file named like it") << QByteArray("<0>extracted: <p>1 2 3 4") << false << QList<qint64>{};
    QTest::newRow("empty") << QByteArray() << false << QList<qint64>{};
}

void TestToolProgress::parse()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, valid);
    QFETCH(QList<qint64>, numbers);
    // Starts from -1, a value that no valid line can give, so that a refused line can be seen to
    // have left DoneBytes alone.
    TToolProgress progress{-1, -1, -1, -1};
    QCOMPARE(ParseProgressLine(line, progress), valid);
    if (valid)
        QCOMPARE((QList<qint64>{progress.DoneBytes, progress.TotalBytes, progress.DoneFiles, progress.TotalFiles}),
                 numbers);
    else
        QCOMPARE(progress.DoneBytes, -1);
}

void TestToolProgress::secondsLeft_data()
{
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<qint64>("left");
    // The time left is elapsed * (total - done) / done: 10000 ms * 50 / 50 gives 10 s.
    QTest::newRow("half in 10 s") << qint64(50) << qint64(100) << qint64(10000) << qint64(10);
    QTest::newRow("a quarter in 3 s") << qint64(25) << qint64(100) << qint64(3000) << qint64(9);
    // 1000 ms * 70 / 30 is 2333 ms, which is rounded up to 3 s.
    QTest::newRow("rounded up") << qint64(30) << qint64(100) << qint64(1000) << qint64(3);
    QTest::newRow("done") << qint64(100) << qint64(100) << qint64(5000) << qint64(0);
    // One millisecond below the row above, which does get an estimate. -1 means that no estimate
    // can be given yet.
    QTest::newRow("too early") << qint64(50) << qint64(100) << qint64(999) << qint64(-1);
    QTest::newRow("too little done") << qint64(1) << qint64(100) << qint64(5000) << qint64(-1);
    // Without an early answer the estimate would divide by zero here.
    QTest::newRow("nothing done") << qint64(0) << qint64(100) << qint64(5000) << qint64(-1);
    QTest::newRow("no total") << qint64(0) << qint64(0) << qint64(5000) << qint64(-1);
    // The elapsed milliseconds do not fit a signed 32-bit number, so the calculation has to be
    // done in 64 bits.
    QTest::newRow("80 MiB, big numbers") << qint64(1) << qint64(2) << qint64(4000000000LL) << qint64(4000000);
}

void TestToolProgress::secondsLeft()
{
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(qint64, elapsedMs);
    QFETCH(qint64, left);
    QCOMPARE(SecondsLeft(TToolProgress{done, total, 0, 0}, elapsedMs), left);
}

void TestToolProgress::perMille()
{
    // Bytes decide as long as there is a byte total; the files, 0 of 4, would give 0.
    QCOMPARE(ProgressPerMille({500, 1000, 0, 4}), 500);
    QCOMPARE(ProgressPerMille({1000, 1000, 4, 4}), 1000);
    // More done than the total is held at 1000.
    QCOMPARE(ProgressPerMille({2000, 1000, 4, 4}), 1000);
    // Only empty files: the files count.
    QCOMPARE(ProgressPerMille({0, 0, 1, 4}), 250);
    // Both totals are zero, so there is nothing to divide by and the answer is 0.
    QCOMPARE(ProgressPerMille({0, 0, 0, 0}), 0);
    // One byte short of the end must not read as finished. Multiplying this count by 1000 in 64
    // bits would overflow.
    QCOMPARE(ProgressPerMille({9223372036854775806LL, 9223372036854775807LL, 0, 0}), 999);
}

void TestToolProgress::duration()
{
    QCOMPARE(DurationText(0), QStringLiteral("0:00"));
    QCOMPARE(DurationText(59), QStringLiteral("0:59"));
    QCOMPARE(DurationText(61), QStringLiteral("1:01"));
    QCOMPARE(DurationText(3599), QStringLiteral("59:59"));
    QCOMPARE(DurationText(3600), QStringLiteral("1:00:00"));
    // 360062 seconds: hours run on past 24 without turning into days, and minutes and seconds keep
    // two digits.
    QCOMPARE(DurationText(100 * 3600 + 62), QStringLiteral("100:01:02"));
    // Negative input, such as the -1 of SecondsLeft, gives zero and not a negative time.
    QCOMPARE(DurationText(-5), QStringLiteral("0:00"));
}

QTEST_APPLESS_MAIN(TestToolProgress)
#include "tst_toolprogress.moc"
