#include "driver/SystemError.h"

#include <cerrno>
#include <cstring>

QString SystemErrorText(int code)
{
    // strerror_r comes in two flavours; strerror is fine on our one thread.
    QString text = QString::fromLocal8Bit(std::strerror(code));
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
