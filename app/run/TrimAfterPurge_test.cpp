// What the run does with the free space of the volumes it purged on: the
// decision (trim, tell how, or nothing), the words of each line, the right
// to trim read from the process's capabilities, and which volumes get a
// line, in which order, on a stand-in machine whose mount table names the
// real mounts of folders held here.
#include "platform/FolderEntries.h"
#include "platform/MountOfDescriptor.h"
#include "platform/testing/FakeSystemTree.h"
#include "run/TrimAfterPurge.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

Q_DECLARE_METATYPE(TrimStep)

namespace {

// Stands in for the proc status of the process. WriteOnly truncates, so writing again replaces the
// rights for the next check. A failed QVERIFY leaves just this helper: the test is marked failed,
// but its caller runs on.
void WriteStatus(const FakeSystemTree &tree, const QByteArray &capEff)
{
    QFile status(tree.procRoot() + "/self/status");
    QVERIFY(status.open(QIODevice::WriteOnly));
    // CapPrm and CapBnd hold the administrator bit whatever capEff says, and CapInh lacks it. A
    // reader that took one of them for CapEff would fail at least one check below.
    status.write("Name:\tquillon\nCapInh:\t0000000000000000\nCapPrm:\t000001ffffffffff\n");
    if (!capEff.isEmpty())
        status.write("CapEff:\t" + capEff + "\n");
    status.write("CapBnd:\t000001ffffffffff\n");
}

} // namespace

class TrimAfterPurgeTest : public QObject {
    Q_OBJECT
private slots:
    // The expected lines group digits with commas, and QLocale() takes the default set here, so
    // the results do not hang on the machine's language.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void decides_data()
    {
        QTest::addColumn<int>("discards");   // 1 yes, 0 no, -1 cannot tell
        QTest::addColumn<bool>("mayTrim");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<TrimStep>("step");
        QTest::newRow("discards, may trim") << 1 << true << false << TrimStep::Trim;
        QTest::newRow("discards, no right") << 1 << false << false << TrimStep::TellHow;
        QTest::newRow("discards, run stopped") << 1 << true << true << TrimStep::TellHow;
        QTest::newRow("no discards") << 0 << true << false << TrimStep::Nothing;
        QTest::newRow("no discards, no right") << 0 << false << false << TrimStep::Nothing;
        // Not knowing counts like no discards: the user is not told to trim a device that may not
        // take it.
        QTest::newRow("cannot tell") << -1 << true << false << TrimStep::Nothing;
    }
    void decides()
    {
        QFETCH(int, discards);
        QFETCH(bool, mayTrim);
        QFETCH(bool, stopped);
        QFETCH(TrimStep, step);
        // -1 becomes nullopt, 0 false and 1 true. The explicit optional gives both branches a
        // common type, which nullopt and a plain bool lack.
        const std::optional<bool> known = discards < 0 ? std::nullopt : std::optional<bool>(discards == 1);
        QCOMPARE(DecideTrim(known, mayTrim, stopped), step);
    }

    void words_data()
    {
        QTest::addColumn<QString>("volume");
        QTest::addColumn<int>("outcome");   // -1 none (told how), 0 done, else the errno
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QString>("line");
        QTest::newRow("done") << "/media/ann/SD" << 0 << false
                              << "Trim of /media/ann/SD: 1,048,576 bytes of free space handed to the device "
                                 "for erasing.";
        QTest::newRow("no right") << "/home" << -1 << false
                                  << "Trim of /home: not done, it needs root; to hand the free space to the "
                                     "device for erasing, run fstrim /home as root.";
        // A trim that was tried and failed with EPERM reads word for word like one never tried for
        // want of the right.
        QTest::newRow("refused after all") << "/home" << EPERM << false
                                           << "Trim of /home: not done, it needs root; to hand the free space to "
                                              "the device for erasing, run fstrim /home as root.";
        QTest::newRow("stopped") << "/" << -1 << true
                                 << "Trim of /: not done, the purge was stopped; to hand the free space to the "
                                    "device for erasing, run fstrim / as root.";
        // The name is quoted in the command alone, not at the start of the line. Single quotes
        // cannot hold a single quote, so the word is closed, an escaped quote added and the word
        // opened again.
        QTest::newRow("a name the shell splits") << "/media/ann/My Stick's" << -1 << false
                                                 << "Trim of /media/ann/My Stick's: not done, it needs root; to hand "
                                                    "the free space to the device for erasing, run fstrim "
                                                    "'/media/ann/My Stick'\\''s' as root.";
        QTest::newRow("not supported") << "/data" << EOPNOTSUPP << false
                                       << "Trim of /data: not done: " + SystemErrorText(EOPNOTSUPP)
                                              + "; to hand the free space to the device for erasing, run fstrim "
                                                "/data as root.";
    }
    void words()
    {
        QFETCH(QString, volume);
        QFETCH(int, outcome);
        QFETCH(bool, stopped);
        QFETCH(QString, line);
        // Stays nullopt for -1, where no trim was tried. For 0 the bytes are 1 << 20, which the
        // "done" row expects as 1,048,576.
        std::optional<TrimOutcome> tried;
        if (outcome == 0)
            tried = TrimOutcome{true, 1 << 20, 0};
        else if (outcome > 0)
            tried = TrimOutcome{false, 0, outcome};
        QCOMPARE(TrimLine(volume, tried, stopped, QLocale()), line);
        // "Erased" is the device's to say.
        QVERIFY(!line.contains("erased"));
    }

