// TSetupDeleteEntry: one [InstallDelete] or [UninstallDelete] entry.
#pragma once

#include "setup/Fields.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace inno {

// The order has to match DeleteTypeNames, whose size also goes into the read.
enum class DeleteType : uint8_t { Files, FilesAndOrSubdirs, DirIfEmpty };
const char *Name(DeleteType value); // "dfDirIfEmpty"

struct DeleteEntry {
    std::string name;
    std::string components;
    std::string tasks;
    std::string languages;
    std::string check;
    std::string afterInstall;
    std::string beforeInstall;

    WindowsVersion minVersion;
    WindowsVersion onlyBelowVersion;
    DeleteType deleteType = DeleteType::Files;

    // 4 for each of the seven strings and 21 for the remaining fields, 49 in all. Adjust it
    // whenever read gains or loses a field.
    static constexpr size_t MinimumSize = 7 * 4 + 21;
    void read(RecordReader &reader);
};

} // namespace inno
