// How a run of the unpack tool ended, and the lines the window adds after
// the tool's output so that the pane tells the result honestly: the
// summary's colour, the exit code in plain words, a filter that matched
// nothing, a run stopped by the user.
#pragma once

#include "driver/CommandLines.h"
#include "driver/ToolProgress.h"

#include <QStringList>

struct TRunResult {
    bool Started = false;       // the tool ran (and has ended)
    bool StopRequested = false; // Stop, Esc, No to the question, or a close
    bool Crashed = false;       // ended by a signal rather than an exit
    int ExitCode = 0;
    // Exit 2 and the tool's line saying a password is needed.
    bool PasswordNeeded = false;
};

// The plain-words line for a non-zero exit; our own tool's codes have
// their own wording, any other tool's get the general one.
QString ExitCodeText(int exitCode, bool ourTool);

// After the tool's output, which begins at entry `firstOutput`: colours the
// summary, adds the closing lines, and sets result.PasswordNeeded.
void FinishRunOutput(QStringList &list, qsizetype firstOutput, const TToolRun &run, TRunResult &result);
