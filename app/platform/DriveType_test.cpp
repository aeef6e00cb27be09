/*
 * Checks the drive type codes with two table-driven tests and one test against the running kernel.
 * The block device table builds the same make-believe sysfs tree for every row and asks
 * BlockDeviceType for one pair of numbers in it. The file system table passes VolumeDriveType a
 * sysfs root that is not expected to exist, so those answers have to come from the mount entry
 * alone. Each _data slot fills the rows that Qt Test then feeds one at a time to the slot of the
 * same name.
 */
#include "platform/DriveType.h"
#include "platform/testing/FakeSystemTree.h"
#include "platform/testing/ScopedMount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <sys/sysmacros.h>

class DriveTypeTest : public QObject {
    Q_OBJECT
private slots:
    void classifiesBlockDevicesBySysfs_data();
    void classifiesBlockDevicesBySysfs();
    void classifiesVolumesByFileSystem_data();
    void classifiesVolumesByFileSystem();
    void loopDeviceOfTheRunningSystemIsFixed();
};

void DriveTypeTest::classifiesBlockDevicesBySysfs_data()
{
    QTest::addColumn<quint32>("major");
    QTest::addColumn<quint32>("minor");
    QTest::addColumn<int>("type");

    QTest::newRow("SATA disk") << 8u << 0u << int(DriveTypeFixed);
    QTest::newRow("its partition") << 8u << 1u << int(DriveTypeFixed);
    // sdb gets "0" where sdc gets "1", so only the usb1 in its path can make it removable.
    QTest::newRow("USB disk that says fixed") << 8u << 16u << int(DriveTypeRemovable);
    // The trailing space keeps this row's name distinct from the SATA partition's, so that a
    // failure points to one row.
    QTest::newRow("its partition ") << 8u << 17u << int(DriveTypeRemovable);
    QTest::newRow("removable flag") << 8u << 32u << int(DriveTypeRemovable);
    // sr0 carries the same "1" as sdc yet must come out optical: being a CD/DVD drive outranks the
    // removable flag.
    QTest::newRow("DVD drive") << 11u << 0u << int(DriveTypeOptical);
    QTest::newRow("SD card") << 179u << 0u << int(DriveTypeRemovable);
    // Both mmc disks have the flag at "0"; the text "SD" or "MMC" is what tells a card from
    // soldered storage.
    QTest::newRow("eMMC") << 179u << 8u << int(DriveTypeFixed);
    QTest::newRow("loop") << 7u << 0u << int(DriveTypeFixed);
    QTest::newRow("zram") << 252u << 0u << int(DriveTypeRam);
    // 253:0 is dm-0, whose slave sdb1 lies on the USB disk sdb, so the answer passes up through
    // two levels. 253:1 goes the same way through sda1 to the fixed disk sda.
    QTest::newRow("dm-crypt on USB") << 253u << 0u << int(DriveTypeRemovable);
    QTest::newRow("LVM on SATA") << 253u << 1u << int(DriveTypeFixed);
    QTest::newRow("unknown numbers") << 99u << 9u << int(DriveTypeUnknown);
}

void DriveTypeTest::classifiesBlockDevicesBySysfs()
{
    QFETCH(quint32, major);
    QFETCH(quint32, minor);
    QFETCH(int, type);

    FakeSystemTree sys;
    sys.disk("pci0/ata1/host0/target0/block/sda", "8:0", "0", "0");
    sys.partition("pci0/ata1/host0/target0/block/sda", "sda1", "8:1");
    sys.disk("pci0/usb1/1-1/host6/target6/block/sdb", "8:16", "0", "0");
    sys.partition("pci0/usb1/1-1/host6/target6/block/sdb", "sdb1", "8:17");
    sys.disk("pci0/ata2/host1/target1/block/sdc", "8:32", "1", "0");
    sys.disk("pci0/ata3/host2/target2/block/sr0", "11:0", "1", "5");
    sys.disk("pci0/mmc_host/mmc0/mmc0:aaaa/block/mmcblk0", "179:0", "0", "SD");
    sys.disk("pci0/mmc_host/mmc1/mmc1:0001/block/mmcblk1", "179:8", "0", "MMC");
    sys.disk("virtual/block/loop0", "7:0", "0");
    sys.disk("virtual/block/zram0", "252:0", "0");
    sys.disk("virtual/block/dm-0", "253:0", "0");
    sys.slave("virtual/block/dm-0", "sdb1");
    sys.disk("virtual/block/dm-1", "253:1", "0");
    sys.slave("virtual/block/dm-1", "sda1");

    QCOMPARE(BlockDeviceType(major, minor, sys.sysRoot()), type);
}

void DriveTypeTest::classifiesVolumesByFileSystem_data()
{
    QTest::addColumn<QString>("fsType");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("type");

    QTest::newRow("nfs") << "nfs4" << "server:/export" << int(DriveTypeNetwork);
    QTest::newRow("cifs") << "cifs" << "//server/share" << int(DriveTypeNetwork);
    QTest::newRow("sshfs") << "fuse.sshfs" << "ann@host:" << int(DriveTypeNetwork);
    QTest::newRow("curlftpfs") << "fuse.curlftpfs" << "curlftpfs#ftp://host/" << int(DriveTypeNetwork);
    QTest::newRow("iso9660") << "iso9660" << "/dev/sr0" << int(DriveTypeOptical);
    QTest::newRow("udf") << "udf" << "/dev/sr0" << int(DriveTypeOptical);
    QTest::newRow("tmpfs") << "tmpfs" << "tmpfs" << int(DriveTypeRam);
    QTest::newRow("ramfs") << "ramfs" << "ramfs" << int(DriveTypeRam);
    // An overlay names no block device, yet it counts as fixed, while a fuse type that is not
    // recognised stays unknown.
    QTest::newRow("overlay") << "overlay" << "overlay" << int(DriveTypeFixed);
    QTest::newRow("fuse of unknown kind") << "fuse.mystery" << "mystery" << int(DriveTypeUnknown);
}

void DriveTypeTest::classifiesVolumesByFileSystem()
{
    QFETCH(QString, fsType);
    QFETCH(QString, source);
    QFETCH(int, type);

    MountEntry volume;
    volume.fsType = fsType;
    volume.source = source;
    volume.mountPoint = "/mnt/x";
    QCOMPARE(VolumeDriveType(volume, "/nonexistent-sysfs"), type);
}

void DriveTypeTest::loopDeviceOfTheRunningSystemIsFixed()
{
    QTemporaryDir work, mountPoint;
    QString why;
    auto mount = ScopedMount::MakeExt4Image(work.path(), mountPoint.path(), 8 << 20, 4096, &why);
    if (!mount)
        QSKIP(qPrintable("no loop-mounted image: " + why));
    struct stat st;
    // st_rdev, used below, holds the numbers of the device the node stands for; st_dev would be
    // those of the file system the node lies on.
    QCOMPARE(::stat(QFile::encodeName(mount->loopDevice()).constData(), &st), 0);
    QCOMPARE(BlockDeviceType(major(st.st_rdev), minor(st.st_rdev)), int(DriveTypeFixed));
}

QTEST_GUILESS_MAIN(DriveTypeTest)
#include "DriveType_test.moc"
