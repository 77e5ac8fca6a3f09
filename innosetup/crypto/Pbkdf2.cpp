#include "Pbkdf2.h"

#include <openssl/evp.h>

#include <climits>
#include <string>
#include <stdexcept>

namespace inno {

std::array<uint8_t, 32> Pbkdf2HmacSha256(std::string_view password, std::string_view salt,
                                         uint32_t iterations)
{
    if (iterations == 0 || iterations > INT_MAX)
        throw std::invalid_argument("PBKDF2 iteration count out of range: " + std::to_string(iterations));
    if (password.size() > INT_MAX || salt.size() > INT_MAX)
        throw std::invalid_argument("PBKDF2 password or salt too long");
    // An empty string_view may hold a null pointer, which OpenSSL need not accept.
    const char *pass = password.empty() ? "" : password.data();
    const auto *saltBytes = reinterpret_cast<const unsigned char *>(salt.empty() ? "" : salt.data());
    std::array<uint8_t, 32> key{};
    if (PKCS5_PBKDF2_HMAC(pass, static_cast<int>(password.size()), saltBytes, static_cast<int>(salt.size()),
                          static_cast<int>(iterations), EVP_sha256(), static_cast<int>(key.size()), key.data())
        != 1)
        throw std::runtime_error("OpenSSL could not derive a PBKDF2 key");
    return key;
}

} // namespace inno
