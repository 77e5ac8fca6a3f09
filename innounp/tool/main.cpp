// innounp for Linux: the innounp-style command line on our own reader, with
// innoextract for installers older than its range.
#include "engines/AutoEngine.h"
#include "engines/innoextract/InnoextractEngine.h"
#include "tool/CommandLine.h"
#include "tool/Signals.h"
#include "tool/ToolRun.h"
#include "util/RawNames.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Everything goes to standard output, flushed a line at a time (a listing
// at its end), so the caller sees progress while files are extracted.
void WriteLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void Flush()
{
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    // SIGINT, SIGTERM, SIGHUP: the reader stops at its next piece, the
    // innoextract child is killed, and the run unwinds, so staging files and
    // the staging folder go with their owners' destructors. Then one line and
    // exit status 128 + N, the shell's own figure for a signal: a caller
    // reading exit codes (Crateview) gets a normal exit it can show.
    // Without TZ, glibc looks at /etc/localtime again for every file time.
    setenv("TZ", ":/etc/localtime", 0);
    std::atomic<bool> &stop = NativeEngine::cancelFlag();
    InstallStopHandlers(&stop);

    // No QCoreApplication: the tool runs no event loop and QProcess's waiting
    // calls need none, while building one cost about 8% of the start.
    // Arguments keep their exact bytes: names need not be UTF-8.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(NameFromBytes(QByteArray(argv[i])));
    const ToolOptions options = ParseToolArguments(args);
    auto fallback = std::make_unique<InnoextractEngine>();
    fallback->setStopFlag(&stop);
    AutoEngine engine(std::move(fallback));
    ToolOutput out(false, false, WriteLine, Flush);
    const int code = RunTool(options, engine, out, &stop);
    if (const int signal = StopSignal()) {
        out.error(QStringLiteral("Stopped by signal %1; partial files were removed.").arg(signal));
        return 128 + signal;
    }
    return code;
}
