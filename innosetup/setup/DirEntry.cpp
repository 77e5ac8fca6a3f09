/*
 * Reads one directory record, strings first, then the fixed-size fields, and names its options.
 * The calls in read must keep the stored order.
 */
#include "DirEntry.h"

namespace inno {

namespace {

using DO = DirOption;

constexpr const char *DirOptionNames[] = { "doUninsNeverUninstall", "doDeleteAfterInstall",
    "doUninsAlwaysUninstall", "doSetNTFSCompression", "doUnsetNTFSCompression" };
// Same order as the names above; a new option belongs in both arrays.
constexpr DO DirOptions[] = { DO::UninsNeverUninstall, DO::DeleteAfterInstall, DO::UninsAlwaysUninstall,
    DO::SetNTFSCompression, DO::UnsetNTFSCompression };

} // namespace

const char *Name(DirOption flag)
{
    return NameIn(DirOptionNames, flag);
}

void DirEntry::read(RecordReader &r)
{
    dirName = r.string("DirName");
    components = r.string("Components");
    tasks = r.string("Tasks");
    languages = r.string("Languages");
    check = r.string("Check");
    afterInstall = r.string("AfterInstall");
    beforeInstall = r.string("BeforeInstall");

    attribs = r.i32("Attribs");
    minVersion = r.windowsVersion("MinVersion");
    onlyBelowVersion = r.windowsVersion("OnlyBelowVersion");
    // Read as 16 unsigned bits and then made signed, so a stored 0xFFFF becomes -1.
    permissionsEntry = int16_t(r.u16("PermissionsEntry"));
    options = ReadSet(r, Layout(DirOptions), "Options");
}

} // namespace inno
