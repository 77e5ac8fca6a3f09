// Reads the records of a decoded setup-0 block in file order: strings first,
// then the packed fixed part, with every length checked against what is left.
#pragma once

#include "util/Error.h"
#include "version/DataVersion.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace inno {

// Two version bounds of a Windows version requirement (MinVersion,
// OnlyBelowVersion): each u32 is Build (low 16), Minor, Major (high byte).
struct WindowsVersion {
    uint32_t winVersion = 0;
    uint32_t ntVersion = 0;
    uint16_t ntServicePack = 0;
};

class RecordReader {
public:
    RecordReader(std::string_view data, const DataVersion &version, uint64_t baseOffset = 0)
        : m_data(data), m_version(version), m_base(baseOffset)
    {
    }

    const DataVersion &version() const { return m_version; }
    bool unicode() const { return m_version.unicode; }
    size_t position() const { return m_pos; }
    size_t remaining() const { return m_data.size() - m_pos; }

    // A String field as UTF-8 (UTF-16LE in Unicode builds, Windows-1252 else).
    std::string string(const char *field);
    // A field that is UTF-16LE in every build (LanguageName), as UTF-8.
    std::string wideString(const char *field);
    // An AnsiString field: the raw bytes.
    std::string ansiString(const char *field);
    // A length-prefixed blob of the block's tail (u32 length).
    std::string_view blob(const char *field);

    uint8_t u8(const char *field) { return fixed<uint8_t>(field); }
    uint16_t u16(const char *field) { return fixed<uint16_t>(field); }
    uint32_t u32(const char *field) { return fixed<uint32_t>(field); }
    int32_t i32(const char *field) { return fixed<int32_t>(field); }
    int64_t i64(const char *field) { return fixed<int64_t>(field); }
    uint64_t u64(const char *field) { return fixed<uint64_t>(field); }
    WindowsVersion windowsVersion(const char *field);
    void bytes(void *target, size_t size, const char *field);
    std::string_view view(size_t size, const char *field);
    void skip(size_t size, const char *field) { view(size, field); }

    // Refuses a record count that cannot fit in what is left, before anything
    // is allocated for it (each record takes at least `minimumSize` bytes).
    void checkCount(int64_t count, size_t minimumSize, const char *field) const;

    [[noreturn]] void fail(const char *field, const std::string &problem) const;
    // The same, for a field that started at `position` (already read past).
    [[noreturn]] void failAt(size_t position, const char *field, const std::string &problem) const;

private:
    template <typename T>
    T fixed(const char *field)
    {
        T value;
        bytes(&value, sizeof value, field);
        return value; // little-endian host
    }

    std::string_view m_data;
    DataVersion m_version;
    uint64_t m_base;
    size_t m_pos = 0;
};

// Bit n of a packed set (Delphi sets: bit n%8 of byte n/8).
inline bool SetHasBit(std::string_view set, unsigned bit)
{
    return bit / 8 < set.size() && (uint8_t(set[bit / 8]) >> (bit % 8)) & 1;
}

} // namespace inno
