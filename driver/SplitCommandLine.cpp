/*
 * Walks the string once, building the current argument character by character; whether one has
 * begun is tracked apart from its text, so "" still yields an argument.
 */
#include "driver/SplitCommandLine.h"

QStringList SplitCommandLine(const QString &commandLine)
{
    QStringList args;
    QString current;
    bool inArg = false;
    bool quoted = false;
    const qsizetype n = commandLine.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = commandLine.at(i);
        if (c == u'"') {
            inArg = true;
            // Looks ahead for a doubled quote: "a""b" gives a"b, and quoting stays on.
            if (quoted && i + 1 < n && commandLine.at(i + 1) == u'"') {
                current += u'"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (!quoted && (c == u' ' || c == u'\t')) {
            if (inArg) {
                args.append(current);
                current.clear();
                inArg = false;
            }
        } else {
            current += c;
            inArg = true;
        }
    }
    // The last argument has no separator after it.
    if (inArg)
        args.append(current);
    return args;
}
