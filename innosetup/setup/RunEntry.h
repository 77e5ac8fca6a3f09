// TSetupRunEntry: one [Run] or [UninstallRun] entry.
#pragma once

#include "setup/Fields.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace inno {

enum class RunOption {
    ShellExec,
    SkipIfDoesntExist,
    PostInstall,
    Unchecked,
    SkipIfSilent,
    SkipIfNotSilent,
    HideWizard,
    Run32Bit, // up to 6.7.x; Bitness from 7.0.0.3
    Run64Bit,
    RunAsOriginalUser,
    DontLogParameters, // 6.1.0+
    LogOutput // 6.3.0+
};
const char *Name(RunOption flag); // "roShellExec"

// Stored as a byte with these very values, so the order cannot change: 1 is NoWait.
enum class RunWait : uint8_t { WaitUntilTerminated, NoWait, WaitUntilIdle };
const char *Name(RunWait value); // "rwNoWait"

struct RunEntry {
    std::string name; // the script's Filename
    std::string parameters;
    std::string workingDir;
    std::string runOnceId;
    std::string statusMsg;
    std::string verb;
    std::string description;
    std::string components;
    std::string tasks;
    std::string languages;
    std::string check;
    std::string afterInstall;
    std::string beforeInstall;
    std::string onLog; // 7.0.0.1+

    WindowsVersion minVersion;
    WindowsVersion onlyBelowVersion;
    int32_t showCmd = 0;
    RunWait wait = RunWait::WaitUntilTerminated;
    Bitness bitness = Bitness::InstallDefault; // 7.0.0.3+
    FlagSet<RunOption> options;

    // Thirteen length prefixes (52) plus version bounds 20, showCmd 4, wait 1 and options 2 give
    // 79. OnLog and bitness are left out because older records lack them, and a larger minimum
    // could make checkCount refuse valid data.
    static constexpr size_t MinimumSize = 13 * 4 + 27;
    void read(RecordReader &reader);
};

} // namespace inno
