// The media beneath a volume on a machine built in a temporary folder:
// through partitions, device-mapper and md volumes to their disks, and
// through a loop device's backing file to the disk of the volume that holds
// it, with the model, serial and kind each disk shows.
#include "platform/VolumeDevices.h"
#include "platform/testing/FakeSystemTree.h"

#include <QTest>

namespace {

// The third field, such as 8:1, ties each mount to the device of that number in the tree built
// below. 0:43 has no device there, which makes /tmp the case without one.
const QByteArray kMountInfo =
    "21 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
    "22 21 259:1 / /fast rw - ext4 /dev/nvme0n1p1 rw\n"
    "23 21 253:0 / /home rw - xfs /dev/mapper/luks-home rw\n"
    "25 21 9:0 / /raid rw - ext4 /dev/md0 rw\n"
    "26 21 7:0 / /img rw - ext4 /dev/loop0 rw\n"
    "27 21 0:43 / /tmp rw - tmpfs tmpfs rw\n"
    "28 21 7:1 / /lost rw - ext4 /dev/loop1 rw\n";

// Gives "path|model|serial|kind", then " via file" for each backing file, so a whole medium
// compares as one text. An unknown medium loses the disk part but keeps its backing files.
QString Describe(const MediumBeneath &medium)
{
    const DiskFacts &d = medium.disk;
    QString text = QStringList{d.devicePath, d.model, d.serial}.join(QLatin1Char('|'));
    // The flag is optional: "?" means that sysfs showed none, which must not pass for flash.
    text += QLatin1Char('|') + (!d.rotational ? QStringLiteral("?") : *d.rotational ? QStringLiteral("rotational")
                                                                                      : QStringLiteral("flash"));
    if (medium.kind == MediumBeneath::Unknown)
        text = QStringLiteral("unknown");
    for (const QByteArray &file : medium.throughBackingFiles)
        text += QStringLiteral(" via ") + QString::fromUtf8(file);
    return text;
}

} // namespace

// One invented machine serves all rows: initTestCase builds the tree and the table once, then
// mediaBeneath runs for each row of mediaBeneath_data and only reads them.
class VolumeDevicesTest : public QObject {
    Q_OBJECT
    FakeSystemTree tree;
    QList<MountEntry> table;

private slots:
    void initTestCase()
    {
        tree.mountInfo(kMountInfo);
        const QString sda = QStringLiteral("pci0/ata1/host0/target0/block/sda");
        tree.disk(sda, "8:0", "0");
        tree.attribute(sda, "queue/rotational", "1");
        tree.attribute(sda, "queue/discard_max_bytes", "0");
        tree.attribute(sda, "device/model", "WDC WD10EZEX-08W\n");
        // The blanks around the serial are deliberate; the expected text has none, so this row
        // fails if they are not trimmed.
        tree.attribute(sda, "device/serial", "  WD-WCC6Y1234567 \n");
        tree.partition(sda, "sda1", "8:1");
        const QString nvme = QStringLiteral("pci0/nvme/nvme0/nvme0n1");
        tree.disk(nvme, "259:0", "0");
        tree.attribute(nvme, "queue/rotational", "0");
        tree.attribute(nvme, "queue/discard_max_bytes", "2199023255040");
        tree.attribute(nvme, "device/model", "Samsung SSD 980 1TB");
        tree.attribute(nvme, "serial", "S64ANS0T123456");   // no device/serial: the disk's own
        for (int i = 1; i <= 2; ++i)
            tree.partition(nvme, QStringLiteral("nvme0n1p%1").arg(i), QStringLiteral("259:%1").arg(i));
        // The mount of /home names 253:0. Its slave is a partition, so the walk has to go through
        // two levels, dm-0 to nvme0n1p2 to nvme0n1.
        tree.disk("virtual/block/dm-0", "253:0", "0");
        tree.attribute("virtual/block/dm-0", "dm/name", "luks-home");
        tree.attribute("virtual/block/dm-0", "queue/discard_max_bytes", "0");
        tree.slave("virtual/block/dm-0", "nvme0n1p2");
        // md0 gets no discard_max_bytes, so its row expects "not shown"; sda1 and dm-0 expect "no"
        // because a 0 is there to read.
        tree.disk("virtual/block/md0", "9:0", "0");
        tree.slave("virtual/block/md0", "sda1");
        tree.slave("virtual/block/md0", "nvme0n1p1");
        tree.disk("virtual/block/loop0", "7:0", "0");
        // Lies under /fast in the mount table, so the way down is loop0, nvme0n1p1, nvme0n1. The
        // file itself is not created.
        tree.attribute("virtual/block/loop0", "loop/backing_file", "/fast/images/disk.img");
        tree.attribute("virtual/block/loop0", "queue/discard_max_bytes", "4294966784");
        tree.disk("virtual/block/loop1", "7:1", "0");
        tree.attribute("virtual/block/loop1", "loop/backing_file", "gone.img");
        table = ParseMountInfo(kMountInfo);
    }

