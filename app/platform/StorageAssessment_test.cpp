// The storage rules on a machine built in a temporary folder: a mount table,
// swap areas and block devices (rotational disks, an SSD with partitions,
// device-mapper and md volumes, loop devices with their backing files, an SD
// card, a network block device), and file flags given per path.
#include "platform/StorageAssessment.h"
#include "platform/testing/FakeSystemTree.h"

#include <QHash>
#include <algorithm>
#include <QTest>
#include <linux/fs.h>

namespace {

// The third field is the device number that ties a mount to a block device in the tree: 259:1 on
// /fast is nvme0n1p1. The btrfs mounts carry 0:40 and 0:46, which belong to no disk here, so their
// devices have to be found through the source field, /dev/sda3 and /dev/mapper/luks-home. 99:9 is
// left out of the tree on purpose. Paths under no other mount, such as /srv/images, fall to the
// root volume on sda1.
const QByteArray kMountInfo =
    "20 21 0:20 / /proc rw - proc proc rw\n"
    "21 0 8:1 / / rw,relatime - ext4 /dev/sda1 rw,data=ordered\n"
    "22 21 259:1 / /fast rw - ext4 /dev/nvme0n1p1 rw\n"
    "23 21 253:0 / /home rw - xfs /dev/mapper/luks-home rw\n"
    "24 21 253:1 / /data rw - ext4 /dev/mapper/vg-data rw\n"
    "25 21 9:0 / /raid rw - ext4 /dev/md0 rw\n"
    "26 21 7:0 / /img/ssd rw - ext4 /dev/loop0 rw\n"
    "27 21 7:1 / /img/hdd rw - ext4 /dev/loop1 rw\n"
    "28 21 0:40 / /btr rw - btrfs /dev/sda3 rw,space_cache=v2,subvolid=5\n"
    "29 21 7:2 / /img/nocow rw - ext4 /dev/loop2 rw\n"
    "30 21 7:3 / /img/cow rw - ext4 /dev/loop3 rw\n"
    "31 21 8:4 / /journal rw shared:7 - ext4 /dev/sda4 rw,data=journal\n"
    "32 21 0:41 / /share rw - nfs4 server:/export rw,vers=4.2\n"
    "33 21 0:42 / /mnt/ann rw - fuse.sshfs ann@host: rw\n"
    "34 21 0:43 / /tmp rw - tmpfs tmpfs rw,size=100m\n"
    "35 21 0:44 / /ramfs rw - ramfs ramfs rw\n"
    "36 21 0:45 / /odd rw - fuse.mystery mystery rw\n"
    "37 21 99:9 / /gone rw - ext4 /dev/sdz1 rw\n"
    "38 21 179:1 / /card rw - f2fs /dev/mmcblk0p1 rw\n"
    "39 21 0:46 / /ssdbtr rw - btrfs /dev/mapper/luks-home rw\n"
    "40 21 43:0 / /nbd rw - ext4 /dev/nbd0 rw\n";

// SwapIsOn skips the first line and ignores blank ones, so this header alone means that no swap
// area is on.
const QByteArray kSwapHeader = "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n";

// Device numbers, partition names and dm names here must agree with kMountInfo, since they are
// what leads from a mount to its disks.
void BuildMachine(FakeSystemTree &tree)
{
    tree.mountInfo(kMountInfo);
    const QString sda = QStringLiteral("pci0/ata1/host0/target0/block/sda");
    tree.disk(sda, "8:0", "0");
    tree.attribute(sda, "queue/rotational", "1");
    // sda1 and sda4 are mounted by number, sda2 lies under dm-1, and sda3 is reached as the source
    // of /btr.
    for (int i = 1; i <= 4; ++i)
        tree.partition(sda, QStringLiteral("sda%1").arg(i), QStringLiteral("8:%1").arg(i));
    const QString sdb = QStringLiteral("pci0/ata2/host1/target1/block/sdb");
    tree.disk(sdb, "8:16", "0");
    tree.attribute(sdb, "queue/rotational", "1");
    tree.partition(sdb, "sdb1", "8:17");
    const QString nvme = QStringLiteral("pci0/nvme/nvme0/nvme0n1");
    tree.disk(nvme, "259:0", "0");
    tree.attribute(nvme, "queue/rotational", "0");
    // The first partition is mounted at /fast, the second lies under dm-0 and the third is a
    // member of md0.
    for (int i = 1; i <= 3; ++i)
        tree.partition(nvme, QStringLiteral("nvme0n1p%1").arg(i), QStringLiteral("259:%1").arg(i));
    const QString card = QStringLiteral("pci0/mmc_host/mmc0/mmc0:aaaa/block/mmcblk0");
    tree.disk(card, "179:0", "0", "SD");
    tree.attribute(card, "queue/rotational", "0");
    tree.partition(card, "mmcblk0p1", "179:1");

    // A LUKS volume on the SSD and an LVM volume on the rotational disk;
    // device-mapper devices report no rotational flag of their own worth
    // believing, so theirs says the opposite of the truth.
    tree.disk("virtual/block/dm-0", "253:0", "0");
    // /ssdbtr depends on this name: its mount has no device number of dm-0, only the source
    // /dev/mapper/luks-home.
    tree.attribute("virtual/block/dm-0", "dm/name", "luks-home");
    tree.attribute("virtual/block/dm-0", "queue/rotational", "1");
    tree.slave("virtual/block/dm-0", "nvme0n1p2");
    tree.disk("virtual/block/dm-1", "253:1", "0");
    tree.attribute("virtual/block/dm-1", "dm/name", "vg-data");
    tree.attribute("virtual/block/dm-1", "queue/rotational", "0");
    tree.slave("virtual/block/dm-1", "sda2");
    // One rotational and one flash member: a single flash disk is enough for the flash finding,
    // while discards need both members to accept them. md0 gets no limit of its own, so the
    // question does go to the members.
    tree.disk("virtual/block/md0", "9:0", "0");
    tree.slave("virtual/block/md0", "sdb1");
    tree.slave("virtual/block/md0", "nvme0n1p3");

    // Loop devices call themselves whatever the kernel guessed; the disk
    // under the backing file is what counts.
    const char *backing[] = {"/fast/images/disk.img", "/srv/images/disk.img (deleted)", "/btr/vm/nocow.img",
                             "/btr/vm/cow.img"};
    for (int i = 0; i < 4; ++i) {
        const QString loop = QStringLiteral("virtual/block/loop%1").arg(i);
        tree.disk(loop, QStringLiteral("7:%1").arg(i), "0");
        // Each value contradicts the disk under the backing file: loop0 says rotational over the
        // SSD, the others say flash over sda. Reading the loop device's own flag would therefore
        // turn the expected results around.
        tree.attribute(loop, "queue/rotational", i == 0 ? "1" : "0");
        tree.attribute(loop, "loop/backing_file", backing[i]);
    }
    tree.disk("virtual/block/nbd0", "43:0", "0");
}

// Turns each finding into "reason detail" so that a failed comparison shows readable text.
QStringList Describe(const QList<StorageFinding> &findings)
{
    QStringList out;
    for (const StorageFinding &f : findings) {
        // Indexed by the enum's value, so the names must keep the order of StorageReason and have
        // one entry for each reason.
        static const char *names[] = {"network", "ram+swap", "copy-on-write", "journal", "flash"};
        // A flash finding has an empty detail; trimming drops the space left behind it and gives
        // plain "flash".
        out.append((QLatin1String(names[int(f.reason)]) + QLatin1Char(' ') + f.detail).trimmed());
    }
    return out;
}

} // namespace

