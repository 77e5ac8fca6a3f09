// Runs the unpack tool for one action and fills the output list with the
// setup's version entries, the header and the tool's output. The window
// supplies its services; the core never shows anything itself.
#pragma once

#include "driver/CommandLines.h"

#include <QStringList>

#include <functional>

struct TRunnerServices {
    std::function<void(bool scrollToEnd)> RefreshOutputPane;
    // Entries were appended while the tool runs; the pane shows them at once.
    std::function<void(bool scrollToEnd)> OutputAppended;
    std::function<void(const QString &text)> ErrorBox;
    // True exactly when the user answers Yes.
    std::function<bool(const QString &question)> Confirm;
    std::function<void()> SetWaitCursor;
    std::function<void()> RestoreCursor;
    std::function<void()> ProcessEvents;
};

struct TRunnerConfig {
    bool NewUnp = false;
    QString ProgramDir;
    int WaitStepMs = 10000; // how long to wait before asking again
    // At most this often the new entries are handed to OutputAppended.
    int LiveRefreshMs = 100;
};

// While the tool runs, the thread's event loop keeps running (when there is
// one): the window paints and answers, and the output arrives as it is
// written. Whoever calls this keeps user input away from what must not run
// meanwhile.
void RunUnpackTool(QStringList &ConsoleText, const TToolRun &run, const TRunnerConfig &config,
                   const TRunnerServices &services);
