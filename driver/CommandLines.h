// What each unpack action sends to the tool: pure functions from the values
// the window's handlers read to the arguments of RunUnpackTool, and the full
// command line the runner makes of them.
#pragma once

#include "util/PathUtils.h"

#include <QString>

enum class TUnpackAction { List, Verify, SetupInfo, Languages, Versions, Extract };

// The controls and fields an action reads.
struct TActionInput {
    QString File;     // cbFile
    QString Dir;      // cbDir
    QString Filter;   // cbFilter
    bool Embedded = false;  // cxEmbedded
    bool Encrypted = false; // cxEncrypted
    QString Password;       // edPassword
    bool Strip = false;     // cxStrip
    bool Overwrite = false; // cxOverwrite
    bool Dupl = false;      // cxDupl
    QString UnpProg;
    QString ProgramDir; // with a trailing delimiter
    PathRules Rules = NativePathRules();
};

// The arguments of RunUnpackTool.
struct TToolRun {
    QString Args;
    QString SetupFile;
    QString FileFilter;
    QString Header;
    bool ScrollToEnd = false;
};

TToolRun BuildToolRun(TUnpackAction action, const TActionInput &in);

// The extraction's destination as it follows "-d" (quoted when needed).
QString ExtractDestination(const TActionInput &in);

// The filter's masks, each quoted when needed, separated by blanks; empty for
// no filter, a blank filter or "*.*".
QString FileMasks(const QString &filter);

// The password part: "-p" followed by the password, quoted like a path.
QString PasswordOption(const QString &password);

// The command line the runner starts: Args, "-u -z" for a newer tool, the
// completed setup file and the masks.
QString ComposeCommandLine(const TToolRun &run, bool newUnp, const QString &programDir,
                           const PathRules &rules = NativePathRules());

// Removes leading and trailing characters of code 32 or below.
QString TrimControls(const QString &text);
