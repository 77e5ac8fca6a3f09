/*
 * Derives a subkey from the key and the first 16 nonce bytes, then runs ChaCha20 with the last 8.
 * m_nextBlock, m_block and m_used carry the position between calls, so data split over several
 * calls comes out as from one.
 */
#include "XChaCha20.h"

#include "util/OnDemand.h"

#include <algorithm>
#include <cstring>

namespace inno {

XChaCha20::XChaCha20(const std::array<uint8_t, 32> &key, const std::array<uint8_t, 24> &nonce)
{
    Sodium().crypto_core_hchacha20(m_subkey.data(), nonce.data(), key.data(), nullptr);
    std::copy(nonce.begin() + 16, nonce.end(), m_nonce.begin());
}

XChaCha20::~XChaCha20()
{
    explicit_bzero(m_subkey.data(), m_subkey.size());
    explicit_bzero(m_block.data(), m_block.size());
}

void XChaCha20::crypt(uint8_t *data, size_t size)
{
    // Finish the block a previous call left partly used.
    while (m_used < m_block.size() && size > 0) {
        *data++ ^= m_block[m_used++];
        --size;
    }
    // With ChaCha20's 64-byte blocks, 150 bytes split into 128 handled in place and 22 from a
    // buffered block.
    const size_t whole = size - size % m_block.size();
    if (whole > 0) {
        Sodium().crypto_stream_chacha20_xor_ic(data, data, whole, m_nonce.data(), m_nextBlock, m_subkey.data());
        m_nextBlock += whole / m_block.size();
        data += whole;
        size -= whole;
    }
    if (size > 0) {
        // Zeros turn into raw keystream; m_used then stops at size, leaving the rest for the next
        // call.
        m_block.fill(0);
        Sodium().crypto_stream_chacha20_xor_ic(m_block.data(), m_block.data(), m_block.size(), m_nonce.data(),
                                      m_nextBlock, m_subkey.data());
        ++m_nextBlock;
        for (m_used = 0; m_used < size; ++m_used)
            data[m_used] ^= m_block[m_used];
    }
}

} // namespace inno
