/*
 * Tests IsUsbDriveAt against an invented device tree and mount table, so the disks of the test
 * machine do not affect the result. initTestCase lays out both once, and the rows of usbDrive then
 * ask about paths under the invented mount points. The device numbers and names in the table have
 * to match the links in the tree, because they connect a mount to its device folder. Some devices
 * are virtual and lead to the USB stick only through a further step.
 */
#include <QtTest>

#include "util/WinDevUtils.h"

namespace {

// Lays out a sysfs device folder and its /sys/dev/block and /sys/class/block
// links the way the kernel does (relative links into /sys/devices).
void addBlockDevice(const QString &sysfs, const QString &devicePath, const QString &number)
{
    const QString full = sysfs + QStringLiteral("/devices/") + devicePath;
    QVERIFY(QDir().mkpath(full));
    QVERIFY(QDir().mkpath(sysfs + QStringLiteral("/dev/block")));
    QVERIFY(QDir().mkpath(sysfs + QStringLiteral("/class/block")));
    // The target is relative to the folder that holds the link: from dev/block, as from
    // class/block, two steps up lead to the top of the tree.
    QVERIFY(QFile::link(QStringLiteral("../../devices/") + devicePath,
                        sysfs + QStringLiteral("/dev/block/") + number));
    // The second link goes by name, the last part of the path (sdb1 for .../sdb/sdb1), so a device
    // can be found without its number.
    QVERIFY(QFile::link(QStringLiteral("../../devices/") + devicePath,
                        sysfs + QStringLiteral("/class/block/") + devicePath.section(u'/', -1)));
}

} // namespace

class TestWinDevUtils : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void usbDrive_data();
    void usbDrive();

private:
    QTemporaryDir m_tmp;
    // Top of the invented sysfs tree, inside m_tmp and removed along with it.
    QString m_sysfs;
    // Mount table in the form of /proc/self/mountinfo; usbDrive derives the shorter form from it.
    QString m_mountInfo;
};

// Paths under a folder that does not exist, so that nothing on the test
// machine resolves them elsewhere.
#define ROOT "/crateview-nowhere"

void TestWinDevUtils::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    m_sysfs = m_tmp.filePath(QStringLiteral("sys"));
    // The usb2 folder on the way to sdb1 is what sets the stick apart from the NVMe and SATA disks
    // below. The number 8:17 returns in the mount table.
    addBlockDevice(m_sysfs,
                   QStringLiteral("pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb/sdb1"),
                   QStringLiteral("8:17"));
    addBlockDevice(m_sysfs,
                   QStringLiteral("pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb/sdb2"),
                   QStringLiteral("8:18"));
    addBlockDevice(m_sysfs, QStringLiteral("pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1/nvme0n1p2"),
                   QStringLiteral("259:2"));
    addBlockDevice(m_sysfs, QStringLiteral("pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda/sda1"),
                   QStringLiteral("8:1"));
    // An encrypted volume on the stick's second partition.
    addBlockDevice(m_sysfs, QStringLiteral("virtual/block/dm-0"), QStringLiteral("254:0"));
    // dm-0 itself lies under virtual, where no folder speaks of USB. Its slaves folder links to
    // the partition it is built on.
    QVERIFY(QDir().mkpath(m_sysfs + QStringLiteral("/devices/virtual/block/dm-0/slaves")));
    // Four steps up lead from slaves through dm-0, block and virtual to devices.
    QVERIFY(QFile::link(QStringLiteral("../../../../pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/"
                                       "6:0:0:0/block/sdb/sdb2"),
                        m_sysfs + QStringLiteral("/devices/virtual/block/dm-0/slaves/sdb2")));
    // A disk image on the stick, attached as a loop device.
    addBlockDevice(m_sysfs, QStringLiteral("virtual/block/loop0"), QStringLiteral("7:0"));
    QVERIFY(QDir().mkpath(m_sysfs + QStringLiteral("/devices/virtual/block/loop0/loop")));
    QFile backing(m_sysfs + QStringLiteral("/devices/virtual/block/loop0/loop/backing_file"));
    QVERIFY(backing.open(QIODevice::WriteOnly));
    // The file lies on the stick's mount point, so the loop device is traced to USB by looking up
    // this path in the mount table again. The line break at the end is not part of the path.
    backing.write(ROOT "/media/STICK/images/disk.img\n");
    backing.close();

    // The third field is the device number and the fifth the mount point. Optional fields such as
    // shared:1 may be absent, so type and source are found by the dash before them. \040 is the
    // table's octal escape for a blank.
    m_mountInfo = QStringLiteral(
        "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
        "27 1 259:2 / " ROOT " rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
        "28 27 8:1 / " ROOT "/data rw,relatime shared:2 - ext4 /dev/sda1 rw\n"
        "40 27 8:17 / " ROOT "/media/STICK rw,nosuid,nodev shared:7 - vfat /dev/sdb1 rw\n"
        "41 27 8:17 / " ROOT "/media/MY\\040STICK rw - vfat /dev/sdb1 rw\n"
        "42 27 0:52 / " ROOT "/net/share rw - cifs //server/share rw,vers=3.0\n"
        "43 27 0:53 / " ROOT "/net/nfs rw - nfs4 server:/export rw\n"
        "44 27 0:54 / " ROOT "/ram rw - tmpfs tmpfs rw\n"
        "45 27 0:55 / " ROOT "/btrfs-usb rw - btrfs /dev/sdb2 rw\n"
        "46 27 254:0 / " ROOT "/secret rw - ext4 /dev/mapper/luks-1234 rw\n"
        "47 27 7:0 / " ROOT "/image rw - iso9660 /dev/loop0 ro\n"
        "48 27 0:56 / " ROOT "/data/over rw - overlay overlay rw,lowerdir=/x\n"
        "49 42 8:18 / " ROOT "/net/share/stick rw - ext4 /dev/sdb2 rw\n");
}

