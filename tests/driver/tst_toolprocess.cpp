// Stopping the tool: SIGTERM to its process group first, so it can clean up,
// and SIGKILL only for a tool that does not end within the grace time.
#include "driver/ToolProcess.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

class TestToolProcess : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stop_data();
    void stop();
};

void TestToolProcess::stop_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("graceMs");
    QTest::addColumn<bool>("killed"); // ended by SIGKILL, not by its own exit
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("childLeft"); // what it started is gone too

    // A tool that cleans up: its trap runs, the marker file is written.
    QTest::newRow("cleans up") << QStringLiteral("trap 'echo cleaned > \"$MARK\"; exit 143' TERM; "
                                                 "sleep 60 & wait")
                               << 5000 << false << 143 << true;
    // A tool that ignores SIGTERM is killed once the grace time is over.
    QTest::newRow("ignores TERM") << QStringLiteral("trap '' TERM; sleep 60 & while :; do wait; done")
                                  << 300 << true << 0 << true;
}

void TestToolProcess::stop()
{
    QFETCH(QString, script);
    QFETCH(int, graceMs);
    QFETCH(bool, killed);
    QFETCH(int, exitCode);
    QFETCH(bool, childLeft);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString mark = dir.filePath(QStringLiteral("mark"));
    TToolLaunch launch;
    launch.Program = QStringLiteral("/bin/sh");
    launch.Arguments = { QStringLiteral("-c"), script };
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MARK"), mark);
    process.setProcessEnvironment(env);
    ConfigureToolProcess(process, launch, false);
    process.setProgram(launch.Program);
    process.setArguments(launch.Arguments);
    process.start(QIODevice::ReadOnly);
    QVERIFY(process.waitForStarted());
    const pid_t group = pid_t(process.processId());
    QTest::qWait(300); // let the shell set its trap and start its child

    QSignalSpy finished(&process, &QProcess::finished);
    QElapsedTimer clock;
    clock.start();
    StopToolProcess(process, graceMs);
    StopToolProcess(process, graceMs); // a second Stop changes nothing
    QVERIFY(finished.wait(graceMs + 5000) || !finished.isEmpty());
    QCOMPARE(process.exitStatus() == QProcess::CrashExit, killed);
    if (!killed) {
        QCOMPARE(process.exitCode(), exitCode);
        QVERIFY(QFile::exists(mark));
    } else {
        QVERIFY(clock.elapsed() >= graceMs);
    }
    if (childLeft) {
        // The sleep the shell started belonged to its group.
        QTRY_VERIFY_WITH_TIMEOUT(::kill(-group, 0) != 0, 3000);
    }
}

QTEST_MAIN(TestToolProcess)
#include "tst_toolprocess.moc"
