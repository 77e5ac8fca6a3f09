// Program-wide values fixed once at start-up: where the running program file
// lies, its base name, and the per-user sub-folder below the application-data
// folder. Read everywhere else; tests set them explicitly.
#pragma once

#include <QString>

#include "util/PathUtils.h"

// Folder of the running program file, with a trailing delimiter.
QString ProgramDir();
// Program file name without folder and its last extension (Crateview for
// Crateview.exe, crate for crate.view).
QString ProgramBaseName();
// Program file name without folder, extension included.
QString ProgramFileName();
// Sub-folder of the application-data folder for per-user files; empty unless
// the language start-up sets one.
QString ProgramSubDir();
void SetProgramSubDir(const QString &subDir);

struct ProgramValues {
    QString dir;
    QString baseName;
    QString fileName;
};

// Splits a program file's full path into its values. The last extension is
// dropped on every system: the settings file is named after the base name,
// and a Linux program called "crate.view" whose base name kept the dot would
// keep its settings in itself.
ProgramValues ProgramValuesFromPath(const QString &programPath,
                                    const PathRules &rules = NativePathRules());

// Sets the values from the program file's path; an empty path takes the
// running executable's path from QCoreApplication. Call once in main().
// Until then the values are derived lazily from QCoreApplication when one exists.
void InitProgramValues(const QString &programPath = QString());

void SetProgramValuesForTest(const QString &dir, const QString &baseName,
                             const QString &subDir = QString());
