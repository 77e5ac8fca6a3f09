// The files an installer carries besides its payload: license and info
// texts, the compiled [Code] and a summary of it, the wizard images, the
// helper DLLs and one rebuilt messages file per language. They are made from
// the headers alone, so listing them reads no file data.
#pragma once

#include "setup/SetupData.h"
#include "version/DataVersion.h"

#include <string>
#include <vector>

namespace inno {

enum class EmbeddedKind {
    License,
    InfoBefore,
    InfoAfter,
    LanguageLicense,
    LanguageInfoBefore,
    LanguageInfoAfter,
    LanguageMessages,
    CompiledCode,
    CompiledCodeSummary,
    WizardImage,
    WizardSmallImage,
    WizardBackImage,
    WizardImageDark,
    WizardSmallImageDark,
    WizardBackImageDark,
    DecompressorDll,
    DecryptionDll,
    SevenZipDll,
};

struct EmbeddedFile {
    std::string path; // "embedded\License.txt", with the installer's backslashes
    EmbeddedKind kind;
    int index = 0; // the language, or the image's place in its list
    std::string content;
};

struct EmbeddedFiles {
    std::vector<EmbeddedFile> files;
    // What could not be made, one line each ("CompiledCode.txt: ..."); the
    // other files are still there.
    std::vector<std::string> problems;

    // The path of the first file of that kind and index, or "" when none.
    std::string pathOf(EmbeddedKind kind, int index = 0) const;
};

// `tailProblem`: why block 1's tail could not be read ("" when it was).
EmbeddedFiles CollectEmbeddedFiles(const SetupData &data, const DataVersion &version,
    const std::string &tailProblem = {});

} // namespace inno