    void rightToTrimIsTheAdministratorCapability()
    {
        FakeSystemTree tree;
        tree.mountInfo("");
        WriteStatus(tree, "000001ffffffffff");
        QVERIFY(MayTrimFreeSpace(tree.procRoot()));
        // 0x200000 is 1 << 21, and CAP_SYS_ADMIN is number 21.
        WriteStatus(tree, "0000000000200000");   // CAP_SYS_ADMIN alone
        QVERIFY(MayTrimFreeSpace(tree.procRoot()));
        // The digit d is binary 1101, so of bits 20 to 23 just bit 21 is clear: the other
        // capabilities together do not give the right.
        WriteStatus(tree, "000001ffffdfffff");   // everything else
        QVERIFY(!MayTrimFreeSpace(tree.procRoot()));
        WriteStatus(tree, "");
        QVERIFY(!MayTrimFreeSpace(tree.procRoot()));
        QVERIFY(!MayTrimFreeSpace(tree.procRoot() + "/missing"));

        // The real proc file, which says it is empty until read.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        // Version 3 splits the capability bits over two 32-bit structures, and the kernel fills
        // both; bit 21 lies in the first.
        __user_cap_data_struct data[2]{};
        QCOMPARE(::syscall(SYS_capget, &header, data), 0L);
        // Compared with the kernel's own answer instead of a fixed one, so the check holds for
        // root and for an ordinary user.
        QCOMPARE(MayTrimFreeSpace(), (data[0].effective & (1u << CAP_SYS_ADMIN)) != 0);
    }

