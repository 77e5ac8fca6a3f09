#include "driver/UnpackRunner.h"

#include "driver/OutputCollector.h"
#include "driver/OutputText.h"
#include "driver/SplitCommandLine.h"
#include "driver/SystemError.h"
#include "driver/ToolProcess.h"
#include "i18n/Translate.h"
#include "versioninfo/VersionInfo.h"

#include "util/RawNames.h"
#include "util/StringUtils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <QTimer>

namespace {

// Puts the cursor back however the run ends, exceptions included.
class WaitCursor {
public:
    explicit WaitCursor(const TRunnerServices &services) : m_services(services) {}
    ~WaitCursor()
    {
        if (m_set && m_services.RestoreCursor)
            m_services.RestoreCursor();
    }
    void Set()
    {
        if (m_services.SetWaitCursor)
            m_services.SetWaitCursor();
        m_set = true;
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    const TRunnerServices &m_services;
    bool m_set = false;
};

// Leaves no tool behind when the run is left by an exception.
class ProcessReaper {
public:
    explicit ProcessReaper(QProcess &process) : m_process(process) {}
    ~ProcessReaper()
    {
        if (m_process.state() != QProcess::NotRunning) {
            KillToolProcessGroup(m_process);
            m_process.waitForFinished(5000);
        }
    }
    ProcessReaper(const ProcessReaper &) = delete;
    ProcessReaper &operator=(const ProcessReaper &) = delete;

private:
    QProcess &m_process;
};

void AddVersionEntries(QStringList &list, const QString &setupFile)
{
    TFileVersionInfo info;
    if (!ReadVersionInfo(setupFile, info))
        return;
    list.append(FormatInfoLine(_("Name: "), info.Description));
    list.append(FormatInfoLine(_("Version: "), info.Version));
    list.append(FormatInfoLine(_("Copyright: "), TrimControls(info.Copyright)));
    list.append(FormatInfoLine(_("Company: "), info.Company));
    list.append(FormatInfoLine(_("Comment: "), info.Comments));
}

// Waits up to `ms` for output or the tool's end while the thread's events
// are served; true once the tool has ended.
bool WaitServingEvents(QProcess &process, int ms)
{
    if (process.state() == QProcess::NotRunning)
        return true;
    if (process.bytesAvailable() == 0) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        timer.start(ms);
        // -1: the application is quitting and no event loop runs any more;
        // wait without one instead of spinning.
        if (loop.exec() == -1)
            process.waitForFinished(ms);
    }
    return process.state() == QProcess::NotRunning;
}

} // namespace

