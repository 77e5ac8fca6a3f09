// Values of the headers in the words a script gives the compiler: shared by
// the rebuilt script and the tool's machine-readable listing.
#pragma once

#include "setup/FileEntry.h"
#include "setup/RecordReader.h"
#include "version/DataVersion.h"

#include <span>
#include <string>
#include <utility>

namespace inno {

// MinVersion/OnlyBelowVersion as the compiler takes them: 6.x the Windows NT
// version alone ("6.1sp1"), 5.x "winver,ntver" ("0,5.0"); a zero part is "0".
std::string WindowsVersionText(const WindowsVersion &v, const DataVersion &version);

// The [Files] flags that stand for one option each, in the compiler's words.
// recursesubdirs and createallsubdirs, the bitness and the flags the
// installer keeps with the file's data are not among them: where they are
// written depends on the line.
std::span<const std::pair<FileOption, const char *>> FileOptionWords();

} // namespace inno
