// Choice of the user-interface language at start-up: command line, language
// file, or the user's own language, and the switch of the catalogs to it.
#pragma once

#include <QString>
#include <QStringList>

#include "util/PathUtils.h"

// What the language start-up reads from its surroundings: by default the
// program values, the application-data folder and the process's arguments;
// tests put their own in.
struct TLanguageEnvironment {
    QString programDir;      // with trailing delimiter
    QString programBaseName; // "Crateview"
    QString appDataFolder;   // per-user settings folder, empty when unknown
    QStringList arguments;   // command-line arguments without the program
};

TLanguageEnvironment DefaultLanguageEnvironment();
void SetLanguageEnvironment(const TLanguageEnvironment &environment);
const TLanguageEnvironment &LanguageEnvironment();

// Full path of the language file and the code in use, set by InitTranslation.
QString LangFile();
QString LangCode();

void InitTranslation(const QStringList &resourceDomains, const QString &subDir = QString(),
                     const QString &langFileName = QString());
QString GetLanguageCode();

// The code from the command line ("lang") or else from the language file;
// "ini" and "portable" move the language file first.
QString ReadLanguageOptions(const PathRules &rules = NativePathRules());

QString UserLanguageCode();
QString LanguageIdToCode(quint16 languageId);

// Every %NAME% replaced by the variable's value; an unset one gives "".
QString ExpandEnvVars(const QString &text);

// Entry "LangID" of section "Language", empty when the file or entry is missing.
QString ReadLanguageFileCode(const QString &fileName);
