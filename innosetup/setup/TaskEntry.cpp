/*
 * Reads one task record, six strings and then the packed fields. The flags have one layout for all
 * data versions; only the width of the level changes.
 */
#include "TaskEntry.h"

namespace inno {

namespace {

using TO = TaskOption;

constexpr const char *TaskOptionNames[]
    = { "toExclusive", "toUnchecked", "toRestart", "toCheckedOnce", "toDontInheritCheck" };
// The index is the stored bit: CheckedOnce is bit 3, mask 0x08.
constexpr TO TaskOptions[]
    = { TO::Exclusive, TO::Unchecked, TO::Restart, TO::CheckedOnce, TO::DontInheritCheck };

} // namespace

const char *Name(TaskOption flag)
{
    return NameIn(TaskOptionNames, flag);
}

void TaskEntry::read(RecordReader &r)
{
    name = r.string("Name");
    description = r.string("Description");
    groupDescription = r.string("GroupDescription");
    components = r.string("Components");
    languages = r.string("Languages");
    check = r.string("Check");

    // The widths differ by three bytes, so using the wrong one would shift Used and everything
    // after it.
    level = r.version().atLeast(6, 7, 0) ? r.u8("Level") : r.i32("Level");
    used = ReadBoolean(r, "Used");
    minVersion = r.windowsVersion("MinVersion");
    onlyBelowVersion = r.windowsVersion("OnlyBelowVersion");
    options = ReadSet(r, Layout(TaskOptions), "Options");
}

} // namespace inno
