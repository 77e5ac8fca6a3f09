// Raw LZMA1/LZMA2 decoding through liblzma, for setup-0 blocks and chunks.
// Inno Setup stores no size and no end marker: the caller knows how much it
// needs and stops there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace inno {

class LzmaDecoder {
public:
    enum class Variant { Lzma1, Lzma2 };
    // `props`: 5 bytes (LZMA1) or 1 byte (LZMA2). The dictionary is capped at
    // `neededOutput` (rounded up), which is all a stream of that length uses:
    // a forged multi-gigabyte dictionary allocates nothing.
    LzmaDecoder(Variant variant, const uint8_t *props, uint64_t neededOutput);
    ~LzmaDecoder();
    LzmaDecoder(const LzmaDecoder &) = delete;
    LzmaDecoder &operator=(const LzmaDecoder &) = delete;

    static size_t propsSize(Variant variant) { return variant == Variant::Lzma1 ? 5 : 1; }

    // Decodes from `in` into `out`; advances both. Returns false when the
    // stream has ended (LZMA2 end, or an LZMA1 end marker). Throws
    // FormatError on corrupt data.
    bool decode(const uint8_t *&in, size_t &inSize, uint8_t *&out, size_t &outSize);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace inno
