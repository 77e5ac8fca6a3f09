// Cuts a command line back into its arguments by the Windows rules that
// QuoteIfBlank quotes for, so the one command-line string can start a
// program directly on Linux.
#pragma once

#include <QString>
#include <QStringList>

// Blanks and tabs outside quotes separate arguments; a double quote anywhere
// switches quoting on or off; inside quotes two double quotes stand for one.
// Backslashes are ordinary characters. A pair of quotes alone gives an empty
// argument.
QStringList SplitCommandLine(const QString &commandLine);
