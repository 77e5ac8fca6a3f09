// innoextract names a file it could not write but never says why; the tool
// asks the file system the same question again.
#pragma once

#include <cstdint>
#include <string>

// Why `bytes` bytes cannot be written into a new file in `folder` now: the
// system's error text, empty when nothing speaks against it. Nothing is left
// behind.
std::string WriteProblem(const std::string &folder, uint64_t bytes);
