// The language of the tool's lines: the user's, as gettext would take it,
// from the tool's own catalogs (beside the program in a build or a portable
// copy, else installed). Machine-readable output stays English.
#pragma once

#include <string>

// The languages gettext is to try, in its LANGUAGE form ("de_DE", "de:fr"),
// from the first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that is set and
// not empty (each may be null); empty for the untranslated texts ("C",
// "POSIX", nothing set). Unlike gettext, LANGUAGE counts also when the
// locale is "C": a caller sets it to say the language it wants.
std::string WantedLanguages(
    const char *language, const char *lcAll, const char *lcMessages, const char *lang);

// The first folder of <lang>/LC_MESSAGES/innounp.mo catalogs: "locale" beside
// the program (`programDir`), "../share/locale" from it, then `installed`;
// empty when none holds one.
std::string ToolCatalogFolder(const std::string &programDir, const std::string &installed);

// Switches the tool's texts to the user's language, when there are catalogs.
void UseUserLanguage();
