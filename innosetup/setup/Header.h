// TSetupHeader: the first record of block 1, the [Setup] section as
// compiled, with the number of entries of every later array.
#pragma once

#include "setup/Fields.h"

#include <array>
#include <cstdint>
#include <string>

namespace inno {

// Collects the options of different versions, so an enumerator's number must not be taken for its
// bit in a stored set; HeaderHasOption tells whether a given version stores it. Some directives,
// such as ChangesEnvironment and UsePreviousAppDir, are options only in older versions and become
// strings in SetupHeader later.
enum class HeaderOption {
    DisableStartupPrompt,
    CreateAppDir,
    AllowNoIcons,
    AlwaysRestart,
    AlwaysUsePersonalGroup,
    WindowVisible,
    WindowShowCaption,
    WindowResizable,
    WindowStartMaximized,
    EnableDirDoesntExistWarning,
    Password,
    AllowRootDirectory,
    DisableFinishedPage,
    ChangesAssociations,
    UsePreviousAppDir,
    BackColorHorizontal,
    UsePreviousGroup,
    UpdateUninstallLogAppName,
    UsePreviousSetupType,
    DisableReadyMemo,
    AlwaysShowComponentsList,
    FlatComponentsList,
    ShowComponentSizes,
    UsePreviousTasks,
    DisableReadyPage,
    AlwaysShowDirOnReadyPage,
    AlwaysShowGroupOnReadyPage,
    AllowUNCPath,
    UserInfoPage,
    UsePreviousUserInfo,
    UninstallRestartComputer,
    RestartIfNeededByRun,
    ShowTasksTreeLines,
    AllowCancelDuringInstall,
    WizardImageStretch,
    AppendDefaultDirName,
    AppendDefaultGroupName,
    EncryptionUsed,
    ChangesEnvironment,
    ShowUndisplayableLanguages,
    SetupLogging,
    SignedUninstaller,
    UsePreviousLanguage,
    DisableWelcomePage,
    CloseApplications,
    RestartApplications,
    AllowNetworkDrive,
    ForceCloseApplications,
    AppNameHasConsts,
    UsePreviousPrivileges,
    WizardResizable,
    UninstallLogging,
    WizardModern,
    WizardBorderStyled,
    WizardKeepAspectRatio,
    WizardLightButtonsUnstyled,
    RedirectionGuard,
    WizardBevelsHidden
};
const char *Name(HeaderOption flag); // "shPassword"
// Whether `version`'s layout stores the option at all.
bool HeaderHasOption(const DataVersion &version, HeaderOption flag);

// Processor architectures of the ArchitecturesAllowed/InstallIn64BitMode
// sets, up to 6.2.2 (strings from 6.3.0).
enum class Architecture { Unknown, X86, X64, IA64, ARM64 };
const char *Name(Architecture flag); // "paX64"
// The set as the script's words: "x86 x64"; empty for an empty set.
std::string ArchitectureWords(const FlagSet<Architecture> &set);

// Members of a set, not alternatives: privilegesRequiredOverridesAllowed can hold both, one or
// neither.
enum class PrivilegesOverride { CommandLine, Dialog };
const char *Name(PrivilegesOverride flag); // "proDialog"

// The byte-sized enums from here on are numbered from 0 in declaration order, so Append is 0 and
// Overwrite is 2. Inserting a value anywhere but at the end renumbers the ones after it.
enum class UninstallLogMode : uint8_t { Append, New, Overwrite };
enum class DirExistsWarning : uint8_t { Auto, No, Yes };
// Not ordered by strength: Lowest is 3 and Admin is 2, so compare for equality and not with < or
// >.
enum class PrivilegesRequired : uint8_t { None, PowerUser, Admin, Lowest };
// Yes is 0 here, while in DirExistsWarning and DisablePage 0 is Auto and Yes is 2; the numbers
// cannot be carried from one enum to another.
enum class ShowLanguageDialog : uint8_t { Yes, No, Auto };
enum class LanguageDetectionMethod : uint8_t { UILanguage, Locale, None };
enum class CompressMethod : uint8_t { Stored, Zip, Bzip, Lzma, Lzma2 };
// Three states, so a test for non-zero is not a test for Yes: No is 1.
enum class DisablePage : uint8_t { Auto, No, Yes }; // DisableDirPage, DisableProgramGroupPage
enum class WizardImageAlphaFormat : uint8_t { Ignored, Defined, Premultiplied };
enum class WizardStyle : uint8_t { Classic, Modern };
enum class WizardDarkStyle : uint8_t { Light, Dark, Dynamic };
enum class WizardLightControlStyling : uint8_t { All, AllButButtons, OnlyRequired };
const char *Name(UninstallLogMode value); // "lmAppend"
const char *Name(DirExistsWarning value); // "ddAuto"
const char *Name(PrivilegesRequired value); // "prAdmin"
const char *Name(ShowLanguageDialog value); // "slYes"
const char *Name(LanguageDetectionMethod value); // "ldUILanguage"
const char *Name(CompressMethod value); // "cmLZMA2"
const char *Name(DisablePage value); // "dpAuto"
const char *Name(WizardImageAlphaFormat value); // "afIgnored"
const char *Name(WizardStyle value); // "wsModern"
const char *Name(WizardDarkStyle value); // "wdsDynamic"
const char *Name(WizardLightControlStyling value); // "wcsAll"

// Fields a version does not have keep their default.
struct SetupHeader {
    // An empty string can mean that the script left the value empty or that the version has no
    // such field; only the version tells the two apart.
    std::string appName;
    std::string appVerName;
    std::string appId;
    std::string appCopyright;
    std::string appPublisher;
    std::string appPublisherURL;
    std::string appSupportPhone;
    std::string appSupportURL;
    std::string appUpdatesURL;
    std::string appVersion;
    std::string defaultDirName;
    std::string defaultGroupName;
    std::string baseFilename;
    std::string uninstallFilesDir;
    std::string uninstallDisplayName;
    std::string uninstallDisplayIcon;
    std::string appMutex;
    std::string defaultUserInfoName;
    std::string defaultUserInfoOrg;
    std::string defaultUserInfoSerial;
    std::string appReadmeFile;
    std::string appContact;
    std::string appComments;
    std::string appModifyPath;
    std::string createUninstallRegKey;
    // Text and not a flag, because the directive accepts an expression as well as a plain yes or
    // no.
    std::string uninstallable;
    std::string closeApplicationsFilter; // 5.5.0+
    std::string setupMutex; // 5.5.6+
    // Empty before 6.0.0, where HeaderOption::ChangesEnvironment in options carries the setting;
    // code that handles both ages has to look at the version first. The same goes for
    // changesAssociations.
    std::string changesEnvironment; // 6.0.0+ (an option before)
    std::string changesAssociations; // 6.0.0+ (an option before)
    // Up to 6.2.2 the value is in architecturesAllowedSet instead, and ArchitectureWords turns
    // that set into text for uniform output.
    std::string architecturesAllowed; // 6.3.0+ (a set before)
    std::string architecturesInstallIn64BitMode; // 6.3.0+ (a set before)
    std::string closeApplicationsFilterExcludes; // 6.4.2+
    std::string sevenZipLibraryName; // 6.5.0+
    // This string and the four below replace the options of the same names. UsePreviousLanguage
    // and UsePreviousPrivileges have no string counterpart here.
    std::string usePreviousAppDir; // 6.7.0+ (options before)
    std::string usePreviousGroup;
    std::string usePreviousSetupType;
    std::string usePreviousTasks;
    std::string usePreviousUserInfo;

