#include "platform/MountTable.h"

#include <QTest>
#include <sys/sysmacros.h>

class MountTableTest : public QObject {
    Q_OBJECT
private slots:
    void parsesFieldsEscapesAndOptionalTags();
    void tellsPseudoFileSystemsFromVolumes_data();
    void tellsPseudoFileSystemsFromVolumes();
    void findsTheVolumeHoldingAPath_data();
    void findsTheVolumeHoldingAPath();
    void readsTheRunningSystemsTable();
};

namespace {

const QByteArray sample =
    "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
    "27 1 254:0 / / rw,relatime shared:1 master:2 - ext4 /dev/vda rw\n"
    "45 27 7:0 / /media/ann/My\\040Stick rw,relatime shared:3 - vfat /dev/sdb1 rw\n"
    "garbage line\n"
    "46 27 0:50 / /srv/back\\134slash rw - nfs4 server:/export rw\n"
    "47 27 8:1 / /home rw - ext4 /dev/sda1 rw,data=journal\n"
    "48 47 8:17 / /home/ann/data rw - xfs /dev/sdb1 rw\n"
    "49 27 0:51 / /home rw - tmpfs tmpfs rw\n";

} // namespace

void MountTableTest::parsesFieldsEscapesAndOptionalTags()
{
    const QList<MountEntry> table = ParseMountInfo(sample);
    QCOMPARE(table.size(), 7);
    QCOMPARE(table[1].mountPoint, QString("/"));
    QCOMPARE(table[1].fsType, QString("ext4"));
    QCOMPARE(table[1].source, QString("/dev/vda"));
    QCOMPARE(table[1].major, 254u);
    QCOMPARE(table[2].mountPoint, QString("/media/ann/My Stick"));
    QCOMPARE(table[2].fsType, QString("vfat"));
    QCOMPARE(table[3].mountPoint, QString("/srv/back\\slash"));
    QCOMPARE(table[3].source, QString("server:/export"));
    QCOMPARE(table[4].superOptions, QString("rw,data=journal"));
}

void MountTableTest::tellsPseudoFileSystemsFromVolumes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("mountPoint");
    QTest::addColumn<bool>("pseudo");
    QTest::newRow("proc") << "proc" << "/proc" << true;
    QTest::newRow("cgroup2") << "cgroup2" << "/sys/fs/cgroup" << true;
    QTest::newRow("devpts") << "devpts" << "/dev/pts" << true;
    QTest::newRow("tmpfs below /sys") << "tmpfs" << "/sys/fs/cgroup" << true;
    QTest::newRow("tmpfs /dev/shm") << "tmpfs" << "/dev/shm" << true;
    QTest::newRow("gvfs") << "fuse.gvfsd-fuse" << "/run/user/1000/gvfs" << true;
    QTest::newRow("ext4 root") << "ext4" << "/" << false;
    QTest::newRow("tmpfs /tmp") << "tmpfs" << "/tmp" << false;
    QTest::newRow("/devices is not /dev") << "ext4" << "/devices" << false;
    QTest::newRow("sshfs") << "fuse.sshfs" << "/mnt/remote" << false;
}

void MountTableTest::tellsPseudoFileSystemsFromVolumes()
{
    QFETCH(QString, type);
    QFETCH(QString, mountPoint);
    QFETCH(bool, pseudo);
    MountEntry entry;
    entry.fsType = type;
    entry.mountPoint = mountPoint;
    QCOMPARE(IsPseudoFileSystem(entry), pseudo);
}

void MountTableTest::findsTheVolumeHoldingAPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("device");   // -1: not given
    QTest::addColumn<QString>("mountPoint");

    QTest::newRow("root itself") << "/" << qint64(-1) << "/";
    QTest::newRow("file on root") << "/etc/passwd" << qint64(-1) << "/";
    QTest::newRow("name sharing a prefix") << "/homework/x" << qint64(-1) << "/";
    QTest::newRow("deepest mount") << "/home/ann/data/x" << qint64(-1) << "/home/ann/data";
    QTest::newRow("mount point itself") << "/media/ann/My Stick" << qint64(-1) << "/media/ann/My Stick";
    // /home carries two mounts; the later tmpfs hides sda1, and with it the
    // xfs mounted below the hidden one, which the path's device shows.
    QTest::newRow("later mount on one point") << "/home/bob" << qint64(-1) << "/home";
    QTest::newRow("hidden mount below") << "/home/ann/data/x" << qint64(makedev(0, 51)) << "/home";
    QTest::newRow("device known nowhere") << "/home/ann/data" << qint64(makedev(0, 99)) << "/home/ann/data";
}

void MountTableTest::findsTheVolumeHoldingAPath()
{
    QFETCH(QString, path);
    QFETCH(qint64, device);
    QFETCH(QString, mountPoint);

    const QList<MountEntry> table = ParseMountInfo(sample);
    std::optional<quint64> dev;
    if (device >= 0)
        dev = quint64(device);
    const MountEntry *found = MountHolding(table, path, dev);
    QVERIFY(found);
    QCOMPARE(found->mountPoint, mountPoint);
    if (path == "/home/bob")
        QCOMPARE(found->fsType, QString("tmpfs"));
    QVERIFY(!MountHolding(table, "relative/path"));
}

void MountTableTest::readsTheRunningSystemsTable()
{
    int error = 0;
    const std::optional<QList<MountEntry>> table = ReadMountTable(&error);
    QVERIFY2(table, qPrintable(qt_error_string(error)));
    QVERIFY(MountHolding(*table, "/"));
}

QTEST_GUILESS_MAIN(MountTableTest)
#include "MountTable_test.moc"
