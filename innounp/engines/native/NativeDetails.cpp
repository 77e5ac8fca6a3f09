/*
 * Fills in the descriptive fields of a listing from the installer's parsed data. DescribeFile
 * handles one [Files] entry, DescribeEmbedded the entries made for the script and the embedded
 * files, and DescribeSetup the languages, the directives and the uninstall key. The directives
 * pass through the Directives helper, which appends them to the summary in the order of the calls.
 * DescribeFile reads entry.time, so the time must be set before it runs.
 */
#include "engines/native/NativeDetails.h"

#include "Installer.h"
#include "Selection.h"
#include "crypto/Hash.h"
#include "script/EmbeddedFiles.h"
#include "script/ScriptWords.h"

#include "base/StringUtils.h"

#include <utility>

namespace {

// Empty for none.
std::string MinVersionText(const inno::WindowsVersion &v, const inno::DataVersion &version)
{
    // The empty text makes Directives::text leave the directive out, so a setup without a version
    // limit shows no MinVersion line.
    if (v.winVersion == 0 && v.ntVersion == 0 && v.ntServicePack == 0)
        return std::string();
    return inno::WindowsVersionText(v, version);
}

// The [Files] flags as a script writes them; those of the location and of
// the installer's encryption follow.
std::vector<std::string> FlagWords(const inno::FileEntry &file, const inno::SetupData &data, bool filesEncrypted)
{
    using inno::FileOption;
    using inno::LocationFlag;
    std::vector<std::string> words;
    const auto flag = [&words](bool set, const char *word) {
        if (set)
            words.emplace_back(word);
    };
    const bool elsewhere = file.options.has(FileOption::Download) || file.options.has(FileOption::ExtractArchive);
    // No location means that the data is not in the installer. A download has none either, but it
    // is marked by its own option and is not called external.
    flag(file.locationEntry < 0 && !file.options.has(FileOption::Download), "external");
    for (const auto &[option, word] : inno::FileOptionWords())
        flag(file.options.has(option), word);
    flag(file.options.has(FileOption::RecurseSubDirsExternal), "recursesubdirs");
    flag(file.options.has(FileOption::CreateAllSubDirs), "createallsubdirs");
    flag(file.bitness == inno::Bitness::Bit32, "32bit");
    flag(file.bitness == inno::Bitness::Bit64, "64bit");
    flag(file.verificationType == inno::FileVerification::ISSig, "issigverify");
    // The flags below come from the stored data, so they need a valid index. Downloads and archive
    // entries are left out even when they carry one.
    if (file.locationEntry >= 0 && !elsewhere && size_t(file.locationEntry) < data.locations.size()) {
        const inno::FileLocationEntry &l = data.locations[size_t(file.locationEntry)];
        // "nocompression" and "noencryption" mark exceptions: they are given only when the setup
        // as a whole compresses or encrypts and this chunk does not. In a setup that stores
        // everything, no file gets "nocompression".
        flag(!l.flags.has(LocationFlag::ChunkCompressed) && data.header.compressMethod != inno::CompressMethod::Stored,
            "nocompression");
        flag(filesEncrypted && !l.flags.has(LocationFlag::ChunkEncrypted), "noencryption");
        flag(l.flags.has(LocationFlag::SolidBreak), "solidbreak");
        flag(l.flags.has(LocationFlag::Touch) || l.flags.has(LocationFlag::ApplyTouchDateTime), "touch");
        // The signing state can come from a location flag or from the `sign` field, and either is
        // enough. "signcheck" is known to the field alone.
        flag(l.flags.has(LocationFlag::Sign) || l.sign == inno::FileSign::Yes, "sign");
        flag(l.flags.has(LocationFlag::SignOnce) || l.sign == inno::FileSign::Once, "signonce");
        flag(l.sign == inno::FileSign::Check, "signcheck");
    }
    return words;
}

const char *EmbeddedKindWord(inno::EmbeddedKind kind)
{
    using inno::EmbeddedKind;
    // There is no default label, so a compiler that warns about unhandled enum values can point at
    // a kind added later. Until it has a case here, it gets the empty word.
    switch (kind) {
    case EmbeddedKind::License:
    case EmbeddedKind::LanguageLicense: return "license";
    case EmbeddedKind::InfoBefore:
    case EmbeddedKind::LanguageInfoBefore: return "infobefore";
    case EmbeddedKind::InfoAfter:
    case EmbeddedKind::LanguageInfoAfter: return "infoafter";
    case EmbeddedKind::LanguageMessages: return "language";
    case EmbeddedKind::CompiledCode: return "compiledcode";
    case EmbeddedKind::CompiledCodeSummary: return "codesummary";
    case EmbeddedKind::WizardImage:
    case EmbeddedKind::WizardSmallImage:
    case EmbeddedKind::WizardBackImage:
    case EmbeddedKind::WizardImageDark:
    case EmbeddedKind::WizardSmallImageDark:
    case EmbeddedKind::WizardBackImageDark: return "wizardimage";
    case EmbeddedKind::DecompressorDll:
    case EmbeddedKind::DecryptionDll:
    case EmbeddedKind::SevenZipDll: return "dll";
    }
    return "";
}

bool OfLanguage(inno::EmbeddedKind kind)
{
    using inno::EmbeddedKind;
    return kind == EmbeddedKind::LanguageLicense || kind == EmbeddedKind::LanguageInfoBefore
        || kind == EmbeddedKind::LanguageInfoAfter || kind == EmbeddedKind::LanguageMessages;
}

// Appends directives to a list it does not own, so the list must outlive it. An empty text or word
// list is dropped as not set, while a Boolean is written even when false. The braces fill
// SetupDirective by position, so a change to the order of its fields must be repeated in the three
// push_back calls.
class Directives {
public:
    explicit Directives(std::vector<SetupDirective> &list) : m_list(list) { }

