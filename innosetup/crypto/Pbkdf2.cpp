#include "Pbkdf2.h"

#include "util/OnDemand.h"

#include <climits>
#include <stdexcept>
#include <string>

namespace inno {

std::array<uint8_t, 32> Pbkdf2HmacSha256(std::string_view password, std::string_view salt,
                                         uint32_t iterations)
{
    if (iterations == 0 || iterations > INT_MAX)
        throw std::invalid_argument("PBKDF2 iteration count out of range: " + std::to_string(iterations));
    // An empty string_view may hold a null pointer; Nettle reads through it all the same.
    const auto *pass = reinterpret_cast<const uint8_t *>(password.empty() ? "" : password.data());
    const auto *saltBytes = reinterpret_cast<const uint8_t *>(salt.empty() ? "" : salt.data());
    std::array<uint8_t, 32> key{};
    Nettle().nettle_pbkdf2_hmac_sha256(password.size(), pass, iterations, salt.size(), saltBytes, key.size(),
                                       key.data());
    return key;
}

} // namespace inno
