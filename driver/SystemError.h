// The system's message text for an error code, trimmed for use after
// "Error: " (no trailing period, blank or control character).
#pragma once

#include <QString>

QString SystemErrorText(int code);

// The code whose text fits a wait for the tool that ran out of time.
int WaitTimeoutCode();
// The code for "no such file".
int FileNotFoundCode();