void TestWinDevUtils::usbDrive_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("mountInfoForm"); // false: the /proc/mounts form
    QTest::addColumn<bool>("usb");
    QTest::newRow("usb stick") << ROOT "/media/STICK/apps/crateview/" << true << true;
    QTest::newRow("usb stick mount point") << ROOT "/media/STICK" << true << true;
    // The path has a real blank, while the table has \040, so the entry must be unescaped before
    // the two are compared.
    QTest::newRow("escaped blank in mount point") << ROOT "/media/MY STICK/x" << true << true;
    QTest::newRow("nvme disk") << ROOT "/usr/bin/" << true << false;
    QTest::newRow("sata disk") << ROOT "/data/programs" << true << false;
    // STICK is a prefix of STICKER as text but not as a folder, so the path belongs to the mount
    // at ROOT, which is on the NVMe disk.
    QTest::newRow("name prefix is no mount prefix") << ROOT "/media/STICKER/x" << true << false;
    QTest::newRow("network share") << ROOT "/net/share/x" << true << false;
    QTest::newRow("nfs") << ROOT "/net/nfs" << true << false;
    QTest::newRow("tmpfs") << ROOT "/ram/x" << true << false;
    QTest::newRow("overlay on sata") << ROOT "/data/over/x" << true << false;
    // Both the share and the stick's mount point contain this path; the deeper one decides.
    QTest::newRow("stick mounted inside a share") << ROOT "/net/share/stick/x" << true << true;
    // 0:55 has no link under dev/block, so the device has to be found by its source name,
    // /dev/sdb2.
    QTest::newRow("anonymous device number, source on usb") << ROOT "/btrfs-usb/x" << true << true;
    // Here the source name has no entry in the tree, but 254:0 leads to dm-0 and from there
    // through slaves to sdb2.
    QTest::newRow("encrypted volume on usb") << ROOT "/secret/x" << true << true;
    QTest::newRow("image file on usb") << ROOT "/image/x" << true << true;
    QTest::newRow("proc") << "/proc/self" << true << false;
    // The /proc/mounts form has no device numbers, which leaves the source name to go by.
    QTest::newRow("mounts form: usb") << ROOT "/media/STICK/x" << false << true;
    QTest::newRow("mounts form: sata") << ROOT "/data/x" << false << false;
    QTest::newRow("mounts form: share") << ROOT "/net/share/x" << false << false;
    QTest::newRow("empty path") << "" << true << false;
}

void TestWinDevUtils::usbDrive()
{
    QFETCH(QString, path);
    QFETCH(bool, mountInfoForm);
    QFETCH(bool, usb);
    QString table = m_mountInfo;
    if (!mountInfoForm) {
        // source mount-point type options 0 0, built from the same entries
        QStringList lines;
        for (const QString &line : m_mountInfo.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.split(u' ');
            // Fields after the optional ones are counted from the dash. In the 259:2 line it has
            // index 7, so the type is field 8 and the source field 9; in lines without shared it
            // has index 6.
            const qsizetype dash = f.indexOf(QStringLiteral("-"));
            lines << QStringList{f.at(dash + 2), f.at(4), f.at(dash + 1), f.at(5), QStringLiteral("0"),
                                 QStringLiteral("0")}
                         .join(u' ');
        }
        table = lines.join(u'\n');
    }
    QCOMPARE(IsUsbDriveAt(path, table, m_sysfs), usb);
}

QTEST_GUILESS_MAIN(TestWinDevUtils)
#include "tst_windevutils.moc"
