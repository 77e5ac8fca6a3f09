// What each unpack action sends to the tool: pure functions from the values
// the window's handlers read to the arguments of RunUnpackTool, and the full
// command line the runner makes of them.
#pragma once

#include "util/PathUtils.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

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
    // What the tool takes besides the common options (from its version).
    bool PasswordOnInput = false; // "-f-" and the password on standard input
    bool LacksEmbedded = false;   // cannot produce embedded files at all
    bool Progress = false;        // "--progress": reports how far a run is
    bool OurTool = false;         // our own innounp: its exit codes are known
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
    // Sent to the tool's standard input and then closed; empty: no input.
    QByteArray StandardInput;
    // "-m" was sent: the tool is asked for embedded files.
    bool WantsEmbedded = false;
    // ... and the masks ask for nothing else.
    bool OnlyEmbedded = false;
    bool LacksEmbedded = false;
    // "--progress" was sent: "<p>" lines report how far the tool is.
    bool Progress = false;
    // Our own innounp, whose exit codes have documented meanings.
    bool OurTool = false;
    // The filter as the user wrote it, when it sends masks (for the closing lines).
    QString Filter;
};

// What our own Linux tool (its version section names it "innounp") can do:
// from version 2.1 on the password on standard input, from 2.2 on embedded
// files, from 2.3 on "--progress".
// A Windows program or another tool keeps the common options.
struct TToolAbilities {
    bool PasswordOnInput = false;
    bool LacksEmbedded = false;
    bool Progress = false;
    bool OurTool = false;
};
TToolAbilities ToolAbilities(const QString &toolPath, const QString &internalName, int major, int minor);
TToolAbilities ReadToolAbilities(const QString &toolPath);

// Whether a mask names a file that the tool makes only for "-m": the
// installer's script or one under "embedded\".
bool IsEmbeddedMask(const QString &mask);

TToolRun BuildToolRun(TUnpackAction action, const TActionInput &in);

// Adds the password part to a run's options: "-f-" with the password on
// standard input for a tool that reads it there, else "-p" and the password.
// The file list, verification and extraction send it themselves whenever
// the box is checked; the general information and the languages only when
// the tool has said that it needs it.
void AddPasswordOption(TToolRun &run, const TActionInput &in);

// The extraction's destination as it follows "-d" (quoted when needed).
QString ExtractDestination(const TActionInput &in);
// The same folder as the user should read it: unquoted, absolute and clean.
QString ShownDestination(const TActionInput &in);
// The folder an empty destination box stands for: the setup file's folder
// (the program's folder without a setup file).
QString EmptyDestinationFolder(const TActionInput &in);

// The filter's masks, each quoted when needed, separated by blanks; empty for
// no filter, a blank filter or "*.*".
QString FileMasks(const QString &filter);

// The password part: "-p" followed by the password, quoted like a path.
QString PasswordOption(const QString &password);

// After a run that asked for embedded files from a tool that cannot make
// them (known beforehand, or said by the tool from entry `firstOutput` on):
// the tool's warning, and a summary of nothing extracted, give way to one
// line that says so. Returns whether anything changed.
bool NoteMissingEmbedded(QStringList &list, qsizetype firstOutput, const TToolRun &run);

// The command line the runner starts: Args, "-u -z" for a newer tool, the
// completed setup file and the masks.
QString ComposeCommandLine(const TToolRun &run, bool newUnp, const QString &programDir,
                           const PathRules &rules = NativePathRules());
