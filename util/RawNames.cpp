/*
 * Gives the Qt-free name conversions of base the types QString and QByteArray, and uses them to
 * reach files by their exact bytes. Names without raw bytes take the ordinary Qt route; the others
 * are turned back into bytes and handed straight to the system calls.
 */
#include "util/RawNames.h"

#include "base/RawNames.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

namespace {

// Both views borrow the argument's data, so they must not outlive it.
std::string_view View(const QByteArray &bytes) { return std::string_view(bytes.constData(), size_t(bytes.size())); }
std::u16string_view View(QStringView name) { return std::u16string_view(name.utf16(), size_t(name.size())); }

} // namespace

// The rules live once, without Qt, in base/RawNames.h; these give them the
// window's string types.
QString NameFromBytes(const QByteArray &bytes)
{
    return QString::fromStdU16String(base::NameFromBytes(View(bytes)));
}

QByteArray BytesOfName(const QString &name)
{
    if (!HasRawBytes(name))
        return name.toUtf8();
    return QByteArray::fromStdString(base::BytesOfName(View(name)));
}

bool HasRawBytes(const QString &name)
{
    return base::HasRawBytes(View(name));
}

QString ShownName(const QString &name)
{
    return QString::fromStdU16String(base::ShownName(View(name)));
}

bool IsExistingFileName(const QString &name)
{
    if (name.isEmpty())
        return false;
    if (!HasRawBytes(name))
        return QFileInfo(name).isFile();
    struct stat st {};
    return ::stat(BytesOfName(name).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool OpenFileForReading(QFile &file, const QString &name)
{
    if (!HasRawBytes(name)) {
        file.setFileName(name);
        return file.open(QIODevice::ReadOnly);
    }
    const int fd = ::open(BytesOfName(name).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    // With AutoCloseHandle a successful open leaves the closing to `file`; after a failed one the
    // descriptor is closed here.
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return false;
}
