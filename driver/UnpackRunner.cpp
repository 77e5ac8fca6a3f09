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
        loop.exec();
    }
    return process.state() == QProcess::NotRunning;
}

} // namespace

void RunUnpackTool(QStringList &ConsoleText, const TToolRun &run, const TRunnerConfig &config,
                   const TRunnerServices &services)
{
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
        return;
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
        if (services.ErrorBox)
            services.ErrorBox(_("Error: ") + reason);
    };
    if (!launch.ErrorMessage.isEmpty()) {
        startFailed(launch.ErrorMessage);
        return;
    }
    if (launch.ErrorCode != 0) {
        startFailed(SystemErrorText(launch.ErrorCode));
        return;
    }

    QProcess process;
    const bool withInput = !run.StandardInput.isEmpty();
    ConfigureToolProcess(process, launch, withInput);
    process.setProgram(launch.Program);
    process.setArguments(launch.Arguments);
    process.start(withInput ? QIODevice::ReadWrite : QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        startFailed(SystemErrorText(StartFailureCode(launch)));
        return;
    }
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
    bool stopped = false;
    QElapsedTimer step;
    step.start();
    constexpr int slice = 50;
    for (;;) {
        const qint64 left = config.WaitStepMs - step.elapsed();
        if (left <= 0) {
            // It may have ended just now; then there is nothing to ask.
            if (process.waitForFinished(0) || process.state() == QProcess::NotRunning)
                break;
            if (services.Confirm && services.Confirm(_("Timeout occured - continue anyway?"))) {
                step.restart();
                continue;
            }
            stopped = true;
            break;
        }
        const int wait = int(qMin<qint64>(left, slice));
        const bool finished = live ? WaitServingEvents(process, wait) : process.waitForFinished(wait);
        collector.AddBytes(process.readAllStandardOutput());
        if (finished || process.state() == QProcess::NotRunning)
            break;
        showNew();
    }
    if (stopped) {
        KillToolProcessGroup(process);
        process.waitForFinished(5000);
    }
    collector.AddBytes(process.readAllStandardOutput());
    collector.Finish();
    NoteMissingEmbedded(ConsoleText, firstOutput, run);

    if (stopped)
        ConsoleText.append(QStringLiteral("*** ") + _("Error: ") + SystemErrorText(WaitTimeoutCode()));
    ConsoleText.append(QString());
    refresh();
}
