/*
 * Turns the paths an installer names into names fit for the disk and decides which entry gets
 * which. SafePathComponents() cuts a path into parts and cleans each with SafeComponent().
 * PlanPlacement() does this for the selected entries, groups equal targets by their folded path,
 * and settles each clash by keeping one entry or by numbering them all with NumberedName(). The
 * plan is made from the names alone, without looking at what is on disk.
 */
#include "placement/Placement.h"

#include "base/RawNames.h"
#include "base/StringUtils.h"
#include "tool/Text.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

// Looks only at the part before the first dot, without outer spaces: "nul.tar.gz" and "COM1.txt"
// match, "console" and "com10" do not.
bool IsDeviceName(std::string_view component)
{
    // Windows reserves these names with any extension.
    std::string_view stem = component.substr(0, component.find('.'));
    while (!stem.empty() && stem.front() == ' ')
        stem.remove_prefix(1);
    while (!stem.empty() && stem.back() == ' ')
        stem.remove_suffix(1);
    const std::string lower = base::AsciiLower(stem);
    for (const char *device : { "con", "prn", "aux", "nul", "conin$", "conout$" }) {
        if (lower == device)
            return true;
    }
    return lower.size() == 4 && (lower.compare(0, 3, "com") == 0 || lower.compare(0, 3, "lpt") == 0)
        && lower[3] >= '0' && lower[3] <= '9';
}

// At most `bytes` bytes of `text`, not splitting a character.
std::string_view CutToBytes(std::string_view text, size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    size_t cut = bytes;
    // text[cut] is the first byte to be dropped. While it is a UTF-8 continuation byte, the cut
    // lies inside a character and moves back: "aé" has 3 bytes, and a limit of 2 leaves "a".
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

std::string FitLength(const std::string &name)
{
    if (name.size() <= MaxComponentBytes)
        return name;
    const size_t dot = name.rfind('.');
    // A dot at the very start begins the name, not an extension.
    std::string_view ext = dot != std::string::npos && dot > 0 ? std::string_view(name).substr(dot) : "";
    // An ending of more than 32 bytes, dot included, is cut like the rest of the name instead of
    // being kept whole.
    if (ext.size() > 32)
        ext = "";
    std::string out(CutToBytes(std::string_view(name).substr(0, name.size() - ext.size()), MaxComponentBytes - ext.size()));
    out += ext;
    return out;
}

} // namespace

std::string SafeComponent(std::string_view component)
{
    // An empty result tells the caller to leave this part out.
    if (component.empty() || component == "." || component == "..")
        return std::string();
    std::string result;
    result.reserve(component.size());
    for (const char c : component) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos)
            result += '_';
        else
            result += c;
    }
    // "nul.txt" becomes "_nul.txt". The length is fitted afterwards because the underscore adds a
    // byte.
    if (IsDeviceName(result))
        result.insert(0, 1, '_');
    return FitLength(result);
}

// Splits at both kinds of slash and drops empty, "." and ".." parts, so ".." does not climb a
// level: {app}\..\sub//a.txt gives {app}, sub and a.txt.
PathComponents SafePathComponents(std::string_view installPath)
{
    PathComponents result;
    size_t total = 0;
    while (!installPath.empty()) {
        const size_t end = installPath.find_first_of("\\/");
        const std::string safe = SafeComponent(installPath.substr(0, end));
        if (!safe.empty()) {
            // The extra 1 is the delimiter, which makes `total` the length JoinPath() would
            // produce.
            total += safe.size() + (result.empty() ? 0 : 1);
            result.push_back(safe);
        }
        if (end == std::string_view::npos)
            break;
        installPath.remove_prefix(end + 1);
    }
    // A path that is too long gives the same empty result as one without usable parts;
    // PlanPlacement() marks both as BadName.
    if (total > MaxRelativePathBytes)
        return {};
    return result;
}

