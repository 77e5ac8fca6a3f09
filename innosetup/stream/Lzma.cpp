/*
 * Wraps a liblzma raw decoder whose stream lives in State as long as the LzmaDecoder does. The
 * constructor unpacks the property bytes into options and caps the dictionary by the output
 * needed. decode() then lends the caller's buffers to that stream and hands back how far it got,
 * so input may arrive in pieces.
 */
#include "Lzma.h"

#include "util/Error.h"

#include <lzma.h>

#include <algorithm>
#include <cstring>

#include "base/ToolText.h"

namespace inno {

struct LzmaDecoder::State {
    lzma_stream stream = LZMA_STREAM_INIT;
    ~State() { lzma_end(&stream); }
};

namespace {

// The ceiling is the smallest power of two, from 4096 up to 2 GiB, that covers needed: 5000 needed
// with 64 MiB declared gives 8192.
uint32_t CappedDictionary(uint64_t declared, uint64_t needed)
{
    uint64_t cap = 4096;
    while (cap < needed && cap < (uint64_t(1) << 32) / 2)
        cap *= 2;
    return uint32_t(std::min<uint64_t>(std::max<uint64_t>(declared, 4096), cap));
}

} // namespace

LzmaDecoder::LzmaDecoder(Variant variant, const uint8_t *props, uint64_t neededOutput) : m_state(new State)
{
    lzma_options_lzma options;
    if (variant == Variant::Lzma1) {
        unsigned d = props[0];
        if (d >= 9 * 5 * 5)
            throw FormatError(ErrorKind::Damaged, Tr("LZMA properties: invalid lc/lp/pb byte"));
        options = lzma_options_lzma();
        lzma_lzma_preset(&options, 6);
        // The byte packs (pb * 5 + lp) * 9 + lc: 93 gives lc 3, and the remaining 10 gives lp 0
        // and pb 2.
        options.lc = d % 9;
        d /= 9;
        options.lp = d % 5;
        options.pb = d / 5;
        uint32_t dict;
        std::memcpy(&dict, props + 1, 4);
        options.dict_size = CappedDictionary(dict, neededOutput);
    } else {
        if (props[0] > 40)
            throw FormatError(ErrorKind::Damaged, Tr("LZMA2 properties: invalid dictionary size"));
        lzma_lzma_preset(&options, 6);
        // For 24 this is 2 << 23, or 16 MiB; odd values shift 3 instead of 2.
        const uint64_t dict = props[0] == 40 ? 0xFFFFFFFFull : (uint64_t(2 | (props[0] & 1)) << (props[0] / 2 + 11));
        options.dict_size = CappedDictionary(dict, neededOutput);
    }
    lzma_filter filters[2] = {
        { variant == Variant::Lzma1 ? LZMA_FILTER_LZMA1 : LZMA_FILTER_LZMA2, &options },
        { LZMA_VLI_UNKNOWN, nullptr },
    };
    const lzma_ret ret = lzma_raw_decoder(&m_state->stream, filters);
    if (ret == LZMA_MEM_ERROR)
        throw FormatError(ErrorKind::Io, Tr("not enough memory for the LZMA dictionary"));
    if (ret != LZMA_OK)
        throw FormatError(ErrorKind::Damaged, Tr("LZMA properties are not usable"));
}

LzmaDecoder::~LzmaDecoder() = default;

bool LzmaDecoder::decode(const uint8_t *&in, size_t &inSize, uint8_t *&out, size_t &outSize)
{
    lzma_stream &s = m_state->stream;
    s.next_in = in;
    s.avail_in = inSize;
    s.next_out = out;
    s.avail_out = outSize;
    const lzma_ret ret = lzma_code(&s, LZMA_RUN);
    in = s.next_in;
    inSize = s.avail_in;
    out = s.next_out;
    outSize = s.avail_out;
    if (ret == LZMA_STREAM_END)
        return false;
    if (ret == LZMA_MEM_ERROR)
        throw FormatError(ErrorKind::Io, Tr("not enough memory for LZMA decoding"));
    // LZMA_BUF_ERROR means no progress was possible, so the caller can go on with more input or
    // room.
    if (ret != LZMA_OK && ret != LZMA_BUF_ERROR)
        throw FormatError(ErrorKind::Damaged, Tr("LZMA data is corrupt"));
    return true;
}

} // namespace inno
