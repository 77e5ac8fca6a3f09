/*
 * Decodes one INI record: ten strings, two Windows version bounds and an option set, read in
 * stored order with no dependence on the data version here.
 */
#include "IniEntry.h"

namespace inno {

namespace {

using IO = IniOption;

constexpr const char *IniOptionNames[] = { "ioCreateKeyIfDoesntExist", "ioUninsDeleteEntry",
    "ioUninsDeleteEntireSection", "ioUninsDeleteSectionIfEmpty", "ioHasValue" };
// Position is the stored bit, so HasValue is bit 4. It happens to equal the enum order, but this
// array defines the format while IniOptionNames follows the enum.
constexpr IO IniOptions[] = { IO::CreateKeyIfDoesntExist, IO::UninsDeleteEntry, IO::UninsDeleteEntireSection,
    IO::UninsDeleteSectionIfEmpty, IO::HasValue };

} // namespace

const char *Name(IniOption flag)
{
    return NameIn(IniOptionNames, flag);
}

void IniEntry::read(RecordReader &r)
{
    filename = r.string("Filename");
    section = r.string("Section");
    entry = r.string("Entry");
    value = r.string("Value");
    components = r.string("Components");
    tasks = r.string("Tasks");
    languages = r.string("Languages");
    check = r.string("Check");
    afterInstall = r.string("AfterInstall");
    beforeInstall = r.string("BeforeInstall");

    minVersion = r.windowsVersion("MinVersion");
    onlyBelowVersion = r.windowsVersion("OnlyBelowVersion");
    options = ReadSet(r, Layout(IniOptions), "Options");
}

} // namespace inno
