// The names of Inno Setup's messages, per release: the compiled messages hold
// only the texts, in the order of the compiler's message enumeration, and a
// messages file needs the names back.
#include "script/LanguageFile.h"

#include <array>
#include <cstdint>
#include <vector>

namespace inno {

namespace {

// The message lists Inno Setup's releases have (each the enumeration of the
// releases named), oldest first.
enum Table : uint8_t { V543, V550, V553, V600, V603, V610, V640, V650, TableCount };

// Indexed by Table, so the order must follow the enumerators. MessageNames compares these with a
// caller's count to tell one release's list from another, and the static_asserts below tie each
// number to the Names table. A new list needs an enumerator before TableCount, a count here, an
// assert and a range in TablesOf.
constexpr size_t Counts[TableCount] = {
    207, // 5.4.3
    220, // 5.5.0 - 5.5.2
    221, // 5.5.3 - 5.6.1
    240, // 6.0.0 - 6.0.2
    243, // 6.0.3 - 6.0.5
    261, // 6.1.0 - 6.3.3
    266, // 6.4.0 - 6.4.3
    281, // 6.5.0 - 7.1.0
};

// A name and the tables that hold it, first to last.
struct NameEntry {
    // Points to a string literal, so the pointers copied into the built tables stay valid for the
    // whole run.
    const char *name;
    // Left out for names that were already in the oldest list: { "AboutSetupMenuItem" } covers all
    // eight tables, { "HelpTextNote", V600 } the five from V600 to V650.
    Table first = V543;
    // Inclusive, so { "ExtractionLabel", V640, V640 } is in one table only. The default has to
    // move when a table is added after V650, or names without an explicit last would be absent
    // from the new one.
    Table last = V650;
};

// Every name of every table, in enumeration order; each table is the
// subsequence of the entries that cover it. Mostly sorted, but the compiler
// keeps some groups in their Default.isl order (AbortRetryIgnore*,
// ExistingFileNewer*, PrivilegesRequiredOverride*, ...).
constexpr NameEntry Names[] = {
    { "AbortRetryIgnoreCancel", V600 },
    { "AbortRetryIgnoreSelectAction", V600 },
    { "AbortRetryIgnoreIgnore", V600 },
    { "AbortRetryIgnoreRetry", V600 },
    { "AboutSetupMenuItem" },
    { "AboutSetupMessage" },
    { "AboutSetupNote" },
    { "AboutSetupTitle" },
    { "AdminPrivilegesRequired" },
    { "ApplicationsFound", V550 },
    { "ApplicationsFound2", V550 },
    { "ArchiveIncorrectPassword", V650 },
    { "ArchiveIsCorrupted", V650 },
    { "ArchiveUnsupportedFormat", V650 },
    { "BadDirName32" },
    { "BadGroupName" },
    { "BeveledLabel" },
    { "BrowseDialogLabel" },
    { "BrowseDialogTitle" },
    { "ButtonBack" },
    { "ButtonBrowse" },
    { "ButtonCancel" },
    { "ButtonFinish" },
    { "ButtonInstall" },
    { "ButtonNewFolder" },
    { "ButtonNext" },
    { "ButtonNo" },
    { "ButtonNoToAll" },
    { "ButtonOK" },
    { "ButtonStopDownload", V610 },
    { "ButtonStopExtraction", V640 },
    { "ButtonWizardBrowse" },
    { "ButtonYes" },
    { "ButtonYesToAll" },
    { "CannotContinue" },
    { "CannotInstallToNetworkDrive", V550 },
    { "CannotInstallToUNCPath", V550 },
    { "ChangeDiskTitle" },
    { "ClickFinish" },
    { "ClickNext" },
    { "CloseApplications", V550 },
    { "CompactInstallation" },
    { "ComponentSize1" },
    { "ComponentSize2" },
    { "ComponentsDiskSpaceGBLabel", V603 },
    { "ComponentsDiskSpaceMBLabel" },
    { "ConfirmDeleteSharedFile2" },
    { "ConfirmDeleteSharedFileTitle" },
    { "ConfirmTitle" },
    { "ConfirmUninstall" },
    { "CustomInstallation" },
    { "DirDoesntExist" },
    { "DirDoesntExistTitle" },
    { "DirExists" },
    { "DirExistsTitle" },
    { "DirNameTooLong" },
    { "DiskSpaceGBLabel", V603 },
    { "DiskSpaceMBLabel" },
    { "DiskSpaceWarning" },
    { "DiskSpaceWarningTitle" },
    { "DontCloseApplications", V550 },
    { "DownloadingLabel2", V650 },
    { "DownloadingLabel", V610, V640 },
    { "EntryAbortRetryIgnore", V543, V553 },
    { "ErrorChangingAttr" },
    { "ErrorCloseApplications", V553 },
    { "ErrorCopying" },
    { "ErrorCreatingDir" },
    { "ErrorCreatingTemp" },
    { "ErrorDownloadAborted", V610 },
    { "ErrorDownloadFailed", V610 },
    { "ErrorDownloading", V650 },
    { "ErrorDownloadSizeFailed", V610 },
    { "ErrorExecutingProgram" },
    { "ErrorExtracting", V650 },
    { "ErrorExtractionAborted", V640 },
    { "ErrorExtractionFailed", V640 },
    { "ErrorFileHash1", V610, V640 },
    { "ErrorFileHash2", V610, V640 },
    { "ErrorFileSize", V610 },
    { "ErrorFunctionFailed" },
    { "ErrorFunctionFailedNoCode" },
    { "ErrorFunctionFailedWithMessage" },
    { "ErrorIniEntry" },
    { "ErrorInternal2" },
    { "ErrorOpeningReadme" },
    { "ErrorProgress", V610 },
    { "ErrorReadingExistingDest" },
    { "ErrorReadingSource" },
    { "ErrorRegCreateKey" },
    { "ErrorRegisterServer" },
    { "ErrorRegisterTypeLib" },
    { "ErrorRegOpenKey" },
    { "ErrorRegSvr32Failed" },
    { "ErrorRegWriteKey" },
    { "ErrorRenamingTemp" },
    { "ErrorReplacingExistingFile" },
    { "ErrorRestartingComputer" },
    { "ErrorRestartReplace" },
    { "ErrorTitle" },
    { "ErrorTooManyFilesInDir" },
    { "ExistingFileNewerSelectAction", V610 },
    { "ExistingFileNewer2", V610 },
    { "ExistingFileNewerOverwriteExisting", V610 },
    { "ExistingFileNewerKeepExisting", V610 },
    { "ExistingFileNewerOverwriteOrKeepAll", V610 },
    { "ExistingFileNewer", V543, V603 },
    { "ExistingFileReadOnly2", V600 },
    { "ExistingFileReadOnlyRetry", V600 },
    { "ExistingFileReadOnlyKeepExisting", V600 },
    { "ExistingFileReadOnly", V543, V553 },
    { "ExitSetupMessage" },
    { "ExitSetupTitle" },
    { "ExtractingLabel", V650 },
    { "ExtractionLabel", V640, V640 },
    { "FileAbortRetryIgnoreSkipNotRecommended", V600 },
    { "FileAbortRetryIgnoreIgnoreNotRecommended", V600 },
    { "FileExistsSelectAction", V610 },
    { "FileExists2", V610 },
    { "FileExistsOverwriteExisting", V610 },
    { "FileExistsKeepExisting", V610 },
    { "FileExistsOverwriteOrKeepAll", V610 },
    { "FileAbortRetryIgnore", V543, V553 },
    { "FileAbortRetryIgnore2", V543, V553 },
    { "FileExists", V543, V603 },
    { "FileNotInDir2" },
    { "FinishedHeadingLabel" },
    { "FinishedLabel" },
    { "FinishedLabelNoIcons" },
    { "FinishedRestartLabel" },
    { "FinishedRestartMessage" },
    { "FullInstallation" },
    { "GroupNameTooLong" },
    { "HelpTextNote", V600 },
    { "IncorrectPassword" },
    { "InfoAfterClickLabel" },
    { "InfoAfterLabel" },
    { "InfoBeforeClickLabel" },
    { "InfoBeforeLabel" },
    { "InformationTitle" },
    { "InstallingLabel" },
    { "InvalidDirName" },
    { "InvalidDrive" },
    { "InvalidGroupName" },
    { "InvalidParameter", V550 },
    { "InvalidPath" },
    { "LastErrorMessage" },
    { "LdrCannotCreateTemp" },
    { "LdrCannotExecTemp" },
    { "LicenseAccepted" },
    { "LicenseLabel" },
    { "LicenseLabel3" },
    { "LicenseNotAccepted" },
    { "MissingWOW64APIs", V543, V553 },
    { "MustEnterGroupName" },
    { "NewFolderName" },
    { "NoProgramGroupCheck2" },
    { "NoRadio" },
    { "NotOnThisPlatform" },
    { "NoUninstallWarning" },
    { "NoUninstallWarningTitle" },
    { "OnlyAdminCanUninstall" },
    { "OnlyOnTheseArchitectures" },
    { "OnlyOnThisPlatform" },
    { "PasswordEditLabel" },
    { "PasswordLabel1" },
    { "PasswordLabel3" },
    { "PathLabel" },
    { "PowerUserPrivilegesRequired" },
    { "PrepareToInstallNeedsRestart", V603 },
    { "PreparingDesc" },
    { "PreviousInstallNotCompleted" },
    { "PrivilegesRequiredOverrideTitle", V600 },
    { "PrivilegesRequiredOverrideInstruction", V600 },
    { "PrivilegesRequiredOverrideText1", V600 },
    { "PrivilegesRequiredOverrideText2", V600 },
    { "PrivilegesRequiredOverrideAllUsers", V600 },
    { "PrivilegesRequiredOverrideAllUsersRecommended", V600 },
    { "PrivilegesRequiredOverrideCurrentUser", V600 },
    { "PrivilegesRequiredOverrideCurrentUserRecommended", V600 },
    { "ReadyLabel1" },
    { "ReadyLabel2a" },
    { "ReadyLabel2b" },
    { "ReadyMemoComponents" },
    { "ReadyMemoDir" },
    { "ReadyMemoGroup" },
    { "ReadyMemoTasks" },
    { "ReadyMemoType" },
    { "ReadyMemoUserInfo" },
    { "RetryCancelCancel", V650 },
    { "RetryCancelRetry", V650 },
    { "RetryCancelSelectAction", V650 },
    { "RunEntryExec" },
    { "RunEntryShellExec" },
    { "SelectComponentsDesc" },
    { "SelectComponentsLabel2" },
    { "SelectDirBrowseLabel" },
    { "SelectDirDesc" },
    { "SelectDirectoryLabel" },
    { "SelectDirLabel3" },
    { "SelectDiskLabel2" },
    { "SelectLanguageLabel" },
    { "SelectLanguageTitle" },
    { "SelectStartMenuFolderBrowseLabel" },
    { "SelectStartMenuFolderDesc" },
    { "SelectStartMenuFolderLabel3" },
    { "SelectTasksDesc" },
    { "SelectTasksLabel2" },
    { "SetupAborted" },
    { "SetupAlreadyRunning", V550 },
    { "SetupAppRunningError" },
    { "SetupAppTitle" },
    { "SetupFileCorrupt" },
    { "SetupFileCorruptOrWrongVer" },
    { "SetupFileMissing" },
    { "SetupLdrStartupMessage" },
    { "SetupWindowTitle" },
    { "SharedFileNameLabel" },
    { "SharedFileLocationLabel" },
    { "ShowReadmeCheck" },
    { "ShutdownBlockReasonInstallingApp", V550 },
    { "ShutdownBlockReasonUninstallingApp", V550 },
    { "SourceDoesntExist" },
    { "SourceIsCorrupted" },
    { "SourceVerificationFailed", V650 },
    { "StatusClosingApplications", V550 },
    { "StatusCreateDirs" },
    { "StatusCreateIcons" },
    { "StatusCreateIniEntries" },
    { "StatusCreateRegistryEntries" },
    { "StatusDownloadFiles", V650 },
    { "StatusExtractFiles" },
    { "StatusRegisterFiles" },
    { "StatusRestartingApplications", V550 },
    { "StatusRollback" },
    { "StatusSavingUninstall" },
    { "StatusRunProgram" },
    { "StatusUninstalling" },
    { "StopDownload", V610 },
    { "StopExtraction", V640 },
    { "ToUNCPathname", V543, V543 },
    { "TranslatorNote" },
    { "UninstallAppFullTitle" },
    { "UninstallAppTitle" },
    { "UninstallDataCorrupted" },
    { "UninstallDisplayNameMark", V600 },
    { "UninstallDisplayNameMarks", V600 },
    { "UninstallDisplayNameMark32Bit", V600 },
    { "UninstallDisplayNameMark64Bit", V600 },
    { "UninstallDisplayNameMarkAllUsers", V600 },
    { "UninstallDisplayNameMarkCurrentUser", V600 },
    { "UninstalledAll" },
    { "UninstalledAndNeedsRestart" },
    { "UninstalledMost" },
    { "UninstallAppRunningError" },
    { "UninstallNotFound" },
    { "UninstallOnlyOnWin64" },
    { "UninstallOpenError" },
    { "UninstallStatusLabel" },
    { "UninstallUnknownEntry" },
    { "UninstallUnsupportedVer" },
    { "UserInfoDesc" },
    { "UserInfoName" },
    { "UserInfoNameRequired" },
    { "UserInfoOrg" },
    { "UserInfoSerial" },
    { "VerificationFileHashIncorrect", V650 },
    { "VerificationFileNameIncorrect", V650 },
    { "VerificationFileSizeIncorrect", V650 },
    { "VerificationFileTagIncorrect", V650 },
    { "VerificationKeyNotFound", V650 },
    { "VerificationSignatureDoesntExist", V650 },
    { "VerificationSignatureInvalid", V650 },
    { "WelcomeLabel1" },
    { "WelcomeLabel2" },
    { "WindowsServicePackRequired", V550 },
    { "WindowsVersionNotSupported", V550 },
    { "WinVersionTooHighError" },
    { "WinVersionTooLowError" },
    { "WizardInfoAfter" },
    { "WizardInfoBefore" },
    { "WizardInstalling" },
    { "WizardLicense" },
    { "WizardPassword" },
    { "WizardPreparing" },
    { "WizardReady" },
    { "WizardSelectDir" },
    { "WizardSelectComponents" },
    { "WizardSelectProgramGroup" },
    { "WizardSelectTasks" },
    { "WizardUninstalling" },
    { "WizardUserInfo" },
    { "YesRadio" },
};

// Counts the names whose range covers the table, at compile time, so that the asserts below can
// check Names without running anything.
constexpr size_t CountOf(Table table)
{
    size_t count = 0;
    // The condition is a bool and adds 1 or 0. Both ends are inclusive, the same rule BuiltTables
    // applies, so the number checked here is the size of the vector built there.
    for (const NameEntry &entry : Names)
        count += entry.first <= table && table <= entry.last;
    return count;
}

// A wrong first or last in Names changes a total and stops the build here. The totals can be
// followed by hand from one list to the next, starting from the 207 names of V543.
static_assert(CountOf(V543) == Counts[V543]);
// Fourteen names start at V550 and one, ToUNCPathname, ends at V543: 207 + 14 - 1 = 220.
static_assert(CountOf(V550) == Counts[V550]);
// ErrorCloseApplications is the one name added: 220 + 1 = 221.
static_assert(CountOf(V553) == Counts[V553]);
static_assert(CountOf(V600) == Counts[V600]);
// Three names start at V603 and none ends at V600: 240 + 3 = 243. They are the two GB disk space
// labels and PrepareToInstallNeedsRestart.
static_assert(CountOf(V603) == Counts[V603]);
static_assert(CountOf(V610) == Counts[V610]);
// Five names start at V640, all about extraction, and none ends at V610: 261 + 5 = 266.
static_assert(CountOf(V640) == Counts[V640]);
// The asserts compare totals, not order. A new name must also stand at its enumeration position in
// Names, because texts are matched to names by position and one misplaced entry shifts the names
// of its neighbours.
static_assert(CountOf(V650) == Counts[V650]);

// Expands the ranges of Names into one list per table, indexed by Table. Both lookups below return
// spans into these vectors, so the vectors must not change once they are built.
const std::array<std::vector<const char *>, TableCount> &BuiltTables()
{
    // Built on the first call and kept until the program ends, which is what keeps the returned
    // spans valid. The language makes the initialization of a local static run once even when
    // threads race to it.
    static const std::array<std::vector<const char *>, TableCount> tables = [] {
        std::array<std::vector<const char *>, TableCount> built;
        // Names is the outer loop, so every table receives its names in the order they have in
        // Names, which is the enumeration order.
        for (const NameEntry &entry : Names) {
            // An int counter, because a plain enum has no ++. An entry with first V550 and last
            // V553 is appended to tables 1 and 2.
            for (int t = entry.first; t <= entry.last; ++t)
                built[size_t(t)].push_back(entry.name);
        }
        return built;
    }();
    return tables;
}

// The tables the releases writing a data ID can have; one ID spans several
// lists where messages were added without a format change.
std::pair<Table, Table> TablesOf(const DataVersion &version)
{
    // The tests run from oldest to newest and each relies on those before it having failed, so
    // their order matters. The pair is an inclusive range: equal ends mean that the version alone
    // settles the list.
    if (version.below(5, 5, 0))
        return { V543, V543 };
    // 5.5.0 up to, but not including, 5.5.6: the version cannot tell the list of 220 names from
    // that of 221, so both are candidates and the message count decides.
    if (version.below(5, 5, 6))
        return { V550, V553 };
    // From 5.5.6 to the end of 5.x only the list of 221 names is possible.
    if (version.below(6, 0, 0))
        return { V553, V553 };
    // The second range with two candidates: 240 names, or 243 from 6.0.3 on.
    if (version.below(6, 1, 0))
        return { V600, V603 };
    if (version.below(6, 4, 0))
        return { V610, V610 };
    if (version.below(6, 5, 0))
        return { V640, V640 };
    // Everything from 6.5.0 on, with no upper limit: a later version with a longer list gets no
    // names from MessageNames, since its count does not match.
    return { V650, V650 };
}

} // namespace

// Checks the form of the ID, takes the candidate tables from the version and picks the one whose
// size equals count. The number inside the ID is not compared with version; the version argument
// alone selects the candidates.
std::span<const char *const> MessageNames(const DataVersion &version, std::string_view messagesId, size_t count)
{
    constexpr std::string_view prefix = "Inno Setup Messages (";
    // substr shortens to what is there, so an ID shorter than the prefix, or an empty one, just
    // compares unequal. Past this test remove_prefix cannot run beyond the end.
    if (messagesId.substr(0, prefix.size()) != prefix)
        return {};
    messagesId.remove_prefix(prefix.size());
    // For "Inno Setup Messages (6.5.0) (u)" the view is now "6.5.0) (u)", close is 5 and rest
    // becomes " (u)".
    const size_t close = messagesId.find(')');
    if (close == std::string_view::npos)
        return {};
    // close + 1 is at most the size of the view, so a parenthesis at the very end gives an empty
    // rest instead of an exception.
    const std::string_view rest = messagesId.substr(close + 1);
    // Nothing after the parenthesis, or exactly the Unicode mark; other trailing text means that
    // this is no messages ID.
    if (!rest.empty() && rest != " (u)")
        return {};
    const auto [first, last] = TablesOf(version);
    // With version 6.0.0 and count 243, V600 (240) is passed over and V603 matches. The counts
    // within a range differ, so at most one table can fit.
    for (int t = first; t <= last; ++t) {
        if (Counts[t] == count)
            return BuiltTables()[size_t(t)];
    }
    // A count between the lists, such as 241, ends here. Returning the nearest list would put
    // wrong names on the texts after the first difference.
    return {};
}

// Needs no count: the end of the range is the newest list, so 6.0.0 gives the 243 names of V603.
// TablesOf has an answer for every version, so the result is never empty.
std::span<const char *const> NewestMessageNames(const DataVersion &version)
{
    return BuiltTables()[size_t(TablesOf(version).second)];
}

} // namespace inno
