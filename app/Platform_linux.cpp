#include "app/Platform.h"

#include "i18n/Translate.h"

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

QString UnpackToolSearchTitle()
{
    return _("Search for \"innounp\"");
}