TRunResult RunUnpackTool(QStringList &ConsoleText, const TToolRun &run, const TRunnerConfig &config,
                         const TRunnerServices &services)
{
    TRunResult result;
    WaitCursor cursor(services);
    auto refresh = [&] {
        if (services.RefreshOutputPane)
            services.RefreshOutputPane(run.ScrollToEnd);
    };

    ConsoleText.clear();
    refresh();

    if (!run.SetupFile.isEmpty() && !IsExistingFileName(run.SetupFile)) {
        if (services.ErrorBox)
            services.ErrorBox(run.SetupFile + QStringLiteral(": ") + SystemErrorText(FileNotFoundCode()));
        return result;
    }

    if (!run.SetupFile.isEmpty()) {
        AddVersionEntries(ConsoleText, run.SetupFile);
        if (!run.Header.isEmpty()) {
            ConsoleText.append(QString());
            AppendTextLines(ConsoleText, run.Header);
        }
    }
    refresh();

    const QString commandLine = ComposeCommandLine(run, config.NewUnp, config.ProgramDir);

    if (services.ProcessEvents)
        services.ProcessEvents();
    cursor.Set();

    const TToolLaunch launch = PrepareToolLaunch(SplitCommandLine(commandLine));
    auto startFailed = [&](const QString &reason) {
        // Also in the pane, in red, so it is still there after the box.
        ConsoleText.append(QStringLiteral("<1>*** ") + _("Error: ") + reason);
        refresh();
        if (services.ErrorBox)
            services.ErrorBox(_("Error: ") + reason);
    };
    if (!launch.ErrorMessage.isEmpty()) {
        startFailed(launch.ErrorMessage);
        return result;
    }
    if (launch.ErrorCode != 0) {
        startFailed(SystemErrorText(launch.ErrorCode));
        return result;
    }

    QProcess process;
    const bool withInput = !run.StandardInput.isEmpty();
    ConfigureToolProcess(process, launch, withInput);
    process.setProgram(launch.Program);
    process.setArguments(launch.Arguments);
    process.start(withInput ? QIODevice::ReadWrite : QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        startFailed(SystemErrorText(StartFailureCode(launch)));
        return result;
    }
    result.Started = true;
    ProcessReaper reaper(process);
    if (withInput) {
        // One short line: it fits the pipe, so the tool need not read first.
        process.write(run.StandardInput);
        process.waitForBytesWritten(1000);
        process.closeWriteChannel();
    }

    // Read while waiting: a tool never stalls on a full pipe, and no output
    // is lost however much there is. With an event loop the window stays
    // alive and shows the lines as they come.
    const bool live = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    const qsizetype firstOutput = ConsoleText.size();
    TOutputCollector collector(ConsoleText);
    collector.SetLineFilter([&](QByteArrayView line) {
        // Words for programs go with the line they are about, hidden.
        if (line.startsWith("<m>")) {
            if (ConsoleText.size() > firstOutput)
                ConsoleText.last() += MachineSpan(QString::fromUtf8(line.sliced(3)));
            return true;
        }
        TToolProgress progress;
        if (!run.Progress || !ParseProgressLine(line, progress))
            return false;
        if (services.Progress)
            services.Progress(progress);
        return true;
    });
    qsizetype shown = ConsoleText.size();
    QElapsedTimer sinceShown;
    sinceShown.start();
    auto showNew = [&] {
        if (ConsoleText.size() == shown || sinceShown.elapsed() < config.LiveRefreshMs)
            return;
        if (services.OutputAppended)
            services.OutputAppended(run.ScrollToEnd);
        shown = ConsoleText.size();
        sinceShown.restart();
    };
    auto stop = [&] {
        if (result.StopRequested)
            return;
        result.StopRequested = true;
        StopToolProcess(process);
    };
    QElapsedTimer step;
    step.start();
    constexpr int slice = 50;
    for (;;) {
        if (!result.StopRequested && services.StopRequested && services.StopRequested())
            stop();
        const qint64 left = result.StopRequested ? slice : config.WaitStepMs - step.elapsed();
        if (left <= 0) {
            // It may have ended just now; then there is nothing to ask.
            if (process.waitForFinished(0) || process.state() == QProcess::NotRunning)
                break;
            // While the question is open the tool may end: then the
            // question goes, and the run's own result stands.
            bool endedMeanwhile = false;
            const QMetaObject::Connection ended = QObject::connect(&process, &QProcess::finished, [&] {
                endedMeanwhile = true;
                if (services.DismissQuestion)
                    services.DismissQuestion();
            });
            const bool goOn = !services.Confirm || services.Confirm(_("Timeout occured - continue anyway?"));
            QObject::disconnect(ended);
            collector.AddBytes(process.readAllStandardOutput());
            if (endedMeanwhile || process.state() == QProcess::NotRunning)
                break;
            if (goOn && !(services.StopRequested && services.StopRequested()))
                step.restart();
            else if (!process.waitForFinished(0))
                stop();
            continue;
        }
        const int wait = int(qMin<qint64>(left, slice));
        const bool finished = live ? WaitServingEvents(process, wait) : process.waitForFinished(wait);
        collector.AddBytes(process.readAllStandardOutput());
        if (finished || process.state() == QProcess::NotRunning)
            break;
        showNew();
    }
    if (process.state() != QProcess::NotRunning)
        process.waitForFinished(ToolStopGraceMs + 5000);
    collector.AddBytes(process.readAllStandardOutput());
    collector.Finish();
    NoteMissingEmbedded(ConsoleText, firstOutput, run);

    result.Crashed = process.exitStatus() == QProcess::CrashExit;
    result.ExitCode = result.Crashed ? 0 : process.exitCode();
    FinishRunOutput(ConsoleText, firstOutput, run, result);
    ConsoleText.append(QString());
    refresh();
    return result;
}
