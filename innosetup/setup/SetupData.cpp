#include "SetupData.h"

#include "util/Error.h"

namespace inno {

namespace {

template <typename Entry>
void ReadEntries(RecordReader &reader, int32_t count, const char *countField, std::vector<Entry> &entries)
{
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

void SkipImageList(RecordReader &reader, const char *field)
{
    int32_t count = reader.i32(field);
    // 6.6.1 writes -1 for a missing dark-mode list.
    if (count == -1 && reader.version().atLeast(6, 6, 1))
        count = 0;
    reader.checkCount(count, 4, field);
    for (int32_t i = 0; i < count; ++i)
        reader.blob(field);
}

void SkipTail(RecordReader &reader, Block1Tail shape, const SetupData &data)
{
    const DataVersion &v = reader.version();
    const SetupHeader &h = data.header;
    if (shape == Block1Tail::SingleImages) {
        reader.blob("WizardImage");
        reader.blob("WizardSmallImage");
    } else {
        SkipImageList(reader, "WizardImages");
        SkipImageList(reader, "WizardSmallImages");
        if (v.atLeast(6, 7, 0))
            SkipImageList(reader, "WizardBackImages");
        if (v.atLeast(6, 6, 0)) {
            SkipImageList(reader, "WizardImagesDynamicDark");
            SkipImageList(reader, "WizardSmallImagesDynamicDark");
        }
        if (v.atLeast(6, 7, 0))
            SkipImageList(reader, "WizardBackImagesDynamicDark");
    }
    if (h.compressMethod == CompressMethod::Zip || h.compressMethod == CompressMethod::Bzip)
        reader.blob("DecompressorDLL");
    if (v.below(6, 4, 0, 1) && h.options.has(HeaderOption::EncryptionUsed))
        reader.blob("DecryptionDLL");
    if (v.atLeast(6, 5, 0) && !h.sevenZipLibraryName.empty())
        reader.blob("SevenZipDLL");
    if (reader.remaining() != 0)
        reader.fail("block 1 tail", std::to_string(reader.remaining()) + " bytes left over");
}

} // namespace

void ReadBlock1(std::string_view block, const DataVersion &version, SetupData &data)
{
    RequireKnown(version);
    RecordReader reader(block, version);
    SetupHeader &h = data.header;
    h = SetupHeader();
    h.read(reader);

    ReadEntries(reader, h.numLanguageEntries, "NumLanguageEntries", data.languages);
    ReadEntries(reader, h.numCustomMessageEntries, "NumCustomMessageEntries", data.customMessages);
    ReadEntries(reader, h.numPermissionEntries, "NumPermissionEntries", data.permissions);
    ReadEntries(reader, h.numTypeEntries, "NumTypeEntries", data.types);
    ReadEntries(reader, h.numComponentEntries, "NumComponentEntries", data.components);
    ReadEntries(reader, h.numTaskEntries, "NumTaskEntries", data.tasks);
    ReadEntries(reader, h.numDirEntries, "NumDirEntries", data.dirs);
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
    if (size_t(count) * recordSize != block.size())
        reader.fail("NumFileLocationEntries",
            std::to_string(count) + " records of " + std::to_string(recordSize) + " bytes do not fill the "
                + std::to_string(block.size()) + " bytes of block 2");
    data.locations.clear();
    data.locations.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        data.locations.emplace_back().read(reader);
}

Block1Tail SkipBlock1Tail(std::string_view block, const DataVersion &version, const SetupData &data)
{
    RequireKnown(version);
    if (data.tailOffset > block.size())
        ThrowDamaged("block 1 tail", data.tailOffset, "starts past the end of the block");
    const std::string_view tail = block.substr(data.tailOffset);
    const auto fits = [&](Block1Tail shape) {
        RecordReader reader(tail, version, data.tailOffset);
        SkipTail(reader, shape, data);
    };
    if (version.below(5, 5, 7)) {
        fits(Block1Tail::SingleImages);
        return Block1Tail::SingleImages;
    }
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

} // namespace inno
