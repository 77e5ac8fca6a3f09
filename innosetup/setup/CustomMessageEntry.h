// TSetupCustomMessageEntry: one [CustomMessages] text.
#pragma once

#include "setup/RecordReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace inno {

struct CustomMessageEntry {
    std::string name;
    std::string value;
    int32_t langIndex = -1; // index into the languages, -1 = all

    static constexpr size_t MinimumSize = 2 * 4 + 4;
    void read(RecordReader &reader);
};

} // namespace inno
