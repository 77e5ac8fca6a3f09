// TSetupDirEntry: one [Dirs] entry.
#pragma once

#include "setup/Fields.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace inno {

// Ordinals are bit positions in FlagSet, so SetNTFSCompression, the fourth value, is held as 1 <<
// 3 = 8.
enum class DirOption {
    UninsNeverUninstall,
    DeleteAfterInstall,
    UninsAlwaysUninstall,
    SetNTFSCompression,
    UnsetNTFSCompression
};
const char *Name(DirOption flag); // "doUninsAlwaysUninstall"

struct DirEntry {
    std::string dirName;
    std::string components;
    std::string tasks;
    std::string languages;
    std::string check;
    std::string afterInstall;
    std::string beforeInstall;

    int32_t attribs = 0;
    WindowsVersion minVersion;
    WindowsVersion onlyBelowVersion;
    int16_t permissionsEntry = -1; // index into the permissions, -1 = none
    FlagSet<DirOption> options;

    // Four bytes for each of the seven strings, even when empty, plus 27 for the fixed-size
    // fields: 28 + 27 = 55.
    static constexpr size_t MinimumSize = 7 * 4 + 27;
    void read(RecordReader &reader);
};

} // namespace inno