    // Three real folders on three mounts, which the stand-in table puts on
    // a loop device that discards, a disk that does not, and another loop
    // device that discards.
    void oneLinePerVolumePurgedOn()
    {
        QTemporaryDir dir;
        const HeldFolder temp = HeldFolder::Open(QFile::encodeName(dir.path()) + '/');
        const HeldFolder proc = HeldFolder::Open("/proc/");
        const HeldFolder sys = HeldFolder::Open("/sys/");
        QVERIFY(temp.IsHeld() && proc.IsHeld() && sys.IsHeld());
        if (temp.MountId() == 0 || proc.MountId() == 0 || sys.MountId() == 0 || temp.MountId() == proc.MountId()
            || temp.MountId() == sys.MountId())
            QSKIP("the kernel tells no mount ids, or the temporary folder is not on a mount of its own");

        FakeSystemTree tree;
        // Each row starts with a real mount id but names an invented device (major:minor) and
        // mount point, so the real folders appear to lie on these disks. \040 is how mountinfo
        // writes a space.
        tree.mountInfo(QStringLiteral("%1 1 7:5 / /vol rw - ext4 /dev/loop5 rw\n"
                                      "%2 1 8:0 / /disk rw - ext4 /dev/sda rw\n"
                                      "%3 1 7:6 / /media/ann/My\\040Stick rw - btrfs /dev/loop6 rw\n")
                           .arg(temp.MountId())
                           .arg(proc.MountId())
                           .arg(sys.MountId())
                           .toUtf8());
        tree.disk("virtual/block/loop5", "7:5", "0");
        tree.attribute("virtual/block/loop5", "queue/discard_max_bytes", "4294966784");
        tree.disk("pci0/ata1/host0/target0/block/sda", "8:0", "0");
        // A limit of 0 is how the kernel says a device takes no discards. The two loop devices
        // have different limits, and either is enough for a trim.
        tree.attribute("pci0/ata1/host0/target0/block/sda", "queue/discard_max_bytes", "0");
        tree.disk("virtual/block/loop6", "7:6", "0");
        tree.attribute("virtual/block/loop6", "queue/discard_max_bytes", "4096");
        StorageFacts facts;
        facts.procRoot = tree.procRoot();
        facts.sysRoot = tree.sysRoot();

        int trims = 0;
        bool oneKeyPerVolume = true;
        QList<QByteArray> copyOnWrite;
        const auto trim = [&](int) { return TrimOutcome{true, quint64(++trims) * 4096, 0}; };
        // Plays one whole run. The volumes are noted with temp first but purged on in another
        // order, so the lines show which order counts. With purgeSys false the btrfs volume is
        // noted but not purged on.
        const auto volumes = [&](bool stopped, bool purgeSys) {
            PurgedVolumes purged;
            purged.Begin(facts);
            const quint64 onTemp = purged.Noted(temp);
            const quint64 onProc = purged.Noted(proc);
            const quint64 onSys = purged.Noted(sys);
            // A second file on a volume must get the same key. The result is gathered in a flag
            // because QVERIFY returns without a value and cannot stand in a lambda that returns
            // lines.
            oneKeyPerVolume = oneKeyPerVolume && purged.Noted(temp) == onTemp && onTemp != onProc;
            if (purgeSys)
                purged.Purged(onSys);
            purged.Purged(onProc);
            purged.Purged(onTemp);
            // A second purged file on the volume: neither a second line nor a second trim may come
            // of it.
            purged.Purged(onTemp);
            const QStringList lines = purged.TrimAll(stopped, true, QLocale(), trim);
            copyOnWrite = purged.CopyOnWriteVolumes();
            return lines;
        };

        WriteStatus(tree, "000001ffffffffff");
        // In the order files were first purged on them; none for the disk
        // that does not discard, none for a volume nothing was purged on.
        // A copy-on-write volume also gets the note on filling its free space.
        QCOMPARE(volumes(false, true),
                 (QStringList{"Trim of /media/ann/My Stick: 4,096 bytes of free space handed to the device for "
                              "erasing.",
                              FillNote("/media/ann/My Stick"),
                              "Trim of /vol: 8,192 bytes of free space handed to the device for erasing."}));
        QCOMPARE(copyOnWrite, QList<QByteArray>{"/media/ann/My Stick"});
        // The third trim so far, 3 * 4096 = 12,288. The btrfs volume was only noted, so it gets no
        // line and no place in copyOnWrite.
        QCOMPARE(volumes(false, false),
                 QStringList{"Trim of /vol: 12,288 bytes of free space handed to the device for erasing."});
        // Two in the first run and one in the second; none for the disk.
        QCOMPARE(trims, 3);
        QVERIFY(oneKeyPerVolume);
        QVERIFY(copyOnWrite.isEmpty());

        QCOMPARE(volumes(true, false),
                 QStringList{"Trim of /vol: not done, the purge was stopped; to hand the free space to the device "
                             "for erasing, run fstrim /vol as root."});
        WriteStatus(tree, "0000000000000000");
        QCOMPARE(volumes(false, false),
                 QStringList{"Trim of /vol: not done, it needs root; to hand the free space to the device for "
                             "erasing, run fstrim /vol as root."});
        // Unchanged: neither the stopped run nor the one without the right called trim.
        QCOMPARE(trims, 3);

        // Facts that tell nothing: no volume is even held.
        PurgedVolumes none;
        none.Begin(StorageFacts::None());
        none.Purged(none.Noted(temp));
        QCOMPARE(none.TrimAll(false, true, QLocale(), trim), QStringList());
    }
};

QTEST_GUILESS_MAIN(TrimAfterPurgeTest)
#include "TrimAfterPurge_test.moc"
