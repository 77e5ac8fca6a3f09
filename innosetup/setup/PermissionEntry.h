// TSetupPermissionEntry: one access list that Dir/File/Registry entries
// refer to by index (their PermissionsEntry field).
#pragma once

#include "setup/RecordReader.h"

#include <cstddef>
#include <string>

namespace inno {

struct PermissionEntry {
    // An AnsiString: the compiled access list, kept as raw bytes.
    std::string permissions;

    static constexpr size_t MinimumSize = 4;
    void read(RecordReader &reader);
};

} // namespace inno
