/*
 * Reads one delete entry, seven strings before the fixed-size fields, in stored order, and names
 * its type.
 */
#include "DeleteEntry.h"

#include <iterator>

namespace inno {

namespace {

// In the order of the DeleteType enumerators.
constexpr const char *DeleteTypeNames[] = { "dfFiles", "dfFilesAndOrSubdirs", "dfDirIfEmpty" };

} // namespace

const char *Name(DeleteType value)
{
    return NameIn(DeleteTypeNames, value);
}

void DeleteEntry::read(RecordReader &r)
{
    name = r.string("Name");
    components = r.string("Components");
    tasks = r.string("Tasks");
    languages = r.string("Languages");
    check = r.string("Check");
    afterInstall = r.string("AfterInstall");
    beforeInstall = r.string("BeforeInstall");

    minVersion = r.windowsVersion("MinVersion");
    onlyBelowVersion = r.windowsVersion("OnlyBelowVersion");
    // The size of the name table, 3, is passed as the number of values, so a new type needs its
    // name there too.
    deleteType = ReadEnum<DeleteType>(r, std::size(DeleteTypeNames), "DeleteType");
}

} // namespace inno
