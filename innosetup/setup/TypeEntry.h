// TSetupTypeEntry: one [Types] entry.
#pragma once

#include "setup/Fields.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace inno {

// A set with this single flag still takes up a whole byte in the record.
enum class TypeOption { IsCustom };
const char *Name(TypeOption flag); // "toIsCustom"

// Stored as a byte with these values, so 2 is DefaultCompact; the name table follows the same
// order.
enum class SetupType : uint8_t { User, DefaultFull, DefaultCompact, DefaultCustom };
const char *Name(SetupType value); // "ttUser"

struct TypeEntry {
    std::string name;
    std::string description;
    std::string languages;
    std::string check; // named CheckOnce from 6.5.0 (evaluated once)

    WindowsVersion minVersion;
    WindowsVersion onlyBelowVersion;
    FlagSet<TypeOption> options;
    SetupType type = SetupType::User;
    int64_t size = 0;

    // Four length prefixes (16) plus version bounds 20, options 1, type 1 and size 8 give 46.
    static constexpr size_t MinimumSize = 4 * 4 + 30;
    void read(RecordReader &reader);
};

} // namespace inno
