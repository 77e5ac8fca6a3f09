// ARC4, the stream cipher of encrypted file chunks up to Inno Setup 6.3.
// Written here because OpenSSL 3 only keeps it in its legacy provider.
#pragma once

#include <cstddef>
#include <cstdint>

namespace inno {

class Arc4 {
public:
    // keyLength must be at least 1.
    Arc4(const uint8_t *key, size_t keyLength);
    ~Arc4();
    Arc4(const Arc4 &) = default;
    Arc4 &operator=(const Arc4 &) = default;

    // Skips `count` keystream bytes.
    void discard(size_t count);
    // XORs the next `size` keystream bytes into `data`.
    void crypt(uint8_t *data, size_t size);

private:
    uint8_t next();

    uint8_t m_state[256];
    uint8_t m_i = 0;
    uint8_t m_j = 0;
};

} // namespace inno
