// --entries-from: entries chosen by their exact listed paths, not by masks,
// so "*", "?" and "[" stand for themselves and letter case counts.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

class EntryList {
public:
    explicit EntryList(const std::vector<std::string> &paths);

    // True when a line of the list is exactly `path`; that line counts as used.
    bool selects(const std::string &path);
    // The lines that named no entry, in the list's order, each once.
    std::vector<std::string> unmatched() const;

private:
    std::vector<std::string> m_paths;
    std::unordered_map<std::string, bool> m_used;
};
