// Where each selected entry lands below the destination. Names come from the
// installer and are untrusted: these pure functions turn them into relative
// paths that cannot leave the destination. Names are UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Longest name of one path component, in UTF-8 bytes (Linux NAME_MAX).
constexpr size_t MaxComponentBytes = 255;
// Longest relative path we create below the destination, in UTF-8 bytes.
constexpr size_t MaxRelativePathBytes = 3800;

using PathComponents = std::vector<std::string>;

// One component made harmless: control characters and characters Windows
// forbids become "_", "." and ".." are refused (empty result), device names
// get a leading "_", over-long names are shortened keeping the extension.
std::string SafeComponent(std::string_view component);

// An installer path ("{app}\docs\a.txt", also with "/", a drive letter or
// "..") as safe components; empty when nothing usable is left.
PathComponents SafePathComponents(std::string_view installPath);

// "name.ext" -> "name,N.ext"; names without extension get ",N" at the end.
std::string NumberedName(std::string_view name, int number);

// The components joined by `delimiter`.
std::string JoinPath(const PathComponents &components, char delimiter = '/');

struct PlacedEntry {
    int entry = -1;            // index into the entries given to PlanPlacement
    PathComponents components; // relative target, empty when not placed
    enum Kind { Place, Duplicate, BadName } kind = Place;
};

// Plans the targets of `selected` entries (indexes into `paths`). `flat` keeps
// only file names. Entries sharing a target name (any letter case) are
// duplicates: without `allDuplicates` the one Inno Setup would leave installed
// is placed (the last one `installedByDefault`, indexed like `paths`; the last
// one when none is or the list is empty) and the others reported; with it
// every one is placed as name,1.ext, name,2.ext, ...
std::vector<PlacedEntry> PlanPlacement(const std::vector<std::string> &paths, const std::vector<int> &selected,
    bool flat, bool allDuplicates, const std::vector<bool> &installedByDefault = {});