    // AnsiStrings: raw bytes (RTF or text as the compiler embedded them).
    std::string licenseText;
    std::string infoBeforeText;
    std::string infoAfterText;
    // Compiled script is binary and can contain zero bytes, so use the string's size and not a
    // C-string function.
    std::string compiledCodeText;

    // 256 bits, one for each byte value: value b is bit b % 8 of element b / 8. For 0x81 (129)
    // that is bit 1 of element 16. All zero means no lead bytes.
    std::array<uint8_t, 32> leadBytes {}; // ANSI builds: set of DBCS lead bytes

    // The counts are signed, so a damaged file can yield a negative one, which would become huge
    // if converted to size_t unchecked. The entry types' MinimumSize gives a plausibility bound:
    // 1000 INI entries at 61 bytes need at least 61000 bytes.
    int32_t numLanguageEntries = 0;
    int32_t numCustomMessageEntries = 0;
    int32_t numPermissionEntries = 0;
    int32_t numTypeEntries = 0;
    int32_t numComponentEntries = 0;
    int32_t numTaskEntries = 0;
    int32_t numDirEntries = 0;
    // Stays 0 before 6.5.0, so a loop over the count reads no keys from older data.
    int32_t numISSigKeyEntries = 0; // 6.5.0+
    int32_t numFileEntries = 0;
    int32_t numFileLocationEntries = 0;
    int32_t numIconEntries = 0;
    int32_t numIniEntries = 0;
    int32_t numRegistryEntries = 0;
    int32_t numInstallDeleteEntries = 0;
    int32_t numUninstallDeleteEntries = 0;
    int32_t numRunEntries = 0;
    int32_t numUninstallRunEntries = 0;
    // 7.0.0.3: the [Code] compiler's version (0 without [Code]); bit 31 = 64-bit.
    uint32_t compiledCodeVersion = 0;

