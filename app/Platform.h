// What differs between the Linux and the Windows build of the main window.
#pragma once

#include <QString>

// File name of the unpack tool looked for beside the program.
QString UnpackToolName();
// Which entry of "Programs|*.exe|All files|*.*" the tool search starts with:
// the Linux tool has no extension, so there it starts with "All files".
int UnpackToolFilterIndex();
// Whether "/" may start a file name on the command line (absolute paths).
bool SlashStartsPaths();
// Title of the tool search: it names the tool as this platform calls it.
QString UnpackToolSearchTitle();
// Line end of the output text put on the clipboard: the system's own.
QString ClipboardLineEnd();
// The process's current folder, kept by its exact bytes where the system
// names folders by bytes.
QString CurrentFolder();
