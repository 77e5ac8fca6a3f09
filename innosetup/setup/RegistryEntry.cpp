/*
 * Reads one registry record: nine strings, then the packed numbers, with the data version deciding
 * whether a bitness field is present and which flags the options set holds. The fields carry no
 * tags, so the read order is the format itself and one misplaced read shifts everything after it.
 */
#include "RegistryEntry.h"

#include <iterator>

namespace inno {

namespace {

using RO = RegistryOption;

constexpr const char *RegistryOptionNames[] = { "roCreateValueIfDoesntExist", "roUninsDeleteValue",
    "roUninsClearValue", "roUninsDeleteEntireKey", "roUninsDeleteEntireKeyIfEmpty", "roPreserveStringType",
    "roDeleteKey", "roDeleteValue", "roNoError", "roDontCreateKey", "ro32Bit", "ro64Bit" };
// Kept in the order of RegistryValueType; its size also tells ReadEnum how many values are valid,
// so a new type needs its name here.
constexpr const char *ValueTypeNames[]
    = { "rtNone", "rtString", "rtExpandString", "rtDWord", "rtBinary", "rtMultiString", "rtQWord" };

// The place in the array is the bit number in the file: RO::DeleteKey at index 6 is bit 6, mask
// 0x40.
constexpr RO OptionsV5_4_2[] = { RO::CreateValueIfDoesntExist, RO::UninsDeleteValue, RO::UninsClearValue,
    RO::UninsDeleteEntireKey, RO::UninsDeleteEntireKeyIfEmpty, RO::PreserveStringType, RO::DeleteKey,
    RO::DeleteValue, RO::NoError, RO::DontCreateKey, RO::Bit32, RO::Bit64 };
// 7.0.0.3: without ro32Bit/ro64Bit, still 2 bytes.
constexpr RO OptionsV7_0_0_3[] = { RO::CreateValueIfDoesntExist, RO::UninsDeleteValue, RO::UninsClearValue,
    RO::UninsDeleteEntireKey, RO::UninsDeleteEntireKeyIfEmpty, RO::PreserveStringType, RO::DeleteKey,
    RO::DeleteValue, RO::NoError, RO::DontCreateKey };

} // namespace

const char *Name(RegistryOption flag)
{
    return NameIn(RegistryOptionNames, flag);
}
const char *Name(RegistryValueType value)
{
    return NameIn(ValueTypeNames, value);
}

void RegistryEntry::read(RecordReader &r)
{
    const bool v7 = r.version().atLeast(7, 0, 0, 3);

    subkey = r.string("Subkey");
    valueName = r.string("ValueName");
    valueData = r.string("ValueData");
    components = r.string("Components");
    tasks = r.string("Tasks");
    languages = r.string("Languages");
    check = r.string("Check");
    afterInstall = r.string("AfterInstall");
    beforeInstall = r.string("BeforeInstall");

    minVersion = r.windowsVersion("MinVersion");
    onlyBelowVersion = r.windowsVersion("OnlyBelowVersion");
    rootKey = r.u32("RootKey");
    // A stored 65535 becomes -1, the value the field also has by default.
    permissionsEntry = int16_t(r.u16("PermissionsEntry"));
    type = ReadEnum<RegistryValueType>(r, std::size(ValueTypeNames), "Typ");
    // Earlier records have no such field, so bitness keeps its default there and the ro32Bit and
    // ro64Bit flags carry the choice.
    if (v7)
        bitness = ReadBitness(r);
    options = ReadSet(r, v7 ? PaddedLayout(OptionsV7_0_0_3, 2) : Layout(OptionsV5_4_2), "Options");
}

} // namespace inno
