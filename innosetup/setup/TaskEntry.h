// TSetupTaskEntry: one [Tasks] entry.
#pragma once

#include "setup/Fields.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace inno {

// Here enum order, name order and stored bit order all agree.
enum class TaskOption { Exclusive, Unchecked, Restart, CheckedOnce, DontInheritCheck };
const char *Name(TaskOption flag); // "toUnchecked"

struct TaskEntry {
    std::string name;
    std::string description;
    std::string groupDescription;
    std::string components;
    std::string languages;
    std::string check;

    int32_t level = 0; // a Byte from 6.7.0
    bool used = false;
    WindowsVersion minVersion;
    WindowsVersion onlyBelowVersion;
    FlagSet<TaskOption> options;

    // Six length prefixes (24) plus level 1, used 1, version bounds 20 and options 1 give 47. This
    // counts the one-byte level; older records take three bytes more.
    static constexpr size_t MinimumSize = 6 * 4 + 23;
    void read(RecordReader &reader);
};

} // namespace inno
