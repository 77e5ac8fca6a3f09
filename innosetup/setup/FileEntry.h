// TSetupFileEntry: one [Files] entry. Its data lives in the file location
// entry at LocationEntry (block 2); several entries may share one.
#pragma once

#include "setup/Fields.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace inno {

enum class FileOption {
    ConfirmOverwrite,
    UninsNeverUninstall,
    RestartReplace,
    DeleteAfterInstall,
    RegisterServer,
    RegisterTypeLib,
    SharedFile,
    CompareTimeStamp,
    FontIsntTrueType,
    SkipIfSourceDoesntExist,
    OverwriteReadOnly,
    OverwriteSameVersion,
    CustomDestName,
    OnlyIfDestFileExists,
    NoRegError,
    UninsRestartDelete,
    OnlyIfDoesntExist,
    IgnoreVersion,
    PromptIfOlder,
    DontCopy,
    UninsRemoveReadOnly,
    RecurseSubDirsExternal,
    ReplaceSameVersionIfContentsDiffer,
    DontVerifyChecksum,
    UninsNoSharedFilePrompt,
    CreateAllSubDirs,
    Bit32, // up to 6.7.x; Bitness from 7.0.0.3
    Bit64,
    ExternalSizePreset,
    SetNTFSCompression,
    UnsetNTFSCompression,
    GacInstall,
    Download, // 6.5.0+
    ExtractArchive
};
const char *Name(FileOption flag); // "foConfirmOverwrite", "fo32Bit"

enum class FileType : uint8_t { UserFile, UninstExe };
const char *Name(FileType value); // "ftUninstExe"

enum class FileVerification : uint8_t { None, Hash, ISSig };
const char *Name(FileVerification value); // "fvHash"

struct FileEntry {
    std::string sourceFilename; // for external files the path on the target machine
    std::string destName; // full destination with constants: "{app}\docs\a.txt"
    std::string installFontName;
    std::string strongAssemblyName;
    std::string components;
    std::string tasks;
    std::string languages;
    std::string check;
    std::string afterInstall;
    std::string beforeInstall;
    std::string excludes; // 6.5.0+
    std::string downloadISSigSource; // 6.5.0+
    std::string downloadUserName; // 6.5.0+
    std::string downloadPassword; // 6.5.0+
    std::string extractArchivePassword; // 6.5.0+
    std::string issigAllowedKeys; // 6.5.0+, AnsiString Verification.ISSigAllowedKeys

    std::array<uint8_t, 32> verificationHash {}; // 6.5.0+, SHA-256
    FileVerification verificationType = FileVerification::None; // 6.5.0+
    WindowsVersion minVersion;
    WindowsVersion onlyBelowVersion;
    int32_t locationEntry = -1; // -1: no data in the installer (external, uninstaller)
    int32_t attribs = 0;
    int64_t externalSize = 0;
    int16_t permissionsEntry = -1;
    Bitness bitness = Bitness::InstallDefault; // 7.0.0.3+
    FlagSet<FileOption> options;
    FileType fileType = FileType::UserFile;

    static constexpr size_t MinimumSize = 10 * 4 + 43;
    void read(RecordReader &reader);
};

} // namespace inno
