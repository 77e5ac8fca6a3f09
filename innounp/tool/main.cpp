// innounp for Linux: the innounp-style command line on our own reader, with
// innoextract for installers older than its range.
#include "engines/AutoEngine.h"
#include "engines/innoextract/InnoextractEngine.h"
#include "tool/CommandLine.h"
#include "tool/JsonReport.h"
#include "tool/Language.h"
#include "tool/Signals.h"
#include "tool/TextReport.h"
#include "tool/ToolRun.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

// Everything goes to standard output, flushed a line at a time (a listing
// at its end), so the caller sees progress while files are extracted.
void WriteLine(std::string_view line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

void Flush()
{
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    // SIGINT, SIGTERM, SIGHUP: the reader stops at its next piece, the
    // innoextract child is killed, and the run unwinds, so unfinished files
    // go with their owners' destructors. Then one line and exit status
    // 128 + N, the shell's own figure for a signal: a caller reading exit
    // codes (Crateview) gets a normal exit it can show.
    // Without TZ, glibc looks at /etc/localtime again for every file time.
    setenv("TZ", ":/etc/localtime", 0);
    tzset();
    std::atomic<bool> &stop = NativeEngine::cancelFlag();
    InstallStopHandlers(&stop);
    // A reader that goes away (a closed pipe) ends the output, not the tool:
    // the run still cleans up after itself.
    std::signal(SIGPIPE, SIG_IGN);

    // Arguments keep their exact bytes: names need not be UTF-8.
    const std::vector<std::string> args(argv + 1, argv + argc);
    ToolOptions options = ParseToolArguments(args);
    // Lines in the user's language; what programs read (--json) in English.
    if (!options.json) {
        UseUserLanguage();
        if (!options.error.empty())
            options.error = ParseToolArguments(args).error;
    }
    auto fallback = std::make_unique<InnoextractEngine>();
    fallback->setStopFlag(&stop);
    AutoEngine engine(std::move(fallback));
    ToolOutput out(options.markers, options.quiet, WriteLine, Flush);
    TextReport text(out, options.progress);
    // --json: one document at the end, instead of the lines.
    JsonReport json(options.hasPassword || !options.passwordFile.empty() || options.passwordFromInput);
    RunReport &report = options.json ? static_cast<RunReport &>(json) : text;
    int code = RunTool(options, engine, report, &stop);
    if (const int signal = StopSignal()) {
        report.stopped(signal);
        code = 128 + signal;
    }
    if (options.json)
        json.write([](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), stdout); });
    Flush();
    return code;
}
