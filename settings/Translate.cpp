#include "settings/Translate.h"

// Until catalogs are loaded every text is its own translation.
QString _(const char *text)
{
    return QString::fromUtf8(text);
}

QString DGettext(const char *, const char *text)
{
    return QString::fromUtf8(text);
}
