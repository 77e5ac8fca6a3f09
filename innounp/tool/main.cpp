// innounp for Linux: the innounp-style command line on the innoextract engine.
#include "tool/CommandLine.h"
#include "engines/innoextract/InnoextractEngine.h"
#include "tool/ToolRun.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const ToolOptions options = ParseToolArguments(app.arguments().mid(1));
    InnoextractEngine engine;
    ToolOutput out;
    const int code = RunTool(options, engine, out);
    // Everything goes to standard output: the caller shows nothing else.
    for (const QString &line : out.lines()) {
        const QByteArray bytes = line.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
    return code;
}
