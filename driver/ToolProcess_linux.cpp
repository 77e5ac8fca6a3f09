#include "driver/ToolProcess.h"

#include "i18n/Translate.h"
#include "util/RawNames.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimer>
#include <QVariant>

#include <cerrno>
#include <memory>
#include <vector>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What execve would say about `path`, as far as we can tell beforehand.
int ProbeExecutable(const QString &path)
{
    const QByteArray native = BytesOfName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return EACCES;
    if (::access(native.constData(), X_OK) != 0)
        return errno;
    return 0;
}

QString ResolveProgram(const QString &program, int &error)
{
    error = 0;
    if (program.contains(u'/')) {
        error = ProbeExecutable(program);
        return program;
    }
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        error = ENOENT;
    return found.isEmpty() ? program : found;
}

} // namespace

TToolLaunch PrepareToolLaunch(const QStringList &args)
{
    TToolLaunch launch;
    if (args.isEmpty() || args.first().isEmpty()) {
        launch.ErrorCode = ENOENT;
        return launch;
    }
    int error = 0;
    const QString tool = ResolveProgram(args.first(), error);
    const bool windowsProgram = args.first().endsWith(QLatin1String(".exe"), Qt::CaseInsensitive);
    if (windowsProgram && (error == 0 || error == EACCES)) {
        // A Windows program needs no execute bit, but it needs wine.
        const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
        if (wine.isEmpty()) {
            launch.ErrorMessage = QString(_("%1 is a Windows program: wine is needed to run it"))
                                      .arg(args.first());
            return launch;
        }
        launch.Program = wine;
        launch.Arguments = args;
        launch.Arguments.first() = tool;
        return launch;
    }
    if (error != 0) {
        launch.ErrorCode = error;
        return launch;
    }
    launch.Program = tool;
    launch.Arguments = args.mid(1);
    return launch;
}

namespace {

// The caller's environment for the tool (its own, when it set none).
QProcessEnvironment ToolEnvironment(const QProcess &process)
{
    // The tool speaks the window's language, whatever the user's locale
    // says: gettext takes LANGUAGE first. English has no catalogs, so any
    // code without them gives the untranslated texts.
    QProcessEnvironment environment = process.processEnvironment();
    if (environment.isEmpty())
        environment = QProcessEnvironment::systemEnvironment();
    const QString language = CurrentLanguage();
    environment.insert(QStringLiteral("LANGUAGE"), language.isEmpty() ? QStringLiteral("en") : language);
    return environment;
}

} // namespace

void ConfigureToolProcess(QProcess &process, const TToolLaunch &launch, bool withInput)
{
    if (!withInput)
        process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const QProcessEnvironment environment = ToolEnvironment(process);
    process.setProcessEnvironment(environment);
    bool raw = HasRawBytes(launch.Program);
    for (const QString &arg : launch.Arguments)
        raw = raw || HasRawBytes(arg);
    if (!raw) {
        // Its own group, so that ending it also ends whatever it started.
        process.setChildProcessModifier([] { ::setpgid(0, 0); });
        return;
    }
    // QProcess would pass such names as UTF-8, with the odd bytes replaced;
    // so the child starts the tool itself with the exact bytes. Everything
    // is prepared here: after the fork only async-signal-safe calls remain.
    struct ExactArgs {
        std::vector<QByteArray> bytes;
        std::vector<char *> argv;
        std::vector<QByteArray> variables;
        std::vector<char *> envp;
    };
    auto exact = std::make_shared<ExactArgs>();
    exact->bytes.push_back(BytesOfName(launch.Program));
    for (const QString &arg : launch.Arguments)
        exact->bytes.push_back(BytesOfName(arg));
    for (QByteArray &arg : exact->bytes)
        exact->argv.push_back(arg.data());
    exact->argv.push_back(nullptr);
    // The same environment QProcess would have given it.
    for (const QString &variable : environment.toStringList())
        exact->variables.push_back(variable.toLocal8Bit());
    for (QByteArray &variable : exact->variables)
        exact->envp.push_back(variable.data());
    exact->envp.push_back(nullptr);
    process.setChildProcessModifier([exact] {
        ::setpgid(0, 0);
        ::execve(exact->argv.front(), exact->argv.data(), exact->envp.data());
        // Failed: QProcess's own start fails the same way and reports it.
    });
}

int StartFailureCode(const TToolLaunch &launch)
{
    const int probe = ProbeExecutable(launch.Program);
    if (probe != 0)
        return probe;
    // A script whose interpreter is missing fails like a missing file.
    QFile file(launch.Program);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(256);
        if (head.startsWith("#!")) {
            QByteArray line = head.mid(2);
            const qsizetype eol = line.indexOf('\n');
            if (eol >= 0)
                line.truncate(eol);
            line = line.trimmed();
            const qsizetype blank = line.indexOf(' ');
            if (blank >= 0)
                line.truncate(blank);
            const int interpreter = ProbeExecutable(QFile::decodeName(line));
            if (interpreter != 0)
                return interpreter == EACCES ? EACCES : ENOENT;
        }
    }
    return ENOEXEC;
}

void KillToolProcessGroup(QProcess &process)
{
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    process.kill();
}

void StopToolProcess(QProcess &process, int graceMs)
{
    const qint64 pid = process.processId();
    if (pid <= 0 || process.state() == QProcess::NotRunning)
        return;
    // Marked on the process, so a second Stop keeps the first deadline.
    static const char *const stopping = "crateviewStopping";
    if (process.property(stopping).toBool())
        return;
    process.setProperty(stopping, true);
    ::kill(-pid_t(pid), SIGTERM);
    QTimer::singleShot(graceMs, &process, [&process, pid] {
        if (process.state() != QProcess::NotRunning && process.processId() == pid)
            KillToolProcessGroup(process);
    });
}
