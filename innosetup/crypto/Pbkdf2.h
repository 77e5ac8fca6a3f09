// PBKDF2-HMAC-SHA256, which turns a password into the XChaCha20 key of
// Inno Setup 6.4 and later.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace inno {

// The first 32 bytes of the derived key. Throws std::invalid_argument for
// 0 iterations or more than INT32_MAX (more than any installer asks for).
std::array<uint8_t, 32> Pbkdf2HmacSha256(std::string_view password, std::string_view salt,
                                         uint32_t iterations);

} // namespace inno
