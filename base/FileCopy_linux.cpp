/*
 * Copies between two descriptors at their current offsets, trying copy_file_range first and
 * falling back to a read and write loop if the first transfer is refused as unsupported; it
 * neither opens nor closes them.
 */
#include "base/FileCopy.h"

#include <cerrno>
#include <unistd.h>

namespace {

int CopyByReading(int from, int to)
{
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A write may take less than asked: with got 65536 and a first put of 40000, the next call
        // sends the remaining 25536.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer + done, size_t(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            done += put;
        }
    }
}

} // namespace

int CopyFileData(int from, int to)
{
    // In the kernel where it can (a shared extent on file systems that have
    // them), by reading and writing where it cannot.
    bool copied = false;
    for (;;) {
        const ssize_t put = ::copy_file_range(from, nullptr, to, nullptr, size_t(1) << 30, 0);
        if (put == 0)
            return 0;
        if (put > 0) {
            copied = true;
            continue;
        }
        if (errno == EINTR)
            continue;
        const bool unsupported
            = errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF;
        // Once data has moved, even an error listed above is final; the fallback serves a copy
        // that has not begun.
        if (copied || !unsupported)
            return errno;
        return CopyByReading(from, to);
    }
}
