// Inno Setup's rules on top of the primitives: password checks, key
// derivation and the nonce or key for each encrypted chunk or block.
#pragma once

#include "crypto/Arc4.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace inno {

// The 24-byte base nonce of 6.4+ installers (EncryptionBaseNonce).
struct EncryptionNonce {
    int64_t randomXorStartOffset = 0;
    int32_t randomXorFirstSlice = 0;
    int32_t remaining[3] = {0, 0, 0};

    // Little-endian, fields packed in declaration order.
    static EncryptionNonce fromBytes(const uint8_t bytes[24]);
    std::array<uint8_t, 24> bytes() const;
};

// 6.4+: the XChaCha20 key, PBKDF2-HMAC-SHA256 over the UTF-16LE password.
// Throws std::invalid_argument for an iteration count of 0 or above INT32_MAX.
std::array<uint8_t, 32> DeriveKey(std::string_view passwordUtf16Le, const uint8_t salt[16],
                                  uint32_t iterations);

// 6.4+: the nonce of a file chunk, the base nonce xor the chunk's position.
std::array<uint8_t, 24> ChunkNonce(const EncryptionNonce &base, int64_t startOffset, int32_t firstSlice);

// 6.5+: the nonce of a special context n: 0 password test, 1 block 1, 2 block 2.
std::array<uint8_t, 24> SpecialNonce(const EncryptionNonce &base, int n);

// 6.4+: whether `key` encrypts four zero bytes to the stored PasswordTest.
bool TestXChaChaPassword(const std::array<uint8_t, 32> &key, const EncryptionNonce &base,
                         int32_t passwordTest);

// Up to 6.3: the password check against PasswordHash and PasswordSalt. The
// password bytes are UTF-16LE in Unicode installers, ANSI bytes otherwise.
bool TestSha1Password(std::string_view passwordBytes, const uint8_t salt[8], const uint8_t hash[20]);

// Up to 6.3: the cipher for one chunk, keyed with the chunk's 8-byte salt and
// already past the 1000 keystream bytes Inno Setup skips.
Arc4 Arc4ForChunk(std::string_view passwordBytes, const uint8_t salt[8]);

} // namespace inno
