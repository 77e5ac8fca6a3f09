/*
 * Reads the 53-byte header in one piece and checks its CRC before unpacking the fields from fixed
 * offsets.
 */
#include "EncryptionHeader.h"

#include "crypto/Hash.h"
#include "util/Error.h"
#include "util/InputFile.h"

#include <cstring>

namespace inno {

EncryptionHeader EncryptionHeader::read(const InputFile &file, uint64_t offset)
{
    uint8_t raw[StoredSize];
    file.read(offset, raw, sizeof raw, "encryption header");
    uint32_t crc;
    std::memcpy(&crc, raw, 4);
    if (Crc32(raw + 4, 49) != crc)
        ThrowDamaged("encryption header", offset, "CRC mismatch");
    // Offsets from p: use 0, salt 1 to 16, iterations 17 to 20, nonce 21 to 44, password test 45
    // to 48.
    const uint8_t *p = raw + 4;
    EncryptionHeader header;
    if (p[0] > 2)
        ThrowDamaged("encryption header", offset, "unknown encryption use " + std::to_string(p[0]));
    header.use = Use(p[0]);
    std::memcpy(header.kdfSalt.data(), p + 1, 16);
    int32_t iterations;
    std::memcpy(&iterations, p + 17, 4);
    // A negative count becomes 0, which key derivation refuses with std::invalid_argument.
    header.kdfIterations = iterations < 0 ? 0 : uint32_t(iterations);
    header.baseNonce = EncryptionNonce::fromBytes(p + 21);
    std::memcpy(&header.passwordTest, p + 45, 4);
    return header;
}

} // namespace inno
