// Owns a POSIX file descriptor and closes it when it goes out of scope, so
// that no early return leaves one open.
#pragma once

#include <unistd.h>

#include <utility>

class FdGuard {
public:
    explicit FdGuard(int fd = -1) noexcept : m_fd(fd) { }
    FdGuard(FdGuard &&other) noexcept : m_fd(other.release()) { }
    FdGuard &operator=(FdGuard &&other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    FdGuard(const FdGuard &) = delete;
    FdGuard &operator=(const FdGuard &) = delete;
    ~FdGuard() { reset(); }

    int get() const noexcept { return m_fd; }
    bool valid() const noexcept { return m_fd >= 0; }
    // Hands the descriptor to a new owner (a QFile, a DIR stream).
    int release() noexcept { return std::exchange(m_fd, -1); }
    void reset(int fd = -1) noexcept
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};