    WindowsVersion minVersion;
    WindowsVersion onlyBelowVersion;
    int32_t backColor = 0; // up to 6.3.x
    int32_t backColor2 = 0;
    // Outside its version range this stays Classic, which then says nothing about the look the
    // script chose.
    WizardStyle wizardStyle = WizardStyle::Classic; // 6.0.0 – 6.5.x
    int32_t wizardSizePercentX = 0; // 6.0.0+
    int32_t wizardSizePercentY = 0;
    WizardDarkStyle wizardDarkStyle = WizardDarkStyle::Light; // 6.6.0+
    WizardImageAlphaFormat wizardImageAlphaFormat = WizardImageAlphaFormat::Ignored; // 5.5.7+
    // Stays 0 from 5.5.7 to 6.5.1, where the field is absent; 0 is also the number for black, so
    // check the version before using it as a colour.
    int32_t wizardImageBackColor = 0; // up to 5.5.6, again from 6.5.2
    int32_t wizardSmallImageBackColor = 0; // 6.5.2+
    int32_t wizardBackColor = 0; // 6.7.0+
    int32_t wizardImageBackColorDynamicDark = 0; // 6.6.0+
    int32_t wizardSmallImageBackColorDynamicDark = 0; // 6.6.0+
    int32_t wizardBackColorDynamicDark = 0; // 6.7.0+
    // In versions before 6.6.1 the 0 means absent, not fully transparent.
    uint8_t wizardImageOpacity = 0; // 6.6.1+
    uint8_t wizardBackImageOpacity = 0; // 6.7.0+
    WizardLightControlStyling wizardLightControlStyling = WizardLightControlStyling::All; // 6.7.0+

    // Up to 6.3.x: SHA-1 of "PasswordCheckHash" + salt + password.
    std::array<uint8_t, 20> passwordHash {};
    std::array<uint8_t, 8> passwordSalt {};
    // 6.4.x (from 6.5.0 in the encryption header outside block 1).
    int32_t passwordTest = 0;
    // Goes into the key derivation along with the password and encryptionKDFIterations; a change
    // to any of the three gives a different key.
    std::array<uint8_t, 16> encryptionKDFSalt {};
    int32_t encryptionKDFIterations = 0;
    // i64 RandomXorStartOffset, i32 RandomXorFirstSlice, 3 × i32 random.
    std::array<uint8_t, 24> encryptionBaseNonce {};

    int64_t extraDiskSpaceRequired = 0;
    int32_t slicesPerDisk = 0;
    UninstallLogMode uninstallLogMode = UninstallLogMode::Append;
    DirExistsWarning dirExistsWarning = DirExistsWarning::Auto;
    PrivilegesRequired privilegesRequired = PrivilegesRequired::None;
    // Empty both when no override is allowed and before 6.0.0.
    FlagSet<PrivilegesOverride> privilegesRequiredOverridesAllowed; // 6.0.0+
    ShowLanguageDialog showLanguageDialog = ShowLanguageDialog::Yes;
    LanguageDetectionMethod languageDetectionMethod = LanguageDetectionMethod::UILanguage;
    CompressMethod compressMethod = CompressMethod::Stored;
    // Also empty from 6.3.0, where architecturesAllowed holds the setting as text, so an empty set
    // alone does not show that the script set no limit.
    FlagSet<Architecture> architecturesAllowedSet; // up to 6.2.2
    FlagSet<Architecture> architecturesInstallIn64BitModeSet; // up to 6.2.2
    DisablePage disableDirPage = DisablePage::Auto;
    DisablePage disableProgramGroupPage = DisablePage::Auto;
    // Signed 64 bits hold the full range of the older unsigned field: 3000000000 would not fit in
    // an int32_t.
    int64_t uninstallDisplaySize = 0; // u32 before 5.5.0
    // A flag missing here is either off or not stored by this version; HeaderHasOption separates
    // the two cases.
    FlagSet<HeaderOption> options;

    // Fills the object in place. Start from a fresh SetupHeader, since the defaults of absent
    // fields come from the member initialisers and not from a reset.
    void read(RecordReader &reader);
};

} // namespace inno
