// The version reader's file access on POSIX: pread on a descriptor opened by
// the name's exact bytes.
#include "base/FdGuard.h"
#include "base/VersionResource.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Owns the descriptor. The size is the one seen at opening, and the base class checks ranges
// against it before readRaw runs.
class FileVersionSource : public VersionByteSource {
public:
    FileVersionSource(FdGuard fd, int64_t size) : m_fd(std::move(fd)), m_size(size) { }
    int64_t size() const override { return m_size; }

protected:
    bool readRaw(int64_t offset, int64_t length, std::string &out) override
    {
        out.resize(size_t(length));
        int64_t done = 0;
        while (done < length) {
            // pread may deliver less than asked, so the loop goes on at offset + done. Zero bytes
            // means the file has become shorter since it was opened, and fails like an error.
            const ssize_t got = ::pread(m_fd.get(), out.data() + done, size_t(length - done), off_t(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            done += got;
        }
        return true;
    }

private:
    FdGuard m_fd;
    int64_t m_size;
};

} // namespace

std::unique_ptr<VersionByteSource> OpenVersionFile(const std::string &path)
{
    FdGuard fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    // A folder can be opened with O_RDONLY too, so the type is checked.
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    return std::make_unique<FileVersionSource>(std::move(fd), int64_t(st.st_size));
}
