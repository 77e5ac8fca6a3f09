// TSetupComponentEntry: one [Components] entry.
#pragma once

#include "setup/Fields.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace inno {

enum class ComponentOption { Fixed, Restart, DisableNoUninstallWarning, Exclusive, DontInheritCheck };
const char *Name(ComponentOption flag); // "coFixed"

struct ComponentEntry {
    std::string name; // "plugins\a": the backslash makes the tree
    std::string description;
    std::string types; // comma-separated type names: "full,compact"
    std::string languages;
    std::string check; // named CheckOnce from 6.5.0 (evaluated once)

    int64_t extraDiskSpaceRequired = 0;
    int32_t level = 0; // a Byte from 6.7.0
    bool used = false;
    WindowsVersion minVersion;
    WindowsVersion onlyBelowVersion;
    FlagSet<ComponentOption> options;
    int64_t size = 0;

    static constexpr size_t MinimumSize = 5 * 4 + 39;
    void read(RecordReader &reader);
};

} // namespace inno
