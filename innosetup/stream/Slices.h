// Where the file chunks live: inside setup.exe after Offset1, or in slice
// files beside it (<base>-1.bin, <base>-1a.bin, ...) when disk spanning.
#pragma once

#include "util/InputFile.h"
#include "version/DataVersion.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace inno {

class DataSource {
public:
    // `setup` stays owned by the caller. `baseNames`: the names slices may be
    // called by, tried in order ("<dir>/<stem>", "<dir>/setup").
    DataSource(const InputFile &setup, uint64_t offset1, bool spanned, const DataVersion &version, int slicesPerDisk,
        std::vector<std::string> baseNames);

    // A sequential reader of the data from a chunk's start on, continuing
    // into the following slices up to `lastSlice`.
    class Cursor {
    public:
        size_t read(uint8_t *target, size_t size); // fewer bytes only at the end of the data
        void readExactly(uint8_t *target, size_t size, const char *field);
        uint64_t position() const { return m_offset; }

    private:
        friend class DataSource;
        DataSource *m_source = nullptr;
        const InputFile *m_file = nullptr;
        int m_slice = 0, m_lastSlice = 0;
        uint64_t m_offset = 0, m_end = 0;
    };
    Cursor open(int firstSlice, int lastSlice, uint64_t startOffset);

    // The slice file name for slice `index` (0-based) after `base`.
    static std::string SliceName(const std::string &base, int index, int slicesPerDisk);

private:
    struct Slice {
        InputFile file;
        uint64_t dataStart = 0, dataEnd = 0;
    };
    const Slice &slice(int index);

    const InputFile &m_setup;
    uint64_t m_offset1;
    bool m_spanned;
    DataVersion m_version;
    int m_slicesPerDisk;
    std::vector<std::string> m_baseNames;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Slice>> m_slices;
};

} // namespace inno
