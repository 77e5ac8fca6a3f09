/*
 * Decodes one language record in stored order, with two independent switches: the 6.6.0 change of
 * the font fields and the Unicode or ANSI build. Each optional field is skipped at its exact
 * place, because a wrong choice would misalign everything read after it.
 */
#include "LanguageEntry.h"

#include "setup/Fields.h"

namespace inno {

void LanguageEntry::read(RecordReader &r)
{
    const DataVersion &v = r.version();
    // 6.6.0 dropped the title and copyright fonts.
    const bool oldFonts = v.below(6, 6, 0);

    name = r.string("Name");
    // UTF-16LE in ANSI builds too, so any language can name itself.
    languageName = r.wideString("LanguageName");
    dialogFontName = r.string("DialogFontName");
    if (oldFonts)
        titleFontName = r.string("TitleFontName");
    welcomeFontName = r.string("WelcomeFontName");
    if (oldFonts)
        copyrightFontName = r.string("CopyrightFontName");

    data = r.ansiString("Data");
    licenseText = r.ansiString("LicenseText");
    infoBeforeText = r.ansiString("InfoBeforeText");
    infoAfterText = r.ansiString("InfoAfterText");

    // The field shrank from 4 bytes to 2 in 6.6.0; the wider member holds both.
    if (oldFonts)
        languageID = r.u32("LanguageID");
    else
        languageID = r.u16("LanguageID");
    // Present only in ANSI builds; for Unicode data the member is left as it was.
    if (!v.unicode)
        languageCodePage = r.u32("LanguageCodePage");
    dialogFontSize = r.i32("DialogFontSize");
    // The two base scale values sit between the dialog and welcome font sizes, where older records
    // have the title font size.
    if (!oldFonts) {
        dialogFontBaseScaleHeight = r.i32("DialogFontBaseScaleHeight");
        dialogFontBaseScaleWidth = r.i32("DialogFontBaseScaleWidth");
    }
    if (oldFonts)
        titleFontSize = r.i32("TitleFontSize");
    welcomeFontSize = r.i32("WelcomeFontSize");
    if (oldFonts)
        copyrightFontSize = r.i32("CopyrightFontSize");
    rightToLeft = ReadBoolean(r, "RightToLeft");
}

} // namespace inno
