/*
 * Locates the loader's offset table inside a setup.exe and turns its bytes into an OffsetTable.
 * FindOffsetTable reads the file window by window and looks for the magic; each candidate goes to
 * ParseOffsetTable, which checks size, magic, revision and CRC before it hands out a table. A
 * candidate that fails does not end the search. The parser knows nothing of file positions, so the
 * scanner adds tableOffset afterwards.
 */
#include "OffsetTable.h"

#include "crypto/Hash.h"
#include "util/InputFile.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace inno {

namespace {

constexpr uint8_t Magic[12] = { 'r', 'D', 'l', 'P', 't', 'S', 0xCD, 0xE6, 0xD7, 0x7B, 0x0B, 0x2A };
// The table sits in the loader's resources; loaders are well below this.
constexpr uint64_t ScanLimit = 64ull << 20;
// Loaders keep the table within their first megabyte; small windows find it
// without reading (or clearing) more than that.
constexpr size_t Window = 64 << 10;

// Copies the bytes with memcpy because p need not be aligned for T. The bytes are taken in the
// host's order, so the little-endian reading depends on a little-endian host: 2C 01 00 00 gives
// 300.
template <typename T>
T Le(const uint8_t *p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

} // namespace

std::optional<OffsetTable> ParseOffsetTable(const uint8_t *p, size_t size)
{
    // Revision 1 takes 44 bytes: magic 12, revision 4, six 32-bit fields, CRC 4.
    if (size < 44 || std::memcmp(p, Magic, sizeof Magic) != 0)
        return std::nullopt;
    OffsetTable table;
    table.revision = int(Le<uint32_t>(p + 12));
    if (table.revision == 1) {
        if (Le<uint32_t>(p + 40) != Crc32(p, 40))
            return std::nullopt;
        table.totalSize = Le<uint32_t>(p + 16);
        table.offsetExe = Le<uint32_t>(p + 20);
        table.uncompressedSizeExe = Le<uint32_t>(p + 24);
        table.crcExe = Le<uint32_t>(p + 28);
        table.offset0 = Le<uint32_t>(p + 32);
        table.offset1 = Le<uint32_t>(p + 36);
        return table;
    }
    if (table.revision == 2 && size >= 64) {
        if (Le<uint32_t>(p + 60) != Crc32(p, 60))
            return std::nullopt;
        const int64_t total = Le<int64_t>(p + 16), exe = Le<int64_t>(p + 24);
        const int64_t offset0 = Le<int64_t>(p + 40), offset1 = Le<int64_t>(p + 48);
        // Tested before the casts: -1 would turn into an offset near 2^64.
        if (total < 0 || exe < 0 || offset0 < 0 || offset1 < 0)
            return std::nullopt;
        table.totalSize = uint64_t(total);
        table.offsetExe = uint64_t(exe);
        table.uncompressedSizeExe = Le<uint32_t>(p + 32);
        table.crcExe = Le<uint32_t>(p + 36);
        table.offset0 = uint64_t(offset0);
        table.offset1 = uint64_t(offset1);
        return table;
    }
    return std::nullopt;
}

std::optional<OffsetTable> FindOffsetTable(const InputFile &file)
{
    // Windows overlap by a table's size so a table across two is still seen.
    const uint64_t end = std::min(file.size(), ScanLimit);
    const std::unique_ptr<uint8_t[]> buffer(new uint8_t[Window + 64]); // filled by each read
    for (uint64_t start = 0; start < end; start += Window) {
        const size_t got = file.readSome(start, buffer.get(), Window + 64);
        if (got < sizeof Magic)
            break;
        const uint8_t *base = buffer.get();
        const uint8_t *at = base;
        const uint8_t *stop = base + std::min<size_t>(got, Window + sizeof Magic - 1);
        while (at < stop) {
            const void *hit = std::memchr(at, Magic[0], size_t(stop - at));
            if (!hit)
                break;
            at = static_cast<const uint8_t *>(hit);
            // A hit at or past Window belongs to the next read, which starts there; the length
            // test keeps memcmp inside the bytes read.
            if (size_t(at - base) < Window && got - size_t(at - base) >= sizeof Magic
                && std::memcmp(at, Magic, sizeof Magic) == 0) {
                std::optional<OffsetTable> table = ParseOffsetTable(at, got - size_t(at - base));
                if (table) {
                    table->tableOffset = start + uint64_t(at - base);
                    return table;
                }
            }
            ++at;
        }
    }
    return std::nullopt;
}

} // namespace inno
