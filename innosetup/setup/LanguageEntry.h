// TSetupLanguageEntry: one [Languages] entry with its compiled messages.
#pragma once

#include "setup/RecordReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace inno {

struct LanguageEntry {
    std::string name; // the script's internal name: "en", "de"
    std::string languageName; // its display name: "Deutsch"
    std::string dialogFontName;
    std::string titleFontName; // up to 6.5.x
    std::string welcomeFontName;
    std::string copyrightFontName; // up to 6.5.x

    // AnsiStrings: raw bytes. Data is the compiled messages file.
    std::string data;
    std::string licenseText;
    std::string infoBeforeText;
    std::string infoAfterText;

    uint32_t languageID = 0; // Windows LANGID (a Word from 6.6.0)
    uint32_t languageCodePage = 0; // ANSI builds only
    int32_t dialogFontSize = 0;
    int32_t dialogFontBaseScaleHeight = 0; // 6.6.0+
    int32_t dialogFontBaseScaleWidth = 0; // 6.6.0+
    int32_t titleFontSize = 0; // up to 6.5.x
    int32_t welcomeFontSize = 0;
    int32_t copyrightFontSize = 0; // up to 6.5.x
    bool rightToLeft = false;

    // Smallest record of any version: 8 length fields and 19 fixed bytes.
    static constexpr size_t MinimumSize = 8 * 4 + 19;
    void read(RecordReader &reader);
};

} // namespace inno
