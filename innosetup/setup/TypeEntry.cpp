/*
 * Reads one setup type record: four strings, two version bounds, the options set, the type and the
 * size. The layout is the same for every data version.
 */
#include "TypeEntry.h"

#include <iterator>

namespace inno {

namespace {

constexpr const char *TypeOptionNames[] = { "toIsCustom" };
constexpr const char *SetupTypeNames[] = { "ttUser", "ttDefaultFull", "ttDefaultCompact", "ttDefaultCustom" };
constexpr TypeOption TypeOptions[] = { TypeOption::IsCustom };

} // namespace

const char *Name(TypeOption flag)
{
    return NameIn(TypeOptionNames, flag);
}
const char *Name(SetupType value)
{
    return NameIn(SetupTypeNames, value);
}

void TypeEntry::read(RecordReader &r)
{
    name = r.string("Name");
    description = r.string("Description");
    languages = r.string("Languages");
    // Only the field name used in error messages depends on the version; the string is read the
    // same way.
    check = r.string(r.version().atLeast(6, 5, 0) ? "CheckOnce" : "Check");

    minVersion = r.windowsVersion("MinVersion");
    onlyBelowVersion = r.windowsVersion("OnlyBelowVersion");
    // The options come before the type here, the reverse of the registry record.
    options = ReadSet(r, Layout(TypeOptions), "Options");
    type = ReadEnum<SetupType>(r, std::size(SetupTypeNames), "Typ");
    size = r.i64("Size");
}

} // namespace inno
