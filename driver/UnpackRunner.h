// Runs the unpack tool for one action and fills the output list with the
// setup's version entries, the header and the tool's output. The window
// supplies its services; the core never shows anything itself.
#pragma once

#include "driver/CommandLines.h"

#include <QStringList>

#include <functional>

struct TRunnerServices {
    std::function<void(bool scrollToEnd)> RefreshOutputPane;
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
};

void RunUnpackTool(QStringList &ConsoleText, const TToolRun &run, const TRunnerConfig &config,
                   const TRunnerServices &services);
