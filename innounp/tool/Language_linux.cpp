/*
 * Chooses the languages for the tool's texts from the environment, looks for a folder that holds a
 * catalog for them, and only then changes the process. UseUserLanguage runs the whole path:
 * WantedLanguages reads the variables, ToolCatalogFolder tries the folders around ProgramDir and
 * the installed one, and EnableToolText gets the winner. If either step comes back empty, it
 * returns before it touches the environment or the locale, so the texts stay untranslated.
 */
#include "tool/Language.h"

#include "base/ToolText.h"

#include <clocale>
#include <cstdlib>
#include <dirent.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#ifndef INNOUNP_LOCALEDIR
#define INNOUNP_LOCALEDIR "/usr/share/locale"
#endif

namespace {

bool Set(const char *value)
{
    return value && *value;
}

// "de_DE.UTF-8@euro" -> "de_DE".
std::string LanguageOfLocale(std::string_view locale)
{
    // With neither mark in the name, end is npos and substr takes all of it, so "de" stays "de".
    // "C.UTF-8" becomes "C", which WantedLanguages then treats as no language.
    const size_t end = locale.find_first_of(".@");
    return std::string(locale.substr(0, end));
}

bool HoldsCatalogs(const std::string &folder)
{
    DIR *listing = ::opendir(folder.c_str());
    if (!listing)
        return false;
    bool found = false;
    while (const dirent *entry = ::readdir(listing)) {
        // Skips "." and ".." as well as hidden folders; through ".." a catalog outside this folder
        // would count.
        if (entry->d_name[0] == '.')
            continue;
        struct stat info;
        const std::string catalog = folder + '/' + entry->d_name + "/LC_MESSAGES/innounp.mo";
        if (::stat(catalog.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            found = true;
            break;
        }
    }
    ::closedir(listing);
    return found;
}

std::string ProgramDir()
{
    char path[4096];
    // readlink writes no terminating null, so the string below is built from the returned length.
    const ssize_t size = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (size <= 0)
        return std::string();
    const std::string program(path, size_t(size));
    // Cuts before the last slash, so "/opt/x/innounp" gives "/opt/x" and callers add their own
    // slash.
    return program.substr(0, program.rfind('/'));
}

} // namespace

std::string WantedLanguages(const char *language, const char *lcAll, const char *lcMessages, const char *lang)
{
    std::string wanted;
    // LANGUAGE is taken as it stands because it may be a list such as "de:fr"; the other variables
    // hold one locale name, whose charset and modifier are cut off.
    if (Set(language))
        wanted = language;
    else if (Set(lcAll))
        wanted = LanguageOfLocale(lcAll);
    else if (Set(lcMessages))
        wanted = LanguageOfLocale(lcMessages);
    else if (Set(lang))
        wanted = LanguageOfLocale(lang);
    if (wanted == "C" || wanted == "POSIX")
        return std::string();
    return wanted;
}

std::string ToolCatalogFolder(const std::string &programDir, const std::string &installed)
{
    for (const std::string &folder : { programDir + "/locale", programDir + "/../share/locale", installed }) {
        if (!folder.empty() && HoldsCatalogs(folder))
            return folder;
    }
    return std::string();
}

void UseUserLanguage()
{
    const std::string wanted = WantedLanguages(
        std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    if (wanted.empty())
        return;
    const std::string folder = ToolCatalogFolder(ProgramDir(), INNOUNP_LOCALEDIR);
    if (folder.empty())
        return;
    // gettext takes the list from LANGUAGE, and ignores it while the locale
    // is "C"; C.UTF-8 is not, and is there even when no locale of the
    // user's language is installed. The C library's own texts (strerror)
    // follow too, in UTF-8.
    ::setenv("LANGUAGE", wanted.c_str(), 1);
    if (!std::setlocale(LC_MESSAGES, "C.UTF-8"))
        std::setlocale(LC_MESSAGES, "");
    // gettext converts its texts to the charset of LC_CTYPE; under plain "C" letters outside ASCII
    // would be lost.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    EnableToolText(folder);
}
