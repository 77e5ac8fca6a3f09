/*
 * Reads one [Components] record and names its options. The reader is given labels, not offsets, so
 * the calls in read must keep the stored order.
 */
#include "ComponentEntry.h"

namespace inno {

namespace {

using CO = ComponentOption;

// Keep this in step with the enumerators and with ComponentOptions below.
constexpr const char *ComponentOptionNames[]
    = { "coFixed", "coRestart", "coDisableNoUninstallWarning", "coExclusive", "coDontInheritCheck" };
constexpr CO ComponentOptions[]
    = { CO::Fixed, CO::Restart, CO::DisableNoUninstallWarning, CO::Exclusive, CO::DontInheritCheck };

} // namespace

const char *Name(ComponentOption flag)
{
    return NameIn(ComponentOptionNames, flag);
}

void ComponentEntry::read(RecordReader &r)
{
    const DataVersion &v = r.version();

    name = r.string("Name");
    description = r.string("Description");
    types = r.string("Types");
    languages = r.string("Languages");
    // Only the label changes with the version; a string is read either way.
    check = r.string(v.atLeast(6, 5, 0) ? "CheckOnce" : "Check");

    extraDiskSpaceRequired = r.i64("ExtraDiskSpaceRequired");
    // One byte from 6.7.0, four before; the wrong width would shift every later field.
    level = v.atLeast(6, 7, 0) ? r.u8("Level") : r.i32("Level");
    used = ReadBoolean(r, "Used");
    minVersion = r.windowsVersion("MinVersion");
    onlyBelowVersion = r.windowsVersion("OnlyBelowVersion");
    options = ReadSet(r, Layout(ComponentOptions), "Options");
    size = r.i64("Size");
}

} // namespace inno
