/*
 * Decodes the setup header, which holds the application-wide settings and the number of entries of
 * each kind, and gives names for its flags and enums. SetupHeader::read goes through the record
 * once in stored order and asks the reader's data version which fields exist, how wide they are
 * and in which form they come. The option set comes last and is translated by the table that
 * OptionsLayout selects; HeaderHasOption consults the same table to tell whether a version stores
 * a flag. Several settings change from flag to string between versions, so the string fields and
 * the option tables must switch at the same version.
 */
#include "Header.h"

#include <iterator>

namespace inno {

namespace {

using HO = HeaderOption;

// Indexed by HeaderOption ordinal. The enum covers the flags of every layout, so this order
// matches no single stored table, and a new flag must take the same place here as in the enum.
constexpr const char *HeaderOptionNames[] = { "shDisableStartupPrompt", "shCreateAppDir", "shAllowNoIcons",
    "shAlwaysRestart", "shAlwaysUsePersonalGroup", "shWindowVisible", "shWindowShowCaption",
    "shWindowResizable", "shWindowStartMaximized", "shEnableDirDoesntExistWarning", "shPassword",
    "shAllowRootDirectory", "shDisableFinishedPage", "shChangesAssociations", "shUsePreviousAppDir",
    "shBackColorHorizontal", "shUsePreviousGroup", "shUpdateUninstallLogAppName", "shUsePreviousSetupType",
    "shDisableReadyMemo", "shAlwaysShowComponentsList", "shFlatComponentsList", "shShowComponentSizes",
    "shUsePreviousTasks", "shDisableReadyPage", "shAlwaysShowDirOnReadyPage", "shAlwaysShowGroupOnReadyPage",
    "shAllowUNCPath", "shUserInfoPage", "shUsePreviousUserInfo", "shUninstallRestartComputer",
    "shRestartIfNeededByRun", "shShowTasksTreeLines", "shAllowCancelDuringInstall", "shWizardImageStretch",
    "shAppendDefaultDirName", "shAppendDefaultGroupName", "shEncryptionUsed", "shChangesEnvironment",
    "shShowUndisplayableLanguages", "shSetupLogging", "shSignedUninstaller", "shUsePreviousLanguage",
    "shDisableWelcomePage", "shCloseApplications", "shRestartApplications", "shAllowNetworkDrive",
    "shForceCloseApplications", "shAppNameHasConsts", "shUsePreviousPrivileges", "shWizardResizable",
    "shUninstallLogging", "shWizardModern", "shWizardBorderStyled", "shWizardKeepAspectRatio",
    "shWizardLightButtonsUnstyled", "shRedirectionGuard", "shWizardBevelsHidden" };
// Compares the count with the last enum value, so a flag added after WizardBevelsHidden needs this
// line changed as well. It doesn't notice names in the wrong order.
static_assert(std::size(HeaderOptionNames) == size_t(HO::WizardBevelsHidden) + 1);
// FlagSet keeps its flags in one 64-bit word and shifts by the ordinal; a shift by 64 or more is
// undefined. The table has 58 names, which leaves room for six more.
static_assert(std::size(HeaderOptionNames) <= 64);

// This table and the next serve only Name(), because their enums are stored as bit sets and read
// through the layouts further down.
constexpr const char *ArchitectureNames[] = { "paUnknown", "paX86", "paX64", "paIA64", "paARM64" };
constexpr const char *PrivilegesOverrideNames[] = { "proCommandLine", "proDialog" };
// From here on each table has two uses: it supplies the names, and its size is the number of
// values read() accepts. With three entries, stored 0 to 2 pass and 3 is reported as damage. A
// value added to the enum but not here would be refused.
constexpr const char *UninstallLogModeNames[] = { "lmAppend", "lmNew", "lmOverwrite" };
constexpr const char *DirExistsWarningNames[] = { "ddAuto", "ddNo", "ddYes" };
constexpr const char *PrivilegesRequiredNames[] = { "prNone", "prPowerUser", "prAdmin", "prLowest" };
constexpr const char *ShowLanguageDialogNames[] = { "slYes", "slNo", "slAuto" };
constexpr const char *LanguageDetectionMethodNames[] = { "ldUILanguage", "ldLocale", "ldNone" };
constexpr const char *CompressMethodNames[] = { "cmStored", "cmZip", "cmBzip", "cmLZMA", "cmLZMA2" };
constexpr const char *DisablePageNames[] = { "dpAuto", "dpNo", "dpYes" };
constexpr const char *WizardImageAlphaFormatNames[] = { "afIgnored", "afDefined", "afPremultiplied" };
constexpr const char *WizardStyleNames[] = { "wsClassic", "wsModern" };
constexpr const char *WizardDarkStyleNames[] = { "wdsLight", "wdsDark", "wdsDynamic" };
constexpr const char *WizardLightControlStylingNames[] = { "wcsAll", "wcsAllButButtons", "wcsOnlyRequired" };

// The ARM64 bit came with 5.6.0 under the unchanged ID 5.5.7; earlier
// compilers never set it, so one table serves every version.
constexpr Architecture Architectures[] = { Architecture::Unknown, Architecture::X86, Architecture::X64,
    Architecture::IA64, Architecture::ARM64 };
// Bit 0 is CommandLine and bit 1 is Dialog. Layout gives two flags one byte, and the other six
// bits must be clear.
constexpr PrivilegesOverride PrivilegesOverrides[]
    = { PrivilegesOverride::CommandLine, PrivilegesOverride::Dialog };

// Header option bits, one table per layout that changed them.
// 5.4.2
constexpr HO OptionsV5_4_2[] = { HO::DisableStartupPrompt, HO::CreateAppDir, HO::AllowNoIcons,
    HO::AlwaysRestart, HO::AlwaysUsePersonalGroup, HO::WindowVisible, HO::WindowShowCaption,
    HO::WindowResizable, HO::WindowStartMaximized, HO::EnableDirDoesntExistWarning, HO::Password,
    HO::AllowRootDirectory, HO::DisableFinishedPage, HO::ChangesAssociations, HO::UsePreviousAppDir,
    HO::BackColorHorizontal, HO::UsePreviousGroup, HO::UpdateUninstallLogAppName, HO::UsePreviousSetupType,
    HO::DisableReadyMemo, HO::AlwaysShowComponentsList, HO::FlatComponentsList, HO::ShowComponentSizes,
    HO::UsePreviousTasks, HO::DisableReadyPage, HO::AlwaysShowDirOnReadyPage, HO::AlwaysShowGroupOnReadyPage,
    HO::AllowUNCPath, HO::UserInfoPage, HO::UsePreviousUserInfo, HO::UninstallRestartComputer,
    HO::RestartIfNeededByRun, HO::ShowTasksTreeLines, HO::AllowCancelDuringInstall, HO::WizardImageStretch,
    HO::AppendDefaultDirName, HO::AppendDefaultGroupName, HO::EncryptionUsed, HO::ChangesEnvironment,
    HO::SetupLogging, HO::SignedUninstaller, HO::UsePreviousLanguage, HO::DisableWelcomePage };
// 5.5.0, 5.5.6
constexpr HO OptionsV5_5_0[] = { HO::DisableStartupPrompt, HO::CreateAppDir, HO::AllowNoIcons,
    HO::AlwaysRestart, HO::AlwaysUsePersonalGroup, HO::WindowVisible, HO::WindowShowCaption,
    HO::WindowResizable, HO::WindowStartMaximized, HO::EnableDirDoesntExistWarning, HO::Password,
    HO::AllowRootDirectory, HO::DisableFinishedPage, HO::ChangesAssociations, HO::UsePreviousAppDir,
    HO::BackColorHorizontal, HO::UsePreviousGroup, HO::UpdateUninstallLogAppName, HO::UsePreviousSetupType,
    HO::DisableReadyMemo, HO::AlwaysShowComponentsList, HO::FlatComponentsList, HO::ShowComponentSizes,
    HO::UsePreviousTasks, HO::DisableReadyPage, HO::AlwaysShowDirOnReadyPage, HO::AlwaysShowGroupOnReadyPage,
    HO::AllowUNCPath, HO::UserInfoPage, HO::UsePreviousUserInfo, HO::UninstallRestartComputer,
    HO::RestartIfNeededByRun, HO::ShowTasksTreeLines, HO::AllowCancelDuringInstall, HO::WizardImageStretch,
    HO::AppendDefaultDirName, HO::AppendDefaultGroupName, HO::EncryptionUsed, HO::ChangesEnvironment,
    HO::SetupLogging, HO::SignedUninstaller, HO::UsePreviousLanguage, HO::DisableWelcomePage,
    HO::CloseApplications, HO::RestartApplications, HO::AllowNetworkDrive };
// 5.5.7
constexpr HO OptionsV5_5_7[] = { HO::DisableStartupPrompt, HO::CreateAppDir, HO::AllowNoIcons,
    HO::AlwaysRestart, HO::AlwaysUsePersonalGroup, HO::WindowVisible, HO::WindowShowCaption,
    HO::WindowResizable, HO::WindowStartMaximized, HO::EnableDirDoesntExistWarning, HO::Password,
    HO::AllowRootDirectory, HO::DisableFinishedPage, HO::ChangesAssociations, HO::UsePreviousAppDir,
    HO::BackColorHorizontal, HO::UsePreviousGroup, HO::UpdateUninstallLogAppName, HO::UsePreviousSetupType,
    HO::DisableReadyMemo, HO::AlwaysShowComponentsList, HO::FlatComponentsList, HO::ShowComponentSizes,
    HO::UsePreviousTasks, HO::DisableReadyPage, HO::AlwaysShowDirOnReadyPage, HO::AlwaysShowGroupOnReadyPage,
    HO::AllowUNCPath, HO::UserInfoPage, HO::UsePreviousUserInfo, HO::UninstallRestartComputer,
    HO::RestartIfNeededByRun, HO::ShowTasksTreeLines, HO::AllowCancelDuringInstall, HO::WizardImageStretch,
    HO::AppendDefaultDirName, HO::AppendDefaultGroupName, HO::EncryptionUsed, HO::ChangesEnvironment,
    HO::SetupLogging, HO::SignedUninstaller, HO::UsePreviousLanguage, HO::DisableWelcomePage,
    HO::CloseApplications, HO::RestartApplications, HO::AllowNetworkDrive, HO::ForceCloseApplications };
// 6.0.0, 6.1.0
constexpr HO OptionsV6_0_0[] = { HO::DisableStartupPrompt, HO::CreateAppDir, HO::AllowNoIcons,
    HO::AlwaysRestart, HO::AlwaysUsePersonalGroup, HO::WindowVisible, HO::WindowShowCaption,
    HO::WindowResizable, HO::WindowStartMaximized, HO::EnableDirDoesntExistWarning, HO::Password,
    HO::AllowRootDirectory, HO::DisableFinishedPage, HO::UsePreviousAppDir, HO::BackColorHorizontal,
    HO::UsePreviousGroup, HO::UpdateUninstallLogAppName, HO::UsePreviousSetupType, HO::DisableReadyMemo,
    HO::AlwaysShowComponentsList, HO::FlatComponentsList, HO::ShowComponentSizes, HO::UsePreviousTasks,
    HO::DisableReadyPage, HO::AlwaysShowDirOnReadyPage, HO::AlwaysShowGroupOnReadyPage, HO::AllowUNCPath,
    HO::UserInfoPage, HO::UsePreviousUserInfo, HO::UninstallRestartComputer, HO::RestartIfNeededByRun,
    HO::ShowTasksTreeLines, HO::AllowCancelDuringInstall, HO::WizardImageStretch, HO::AppendDefaultDirName,
    HO::AppendDefaultGroupName, HO::EncryptionUsed, HO::SetupLogging, HO::SignedUninstaller,
    HO::UsePreviousLanguage, HO::DisableWelcomePage, HO::CloseApplications, HO::RestartApplications,
    HO::AllowNetworkDrive, HO::ForceCloseApplications, HO::AppNameHasConsts, HO::UsePreviousPrivileges,
    HO::WizardResizable };
// 6.3.0
constexpr HO OptionsV6_3_0[] = { HO::DisableStartupPrompt, HO::CreateAppDir, HO::AllowNoIcons,
    HO::AlwaysRestart, HO::AlwaysUsePersonalGroup, HO::WindowVisible, HO::WindowShowCaption,
    HO::WindowResizable, HO::WindowStartMaximized, HO::EnableDirDoesntExistWarning, HO::Password,
    HO::AllowRootDirectory, HO::DisableFinishedPage, HO::UsePreviousAppDir, HO::BackColorHorizontal,
    HO::UsePreviousGroup, HO::UpdateUninstallLogAppName, HO::UsePreviousSetupType, HO::DisableReadyMemo,
    HO::AlwaysShowComponentsList, HO::FlatComponentsList, HO::ShowComponentSizes, HO::UsePreviousTasks,
    HO::DisableReadyPage, HO::AlwaysShowDirOnReadyPage, HO::AlwaysShowGroupOnReadyPage, HO::AllowUNCPath,
    HO::UserInfoPage, HO::UsePreviousUserInfo, HO::UninstallRestartComputer, HO::RestartIfNeededByRun,
    HO::ShowTasksTreeLines, HO::AllowCancelDuringInstall, HO::WizardImageStretch, HO::AppendDefaultDirName,
    HO::AppendDefaultGroupName, HO::EncryptionUsed, HO::SetupLogging, HO::SignedUninstaller,
    HO::UsePreviousLanguage, HO::DisableWelcomePage, HO::CloseApplications, HO::RestartApplications,
    HO::AllowNetworkDrive, HO::ForceCloseApplications, HO::AppNameHasConsts, HO::UsePreviousPrivileges,
    HO::WizardResizable, HO::UninstallLogging };
// 6.4.0.1 – 6.4.3
constexpr HO OptionsV6_4_0[] = { HO::DisableStartupPrompt, HO::CreateAppDir, HO::AllowNoIcons,
    HO::AlwaysRestart, HO::AlwaysUsePersonalGroup, HO::EnableDirDoesntExistWarning, HO::Password,
    HO::AllowRootDirectory, HO::DisableFinishedPage, HO::UsePreviousAppDir, HO::UsePreviousGroup,
    HO::UpdateUninstallLogAppName, HO::UsePreviousSetupType, HO::DisableReadyMemo,
    HO::AlwaysShowComponentsList, HO::FlatComponentsList, HO::ShowComponentSizes, HO::UsePreviousTasks,
    HO::DisableReadyPage, HO::AlwaysShowDirOnReadyPage, HO::AlwaysShowGroupOnReadyPage, HO::AllowUNCPath,
    HO::UserInfoPage, HO::UsePreviousUserInfo, HO::UninstallRestartComputer, HO::RestartIfNeededByRun,
    HO::ShowTasksTreeLines, HO::AllowCancelDuringInstall, HO::WizardImageStretch, HO::AppendDefaultDirName,
    HO::AppendDefaultGroupName, HO::EncryptionUsed, HO::SetupLogging, HO::SignedUninstaller,
    HO::UsePreviousLanguage, HO::DisableWelcomePage, HO::CloseApplications, HO::RestartApplications,
    HO::AllowNetworkDrive, HO::ForceCloseApplications, HO::AppNameHasConsts, HO::UsePreviousPrivileges,
    HO::WizardResizable, HO::UninstallLogging };
// 6.5.0, 6.5.2
constexpr HO OptionsV6_5_0[] = { HO::DisableStartupPrompt, HO::CreateAppDir, HO::AllowNoIcons,
    HO::AlwaysRestart, HO::AlwaysUsePersonalGroup, HO::EnableDirDoesntExistWarning, HO::Password,
    HO::AllowRootDirectory, HO::DisableFinishedPage, HO::UsePreviousAppDir, HO::UsePreviousGroup,
    HO::UpdateUninstallLogAppName, HO::UsePreviousSetupType, HO::DisableReadyMemo,
    HO::AlwaysShowComponentsList, HO::FlatComponentsList, HO::ShowComponentSizes, HO::UsePreviousTasks,
    HO::DisableReadyPage, HO::AlwaysShowDirOnReadyPage, HO::AlwaysShowGroupOnReadyPage, HO::AllowUNCPath,
    HO::UserInfoPage, HO::UsePreviousUserInfo, HO::UninstallRestartComputer, HO::RestartIfNeededByRun,
    HO::ShowTasksTreeLines, HO::AllowCancelDuringInstall, HO::WizardImageStretch, HO::AppendDefaultDirName,
    HO::AppendDefaultGroupName, HO::SetupLogging, HO::SignedUninstaller, HO::UsePreviousLanguage,
    HO::DisableWelcomePage, HO::CloseApplications, HO::RestartApplications, HO::AllowNetworkDrive,
    HO::ForceCloseApplications, HO::AppNameHasConsts, HO::UsePreviousPrivileges, HO::WizardResizable,
    HO::UninstallLogging };
// 6.6.0, 6.6.1
constexpr HO OptionsV6_6_0[] = { HO::DisableStartupPrompt, HO::CreateAppDir, HO::AllowNoIcons,
    HO::AlwaysRestart, HO::AlwaysUsePersonalGroup, HO::EnableDirDoesntExistWarning, HO::Password,
    HO::AllowRootDirectory, HO::DisableFinishedPage, HO::UsePreviousAppDir, HO::UsePreviousGroup,
    HO::UpdateUninstallLogAppName, HO::UsePreviousSetupType, HO::DisableReadyMemo,
    HO::AlwaysShowComponentsList, HO::FlatComponentsList, HO::ShowComponentSizes, HO::UsePreviousTasks,
    HO::DisableReadyPage, HO::AlwaysShowDirOnReadyPage, HO::AlwaysShowGroupOnReadyPage, HO::AllowUNCPath,
    HO::UserInfoPage, HO::UsePreviousUserInfo, HO::UninstallRestartComputer, HO::RestartIfNeededByRun,
    HO::ShowTasksTreeLines, HO::AllowCancelDuringInstall, HO::WizardImageStretch, HO::AppendDefaultDirName,
    HO::AppendDefaultGroupName, HO::SetupLogging, HO::SignedUninstaller, HO::UsePreviousLanguage,
    HO::DisableWelcomePage, HO::CloseApplications, HO::RestartApplications, HO::AllowNetworkDrive,
    HO::ForceCloseApplications, HO::AppNameHasConsts, HO::UsePreviousPrivileges, HO::UninstallLogging,
    HO::WizardModern, HO::WizardBorderStyled, HO::WizardKeepAspectRatio, HO::WizardLightButtonsUnstyled };
// 6.7.0+ (8 bytes: a padding flag has ordinal 56)
constexpr HO OptionsV6_7_0[] = { HO::DisableStartupPrompt, HO::CreateAppDir, HO::AllowNoIcons,
    HO::AlwaysRestart, HO::AlwaysUsePersonalGroup, HO::EnableDirDoesntExistWarning, HO::Password,
    HO::AllowRootDirectory, HO::DisableFinishedPage, HO::UpdateUninstallLogAppName, HO::DisableReadyMemo,
    HO::AlwaysShowComponentsList, HO::FlatComponentsList, HO::ShowComponentSizes, HO::DisableReadyPage,
    HO::AlwaysShowDirOnReadyPage, HO::AlwaysShowGroupOnReadyPage, HO::AllowUNCPath, HO::UserInfoPage,
    HO::UninstallRestartComputer, HO::RestartIfNeededByRun, HO::ShowTasksTreeLines,
    HO::AllowCancelDuringInstall, HO::WizardImageStretch, HO::AppendDefaultDirName,
    HO::AppendDefaultGroupName, HO::SetupLogging, HO::SignedUninstaller, HO::UsePreviousLanguage,
    HO::DisableWelcomePage, HO::CloseApplications, HO::RestartApplications, HO::AllowNetworkDrive,
    HO::ForceCloseApplications, HO::AppNameHasConsts, HO::UsePreviousPrivileges, HO::UninstallLogging,
    HO::WizardModern, HO::WizardBorderStyled, HO::WizardKeepAspectRatio, HO::RedirectionGuard,
    HO::WizardBevelsHidden };
// ANSI 5.4.2
constexpr HO AnsiOptionsV5_4_2[] = { HO::DisableStartupPrompt, HO::CreateAppDir, HO::AllowNoIcons,
    HO::AlwaysRestart, HO::AlwaysUsePersonalGroup, HO::WindowVisible, HO::WindowShowCaption,
    HO::WindowResizable, HO::WindowStartMaximized, HO::EnableDirDoesntExistWarning, HO::Password,
    HO::AllowRootDirectory, HO::DisableFinishedPage, HO::ChangesAssociations, HO::UsePreviousAppDir,
    HO::BackColorHorizontal, HO::UsePreviousGroup, HO::UpdateUninstallLogAppName, HO::UsePreviousSetupType,
    HO::DisableReadyMemo, HO::AlwaysShowComponentsList, HO::FlatComponentsList, HO::ShowComponentSizes,
    HO::UsePreviousTasks, HO::DisableReadyPage, HO::AlwaysShowDirOnReadyPage, HO::AlwaysShowGroupOnReadyPage,
    HO::AllowUNCPath, HO::UserInfoPage, HO::UsePreviousUserInfo, HO::UninstallRestartComputer,
    HO::RestartIfNeededByRun, HO::ShowTasksTreeLines, HO::AllowCancelDuringInstall, HO::WizardImageStretch,
    HO::AppendDefaultDirName, HO::AppendDefaultGroupName, HO::EncryptionUsed, HO::ChangesEnvironment,
    HO::ShowUndisplayableLanguages, HO::SetupLogging, HO::SignedUninstaller, HO::UsePreviousLanguage,
    HO::DisableWelcomePage };
// ANSI 5.5.0, 5.5.6
constexpr HO AnsiOptionsV5_5_0[] = { HO::DisableStartupPrompt, HO::CreateAppDir, HO::AllowNoIcons,
    HO::AlwaysRestart, HO::AlwaysUsePersonalGroup, HO::WindowVisible, HO::WindowShowCaption,
    HO::WindowResizable, HO::WindowStartMaximized, HO::EnableDirDoesntExistWarning, HO::Password,
    HO::AllowRootDirectory, HO::DisableFinishedPage, HO::ChangesAssociations, HO::UsePreviousAppDir,
    HO::BackColorHorizontal, HO::UsePreviousGroup, HO::UpdateUninstallLogAppName, HO::UsePreviousSetupType,
    HO::DisableReadyMemo, HO::AlwaysShowComponentsList, HO::FlatComponentsList, HO::ShowComponentSizes,
    HO::UsePreviousTasks, HO::DisableReadyPage, HO::AlwaysShowDirOnReadyPage, HO::AlwaysShowGroupOnReadyPage,
    HO::AllowUNCPath, HO::UserInfoPage, HO::UsePreviousUserInfo, HO::UninstallRestartComputer,
    HO::RestartIfNeededByRun, HO::ShowTasksTreeLines, HO::AllowCancelDuringInstall, HO::WizardImageStretch,
    HO::AppendDefaultDirName, HO::AppendDefaultGroupName, HO::EncryptionUsed, HO::ChangesEnvironment,
    HO::ShowUndisplayableLanguages, HO::SetupLogging, HO::SignedUninstaller, HO::UsePreviousLanguage,
    HO::DisableWelcomePage, HO::CloseApplications, HO::RestartApplications, HO::AllowNetworkDrive };
// ANSI 5.5.7
constexpr HO AnsiOptionsV5_5_7[] = { HO::DisableStartupPrompt, HO::CreateAppDir, HO::AllowNoIcons,
    HO::AlwaysRestart, HO::AlwaysUsePersonalGroup, HO::WindowVisible, HO::WindowShowCaption,
    HO::WindowResizable, HO::WindowStartMaximized, HO::EnableDirDoesntExistWarning, HO::Password,
    HO::AllowRootDirectory, HO::DisableFinishedPage, HO::ChangesAssociations, HO::UsePreviousAppDir,
    HO::BackColorHorizontal, HO::UsePreviousGroup, HO::UpdateUninstallLogAppName, HO::UsePreviousSetupType,
    HO::DisableReadyMemo, HO::AlwaysShowComponentsList, HO::FlatComponentsList, HO::ShowComponentSizes,
    HO::UsePreviousTasks, HO::DisableReadyPage, HO::AlwaysShowDirOnReadyPage, HO::AlwaysShowGroupOnReadyPage,
    HO::AllowUNCPath, HO::UserInfoPage, HO::UsePreviousUserInfo, HO::UninstallRestartComputer,
    HO::RestartIfNeededByRun, HO::ShowTasksTreeLines, HO::AllowCancelDuringInstall, HO::WizardImageStretch,
    HO::AppendDefaultDirName, HO::AppendDefaultGroupName, HO::EncryptionUsed, HO::ChangesEnvironment,
    HO::ShowUndisplayableLanguages, HO::SetupLogging, HO::SignedUninstaller, HO::UsePreviousLanguage,
    HO::DisableWelcomePage, HO::CloseApplications, HO::RestartApplications, HO::AllowNetworkDrive,
    HO::ForceCloseApplications };

// Picks the bit table for a version. Apart from the last, the tables get their stored size from
// their flag count, so a missing or extra entry can change the number of bytes consumed as well as
// the meaning of the later bits. The tests go from oldest to newest, and the first match wins.
SetLayout<HO> OptionsLayout(const DataVersion &v)
{
    // This split must come first, because the version numbers alone don't separate the two
    // families. For the same version both take 6 bytes, so a mix-up wouldn't show in the size:
    // SetupLogging is bit 39 in the Unicode tables and bit 40 in the ANSI ones.
    if (!v.unicode) {
        // ANSI builds have shShowUndisplayableLanguages after shChangesEnvironment.
        if (v.below(5, 5, 0))
            return Layout(AnsiOptionsV5_4_2);
        // Adds three flags at the end, so the earlier bits keep their numbers and the set goes
        // from 44 to 47 flags, still 6 bytes.
        if (v.below(5, 5, 7))
            return Layout(AnsiOptionsV5_5_0);
        // Has no upper bound, so any later ANSI version would use this table as well. Its 48 flags
        // fill the 6 bytes exactly.
        return Layout(AnsiOptionsV5_5_7);
    }
    // 43 flags in 6 bytes; bits 43 to 47 name nothing and ReadSet fails if one of them is set.
    if (v.below(5, 5, 0))
        return Layout(OptionsV5_4_2);
    // CloseApplications, RestartApplications and AllowNetworkDrive take bits 43 to 45, which were
    // spare before, so the size stays at 6 bytes.
    if (v.below(5, 5, 7))
        return Layout(OptionsV5_5_0);
    // Adds only ForceCloseApplications, at bit 46.
    if (v.below(6, 0, 0))
        return Layout(OptionsV5_5_7);
    // ChangesAssociations and ChangesEnvironment are gone from this table, since read() takes them
    // as strings from 6.0.0. Their removal moves later flags down: UsePreviousAppDir goes from bit
    // 14 to bit 13.
    if (v.below(6, 3, 0))
        return Layout(OptionsV6_0_0);
    if (v.below(6, 4, 0, 1))
        return Layout(OptionsV6_3_0);
    // The four Window flags and BackColorHorizontal are dropped at the version where read() stops
    // reading BackColor and BackColor2. That leaves 44 flags, so the set is back to 6 bytes.
    if (v.below(6, 5, 0))
        return Layout(OptionsV6_4_0);
    // EncryptionUsed is missing from this table, and from the same version read() finds no
    // password or encryption fields in the header either.
    if (v.below(6, 6, 0))
        return Layout(OptionsV6_5_0);
    // WizardResizable makes way for four other wizard flags. WizardModern appears at the version
    // where read() stops reading the WizardStyle byte.
    if (v.below(6, 7, 0))
        return Layout(OptionsV6_6_0);
    // The table has 42 flags, for which Layout would compute 6 bytes, so the padded size of 8 is
    // given outright. Bits 42 to 63 must be clear.
    return PaddedLayout(OptionsV6_7_0, 8);
}

} // namespace

// Tells whether a version's header can store the flag at all, not whether it is set. This lets a
// caller separate a flag that is off from one the version doesn't know: WindowVisible gives true
// for 6.3.0 and false from 6.4.0.1.
bool HeaderHasOption(const DataVersion &version, HeaderOption flag)
{
    // Looping over a member of the returned temporary is valid because the range binding keeps the
    // whole layout alive, and its span refers to a static table.
    for (HeaderOption known : OptionsLayout(version).flags) {
        if (known == flag)
            return true;
    }
    // Also the result for a setting that has moved to a string field, such as UsePreviousTasks
    // from 6.7.0, so false doesn't mean that the setting itself is missing.
    return false;
}

// The overload is chosen by the enum's type. As in the other Name functions here, NameIn returns
// "?" for a value outside the table, so the result can be printed without a null check.
const char *Name(HeaderOption flag)
{
    return NameIn(HeaderOptionNames, flag);
}
// Joins the architectures in the set with single spaces. The order is that of the list below and
// not that in which flags were added, so ARM64 and X64 come out as "x64 arm64". An empty set gives
// an empty string.
std::string ArchitectureWords(const FlagSet<Architecture> &set)
{
    // Unknown is left out, so a set that holds only Unknown also gives an empty string.
    const std::pair<Architecture, const char *> known[] = { { Architecture::X86, "x86" },
        { Architecture::X64, "x64" }, { Architecture::IA64, "ia64" }, { Architecture::ARM64, "arm64" } };
    std::string words;
    for (const auto &[flag, word] : known) {
        // The separator goes in front of a word and only when something is there already, so there
        // is no space at either end.
        if (set.has(flag))
            words += (words.empty() ? "" : " ") + std::string(word);
    }
    return words;
}

const char *Name(Architecture flag)
{
    return NameIn(ArchitectureNames, flag);
}
const char *Name(PrivilegesOverride flag)
{
    return NameIn(PrivilegesOverrideNames, flag);
}
const char *Name(UninstallLogMode value)
{
    return NameIn(UninstallLogModeNames, value);
}
const char *Name(DirExistsWarning value)
{
    return NameIn(DirExistsWarningNames, value);
}
const char *Name(PrivilegesRequired value)
{
    return NameIn(PrivilegesRequiredNames, value);
}
const char *Name(ShowLanguageDialog value)
{
    return NameIn(ShowLanguageDialogNames, value);
}
const char *Name(LanguageDetectionMethod value)
{
    return NameIn(LanguageDetectionMethodNames, value);
}
const char *Name(CompressMethod value)
{
    return NameIn(CompressMethodNames, value);
}
// Serves both DisableDirPage and DisableProgramGroupPage, which share this enum.
const char *Name(DisablePage value)
{
    return NameIn(DisablePageNames, value);
}
const char *Name(WizardImageAlphaFormat value)
{
    return NameIn(WizardImageAlphaFormatNames, value);
}
const char *Name(WizardStyle value)
{
    return NameIn(WizardStyleNames, value);
}
const char *Name(WizardDarkStyle value)
{
    return NameIn(WizardDarkStyleNames, value);
}
const char *Name(WizardLightControlStyling value)
{
    return NameIn(WizardLightControlStylingNames, value);
}

// Expects the reader at the start of the header, with its version already known. Nothing in the
// record marks which fields are present, so one wrong version test shifts whatever follows it. A
// field that the version lacks isn't touched: on a new object it keeps its default, on a reused
// one its old value.
void SetupHeader::read(RecordReader &r)
{
    const DataVersion &v = r.version();

    appName = r.string("AppName");
    appVerName = r.string("AppVerName");
    appId = r.string("AppId");
    appCopyright = r.string("AppCopyright");
    appPublisher = r.string("AppPublisher");
    appPublisherURL = r.string("AppPublisherURL");
    appSupportPhone = r.string("AppSupportPhone");
    appSupportURL = r.string("AppSupportURL");
    appUpdatesURL = r.string("AppUpdatesURL");
    appVersion = r.string("AppVersion");
    defaultDirName = r.string("DefaultDirName");
    defaultGroupName = r.string("DefaultGroupName");
    baseFilename = r.string("BaseFilename");
    uninstallFilesDir = r.string("UninstallFilesDir");
    uninstallDisplayName = r.string("UninstallDisplayName");
    uninstallDisplayIcon = r.string("UninstallDisplayIcon");
    appMutex = r.string("AppMutex");
    defaultUserInfoName = r.string("DefaultUserInfoName");
    defaultUserInfoOrg = r.string("DefaultUserInfoOrg");
    defaultUserInfoSerial = r.string("DefaultUserInfoSerial");
    appReadmeFile = r.string("AppReadmeFile");
    appContact = r.string("AppContact");
    appComments = r.string("AppComments");
    appModifyPath = r.string("AppModifyPath");
    createUninstallRegKey = r.string("CreateUninstallRegKey");
    uninstallable = r.string("Uninstallable");
    // The strings added over time follow the older ones in the order they were introduced, so
    // these tests run in rising version order.
    if (v.atLeast(5, 5, 0))
        closeApplicationsFilter = r.string("CloseApplicationsFilter");
    if (v.atLeast(5, 5, 6))
        setupMutex = r.string("SetupMutex");
    // Before 6.0.0 these two settings are option flags. A caller must look at the string or at the
    // flag, depending on the version.
    if (v.atLeast(6, 0, 0)) {
        changesEnvironment = r.string("ChangesEnvironment");
        changesAssociations = r.string("ChangesAssociations");
    }
    // Takes the place of the two architecture sets read further down for versions below 6.3.0. For
    // a given version either the strings or the sets are read, not both.
    if (v.atLeast(6, 3, 0)) {
        architecturesAllowed = r.string("ArchitecturesAllowed");
        architecturesInstallIn64BitMode = r.string("ArchitecturesInstallIn64BitMode");
    }
    if (v.atLeast(6, 4, 2))
        closeApplicationsFilterExcludes = r.string("CloseApplicationsFilterExcludes");
    if (v.atLeast(6, 5, 0))
        sevenZipLibraryName = r.string("SevenZipLibraryName");
    // These five replace the option flags of the same names, which the 6.7.0 table no longer has.
    // UsePreviousLanguage and UsePreviousPrivileges stay flags.
    if (v.atLeast(6, 7, 0)) {
        usePreviousAppDir = r.string("UsePreviousAppDir");
        usePreviousGroup = r.string("UsePreviousGroup");
        usePreviousSetupType = r.string("UsePreviousSetupType");
        usePreviousTasks = r.string("UsePreviousTasks");
        usePreviousUserInfo = r.string("UsePreviousUserInfo");
    }

    // These four use ansiString whether or not the build is Unicode, and they come after the last
    // version-dependent string.
    licenseText = r.ansiString("LicenseText");
    infoBeforeText = r.ansiString("InfoBeforeText");
    infoAfterText = r.ansiString("InfoAfterText");
    compiledCodeText = r.ansiString("CompiledCodeText");

    // A Unicode header has no such block and goes straight on to the counts, so testing the
    // version number instead of the unicode flag would misplace them by 32 bytes.
    if (!v.unicode)
        leadBytes = ReadBytes<32>(r, "LeadBytes");
    // Sixteen 4-byte counts, or seventeen from 6.5.0, one for each kind of entry. They are signed
    // and kept as stored.
    numLanguageEntries = r.i32("NumLanguageEntries");
    numCustomMessageEntries = r.i32("NumCustomMessageEntries");
    numPermissionEntries = r.i32("NumPermissionEntries");
    numTypeEntries = r.i32("NumTypeEntries");
    numComponentEntries = r.i32("NumComponentEntries");
    numTaskEntries = r.i32("NumTaskEntries");
    numDirEntries = r.i32("NumDirEntries");
    // Sits between the directory and file counts. Read for an older version, it would take the
    // file count for itself and move each later count up by one field.
    if (v.atLeast(6, 5, 0))
        numISSigKeyEntries = r.i32("NumISSigKeyEntries");
    numFileEntries = r.i32("NumFileEntries");
    numFileLocationEntries = r.i32("NumFileLocationEntries");
    numIconEntries = r.i32("NumIconEntries");
    numIniEntries = r.i32("NumIniEntries");
    numRegistryEntries = r.i32("NumRegistryEntries");
    numInstallDeleteEntries = r.i32("NumInstallDeleteEntries");
    numUninstallDeleteEntries = r.i32("NumUninstallDeleteEntries");
    numRunEntries = r.i32("NumRunEntries");
    numUninstallRunEntries = r.i32("NumUninstallRunEntries");
    // Has the same version bound as the Bitness byte in the file entries, and stands between the
    // counts and the version limits.
    if (v.atLeast(7, 0, 0, 3))
        compiledCodeVersion = r.u32("CompiledCodeVersion");
    minVersion = r.windowsVersion("MinVersion");
    onlyBelowVersion = r.windowsVersion("OnlyBelowVersion");
    if (v.below(6, 4, 0, 1)) {
        backColor = r.i32("BackColor");
        backColor2 = r.i32("BackColor2");
    }
    // A separate test from the one below because the style byte ends with 6.6.0 while the size
    // percentages go on. When present, it comes before them.
    if (v.atLeast(6, 0, 0) && v.below(6, 6, 0))
        wizardStyle = ReadEnum<WizardStyle>(r, std::size(WizardStyleNames), "WizardStyle");
    if (v.atLeast(6, 0, 0)) {
        wizardSizePercentX = r.i32("WizardSizePercentX");
        wizardSizePercentY = r.i32("WizardSizePercentY");
    }
    // The dark style isn't read in the old WizardStyle position but after the two percentages.
    if (v.atLeast(6, 6, 0))
        wizardDarkStyle = ReadEnum<WizardDarkStyle>(r, std::size(WizardDarkStyleNames), "WizardDarkStyle");
    // 5.5.7 replaced the 4-byte colour by the 1-byte alpha format.
    if (v.below(5, 5, 7))
        wizardImageBackColor = r.i32("WizardImageBackColor");
    else
        wizardImageAlphaFormat = ReadEnum<WizardImageAlphaFormat>(
            r, std::size(WizardImageAlphaFormatNames), "WizardImageAlphaFormat");
    // The image colour returns as a 4-byte field, now beside the alpha format instead of in its
    // place. The two reads of WizardImageBackColor can't both run, and for 5.5.7 to 6.5.1 neither
    // does.
    if (v.atLeast(6, 5, 2)) {
        wizardImageBackColor = r.i32("WizardImageBackColor");
        wizardSmallImageBackColor = r.i32("WizardSmallImageBackColor");
    }
    // The 6.7.0 fields are spread over three separate tests because the stored order mixes them
    // with older ones. Merging this test with the next one for 6.7.0 would read
    // WizardBackColorDynamicDark before the two dark colours that date from 6.6.0.
    if (v.atLeast(6, 7, 0))
        wizardBackColor = r.i32("WizardBackColor");
    if (v.atLeast(6, 6, 0)) {
        wizardImageBackColorDynamicDark = r.i32("WizardImageBackColorDynamicDark");
        wizardSmallImageBackColorDynamicDark = r.i32("WizardSmallImageBackColorDynamicDark");
    }
    if (v.atLeast(6, 7, 0))
        wizardBackColorDynamicDark = r.i32("WizardBackColorDynamicDark");
    // Added in 6.6.1, so 6.6.0 has the dark colours but no opacity. It is an unsigned byte, and
    // values from 0 to 255 are taken as they are.
    if (v.atLeast(6, 6, 1))
        wizardImageOpacity = r.u8("WizardImageOpacity");
    if (v.atLeast(6, 7, 0)) {
        wizardBackImageOpacity = r.u8("WizardBackImageOpacity");
        wizardLightControlStyling = ReadEnum<WizardLightControlStyling>(
            r, std::size(WizardLightControlStylingNames), "WizardLightControlStyling");
    }
    if (v.below(6, 4, 0, 1)) {
        passwordHash = ReadBytes<20>(r, "PasswordHash");
        passwordSalt = ReadBytes<8>(r, "PasswordSalt");
    } else if (v.below(6, 5, 0)) {
        // This form takes 4 + 16 + 4 + 24 = 48 bytes. PasswordHash and PasswordSalt aren't filled
        // for these versions, so a password check has to choose its fields by version.
        passwordTest = r.i32("PasswordTest");
        encryptionKDFSalt = ReadBytes<16>(r, "EncryptionKDFSalt");
        encryptionKDFIterations = r.i32("EncryptionKDFIterations");
        encryptionBaseNonce = ReadBytes<24>(r, "EncryptionBaseNonce");
    }
    extraDiskSpaceRequired = r.i64("ExtraDiskSpaceRequired");
    slicesPerDisk = r.i32("SlicesPerDisk");
    // From here to CompressMethod the fields take one byte each. An undeclared value stops the
    // read with the field's name, which often shows that an earlier field was read at the wrong
    // width.
    uninstallLogMode = ReadEnum<UninstallLogMode>(r, std::size(UninstallLogModeNames), "UninstallLogMode");
    dirExistsWarning = ReadEnum<DirExistsWarning>(r, std::size(DirExistsWarningNames), "DirExistsWarning");
    privilegesRequired
        = ReadEnum<PrivilegesRequired>(r, std::size(PrivilegesRequiredNames), "PrivilegesRequired");
    // A set, not an enum: a stored 3 means that both overrides are allowed, and 0 means none.
    if (v.atLeast(6, 0, 0))
        privilegesRequiredOverridesAllowed
            = ReadSet(r, Layout(PrivilegesOverrides), "PrivilegesRequiredOverridesAllowed");
    showLanguageDialog
        = ReadEnum<ShowLanguageDialog>(r, std::size(ShowLanguageDialogNames), "ShowLanguageDialog");
    languageDetectionMethod = ReadEnum<LanguageDetectionMethod>(
        r, std::size(LanguageDetectionMethodNames), "LanguageDetectionMethod");
    compressMethod = ReadEnum<CompressMethod>(r, std::size(CompressMethodNames), "CompressMethod");
    // One byte each, with bit 0 for Unknown. A stored 0x14 has bits 2 and 4 set, which gives X64
    // and ARM64.
    if (v.below(6, 3, 0)) {
        architecturesAllowedSet = ReadSet(r, Layout(Architectures), "ArchitecturesAllowed");
        architecturesInstallIn64BitModeSet
            = ReadSet(r, Layout(Architectures), "ArchitecturesInstallIn64BitMode");
    }
    disableDirPage = ReadEnum<DisablePage>(r, std::size(DisablePageNames), "DisableDirPage");
    disableProgramGroupPage
        = ReadEnum<DisablePage>(r, std::size(DisablePageNames), "DisableProgramGroupPage");
    // The field grew from 4 to 8 bytes in 5.5.0. The narrow form is read as unsigned, so a size
    // with the top bit set doesn't turn negative.
    if (v.below(5, 5, 0))
        uninstallDisplaySize = r.u32("UninstallDisplaySize");
    else
        uninstallDisplaySize = r.i64("UninstallDisplaySize");
    // As the last field, the set also works as a check on what came before: where the layout has
    // spare bits, ReadSet fails if one of them is set. Layouts that fill their bytes, such as the
    // 48 flags of 6.0.0, have no spare bits and give no such warning.
    options = ReadSet(r, OptionsLayout(v), "Options");
}

} // namespace inno
