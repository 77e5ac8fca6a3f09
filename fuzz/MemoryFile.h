// Fuzz input as a file the format reader can open by path: an anonymous
// memory file, named through /proc so nothing is left on disk.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

class MemoryFile {
public:
    MemoryFile(const void *head, size_t headSize, const uint8_t *data, size_t size)
    {
        m_fd = memfd_create("fuzz", MFD_CLOEXEC);
        if (m_fd < 0)
            std::abort();
        writeAll(head, headSize);
        writeAll(data, size);
    }
    ~MemoryFile() { ::close(m_fd); }
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    std::string path() const { return "/proc/self/fd/" + std::to_string(m_fd); }

private:
    void writeAll(const void *bytes, size_t size)
    {
        const char *p = static_cast<const char *>(bytes);
        while (size > 0) {
            const ssize_t n = ::write(m_fd, p, size);
            if (n <= 0)
                std::abort(); // the harness, not the reader, failed
            p += n;
            size -= size_t(n);
        }
    }

    int m_fd = -1;
};
