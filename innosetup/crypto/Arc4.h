// ARC4, the stream cipher of encrypted file chunks up to Inno Setup 6.3, on
// Nettle's arcfour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nettle/arcfour.h>

namespace inno {

class Arc4 {
public:
    // keyLength must be 1 to 256 bytes.
    Arc4(const uint8_t *key, size_t keyLength);
    ~Arc4();
    Arc4(const Arc4 &) = default;
    Arc4 &operator=(const Arc4 &) = default;

    // Skips `count` keystream bytes.
    void discard(size_t count);
    // XORs the next `size` keystream bytes into `data`.
    void crypt(uint8_t *data, size_t size);

private:
    arcfour_ctx m_state;
};

} // namespace inno
