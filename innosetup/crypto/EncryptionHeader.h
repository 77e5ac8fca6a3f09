// 6.5+: the encryption header right after the setup data ID, outside the
// compressed blocks (CRC + 49 packed bytes).
#pragma once

#include "crypto/SetupKeys.h"

#include <array>
#include <cstdint>

namespace inno {

class InputFile;

struct EncryptionHeader {
    enum class Use : uint8_t { None, Files, Full } use = Use::None;
    std::array<uint8_t, 16> kdfSalt {};
    uint32_t kdfIterations = 0;
    EncryptionNonce baseNonce;
    int32_t passwordTest = 0;

    static constexpr size_t StoredSize = 4 + 49;
    // Reads and checks it at `offset`; throws FormatError.
    static EncryptionHeader read(const InputFile &file, uint64_t offset);
};

} // namespace inno
