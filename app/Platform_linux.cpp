#include "app/Platform.h"

#include "i18n/Translate.h"
#include "util/RawNames.h"

#include <QDir>

#include <climits>
#include <unistd.h>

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

QString CurrentFolder()
{
    // QDir::currentPath() decodes the bytes and would lose a name that is not UTF-8.
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer))
        return QDir::currentPath();
    return NameFromBytes(QByteArray(buffer));
}
