/*
 * Decides which install paths a set of wildcard masks selects. The constructor folds and
 * normalises each mask once, and selects() puts the path through the same steps, so both sides
 * compare code point by code point. A mask with a delimiter is held against the whole path, one
 * without against the last path component.
 */
#include "tool/FileMasks.h"

#include "tool/Text.h"

#include <algorithm>

namespace {

std::u32string NormalisePath(std::string_view text)
{
    std::u32string result = FoldedCodePoints(text);
    std::replace(result.begin(), result.end(), U'/', U'\\');
    return result;
}

bool MatchFolded(std::u32string_view pattern, std::u32string_view text)
{
    // Greedy match with one backtrack point: linear in practice and never
    // exponential, whatever the number of stars.
    size_t p = 0, t = 0, starT = 0;
    size_t starP = std::u32string_view::npos;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            starP = p++;
            starT = t;
        } else if (starP != std::u32string_view::npos) {
            // The last star takes one more character and matching resumes behind it: "*ab" on
            // "aab" fails at the second "a", then the star swallows the first and "ab" fits.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Stars left over match the empty run.
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool WildcardMatch(std::string_view pattern, std::string_view text)
{
    return MatchFolded(FoldedCodePoints(pattern), FoldedCodePoints(text));
}

FileMasks::FileMasks(const std::vector<std::string> &masks)
{
    for (const std::string &mask : masks) {
        if (mask.empty())
            continue;
        std::u32string pattern = NormalisePath(mask);
        // "*.*" means every file, also names without a dot.
        if (pattern == U"*.*")
            pattern = std::u32string(1, U'*');
        const bool wholePath = pattern.find(U'\\') != std::u32string::npos;
        // `wholePath` is settled before the delimiter goes, so "\readme.txt" becomes "readme.txt"
        // but still selects that name in the root alone.
        if (wholePath && pattern.front() == U'\\')
            pattern = pattern.substr(1);
        m_masks.push_back({ pattern, wholePath });
    }
}

bool FileMasks::selects(std::string_view installPath) const
{
    if (m_masks.empty())
        return true;
    const std::u32string path = NormalisePath(installPath);
    const size_t slash = path.rfind(U'\\');
    const std::u32string_view name
        = slash == std::u32string::npos ? std::u32string_view(path) : std::u32string_view(path).substr(slash + 1);
    for (const Mask &mask : m_masks) {
        if (MatchFolded(mask.pattern, mask.wholePath ? std::u32string_view(path) : name))
            return true;
    }
    return false;
}
