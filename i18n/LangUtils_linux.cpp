#include "i18n/LangUtils.h"

#include <QByteArray>

// The user's interface language as gettext would pick it: LANGUAGE (a list,
// the first entry counts), then LC_ALL, LC_MESSAGES and LANG.
QString UserLanguageCode()
{
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        QString value = qEnvironmentVariable(name);
        if (qstrcmp(name, "LANGUAGE") == 0)
            value = value.section(u':', 0, 0, QString::SectionSkipEmpty);
        if (value.isEmpty())
            continue;
        // "de_DE.UTF-8@euro" -> "de"; "C" and "POSIX" mean English.
        const QString language = value.section(u'_', 0, 0).section(u'.', 0, 0).section(u'@', 0, 0);
        if (language.size() < 2 || language == QLatin1String("POSIX"))
            return QStringLiteral("en");
        return language.left(2).toLower();
    }
    return QStringLiteral("en");
}
