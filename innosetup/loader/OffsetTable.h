// The loader's offset table (RCDATA 11111, "rDlPtS" magic): where setup-0
// (the headers) and setup-1 (the file data) start inside setup.exe.
#pragma once

#include <cstdint>
#include <optional>

namespace inno {

class InputFile;

struct OffsetTable {
    int revision = 0;          // 1 up to 6.4.x, 2 (64-bit offsets) from 6.5.0
    uint64_t tableOffset = 0;  // where the table was found
    uint64_t totalSize = 0;    // the loader refuses files smaller than this
    uint64_t offsetExe = 0;
    uint32_t uncompressedSizeExe = 0;
    uint32_t crcExe = 0;
    uint64_t offset0 = 0;      // setup-0: ID, headers
    uint64_t offset1 = 0;      // setup-1: file chunks; 0 when the data is in slices
    bool spanned() const { return offset1 == 0; }
};

// Scans the file for the magic and takes the first table whose CRC holds.
// Tables of unknown revisions are skipped. Nothing found: nullopt.
std::optional<OffsetTable> FindOffsetTable(const InputFile &file);

// Parses a table at `bytes` (at least 64 bytes, or what is left of the file);
// nullopt when the magic, revision or CRC do not hold.
std::optional<OffsetTable> ParseOffsetTable(const uint8_t *bytes, size_t size);

} // namespace inno
