/*
 * Keys Nettle's arcfour state once, in the constructor; discard and crypt then advance that same
 * state, so the order and sizes of the calls decide which keystream bytes meet the data.
 */
#include "Arc4.h"

#include "util/OnDemand.h"

#include <cstring>
#include <stdexcept>

namespace inno {

Arc4::Arc4(const uint8_t *key, size_t keyLength)
{
    if (keyLength < ARCFOUR_MIN_KEY_SIZE || keyLength > ARCFOUR_MAX_KEY_SIZE)
        throw std::invalid_argument("ARC4 needs a key of 1 to 256 bytes");
    Nettle().nettle_arcfour_set_key(&m_state, keyLength, key);
}

Arc4::~Arc4()
{
    // The state gives the key away.
    explicit_bzero(&m_state, sizeof m_state);
}

void Arc4::discard(size_t count)
{
    // The output is thrown away; only the state's advance counts. A count of 2500 runs as 1024,
    // 1024 and 452.
    uint8_t scratch[1024] = {};
    while (count > 0) {
        const size_t n = count < sizeof scratch ? count : sizeof scratch;
        Nettle().nettle_arcfour_crypt(&m_state, n, scratch, scratch);
        count -= n;
    }
    explicit_bzero(scratch, sizeof scratch);
}

void Arc4::crypt(uint8_t *data, size_t size)
{
    Nettle().nettle_arcfour_crypt(&m_state, size, data, data);
}

} // namespace inno
