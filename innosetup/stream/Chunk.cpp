/*
 * Turns one chunk's stored bytes into a forward-only stream of decompressed bytes. The constructor
 * positions a cursor, checks the marker, sets up the cipher and the codec, and already loads the
 * first input. After that read() loops over decompress(), which takes input from m_input between
 * m_inStart and m_inEnd, and fill() tops that buffer up through the cursor and the cipher. Codec
 * state and cipher state both run on from call to call, so bytes must be taken in order and none
 * can be taken twice.
 */
#include "Chunk.h"

#include "Lzma.h"
#include "crypto/Arc4.h"
#include "crypto/XChaCha20.h"
#include "util/Error.h"
#include "util/OnDemand.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "base/ToolText.h"

namespace inno {

namespace {

constexpr size_t InputSize = 1 << 17;

[[noreturn]] void Corrupt(const char *what)
{
    throw FormatError(
        ErrorKind::Damaged, FormatText(Tr("the compressed file data is corrupt (%s)"), { what }));
}

} // namespace

// The decoder state for the chunk's one method. The flags record which library streams were really
// started, so that the destructor ends just those, even when the ChunkReader constructor throws
// later.
struct ChunkReader::Codec {
    std::unique_ptr<Arc4> arc4;
    std::unique_ptr<XChaCha20> chacha;
    std::unique_ptr<LzmaDecoder> lzma;
    z_stream zlib {};
    bool zlibOpen = false;
    bz_stream bzip {};
    bool bzipOpen = false;
    bool ended = false;
    ~Codec()
    {
        if (zlibOpen)
            inflateEnd(&zlib);
        if (bzipOpen)
            Bzip2().BZ2_bzDecompressEnd(&bzip);
    }
};

ChunkReader::ChunkReader(DataSource &source, const ChunkPlace &place, Compression method, const ChunkCipher &cipher,
    uint64_t neededOutput)
    : m_place(place), m_method(place.compressed ? method : Compression::Stored), m_inputLeft(place.compressedSize),
      m_needed(neededOutput), m_input(new uint8_t[InputSize]), m_codec(new Codec)
{
    m_cursor = source.open(place.firstSlice, place.lastSlice, place.startOffset);
    // The marker, an ARC4 salt and the first input come in one read: most
    // chunks of a many-file installer are smaller than the buffer.
    const bool salted = place.encrypted && cipher.kind == ChunkCipher::Kind::Arc4;
    // 4 marker bytes, plus 8 salt bytes for ARC4. What fits behind them is read along, so a
    // 1000-byte salted chunk comes in whole as 12 + 1000 bytes.
    const size_t head = salted ? 12 : 4;
    const uint64_t stored = std::min<uint64_t>(place.compressedSize, InputSize - head);
    const size_t got = m_cursor.read(m_input.get(), head + size_t(stored));
    if (got < 4)
        throw FormatError(
            ErrorKind::Damaged, Tr("chunk marker: the data ends early (installer or slice truncated)"));
    if (std::memcmp(m_input.get(), "zlb\x1A", 4) != 0)
        throw FormatError(ErrorKind::Damaged,
            FormatText(Tr("no chunk starts at data offset %s"), { std::to_string(place.startOffset) }));
    if (place.encrypted) {
        if (cipher.kind == ChunkCipher::Kind::None)
            throw FormatError(ErrorKind::NeedPassword, Tr("the file data is encrypted"));
        if (salted) {
            if (got < head)
                throw FormatError(
                    ErrorKind::Damaged, Tr("chunk salt: the data ends early (installer or slice truncated)"));
            m_codec->arc4 = std::make_unique<Arc4>(Arc4ForChunk(cipher.passwordBytes, m_input.get() + 4));
        } else {
            m_codec->chacha = std::make_unique<XChaCha20>(
                cipher.key, ChunkNonce(cipher.baseNonce, int64_t(place.startOffset), place.firstSlice));
        }
    }
    if (got < head + stored)
        throw FormatError(ErrorKind::Damaged, Tr("the file data ends early (installer or slice truncated)"));
    m_inStart = head;
    m_inEnd = got;
    m_inputLeft -= stored;
    // The key stream starts at the first byte behind the head; marker and salt are not decrypted.
    if (m_codec->arc4)
        m_codec->arc4->crypt(m_input.get() + head, size_t(stored));
    else if (m_codec->chacha)
        m_codec->chacha->crypt(m_input.get() + head, size_t(stored));
    switch (m_method) {
    case Compression::Stored:
        break;
    case Compression::Zlib:
        if (inflateInit(&m_codec->zlib) != Z_OK)
            throw FormatError(ErrorKind::Io, Tr("zlib could not start"));
        m_codec->zlibOpen = true;
        break;
    case Compression::Bzip2:
        if (Bzip2().BZ2_bzDecompressInit(&m_codec->bzip, 0, 0) != BZ_OK)
            throw FormatError(ErrorKind::Io, Tr("bzip2 could not start"));
        m_codec->bzipOpen = true;
        break;
    case Compression::Lzma1:
    case Compression::Lzma2: {
        const auto variant = m_method == Compression::Lzma1 ? LzmaDecoder::Variant::Lzma1 : LzmaDecoder::Variant::Lzma2;
        const size_t propsSize = LzmaDecoder::propsSize(variant);
        // The properties are the first bytes of the decrypted stream, so this must follow the
        // decryption above; a chunk too short to hold them makes fill() return 0.
        while (m_inEnd - m_inStart < propsSize) {
            if (fill() == 0)
                Corrupt(Tr("LZMA properties missing"));
        }
        m_codec->lzma = std::make_unique<LzmaDecoder>(variant, m_input.get() + m_inStart, neededOutput);
        m_inStart += propsSize;
        break;
    }
    }
}

ChunkReader::~ChunkReader() = default;

// Appends input behind m_inEnd and keeps the unread bytes. An empty buffer restarts at 0, and a
// full one with a used front is moved down first, so 100 unread bytes at the end leave InputSize -
// 100 for new ones. Returns 0 when the chunk's input is used up or the buffer has no free byte.
size_t ChunkReader::fill()
{
    if (m_inStart == m_inEnd)
        m_inStart = m_inEnd = 0;
    if (m_inStart > 0 && m_inEnd == InputSize) {
        std::memmove(m_input.get(), m_input.get() + m_inStart, m_inEnd - m_inStart);
        m_inEnd -= m_inStart;
        m_inStart = 0;
    }
    const size_t want = size_t(std::min<uint64_t>(InputSize - m_inEnd, m_inputLeft));
    if (want == 0)
        return 0;
    uint8_t *target = m_input.get() + m_inEnd;
    const size_t got = m_cursor.read(target, want);
    if (got < want)
        throw FormatError(ErrorKind::Damaged, Tr("the file data ends early (installer or slice truncated)"));
    if (m_codec->arc4)
        m_codec->arc4->crypt(target, got);
    else if (m_codec->chacha)
        m_codec->chacha->crypt(target, got);
    m_inEnd += got;
    m_inputLeft -= got;
    return got;
}

size_t ChunkReader::decompress(uint8_t *target, size_t size)
{
    if (m_inStart == m_inEnd && m_inputLeft > 0)
        fill();
    // This may still be 0; the codec is called even so, since it can hold output that did not fit
    // the last target.
    const size_t available = m_inEnd - m_inStart;
    switch (m_method) {
    case Compression::Stored: {
        const size_t n = std::min(size, available);
        std::memcpy(target, m_input.get() + m_inStart, n);
        m_inStart += n;
        return n;
    }
    case Compression::Zlib: {
        if (m_codec->ended)
            return 0;
        z_stream &z = m_codec->zlib;
        z.next_in = m_input.get() + m_inStart;
        z.avail_in = uInt(available);
        z.next_out = target;
        // zlib counts in 32 bits; a larger request is served in part and read() asks again.
        z.avail_out = uInt(std::min<size_t>(size, 1u << 30));
        const int ret = inflate(&z, Z_NO_FLUSH);
        // avail_in is the unused tail, so this steps to the first byte zlib has not taken.
        m_inStart = m_inEnd - z.avail_in;
        // Z_BUF_ERROR without input just means no progress; read() decides whether the data has
        // ended.
        if (ret == Z_STREAM_END)
            m_codec->ended = true;
        else if (ret != Z_OK && !(ret == Z_BUF_ERROR && available == 0))
            Corrupt("zlib");
        return size_t(z.next_out - target);
    }
    case Compression::Bzip2: {
        if (m_codec->ended)
            return 0;
        bz_stream &b = m_codec->bzip;
        b.next_in = reinterpret_cast<char *>(m_input.get() + m_inStart);
        b.avail_in = unsigned(available);
        b.next_out = reinterpret_cast<char *>(target);
        b.avail_out = unsigned(std::min<size_t>(size, 1u << 30));
        const int ret = Bzip2().BZ2_bzDecompress(&b);
        m_inStart = m_inEnd - b.avail_in;
        if (ret == BZ_STREAM_END)
            m_codec->ended = true;
        else if (ret != BZ_OK)
            Corrupt("bzip2");
        return size_t(reinterpret_cast<uint8_t *>(b.next_out) - target);
    }
    case Compression::Lzma1:
    case Compression::Lzma2: {
        if (m_codec->ended)
            return 0;
        const uint8_t *in = m_input.get() + m_inStart;
        size_t inSize = available;
        uint8_t *out = target;
        size_t outSize = size;
        if (!m_codec->lzma->decode(in, inSize, out, outSize))
            m_codec->ended = true;
        m_inStart = m_inEnd - inSize;
        return size - outSize;
    }
    }
    return 0;
}

void ChunkReader::read(uint8_t *target, size_t size)
{
    // The bound is the neededOutput given to the constructor, which also limits the LZMA
    // dictionary.
    if (m_position + size > m_needed)
        throw FormatError(ErrorKind::Damaged, Tr("a file reaches beyond its chunk"));
    size_t done = 0;
    while (done < size) {
        // These two values tell a codec that used input without giving output yet, which merely
        // needs another round, from one that is stuck.
        const size_t bufferedBefore = m_inEnd - m_inStart;
        const uint64_t leftBefore = m_inputLeft;
        const size_t n = decompress(target + done, size - done);
        done += n;
        if (n > 0)
            continue;
        if (m_codec->ended)
            throw FormatError(ErrorKind::Damaged, Tr("the compressed file data ends early"));
        // No output and no input taken: only more input can help.
        if (m_inEnd - m_inStart == bufferedBefore && m_inputLeft == leftBefore) {
            if (m_inputLeft == 0 || fill() == 0)
                throw FormatError(ErrorKind::Damaged, Tr("the compressed file data ends early"));
        }
    }
    // Moved once at the end, so position() does not count the bytes of a read that threw.
    m_position += size;
}

// A compressed stream cannot be jumped over, so skipped bytes are decoded into scratch: 40000 goes
// as 16384, 16384 and 7232.
void ChunkReader::skip(uint64_t count)
{
    uint8_t scratch[1 << 14];
    while (count > 0) {
        const size_t n = size_t(std::min<uint64_t>(count, sizeof scratch));
        read(scratch, n);
        count -= n;
    }
}

} // namespace inno
