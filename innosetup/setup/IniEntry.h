// TSetupIniEntry: one [INI] entry.
#pragma once

#include "setup/Fields.h"

#include <cstddef>
#include <string>

namespace inno {

enum class IniOption {
    CreateKeyIfDoesntExist,
    UninsDeleteEntry,
    UninsDeleteEntireSection,
    UninsDeleteSectionIfEmpty,
    HasValue
};
const char *Name(IniOption flag); // "ioUninsDeleteEntry"

struct IniEntry {
    std::string filename;
    std::string section;
    std::string entry; // the script's Key
    std::string value; // the script's String
    std::string components;
    std::string tasks;
    std::string languages;
    std::string check;
    std::string afterInstall;
    std::string beforeInstall;

    WindowsVersion minVersion;
    WindowsVersion onlyBelowVersion;
    FlagSet<IniOption> options;

    // Ten strings at 4 bytes each even when empty, two 10-byte Windows versions and 1 byte for the
    // five options: 61 bytes. Adjust it whenever read gains or loses a field that is present in
    // every version.
    static constexpr size_t MinimumSize = 10 * 4 + 21;
    void read(RecordReader &reader);
};

} // namespace inno
