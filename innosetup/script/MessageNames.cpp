// The names of Inno Setup's messages, per messages version: the compiled
// messages hold only the texts, in the order of the compiler's message
// enumeration, and a messages file needs the names back.
#include "script/LanguageFile.h"

#include <array>
#include <cstdint>
#include <vector>

namespace inno {

namespace {

// The messages versions we have names for. The ID alone is not enough: later
// 6.0.x releases and 6.1 to 6.3 kept the 6.0.0 ID while adding messages.
enum Table : uint8_t { V550, V553, V600, V603, V610, V640, V650, TableCount };

struct TableInfo {
    std::string_view version; // the ID's "(x.y.z)"
    size_t count;
};

// The releases of the installers each table was checked on.
constexpr TableInfo Tables[TableCount] = {
    { "5.5.0", 220 }, // 5.5.1 (ANSI)
    { "5.5.3", 221 }, // 5.5.6 - 5.6.1
    { "6.0.0", 240 }, // 6.0.2
    { "6.0.0", 243 }, // 6.0.5
    { "6.0.0", 261 }, // 6.2.0, 6.3.1
    { "6.4.0", 266 }, // 6.4.1
    { "6.5.0", 281 }, // 6.5.0 - 7.0.0
};

// A name and the tables that hold it, first to last.
struct NameEntry {
    const char *name;
    Table first = V550;
    Table last = V650;
};

// Every name of every table, in enumeration order; each table is the
// subsequence of the entries that cover it. The enumeration is the names
// sorted case-insensitively ("ErrorRegisterServer" before "ErrorRegOpenKey",
// "NotOnThisPlatform" before "NoUninstallWarning"), except where Inno
// Setup's own list keeps a group in its Default.isl order: the tables follow
// the stored texts there, and those places are marked.
// Names are those of Default.isl; "unsure" marks a name whose position and
// text are known but whose exact spelling is from memory.
constexpr NameEntry Names[] = {
    // Not sorted: Cancel, SelectAction, Ignore, Retry as stored.
    { "AbortRetryIgnoreCancel", V600 },
    { "AbortRetryIgnoreSelectAction", V600 },
    { "AbortRetryIgnoreIgnore", V600 },
    { "AbortRetryIgnoreRetry", V600 },
    { "AboutSetupMenuItem" },
    { "AboutSetupMessage" },
    { "AboutSetupNote" },
    { "AboutSetupTitle" },
    { "AdminPrivilegesRequired" },
    { "ApplicationsFound" },
    { "ApplicationsFound2" },
    // Unsure: the three Archive* names.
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
    { "CannotInstallToNetworkDrive" },
    { "CannotInstallToUNCPath" },
    { "ChangeDiskTitle" },
    { "ClickFinish" },
    { "ClickNext" },
    { "CloseApplications" },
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
    { "DontCloseApplications" },
    { "DownloadingLabel", V610, V640 }, // "Downloading additional files..."
    { "DownloadingLabel2", V650 }, // "Downloading files..."; unsure of the "2"
    { "EntryAbortRetryIgnore", V550, V553 },
    { "ErrorChangingAttr" },
    { "ErrorCloseApplications", V553 },
    { "ErrorCopying" },
    { "ErrorCreatingDir" },
    { "ErrorCreatingTemp" },
    { "ErrorDownloadAborted", V610 },
    { "ErrorDownloadFailed", V610 },
    { "ErrorDownloading", V650 }, // unsure
    { "ErrorDownloadSizeFailed", V610 },
    { "ErrorExecutingProgram" },
    { "ErrorExtracting", V650 }, // unsure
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
    { "ExistingFileNewer", V550, V603 },
    // This group and the next four: Default.isl order, not sorted.
    { "ExistingFileNewerSelectAction", V610 },
    { "ExistingFileNewer2", V610 },
    { "ExistingFileNewerOverwriteExisting", V610 },
    { "ExistingFileNewerKeepExisting", V610 },
    { "ExistingFileNewerOverwriteOrKeepAll", V610 },
    { "ExistingFileReadOnly", V550, V553 },
    { "ExistingFileReadOnly2", V600 },
    { "ExistingFileReadOnlyRetry", V600 },
    { "ExistingFileReadOnlyKeepExisting", V600 },
    { "ExitSetupMessage" },
    { "ExitSetupTitle" },
    { "ExtractingLabel", V640, V640 }, // "Extracting additional files..."
    { "ExtractingLabel2", V650 }, // "Extracting files..."; unsure of the "2"
    { "FileAbortRetryIgnore", V550, V553 },
    { "FileAbortRetryIgnore2", V550, V553 },
    { "FileAbortRetryIgnoreSkipNotRecommended", V600 },
    { "FileAbortRetryIgnoreIgnoreNotRecommended", V600 },
    { "FileExists", V550, V603 },
    { "FileExistsSelectAction", V610 },
    { "FileExists2", V610 },
    { "FileExistsOverwriteExisting", V610 },
    { "FileExistsKeepExisting", V610 },
    { "FileExistsOverwriteOrKeepAll", V610 },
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
    { "InvalidParameter" },
    { "InvalidPath" },
    { "LastErrorMessage" },
    { "LdrCannotCreateTemp" },
    { "LdrCannotExecTemp" },
    { "LicenseAccepted" },
    { "LicenseLabel" },
    { "LicenseLabel3" },
    { "LicenseNotAccepted" },
    { "MissingWOW64APIs", V550, V553 },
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
    // Default.isl order, not sorted.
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
    // Unsure: the three RetryCancel* names.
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
    { "SetupAlreadyRunning" },
    { "SetupAppRunningError" },
    { "SetupAppTitle" },
    { "SetupFileCorrupt" },
    { "SetupFileCorruptOrWrongVer" },
    { "SetupFileMissing" },
    { "SetupLdrStartupMessage" },
    { "SetupWindowTitle" },
    { "SharedFileNameLabel" }, // before Location: not sorted
    { "SharedFileLocationLabel" },
    { "ShowReadmeCheck" },
    { "ShutdownBlockReasonInstallingApp" },
    { "ShutdownBlockReasonUninstallingApp" },
    { "SourceDoesntExist" },
    { "SourceIsCorrupted" },
    { "SourceVerificationFailed", V650 }, // unsure
    { "StatusClosingApplications" },
    { "StatusCreateDirs" },
    { "StatusCreateIcons" },
    { "StatusCreateIniEntries" },
    { "StatusCreateRegistryEntries" },
    { "StatusDownloadFiles", V650 }, // unsure
    { "StatusExtractFiles" },
    { "StatusRegisterFiles" },
    { "StatusRestartingApplications" },
    { "StatusRollback" },
    { "StatusSavingUninstall" }, // before RunProgram: not sorted
    { "StatusRunProgram" },
    { "StatusUninstalling" },
    { "StopDownload", V610 },
    { "StopExtraction", V640 },
    { "TranslatorNote" },
    { "UninstallAppFullTitle" },
    { "UninstallAppTitle" },
    { "UninstallDataCorrupted" },
    // Default.isl order, not sorted.
    { "UninstallDisplayNameMark", V600 },
    { "UninstallDisplayNameMarks", V600 },
    { "UninstallDisplayNameMark32Bit", V600 },
    { "UninstallDisplayNameMark64Bit", V600 },
    { "UninstallDisplayNameMarkAllUsers", V600 },
    { "UninstallDisplayNameMarkCurrentUser", V600 },
    { "UninstalledAll" },
    { "UninstalledAndNeedsRestart" },
    { "UninstalledMost" },
    { "UninstallAppRunningError" }, // after Uninstalled*: not sorted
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
    // Unsure: the seven Verification* names (sorted as stored, so the
    // order at least agrees with them).
    { "VerificationFileHashIncorrect", V650 },
    { "VerificationFileNameIncorrect", V650 },
    { "VerificationFileSizeIncorrect", V650 },
    { "VerificationFileTagIncorrect", V650 },
    { "VerificationKeyNotFound", V650 },
    { "VerificationSignatureDoesntExist", V650 },
    { "VerificationSignatureInvalid", V650 },
    { "WelcomeLabel1" },
    { "WelcomeLabel2" },
    { "WindowsServicePackRequired" },
    { "WindowsVersionNotSupported" },
    { "WinVersionTooHighError" },
    { "WinVersionTooLowError" },
    { "WizardInfoAfter" },
    { "WizardInfoBefore" },
    { "WizardInstalling" },
    { "WizardLicense" },
    { "WizardPassword" },
    { "WizardPreparing" },
    { "WizardReady" },
    { "WizardSelectDir" }, // before Components: not sorted
    { "WizardSelectComponents" },
    { "WizardSelectProgramGroup" },
    { "WizardSelectTasks" },
    { "WizardUninstalling" },
    { "WizardUserInfo" },
    { "YesRadio" },
};

constexpr size_t CountOf(Table table)
{
    size_t count = 0;
    for (const NameEntry &entry : Names)
        count += entry.first <= table && table <= entry.last;
    return count;
}

static_assert(CountOf(V550) == Tables[V550].count);
static_assert(CountOf(V553) == Tables[V553].count);
static_assert(CountOf(V600) == Tables[V600].count);
static_assert(CountOf(V603) == Tables[V603].count);
static_assert(CountOf(V610) == Tables[V610].count);
static_assert(CountOf(V640) == Tables[V640].count);
static_assert(CountOf(V650) == Tables[V650].count);

const std::array<std::vector<const char *>, TableCount> &BuiltTables()
{
    static const std::array<std::vector<const char *>, TableCount> tables = [] {
        std::array<std::vector<const char *>, TableCount> built;
        for (const NameEntry &entry : Names) {
            for (int t = entry.first; t <= entry.last; ++t)
                built[size_t(t)].push_back(entry.name);
        }
        return built;
    }();
    return tables;
}

} // namespace

std::span<const char *const> MessageNames(std::string_view messagesId, size_t count)
{
    constexpr std::string_view prefix = "Inno Setup Messages (";
    if (messagesId.substr(0, prefix.size()) != prefix)
        return {};
    messagesId.remove_prefix(prefix.size());
    const size_t close = messagesId.find(')');
    if (close == std::string_view::npos)
        return {};
    const std::string_view version = messagesId.substr(0, close);
    const std::string_view rest = messagesId.substr(close + 1);
    if (!rest.empty() && rest != " (u)")
        return {};
    for (size_t t = 0; t < TableCount; ++t) {
        if (Tables[t].version == version && Tables[t].count == count)
            return BuiltTables()[t];
    }
    return {};
}

} // namespace inno
