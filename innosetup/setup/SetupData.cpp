/*
 * Decodes both setup-0 blocks into a SetupData. ReadBlock1 has to run first: its header supplies
 * the entry counts, the number of file locations for ReadBlock2, and the compression and
 * encryption settings that decide which DLLs the tail holds. It also records where the tail
 * starts, which SkipBlock1Tail and ReadBlock1Tail then use on the same block. Those two share one
 * walk and differ only in whether the parts are kept. The three block-reading steps refuse an
 * unknown data version before parsing anything.
 */
#include "SetupData.h"

#include "util/Error.h"

#include <set>

namespace inno {

namespace {

// Replaces the contents of entries with count records read from the cursor on. If a record fails,
// the exception leaves the ones read so far in the vector.
template <typename Entry>
void ReadEntries(RecordReader &reader, int32_t count, const char *countField, std::vector<Entry> &entries)
{
    // Must come before the reserve: it rejects negative counts, which the cast to size_t would
    // turn into enormous ones, and counts the remaining bytes cannot hold.
    reader.checkCount(count, Entry::MinimumSize, countField);
    entries.clear();
    entries.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        entries.emplace_back().read(reader);
}

void RequireKnown(const DataVersion &version)
{
    if (!IsKnownLayout(version))
        throw FormatError(ErrorKind::Unsupported,
            "setup data version " + version.text() + (version.unicode ? " (u)" : "") + " is not known");
}

// Reads a count followed by that many length-prefixed images. With images null the blobs are still
// read, because the cursor has to pass them to reach the next part.
void ReadImageList(RecordReader &reader, const char *field, std::vector<std::string> *images)
{
    int32_t count = reader.i32(field);
    // 6.6.1 writes -1 for a missing dark-mode list.
    if (count == -1 && reader.version().atLeast(6, 6, 1))
        count = 0;
    // Even an empty image takes the 4 bytes of its length prefix, hence the minimum. A -1 from a
    // version before 6.6.1 is refused here as negative.
    reader.checkCount(count, 4, field);
    for (int32_t i = 0; i < count; ++i) {
        const std::string_view image = reader.blob(field);
        if (images)
            images->emplace_back(image);
    }
}

// Walks the tail in the given shape; `out` (may be null) receives its parts.
void WalkTail(RecordReader &reader, Block1Tail shape, const SetupData &data, SetupTail *out)
{
    const DataVersion &v = reader.version();
    const SetupHeader &h = data.header;
    // Reads one blob whether or not it is wanted, and copies it so that the result does not depend
    // on the block's buffer.
    const auto keep = [&](std::string SetupTail::*member, const char *field) {
        const std::string_view blob = reader.blob(field);
        if (out)
            out->*member = std::string(blob);
    };
    const auto list = [&](std::vector<std::string> SetupTail::*member, const char *field) {
        ReadImageList(reader, field, out ? &(out->*member) : nullptr);
    };
    // No count is stored in this shape, just two blobs in a row; each becomes a list of one, so
    // users of SetupTail see the same form for both shapes.
    if (shape == Block1Tail::SingleImages) {
        const std::string_view image = reader.blob("WizardImage");
        const std::string_view small = reader.blob("WizardSmallImage");
        if (out) {
            out->wizardImages.emplace_back(image);
            out->wizardSmallImages.emplace_back(small);
        }
    } else {
        list(&SetupTail::wizardImages, "WizardImages");
        list(&SetupTail::wizardSmallImages, "WizardSmallImages");
        // The back images sit between the light and the dark lists, and their dark variant comes
        // last, so the two 6.7.0 checks cannot be merged into one.
        if (v.atLeast(6, 7, 0))
            list(&SetupTail::wizardBackImages, "WizardBackImages");
        if (v.atLeast(6, 6, 0)) {
            list(&SetupTail::wizardImagesDark, "WizardImagesDynamicDark");
            list(&SetupTail::wizardSmallImagesDark, "WizardSmallImagesDynamicDark");
        }
        if (v.atLeast(6, 7, 0))
            list(&SetupTail::wizardBackImagesDark, "WizardBackImagesDynamicDark");
    }
    // Nothing in the tail says which DLLs are present. The header alone decides, and the order
    // here is the stored order.
    if (h.compressMethod == CompressMethod::Zip || h.compressMethod == CompressMethod::Bzip)
        keep(&SetupTail::decompressorDll, "DecompressorDLL");
    if (v.below(6, 4, 0, 1) && h.options.has(HeaderOption::EncryptionUsed))
        keep(&SetupTail::decryptionDll, "DecryptionDLL");
    if (v.atLeast(6, 5, 0) && !h.sevenZipLibraryName.empty())
        keep(&SetupTail::sevenZipDll, "SevenZipDLL");
    // Leftover bytes mean the shape was wrong or the data is damaged. WalkBlock1Tail relies on
    // this failure to tell the two shapes apart.
    if (reader.remaining() != 0)
        reader.fail("block 1 tail", std::to_string(reader.remaining()) + " bytes left over");
}

// Settles the shape by version where it can: single images below 5.5.7, lists from 6.0.0. In
// between it tries single images first and falls back to lists, so if neither fits, the error
// reported is the one from the list attempt.
Block1Tail WalkBlock1Tail(std::string_view block, const DataVersion &version, const SetupData &data, SetupTail *out)
{
    RequireKnown(version);
    if (data.tailOffset > block.size())
        ThrowDamaged("block 1 tail", data.tailOffset, "starts past the end of the block");
    const std::string_view tail = block.substr(data.tailOffset);
    // Each attempt gets a new reader at the start of the tail and its own parts, moved to out only
    // on success, so a failed attempt leaves no images behind in the result.
    const auto fits = [&](Block1Tail shape) {
        RecordReader reader(tail, version, data.tailOffset);
        SetupTail parts;
        WalkTail(reader, shape, data, out ? &parts : nullptr);
        if (out)
            *out = std::move(parts);
    };
    if (version.below(5, 5, 7)) {
        fits(Block1Tail::SingleImages);
        return Block1Tail::SingleImages;
    }
    // A list tail read as single images goes wrong quickly: a count of 1 is taken for the length
    // of a one-byte image, and the next length is then read one byte off.
    if (version.below(6, 0, 0)) {
        try {
            fits(Block1Tail::SingleImages);
            return Block1Tail::SingleImages;
        } catch (const FormatError &) {
            // 5.6.0 and 5.6.1 wrote image lists under the same ID.
        }
    }
    fits(Block1Tail::ImageLists);
    return Block1Tail::ImageLists;
}

} // namespace

void ReadBlock1(std::string_view block, const DataVersion &version, SetupData &data)
{
    RequireKnown(version);
    RecordReader reader(block, version);
    SetupHeader &h = data.header;
    // Starts from defaults so that values from an earlier read cannot survive in fields this
    // version does not store.
    h = SetupHeader();
    h.read(reader);

    // The arrays lie back to back without markers, so this order is the file's order and each one
    // must be consumed exactly for the next to start right.
    ReadEntries(reader, h.numLanguageEntries, "NumLanguageEntries", data.languages);
    ReadEntries(reader, h.numCustomMessageEntries, "NumCustomMessageEntries", data.customMessages);
    ReadEntries(reader, h.numPermissionEntries, "NumPermissionEntries", data.permissions);
    ReadEntries(reader, h.numTypeEntries, "NumTypeEntries", data.types);
    ReadEntries(reader, h.numComponentEntries, "NumComponentEntries", data.components);
    ReadEntries(reader, h.numTaskEntries, "NumTaskEntries", data.tasks);
    ReadEntries(reader, h.numDirEntries, "NumDirEntries", data.dirs);
    // Cleared here because ReadEntries, which would do it, is not called for older versions.
    data.issigKeys.clear();
    if (version.atLeast(6, 5, 0))
        ReadEntries(reader, h.numISSigKeyEntries, "NumISSigKeyEntries", data.issigKeys);
    ReadEntries(reader, h.numFileEntries, "NumFileEntries", data.files);
    ReadEntries(reader, h.numIconEntries, "NumIconEntries", data.icons);
    ReadEntries(reader, h.numIniEntries, "NumIniEntries", data.iniEntries);
    ReadEntries(reader, h.numRegistryEntries, "NumRegistryEntries", data.registryEntries);
    ReadEntries(reader, h.numInstallDeleteEntries, "NumInstallDeleteEntries", data.installDeletes);
    ReadEntries(reader, h.numUninstallDeleteEntries, "NumUninstallDeleteEntries", data.uninstallDeletes);
    ReadEntries(reader, h.numRunEntries, "NumRunEntries", data.runs);
    ReadEntries(reader, h.numUninstallRunEntries, "NumUninstallRunEntries", data.uninstallRuns);

    // The reader was created without a base offset, so its position is the offset within the
    // block.
    data.tailOffset = reader.position();
    data.tailSize = reader.remaining();
}

void ReadBlock2(std::string_view block, const DataVersion &version, SetupData &data)
{
    RequireKnown(version);
    RecordReader reader(block, version);
    const int32_t count = data.header.numFileLocationEntries;
    const size_t recordSize = FileLocationEntry::RecordSize(version);
    reader.checkCount(count, recordSize, "NumFileLocationEntries");
    // checkCount allows spare bytes, this does not: 3 records of 80 bytes pass the first test in a
    // block of 241, but 240 is not 241. The product cannot overflow once the count is known to
    // fit.
    if (size_t(count) * recordSize != block.size())
        reader.fail("NumFileLocationEntries",
            std::to_string(count) + " records of " + std::to_string(recordSize) + " bytes do not fill the "
                + std::to_string(block.size()) + " bytes of block 2");
    data.locations.clear();
    data.locations.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        data.locations.emplace_back().read(reader);
}

// A chunk is identified by its first slice and its offset there; the second location with the same
// pair proves that it is shared. Without locations, as before ReadBlock2, the answer is false.
bool IsSolid(const SetupData &data)
{
    std::set<std::pair<int32_t, int64_t>> chunks;
    for (const FileLocationEntry &l : data.locations) {
        if (!chunks.insert({ l.firstSlice, l.startOffset }).second)
            return true;
    }
    return false;
}

Block1Tail SkipBlock1Tail(std::string_view block, const DataVersion &version, const SetupData &data)
{
    return WalkBlock1Tail(block, version, data, nullptr);
}

Block1Tail ReadBlock1Tail(std::string_view block, const DataVersion &version, SetupData &data)
{
    // Emptied first, so after a failed walk the tail holds nothing rather than the parts of an
    // earlier block.
    data.tail = SetupTail();
    return WalkBlock1Tail(block, version, data, &data.tail);
}

} // namespace inno
