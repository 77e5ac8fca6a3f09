// One chunk of file data: "zlb\x1A", (ARC4 salt), then the compressed stream,
// decrypted and decompressed as it is read. Solid installers put many files
// into one chunk; the reader hands out the decompressed bytes in order.
#pragma once

#include "Slices.h"
#include "crypto/SetupKeys.h"

#include "base/StringUtils.h"

#include <array>
#include <cstring>
#include <cstdint>
#include <memory>
#include <string>

namespace inno {

enum class Compression { Stored, Zlib, Bzip2, Lzma1, Lzma2 };

struct ChunkCipher {
    enum class Kind { None, Arc4, XChaCha20 } kind = Kind::None;
    std::string passwordBytes;       // ARC4: the password as the installer hashes it
    std::array<uint8_t, 32> key {};  // XChaCha20: the derived key
    EncryptionNonce baseNonce {};
    ~ChunkCipher()
    {
        base::Wipe(passwordBytes);
        explicit_bzero(key.data(), key.size());
    }
};

struct ChunkPlace {
    int firstSlice = 0;
    int lastSlice = 0;
    uint64_t startOffset = 0;
    uint64_t compressedSize = 0;
    bool compressed = false;
    bool encrypted = false;
};

class ChunkReader {
public:
    // `neededOutput`: the most bytes any file of this chunk reaches; nothing
    // beyond it is ever decoded, and it bounds the LZMA dictionary.
    ChunkReader(DataSource &source, const ChunkPlace &place, Compression method, const ChunkCipher &cipher,
        uint64_t neededOutput);
    ~ChunkReader();
    ChunkReader(const ChunkReader &) = delete;
    ChunkReader &operator=(const ChunkReader &) = delete;

    // Decompressed bytes; throws FormatError when the chunk ends before `size`.
    void read(uint8_t *target, size_t size);
    void skip(uint64_t count);
    uint64_t position() const { return m_position; }

private:
    size_t fill(); // more input, decrypted; returns how many bytes are new
    size_t decompress(uint8_t *target, size_t size);

    DataSource::Cursor m_cursor;
    ChunkPlace m_place;
    Compression m_method;
    uint64_t m_inputLeft;
    uint64_t m_position = 0;
    uint64_t m_needed;
    std::unique_ptr<uint8_t[]> m_input;
    size_t m_inStart = 0, m_inEnd = 0;
    struct Codec;
    std::unique_ptr<Codec> m_codec;
};

} // namespace inno
