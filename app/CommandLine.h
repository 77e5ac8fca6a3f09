// The program's command line: which arguments are options, the two passes
// the main window applies, where the settings file lies, and the help text.
// Pure functions over the argument list, so every case can be tested
// without a window.
#pragma once

#include "util/PathUtils.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The window state the command line can touch.
struct CommandLineState {
    bool embedded = false;
    bool strip = false;
    bool dupl = false;
    bool overwrite = false;
    bool encrypted = false;
    QString password;
    bool portable = false;                 // first pass only
    std::optional<QString> setupFile;      // first pass: for the history; second: the box text
    std::optional<QString> dir;
    std::optional<QString> filter;
    bool contents = false;                 // open the Contents window for the setup file
};

using FileExists = std::function<bool(const QString &)>;

// The option text of an argument ("/" or "-" removed), or nothing for a file
// name. On Linux an argument that begins with "/" is an absolute path when
// it names an existing file or its option part (up to the first ":") holds
// another "/": "/home/me/setup.exe" is a setup file, "/d:/tmp/out" an option.
std::optional<QString> OptionText(const QString &arg, bool posix, const FileExists &exists);

// A setup file name as the user gave it (command line, file box) made
// absolute against the current folder, once, when it enters: the existence
// check, the version entries, the tool and the history then all mean the same
// file. "." components go; ".." stays for the system to resolve, as a shell
// would. Empty and absolute names stay as they are.
QString AbsoluteSetupName(const QString &name, const QString &currentDir,
                          const PathRules &rules = NativePathRules());

void ApplyFirstPass(const QStringList &args, CommandLineState &state, bool posix, const FileExists &exists);
void ApplySecondPass(const QStringList &args, CommandLineState &state, bool posix, const FileExists &exists);

// How the program starts. A setup file opened from the desktop ("/contents"
// with a setup file) shows its Contents window alone; "/extract-here"
// extracts each setup file into a new folder beside it. Anything else is the
// main window, which reads the arguments itself.
enum class TStartMode { MainWindow, ContentsAlone, ExtractHere };
struct TStartRequest {
    TStartMode Mode = TStartMode::MainWindow;
    QStringList SetupFiles; // in the order given
};
TStartRequest StartRequestOf(const QStringList &args, bool posix, const FileExists &exists);

// Settings file: beside the program when portable, without a per-user
// folder, or when the program's drive hangs off USB. It is never the program
// file itself (`programFileName`, in `programDir`): a program named like its
// settings file gets ".ini" added once more.
QString SettingsFileName(bool portable, const QString &appPath, bool programOnUsb,
                         const QString &programDir, const QString &programBaseName,
                         const QString &programFileName = QString());

// Whether a tool of this version takes "-u -z": version 1.70 and every later one.
bool IsNewUnpackerVersion(int major, int minor);

QString CommandLineHelpText();
// The options the About box leaves out, for the terminal's help.
QString FurtherOptionsHelpText();
// "--help", "-h" or "-?": the help on the terminal, no window.
bool IsHelpArgument(const QString &arg);
