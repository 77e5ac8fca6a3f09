/*
 * Decodes the record that locates one stored file's data, computes that record's size and names
 * its flags and sign setting. FileLocationEntry::read and RecordSize describe the same layout
 * separately, one by consuming fields and the other by adding up widths, so a change to one needs
 * the same change in the other. Both use FlagsLayout and HasSign for the parts that vary most
 * between versions.
 */
#include "FileLocationEntry.h"

#include <iterator>

namespace inno {

namespace {

using LF = LocationFlag;

constexpr const char *LocationFlagNames[] = { "foVersionInfoValid", "foVersionInfoNotValid",
    "foTimeStampInUTC", "foIsUninstExe", "foCallInstructionOptimized", "foTouch", "foChunkEncrypted",
    "foChunkCompressed", "foSolidBreak", "foApplyTouchDateTime", "foSign", "foSignOnce" };
constexpr const char *FileSignNames[] = { "fsNoSetting", "fsYes", "fsOnce", "fsCheck" };

constexpr LF FlagsV5_4_2[]
    = { LF::VersionInfoValid, LF::VersionInfoNotValid, LF::TimeStampInUTC, LF::IsUninstExe,
          LF::CallInstructionOptimized, LF::Touch, LF::ChunkEncrypted, LF::ChunkCompressed, LF::SolidBreak };
// 5.5.9 added foSign/foSignOnce under the ID 5.5.7 (the set stays 2 bytes);
// 5.5.7 and 5.5.8 never set them, so this table serves the whole ID.
constexpr LF FlagsV5_5_7[] = { LF::VersionInfoValid, LF::VersionInfoNotValid, LF::TimeStampInUTC,
    LF::IsUninstExe, LF::CallInstructionOptimized, LF::ApplyTouchDateTime, LF::ChunkEncrypted,
    LF::ChunkCompressed, LF::SolidBreak, LF::Sign, LF::SignOnce };
constexpr LF FlagsV6_3_0[] = { LF::VersionInfoValid, LF::VersionInfoNotValid, LF::TimeStampInUTC,
    LF::IsUninstExe, LF::CallInstructionOptimized, LF::ApplyTouchDateTime, LF::ChunkEncrypted,
    LF::ChunkCompressed, LF::SolidBreak };
// Dropping flags renumbers the rest: ChunkCompressed is bit 4 here but bit 7 in the earlier
// tables, and the set shrinks from 2 bytes to 1.
constexpr LF FlagsV6_4_3[] = { LF::VersionInfoValid, LF::TimeStampInUTC, LF::CallInstructionOptimized,
    LF::ChunkEncrypted, LF::ChunkCompressed };

SetLayout<LF> FlagsLayout(const DataVersion &v)
{
    if (v.below(5, 5, 7))
        return Layout(FlagsV5_4_2);
    if (v.below(6, 3, 0))
        return Layout(FlagsV5_5_7);
    if (v.below(6, 4, 3))
        return Layout(FlagsV6_3_0);
    return Layout(FlagsV6_4_3);
}

// In this range signing has its own byte after the flags; the Sign and SignOnce bits belong to the
// table used before it.
bool HasSign(const DataVersion &v)
{
    return v.atLeast(6, 3, 0) && v.below(6, 4, 3);
}

} // namespace

const char *Name(LocationFlag flag)
{
    return NameIn(LocationFlagNames, flag);
}
const char *Name(FileSign value)
{
    return NameIn(FileSignNames, value);
}

size_t FileLocationEntry::RecordSize(const DataVersion &v)
{
    // The two sums differ only in StartOffset, which takes 4 bytes before 6.5.2 and 8 from then
    // on: 36 against 40.
    const size_t offsets = v.atLeast(6, 5, 2) ? 2 * 4 + 4 * 8 : 2 * 4 + 4 + 3 * 8;
    const size_t checksum = v.atLeast(6, 4, 0, 1) ? 32 : 20;
    // For 5.4.2 this gives 36 + 20 + 8 + 8 + 2 = 74 bytes, for 6.3.0 one more for Sign, and for
    // 6.5.2 40 + 32 + 8 + 8 + 1 = 89.
    return offsets + checksum + 8 + 2 * 4 + FlagsLayout(v).bytes + (HasSign(v) ? 1 : 0);
}

void FileLocationEntry::read(RecordReader &r)
{
    const DataVersion &v = r.version();

    firstSlice = r.i32("FirstSlice");
    lastSlice = r.i32("LastSlice");
    startOffset = v.atLeast(6, 5, 2) ? r.i64("StartOffset") : r.i32("StartOffset");
    chunkSuboffset = r.i64("ChunkSuboffset");
    originalSize = r.i64("OriginalSize");
    chunkCompressedSize = r.i64("ChunkCompressedSize");
    if (v.atLeast(6, 4, 0, 1)) {
        checksumKind = ChecksumKind::Sha256;
        r.bytes(checksum.data(), 32, "SHA256Sum");
    } else {
        checksumKind = ChecksumKind::Sha1;
        // Fills only the first 20 of the 32 bytes; checksumBytes() uses checksumKind to leave the
        // rest out.
        r.bytes(checksum.data(), 20, "SHA1Sum");
    }
    timeStamp = r.i64("TimeStamp");
    fileVersionMS = r.u32("FileVersionMS");
    fileVersionLS = r.u32("FileVersionLS");
    flags = ReadSet(r, FlagsLayout(v), "Flags");
    if (HasSign(v))
        sign = ReadEnum<FileSign>(r, std::size(FileSignNames), "Sign");
}

} // namespace inno
