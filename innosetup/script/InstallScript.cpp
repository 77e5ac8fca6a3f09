/*
 * Writes an Inno Setup script from decoded installer headers. WriteInstallScript builds a Writer,
 * whose write() calls the section methods in a fixed order; these turn records into lines through
 * Entry for "Name: value" parameters and through ScriptText for directives and headings, and the
 * text grows in one shared buffer. The small converters at the top give values in the compiler's
 * spelling, and an empty string from them makes the parameter or directive drop out. Paths of
 * embedded files come from EmbeddedFiles by kind and index, paths of payload files from
 * ScriptFacts by file index.
 */
#include "script/InstallScript.h"

#include "code/CodeStubs.h"
#include "script/ScriptWords.h"
#include "util/Error.h"
#include "util/Text.h"

#include <cstdint>
#include <cstdio>

namespace inno {

namespace {

// Upper-case hex, padded with zeros to at least `digits`: Hex(10, 2) gives "0A". The width is a
// minimum, so a larger value is written in full, and the buffer has room for the 16 digits a
// 64-bit value can take.
std::string Hex(uint64_t value, int digits)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*llX", digits, static_cast<unsigned long long>(value));
    return buffer;
}

// A parameter value in double quotes; the compiler reads "" as one quote.
std::string Quote(const std::string &value)
{
    // Example: say "hi" becomes "say ""hi""", outer quotes included.
    std::string quoted = "\"";
    for (char c : value) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + '"';
}

// Line breaks inside messages are written as %n.
std::string MessageText(const std::string &value)
{
    std::string text;
    // CR LF counts as one break, so its second character is skipped; the length test keeps the
    // look-ahead inside the string. A CR without LF is copied as it is. "a\r\nb\nc" becomes
    // "a%nb%nc".
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') {
            text += "%n";
            ++i;
        } else if (value[i] == '\n') {
            text += "%n";
        } else {
            text += value[i];
        }
    }
    return text;
}

// All three numbers must be zero; setup() then leaves the MinVersion or OnlyBelowVersion directive
// out.
bool IsZero(const WindowsVersion &v) { return v.winVersion == 0 && v.ntVersion == 0 && v.ntServicePack == 0; }
// versions() uses this to find entries whose limit differs from that of [Setup]. The service pack
// counts too, so the same Windows version with another service pack is a difference.
bool operator==(const WindowsVersion &a, const WindowsVersion &b)
{
    return a.winVersion == b.winVersion && a.ntVersion == b.ntVersion && a.ntServicePack == b.ntServicePack;
}

// A TColor as the compiler reads it: $BBGGRR, or a value with its high byte
// set (clNone, system colours) in full.
std::string ColorText(int32_t color)
{
    if (uint32_t(color) == 0x1FFFFFFF)
        return "clNone";
    // The casts to unsigned matter for system colours, which are negative as int32_t: the shift
    // then brings in zeros. -16777201 is 0xFF00000F and gives "$FF00000F", while 0x0000FF has a
    // zero high byte and gives six digits, "$0000FF".
    return "$" + Hex(uint32_t(color), uint32_t(color) >> 24 ? 8 : 6);
}

const char *YesNo(bool value) { return value ? "yes" : "no"; }

// Builds one "Name: value; Param: value; Flags: a b" line.
class Entry {
public:
    // `always` is for parameters that must appear even with an empty value, as Name: ""; otherwise
    // an empty value drops the parameter. Parameters come out in the order of the calls.
    Entry &quoted(const char *name, const std::string &value, bool always = false)
    {
        if (always || !value.empty())
            m_params.push_back(std::string(name) + ": " + Quote(value));
        return *this;
    }
    // For values that take no quotes, or that the caller has quoted already. Converters return ""
    // when there is nothing to say, so callers pass the result on without testing it.
    Entry &plain(const char *name, const std::string &value)
    {
        if (!value.empty())
            m_params.push_back(std::string(name) + ": " + value);
        return *this;
    }
    Entry &flag(bool set, const char *word)
    {
        if (set)
            m_flags.push_back(word);
        return *this;
    }
    // Flags are kept apart from the parameters so they end up last and in one list, whatever the
    // order of the calls: quoted("Name", "x"), flag(true, "a"), flag(true, "b") gives Name: "x";
    // Flags: a b. With no flag set the Flags parameter is missing altogether.
    std::string text() const
    {
        std::string line;
        for (const std::string &param : m_params)
            line += (line.empty() ? "" : "; ") + param;
        if (!m_flags.empty()) {
            std::string flags;
            for (const std::string &word : m_flags)
                flags += (flags.empty() ? "" : " ") + word;
            line += (line.empty() ? "Flags: " : "; Flags: ") + flags;
        }
        return line;
    }

private:
    std::vector<std::string> m_params;
    std::vector<std::string> m_flags;
};

// Who a permission entry grants to, for the SIDs the compiler knows by name.
std::string SidName(uint64_t authority, const std::vector<uint32_t> &sub)
{
    // Compares the whole list, so the number of sub-authorities counts as well: authority 5 with {
    // 32 } alone does not match admins, which needs { 32, 544 }.
    const auto is = [&](uint64_t a, std::initializer_list<uint32_t> s) {
        return authority == a && sub == std::vector<uint32_t>(s);
    };
    if (is(1, { 0 }))
        return "everyone";
    if (is(3, { 0 }))
        return "creatorowner";
    if (is(5, { 18 }))
        return "system";
    if (is(5, { 11 }))
        return "authusers";
    if (is(5, { 19 }))
        return "localservice";
    if (is(5, { 20 }))
        return "networkservice";
    if (is(5, { 6 }))
        return "service";
    if (is(5, { 32, 544 }))
        return "admins";
    if (is(5, { 32, 545 }))
        return "users";
    if (is(5, { 32, 546 }))
        return "guests";
    if (is(5, { 32, 547 }))
        return "powerusers";
    // A SID without a name above is written in its usual string form: authority 5 with { 32, 555 }
    // gives S-1-5-32-555.
    std::string text = "S-1-" + std::to_string(authority);
    for (uint32_t part : sub)
        text += "-" + std::to_string(part);
    return text;
}

// "users-modify admins-full". Each stored grant: a SID (6-byte authority,
// sub-authority count, two sub-authorities) and an access mask, packed.
std::string PermissionsText(const std::string &raw, bool registry)
{
    // A grant is 19 bytes: authority at 0 to 5, count at 6, sub-authorities at 7 and 11, mask at
    // 15. A string of 38 bytes holds two grants; a length that is no multiple of 19 gives "", and
    // the entry gets no Permissions parameter.
    constexpr size_t GrantSize = 6 + 1 + 8 + 4;
    if (raw.empty() || raw.size() % GrantSize != 0)
        return {};
    std::string text;
    for (size_t at = 0; at < raw.size(); at += GrantSize) {
        // The cast to uint8_t is needed because char may be signed: byte 0x80 would otherwise
        // widen to 0xFFFFFF80 and spoil the bytes joined to it.
        const auto byte = [&](size_t i) { return uint8_t(raw[at + i]); };
        const auto dword = [&](size_t i) {
            return uint32_t(byte(i)) | uint32_t(byte(i + 1)) << 8 | uint32_t(byte(i + 2)) << 16
                | uint32_t(byte(i + 3)) << 24;
        };
        uint64_t authority = 0;
        for (size_t i = 0; i < 6; ++i)
            authority = authority << 8 | byte(i); // big-endian, as Windows keeps it
        // A grant has room for two sub-authorities, so a larger count is cut to 2; without that, a
        // third would be read from the mask's bytes.
        const unsigned count = byte(6) > 2 ? 2 : byte(6);
        std::vector<uint32_t> sub;
        for (unsigned i = 0; i < count; ++i)
            sub.push_back(dword(7 + 4 * i));
        const uint32_t mask = dword(15);
        std::string access;
        // The same word stands for different masks on registry keys and on files or folders, so
        // the caller must say which it has. A mask without a word is written as a number: 0x120089
        // on a file gives "$00120089".
        if (registry)
            access = mask == 0xF003F ? "full" : mask == 0x3001F ? "modify" : mask == 0x20019 ? "read" : "";
        else
            access = mask == 0x1F01FF ? "full" : mask == 0x1301BF ? "modify" : mask == 0x1200A9 ? "readexec" : "";
        if (access.empty())
            access = "$" + Hex(mask, 8);
        text += (text.empty() ? "" : " ") + SidName(authority, sub) + "-" + access;
    }
    return text;
}

