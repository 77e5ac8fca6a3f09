/*
 * Holds two schemes side by side. In the older one, SHA-1 over salt and password both checks the
 * password and keys ARC4. In the newer one, PBKDF2 makes a key that XChaCha20 uses with a nonce,
 * got by XORing a position into the base nonce's numeric fields.
 */
#include "SetupKeys.h"

#include "crypto/Hash.h"
#include "crypto/Pbkdf2.h"
#include "crypto/XChaCha20.h"

#include <cstring>
#include <string>

namespace inno {

namespace {

template <typename T>
T ReadLe(const uint8_t *bytes)
{
    uint64_t value = 0;
    // Taking the highest byte first makes 78 56 34 12 read as 0x12345678 whatever the host's byte
    // order.
    for (size_t i = sizeof(T); i-- > 0;)
        value = (value << 8) | bytes[i];
    return static_cast<T>(value);
}

template <typename T>
void WriteLe(uint8_t *bytes, T value)
{
    // Negative values sign-extend here, but only the low sizeof(T) bytes are written: an int32_t
    // of -1 gives four FF bytes.
    auto bits = static_cast<uint64_t>(value);
    for (size_t i = 0; i < sizeof(T); ++i, bits >>= 8)
        bytes[i] = static_cast<uint8_t>(bits);
}

std::string_view Bytes(const uint8_t *data, size_t size)
{
    return {reinterpret_cast<const char *>(data), size};
}

} // namespace

EncryptionNonce EncryptionNonce::fromBytes(const uint8_t bytes[24])
{
    EncryptionNonce nonce;
    nonce.randomXorStartOffset = ReadLe<int64_t>(bytes);
    nonce.randomXorFirstSlice = ReadLe<int32_t>(bytes + 8);
    for (int i = 0; i < 3; ++i)
        nonce.remaining[i] = ReadLe<int32_t>(bytes + 12 + 4 * i);
    return nonce;
}

std::array<uint8_t, 24> EncryptionNonce::bytes() const
{
    std::array<uint8_t, 24> out{};
    WriteLe(out.data(), randomXorStartOffset);
    WriteLe(out.data() + 8, randomXorFirstSlice);
    for (int i = 0; i < 3; ++i)
        WriteLe(out.data() + 12 + 4 * i, remaining[i]);
    return out;
}

std::array<uint8_t, 32> DeriveKey(std::string_view passwordUtf16Le, const uint8_t salt[16], uint32_t iterations)
{
    return Pbkdf2HmacSha256(passwordUtf16Le, Bytes(salt, 16), iterations);
}

std::array<uint8_t, 24> ChunkNonce(const EncryptionNonce &base, int64_t startOffset, int32_t firstSlice)
{
    // Works on a copy, so one base serves many chunks; the last 12 bytes pass through unchanged.
    EncryptionNonce nonce = base;
    nonce.randomXorStartOffset ^= startOffset;
    nonce.randomXorFirstSlice ^= firstSlice;
    return nonce.bytes();
}

std::array<uint8_t, 24> SpecialNonce(const EncryptionNonce &base, int n)
{
    // n of 0, 1 and 2 gives slices -1, -2 and -3, which no chunk with a non-negative slice number
    // can share.
    return ChunkNonce(base, 0, -1 - n);
}

bool TestXChaChaPassword(const std::array<uint8_t, 32> &key, const EncryptionNonce &base, int32_t passwordTest)
{
    // Encrypting zeros yields the bare keystream, so its first four bytes are what gets compared.
    uint8_t test[4] = {0, 0, 0, 0};
    XChaCha20(key, SpecialNonce(base, 0)).crypt(test, sizeof test);
    return ReadLe<int32_t>(test) == passwordTest;
}

bool TestSha1Password(std::string_view passwordBytes, const uint8_t salt[8], const uint8_t hash[20])
{
    Hasher sha1(HashKind::Sha1);
    static constexpr std::string_view prefix = "PasswordCheckHash";
    sha1.update(prefix.data(), prefix.size());
    sha1.update(salt, 8);
    sha1.update(passwordBytes.data(), passwordBytes.size());
    const std::string digest = sha1.finish();
    return std::memcmp(digest.data(), hash, 20) == 0;
}

Arc4 Arc4ForChunk(std::string_view passwordBytes, const uint8_t salt[8])
{
    Hasher sha1(HashKind::Sha1);
    // Salt comes before password, without the prefix of the password check, so the 20-byte key
    // differs from the stored hash.
    sha1.update(salt, 8);
    sha1.update(passwordBytes.data(), passwordBytes.size());
    std::string key = sha1.finish();
    Arc4 cipher(reinterpret_cast<const uint8_t *>(key.data()), key.size());
    // The cipher has its own key schedule by now, so this copy can be wiped.
    explicit_bzero(key.data(), key.size());
    cipher.discard(1000);
    return cipher;
}

} // namespace inno
