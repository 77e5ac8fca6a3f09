// One chunk of file data read with every decompressor: corrupt, truncated or
// endless streams must end in a FormatError, never in another exception, a
// memory error, undefined behaviour or reading past the output bound.
// Input: u32 LE output size the caller needs (bounded), then the chunk data
// that follows the "zlb\x1A" marker.
#include "MemoryFile.h"
#include "stream/Chunk.h"
#include "stream/Slices.h"
#include "util/Error.h"
#include "util/InputFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t MaxNeeded = 4u << 20;
// Odd sizes so piece ends fall mid-block of every decompressor.
constexpr size_t PieceSizes[] = { 1, 3, 4093, 17, 65537, 255 };

void ReadChunk(const inno::InputFile &file, uint64_t compressedSize, inno::Compression method, uint64_t needed)
{
    inno::DataVersion version;
    version.packed = inno::DataVersion::make(6, 4, 0, 1);
    version.unicode = true;
    inno::DataSource source(file, 0, false, version, 1, {});
    inno::ChunkPlace place;
    place.compressedSize = compressedSize;
    place.compressed = method != inno::Compression::Stored;
    try {
        inno::ChunkReader reader(source, place, method, inno::ChunkCipher(), needed);
        static std::vector<uint8_t> buffer(*std::max_element(std::begin(PieceSizes), std::end(PieceSizes)));
        size_t piece = 0;
        while (reader.position() < needed) {
            const size_t n = size_t(std::min<uint64_t>(PieceSizes[piece++ % std::size(PieceSizes)],
                needed - reader.position()));
            if (piece % 5 == 4)
                reader.skip(n);
            else
                reader.read(buffer.data(), n);
        }
        // Nothing beyond the bound may be handed out.
        bool refused = false;
        try {
            reader.read(buffer.data(), 1);
        } catch (const inno::FormatError &) {
            refused = true;
        }
        if (!refused)
            __builtin_trap();
    } catch (const inno::FormatError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    uint32_t needed;
    std::memcpy(&needed, data, 4);
    needed %= MaxNeeded + 1;
    const MemoryFile memory("zlb\x1A", 4, data + 4, size - 4);
    inno::InputFile file;
    std::string error;
    if (!file.open(memory.path(), &error))
        __builtin_trap();
    for (inno::Compression method : { inno::Compression::Stored, inno::Compression::Zlib, inno::Compression::Bzip2,
             inno::Compression::Lzma1, inno::Compression::Lzma2 })
        ReadChunk(file, size - 4, method, needed);
    return 0;
}
