#include "app/Platform.h"

QString UnpackToolName()
{
    return QStringLiteral("innounp");
}

int UnpackToolFilterIndex()
{
    return 1;
}

bool SlashStartsPaths()
{
    return true;
}

QString ClipboardLineEnd()
{
    return QStringLiteral("\n");
}