    void text(const char *name, const std::string &value)
    {
        if (!value.empty())
            m_list.push_back({ name, SetupDirective::Kind::Text, value, false, 0, {} });
    }
    void boolean(const char *name, bool value)
    {
        m_list.push_back({ name, SetupDirective::Kind::Boolean, {}, value, 0, {} });
    }
    void words(const char *name, std::vector<std::string> value)
    {
        if (!value.empty())
            m_list.push_back({ name, SetupDirective::Kind::Words, {}, false, 0, std::move(value) });
    }
    // "yes"/"no" as a Boolean, anything else as the expression it is.
    void booleanExpression(const char *name, const std::string &value)
    {
        // Only the comparison is in small letters: "Yes" becomes the Boolean true, while another
        // expression is kept in its own spelling. An empty value ends in text() and is dropped.
        const std::string word = base::AsciiLower(value);
        if (word == "yes" || word == "true" || word == "no" || word == "false")
            boolean(name, word == "yes" || word == "true");
        else
            text(name, value);
    }

private:
    std::vector<SetupDirective> &m_list;
};

} // namespace

void DescribeFile(SetupEntry &entry, const inno::FileEntry &file, const inno::SetupData &data, bool filesEncrypted)
{
    entry.components = inno::NamesIn(file.components);
    entry.tasks = inno::NamesIn(file.tasks);
    entry.languages = inno::NamesIn(file.languages);
    entry.check = file.check;
    entry.flags = FlagWords(file, data, filesEncrypted);
    const bool elsewhere = file.options.has(inno::FileOption::Download)
        || file.options.has(inno::FileOption::ExtractArchive);
    // Without usable stored data the location, checksum and time fields keep the values the entry
    // came with. The fields set above do not depend on a location.
    if (file.locationEntry < 0 || elsewhere || size_t(file.locationEntry) >= data.locations.size())
        return;
    const inno::FileLocationEntry &location = data.locations[size_t(file.locationEntry)];
    entry.location = file.locationEntry;
    entry.checksumAlgorithm = location.checksumKind == inno::ChecksumKind::Sha256 ? "sha256" : "sha1";
    entry.checksum = location.checksumBytes();
    // Local time is claimed only when there is a time at all; an entry without one stays false
    // whatever its flag says.
    entry.timeIsLocal = entry.time.has_value() && !location.flags.has(inno::LocationFlag::TimeStampInUTC);
}

void DescribeEmbedded(std::vector<SetupEntry> &made, const inno::EmbeddedFiles &embedded,
    const inno::SetupData &data, const std::unordered_map<int, std::string> &contents)
{
    for (size_t i = 0; i < made.size(); ++i) {
        SetupEntry &entry = made[i];
        if (i == 0) {
            entry.embeddedKind = "script";
        } else {
            // Entry 0 is the script, so entry i belongs to embedded file i - 1. `made` must hold
            // no more than one entry above the number of embedded files.
            const inno::EmbeddedFile &file = embedded.files[i - 1];
            entry.embeddedKind = EmbeddedKindWord(file.kind);
            // The index counts languages only for the kinds OfLanguage names, so it must not be
            // used for the others. A negative index turns huge in the cast and fails the bound as
            // well.
            if (OfLanguage(file.kind) && size_t(file.index) < data.languages.size())
                entry.languages = { data.languages[size_t(file.index)].name };
        }
        // Made here, so no stored checksum: the digest of what -x writes.
        const auto content = contents.find(int(i));
        // `contents` is keyed by the position in `made`, with the script at 0, not by the position
        // in embedded.files. An entry without content there gets no checksum.
        if (content != contents.end()) {
            entry.checksumAlgorithm = "sha256";
            entry.checksum = inno::Sha256(content->second);
        }
    }
}

