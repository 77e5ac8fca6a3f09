/*
 * Owns one read-only file descriptor and serves reads at given offsets. open() sets descriptor,
 * size and path, and later reads are bounded by the size seen then. pread takes the offset with
 * each call, so callers share no file position.
 */
#include "InputFile.h"

#include "Error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace inno {

InputFile::~InputFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

InputFile::InputFile(InputFile &&other) noexcept : m_fd(other.m_fd), m_size(other.m_size), m_path(std::move(other.m_path))
{
    // Otherwise both objects would close the same descriptor.
    other.m_fd = -1;
}

InputFile &InputFile::operator=(InputFile &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_size = other.m_size;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

bool InputFile::open(const std::string &path, std::string *error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = S_ISDIR(st.st_mode) ? "is a directory" : "not a regular file";
        ::close(fd);
        return false;
    }
    // The old file is closed only now, so a failed open() leaves it in use.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    m_size = uint64_t(st.st_size);
    m_path = path;
    return true;
}

// In a file of 100 bytes, a request for 50 bytes at offset 90 returns 10, and one at 100 or beyond
// returns 0 without a system call.
size_t InputFile::readSome(uint64_t offset, void *target, size_t size) const
{
    size_t done = 0;
    // Written so that no offset, however forged, wraps around.
    while (done < size && offset < m_size && done < m_size - offset) {
        const ssize_t got = ::pread(m_fd, static_cast<char *>(target) + done, size - done, off_t(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw FormatError(ErrorKind::Io, "reading " + m_path + ": " + std::strerror(errno));
        }
        if (got == 0)
            break;
        done += size_t(got);
    }
    return done;
}

void InputFile::read(uint64_t offset, void *target, size_t size, const char *field) const
{
    // The offset is tested first, so m_size - offset cannot wrap.
    if (offset > m_size || size > m_size - offset)
        ThrowDamaged(field, offset, "beyond the end of the file (" + std::to_string(m_size) + " bytes)");
    if (readSome(offset, target, size) != size)
        ThrowDamaged(field, offset, "the file ended early");
}

} // namespace inno
