/*
 * Decodes one file entry from a setup record and gives the names of its option flags and enums.
 * FileEntry::read takes the fields in stored order, and the reader's data version decides which of
 * them exist. The option bits moved between versions, so OptionsLayout picks the table that
 * ReadSet uses to turn stored bits into FileOption values. Fields that a version doesn't store
 * keep the value they had before the call.
 */
#include "FileEntry.h"

#include <iterator>

namespace inno {

namespace {

using FO = FileOption;

// Indexed by FileOption ordinal, so the order must follow the enum and not one of the stored
// layouts below.
constexpr const char *FileOptionNames[] = { "foConfirmOverwrite", "foUninsNeverUninstall", "foRestartReplace",
    "foDeleteAfterInstall", "foRegisterServer", "foRegisterTypeLib", "foSharedFile", "foCompareTimeStamp",
    "foFontIsntTrueType", "foSkipIfSourceDoesntExist", "foOverwriteReadOnly", "foOverwriteSameVersion",
    "foCustomDestName", "foOnlyIfDestFileExists", "foNoRegError", "foUninsRestartDelete",
    "foOnlyIfDoesntExist", "foIgnoreVersion", "foPromptIfOlder", "foDontCopy", "foUninsRemoveReadOnly",
    "foRecurseSubDirsExternal", "foReplaceSameVersionIfContentsDiffer", "foDontVerifyChecksum",
    "foUninsNoSharedFilePrompt", "foCreateAllSubDirs", "fo32Bit", "fo64Bit", "foExternalSizePreset",
    "foSetNTFSCompression", "foUnsetNTFSCompression", "foGacInstall", "foDownload", "foExtractArchive" };
// Catches a flag added to only one of the enum and the table. Two swapped names would still
// compile.
static_assert(std::size(FileOptionNames) == size_t(FO::ExtractArchive) + 1);
// The sizes of this table and the next are also the limits read() passes to ReadEnum, so a value
// without a name here is rejected as damage.
constexpr const char *FileTypeNames[] = { "ftUserFile", "ftUninstExe" };
constexpr const char *FileVerificationNames[] = { "fvNone", "fvHash", "fvISSig" };

// Up to 6.4.3: 32 flags in 4 bytes.
constexpr FO OptionsV5_4_2[] = { FO::ConfirmOverwrite, FO::UninsNeverUninstall, FO::RestartReplace,
    FO::DeleteAfterInstall, FO::RegisterServer, FO::RegisterTypeLib, FO::SharedFile, FO::CompareTimeStamp,
    FO::FontIsntTrueType, FO::SkipIfSourceDoesntExist, FO::OverwriteReadOnly, FO::OverwriteSameVersion,
    FO::CustomDestName, FO::OnlyIfDestFileExists, FO::NoRegError, FO::UninsRestartDelete,
    FO::OnlyIfDoesntExist, FO::IgnoreVersion, FO::PromptIfOlder, FO::DontCopy, FO::UninsRemoveReadOnly,
    FO::RecurseSubDirsExternal, FO::ReplaceSameVersionIfContentsDiffer, FO::DontVerifyChecksum,
    FO::UninsNoSharedFilePrompt, FO::CreateAllSubDirs, FO::Bit32, FO::Bit64, FO::ExternalSizePreset,
    FO::SetNTFSCompression, FO::UnsetNTFSCompression, FO::GacInstall };
// 6.5.0 – 6.7.x: + Download, ExtractArchive (5 bytes; 8 from 6.7.0).
constexpr FO OptionsV6_5_0[] = { FO::ConfirmOverwrite, FO::UninsNeverUninstall, FO::RestartReplace,
    FO::DeleteAfterInstall, FO::RegisterServer, FO::RegisterTypeLib, FO::SharedFile, FO::CompareTimeStamp,
    FO::FontIsntTrueType, FO::SkipIfSourceDoesntExist, FO::OverwriteReadOnly, FO::OverwriteSameVersion,
    FO::CustomDestName, FO::OnlyIfDestFileExists, FO::NoRegError, FO::UninsRestartDelete,
    FO::OnlyIfDoesntExist, FO::IgnoreVersion, FO::PromptIfOlder, FO::DontCopy, FO::UninsRemoveReadOnly,
    FO::RecurseSubDirsExternal, FO::ReplaceSameVersionIfContentsDiffer, FO::DontVerifyChecksum,
    FO::UninsNoSharedFilePrompt, FO::CreateAllSubDirs, FO::Bit32, FO::Bit64, FO::ExternalSizePreset,
    FO::SetNTFSCompression, FO::UnsetNTFSCompression, FO::GacInstall, FO::Download, FO::ExtractArchive };
// 7.0.0.3: fo32Bit/fo64Bit gave way to the Bitness byte, later bits move down by 2.
constexpr FO OptionsV7_0_0_3[] = { FO::ConfirmOverwrite, FO::UninsNeverUninstall, FO::RestartReplace,
    FO::DeleteAfterInstall, FO::RegisterServer, FO::RegisterTypeLib, FO::SharedFile, FO::CompareTimeStamp,
    FO::FontIsntTrueType, FO::SkipIfSourceDoesntExist, FO::OverwriteReadOnly, FO::OverwriteSameVersion,
    FO::CustomDestName, FO::OnlyIfDestFileExists, FO::NoRegError, FO::UninsRestartDelete,
    FO::OnlyIfDoesntExist, FO::IgnoreVersion, FO::PromptIfOlder, FO::DontCopy, FO::UninsRemoveReadOnly,
    FO::RecurseSubDirsExternal, FO::ReplaceSameVersionIfContentsDiffer, FO::DontVerifyChecksum,
    FO::UninsNoSharedFilePrompt, FO::CreateAllSubDirs, FO::ExternalSizePreset, FO::SetNTFSCompression,
    FO::UnsetNTFSCompression, FO::GacInstall, FO::Download, FO::ExtractArchive };

// Tests run from oldest to newest, so each one only needs an upper bound. The table fixes both the
// meaning of the bits and the bytes consumed: 32 flags take 4 bytes and 34 take 5.
SetLayout<FO> OptionsLayout(const DataVersion &v)
{
    if (v.below(6, 5, 0))
        return Layout(OptionsV5_4_2);
    if (v.below(6, 7, 0))
        return Layout(OptionsV6_5_0);
    // 6.7.0 pads the set to 8 bytes with a dummy flag at ordinal 56.
    if (v.below(7, 0, 0, 3))
        return PaddedLayout(OptionsV6_5_0, 8);
    // The size must be given here too: this table has 32 flags, for which Layout would consume 4
    // bytes and leave FileType to be read from the middle of the set. ExternalSizePreset is bit 26
    // here but bit 28 in the older tables.
    return PaddedLayout(OptionsV7_0_0_3, 8);
}

} // namespace

const char *Name(FileOption flag)
{
    return NameIn(FileOptionNames, flag);
}
const char *Name(FileType value)
{
    return NameIn(FileTypeNames, value);
}
const char *Name(FileVerification value)
{
    return NameIn(FileVerificationNames, value);
}

// Each call moves the reader on, so the statements can't be reordered, even where the fields look
// unrelated.
void FileEntry::read(RecordReader &r)
{
    const DataVersion &v = r.version();
    const bool v6_5 = v.atLeast(6, 5, 0);

    sourceFilename = r.string("SourceFilename");
    destName = r.string("DestName");
    installFontName = r.string("InstallFontName");
    strongAssemblyName = r.string("StrongAssemblyName");
    components = r.string("Components");
    tasks = r.string("Tasks");
    languages = r.string("Languages");
    check = r.string("Check");
    afterInstall = r.string("AfterInstall");
    beforeInstall = r.string("BeforeInstall");
    // The added strings follow the older ones, while the hash and its type open the fixed-size
    // part, ahead of MinVersion. Before 6.5.0 the record goes straight from BeforeInstall to
    // MinVersion.
    if (v6_5) {
        excludes = r.string("Excludes");
        downloadISSigSource = r.string("DownloadISSigSource");
        downloadUserName = r.string("DownloadUserName");
        downloadPassword = r.string("DownloadPassword");
        extractArchivePassword = r.string("ExtractArchivePassword");
        issigAllowedKeys = r.ansiString("Verification.ISSigAllowedKeys");

        verificationHash = ReadBytes<32>(r, "Verification.Hash");
        verificationType
            = ReadEnum<FileVerification>(r, std::size(FileVerificationNames), "Verification.Typ");
    }
    minVersion = r.windowsVersion("MinVersion");
    onlyBelowVersion = r.windowsVersion("OnlyBelowVersion");
    locationEntry = r.i32("LocationEntry");
    attribs = r.i32("Attribs");
    externalSize = r.i64("ExternalSize");
    // Read as unsigned, then narrowed to signed, so a stored 0xFFFF becomes -1, the same value as
    // the field's default.
    permissionsEntry = int16_t(r.u16("PermissionsEntry"));
    // This byte sits between PermissionsEntry and Options. Its version test must match the one in
    // OptionsLayout that drops Bit32 and Bit64, or a version would have both forms or neither.
    if (v.atLeast(7, 0, 0, 3))
        bitness = ReadBitness(r);
    options = ReadSet(r, OptionsLayout(v), "Options");
    fileType = ReadEnum<FileType>(r, std::size(FileTypeNames), "FileType");
}

} // namespace inno
