#include "engines/innoextract/WriteProbe.h"

#include "base/FdGuard.h"
#include "base/StringUtils.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

std::string WriteProblem(const std::string &folder, uint64_t bytes)
{
    FdGuard fd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (!fd.valid() && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // No unnamed files here: a named one, gone again at once.
        std::string name = folder + "/.innounp-probe-XXXXXX";
        fd.reset(::mkostemp(name.data(), O_CLOEXEC));
        if (fd.valid())
            ::unlink(name.c_str());
    }
    if (!fd.valid())
        return base::ErrnoText(errno);
    // Room is read off the file system; a short write finds other causes
    // (a quota, a read-only or failing disk) without filling it.
    struct statvfs room;
    if (::fstatvfs(fd.get(), &room) == 0
        && uint64_t(room.f_bavail) < (bytes + room.f_frsize - 1) / room.f_frsize)
        return base::ErrnoText(ENOSPC);
    bytes = std::min<uint64_t>(bytes, 1 << 16);
    static const char zeros[1 << 16] = {};
    while (bytes > 0) {
        const ssize_t put = ::write(fd.get(), zeros, size_t(std::min<uint64_t>(bytes, sizeof zeros)));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return base::ErrnoText(put < 0 ? errno : ENOSPC);
        bytes -= uint64_t(put);
    }
    return std::string();
}
