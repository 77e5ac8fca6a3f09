// install_script.iss: the installer's script rebuilt from its headers, in
// the words the Inno Setup compiler reads.
#pragma once

#include "script/EmbeddedFiles.h"
#include "setup/SetupData.h"
#include "version/DataVersion.h"

#include <string>
#include <vector>

namespace inno {

struct ScriptFacts {
    std::string producer; // "innounp 2.1.0", named in the first comment
    std::string dataId; // "Inno Setup Setup Data (6.4.0.1)"
    bool filesEncrypted = false;
    bool headersEncrypted = false; // 6.5.0+ Encryption=full
    bool diskSpanning = false; // the file data lives in .bin slices
    // Per data.files entry: where the extracted file lies, relative to the
    // script ("{app}\main.exe"); empty or missing: the entry's DestName.
    std::vector<std::string> sources;
};

// The whole script as bytes: UTF-8 with a BOM for Unicode installers,
// Windows-1252 for ANSI ones, CR LF line ends.
std::string WriteInstallScript(const SetupData &data, const DataVersion &version, const EmbeddedFiles &embedded,
    const ScriptFacts &facts);

} // namespace inno