void DescribeSetup(SetupSummary &summary, const inno::Installer &installer)
{
    const inno::SetupData &data = installer.data();
    const inno::SetupHeader &h = data.header;
    const inno::DataVersion &version = installer.version();
    // The languages, the directives and the uninstall key are all appended below, so the summary
    // must come in with these empty; a second call would double them.
    summary.detailed = true;
    summary.dataId = installer.dataId();
    for (const inno::LanguageEntry &language : data.languages) {
        SetupLanguage entry { language.name, language.languageName, language.languageID, std::nullopt };
        // Unicode data needs no code page for its texts, so the field stays unset there instead of
        // showing a number without meaning.
        if (!version.unicode)
            entry.codePage = language.languageCodePage;
        summary.languageList.push_back(std::move(entry));
    }

    Directives d(summary.directives);
    d.text("AppId", h.appId);
    d.text("AppName", h.appName);
    d.text("AppVersion", h.appVersion);
    d.text("AppVerName", h.appVerName);
    d.text("AppPublisher", h.appPublisher);
    d.text("AppPublisherURL", h.appPublisherURL);
    d.text("AppSupportURL", h.appSupportURL);
    d.text("AppSupportPhone", h.appSupportPhone);
    d.text("AppUpdatesURL", h.appUpdatesURL);
    d.text("AppCopyright", h.appCopyright);
    d.text("AppContact", h.appContact);
    d.text("AppComments", h.appComments);
    d.text("AppReadmeFile", h.appReadmeFile);
    d.text("DefaultDirName", h.defaultDirName);
    d.text("DefaultGroupName", h.defaultGroupName);
    d.text("OutputBaseFilename", h.baseFilename);
    d.text("UninstallDisplayName", h.uninstallDisplayName);
    d.text("UninstallDisplayIcon", h.uninstallDisplayIcon);
    // Indexed by the enum's value, so the words must stand in the order of the enum. The same
    // holds for the compression words and for ShowLanguageDialog below.
    const char *privileges[] = { "none", "poweruser", "admin", "lowest" };
    d.text("PrivilegesRequired", privileges[size_t(h.privilegesRequired)]);
    std::vector<std::string> overrides;
    if (h.privilegesRequiredOverridesAllowed.has(inno::PrivilegesOverride::CommandLine))
        overrides.emplace_back("commandline");
    if (h.privilegesRequiredOverridesAllowed.has(inno::PrivilegesOverride::Dialog))
        overrides.emplace_back("dialog");
    d.words("PrivilegesRequiredOverridesAllowed", std::move(overrides));
    // Expressions from 6.3.0, sets before.
    const bool expressions = version.atLeast(6, 3, 0);
    d.text("ArchitecturesAllowed",
        expressions ? h.architecturesAllowed : inno::ArchitectureWords(h.architecturesAllowedSet));
    d.text("ArchitecturesInstallIn64BitMode",
        expressions ? h.architecturesInstallIn64BitMode
                    : inno::ArchitectureWords(h.architecturesInstallIn64BitModeSet));
    d.text("MinVersion", MinVersionText(h.minVersion, version));
    d.text("OnlyBelowVersion", MinVersionText(h.onlyBelowVersion, version));
    d.booleanExpression("Uninstallable", h.uninstallable);
    d.booleanExpression("CreateUninstallRegKey", h.createUninstallRegKey);
    const char *compression[] = { "none", "zip", "bzip", "lzma", "lzma2" };
    d.text("Compression", compression[size_t(h.compressMethod)]);
    d.boolean("SolidCompression", inno::IsSolid(data));
    // The loader is asked for first, so the offsets are read only when there is one; without it
    // the answer is false.
    d.boolean("DiskSpanning", installer.hasLoader() && installer.offsets().spanned());
    d.text("ShowLanguageDialog", std::array { "yes", "no", "auto" }[size_t(h.showLanguageDialog)]);

    // Setup falls back to AppName without an AppId; "{{" is its escaped brace.
    const std::string &id = h.appId.empty() ? h.appName : h.appId;
    // The first brace of a pair is copied and the second skipped: "{{AB}" gives "{AB}" and, with
    // the ending, "{AB}_is1". A single brace is copied as it is, and of three in a row two remain.
    for (size_t i = 0; i < id.size(); ++i) {
        summary.uninstallKey += id[i];
        if (id[i] == '{' && i + 1 < id.size() && id[i + 1] == '{')
            ++i;
    }
    summary.uninstallKey += "_is1";
}
