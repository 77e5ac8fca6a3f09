// The setup data ID at the start of setup-0 and the table of layouts we know.
// Layouts are chosen by ID, never by release number: several releases write
// the same ID and the 6.7/7.x lines changed the layout in parallel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace inno {

struct DataVersion {
    uint32_t packed = 0; // a<<24 | b<<16 | c<<8 | d
    bool unicode = false;

    static constexpr uint32_t make(unsigned a, unsigned b, unsigned c, unsigned d = 0)
    {
        return (a << 24) | (b << 16) | (c << 8) | d;
    }
    constexpr bool atLeast(unsigned a, unsigned b, unsigned c, unsigned d = 0) const
    {
        return packed >= make(a, b, c, d);
    }
    constexpr bool below(unsigned a, unsigned b, unsigned c, unsigned d = 0) const { return !atLeast(a, b, c, d); }
    // "6.4.0.1", "5.5.7"; the fourth part only when it is not 0.
    std::string text() const;
    friend constexpr bool operator==(const DataVersion &, const DataVersion &) = default;
};

// The 64 bytes at the start of setup-0: "Inno Setup Setup Data (6.1.0) (u)".
// Empty when the text is not a setup data ID at all.
std::optional<DataVersion> ParseDataId(std::string_view id);

struct KnownLayout {
    uint32_t packed;
    const char *releases; // "6.4.0 – 6.4.1"
};

// The layouts this reader reads, oldest first.
const KnownLayout *KnownLayouts(size_t *count);
// The releases that write `version`'s ID, or nullptr for an ID we do not know.
const char *ReleasesOf(const DataVersion &version);
inline bool IsKnownLayout(const DataVersion &version) { return ReleasesOf(version) != nullptr; }

} // namespace inno
