#include "Block.h"

#include "Lzma.h"
#include "crypto/Hash.h"
#include "crypto/XChaCha20.h"
#include "util/Error.h"
#include "util/InputFile.h"

#include <algorithm>
#include <cstring>

namespace inno {

namespace {

constexpr size_t SubChunkSize = 4096;

} // namespace

std::string DecodeLzma1Block(const std::string &payload, uint64_t limit, const char *name)
{
    if (payload.size() < 5)
        throw FormatError(ErrorKind::Damaged, std::string(name) + ": LZMA properties missing");
    LzmaDecoder decoder(LzmaDecoder::Variant::Lzma1, reinterpret_cast<const uint8_t *>(payload.data()), limit);
    const uint8_t *in = reinterpret_cast<const uint8_t *>(payload.data()) + 5;
    size_t inSize = payload.size() - 5;
    // Decoded through a small buffer and appended: the reserve is address
    // space only (pages are touched as they are written), where a string
    // resized ahead is zeroed whole and copied on every growth, a page fault
    // for each of its 4 KiB. Headers seldom decode to more than 64 times
    // their stored size.
    const uint64_t guess = std::min<uint64_t>(std::max<uint64_t>(uint64_t(payload.size()) * 64, 1 << 20), 64 << 20);
    std::string out;
    out.reserve(size_t(std::min(limit, guess)));
    uint8_t piece[1 << 16];
    for (;;) {
        uint8_t *next = piece;
        size_t room = sizeof piece;
        bool more;
        try {
            more = decoder.decode(in, inSize, next, room);
        } catch (const FormatError &e) {
            throw FormatError(e.kind(), std::string(name) + ": " + e.what());
        }
        const size_t produced = sizeof piece - room;
        if (produced > limit - out.size())
            throw FormatError(ErrorKind::Damaged, std::string(name) + ": decodes to more than "
                    + std::to_string(limit) + " bytes");
        out.append(reinterpret_cast<const char *>(piece), produced);
        // Without an end marker the stream is over when the input is used up
        // and a call with room left produces nothing more.
        if (!more || (inSize == 0 && produced == 0))
            break;
    }
    return out;
}

Block ReadBlock(const InputFile &file, uint64_t offset, const DataVersion &version, XChaCha20 *cipher,
    const char *name)
{
    Block block;
    block.offset = offset;
    const bool wideSize = version.atLeast(6, 7, 0);
    uint8_t head[13];
    const size_t headSize = wideSize ? 13 : 9;
    file.read(offset, head, headSize, name);
    uint32_t storedCrc;
    std::memcpy(&storedCrc, head, 4);
    if (Crc32(head + 4, headSize - 4) != storedCrc)
        ThrowDamaged(name, offset, "header CRC mismatch");
    uint64_t storedSize;
    if (wideSize) {
        int64_t size;
        std::memcpy(&size, head + 4, 8);
        if (size < 0)
            ThrowDamaged(name, offset, "negative size");
        storedSize = uint64_t(size);
    } else {
        uint32_t size;
        std::memcpy(&size, head + 4, 4);
        storedSize = size;
    }
    const uint8_t compressed = head[headSize - 1];
    if (compressed > 1)
        ThrowDamaged(name, offset, "unknown compression flag " + std::to_string(compressed));
    block.compressed = compressed == 1;
    const uint64_t dataStart = offset + headSize;
    if (storedSize > file.size() || dataStart > file.size() - storedSize)
        ThrowDamaged(name, offset, "size " + std::to_string(storedSize) + " runs past the end of the file");
    block.end = dataStart + storedSize;

    std::string stored(storedSize, '\0');
    file.read(dataStart, stored.data(), stored.size(), name);
    // Strip the sub-chunk CRCs in place, checking each.
    size_t in = 0, out = 0;
    while (in < stored.size()) {
        if (stored.size() - in < 5)
            ThrowDamaged(name, dataStart + in, "truncated sub-chunk");
        const size_t length = std::min(SubChunkSize, stored.size() - in - 4);
        uint32_t crc;
        std::memcpy(&crc, stored.data() + in, 4);
        if (Crc32(stored.data() + in + 4, length) != crc)
            ThrowDamaged(name, dataStart + in, "CRC mismatch");
        std::memmove(stored.data() + out, stored.data() + in + 4, length);
        in += 4 + length;
        out += length;
    }
    stored.resize(out);
    if (cipher)
        cipher->crypt(reinterpret_cast<uint8_t *>(stored.data()), stored.size());
    if (!block.compressed) {
        block.data = std::move(stored);
        return block;
    }
    // Headers compress well but not without bound: a decompression bomb
    // stops here instead of filling memory.
    const uint64_t limit = std::min<uint64_t>(uint64_t(1) << 31, uint64_t(stored.size()) * 256 + (16u << 20));
    block.data = DecodeLzma1Block(stored, limit, name);
    return block;
}

} // namespace inno
