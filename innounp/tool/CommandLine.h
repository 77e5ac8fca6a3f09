// The innounp-style command line: one command, single-word options before the
// setup file, masks after it. Parsing is pure so it can be tested row by row.
// Arguments are bytes as the system gives them; names need not be UTF-8.
#pragma once

#include "base/StringUtils.h"

#include <string>
#include <unistd.h>
#include <vector>

enum class ToolCommand { Info, List, Extract, ExtractFlat, Test, Languages, Versions, Help, ShowVersion };

struct ToolOptions {
    ToolCommand command = ToolCommand::Info;
    bool batch = false;
    bool noHeadline = false;
    bool embedded = false;
    bool overwrite = false;
    bool allDuplicates = false;
    bool markers = false;
    bool quiet = false;
    bool hasPassword = false;
    std::string password; // wiped with the options
    std::string passwordFile;
    bool passwordFromInput = false; // -f-: the first line of standard input
    std::string destination;
    std::string setupFile;
    std::vector<std::string> masks;
    bool json = false;        // --json: one JSON document instead of the lines
    bool progress = false;    // --progress: "<p>" lines while unpacking
    std::string entriesFile;  // --entries-from=FILE: exact paths instead of masks
    std::vector<std::string> entryPaths; // its lines, read by ResolveToolFiles
    std::string error; // set when the command line cannot be used
    ~ToolOptions() { base::Wipe(password); }
};

ToolOptions ParseToolArguments(const std::vector<std::string> &args);

// Replaces "@listfile" masks by the file's lines, "-f<file>" by the password
// it holds and "-f-" by the first line read from `input`, and reads the
// --entries-from file into `entryPaths`. Returns false with `error` set when
// a file cannot be read.
bool ResolveToolFiles(ToolOptions &options, std::string *error, int input = STDIN_FILENO);

std::string ToolUsage();