// Bits outside the table are dropped: 0x23 gives "readonly hidden". The words keep the table's
// order, and no known bit gives "", which leaves the parameter out.
std::string AttribsText(int32_t attribs)
{
    std::string text;
    const std::pair<int32_t, const char *> known[]
        = { { 0x1, "readonly" }, { 0x2, "hidden" }, { 0x4, "system" }, { 0x2000, "notcontentindexed" } };
    for (const auto &[bit, word] : known) {
        if (attribs & bit)
            text += (text.empty() ? "" : " ") + std::string(word);
    }
    return text;
}

// ShowCmd values the compiler writes for runhidden/runminimized/runmaximized.
void ShowCmdFlags(Entry &e, int32_t showCmd, bool canHide)
{
    // Icons pass canHide as false, so they do not get runhidden. The three tests exclude each
    // other, so at most one flag is set; other codes, such as 1, set none.
    e.flag(canHide && showCmd == 0, "runhidden");
    e.flag(showCmd == 7 || showCmd == 2 || showCmd == 6, "runminimized");
    e.flag(showCmd == 3, "runmaximized");
}

// The low byte is the virtual key and the high byte holds the modifiers. 0x0341 has modifiers 3,
// ctrl (2) plus shift (1), and key 0x41, so it gives "ctrl+shift+A". 0 means no hot key and
// returns "", which drops the parameter.
std::string HotKeyText(uint16_t hotKey)
{
    if (!hotKey)
        return {};
    std::string text;
    const unsigned modifiers = hotKey >> 8, key = hotKey & 0xFF;
    if (modifiers & 2)
        text += "ctrl+";
    if (modifiers & 4)
        text += "alt+";
    if (modifiers & 1)
        text += "shift+";
    // Virtual-key codes of digits and letters equal their ASCII codes. The function keys run from
    // 0x70 (F1) to 0x87 (F24), hence the subtraction of 0x6F. Other keys are written as numbers,
    // 0x2E as "$2E".
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        text += char(key);
    else if (key >= 0x70 && key <= 0x87)
        text += "F" + std::to_string(key - 0x6F);
    else
        text += "$" + Hex(key, 2);
    return text;
}

std::string GuidText(const std::array<uint8_t, 16> &g)
{
    // A Windows GUID keeps its first three fields little-endian, so the loop starts at the last
    // byte of the field: 78 56 34 12 gives "12345678". The remaining eight are plain bytes and
    // keep their order.
    const auto le = [&](int at, int bytes) {
        uint64_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | g[size_t(at + i)];
        return Hex(value, bytes * 2);
    };
    std::string text = le(0, 4) + "-" + le(4, 2) + "-" + le(6, 2) + "-";
    for (int i = 8; i < 16; ++i) {
        // Bytes 8 and 9 form the fourth group, bytes 10 to 15 the last.
        if (i == 10)
            text += "-";
        text += Hex(g[size_t(i)], 2);
    }
    return text;
}

// The script's text buffer. Lines end in CR LF, and section() puts an empty line before a heading
// unless the buffer is still empty.
class ScriptText {
public:
    void line(const std::string &text = {}) { m_text += text + "\r\n"; }
    void section(const char *name)
    {
        if (!m_text.empty())
            line();
        line(std::string("[") + name + "]");
    }
    // An empty value writes nothing, so callers pass optional texts unchecked. The value goes out
    // as it is, without quoting.
    void directive(const char *name, const std::string &value)
    {
        if (!value.empty())
            line(std::string(name) + "=" + value);
    }
    const std::string &text() const { return m_text; }

private:
    std::string m_text;
};

// Turns one SetupData into script text. It keeps references to all four constructor arguments, so
// they must outlive it, and write() is meant to run once per object, since the buffer is appended
// to and not cleared.
class Writer {
public:
    Writer(const SetupData &data, const DataVersion &version, const EmbeddedFiles &embedded, const ScriptFacts &facts)
        : d(data), h(data.header), v(version), m_embedded(embedded), m_facts(facts)
    {
        // SIZE_MAX marks a location that no file entry has claimed yet. The table is built up
        // front because sourceOf() needs the first user of a location, whichever entry it is asked
        // about.
        m_firstOfLocation.assign(d.locations.size(), SIZE_MAX);
        for (size_t i = 0; i < d.files.size(); ++i) {
            const FileEntry &f = d.files[i];
            // Inside() comes before the casts, since it rules out a negative locationEntry. A slot
            // is filled once, so the lowest index wins: with entries 4 and 9 at location 2, slot 2
            // keeps 4. The uninstaller's entry is passed over, as files() does not list it.
            if (f.fileType != FileType::UninstExe && Inside(f) && size_t(f.locationEntry) < d.locations.size()
                && m_firstOfLocation[size_t(f.locationEntry)] == SIZE_MAX)
                m_firstOfLocation[size_t(f.locationEntry)] = i;
        }
    }

    std::string write()
    {
        s.line("; Rebuilt by " + m_facts.producer + " from the headers of an installer made with "
            + m_facts.dataId + ".");
        s.line("; Paths of files point at where the unpack tool puts them; defaults the compiler fills in");
        s.line("; appear as values.");
        // Sections are appended as they are called, so this is their order in the script. Those
        // after [Setup] leave themselves out when they have nothing to list.
        setup();
        languages();
        customMessages();
        types();
        components();
        tasks();
        dirs();
        files();
        icons();
        ini();
        registry();
        deletes("InstallDelete", d.installDeletes);
        deletes("UninstallDelete", d.uninstallDeletes);
        runs("Run", d.runs, false);
        runs("UninstallRun", d.uninstallRuns, true);
        code();
        return s.text();
    }

private:
    bool has(HeaderOption option) const { return h.options.has(option); }
    bool stored(HeaderOption option) const { return HeaderHasOption(v, option); }
    // has() tells whether the option is set, stored() whether headers of this version hold it at
    // all. Without the second test an option the version lacks would be written as "no".
    void boolean(const char *name, HeaderOption option)
    {
        if (stored(option))
            s.directive(name, YesNo(has(option)));
    }
    // Joins the paths of images 0 to count - 1 with commas. Indexes without a file are skipped, so
    // when the images were not collected the list is empty and the directive drops out. Two BMP
    // wizard images give "embedded\WizardImage0.bmp,embedded\WizardImage1.bmp".
    std::string embeddedList(EmbeddedKind kind, size_t count) const
    {
        std::string list;
        for (size_t i = 0; i < count; ++i) {
            const std::string path = m_embedded.pathOf(kind, int(i));
            if (!path.empty())
                list += (list.empty() ? "" : ",") + path;
        }
        return list;
    }

