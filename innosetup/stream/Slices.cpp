/*
 * Gives chunk readers one continuous run of bytes, whether the data sits in the setup file or is
 * split over slice files. open() checks the start and returns a Cursor; Cursor::read() moves
 * through the current file and asks slice() for the next one when its data runs out. slice() opens
 * and checks files on first use and keeps them. Cursors point into the DataSource and its slices,
 * so it must outlive them.
 */
#include "Slices.h"

#include "util/Error.h"

#include <algorithm>
#include <cstring>

#include "base/ToolText.h"

namespace inno {

DataSource::DataSource(const InputFile &setup, uint64_t offset1, bool spanned, const DataVersion &version,
    int slicesPerDisk, std::vector<std::string> baseNames)
    : m_setup(setup), m_offset1(offset1), m_spanned(spanned), m_version(version),
      m_slicesPerDisk(slicesPerDisk < 1 ? 1 : slicesPerDisk), m_baseNames(std::move(baseNames))
{
}

// With two slices per disk, index 3 is disk 2, letter b, so the name ends in -2b.bin; with one per
// disk it ends in -4.bin.
std::string DataSource::SliceName(const std::string &base, int index, int slicesPerDisk)
{
    if (slicesPerDisk <= 1)
        return base + '-' + std::to_string(index + 1) + ".bin";
    return base + '-' + std::to_string(index / slicesPerDisk + 1) + char('a' + index % slicesPerDisk) + ".bin";
}

// The lock covers lookup, opening and caching, so callers on several threads share one Slice per
// index. Returned references stay valid when m_slices grows, because the vector holds pointers and
// not the slices themselves.
const DataSource::Slice &DataSource::slice(int index)
{
    std::lock_guard lock(m_mutex);
    if (index < 0 || index > 100000)
        throw FormatError(
            ErrorKind::Damaged, FormatText(Tr("slice number %s is out of range"), { std::to_string(index) }));
    if (size_t(index) < m_slices.size() && m_slices[size_t(index)])
        return *m_slices[size_t(index)];
    auto slice = std::make_unique<Slice>();
    std::string tried, error;
    bool opened = false;
    for (const std::string &base : m_baseNames) {
        const std::string name = SliceName(base, index, m_slicesPerDisk);
        if (slice->file.open(name, &error)) {
            opened = true;
            break;
        }
        if (tried.empty())
            tried = name;
    }
    if (!opened)
        throw FormatError(
            ErrorKind::MissingPart, FormatText(Tr("the slice \"%1$s\" is missing (%2$s)"), { tried, error }));
    // "idska32\x1A" + u32 size (up to 6.5.1), "idskb32\x1A" + i64 size after.
    uint8_t head[16];
    const std::string &name = slice->file.path();
    const bool wide = m_version.atLeast(6, 5, 2);
    const size_t headSize = wide ? 16 : 12;
    if (slice->file.size() < headSize)
        throw FormatError(ErrorKind::Damaged, FormatText(Tr("the slice \"%s\" is truncated"), { name }));
    slice->file.read(0, head, headSize, "slice header");
    if (std::memcmp(head, wide ? "idskb32\x1A" : "idska32\x1A", 8) != 0)
        throw FormatError(
            ErrorKind::Damaged, FormatText(Tr("\"%s\" is not a slice of this installer"), { name }));
    uint64_t total;
    if (wide) {
        int64_t size;
        std::memcpy(&size, head + 8, 8);
        // A negative size becomes the largest value, so that the check against the file size
        // rejects it.
        total = size < 0 ? ~uint64_t(0) : uint64_t(size);
    } else {
        uint32_t size;
        std::memcpy(&size, head + 8, 4);
        total = size;
    }
    // total counts the header too, hence the lower bound; a file longer than total is accepted and
    // its tail left unread.
    if (total > slice->file.size() || total < headSize)
        throw FormatError(ErrorKind::Damaged,
            FormatText(Tr("the slice \"%1$s\" is truncated (%2$s of %3$s bytes)"),
                { name, std::to_string(slice->file.size()), std::to_string(total) }));
    slice->dataStart = headSize;
    slice->dataEnd = total;
    if (m_slices.size() <= size_t(index))
        m_slices.resize(size_t(index) + 1);
    // Stored after the checks have passed; a slice that failed them is opened anew at the next
    // request.
    m_slices[size_t(index)] = std::move(slice);
    return *m_slices[size_t(index)];
}

DataSource::Cursor DataSource::open(int firstSlice, int lastSlice, uint64_t startOffset)
{
    Cursor cursor;
    cursor.m_source = this;
    // Without spanning the slice numbers are ignored, and the cursor may run to the end of the
    // setup file, past the chunk.
    if (!m_spanned) {
        cursor.m_file = &m_setup;
        cursor.m_offset = m_offset1 + startOffset;
        cursor.m_end = m_setup.size();
        // startOffset is tested by itself too, since a huge one could wrap the sum to a small
        // offset.
        if (startOffset > m_setup.size() || cursor.m_offset > m_setup.size())
            throw FormatError(ErrorKind::Damaged,
                FormatText(Tr("a chunk offset (%s) lies beyond the end of the installer"),
                    { std::to_string(startOffset) }));
        return cursor;
    }
    if (lastSlice < firstSlice)
        throw FormatError(ErrorKind::Damaged, Tr("a chunk ends in a slice before the one it starts in"));
    const Slice &first = slice(firstSlice);
    cursor.m_file = &first.file;
    cursor.m_slice = firstSlice;
    cursor.m_lastSlice = lastSlice;
    // Here the offset counts from the start of the slice file, header included, so it may not be
    // below dataStart.
    cursor.m_offset = startOffset;
    cursor.m_end = first.dataEnd;
    if (startOffset < first.dataStart || startOffset > first.dataEnd)
        throw FormatError(ErrorKind::Damaged,
            FormatText(Tr("a chunk offset (%1$s) lies outside its slice \"%2$s\""),
                { std::to_string(startOffset), first.file.path() }));
    return cursor;
}

size_t DataSource::Cursor::read(uint8_t *target, size_t size)
{
    size_t done = 0;
    while (done < size) {
        if (m_offset >= m_end) {
            // The chunk continues right after the next slice's header.
            if (!m_source->m_spanned || m_slice >= m_lastSlice)
                break;
            const Slice &next = m_source->slice(++m_slice);
            m_file = &next.file;
            m_offset = next.dataStart;
            m_end = next.dataEnd;
            // The bounds are tested again for the new slice, so one that holds just its header is
            // passed over.
            continue;
        }
        const size_t want = size_t(std::min<uint64_t>(size - done, m_end - m_offset));
        const size_t got = m_file->readSome(m_offset, target + done, want);
        if (got == 0)
            break;
        done += got;
        m_offset += got;
    }
    return done;
}

void DataSource::Cursor::readExactly(uint8_t *target, size_t size, const char *field)
{
    if (read(target, size) != size)
        throw FormatError(ErrorKind::Damaged,
            FormatText(Tr("%s: the data ends early (installer or slice truncated)"), { field }));
}

} // namespace inno
