/*
 * Checks the mount table code against a fixed sample of mountinfo text and, in one test, against
 * the running system. The sample is parsed afresh by each test that uses it, so no state passes
 * between them. The table-driven tests feed single fields, type and mount point pairs, or paths
 * with an optional device, and compare one expected result per row. The positions and device
 * numbers in the sample are what the expectations rest on.
 */
#include "platform/MountTable.h"

#include <QTest>
#include <sys/sysmacros.h>

// Qt Test finds the slots by name: a slot ending in _data fills the rows, and the slot without the
// ending runs once for each row. Rename the two together.
class MountTableTest : public QObject {
    Q_OBJECT
private slots:
    void parsesFieldsEscapesAndOptionalTags();
    void unescapesFieldsToBytes_data();
    void unescapesFieldsToBytes();
    void tellsPseudoFileSystemsFromVolumes_data();
    void tellsPseudoFileSystemsFromVolumes();
    void findsTheVolumeHoldingAPath_data();
    void findsTheVolumeHoldingAPath();
    void readsTheRunningSystemsTable();
};

namespace {

// The order matters: tests index the parsed table, and the tmpfs on /home must come after the ext4
// there to be the one that hides it. A line added in the middle shifts the indexes used below.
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
    // Eight lines go in; "garbage line" has too few fields, and so has the empty piece after the
    // last newline, which leaves seven.
    QCOMPARE(table.size(), 7);
    QCOMPARE(table[1].mountPoint, QString("/"));
    // This line carries two optional tags, so its type is found at index 9 rather than 7.
    QCOMPARE(table[1].fsType, QString("ext4"));
    QCOMPARE(table[1].source, QString("/dev/vda"));
    QCOMPARE(table[1].major, 254u);
    QCOMPARE(table[2].mountPoint, QString("/media/ann/My Stick"));
    QCOMPARE(table[2].fsType, QString("vfat"));
    // Index 3 is the line after the garbage one, since skipped lines leave no gap in the table.
    QCOMPARE(table[3].mountPoint, QString("/srv/back\\slash"));
    QCOMPARE(table[3].source, QString("server:/export"));
    QCOMPARE(table[4].superOptions, QString("rw,data=journal"));
    QCOMPARE(table[2].mountId, quint64(45));
    QCOMPARE(table[2].mountPointBytes, QByteArray("/media/ann/My Stick"));
}

void MountTableTest::unescapesFieldsToBytes_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("plain") << QByteArray("/mnt/usb") << QByteArray("/mnt/usb");
    QTest::newRow("space") << QByteArray("/mnt/My\\040Stick") << QByteArray("/mnt/My Stick");
    QTest::newRow("tab") << QByteArray("/a\\011b") << QByteArray("/a\tb");
    QTest::newRow("newline") << QByteArray("/a\\012b") << QByteArray("/a\nb");
    QTest::newRow("backslash") << QByteArray("/a\\134b") << QByteArray("/a\\b");
    // The last digit is the last byte of the field, the furthest an escape can reach: the
    // backslash is at 2, the size is 6, and 2 + 3 is still inside.
    QTest::newRow("escape at the end") << QByteArray("/a\\040") << QByteArray("/a ");
    QTest::newRow("not UTF-8, as it is") << QByteArray("/mnt/vol\xE9") << QByteArray("/mnt/vol\xE9");
    QTest::newRow("UTF-8, as it is") << QByteArray("/mnt/vol\xC3\xA9") << QByteArray("/mnt/vol\xC3\xA9");
    // 3 * 64 + 5 * 8 + 1 = 233, which is 0xE9: an escape may yield a byte that is not valid UTF-8
    // by itself.
    QTest::newRow("escaped high byte") << QByteArray("/v\\351") << QByteArray("/v\xE9");
    // Only three octal digits make an escape.
    QTest::newRow("two digits") << QByteArray("/a\\04") << QByteArray("/a\\04");
    QTest::newRow("not octal") << QByteArray("/a\\089") << QByteArray("/a\\089");
    // A general number parser would accept the sign; the digit check does not.
    QTest::newRow("a sign") << QByteArray("/a\\+12") << QByteArray("/a\\+12");
    // All three digits are octal, but 511 does not fit in a byte.
    QTest::newRow("past a byte") << QByteArray("/a\\777") << QByteArray("/a\\777");
}

