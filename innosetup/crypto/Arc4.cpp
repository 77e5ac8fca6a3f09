#include "Arc4.h"

#include <sodium.h>

#include <stdexcept>
#include <utility>

namespace inno {

Arc4::Arc4(const uint8_t *key, size_t keyLength)
{
    if (keyLength == 0)
        throw std::invalid_argument("ARC4 needs a key of at least one byte");
    for (int i = 0; i < 256; ++i)
        m_state[i] = static_cast<uint8_t>(i);
    uint8_t j = 0;
    for (size_t i = 0; i < 256; ++i) {
        j = static_cast<uint8_t>(j + m_state[i] + key[i % keyLength]);
        std::swap(m_state[i], m_state[j]);
    }
}

Arc4::~Arc4()
{
    // The state gives the key away.
    sodium_memzero(m_state, sizeof m_state);
}

inline uint8_t Arc4::next()
{
    ++m_i;
    m_j = static_cast<uint8_t>(m_j + m_state[m_i]);
    std::swap(m_state[m_i], m_state[m_j]);
    return m_state[static_cast<uint8_t>(m_state[m_i] + m_state[m_j])];
}

void Arc4::discard(size_t count)
{
    while (count-- > 0)
        next();
}

void Arc4::crypt(uint8_t *data, size_t size)
{
    for (size_t k = 0; k < size; ++k)
        data[k] ^= next();
}

} // namespace inno
