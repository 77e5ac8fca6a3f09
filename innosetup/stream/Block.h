// A compressed block of setup-0 (the headers, the file locations): a small
// CRC'd frame, the data in CRC'd sub-chunks of 4096 bytes, LZMA1 or stored.
#pragma once

#include "version/DataVersion.h"

#include <cstdint>
#include <string>

namespace inno {

class InputFile;
class XChaCha20;

struct Block {
    std::string data;      // decoded bytes
    uint64_t offset = 0;   // where the block starts in the file
    uint64_t end = 0;      // where the next one starts
    bool compressed = false;
};

// Reads the block at `offset`. With `cipher` (full encryption, 6.5+) the
// stored bytes are decrypted as one stream after their CRCs are checked.
// Throws FormatError naming `name` when a CRC, a size or the data is wrong.
Block ReadBlock(const InputFile &file, uint64_t offset, const DataVersion &version, XChaCha20 *cipher,
    const char *name);

// Decodes a whole LZMA1 block payload (5 props bytes + raw data) until the
// input ends; output is bounded by `limit` bytes.
std::string DecodeLzma1Block(const std::string &payload, uint64_t limit, const char *name);

} // namespace inno
