/*
 * Looks up exact paths in a hash map and flags each hit, so unmatched() tells the truth only after
 * every entry has gone through selects().
 */
#include "tool/EntryList.h"

#include <unordered_set>

EntryList::EntryList(const std::vector<std::string> &paths) : m_paths(paths)
{
    for (const std::string &path : paths)
        m_used.emplace(path, false);
}

bool EntryList::selects(const std::string &path)
{
    const auto line = m_used.find(path);
    if (line == m_used.end())
        return false;
    line->second = true;
    return true;
}

std::vector<std::string> EntryList::unmatched() const
{
    std::vector<std::string> result;
    std::unordered_set<std::string> told;
    for (const std::string &path : m_paths) {
        // Repeated lines share one flag in m_used; `told` keeps them from being reported twice.
        if (!m_used.at(path) && told.insert(path).second)
            result.push_back(path);
    }
    return result;
}
