/*
 * Turns stored header values into script text. Packed Windows versions go through VersionText,
 * which WindowsVersionText calls once for 6.x data and twice for older data, joining the halves
 * with a comma. [Files] options are paired with their words in a constant table handed out as a
 * view. No call changes any state, so they can come in any order.
 */
#include "script/ScriptWords.h"

namespace inno {

namespace {

// "6.1sp1", "5.0.2195": a Windows version as MinVersion takes it.
std::string VersionText(uint32_t version, uint16_t servicePack)
{
    // Must come before the formatting, which would give "0.0". A service pack beside a zero
    // version is dropped.
    if (version == 0)
        return "0"; // "does not run on this platform" in 5.x's "winver,ntver"
    // Major in the top byte, minor in the next, build in the low 16 bits: 0x05000893 gives 5, 0
    // and 2195, thus "5.0.2195".
    const unsigned major = version >> 24, minor = (version >> 16) & 0xFF, build = version & 0xFFFF;
    std::string text = std::to_string(major) + "." + std::to_string(minor);
    if (build)
        text += "." + std::to_string(build);
    // 0x0100 gives "sp1", 0x0601 gives "sp6.1"; a zero minor part is left out.
    if (servicePack) {
        // The service pack is stored as major<<8 | minor.
        text += "sp" + std::to_string(servicePack >> 8);
        if (servicePack & 0xFF)
            text += "." + std::to_string(servicePack & 0xFF);
    }
    return text;
}

} // namespace

std::string WindowsVersionText(const WindowsVersion &v, const DataVersion &version)
{
    const std::string nt = VersionText(v.ntVersion, v.ntServicePack);
    if (version.atLeast(6, 0, 0))
        return nt;
    // The non-NT half has no service pack here, hence the 0.
    return VersionText(v.winVersion, 0) + "," + nt;
}

std::span<const std::pair<FileOption, const char *>> FileOptionWords()
{
    using O = FileOption;
    // Static, because the returned span only points at the array. Some words differ from the
    // enumerator, such as "regserver" for RegisterServer, so they cannot be derived from its name.
    static const std::pair<O, const char *> words[] = {
        { O::ConfirmOverwrite, "confirmoverwrite" },
        { O::UninsNeverUninstall, "uninsneveruninstall" },
        { O::RestartReplace, "restartreplace" },
        { O::DeleteAfterInstall, "deleteafterinstall" },
        { O::RegisterServer, "regserver" },
        { O::RegisterTypeLib, "regtypelib" },
        { O::SharedFile, "sharedfile" },
        { O::CompareTimeStamp, "comparetimestamp" },
        { O::FontIsntTrueType, "fontisnttruetype" },
        { O::SkipIfSourceDoesntExist, "skipifsourcedoesntexist" },
        { O::OverwriteReadOnly, "overwritereadonly" },
        { O::OnlyIfDestFileExists, "onlyifdestfileexists" },
        { O::NoRegError, "noregerror" },
        { O::UninsRestartDelete, "uninsrestartdelete" },
        { O::OnlyIfDoesntExist, "onlyifdoesntexist" },
        { O::IgnoreVersion, "ignoreversion" },
        { O::PromptIfOlder, "promptifolder" },
        { O::DontCopy, "dontcopy" },
        { O::UninsRemoveReadOnly, "uninsremovereadonly" },
        { O::ReplaceSameVersionIfContentsDiffer, "replacesameversion" },
        { O::DontVerifyChecksum, "dontverifychecksum" },
        { O::UninsNoSharedFilePrompt, "uninsnosharedfileprompt" },
        { O::Bit32, "32bit" },
        { O::Bit64, "64bit" },
        { O::SetNTFSCompression, "setntfscompression" },
        { O::UnsetNTFSCompression, "unsetntfscompression" },
        { O::GacInstall, "gacinstall" },
        { O::Download, "download" },
        { O::ExtractArchive, "extractarchive" },
    };
    return words;
}

} // namespace inno