    void mediaBeneath_data()
    {
        QTest::addColumn<QString>("mountPoint");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("discard");
        QTest::addColumn<QStringList>("media");
        // These texts follow the format of Describe, with the model and serial as set in
        // initTestCase but trimmed.
        const QString hdd = QStringLiteral("/dev/sda|WDC WD10EZEX-08W|WD-WCC6Y1234567|rotational");
        const QString ssd = QStringLiteral("/dev/nvme0n1|Samsung SSD 980 1TB|S64ANS0T123456|flash");
        QTest::newRow("partition: its disk") << "/" << "sda1" << "no" << QStringList{hdd};
        QTest::newRow("partition of an SSD") << "/fast" << "nvme0n1p1" << "yes" << QStringList{ssd};
        // The SSD accepts discards but dm-0 shows 0, so "no" proves that the answer is the mount's
        // own device's.
        QTest::newRow("device-mapper: what lies beneath") << "/home" << "dm-0" << "no" << QStringList{ssd};
        // The lists are compared in order: the SSD comes first although sda1 was linked first.
        QTest::newRow("md: every disk") << "/raid" << "md0" << "not shown" << QStringList{ssd, hdd};
        QTest::newRow("loop: the disk under its backing file")
            << "/img" << "loop0" << "yes" << QStringList{ssd + " via /fast/images/disk.img"};
        // Expects no medium at all, not one of unknown kind.
        QTest::newRow("loop whose backing file is not absolute") << "/lost" << "loop1" << "not shown" << QStringList{};
        QTest::newRow("no device") << "/tmp" << "" << "not shown" << QStringList{};
    }
    void mediaBeneath()
    {
        QFETCH(QString, mountPoint);
        QFETCH(QString, device);
        QFETCH(QString, discard);
        QFETCH(QStringList, media);
        StorageFacts facts;
        facts.procRoot = tree.procRoot();
        facts.sysRoot = tree.sysRoot();
        facts.placeOf = nullptr;   // the backing files are found by their paths in this table
        const MountEntry *volume = MountHolding(table, mountPoint);
        // MountHolding may answer with a mount further up, so a mistyped row could quietly test
        // "/" instead. Comparing the mount point rules that out.
        QVERIFY(volume && volume->mountPoint == mountPoint);
        const VolumeDevices devices = DescribeVolumeDevices(table, *volume, facts);
        QCOMPARE(devices.deviceName, device);
        // Keeps three states apart: unset is "not shown", 0 is "no", and anything above 0, such as
        // 4294966784 for loop0, is "yes".
        QCOMPARE(!devices.discardMaxBytes ? QStringLiteral("not shown")
                     : *devices.discardMaxBytes > 0 ? QStringLiteral("yes") : QStringLiteral("no"),
                 discard);
        QStringList described;
        for (const MediumBeneath &medium : devices.media)
            described << Describe(medium);
        // Compares the number of media and their order as well as their texts.
        QCOMPARE(described, media);
    }
};

QTEST_GUILESS_MAIN(VolumeDevicesTest)
#include "VolumeDevices_test.moc"
