#include "driver/UnpackRunner.h"

#include "driver/OutputCollector.h"
#include "driver/OutputText.h"
#include "driver/SplitCommandLine.h"
#include "driver/SystemError.h"
#include "driver/ToolProcess.h"
#include "settings/Translate.h"
#include "settings/VersionInfo.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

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

    if (!run.SetupFile.isEmpty() && !QFileInfo(run.SetupFile).isFile()) {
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
    ConfigureToolProcess(process);
    process.setProgram(launch.Program);
    process.setArguments(launch.Arguments);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        startFailed(SystemErrorText(StartFailureCode(launch)));
        return;
    }
    ProcessReaper reaper(process);

    // Read while waiting: a tool never stalls on a full pipe, and no output
    // is lost however much there is.
    TOutputCollector collector(ConsoleText);
    bool stopped = false;
    QElapsedTimer step;
    step.start();
    constexpr int slice = 50;
    for (;;) {
        const qint64 left = config.WaitStepMs - step.elapsed();
        if (left <= 0) {
            if (services.Confirm && services.Confirm(_("Timeout occured - continue anyway?"))) {
                step.restart();
                continue;
            }
            stopped = true;
            break;
        }
        const bool finished = process.waitForFinished(int(qMin<qint64>(left, slice)));
        collector.AddBytes(process.readAllStandardOutput());
        if (finished || process.state() == QProcess::NotRunning)
            break;
    }
    if (stopped) {
        KillToolProcessGroup(process);
        process.waitForFinished(5000);
    }
    collector.AddBytes(process.readAllStandardOutput());
    collector.Finish();

    if (stopped)
        ConsoleText.append(QStringLiteral("*** ") + _("Error: ") + SystemErrorText(WaitTimeoutCode()));
    ConsoleText.append(QString());
    refresh();
}
