// The tool's commands on top of an engine: selection by masks, placement of
// extracted files, and every line the user sees.
#pragma once

#include "tool/CommandLine.h"
#include "tool/ToolOutput.h"

#include <atomic>

class UnpackEngine;

enum ToolExitCode { ExitOk = 0, ExitUnsupported = 1, ExitUnreadable = 2, ExitOther = 3 };

// `stop`, when given and set, means a signal asked the run to end: it returns
// at its next step without a verdict of its own, its partial files removed.
int RunTool(const ToolOptions &options, UnpackEngine &engine, ToolOutput &out,
    const std::atomic<bool> *stop = nullptr);
