// Version information of executable files (the version resource of Windows
// programs, our own version section in Linux programs) and the program's own
// title and version texts.
#pragma once

#include <QString>

struct TFileVersionInfo {
    QString Company;      // CompanyName
    QString Description;  // FileDescription
    QString Version;      // FileVersion
    QString InternalName; // InternalName
    QString Copyright;    // LegalCopyright
    QString Comments;     // Comments
};

struct TVersionNumbers {
    qint32 Major = 0;
    qint32 Minor = 0;
    qint32 Release = 0;
    qint32 Build = 0;
};

// True when the file has version information; the six values lose trailing
// blanks and control characters.
bool ReadVersionInfo(const QString &fileName, TFileVersionInfo &info);
// As ReadVersionInfo; `version` gets the "FileVersion" value unchanged.
bool ReadFileVersion(const QString &fileName, QString &version);
// The "FileVersion" text split at dots, up to the first part that is no number.
bool ReadVersionNumbers(const QString &fileName, TVersionNumbers &numbers);
// "FileVersion" without its last dotted part, or `defaultText`.
QString ShortFileVersion(const QString &fileName, const QString &defaultText);
// The translated word "Version", a blank, and `version` cut to `parts` parts.
QString VersionText(const QString &version, int parts);
QString ProgramVersionText(int parts, const QString &defaultText);

struct TProgramInfo {
    QString Title; // ProgVersName
    QString Date;  // ProgVersDate
};

// Fills ProgramVersionInfo from the running program file; the three texts
// serve when that file has no version information.
TProgramInfo InitProgramInfo(const QString &programName, const QString &versionText,
                             const QString &copyright, int parts);
// The same for a given program file.
TProgramInfo InitProgramInfo(const QString &programFile, const QString &programName,
                             const QString &versionText, const QString &copyright, int parts);

extern TFileVersionInfo ProgramVersionInfo;
extern QString ProgVersName;
extern QString ProgVersDate;
