// A [Code] section that stands in for a compiled one: every function and
// procedure of the script declared as the compiled code records it, each with
// a default body, so the rebuilt script compiles and its entries find the
// functions they name.
#pragma once

#include "code/CompiledCode.h"

#include <string>
#include <vector>

namespace inno {

// The lines of the stubs (UTF-8, no line ends), in the blob's order. Names are
// spelled as in `spellings` (the entries' Check/BeforeInstall/AfterInstall
// words) or as Inno Setup spells its events, else as stored. A Boolean
// function returns True (False where that is what setup does without it:
// ShouldSkipPage, NeedRestart, UninstallNeedRestart); other functions and
// procedures have an empty body. Left out: the main block, CheckPassword,
// CheckSerial and UpdateReadyMemo (setup changes its pages when they merely
// exist), and functions with a parameter or result type a declaration
// cannot spell without the script's own type declarations.
std::vector<std::string> CodeStubs(const CompiledCode &code, bool unicode, const std::vector<std::string> &spellings);

} // namespace inno
