// TSetupRegistryEntry: one [Registry] entry.
#pragma once

#include "setup/Fields.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace inno {

// These numbers live in memory only: the layout arrays map stored bits to them, so flags dropped
// by a later format can stay here. The order must match the name table.
enum class RegistryOption {
    CreateValueIfDoesntExist,
    UninsDeleteValue,
    UninsClearValue,
    UninsDeleteEntireKey,
    UninsDeleteEntireKeyIfEmpty,
    PreserveStringType,
    DeleteKey,
    DeleteValue,
    NoError,
    DontCreateKey,
    Bit32, // up to 6.7.x; Bitness from 7.0.0.3
    Bit64
};
const char *Name(RegistryOption flag); // "roUninsDeleteValue", "ro32Bit"

// The enumerators equal the stored byte, so their order is fixed by the format: 3 is DWord.
enum class RegistryValueType : uint8_t { None, String, ExpandString, DWord, Binary, MultiString, QWord };
const char *Name(RegistryValueType value); // "rtDWord"

struct RegistryEntry {
    std::string subkey;
    std::string valueName;
    std::string valueData;
    std::string components;
    std::string tasks;
    std::string languages;
    std::string check;
    std::string afterInstall;
    std::string beforeInstall;

    WindowsVersion minVersion;
    WindowsVersion onlyBelowVersion;
    uint32_t rootKey = 0; // the HKEY constant: 0x80000001 = HKEY_CURRENT_USER
    int16_t permissionsEntry = -1;
    RegistryValueType type = RegistryValueType::None;
    Bitness bitness = Bitness::InstallDefault; // 7.0.0.3+
    FlagSet<RegistryOption> options;

    // Nine length prefixes (36) plus two version bounds of 10 bytes, root key 4, permissions 2,
    // type 1 and options 2 give 65. Bitness is not counted because older records lack it.
    static constexpr size_t MinimumSize = 9 * 4 + 29;
    void read(RecordReader &reader);
};

} // namespace inno