// Number 2 turns "setup.exe" into "setup,2.exe", "a.tar.gz" into "a.tar,2.gz" and ".profile" into
// ".profile,2".
std::string NumberedName(std::string_view name, int number)
{
    const size_t dot = name.rfind('.');
    const std::string suffix = "," + std::to_string(number);
    if (dot == std::string_view::npos || dot == 0) {
        std::string out(CutToBytes(name, MaxComponentBytes - suffix.size()));
        return out + suffix;
    }
    const std::string_view ext = name.substr(dot);
    std::string stem(name.substr(0, dot));
    // Only the stem is shortened, to keep the number and the extension.
    if (stem.size() + suffix.size() + ext.size() > MaxComponentBytes)
        stem = std::string(CutToBytes(name.substr(0, dot), MaxComponentBytes - suffix.size() - ext.size()));
    return stem + suffix + std::string(ext);
}

std::string JoinPath(const PathComponents &components, char delimiter)
{
    std::string joined;
    for (const std::string &component : components) {
        if (!joined.empty())
            joined += delimiter;
        joined += component;
    }
    return joined;
}

// The result has one element per selected entry, in the same order, and the positions in byTarget
// rely on that.
std::vector<PlacedEntry> PlanPlacement(const std::vector<std::string> &paths, const std::vector<int> &selected,
    bool flat, bool allDuplicates, const std::vector<bool> &installedByDefault)
{
    std::vector<PlacedEntry> plan;
    plan.reserve(selected.size());
    std::unordered_map<std::string, std::vector<int>> byTarget; // folded target -> positions in plan
    // Targets in the order they were first seen, since the hash map has no dependable order of its
    // own.
    std::vector<std::string> keys;
    for (int index : selected) {
        PlacedEntry placed;
        placed.entry = index;
        PathComponents components = SafePathComponents(paths[size_t(index)]);
        if (components.empty()) {
            placed.kind = PlacedEntry::BadName;
        } else {
            if (flat)
                components = PathComponents { components.back() };
            std::string key = FoldCase(JoinPath(components));
            auto [it, added] = byTarget.try_emplace(key);
            if (added)
                keys.push_back(key);
            it->second.push_back(int(plan.size()));
            placed.components = std::move(components);
        }
        plan.push_back(std::move(placed));
    }
    std::unordered_set<std::string> taken;
    bool anyDuplicate = false;
    for (const std::string &key : keys)
        anyDuplicate = anyDuplicate || byTarget[key].size() > 1;
    if (!anyDuplicate)
        return plan;
    // Numbered names must also avoid the plain names of other entries, so all targets count as
    // taken from the start.
    taken.insert(keys.begin(), keys.end());
    // Entries beyond the end of the list count as installed; with an empty list the last copy is
    // therefore kept.
    const auto installed = [&](int entry) {
        return size_t(entry) >= installedByDefault.size() || installedByDefault[size_t(entry)];
    };
    for (const std::string &key : keys) {
        const std::vector<int> &group = byTarget[key];
        if (group.size() < 2)
            continue;
        if (!allDuplicates) {
            // The copy a default installation writes last is the one it
            // leaves; when it writes none of them, the last one.
            size_t keep = group.size() - 1;
            // Searches from the back: in a group where the first two are installed and the third
            // is not, the second is kept.
            for (size_t i = group.size(); i-- > 0;) {
                if (installed(plan[size_t(group[i])].entry)) {
                    keep = i;
                    break;
                }
            }
            for (size_t i = 0; i < group.size(); ++i) {
                if (i == keep)
                    continue;
                plan[size_t(group[i])].kind = PlacedEntry::Duplicate;
                plan[size_t(group[i])].components.clear();
            }
            continue;
        }
        taken.erase(key); // the plain name is left to no one
        int number = 0;
        for (int position : group) {
            PathComponents &components = plan[size_t(position)].components;
            const std::string name = components.back();
            std::string candidateKey;
            // `number` carries on through the group. Two entries for "a.txt" beside an existing
            // "a,1.txt" become "a,2.txt" and "a,3.txt".
            do {
                components.back() = NumberedName(name, ++number);
                candidateKey = FoldCase(JoinPath(components));
            } while (taken.count(candidateKey));
            taken.insert(candidateKey);
        }
    }
    return plan;
}
