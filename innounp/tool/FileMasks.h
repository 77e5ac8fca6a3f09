// Selection of installer entries by wildcard masks. Install paths use "\" as
// delimiter; masks may use "\" or "/".
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Wildcard match of a whole text, ignoring letter case: "*" any run
// (delimiters included), "?" one character.
bool WildcardMatch(std::string_view pattern, std::string_view text);

class FileMasks {
public:
    explicit FileMasks(const std::vector<std::string> &masks = {});

    // No masks select everything; several masks select their union.
    bool selects(std::string_view installPath) const;
    bool empty() const { return m_masks.empty(); }

private:
    struct Mask {
        std::u32string pattern; // case-folded, "\" delimited
        bool wholePath;
    };
    std::vector<Mask> m_masks;
};
