/*
 * Answers for Windows what the main window asks about its platform, such as the tool's name, line
 * ends and folder separators.
 */
#include "app/Platform.h"

#include <QDir>

#include "i18n/Translate.h"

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

QString UnpackToolSearchTitle()
{
    return _("Search for \"innounp.exe\"");
}

QString CurrentFolder()
{
    return QDir::toNativeSeparators(QDir::currentPath());
}
