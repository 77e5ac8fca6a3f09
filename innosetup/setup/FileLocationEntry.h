// TSetupFileLocationEntry: where one stored file's data is (block 2): its
// chunk, its place in the chunk, size, checksum, time and version.
#pragma once

#include "setup/Fields.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace inno {

// One enum for the flags of every version; 6.4.3 renamed them flo* and
// dropped the rest.
enum class LocationFlag {
    VersionInfoValid,
    VersionInfoNotValid,
    TimeStampInUTC,
    IsUninstExe,
    CallInstructionOptimized,
    Touch, // up to 5.5.6, then ApplyTouchDateTime
    ChunkEncrypted,
    ChunkCompressed,
    SolidBreak,
    ApplyTouchDateTime, // 5.5.7 – 6.4.2
    Sign, // 5.5.9 – 6.2.x, then the Sign field
    SignOnce
};
const char *Name(LocationFlag flag); // "foChunkCompressed"

enum class ChecksumKind : uint8_t { Sha1, Sha256 };

enum class FileSign : uint8_t { NoSetting, Yes, Once, Check };
const char *Name(FileSign value); // "fsOnce"

struct FileLocationEntry {
    int32_t firstSlice = 0;
    int32_t lastSlice = 0;
    int64_t startOffset = 0; // a Longint up to 6.5.1
    int64_t chunkSuboffset = 0;
    int64_t originalSize = 0;
    int64_t chunkCompressedSize = 0;
    // Of the file's final bytes: SHA-1 up to 6.3.x, SHA-256 from 6.4.0.
    ChecksumKind checksumKind = ChecksumKind::Sha1;
    std::array<uint8_t, 32> checksum {};
    // FILETIME; UTC when TimeStampInUTC (SourceTimeStamp in 5.5.7 – 6.6.0).
    int64_t timeStamp = 0;
    uint32_t fileVersionMS = 0;
    uint32_t fileVersionLS = 0;
    FlagSet<LocationFlag> flags;
    FileSign sign = FileSign::NoSetting; // 6.3.0 – 6.4.2

    std::string_view checksumBytes() const
    {
        return { reinterpret_cast<const char *>(checksum.data()),
            checksumKind == ChecksumKind::Sha1 ? 20u : 32u };
    }

    // Every version stores these records at one fixed size.
    static size_t RecordSize(const DataVersion &version);
    void read(RecordReader &reader);
};

} // namespace inno
