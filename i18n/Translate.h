// Lookup of user-visible texts in the loaded message catalogs. The English
// text is the key and, when no catalog has it, the result.
#pragma once

#include <QString>
#include <QStringList>

// Default text domain: the main window's and the runner's texts.
QString _(const char *text);

// A named domain, e.g. DGettext(DialogsDomain, "Cancel").
QString DGettext(const char *domain, const char *text);

inline constexpr const char DefaultDomain[] = "default";
inline constexpr const char DialogsDomain[] = "dialogs";

// Marks a text for extraction without translating it where it stands.
#define N_(text) text
// The same for a built-in message text, one that LoadResString looks up
// (its catalog is "toolkit10").
#define N_BUILTIN(text) text

// Texts that are already QStrings (designed captions of forms).
QString DGettext(const char *domain, const QString &text);

// Built-in message texts (the program's fixed messages such as "Version",
// "Error writing to ...", the message boxes' captions and buttons): searched
// in "default" and then in every domain added with
// AddDomainForResourceString, in that order; the first catalog whose
// translation differs from the English text wins.
QString LoadResString(const char *text);
void AddDomainForResourceString(const QString &domain);
QStringList ResourceStringDomains();

// Switches every domain to the catalogs of `code` (two letters, e.g. "de").
// A code without catalogs leaves the texts in English.
void UseLanguage(const QString &code);
QString CurrentLanguage();

// Folders searched, in order, for <folder>/<code>/LC_MESSAGES/<domain>.mo.
// By default the program's own "locale" folder and then the installed one.
void SetCatalogFolders(const QStringList &folders);
QStringList CatalogFolders();
QStringList DefaultCatalogFolders();

// Path of the catalog that `domain` would use for the current language,
// empty when none exists.
QString CatalogFileName(const QString &domain);

// Back to English, the default folders and the search list {"default"}.
void ResetTranslation();
