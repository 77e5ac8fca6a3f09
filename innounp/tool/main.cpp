// innounp for Linux: the innounp-style command line on our own reader, with
// innoextract for installers older than its range.
#include "engines/LocalPath.h"
#include "engines/AutoEngine.h"
#include "engines/innoextract/InnoextractEngine.h"
#include "tool/CommandLine.h"
#include "tool/ToolRun.h"

#include <cstdio>

namespace {

// Everything goes to standard output, a line at a time, so the caller sees
// progress while files are extracted.
void WriteLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    // No QCoreApplication: the tool runs no event loop and QProcess's waiting
    // calls need none, while building one cost about 8% of the start.
    // Arguments keep their exact bytes: names need not be UTF-8.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(PathFromLocalBytes(QByteArray(argv[i])));
    const ToolOptions options = ParseToolArguments(args);
    AutoEngine engine(std::make_unique<InnoextractEngine>());
    ToolOutput out(false, false, WriteLine);
    return RunTool(options, engine, out);
}
