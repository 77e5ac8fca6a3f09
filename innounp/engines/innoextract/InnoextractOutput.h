// Reading what innoextract 1.9 prints. Pure functions, tested on recorded
// output; nothing here depends on running the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The first line of every action: `Listing "Name" - setup data version 5.5.7 (unicode)`.
bool ParseInnoextractHeadline(std::string_view line, std::string *name, std::string *dataVersion);

struct InnoextractListedFile {
    std::vector<std::string> paths; // several when the entries share one data block
    std::string language;
    std::string sizeText;           // "2.97 KiB"
    bool encrypted = false;
    bool overwritten = false;
    bool directory = false;
};

// One ` - "path", "path" [lang] (size) - flag` line; false for other lines.
bool ParseInnoextractFileLine(std::string_view line, InnoextractListedFile *file);

// "2.97 KiB" as bytes (rounded as innoextract rounded it); false when it is no size.
bool ParseInnoextractSizeText(std::string_view text, uint64_t *bytes);

// With --collisions=rename-all innoextract appends "#component", "@lang",
// "@32bit" or "$n" to the names of colliding files, so a head that two or
// more names share is a stored path. Per name: its stored path, and the
// suffix in `suffixes`.
std::vector<std::string> StoredPaths(const std::vector<std::string> &renamed, std::vector<std::string> *suffixes);

// A file innoextract could not write: `Error writing file "PATH"` (a write
// failed) or `Could not open file "PATH"` (it could not be made). It never
// says why. False for other lines.
bool ParseInnoextractWriteError(std::string_view line, std::string *path);
