// TSetupIconEntry: one [Icons] entry (a shortcut).
#pragma once

#include "setup/Fields.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace inno {

// Numbered across versions, not by stored bit; the layout tables in IconEntry.cpp do the mapping.
// A new option needs an entry there and in the name table.
enum class IconOption {
    UninsNeverUninstall,
    CreateOnlyIfFileExists,
    UseAppPaths,
    FolderShortcut, // up to 6.2.x
    ExcludeFromShowInNewInstall,
    PreventPinning, // 5.5.0+
    HasAppUserModelToastActivatorCLSID // 6.1.0+
};
const char *Name(IconOption flag); // "ioUseAppPaths"

enum class IconCloseOnExit : uint8_t { NoSetting, Yes, No };
const char *Name(IconCloseOnExit value); // "icNoSetting"

struct IconEntry {
    std::string iconName;
    std::string filename;
    std::string parameters;
    std::string workingDir;
    std::string iconFilename;
    std::string comment;
    std::string components;
    std::string tasks;
    std::string languages;
    std::string check;
    std::string afterInstall;
    std::string beforeInstall;
    std::string appUserModelID;

    std::array<uint8_t, 16> appUserModelToastActivatorCLSID {}; // 6.1.0+, a GUID as stored
    WindowsVersion minVersion;
    WindowsVersion onlyBelowVersion;
    int32_t iconIndex = 0;
    int32_t showCmd = 0;
    IconCloseOnExit closeOnExit = IconCloseOnExit::NoSetting;
    uint16_t hotKey = 0;
    FlagSet<IconOption> options;

    // Smallest record in any version: 13 strings at 4 bytes each even when empty, then two 10-byte
    // versions, two 4-byte integers, 1 byte for closeOnExit, 2 for hotKey and 1 for options, 84 in
    // all. The 16-byte CLSID is left out because older records lack it.
    static constexpr size_t MinimumSize = 13 * 4 + 32;
    void read(RecordReader &reader);
};

} // namespace inno