    void setup()
    {
        s.section("Setup");
        s.directive("AppName", h.appName);
        s.directive("AppVerName", h.appVerName);
        s.directive("AppId", h.appId);
        s.directive("AppVersion", h.appVersion);
        s.directive("AppPublisher", h.appPublisher);
        s.directive("AppPublisherURL", h.appPublisherURL);
        s.directive("AppSupportPhone", h.appSupportPhone);
        s.directive("AppSupportURL", h.appSupportURL);
        s.directive("AppUpdatesURL", h.appUpdatesURL);
        s.directive("AppCopyright", h.appCopyright);
        s.directive("AppContact", h.appContact);
        s.directive("AppComments", h.appComments);
        s.directive("AppReadmeFile", h.appReadmeFile);
        s.directive("AppModifyPath", h.appModifyPath);
        s.directive("AppMutex", h.appMutex);
        s.directive("SetupMutex", h.setupMutex);
        s.directive("DefaultDirName", h.defaultDirName);
        s.directive("DefaultGroupName", h.defaultGroupName);
        s.directive("DefaultUserInfoName", h.defaultUserInfoName);
        s.directive("DefaultUserInfoOrg", h.defaultUserInfoOrg);
        s.directive("DefaultUserInfoSerial", h.defaultUserInfoSerial);
        s.directive("OutputBaseFilename", h.baseFilename);
        s.directive("UninstallFilesDir", h.uninstallFilesDir);
        s.directive("UninstallDisplayName", h.uninstallDisplayName);
        s.directive("UninstallDisplayIcon", h.uninstallDisplayIcon);
        // Numbers need a test of their own: directive() drops empty texts, but std::to_string(0)
        // is "0" and would be written.
        if (h.uninstallDisplaySize)
            s.directive("UninstallDisplaySize", std::to_string(h.uninstallDisplaySize));
        s.directive("Uninstallable", h.uninstallable);
        s.directive("CreateUninstallRegKey", h.createUninstallRegKey);
        // The word arrays in this method are indexed by the enum's value, so the words have to
        // follow the enum's order and cover its values; a value added to the enum needs a word
        // here too.
        s.directive("UninstallLogMode", std::array { "append", "new", "overwrite" }[size_t(h.uninstallLogMode)]);
        s.directive("CloseApplicationsFilter", h.closeApplicationsFilter);
        s.directive("CloseApplicationsFilterExcludes", h.closeApplicationsFilterExcludes);
        // These two names are also in the table of booleans(). An empty text writes nothing here,
        // and there stored() decides for the version.
        s.directive("ChangesEnvironment", h.changesEnvironment);
        s.directive("ChangesAssociations", h.changesAssociations);

        versionInfo();

        // pathOf() finds a file only if CollectEmbeddedFiles() made one, and that skips empty
        // texts, so an installer without a license gets no LicenseFile directive.
        s.directive("LicenseFile", m_embedded.pathOf(EmbeddedKind::License));
        s.directive("InfoBeforeFile", m_embedded.pathOf(EmbeddedKind::InfoBefore));
        s.directive("InfoAfterFile", m_embedded.pathOf(EmbeddedKind::InfoAfter));

        const char *compression[] = { "none", "zip", "bzip", "lzma", "lzma2" };
        s.directive("Compression", compression[size_t(h.compressMethod)]);
        s.line("; The compression level is not stored.");
        s.directive("SolidCompression", YesNo(IsSolid(d)));
        // Encrypted headers win over encrypted files: both set gives "full", files alone "yes",
        // neither leaves the directive out.
        if (m_facts.filesEncrypted || m_facts.headersEncrypted)
            s.directive("Encryption", m_facts.headersEncrypted ? "full" : "yes");
        if (has(HeaderOption::Password))
            s.line("; Password=(the installer asks for one; it stores a hash of it, not the password)");
        // SlicesPerDisk is written only beside DiskSpanning, and a stored 0 is left out.
        if (m_facts.diskSpanning) {
            s.directive("DiskSpanning", "yes");
            if (h.slicesPerDisk)
                s.directive("SlicesPerDisk", std::to_string(h.slicesPerDisk));
        }
        if (h.extraDiskSpaceRequired)
            s.directive("ExtraDiskSpaceRequired", std::to_string(h.extraDiskSpaceRequired));
        if (!d.locations.empty()) {
            // One directive speaks for the whole script, but the flag is stored per location, so
            // "yes" needs it on every one of them. Without locations there is nothing to judge by,
            // and the outer test leaves the directive out; the loop alone would end in "yes".
            bool utc = true;
            for (const FileLocationEntry &l : d.locations)
                utc = utc && l.flags.has(LocationFlag::TimeStampInUTC);
            s.directive("TimeStampsInUTC", YesNo(utc));
        }

        const char *privileges[] = { "none", "poweruser", "admin", "lowest" };
        s.directive("PrivilegesRequired", privileges[size_t(h.privilegesRequired)]);
        // The two options are independent, so the result is "", "commandline", "dialog" or
        // "commandline dialog"; the empty one writes nothing.
        std::string overrides;
        if (h.privilegesRequiredOverridesAllowed.has(PrivilegesOverride::CommandLine))
            overrides = "commandline";
        if (h.privilegesRequiredOverridesAllowed.has(PrivilegesOverride::Dialog))
            overrides += std::string(overrides.empty() ? "" : " ") + "dialog";
        s.directive("PrivilegesRequiredOverridesAllowed", overrides);
        // From 6.3.0 on the text fields are copied as they are; for earlier versions the values
        // are sets, which ArchitectureWords() spells out.
        if (v.atLeast(6, 3, 0)) {
            s.directive("ArchitecturesAllowed", h.architecturesAllowed);
            s.directive("ArchitecturesInstallIn64BitMode", h.architecturesInstallIn64BitMode);
        } else {
            s.directive("ArchitecturesAllowed", ArchitectureWords(h.architecturesAllowedSet));
            s.directive("ArchitecturesInstallIn64BitMode", ArchitectureWords(h.architecturesInstallIn64BitModeSet));
        }
        if (!IsZero(h.minVersion))
            s.directive("MinVersion", WindowsVersionText(h.minVersion, v));
        if (!IsZero(h.onlyBelowVersion))
            s.directive("OnlyBelowVersion", WindowsVersionText(h.onlyBelowVersion, v));

        // One array serves three directives, so their enums have to share the order auto, no, yes.
        // ShowLanguageDialog below has its words in another order and needs its own array.
        const char *pages[] = { "auto", "no", "yes" };
        s.directive("DisableDirPage", pages[size_t(h.disableDirPage)]);
        s.directive("DisableProgramGroupPage", pages[size_t(h.disableProgramGroupPage)]);
        s.directive("DirExistsWarning", pages[size_t(h.dirExistsWarning)]);
        s.directive("ShowLanguageDialog", std::array { "yes", "no", "auto" }[size_t(h.showLanguageDialog)]);
        s.directive("LanguageDetectionMethod",
            std::array { "uilanguage", "locale", "none" }[size_t(h.languageDetectionMethod)]);
        // From 6.7.0 these are texts. booleans() lists the same names, for versions where stored()
        // reports them as options.
        if (v.atLeast(6, 7, 0)) {
            s.directive("UsePreviousAppDir", h.usePreviousAppDir);
            s.directive("UsePreviousGroup", h.usePreviousGroup);
            s.directive("UsePreviousSetupType", h.usePreviousSetupType);
            s.directive("UsePreviousTasks", h.usePreviousTasks);
            s.directive("UsePreviousUserInfo", h.usePreviousUserInfo);
        }
        // Two options give three outcomes, so this one is not in the table of booleans():
        // ForceCloseApplications gives "force" whatever CloseApplications says; otherwise the
        // answer is yes or no.
        if (stored(HeaderOption::CloseApplications))
            s.directive("CloseApplications",
                has(HeaderOption::ForceCloseApplications) ? "force" : YesNo(has(HeaderOption::CloseApplications)));
        booleans();
        wizard();
    }

