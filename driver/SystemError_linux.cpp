#include "driver/SystemError.h"

#include "util/StringUtils.h"

#include <cerrno>

QString SystemErrorText(int code)
{
    QString text = ErrnoText(code);
    qsizetype end = text.size();
    while (end > 0 && (text.at(end - 1) == u'.' || text.at(end - 1).unicode() <= 32))
        --end;
    text.truncate(end);
    return text;
}

int WaitTimeoutCode()
{
    // "Timer expired" says what happened; ETIMEDOUT would talk of a connection.
    return ETIME;
}

int FileNotFoundCode()
{
    return ENOENT;
}
