// XChaCha20 as Inno Setup 6.4+ uses it: HChaCha20 subkey, then the original
// ChaCha20 (64-bit block counter from 0, 8-byte nonce), one keystream
// across calls of any size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace inno {

class XChaCha20 {
public:
    XChaCha20(const std::array<uint8_t, 32> &key, const std::array<uint8_t, 24> &nonce);
    ~XChaCha20();
    // No copies: two copies would hand out the same keystream twice.
    XChaCha20(const XChaCha20 &) = delete;
    XChaCha20 &operator=(const XChaCha20 &) = delete;

    // XORs the next `size` keystream bytes into `data` (encrypts or decrypts).
    void crypt(uint8_t *data, size_t size);

private:
    std::array<uint8_t, 32> m_subkey;
    std::array<uint8_t, 8> m_nonce;
    uint64_t m_nextBlock = 0;
    // Keystream of the block in progress; m_used bytes of it are spent.
    std::array<uint8_t, 64> m_block{};
    size_t m_used = 64;
};

} // namespace inno