void MountTableTest::unescapesFieldsToBytes()
{
    QFETCH(QByteArray, field);
    QFETCH(QByteArray, bytes);
    QCOMPARE(UnescapeMountField(field), bytes);
    // As a whole line: the mount point keeps its bytes.
    const QList<MountEntry> table = ParseMountInfo("7 1 8:2 / " + field + " rw shared:1 - ext4 /dev/sda2 rw\n");
    // An escaped space must not split the line, so this holds only if fields are separated before
    // they are unescaped. A failed QCOMPARE leaves the function, which keeps the indexing below in
    // range.
    QCOMPARE(table.size(), 1);
    QCOMPARE(table[0].mountPointBytes, bytes);
    QCOMPARE(table[0].mountId, quint64(7));
}

void MountTableTest::tellsPseudoFileSystemsFromVolumes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("mountPoint");
    QTest::addColumn<bool>("pseudo");
    QTest::newRow("proc") << "proc" << "/proc" << true;
    QTest::newRow("cgroup2") << "cgroup2" << "/sys/fs/cgroup" << true;
    QTest::newRow("devpts") << "devpts" << "/dev/pts" << true;
    // An ordinary type, so only the mount point can give the answer; the gvfs row below is the
    // reverse, told by its type alone.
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
    // The other members keep their defaults, as the answer depends on type and mount point only.
    MountEntry entry;
    entry.fsType = type;
    entry.mountPoint = mountPoint;
    QCOMPARE(IsPseudoFileSystem(entry), pseudo);
}

void MountTableTest::findsTheVolumeHoldingAPath_data()
{
    QTest::addColumn<QString>("path");
    // Signed, so that -1 can mean "no device" while 0 and up are passed on as device numbers.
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
    // Device 0:51 is the tmpfs on /home. It wins over the deeper /home/ann/data, whose device is
    // 8:17.
    QTest::newRow("hidden mount below") << "/home/ann/data/x" << qint64(makedev(0, 51)) << "/home";
    // No entry has device 0:99, so none is preferred and the deepest mount point wins as if no
    // device were given.
    QTest::newRow("device known nowhere") << "/home/ann/data" << qint64(makedev(0, 99)) << "/home/ann/data";
}

void MountTableTest::findsTheVolumeHoldingAPath()
{
    QFETCH(QString, path);
    QFETCH(qint64, device);
    QFETCH(QString, mountPoint);

    // Kept in a local for the whole test because the pointer found below refers to an element of
    // it.
    const QList<MountEntry> table = ParseMountInfo(sample);
    std::optional<quint64> dev;
    if (device >= 0)
        dev = quint64(device);
    const MountEntry *found = MountHolding(table, path, dev);
    QVERIFY(found);
    QCOMPARE(found->mountPoint, mountPoint);
    // Both mounts on /home have the same mount point, so only the type shows that the later one
    // was chosen.
    if (path == "/home/bob")
        QCOMPARE(found->fsType, QString("tmpfs"));
    // Even "/" holds only paths that begin with a slash, so a relative path finds nothing.
    QVERIFY(!MountHolding(table, "relative/path"));
}

void MountTableTest::readsTheRunningSystemsTable()
{
    int error = 0;
    const std::optional<QList<MountEntry>> table = ReadMountTable(&error);
    QVERIFY2(table, qPrintable(qt_error_string(error)));
    // Any absolute path lies under the root mount, so this holds whatever else the machine has
    // mounted.
    QVERIFY(MountHolding(*table, "/"));
}

QTEST_GUILESS_MAIN(MountTableTest)
#include "MountTable_test.moc"
