// Finding the bus of a drive on Linux: the mount table gives the device of the
// file system holding the path, sysfs tells where that device hangs.
// Network, memory and virtual file systems have no block device (their device
// numbers have major 0 and their source is no /dev node), so they come out false.
#include "util/WinDevUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace {

struct MountEntry {
    QString mountPoint;
    QString device; // "major:minor", empty when unknown
    QString source;
};

// Mount tables write blanks, tabs, newlines and backslashes as octal escapes.
QString unescapeMountField(const QString &field)
{
    if (!field.contains(u'\\'))
        return field;
    QString out;
    out.reserve(field.size());
    const auto octal = [](QChar c) { return c >= u'0' && c <= u'7'; };
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field.at(i) == u'\\' && i + 3 < field.size() && octal(field.at(i + 1))
            && octal(field.at(i + 2)) && octal(field.at(i + 3))) {
            out += QChar(field.mid(i + 1, 3).toInt(nullptr, 8));
            i += 3;
            continue;
        }
        out += field.at(i);
    }
    return out;
}

bool parseMountLine(const QString &line, MountEntry &entry)
{
    const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
    // mountinfo: id parent major:minor root mount-point options [optional...] - type source super-options
    const qsizetype dash = f.indexOf(QStringLiteral("-"), 6);
    if (f.size() >= 10 && f.at(2).contains(u':') && dash > 0 && dash + 2 < f.size()) {
        entry.device = f.at(2);
        entry.mountPoint = unescapeMountField(f.at(4));
        entry.source = unescapeMountField(f.at(dash + 2));
        return true;
    }
    // /proc/mounts: source mount-point type options dump pass
    if (f.size() >= 4) {
        entry.device.clear();
        entry.source = unescapeMountField(f.at(0));
        entry.mountPoint = unescapeMountField(f.at(1));
        return true;
    }
    return false;
}

bool isUnder(const QString &path, const QString &mountPoint)
{
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(u'/');
    return path == mountPoint || path.startsWith(mountPoint + u'/');
}

// The canonical form of the part of `path` that exists, with the rest appended.
QString resolvePath(const QString &path)
{
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    QString head = absolute;
    QString rest;
    for (;;) {
        const QString canonical = QFileInfo(head).canonicalFilePath();
        if (!canonical.isEmpty())
            return QDir::cleanPath(canonical + rest);
        const qsizetype slash = head.lastIndexOf(u'/');
        if (slash < 0 || head == QLatin1String("/"))
            return absolute;
        rest.prepend(head.mid(slash));
        head = slash == 0 ? QStringLiteral("/") : head.left(slash);
    }
}

// The sysfs folder of the block device behind a mount, or empty.
QString sysfsDevice(const MountEntry &entry, const QString &sysfsRoot)
{
    if (!entry.device.isEmpty() && !entry.device.startsWith(QLatin1String("0:"))) {
        const QString byNumber = sysfsRoot + QLatin1String("/dev/block/") + entry.device;
        if (QFileInfo::exists(byNumber))
            return byNumber;
    }
    // File systems such as btrfs report an anonymous device number; their
    // source still names the /dev node (or a link to it, like /dev/mapper/x).
    if (!entry.source.startsWith(QLatin1String("/dev/")))
        return QString();
    const QString real = QFileInfo(entry.source).canonicalFilePath();
    const QString name = QFileInfo(real.isEmpty() ? entry.source : real).fileName();
    const QString byName = sysfsRoot + QLatin1String("/class/block/") + name;
    return QFileInfo::exists(byName) ? byName : QString();
}

bool usbDevice(const QString &devicePath, const QString &mountTable, const QString &sysfsRoot,
               int depth);

bool usbPath(const QString &path, const QString &mountTable, const QString &sysfsRoot, int depth)
{
    const QString resolved = resolvePath(path);
    MountEntry best;
    bool found = false;
    for (const QString &line : mountTable.split(u'\n', Qt::SkipEmptyParts)) {
        MountEntry entry;
        // A later entry on the same mount point lies on top of the earlier one.
        if (parseMountLine(line, entry) && isUnder(resolved, entry.mountPoint)
            && (!found || entry.mountPoint.size() >= best.mountPoint.size())) {
            best = entry;
            found = true;
        }
    }
    if (!found)
        return false;
    const QString device = sysfsDevice(best, sysfsRoot);
    return !device.isEmpty() && usbDevice(device, mountTable, sysfsRoot, depth);
}

bool usbDevice(const QString &devicePath, const QString &mountTable, const QString &sysfsRoot,
               int depth)
{
    static const QRegularExpression usbBus(QStringLiteral("^usb\\d+$"));
    const QString real = QFileInfo(devicePath).canonicalFilePath();
    const QString root = QFileInfo(sysfsRoot).canonicalFilePath();
    if (real.isEmpty() || root.isEmpty() || !real.startsWith(root + u'/'))
        return false;
    // /sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/.../block/sdb/sdb1
    for (const QString &part : real.mid(root.size()).split(u'/', Qt::SkipEmptyParts)) {
        if (usbBus.match(part).hasMatch())
            return true;
    }
    if (depth >= 8)
        return false;
    // Device-mapper devices (encrypted or LVM volumes) sit on their slaves.
    const QDir slaves(real + QLatin1String("/slaves"));
    const QStringList names = slaves.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    if (!names.isEmpty()) {
        for (const QString &name : names) {
            if (!usbDevice(slaves.filePath(name), mountTable, sysfsRoot, depth + 1))
                return false;
        }
        return true;
    }
    // A loop device is where its backing file is.
    QFile backing(real + QLatin1String("/loop/backing_file"));
    if (backing.open(QIODevice::ReadOnly)) {
        const QString file = QString::fromUtf8(backing.readAll()).trimmed();
        return !file.isEmpty() && usbPath(file, mountTable, sysfsRoot, depth + 1);
    }
    return false;
}

} // namespace

bool IsUsbDriveAt(const QString &path, const QString &mountTable, const QString &sysfsRoot)
{
    if (path.isEmpty() || sysfsRoot.isEmpty())
        return false;
    return usbPath(path, mountTable, sysfsRoot, 0);
}
