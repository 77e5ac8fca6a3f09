/*
 * Takes the Windows display language, or failing that the user locale's.
 */
#include "i18n/LangUtils.h"

#include <windows.h>

QString UserLanguageCode()
{
    LANGID id = GetUserDefaultUILanguage();
    if (id == 0)
        id = GetUserDefaultLangID();
    return LanguageIdToCode(id);
}