    // VersionInfo* from the loader's version resource. The compiler pads each
    // text with blanks to a fixed width. What the compiler would fill in by
    // itself from the directives written here is left out, so a recompile
    // gives the same resource: an empty text (its default comes from the
    // same [Setup] values), a file version 0.0.0.0 with no text (setting it
    // would give the text "0.0.0.0"), a product version equal to the file's.
    void versionInfo()
    {
        if (!d.setupVersionInfo)
            return;
        const VersionResource &r = *d.setupVersionInfo;
        // A missing key and a value of blanks both give "", so callers need no separate test. The
        // padding is stripped here, before the quoting below, or it would end up inside the
        // quotes.
        const auto textOf = [&](const char *key) {
            const std::string *found = r.find(key);
            std::string value = found ? *found : std::string();
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
                value.pop_back();
            return value;
        };
        // Quotes are added only where reading the value back would change it: at a leading blank,
        // or at a leading quote that would be taken for the outer pair. A value "Tool" that has
        // its own quotes becomes ""Tool"" and loses just the added pair again.
        const auto text = [&](const char *name, const char *key) {
            std::string value = textOf(key);
            // The compiler trims a value and takes off one pair of quotes.
            if (!value.empty() && (value.front() == ' ' || value.front() == '\t' || value.front() == '"'))
                value = '"' + value + '"';
            s.directive(name, value);
        };
        const auto dotted = [](const uint16_t(&parts)[4]) {
            return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]) + "."
                + std::to_string(parts[3]);
        };
        const bool fileSet = r.hasFixed && (dotted(r.fileVersion) != "0.0.0.0" || !textOf("FileVersion").empty());
        if (fileSet)
            s.directive("VersionInfoVersion", dotted(r.fileVersion));
        text("VersionInfoTextVersion", "FileVersion");
        text("VersionInfoCompany", "CompanyName");
        text("VersionInfoDescription", "FileDescription");
        text("VersionInfoCopyright", "LegalCopyright");
        text("VersionInfoProductName", "ProductName");
        if (r.hasFixed && dotted(r.productVersion) != dotted(r.fileVersion))
            s.directive("VersionInfoProductVersion", dotted(r.productVersion));
        text("VersionInfoProductTextVersion", "ProductVersion");
        text("VersionInfoOriginalFileName", "OriginalFileName");
    }

    void booleans()
    {
        using O = HeaderOption;
        // Pairs each directive with its option, and the table's order is the order in the script.
        // Options whose directive takes other words than yes and no do not fit here:
        // CloseApplications is handled in setup(), BackColorDirection and WizardStyle in wizard().
        const std::pair<const char *, O> directives[] = { { "DisableStartupPrompt", O::DisableStartupPrompt },
            { "CreateAppDir", O::CreateAppDir }, { "AllowNoIcons", O::AllowNoIcons },
            { "AlwaysRestart", O::AlwaysRestart }, { "AlwaysUsePersonalGroup", O::AlwaysUsePersonalGroup },
            { "WindowVisible", O::WindowVisible }, { "WindowShowCaption", O::WindowShowCaption },
            { "WindowResizable", O::WindowResizable }, { "WindowStartMaximized", O::WindowStartMaximized },
            { "EnableDirDoesntExistWarning", O::EnableDirDoesntExistWarning },
            { "AllowRootDirectory", O::AllowRootDirectory }, { "DisableFinishedPage", O::DisableFinishedPage },
            { "ChangesAssociations", O::ChangesAssociations }, { "UsePreviousAppDir", O::UsePreviousAppDir },
            { "UsePreviousGroup", O::UsePreviousGroup },
            { "UpdateUninstallLogAppName", O::UpdateUninstallLogAppName },
            { "UsePreviousSetupType", O::UsePreviousSetupType }, { "DisableReadyMemo", O::DisableReadyMemo },
            { "AlwaysShowComponentsList", O::AlwaysShowComponentsList },
            { "FlatComponentsList", O::FlatComponentsList }, { "ShowComponentSizes", O::ShowComponentSizes },
            { "UsePreviousTasks", O::UsePreviousTasks }, { "DisableReadyPage", O::DisableReadyPage },
            { "AlwaysShowDirOnReadyPage", O::AlwaysShowDirOnReadyPage },
            { "AlwaysShowGroupOnReadyPage", O::AlwaysShowGroupOnReadyPage }, { "AllowUNCPath", O::AllowUNCPath },
            { "UserInfoPage", O::UserInfoPage }, { "UsePreviousUserInfo", O::UsePreviousUserInfo },
            { "UninstallRestartComputer", O::UninstallRestartComputer },
            { "RestartIfNeededByRun", O::RestartIfNeededByRun }, { "ShowTasksTreeLines", O::ShowTasksTreeLines },
            { "AllowCancelDuringInstall", O::AllowCancelDuringInstall },
            { "WizardImageStretch", O::WizardImageStretch }, { "AppendDefaultDirName", O::AppendDefaultDirName },
            { "AppendDefaultGroupName", O::AppendDefaultGroupName }, { "ChangesEnvironment", O::ChangesEnvironment },
            { "ShowUndisplayableLanguages", O::ShowUndisplayableLanguages }, { "SetupLogging", O::SetupLogging },
            { "SignedUninstaller", O::SignedUninstaller }, { "UsePreviousLanguage", O::UsePreviousLanguage },
            { "DisableWelcomePage", O::DisableWelcomePage }, { "RestartApplications", O::RestartApplications },
            { "AllowNetworkDrive", O::AllowNetworkDrive }, { "UsePreviousPrivileges", O::UsePreviousPrivileges },
            { "WizardResizable", O::WizardResizable }, { "UninstallLogging", O::UninstallLogging },
            { "WizardKeepAspectRatio", O::WizardKeepAspectRatio }, { "RedirectionGuard", O::RedirectionGuard } };
        for (const auto &[name, option] : directives)
            boolean(name, option);
        // 6.6+ styling switches whose directive words we do not know for sure.
        const std::pair<const char *, O> styling[] = { { "shWizardBorderStyled", O::WizardBorderStyled },
            { "shWizardLightButtonsUnstyled", O::WizardLightButtonsUnstyled },
            { "shWizardBevelsHidden", O::WizardBevelsHidden } };
        // These go out as comment lines, and only when set, so a reader learns of them while the
        // compiler meets no directive it might reject.
        for (const auto &[name, option] : styling) {
            if (stored(option) && has(option))
                s.line(std::string("; header option ") + name + " is set");
        }
    }

    void wizard()
    {
        // The version tests in this method are needed because a colour or a number does not come
        // out as an empty text: a field at 0 would still be written, as "$000000" or "0", for
        // versions that the directive is not meant for.
        if (v.below(6, 4, 0, 1)) {
            s.directive("BackColor", ColorText(h.backColor));
            s.directive("BackColor2", ColorText(h.backColor2));
            s.directive("BackColorDirection", has(HeaderOption::BackColorHorizontal) ? "lefttoright" : "toptobottom");
        }
        // From 6.6.0 the style is put together from an option and the dark setting, as in "modern
        // dynamic"; other dark settings add no word. From 6.0.0 up to there a single enum decides.
        if (v.atLeast(6, 6, 0)) {
            std::string style = has(HeaderOption::WizardModern) ? "modern" : "classic";
            if (h.wizardDarkStyle == WizardDarkStyle::Dark)
                style += " dark";
            else if (h.wizardDarkStyle == WizardDarkStyle::Dynamic)
                style += " dynamic";
            s.directive("WizardStyle", style);
            // Checked on a "classic dark polar" installer: its headers match a
            // plain "classic dark"; the style sits in the setup program itself.
            s.line("; A third WizardStyle word (a built-in style such as polar) is not kept in the headers.");
        } else if (v.atLeast(6, 0, 0)) {
            s.directive("WizardStyle", h.wizardStyle == WizardStyle::Modern ? "modern" : "classic");
        }
        // The X value comes first, then Y, as in "120,100".
        if (v.atLeast(6, 0, 0))
            s.directive("WizardSizePercent",
                std::to_string(h.wizardSizePercentX) + "," + std::to_string(h.wizardSizePercentY));
        if (v.atLeast(5, 5, 7))
            s.directive("WizardImageAlphaFormat",
                std::array { "none", "defined", "premultiplied" }[size_t(h.wizardImageAlphaFormat)]);
        // Written for two separate ranges, before 5.5.7 and again from 6.5.2. In between the
        // directive is left out.
        if (v.below(5, 5, 7) || v.atLeast(6, 5, 2))
            s.directive("WizardImageBackColor", ColorText(h.wizardImageBackColor));
        if (v.atLeast(6, 5, 2))
            s.directive("WizardSmallImageBackColor", ColorText(h.wizardSmallImageBackColor));
        if (v.atLeast(6, 6, 0)) {
            s.directive("WizardImageBackColorDynamicDark", ColorText(h.wizardImageBackColorDynamicDark));
            s.directive("WizardSmallImageBackColorDynamicDark", ColorText(h.wizardSmallImageBackColorDynamicDark));
        }
        if (v.atLeast(6, 7, 0)) {
            s.directive("WizardBackColor", ColorText(h.wizardBackColor));
            s.directive("WizardBackColorDynamicDark", ColorText(h.wizardBackColorDynamicDark));
            s.directive("WizardBackImageOpacity", std::to_string(h.wizardBackImageOpacity));
            s.directive("WizardLightControlStyling",
                std::array { "all", "allbutbuttons", "onlyrequired" }[size_t(h.wizardLightControlStyling)]);
        }
        if (v.atLeast(6, 6, 1))
            s.directive("WizardImageOpacity", std::to_string(h.wizardImageOpacity));
        // The tail gives the counts and EmbeddedFiles the paths. Both number the images by their
        // place in the list, so an index means the same image in each.
        const SetupTail &t = d.tail;
        s.directive("WizardImageFile", embeddedList(EmbeddedKind::WizardImage, t.wizardImages.size()));
        s.directive("WizardSmallImageFile", embeddedList(EmbeddedKind::WizardSmallImage, t.wizardSmallImages.size()));
        s.directive("WizardBackImageFile", embeddedList(EmbeddedKind::WizardBackImage, t.wizardBackImages.size()));
        s.directive("WizardImageFileDynamicDark", embeddedList(EmbeddedKind::WizardImageDark, t.wizardImagesDark.size()));
        s.directive("WizardSmallImageFileDynamicDark",
            embeddedList(EmbeddedKind::WizardSmallImageDark, t.wizardSmallImagesDark.size()));
        s.directive("WizardBackImageFileDynamicDark",
            embeddedList(EmbeddedKind::WizardBackImageDark, t.wizardBackImagesDark.size()));
        if (!h.sevenZipLibraryName.empty())
            s.line("; The installer carries the 7-Zip library " + h.sevenZipLibraryName + " (ArchiveExtraction).");
    }

    // Parameters most entry kinds share.
    template <typename Record> void common(Entry &e, const Record &r) const
    {
        // Works for record types that have these six fields. Types, components and tasks write
        // their own selection and call versions() directly. Empty fields drop out in quoted().
        e.quoted("Components", r.components).quoted("Tasks", r.tasks).quoted("Languages", r.languages);
        e.quoted("Check", r.check).quoted("BeforeInstall", r.beforeInstall).quoted("AfterInstall", r.afterInstall);
        versions(e, r);
    }
    // An entry's MinVersion/OnlyBelowVersion start as [Setup]'s; only others are its own.
    template <typename Record> void versions(Entry &e, const Record &r) const
    {
        // There is no IsZero() test here: an entry at zero under a [Setup] with a minimum differs
        // from it, and that difference has to be written.
        if (!(r.minVersion == h.minVersion))
            e.plain("MinVersion", WindowsVersionText(r.minVersion, v));
        if (!(r.onlyBelowVersion == h.onlyBelowVersion))
            e.plain("OnlyBelowVersion", WindowsVersionText(r.onlyBelowVersion, v));
    }
    std::string permissions(int16_t index, bool registry) const
    {
        // The negative test comes before the cast, which would turn -1 into a huge number. An
        // index outside the list gives "", and the Permissions parameter drops out.
        if (index < 0 || size_t(index) >= d.permissions.size())
            return {};
        return PermissionsText(d.permissions[size_t(index)].permissions, registry);
    }

    void languages()
    {
        if (d.languages.empty())
            return;
        s.section("Languages");
        for (size_t i = 0; i < d.languages.size(); ++i) {
            const int index = int(i);
            Entry e;
            // The name is written even when empty. The position in d.languages is the index
            // CollectEmbeddedFiles() used, so the paths match. A language text equal to the one in
            // [Setup] has no file of its own, and its parameter drops out.
            e.quoted("Name", d.languages[i].name, true);
            e.quoted("MessagesFile", m_embedded.pathOf(EmbeddedKind::LanguageMessages, index));
            e.quoted("LicenseFile", m_embedded.pathOf(EmbeddedKind::LanguageLicense, index));
            e.quoted("InfoBeforeFile", m_embedded.pathOf(EmbeddedKind::LanguageInfoBefore, index));
            e.quoted("InfoAfterFile", m_embedded.pathOf(EmbeddedKind::LanguageInfoAfter, index));
            s.line(e.text());
        }
    }

    void customMessages()
    {
        if (d.customMessages.empty())
            return;
        s.section("CustomMessages");
        for (const CustomMessageEntry &m : d.customMessages) {
            std::string prefix;
            // A message tied to a language gets that name as prefix, as in "de.Greeting=...". An
            // index that is negative or past the list writes the bare name, which applies to all
            // languages.
            if (m.langIndex >= 0 && size_t(m.langIndex) < d.languages.size())
                prefix = d.languages[size_t(m.langIndex)].name + ".";
            s.line(prefix + m.name + "=" + MessageText(m.value));
        }
    }

    void types()
    {
        // The compiler makes its own types (full, compact, custom) when the
        // script has components but no types; they are not the script's.
        std::vector<const TypeEntry *> own;
        // Collected before the heading is written, since a list with nothing but the compiler's
        // types must not leave an empty section. The pointers go into d.types, which stays
        // unchanged meanwhile.
        for (const TypeEntry &t : d.types) {
            if (t.type == SetupType::User)
                own.push_back(&t);
        }
        if (own.empty())
            return;
        s.section("Types");
        for (const TypeEntry *t : own) {
            Entry e;
            e.quoted("Name", t->name, true).quoted("Description", t->description);
            e.quoted("Languages", t->languages).quoted("Check", t->check);
            versions(e, *t);
            e.flag(t->options.has(TypeOption::IsCustom), "iscustom");
            s.line(e.text());
        }
    }

    void components()
    {
        if (d.components.empty())
            return;
        s.section("Components");
        for (const ComponentEntry &c : d.components) {
            // Changes a copy, as the header data is const. The commas of the stored list become
            // the blanks the script uses: "full,compact" gives "full compact".
            std::string types = c.types;
            for (char &ch : types) {
                if (ch == ',')
                    ch = ' ';
            }
            Entry e;
            e.quoted("Name", c.name, true).quoted("Description", c.description).quoted("Types", types);
            if (c.extraDiskSpaceRequired)
                e.plain("ExtraDiskSpaceRequired", std::to_string(c.extraDiskSpaceRequired));
            e.quoted("Languages", c.languages).quoted("Check", c.check);
            versions(e, c);
            e.flag(c.options.has(ComponentOption::Fixed), "fixed")
                .flag(c.options.has(ComponentOption::Restart), "restart")
                .flag(c.options.has(ComponentOption::DisableNoUninstallWarning), "disablenouninstallwarning")
                .flag(c.options.has(ComponentOption::Exclusive), "exclusive")
                .flag(c.options.has(ComponentOption::DontInheritCheck), "dontinheritcheck");
            s.line(e.text());
        }
    }

    void tasks()
    {
        if (d.tasks.empty())
            return;
        s.section("Tasks");
        for (const TaskEntry &t : d.tasks) {
            Entry e;
            e.quoted("Name", t.name, true).quoted("Description", t.description);
            e.quoted("GroupDescription", t.groupDescription).quoted("Components", t.components);
            e.quoted("Languages", t.languages).quoted("Check", t.check);
            versions(e, t);
            e.flag(t.options.has(TaskOption::Exclusive), "exclusive")
                .flag(t.options.has(TaskOption::Unchecked), "unchecked")
                .flag(t.options.has(TaskOption::Restart), "restart")
                .flag(t.options.has(TaskOption::CheckedOnce), "checkedonce")
                .flag(t.options.has(TaskOption::DontInheritCheck), "dontinheritcheck");
            s.line(e.text());
        }
    }

    void dirs()
    {
        if (d.dirs.empty())
            return;
        s.section("Dirs");
        for (const DirEntry &dir : d.dirs) {
            Entry e;
            e.quoted("Name", dir.dirName, true).plain("Attribs", AttribsText(dir.attribs));
            // false selects the file and folder masks, where 0x1301BF reads as "modify".
            e.plain("Permissions", permissions(dir.permissionsEntry, false));
            common(e, dir);
            e.flag(dir.options.has(DirOption::UninsNeverUninstall), "uninsneveruninstall")
                .flag(dir.options.has(DirOption::DeleteAfterInstall), "deleteafterinstall")
                .flag(dir.options.has(DirOption::UninsAlwaysUninstall), "uninsalwaysuninstall")
                .flag(dir.options.has(DirOption::SetNTFSCompression), "setntfscompression")
                .flag(dir.options.has(DirOption::UnsetNTFSCompression), "unsetntfscompression");
            s.line(e.text());
        }
    }

    void files()
    {
        // The heading waits for the first entry that is listed, so a list with only the
        // uninstaller's entry gives no [Files] at all. The index is passed along because sources
        // and m_firstOfLocation count entries by their place in d.files, skipped ones included.
        bool any = false;
        for (size_t i = 0; i < d.files.size(); ++i) {
            const FileEntry &f = d.files[i];
            if (f.fileType == FileType::UninstExe)
                continue; // setup writes its uninstaller itself
            if (!any)
                s.section("Files");
            any = true;
            s.line(file(i, f));
        }
    }

    // True for an entry whose data is stored in the installer: it has a location and is neither a
    // download nor an archive to extract. Callers rely on a true answer when they cast
    // locationEntry to size_t; whether it lies within d.locations they test for themselves.
    static bool Inside(const FileEntry &f)
    {
        using O = FileOption;
        return f.locationEntry >= 0 && !f.options.has(O::Download) && !f.options.has(O::ExtractArchive);
    }

    // Where the extracted copy of entry `index` lies. Entries sharing one
    // stored copy all name the first one's file, so a recompile stores it once.
    std::string sourceOf(size_t index) const
    {
        // Needs an entry that files() lists and for which Inside() holds. The constructor has then
        // filled the location's slot, so `first` is not SIZE_MAX. A location past the table falls
        // back to the entry itself.
        const size_t location = size_t(d.files[index].locationEntry);
        const size_t first = location < m_firstOfLocation.size() ? m_firstOfLocation[location] : index;
        // sources may be shorter than d.files or have empty items; the destination name then
        // stands in for the path.
        return first < m_facts.sources.size() && !m_facts.sources[first].empty() ? m_facts.sources[first]
                                                                                 : d.files[first].destName;
    }

    static std::string LastPart(const std::string &path)
    {
        // "{app}\bin\tool.exe" gives "tool.exe"; a path without a backslash is returned whole.
        const size_t slash = path.rfind('\\');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }

    std::string file(size_t index, const FileEntry &f) const
    {
        using O = FileOption;
        const bool inside = Inside(f);
        // An entry with neither a location nor a download is external. External and download
        // entries take Source from sourceFilename, and their destName goes into DestDir unsplit.
        const bool external = f.locationEntry < 0 && !f.options.has(O::Download);
        const std::string source = inside ? sourceOf(index) : f.sourceFilename;
        std::string destDir = f.destName, destName;
        if (inside) {
            // Installed under the installer's name, whatever the extracted
            // copy is called ("setting,1.cfg" of a name used twice).
            const size_t slash = f.destName.rfind('\\');
            // "{app}\data\a.txt" splits into DestDir "{app}\data" and the name "a.txt". Without a
            // backslash DestDir is empty but still written.
            destDir = slash == std::string::npos ? std::string() : f.destName.substr(0, slash);
            const std::string name = LastPart(f.destName);
            // DestName is needed when the extracted copy has another name, for instance when an
            // entry for b.txt shares the stored copy of a.txt: Source then ends in a.txt and
            // DestName is b.txt. A custom name is written even when it equals the source's.
            if (f.options.has(O::CustomDestName) || name != LastPart(source))
                destName = name;
        }
        Entry e;
        e.quoted("Source", source, true).quoted("DestDir", destDir, true).quoted("DestName", destName);
        // Excludes filters a wildcard; an extracted file is named alone.
        if (!inside)
            e.quoted("Excludes", f.excludes);
        // Tested by option and not by value, so a preset size of 0 is still written.
        if (f.options.has(O::ExternalSizePreset))
            e.plain("ExternalSize", std::to_string(f.externalSize));
        e.plain("Attribs", AttribsText(f.attribs));
        e.plain("Permissions", permissions(f.permissionsEntry, false));
        e.quoted("FontInstall", f.installFontName).quoted("StrongAssemblyName", f.strongAssemblyName);
        e.quoted("DownloadISSigSource", f.downloadISSigSource).quoted("DownloadUserName", f.downloadUserName);
        if (f.verificationType == FileVerification::Hash) {
            std::string hash;
            // Two digits for each byte, so 0x0A stays "0A" and no leading zero is lost.
            for (uint8_t b : f.verificationHash)
                hash += Hex(b, 2);
            e.plain("Hash", Quote(hash));
        }
        if (f.verificationType == FileVerification::ISSig)
            e.quoted("ISSigAllowedKeys", f.issigAllowedKeys);
        common(e, f);
        e.flag(external, "external");
        // Sets the flags that follow from one option alone; those set by hand around this loop
        // depend on the kind of entry, on other fields or on the stored location.
        for (const auto &[option, word] : FileOptionWords())
            e.flag(f.options.has(option), word);
        // The compiler takes createallsubdirs only beside recursesubdirs, on a
        // wildcard: an external entry keeps both; an extracted file needs
        // neither, the empty folders they made are the installer's [Dirs].
        if (!inside) {
            e.flag(f.options.has(O::RecurseSubDirsExternal), "recursesubdirs");
            e.flag(f.options.has(O::CreateAllSubDirs), "createallsubdirs");
        }
        e.flag(f.bitness == Bitness::Bit32, "32bit").flag(f.bitness == Bitness::Bit64, "64bit");
        e.flag(f.verificationType == FileVerification::ISSig, "issigverify");
        if (inside && size_t(f.locationEntry) < d.locations.size()) {
            const FileLocationEntry &l = d.locations[size_t(f.locationEntry)];
            // A file stored without compression needs the flag only where the installer compresses
            // at all; with the method Stored, each file would carry it. noencryption works the
            // same way and appears only if the installer encrypts files.
            e.flag(!l.flags.has(LocationFlag::ChunkCompressed) && h.compressMethod != CompressMethod::Stored,
                "nocompression");
            e.flag(m_facts.filesEncrypted && !l.flags.has(LocationFlag::ChunkEncrypted), "noencryption");
            e.flag(l.flags.has(LocationFlag::SolidBreak), "solidbreak");
            e.flag(l.flags.has(LocationFlag::Touch) || l.flags.has(LocationFlag::ApplyTouchDateTime), "touch");
            // sign and signonce are left off: the compiler signed the file
            // before storing it, so the extracted copy carries its signature,
            // and they would ask for a SignTool the headers do not keep.
            e.flag(l.sign == FileSign::Check, "signcheck");
        }
        std::string text = e.text();
        // The note is a line of its own, since a semicolon starts a comment only at the start of a
        // line. The passwords themselves are not put in the script.
        if (!f.downloadPassword.empty() || !f.extractArchivePassword.empty())
            text += "\r\n; the entry above has a password for its download or archive; it is not shown";
        return text;
    }

    void icons()
    {
        if (d.icons.empty())
            return;
        s.section("Icons");
        for (const IconEntry &i : d.icons) {
            using O = IconOption;
            Entry e;
            e.quoted("Name", i.iconName, true).quoted("Filename", i.filename).quoted("Parameters", i.parameters);
            e.quoted("WorkingDir", i.workingDir).plain("HotKey", HotKeyText(i.hotKey)).quoted("Comment", i.comment);
            e.quoted("IconFilename", i.iconFilename);
            // Index 0 is left out. The test is for nonzero, so negative indexes are written too.
            if (i.iconIndex)
                e.plain("IconIndex", std::to_string(i.iconIndex));
            e.quoted("AppUserModelID", i.appUserModelID);
            // GuidText() does not return an empty text, so the option has to decide; without the
            // test each icon would get a GUID.
            if (i.options.has(O::HasAppUserModelToastActivatorCLSID))
                e.quoted("AppUserModelToastActivatorCLSID", GuidText(i.appUserModelToastActivatorCLSID));
            common(e, i);
            e.flag(i.options.has(O::UninsNeverUninstall), "uninsneveruninstall")
                .flag(i.options.has(O::CreateOnlyIfFileExists), "createonlyiffileexists")
                .flag(i.options.has(O::UseAppPaths), "useapppaths")
                .flag(i.options.has(O::FolderShortcut), "foldershortcut")
                .flag(i.options.has(O::ExcludeFromShowInNewInstall), "excludefromshowinnewinstall")
                .flag(i.options.has(O::PreventPinning), "preventpinning")
                .flag(i.closeOnExit == IconCloseOnExit::Yes, "closeonexit")
                .flag(i.closeOnExit == IconCloseOnExit::No, "dontcloseonexit");
            ShowCmdFlags(e, i.showCmd, false);
            s.line(e.text());
        }
    }

    void ini()
    {
        if (d.iniEntries.empty())
            return;
        s.section("INI");
        for (const IniEntry &i : d.iniEntries) {
            using O = IniOption;
            Entry e;
            e.quoted("Filename", i.filename, true).quoted("Section", i.section, true).quoted("Key", i.entry);
            // HasValue tells an empty String from none: with it String: "" is written, without it
            // an empty value leaves the parameter out.
            e.quoted("String", i.value, i.options.has(O::HasValue));
            common(e, i);
            e.flag(i.options.has(O::CreateKeyIfDoesntExist), "createkeyifdoesntexist")
                .flag(i.options.has(O::UninsDeleteEntry), "uninsdeleteentry")
                .flag(i.options.has(O::UninsDeleteEntireSection), "uninsdeletesection")
                .flag(i.options.has(O::UninsDeleteSectionIfEmpty), "uninsdeletesectionifempty");
            s.line(e.text());
        }
    }

    static std::string RootText(uint32_t root)
    {
        // The cases from 0x80000000 up are the Windows handles of the predefined keys. A root
        // without a word is written as a number, 0x80000004 as "$80000004".
        switch (root) {
        case 0x80000000: return "HKCR";
        case 0x80000001: return "HKCU";
        case 0x80000002: return "HKLM";
        case 0x80000003: return "HKU";
        case 0x80000005: return "HKCC";
        case 1: return "HKA"; // resolved by setup from the install mode
        default: return "$" + Hex(root, 8);
        }
    }

    static std::string RegistryData(const RegistryEntry &r)
    {
        switch (r.type) {
        case RegistryValueType::MultiString: {
            std::string text;
            // NUL characters separate the items: "a", NUL, "b" becomes a{break}b. A NUL at the end
            // gives a {break} at the end.
            for (char c : r.valueData)
                text += c == '\0' ? std::string("{break}") : std::string(1, c);
            return text;
        }
        case RegistryValueType::Binary: {
            // Each character holds one byte of the value.
            std::string text;
            // In UTF-8 a character of 0x80 or more takes several bytes: the value byte 0xFF is
            // held as C3 BF. In UTF-16 it is FF 00, so the first byte of each pair is the one
            // wanted and the loop steps by two. The characters 0x01 and 0xFF come out as "01 FF".
            const std::string wide = Utf8ToUtf16Le(r.valueData);
            for (size_t i = 0; i + 1 < wide.size(); i += 2)
                text += (text.empty() ? "" : " ") + Hex(uint8_t(wide[i]), 2);
            return text;
        }
        default: return r.valueData;
        }
    }

    void registry()
    {
        if (d.registryEntries.empty())
            return;
        s.section("Registry");
        for (const RegistryEntry &r : d.registryEntries) {
            using O = RegistryOption;
            std::string root = RootText(r.rootKey);
            // The registry view can come from an option or from the entry's bitness; either adds
            // the suffix, so HKLM becomes HKLM64.
            if (r.options.has(O::Bit32) || r.bitness == Bitness::Bit32)
                root += "32";
            if (r.options.has(O::Bit64) || r.bitness == Bitness::Bit64)
                root += "64";
            Entry e;
            e.plain("Root", root).quoted("Subkey", r.subkey, true);
            const char *types[] = { "none", "string", "expandsz", "dword", "binary", "multisz", "qword" };
            // With a type, name and data are written even if empty, since an empty name means the
            // key's default value. Without a type just a name that is not empty is written, which
            // flags such as deletevalue need.
            if (r.type != RegistryValueType::None) {
                e.plain("ValueType", types[size_t(r.type)]);
                e.quoted("ValueName", r.valueName, true).quoted("ValueData", RegistryData(r), true);
            } else if (!r.valueName.empty()) {
                e.quoted("ValueName", r.valueName);
            }
            // true selects the registry masks, where 0x20019 is "read".
            e.plain("Permissions", permissions(r.permissionsEntry, true));
            common(e, r);
            e.flag(r.options.has(O::CreateValueIfDoesntExist), "createvalueifdoesntexist")
                .flag(r.options.has(O::UninsDeleteValue), "uninsdeletevalue")
                .flag(r.options.has(O::UninsClearValue), "uninsclearvalue")
                .flag(r.options.has(O::UninsDeleteEntireKey), "uninsdeletekey")
                .flag(r.options.has(O::UninsDeleteEntireKeyIfEmpty), "uninsdeletekeyifempty")
                .flag(r.options.has(O::PreserveStringType), "preservestringtype")
                .flag(r.options.has(O::DeleteKey), "deletekey")
                .flag(r.options.has(O::DeleteValue), "deletevalue")
                .flag(r.options.has(O::NoError), "noerror")
                .flag(r.options.has(O::DontCreateKey), "dontcreatekey");
            s.line(e.text());
        }
    }

    void deletes(const char *sectionName, const std::vector<DeleteEntry> &entries)
    {
        if (entries.empty())
            return;
        s.section(sectionName);
        for (const DeleteEntry &entry : entries) {
            Entry e;
            // Serves both delete sections. The words have to follow the order of the deleteType
            // enum.
            e.plain("Type", std::array { "files", "filesandordirs", "dirifempty" }[size_t(entry.deleteType)]);
            e.quoted("Name", entry.name, true);
            common(e, entry);
            s.line(e.text());
        }
    }

    void runs(const char *sectionName, const std::vector<RunEntry> &entries, bool uninstall)
    {
        if (entries.empty())
            return;
        s.section(sectionName);
        for (const RunEntry &r : entries) {
            using O = RunOption;
            Entry e;
            e.quoted("Filename", r.name, true).quoted("Parameters", r.parameters).quoted("WorkingDir", r.workingDir);
            e.quoted("StatusMsg", r.statusMsg).quoted("Description", r.description).quoted("Verb", r.verb);
            // RunOnceId belongs to [UninstallRun]; for [Run] the stored value is ignored.
            if (uninstall)
                e.quoted("RunOnceId", r.runOnceId);
            e.quoted("OnLog", r.onLog);
            common(e, r);
            // 32bit and 64bit can come from an option or from the bitness field. runascurrentuser
            // has no option of its own here: it follows from postinstall without
            // runasoriginaluser, and for [Run] entries only.
            e.flag(r.options.has(O::ShellExec), "shellexec")
                .flag(r.options.has(O::SkipIfDoesntExist), "skipifdoesntexist")
                .flag(r.options.has(O::PostInstall), "postinstall")
                .flag(r.options.has(O::Unchecked), "unchecked")
                .flag(r.options.has(O::SkipIfSilent), "skipifsilent")
                .flag(r.options.has(O::SkipIfNotSilent), "skipifnotsilent")
                .flag(r.options.has(O::HideWizard), "hidewizard")
                .flag(r.options.has(O::Run32Bit) || r.bitness == Bitness::Bit32, "32bit")
                .flag(r.options.has(O::Run64Bit) || r.bitness == Bitness::Bit64, "64bit")
                .flag(r.options.has(O::RunAsOriginalUser), "runasoriginaluser")
                // The compiler gives postinstall entries runasoriginaluser
                // unless the script says otherwise.
                .flag(!uninstall && r.options.has(O::PostInstall) && !r.options.has(O::RunAsOriginalUser),
                    "runascurrentuser")
                .flag(r.options.has(O::DontLogParameters), "dontlogparameters")
                .flag(r.options.has(O::LogOutput), "logoutput")
                .flag(r.wait == RunWait::NoWait, "nowait")
                .flag(r.wait == RunWait::WaitUntilIdle, "waituntilidle");
            ShowCmdFlags(e, r.showCmd, true);
            s.line(e.text());
        }
    }

    // The words the entries' Check, BeforeInstall and AfterInstall use, so the
    // stubs spell the functions as the entries call them.
    std::vector<std::string> calledWords() const
    {
        // Returns the words in scan order, repeats included, and does not tell functions from
        // operators: "IsReady('a b') and not Busy" gives IsReady, and, not, Busy.
        std::vector<std::string> words;
        const auto scan = [&](const std::string &text) {
            bool quoted = false;
            for (size_t i = 0; i < text.size();) {
                const char c = text[i];
                const auto word = [](char ch) {
                    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
                };
                // Text inside Pascal quotes is skipped. A doubled quote inside a literal switches
                // the state twice and so leaves it as it was: 'it''s' is passed over whole.
                if (c == '\'') {
                    quoted = !quoted;
                    ++i;
                } else if (!quoted && word(c) && !(c >= '0' && c <= '9')) {
                    // Takes the longest run of word characters and goes on after it, so "Check2"
                    // is one word. A digit can continue a word but not start one.
                    size_t end = i;
                    while (end < text.size() && word(text[end]))
                        ++end;
                    words.push_back(text.substr(i, end - i));
                    i = end;
                } else {
                    ++i;
                }
            }
        };
        // A generic lambda, since the lists hold different record types that share these three
        // fields. Components, tasks and types are scanned for Check alone.
        const auto entries = [&](const auto &list) {
            for (const auto &r : list) {
                scan(r.check);
                scan(r.beforeInstall);
                scan(r.afterInstall);
            }
        };
        entries(d.dirs);
        entries(d.files);
        entries(d.icons);
        entries(d.iniEntries);
        entries(d.registryEntries);
        entries(d.installDeletes);
        entries(d.uninstallDeletes);
        entries(d.runs);
        entries(d.uninstallRuns);
        for (const ComponentEntry &c : d.components)
            scan(c.check);
        for (const TaskEntry &t : d.tasks)
            scan(t.check);
        for (const TypeEntry &t : d.types)
            scan(t.check);
        return words;
    }

    // The compiled code cannot come back as source: stubs with default
    // bodies declare what it defines, so the script compiles and the entries
    // find the functions they call.
    void code()
    {
        if (h.compiledCodeText.empty())
            return;
        s.section("Code");
        const std::string summary = m_embedded.pathOf(EmbeddedKind::CompiledCodeSummary);
        // Comments inside [Code] take Pascal's braces, not semicolons. The summary is named only
        // if it was made.
        s.line("{ Stubs with default bodies: the original code is in " + m_embedded.pathOf(EmbeddedKind::CompiledCode)
            + (summary.empty() ? std::string() : ", summarised in " + summary) + ". }");
        std::vector<std::string> stubs;
        try {
            // The assignment happens only if nothing throws, so after a FormatError stubs is empty
            // and the section holds just the two comment lines. Other exceptions pass on to the
            // caller.
            stubs = CodeStubs(ReadCompiledCode(h.compiledCodeText), v.unicode, calledWords());
        } catch (const FormatError &) {
            s.line("{ It cannot be read, so nothing is declared. }");
        }
        if (!stubs.empty())
            s.line();
        for (const std::string &line : stubs)
            s.line(line);
    }

    // Shared by the section methods, which append to it in turn; write() returns a copy of its
    // text at the end.
    ScriptText s;
    const SetupData &d;
    const SetupHeader &h;
    const DataVersion &v;
    const EmbeddedFiles &m_embedded;
    const ScriptFacts &m_facts;
    std::vector<size_t> m_firstOfLocation; // per location: the first file entry stored there
};

} // namespace

std::string WriteInstallScript(const SetupData &data, const DataVersion &version, const EmbeddedFiles &embedded,
    const ScriptFacts &facts)
{
    // The Writer is a temporary, but write() returns its text by value, so nothing refers to it
    // afterwards.
    const std::string text = Writer(data, version, embedded, facts).write();
    // For installers that are not Unicode the script is converted to Windows-1252 and gets no
    // mark. The others get UTF-8 with a byte order mark, which tells the compiler that the text is
    // not in the ANSI code page.
    if (!version.unicode)
        return Utf8ToWindows1252(text);
    return "\xEF\xBB\xBF" + text;
}

} // namespace inno
