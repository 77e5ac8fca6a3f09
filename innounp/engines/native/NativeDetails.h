// What machine-readable output (--json) tells beyond the listing, read from
// the headers: each entry's conditions, flags, location and checksum, and
// the setup's [Setup] values, languages and uninstall key.
#pragma once

#include "engines/UnpackEngine.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace inno {
class Installer;
struct EmbeddedFiles;
struct FileEntry;
struct SetupData;
}

// A [Files] entry; `filesEncrypted`: the installer encrypts file data.
void DescribeFile(SetupEntry &entry, const inno::FileEntry &file, const inno::SetupData &data, bool filesEncrypted);

// The entries made from the headers: install_script.iss first, then
// `embedded.files` in order; `contents` holds each one's bytes by its index.
void DescribeEmbedded(std::vector<SetupEntry> &made, const inno::EmbeddedFiles &embedded,
    const inno::SetupData &data, const std::unordered_map<int, std::string> &contents);

void DescribeSetup(SetupSummary &summary, const inno::Installer &installer);
