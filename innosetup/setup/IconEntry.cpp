/*
 * Decodes one shortcut record, each read starting where the last one ended, so the order of the
 * calls is the file format. The reader's data version decides whether the 16-byte class identifier
 * is present and which table OptionsLayout hands to ReadSet. Those tables map stored bit positions
 * to IconOption values, and the Name functions turn values into text through arrays kept in enum
 * order.
 */
#include "IconEntry.h"

#include <iterator>

namespace inno {

namespace {

using IO = IconOption;

// Looked up by enumerator, so the order must match IconOption and not any version's bit layout.
constexpr const char *IconOptionNames[]
    = { "ioUninsNeverUninstall", "ioCreateOnlyIfFileExists", "ioUseAppPaths", "ioFolderShortcut",
          "ioExcludeFromShowInNewInstall", "ioPreventPinning", "ioHasAppUserModelToastActivatorCLSID" };
constexpr const char *CloseOnExitNames[] = { "icNoSetting", "icYes", "icNo" };

constexpr IO OptionsV5_4_2[] = { IO::UninsNeverUninstall, IO::CreateOnlyIfFileExists, IO::UseAppPaths,
    IO::FolderShortcut, IO::ExcludeFromShowInNewInstall };
constexpr IO OptionsV5_5_0[] = { IO::UninsNeverUninstall, IO::CreateOnlyIfFileExists, IO::UseAppPaths,
    IO::FolderShortcut, IO::ExcludeFromShowInNewInstall, IO::PreventPinning };
constexpr IO OptionsV6_1_0[]
    = { IO::UninsNeverUninstall, IO::CreateOnlyIfFileExists, IO::UseAppPaths, IO::FolderShortcut,
          IO::ExcludeFromShowInNewInstall, IO::PreventPinning, IO::HasAppUserModelToastActivatorCLSID };
// 6.3.0 removed ioFolderShortcut; the later bits move down by one.
constexpr IO OptionsV6_3_0[] = { IO::UninsNeverUninstall, IO::CreateOnlyIfFileExists, IO::UseAppPaths,
    IO::ExcludeFromShowInNewInstall, IO::PreventPinning, IO::HasAppUserModelToastActivatorCLSID };

// The tests run from oldest to newest and the first match wins: 6.0.0 is not below 5.5.0 but is
// below 6.1.0, so it gets OptionsV5_5_0.
SetLayout<IO> OptionsLayout(const DataVersion &v)
{
    if (v.below(5, 5, 0))
        return Layout(OptionsV5_4_2);
    if (v.below(6, 1, 0))
        return Layout(OptionsV5_5_0);
    if (v.below(6, 3, 0))
        return Layout(OptionsV6_1_0);
    return Layout(OptionsV6_3_0);
}

} // namespace

const char *Name(IconOption flag)
{
    return NameIn(IconOptionNames, flag);
}
const char *Name(IconCloseOnExit value)
{
    return NameIn(CloseOnExitNames, value);
}

void IconEntry::read(RecordReader &r)
{
    const DataVersion &v = r.version();

    iconName = r.string("IconName");
    filename = r.string("Filename");
    parameters = r.string("Parameters");
    workingDir = r.string("WorkingDir");
    iconFilename = r.string("IconFilename");
    comment = r.string("Comment");
    components = r.string("Components");
    tasks = r.string("Tasks");
    languages = r.string("Languages");
    check = r.string("Check");
    afterInstall = r.string("AfterInstall");
    beforeInstall = r.string("BeforeInstall");
    appUserModelID = r.string("AppUserModelID");

    // Reading this for older data would swallow 16 bytes of the version fields that follow and
    // shift the rest of the record.
    if (v.atLeast(6, 1, 0))
        appUserModelToastActivatorCLSID = ReadBytes<16>(r, "AppUserModelToastActivatorCLSID");
    minVersion = r.windowsVersion("MinVersion");
    onlyBelowVersion = r.windowsVersion("OnlyBelowVersion");
    iconIndex = r.i32("IconIndex");
    showCmd = r.i32("ShowCmd");
    // The size of the name table, 3, serves as the number of known values, so a new enumerator
    // needs its name added as well.
    closeOnExit = ReadEnum<IconCloseOnExit>(r, std::size(CloseOnExitNames), "CloseOnExit");
    hotKey = r.u16("HotKey");
    options = ReadSet(r, OptionsLayout(v), "Options");
}

} // namespace inno
