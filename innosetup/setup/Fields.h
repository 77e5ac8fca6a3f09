// Field kinds shared by the setup-0 records: flag sets turned into our own
// version-independent enums through a per-layout bit table, checked one-byte
// enums and Booleans, and the Bitness enum of 7.x entries.
#pragma once

#include "setup/RecordReader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

namespace inno {

// A set of our own flags (an enum class with at most 64 values). Bits are
// numbered by our enum, not by any on-disk layout.
template <typename Flag> class FlagSet {
public:
    constexpr FlagSet() = default;
    constexpr FlagSet(std::initializer_list<Flag> flags)
    {
        for (Flag flag : flags)
            set(flag);
    }
    constexpr bool has(Flag flag) const { return (m_bits >> unsigned(flag)) & 1; }
    constexpr void set(Flag flag) { m_bits |= uint64_t(1) << unsigned(flag); }
    constexpr bool empty() const { return m_bits == 0; }
    constexpr uint64_t bits() const { return m_bits; }
    friend constexpr bool operator==(const FlagSet &, const FlagSet &) = default;

private:
    uint64_t m_bits = 0;
};

// How one layout stores a set: stored bit n means flags[n]. Bits past the
// table must be clear (unused high bits, the 6.7.0 padding flag).
template <typename Flag> struct SetLayout {
    std::span<const Flag> flags;
    size_t bytes;
};

// Stored size of a set of `count` flags: whole bytes, but 3 bytes become 4.
constexpr size_t SetBytes(size_t count)
{
    const size_t bytes = (count + 7) / 8;
    return bytes == 3 ? 4 : bytes;
}

template <typename Flag, size_t N> constexpr SetLayout<Flag> Layout(const Flag (&flags)[N])
{
    return { flags, SetBytes(N) };
}

// For the 6.7.0+ sets padded to 8 bytes by a dummy flag.
template <typename Flag, size_t N>
constexpr SetLayout<Flag> PaddedLayout(const Flag (&flags)[N], size_t bytes)
{
    return { flags, bytes };
}

template <typename Flag>
FlagSet<Flag> ReadSet(RecordReader &reader, const SetLayout<Flag> &layout, const char *field)
{
    const size_t start = reader.position();
    const std::string_view raw = reader.view(layout.bytes, field);
    FlagSet<Flag> result;
    for (unsigned bit = 0; bit < raw.size() * 8; ++bit) {
        if (!SetHasBit(raw, bit))
            continue;
        // A stray bit means the record was read at the wrong place.
        if (bit >= layout.flags.size())
            reader.failAt(start, field, "bit " + std::to_string(bit) + " is set but names no flag");
        result.set(layout.flags[bit]);
    }
    return result;
}

// A one-byte enum with `count` declared values; anything else is damage.
template <typename Enum> Enum ReadEnum(RecordReader &reader, size_t count, const char *field)
{
    const size_t start = reader.position();
    const uint8_t value = reader.u8(field);
    if (value >= count)
        reader.failAt(start, field,
            "value " + std::to_string(value) + " is not one of the " + std::to_string(count) + " known");
    return Enum(value);
}

bool ReadBoolean(RecordReader &reader, const char *field);

template <size_t N> std::array<uint8_t, N> ReadBytes(RecordReader &reader, const char *field)
{
    std::array<uint8_t, N> result;
    reader.bytes(result.data(), N, field);
    return result;
}

// Which registry view or program bitness a 7.x File/Registry/Run entry uses;
// it replaced the 32bit/64bit option flags of earlier versions.
enum class Bitness : uint8_t { InstallDefault, Bit32, Bit64, NativeBit, CurrentProcessBit };
const char *Name(Bitness value); // "ebInstallDefault"
Bitness ReadBitness(RecordReader &reader);

// names[value], or "?" for a value past the table.
template <typename Enum, size_t N> const char *NameIn(const char *const (&names)[N], Enum value)
{
    return size_t(value) < N ? names[size_t(value)] : "?";
}

} // namespace inno
