// A read-only file read with pread, so several readers (threads, slices) can
// share it without a common position. Paths are bytes, as the system has them.
#pragma once

#include <cstdint>
#include <string>

namespace inno {

class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;
    InputFile(InputFile &&other) noexcept;
    InputFile &operator=(InputFile &&other) noexcept;

    // False with `error` set (the system's words) when it cannot be opened.
    bool open(const std::string &path, std::string *error);
    bool isOpen() const { return m_fd >= 0; }
    const std::string &path() const { return m_path; }
    uint64_t size() const { return m_size; }

    // Reads exactly `size` bytes at `offset`; throws FormatError (Damaged when
    // the file ends early, Io when the system refuses). `field` names the read.
    void read(uint64_t offset, void *target, size_t size, const char *field) const;
    // Reads up to `size` bytes; returns how many (fewer only at the end).
    size_t readSome(uint64_t offset, void *target, size_t size) const;

private:
    int m_fd = -1;
    uint64_t m_size = 0;
    std::string m_path;
};

} // namespace inno
