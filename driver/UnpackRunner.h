// Runs the unpack tool for one action and fills the output list with the
// setup's version entries, the header and the tool's output. The window
// supplies its services; the core never shows anything itself.
#pragma once

#include "driver/CommandLines.h"
#include "driver/RunResult.h"

#include <QStringList>

#include <functional>

struct TRunnerServices {
    std::function<void(bool scrollToEnd)> RefreshOutputPane;
    // Entries were appended while the tool runs; the pane shows them at once.
    std::function<void(bool scrollToEnd)> OutputAppended;
    std::function<void(const QString &text)> ErrorBox;
    // True exactly when the user answers Yes.
    std::function<bool(const QString &question)> Confirm;
    // The tool ended while the question is open: close it, its answer no
    // longer counts.
    std::function<void()> DismissQuestion;
    // Asked while the tool runs: true once the user wants it stopped.
    std::function<bool()> StopRequested;
    // The tool's "<p>" lines, when it was asked for them.
    std::function<void(const TToolProgress &progress)> Progress;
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
// meanwhile. A stop (asked for, or No to the question) sends SIGTERM to the
// tool's group and SIGKILL after the grace time; the run ends when the tool
// has ended.
TRunResult RunUnpackTool(QStringList &ConsoleText, const TToolRun &run, const TRunnerConfig &config,
                   const TRunnerServices &services);
