// The tool's commands on top of an engine: selection by masks, placement of
// extracted files, and every line the user sees.
#pragma once

#include "tool/CommandLine.h"
#include "tool/ToolOutput.h"

class UnpackEngine;

enum ToolExitCode { ExitOk = 0, ExitUnsupported = 1, ExitUnreadable = 2, ExitOther = 3 };

int RunTool(const ToolOptions &options, UnpackEngine &engine, ToolOutput &out);
