// The tool's commands on top of an engine: selection by masks, placement of
// extracted files, and what the run finds out, told to a RunReport.
#pragma once

#include "tool/CommandLine.h"
#include "tool/RunReport.h"

#include <atomic>

class UnpackEngine;

// `stop`, when given and set, means a signal asked the run to end: it returns
// at its next step without a verdict of its own, its partial files removed.
int RunTool(const ToolOptions &options, UnpackEngine &engine, RunReport &report,
    const std::atomic<bool> *stop = nullptr);

// "innounp 2.3.0"
const char *ToolVersion();
