// Lookup of user-visible texts in the loaded message catalogs. The English
// text is the key and, when no catalog has it, the result.
#pragma once

#include <QString>

// Default text domain: the main window's and the runner's texts.
QString _(const char *text);

// A named domain, e.g. DGettext(DialogsDomain, "Cancel").
QString DGettext(const char *domain, const char *text);

inline constexpr const char DialogsDomain[] = "dialogs";

// Marks a text for extraction without translating it where it stands.
#define N_(text) text
