/*
 * Turns a decoded block into typed values by moving one cursor forward. Numbers, strings and blobs
 * all go through view, which does the bounds check and advances m_pos, so a short block is
 * reported under the field being read. Error offsets add m_base, which places them in the
 * enclosing block when the reader was given just its tail.
 */
#include "RecordReader.h"

#include "util/Text.h"

#include <bit>

static_assert(std::endian::native == std::endian::little, "the fixed parts are read as little-endian");

namespace inno {

void RecordReader::fail(const char *field, const std::string &problem) const
{
    ThrowDamaged(field, m_base + m_pos, problem);
}

void RecordReader::failAt(size_t position, const char *field, const std::string &problem) const
{
    ThrowDamaged(field, m_base + position, problem);
}

// The result points into the caller's data and is valid no longer than that buffer.
std::string_view RecordReader::view(size_t size, const char *field)
{
    // Comparing with remaining() avoids a sum that could wrap for a huge size; on failure the
    // cursor has not moved.
    if (size > remaining())
        fail(field, "needs " + std::to_string(size) + " bytes, " + std::to_string(remaining()) + " left");
    const std::string_view result = m_data.substr(m_pos, size);
    m_pos += size;
    return result;
}

void RecordReader::bytes(void *target, size_t size, const char *field)
{
    std::memcpy(target, view(size, field).data(), size);
}

std::string RecordReader::ansiString(const char *field)
{
    const int32_t length = i32(field);
    if (length < 0)
        fail(field, "negative length");
    return std::string(view(size_t(length), field));
}

std::string RecordReader::string(const char *field)
{
    if (unicode())
        return wideString(field);
    const int32_t length = i32(field);
    if (length < 0)
        fail(field, "negative length");
    return Windows1252ToUtf8(view(size_t(length), field));
}

std::string RecordReader::wideString(const char *field)
{
    const int32_t length = i32(field);
    if (length < 0)
        fail(field, "negative length");
    // The length counts bytes, not characters: "Deutsch" is stored with length 14, while 7 would
    // cut a unit in half.
    if (length % 2)
        fail(field, "odd length of a UTF-16 string");
    return Utf16LeToUtf8(view(size_t(length), field));
}

std::string_view RecordReader::blob(const char *field)
{
    const uint32_t length = u32(field);
    return view(length, field);
}

WindowsVersion RecordReader::windowsVersion(const char *field)
{
    WindowsVersion v;
    v.winVersion = u32(field);
    v.ntVersion = u32(field);
    v.ntServicePack = u16(field);
    return v;
}

void RecordReader::checkCount(int64_t count, size_t minimumSize, const char *field) const
{
    if (count < 0)
        fail(field, "negative count " + std::to_string(count));
    // Dividing avoids an overflowing product: with 100 bytes left and records of at least 65, 100
    // / 65 is 1, so a count of 2 is refused. A minimumSize of 0 leaves just the sign check.
    if (minimumSize && uint64_t(count) > remaining() / minimumSize)
        fail(field, "count " + std::to_string(count) + " cannot fit in the " + std::to_string(remaining())
                + " bytes left");
}

} // namespace inno
