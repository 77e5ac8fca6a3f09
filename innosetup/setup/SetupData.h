// Everything setup-0 describes: block 1 (the header and the entry arrays)
// and block 2 (the file locations), read from their decoded bytes; and the
// loader's version resource beside them.
#pragma once

#include "setup/ComponentEntry.h"
#include "setup/CustomMessageEntry.h"
#include "setup/DeleteEntry.h"
#include "setup/DirEntry.h"
#include "setup/FileEntry.h"
#include "setup/FileLocationEntry.h"
#include "setup/Header.h"
#include "setup/ISSigKeyEntry.h"
#include "setup/IconEntry.h"
#include "setup/IniEntry.h"
#include "setup/LanguageEntry.h"
#include "setup/PermissionEntry.h"
#include "setup/RegistryEntry.h"
#include "setup/RunEntry.h"
#include "setup/TaskEntry.h"
#include "setup/TypeEntry.h"
#include "version/DataVersion.h"

#include "base/VersionResource.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace inno {

// Block 1's tail: the wizard images (BMP files as the compiler stored them)
// and the helper DLLs setup extracts before it can read the file data.
struct SetupTail {
    std::vector<std::string> wizardImages;
    std::vector<std::string> wizardSmallImages;
    std::vector<std::string> wizardBackImages; // 6.7.0+
    std::vector<std::string> wizardImagesDark; // 6.6.0+
    std::vector<std::string> wizardSmallImagesDark; // 6.6.0+
    std::vector<std::string> wizardBackImagesDark; // 6.7.0+
    std::string decompressorDll; // zip or bzip compression
    std::string decryptionDll; // ARC4 encryption, up to 6.3.x
    std::string sevenZipDll; // 6.5.0+, SevenZipLibraryName
};

struct SetupData {
    SetupHeader header;
    std::vector<LanguageEntry> languages;
    std::vector<CustomMessageEntry> customMessages;
    std::vector<PermissionEntry> permissions;
    std::vector<TypeEntry> types;
    std::vector<ComponentEntry> components;
    std::vector<TaskEntry> tasks;
    std::vector<DirEntry> dirs;
    std::vector<ISSigKeyEntry> issigKeys; // 6.5.0+
    std::vector<FileEntry> files;
    std::vector<IconEntry> icons;
    std::vector<IniEntry> iniEntries;
    std::vector<RegistryEntry> registryEntries;
    std::vector<DeleteEntry> installDeletes;
    std::vector<DeleteEntry> uninstallDeletes;
    std::vector<RunEntry> runs;
    std::vector<RunEntry> uninstallRuns;
    std::vector<FileLocationEntry> locations; // block 2

    // Where block 1's tail (wizard images, helper DLLs) lies in the block.
    size_t tailOffset = 0;
    size_t tailSize = 0;
    SetupTail tail; // filled by ReadBlock1Tail

    // Not in setup-0: the setup loader's version resource, where the
    // compiler puts the VersionInfo* directives (Installer, with readTail).
    std::optional<VersionResource> setupVersionInfo;
};

// Solid compression: some chunk holds more than one file.
bool IsSolid(const SetupData &data);

// Reads the header and every entry array of decoded block 1 into `data`
// (leaving `locations` alone) and records where the tail begins. Throws
// FormatError: Unsupported for an ID we do not know, Damaged otherwise.
void ReadBlock1(std::string_view decodedBlock, const DataVersion &version, SetupData &data);

// Reads the header's NumFileLocationEntries records from decoded block 2,
// which they must fill exactly.
void ReadBlock2(std::string_view decodedBlock, const DataVersion &version, SetupData &data);

// The shapes block 1's tail takes. Installers with ID 5.5.7 come in both:
// 5.5.7 – 5.5.9 wrote single images, 5.6.0 and 5.6.1 image lists.
enum class Block1Tail { SingleImages, ImageLists };

// Walks the tail that ReadBlock1 left (images, then the decompressor,
// decryption and 7-Zip DLLs the header asks for) and tells which shape
// consumes it exactly; throws FormatError when none does.
Block1Tail SkipBlock1Tail(std::string_view decodedBlock, const DataVersion &version, const SetupData &data);
// The same walk, keeping what it passes in data.tail.
Block1Tail ReadBlock1Tail(std::string_view decodedBlock, const DataVersion &version, SetupData &data);

} // namespace inno
