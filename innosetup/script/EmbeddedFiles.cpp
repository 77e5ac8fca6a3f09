/*
 * Builds the list of extra files an installer carries, each with a path, a kind, an index and its
 * content in memory. CollectEmbeddedFiles walks the header, the languages, the compiled code and
 * then the tail, and a Collector gathers the results in that order. A file that throws FormatError
 * while being made becomes a line in problems, and the rest goes on. Files are found again by kind
 * and index through pathOf, so the indexes have to match the positions in the source lists.
 */
#include "script/EmbeddedFiles.h"

#include "code/CompiledCode.h"
#include "script/LanguageFile.h"
#include "util/Error.h"

namespace inno {

namespace {

constexpr const char *Folder = "embedded\\";

// Language names come from the script; only plain characters reach a path.
std::string SafeName(const std::string &name)
{
    std::string safe;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
            || c == '_' || c == '.';
        // Works byte by byte, so a character of two bytes in UTF-8 becomes two underscores; "a b"
        // becomes "a_b".
        safe += plain ? c : '_';
    }
    // A name of dots alone could mean the current or parent folder, and an empty one no file: ".."
    // becomes "_..", "" becomes "_".
    if (safe.empty() || safe.find_first_not_of('.') == std::string::npos)
        safe = "_" + safe;
    return safe;
}

bool StartsWith(const std::string &text, std::string_view prefix)
{
    return text.size() >= prefix.size() && std::string_view(text).substr(0, prefix.size()) == prefix;
}

// License and info files may be RTF; their extension says which.
std::string TextExtension(const std::string &text)
{
    return StartsWith(text, "{\\rtf") ? ".rtf" : ".txt";
}

// Wizard images are BMP files; newer compilers also take PNG.
std::string ImageExtension(const std::string &image)
{
    // The \x escape stops at P, which is no hex digit.
    return StartsWith(image, "\x89PNG") ? ".png" : ".bmp";
}

class Collector {
public:
    EmbeddedFiles result;

    void add(EmbeddedKind kind, int index, std::string name, std::string content)
    {
        result.files.push_back({ Folder + std::move(name), kind, index, std::move(content) });
    }
    void text(EmbeddedKind kind, int index, const std::string &stem, const std::string &content)
    {
        if (!content.empty())
            add(kind, index, stem + TextExtension(content), content);
    }
    void images(EmbeddedKind kind, const char *stem, const std::vector<std::string> &list)
    {
        // Unlike in text(), empty items are kept; index i is the image's place in its list.
        for (size_t i = 0; i < list.size(); ++i)
            add(kind, int(i), stem + std::to_string(i) + ImageExtension(list[i]), list[i]);
    }
};

} // namespace

std::string EmbeddedFiles::pathOf(EmbeddedKind kind, int index) const
{
    for (const EmbeddedFile &file : files) {
        if (file.kind == kind && file.index == index)
            return file.path;
    }
    return {};
}

EmbeddedFiles CollectEmbeddedFiles(const SetupData &data, const DataVersion &version, const std::string &tailProblem)
{
    Collector c;
    const SetupHeader &h = data.header;
    c.text(EmbeddedKind::License, 0, "License", h.licenseText);
    c.text(EmbeddedKind::InfoBefore, 0, "InfoBefore", h.infoBeforeText);
    c.text(EmbeddedKind::InfoAfter, 0, "InfoAfter", h.infoAfterText);

    for (size_t i = 0; i < data.languages.size(); ++i) {
        const LanguageEntry &language = data.languages[i];
        const std::string name = SafeName(language.name);
        const int index = int(i);
        // A language's own text only where it differs from the [Setup] one.
        if (language.licenseText != h.licenseText)
            c.text(EmbeddedKind::LanguageLicense, index, "License-" + name, language.licenseText);
        if (language.infoBeforeText != h.infoBeforeText)
            c.text(EmbeddedKind::LanguageInfoBefore, index, "InfoBefore-" + name, language.infoBeforeText);
        if (language.infoAfterText != h.infoAfterText)
            c.text(EmbeddedKind::LanguageInfoAfter, index, "InfoAfter-" + name, language.infoAfterText);
        try {
            // The content is rendered before add() runs, so a throw leaves no half-made entry in
            // the list.
            c.add(EmbeddedKind::LanguageMessages, index, name + ".isl", RenderLanguageFile(language, version));
        } catch (const FormatError &e) {
            c.result.problems.push_back(name + ".isl: " + e.what());
        }
    }

    if (!h.compiledCodeText.empty()) {
        // The raw code is added first, so it stays available when the summary fails.
        c.add(EmbeddedKind::CompiledCode, 0, "CompiledCode.bin", h.compiledCodeText);
        try {
            c.add(EmbeddedKind::CompiledCodeSummary, 0, "CompiledCode.txt", DescribeCompiledCode(h.compiledCodeText));
        } catch (const FormatError &e) {
            c.result.problems.push_back(std::string("CompiledCode.txt: ") + e.what());
        }
    }

    // Without a readable tail its images and DLLs are not looked at; what was gathered so far is
    // still returned.
    if (!tailProblem.empty()) {
        c.result.problems.push_back("wizard images and helper DLLs: " + tailProblem);
        return c.result;
    }
    const SetupTail &t = data.tail;
    c.images(EmbeddedKind::WizardImage, "WizardImage", t.wizardImages);
    c.images(EmbeddedKind::WizardSmallImage, "WizardSmallImage", t.wizardSmallImages);
    c.images(EmbeddedKind::WizardBackImage, "WizardBackImage", t.wizardBackImages);
    c.images(EmbeddedKind::WizardImageDark, "WizardImageDark", t.wizardImagesDark);
    c.images(EmbeddedKind::WizardSmallImageDark, "WizardSmallImageDark", t.wizardSmallImagesDark);
    c.images(EmbeddedKind::WizardBackImageDark, "WizardBackImageDark", t.wizardBackImagesDark);
    // Bzip picks isbunzip.dll; with other methods the name is isunzlib.dll.
    if (!t.decompressorDll.empty())
        c.add(EmbeddedKind::DecompressorDll, 0,
            h.compressMethod == CompressMethod::Bzip ? "isbunzip.dll" : "isunzlib.dll", t.decompressorDll);
    if (!t.decryptionDll.empty())
        c.add(EmbeddedKind::DecryptionDll, 0, "iscrypt.dll", t.decryptionDll);
    if (!t.sevenZipDll.empty()) {
        // The header names it; only its last component is used.
        std::string name = h.sevenZipLibraryName;
        // Both slash kinds count: "lib\x.dll" gives "x.dll", and a name ending in a slash leaves
        // nothing, so is7z.dll is used.
        const size_t slash = name.find_last_of("\\/");
        if (slash != std::string::npos)
            name.erase(0, slash + 1);
        c.add(EmbeddedKind::SevenZipDll, 0, SafeName(name.empty() ? "is7z.dll" : name), t.sevenZipDll);
    }
    return c.result;
}

} // namespace inno