// The cases share one tree and change it as they go. That works because each row of
// assessesEachReason sets the swap file anew, and the discard limits written by the other case
// play no part in the findings.
class StorageAssessmentTest : public QObject {
    Q_OBJECT
    // One machine for all cases: building it costs more than asking it.
    FakeSystemTree tree;

private slots:
    // Qt Test runs this once, before the first case.
    void initTestCase() { BuildMachine(tree); }

    void assessesEachReason_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("swaps");   // on, off, missing
        QTest::addColumn<QStringList>("findings");
        const QStringList none;
        const QStringList flash{"flash"};
        const QStringList cow{"copy-on-write btrfs"};

        QTest::newRow("rotational partition, data=ordered") << "/etc/passwd" << "on" << none;
        QTest::newRow("SSD partition") << "/fast/x" << "on" << flash;
        // 253:0 is dm-0, whose slave nvme0n1p2 leads to a disk with rotational 0, so the answer is
        // flash although dm-0 itself says 1.
        QTest::newRow("device-mapper on an SSD") << "/home/ann/x" << "on" << flash;
        QTest::newRow("device-mapper on a rotational disk") << "/data/x" << "on" << none;
        QTest::newRow("md with one flash member") << "/raid/x" << "on" << flash;
        QTest::newRow("loop, backing file on an SSD") << "/img/ssd/x" << "on" << flash;
        QTest::newRow("loop, backing file on a rotational disk") << "/img/hdd/x" << "on" << none;
        // The outer volume is ext4, yet the finding names btrfs: loop3 leads to /btr/vm/cow.img,
        // and what holds for that file is passed up as a finding beneath the outer volume.
        QTest::newRow("loop, backing file on btrfs") << "/img/cow/x" << "on" << cow;
        QTest::newRow("loop, backing file No_COW on btrfs") << "/img/nocow/x" << "on" << none;
        QTest::newRow("btrfs file") << "/btr/file" << "on" << cow;
        QTest::newRow("btrfs file, No_COW") << "/btr/nocow/file" << "on" << none;
        QTest::newRow("btrfs folder, No_COW") << "/btr/nocow" << "on" << none;
        QTest::newRow("btrfs file, flags unreadable") << "/btr/unreadable" << "on" << cow;
        // Two findings come in StorageReason order, copy-on-write before flash. The file is not in
        // the flags table, so the copy-on-write rule stands.
        QTest::newRow("btrfs on an SSD, device by mapper name") << "/ssdbtr/f" << "on"
                                                                << QStringList{"copy-on-write btrfs", "flash"};
        QTest::newRow("f2fs on an SD card") << "/card/DCIM/1.jpg" << "on" << QStringList{"copy-on-write f2fs", "flash"};
        QTest::newRow("data=journal") << "/journal/x" << "on" << QStringList{"journal data=journal"};
        // The root volume's options say data=ordered, so this finding can only come from the
        // file's own flag, and its detail says so.
        QTest::newRow("journaled file on data=ordered") << "/var/j.db" << "on" << QStringList{"journal chattr +j"};
        QTest::newRow("nfs") << "/share/x" << "on" << QStringList{"network nfs4"};
        QTest::newRow("sshfs") << "/mnt/ann/x" << "on" << QStringList{"network fuse.sshfs"};
        QTest::newRow("network block device") << "/nbd/x" << "on" << QStringList{"network nbd"};
        QTest::newRow("tmpfs, swap on") << "/tmp/x" << "on" << QStringList{"ram+swap tmpfs"};
        QTest::newRow("tmpfs, swap off") << "/tmp/x" << "off" << none;
        QTest::newRow("tmpfs, swaps unreadable") << "/tmp/x" << "missing" << none;
        QTest::newRow("ramfs, swap on") << "/ramfs/x" << "on" << none;
        QTest::newRow("unknown file system") << "/odd/x" << "on" << none;
        QTest::newRow("device sysfs does not know") << "/gone/x" << "on" << none;
    }
    void assessesEachReason()
    {
        QFETCH(QString, path);
        QFETCH(QString, swaps);
        QFETCH(QStringList, findings);

        // Three states: a header with one area, a header alone, and no file at all, which counts
        // as swap not known to be on.
        if (swaps == "on")
            tree.swaps(kSwapHeader + "/dev/sda2                               partition\t8388604\t\t0\t\t-2\n");
        else if (swaps == "off")
            tree.swaps(kSwapHeader);
        else
            tree.removeSwaps();

        // A path missing here stands for flags that cannot be read, as /btr/unreadable does.
        // FS_NOATIME_FL beside FS_NOCOW_FL checks that the single bit is tested, not the whole
        // value.
        const QHash<QString, quint32> flags = {
            {"/btr/file", 0},
            {"/btr/nocow", FS_NOCOW_FL},
            {"/btr/nocow/file", FS_NOCOW_FL | FS_NOATIME_FL},
            {"/btr/vm/nocow.img", FS_NOCOW_FL},
            {"/btr/vm/cow.img", 0},
            {"/var/j.db", FS_JOURNAL_DATA_FL},
            {"/etc/passwd", FS_EXTENT_FL},
        };
        StorageFacts facts;
        facts.procRoot = tree.procRoot();
        facts.sysRoot = tree.sysRoot();
        facts.inodeFlags = [&](const QString &p) -> std::optional<quint32> {
            // QHash::value would give 0 for a missing path, which means known flags with none set
            // rather than unknown ones.
            if (!flags.contains(p))
                return std::nullopt;
            return flags.value(p);
        };
        // Without a device number the mount is chosen by the path's text alone.
        QCOMPARE(Describe(AssessStorage(path, std::nullopt, facts)), findings);
    }

    // The device the volume stands on answers for its stack, as the kernel
    // stacks the limit: a partition through its disk, a LUKS volume that
    // lets no discards through says no over an SSD that takes them, a
    // volume without a limit of its own through all its members.
    void tellsWhetherTheDeviceDiscards_data()
    {
        QTest::addColumn<QString>("mountPoint");
        QTest::addColumn<int>("discards");   // 1 yes, 0 no, -1 cannot tell
        QTest::newRow("partition of a discarding SSD") << "/fast" << 1;
        QTest::newRow("partition of a disk that does not") << "/" << 0;
        // dm-0 reports a limit of 0, and that ends the search before the SSD beneath it is asked.
        QTest::newRow("LUKS without discards on the SSD") << "/home" << 0;
        QTest::newRow("LVM without a limit, on the disk") << "/data" << 0;
        // md0 has no limit, so its slaves are asked: sdb1 through sdb gives 512, nvme0n1p3 through
        // its disk gives 2199023255040. Both are above 0, so the answer is yes.
        QTest::newRow("md without a limit, on two that discard") << "/raid" << 1;
        QTest::newRow("loop device that discards") << "/img/ssd" << 1;
        QTest::newRow("loop device that does not") << "/img/hdd" << 0;
        QTest::newRow("SD card") << "/card" << 1;
        QTest::newRow("btrfs by its source") << "/ssdbtr" << 0;
        QTest::newRow("network share") << "/share" << -1;
        QTest::newRow("tmpfs") << "/tmp" << -1;
        QTest::newRow("device sysfs does not know") << "/gone" << -1;
    }
    void tellsWhetherTheDeviceDiscards()
    {
        QFETCH(QString, mountPoint);
        QFETCH(int, discards);
        const QString sda = QStringLiteral("pci0/ata1/host0/target0/block/sda");
        tree.attribute(sda, "queue/discard_max_bytes", "0");
        // The line end is kept as sysfs writes it; if it stopped the number from being read, /raid
        // would answer -1 instead of 1.
        tree.attribute("pci0/ata2/host1/target1/block/sdb", "queue/discard_max_bytes", "512\n");
        tree.attribute("pci0/nvme/nvme0/nvme0n1", "queue/discard_max_bytes", "2199023255040");
        tree.attribute("pci0/mmc_host/mmc0/mmc0:aaaa/block/mmcblk0", "queue/discard_max_bytes", "4194304");
        tree.attribute("virtual/block/dm-0", "queue/discard_max_bytes", "0");
        tree.attribute("virtual/block/loop0", "queue/discard_max_bytes", "4294966784");
        tree.attribute("virtual/block/loop1", "queue/discard_max_bytes", "0");

        StorageFacts facts;
        facts.procRoot = tree.procRoot();
        facts.sysRoot = tree.sysRoot();
        const std::optional<QList<MountEntry>> table = ReadMountTable(nullptr, facts.procRoot);
        QVERIFY(table);
        const auto entry = std::find_if(table->cbegin(), table->cend(),
                                        [&](const MountEntry &e) { return e.mountPoint == mountPoint; });
        QVERIFY(entry != table->cend());
        const std::optional<bool> found = DeviceAcceptsDiscards(*entry, facts);
        // Folds the three answers into one int, so that "cannot tell" stays apart from "no".
        QCOMPARE(found ? int(*found) : -1, discards);
        // None() has an empty sysRoot, so whatever the mount, the answer is nullopt.
        QCOMPARE(DeviceAcceptsDiscards(*entry, StorageFacts::None()), std::nullopt);
    }

    void saysNothingWithoutFacts()
    {
        StorageFacts facts;
        facts.procRoot = tree.procRoot();
        facts.sysRoot = tree.sysRoot();
        // Shows first that these facts do yield a finding, so the empty results below come from
        // what each line changes.
        QVERIFY(!AssessStorage("/fast/x", std::nullopt, facts).isEmpty());
        QVERIFY(AssessStorage("relative/x", std::nullopt, facts).isEmpty());
        QVERIFY(AssessStorageOfPath("/", StorageFacts::None()).isEmpty());
        // A proc folder that does not exist gives no mount table to search, even though sysRoot
        // still points at the full tree.
        facts.procRoot = tree.procRoot() + "/missing";
        QVERIFY(AssessStorage("/fast/x", std::nullopt, facts).isEmpty());
    }
};

QTEST_GUILESS_MAIN(StorageAssessmentTest)
#include "StorageAssessment_test.moc"
