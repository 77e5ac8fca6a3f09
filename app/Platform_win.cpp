#include "app/Platform.h"

QString UnpackToolName()
{
    return QStringLiteral("innounp.exe");
}

int UnpackToolFilterIndex()
{
    return 0;
}

bool SlashStartsPaths()
{
    return false;
}

QString ClipboardLineEnd()
{
    return QStringLiteral("\r\n");
}
