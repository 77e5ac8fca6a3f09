// Stopping on SIGINT, SIGTERM and SIGHUP without leaving partial files: the
// handler only raises a flag that the work polls, so the run unwinds normally.
#pragma once

#include <atomic>

// From now on the first of these signals sets `flag`; a second one ends the
// tool at once, for a run stuck where nothing polls (a password read from a
// terminal).
void InstallStopHandlers(std::atomic<bool> *flag);

// The signal that set the flag, 0 when none came.
int StopSignal();
