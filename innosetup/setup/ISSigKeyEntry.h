// TSetupISSigKeyEntry (6.5.0+): one public key that verifies downloaded or
// archived files signed with Inno Setup's .issig signatures.
#pragma once

#include "setup/RecordReader.h"

#include <cstddef>
#include <string>

namespace inno {

struct ISSigKeyEntry {
    std::string publicX;
    std::string publicY;
    std::string runtimeID;

    static constexpr size_t MinimumSize = 3 * 4;
    void read(RecordReader &reader);
};

} // namespace inno
