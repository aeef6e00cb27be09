// Which storage lines a purge's report gets, and before which file: a walk
// over held folders of a temporary tree that a stand-in mount table calls
// btrfs volumes (one at a folder whose name is not UTF-8), an SSD and a
// rotational disk. The kernel knows none of these mounts, so the test says
// which mount each folder lies on, and the file flags, by inode.
#include "platform/HeldFolder.h"
#include "platform/NameBytes.h"
#include "platform/StorageSentences.h"
#include "platform/testing/FakeSystemTree.h"
#include "run/StorageNotes.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <linux/fs.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The mount table writes a space, tab, newline or backslash as \ooo.
QByteArray MountTablePath(const QString &path)
{
    // A newline is byte 10, octal 12, and is padded to three digits as \012. Bytes outside the
    // four listed pass through unchanged.
    QByteArray out;
    for (const char c : QFile::encodeName(path)) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\')
            out += '\\' + QByteArray::number(uchar(c), 8).rightJustified(3, '0');
        else
            out += c;
    }
    return out;
}

} // namespace

// The mount table and device tree come from FakeSystemTree, while the two hashes answer for real
// folders and files by inode. The ids in the hash and in the table must agree, or a folder finds
// no volume.
class StorageNotesTest : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    FakeSystemTree tree;
    QHash<quint64, quint32> flags;     // by inode
    QHash<quint64, quint64> mountOf;   // folder inode: mount id
    QString root, btr, ssd, hdd, odd;
    QByteArray latin;                  // a folder name that is not UTF-8

    // An empty name asks about the descriptor itself. Otherwise the name is looked up below dirFd
    // without following a final symbolic link; an absolute name makes dirFd irrelevant, which is
    // why the helpers below can pass AT_FDCWD.
    static std::optional<quint64> InodeAt(int dirFd, const QByteArray &name)
    {
        struct stat st;
        const int result = name.isEmpty() ? ::fstat(dirFd, &st) : ::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW);
        return result == 0 ? std::optional<quint64>(st.st_ino) : std::nullopt;
    }

    // The lambdas capture this and look into the hashes when called, so entries added later count
    // as well, and the facts must not outlive the test object.
    StorageFacts Facts()
    {
        StorageFacts facts;
        facts.procRoot = tree.procRoot();
        facts.sysRoot = tree.sysRoot();
        facts.inodeFlags = nullptr;   // every question goes through a descriptor
        facts.inodeFlagsAt = [this](int dirFd, const QByteArray &name) -> std::optional<quint32> {
            const std::optional<quint64> inode = InodeAt(dirFd, name);
            // Unknown flags are reported as nullopt, not as 0: 0 would state that the file is
            // known to have no flag set.
            if (!inode || !flags.contains(*inode))
                return std::nullopt;
            return flags.value(*inode);
        };
        facts.placeOf = [this](int fd) -> std::optional<DescriptorPlace> {
            const std::optional<quint64> inode = InodeAt(fd, QByteArray());
            // A folder that was never registered has no place, so VolumeOf returns null and
            // LinesBefore gives no lines.
            if (!inode || !mountOf.contains(*inode))
                return std::nullopt;
            return DescriptorPlace{mountOf.value(*inode), 0, std::nullopt};
        };
        return facts;
    }

    void Mounted(const QByteArray &folder, quint64 mountId)
    {
        const std::optional<quint64> inode = InodeAt(AT_FDCWD, folder);
        // QVERIFY leaves the helper when the folder has no inode, so the empty optional is not
        // dereferenced.
        QVERIFY(inode);
        mountOf.insert(*inode, mountId);
    }
    void Flags(const QString &path, quint32 value)
    {
        const std::optional<quint64> inode = InodeAt(AT_FDCWD, QFile::encodeName(path));
        QVERIFY(inode);
        flags.insert(*inode, value);
    }

private slots:
    void initTestCase()
    {
        // Resolving symbolic links first gives the table, the hashes and the expected lines one
        // common spelling of the path.
        root = QFileInfo(tmp.path()).canonicalFilePath();
        btr = root + "/btr";
        ssd = root + "/ssd";
        hdd = root + "/hdd";
        // The newline in the name exercises the octal escape in ShownVolume.
        odd = root + "/odd\nname";
        for (const QString &folder : {btr + "/sub", ssd, hdd, odd})
            QVERIFY(QDir().mkpath(folder));
        // A lone byte E9 is not valid UTF-8, so the path is kept as bytes and the folder made with
        // the system call instead of QDir.
        latin = QFile::encodeName(root) + "/vol\xE9";
        QVERIFY(::mkdir(latin.constData(), 0700) == 0);
        // Only these two files exist. The other names used in the walk have no inode, so their
        // flags are unknown.
        for (const char *name : {"/nocow.txt", "/a.txt"}) {
            QFile file(btr + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Each row starts with its mount id, repeated in the Mounted calls below, and its third
        // field is the device number. For the two ext4 rows, 259:1 and 8:1 are the partitions
        // added further down, which lead to the disks.
        tree.mountInfo("30 1 0:90 / " + MountTablePath(btr) + " rw - btrfs /dev/sdq1 rw\n"
                       "31 1 259:1 / " + MountTablePath(ssd) + " rw - ext4 /dev/nvme0n1p1 rw\n"
                       "32 1 8:1 / " + MountTablePath(hdd) + " rw - ext4 /dev/sda1 rw\n"
                       "33 1 0:91 / " + MountTablePath(odd) + " rw - btrfs /dev/sdq2 rw\n"
                       "34 1 0:92 / " + latin + " rw - btrfs /dev/sdq3 rw\n");
        Mounted(QFile::encodeName(btr), 30);
        // The subfolder gets the id of its parent, since it lies on the same mount and must share
        // its told reasons.
        Mounted(QFile::encodeName(btr + "/sub"), 30);
        Mounted(QFile::encodeName(ssd), 31);
        Mounted(QFile::encodeName(hdd), 32);
        Mounted(QFile::encodeName(odd), 33);
        Mounted(latin, 34);
        tree.disk("pci0/nvme/nvme0/nvme0n1", "259:0", "0");
        // The rotational attribute is what sets the two disks apart: 0 here leads to the flash
        // note, 1 on the other disk to no note.
        tree.attribute("pci0/nvme/nvme0/nvme0n1", "queue/rotational", "0");
        tree.partition("pci0/nvme/nvme0/nvme0n1", "nvme0n1p1", "259:1");
        tree.disk("pci0/ata1/host0/target0/block/sda", "8:0", "0");
        tree.attribute("pci0/ata1/host0/target0/block/sda", "queue/rotational", "1");
        tree.partition("pci0/ata1/host0/target0/block/sda", "sda1", "8:1");
        // The file carries the flag while its folder does not, so the result shows which of the
        // two was asked.
        Flags(btr + "/nocow.txt", FS_NOCOW_FL);
        Flags(btr + "/a.txt", 0);
        Flags(btr, 0);
    }

    // Removed by its raw bytes, before the destructor of tmp takes down the rest of the tree.
    void cleanupTestCase() { ::rmdir(latin.constData()); }

    void eachReasonOncePerVolume()
    {
        // The expected sentences come from the same function as the real ones, so the test fixes
        // which note appears and where, not its wording.
        const QString cow = StorageSentence({StorageReason::CopyOnWrite, "btrfs"});
        const QString flash = StorageSentence({StorageReason::Flash, QString()});
        struct Step {
            QByteArray folder, name;
            QStringList lines;
        };
        const QByteArray b = QFile::encodeName(btr);
        const QList<Step> walk = {
            {b, "nocow.txt", {}},   // written in place: nothing to tell yet
            {b, "a.txt", {"Note on " + btr + ": " + cow}},
            {b, "b.txt", {}},
            {b + "/sub", "c.txt", {}},   // the same volume
            {QFile::encodeName(ssd), "d", {"Note on " + ssd + ": " + flash}},
            {QFile::encodeName(hdd), "e", {}},
            {b, "f", {}},
            {QFile::encodeName(odd), "g", {"Note on " + root + "/odd\\012name: " + cow}},
            {latin, "h", {"Note on " + root + "/vol\\xE9: " + cow}},
        };
        // One object serves the whole walk, and the order of the steps matters. The first file
        // yields no finding and so must not mark the reason as told, or a.txt would stay silent.
        // Step f returns to the first volume after two others and must still get nothing.
        StorageNotes notes(Facts());
        for (const Step &step : walk) {
            const HeldFolder held = HeldFolder::Open(step.folder);
            QVERIFY(held.IsHeld());
            QCOMPARE(notes.LinesBefore(held.Descriptor(), step.name), step.lines);
        }
        // A new run tells again; a folder on no mount the table lists gets nothing.
        const HeldFolder held = HeldFolder::Open(b);
        StorageNotes nextRun(Facts());
        QCOMPARE(nextRun.LinesBefore(held.Descriptor(), "a.txt").size(), 1);
        QVERIFY(StorageNotes(StorageFacts::None()).LinesBefore(held.Descriptor(), "a.txt").isEmpty());
        // The root itself was never passed to Mounted, so it has no place.
        const HeldFolder elsewhere = HeldFolder::Open(QFile::encodeName(root));
        QVERIFY(StorageNotes(Facts()).LinesBefore(elsewhere.Descriptor(), "x").isEmpty());
    }

    // The flag of the file decides only when one file is named and subfolders are off. The rows
    // vary one condition at a time: a pattern, subfolders, or a missing file each bring the note
    // back.
    void confirmationAsksAboutTheTarget_data()
    {
        QTest::addColumn<QString>("filespec");
        QTest::addColumn<bool>("subfolders");
        QTest::addColumn<bool>("told");
        QTest::newRow("the No_COW file itself") << "nocow.txt" << false << false;
        QTest::newRow("a pattern: the folder") << "*.txt" << false << true;
        QTest::newRow("the name in all subfolders: the folder") << "nocow.txt" << true << true;
        QTest::newRow("a file not there: the folder") << "gone.txt" << false << true;
        // The empty specification is a marker for the test below, which then picks the folder with
        // the odd bytes and passes *.* instead.
        QTest::newRow("a folder whose name is not UTF-8") << "" << true << true;
    }
    void confirmationAsksAboutTheTarget()
    {
        QFETCH(QString, filespec);
        QFETCH(bool, subfolders);
        QFETCH(bool, told);
        const QStringList expected{StorageSentence({StorageReason::CopyOnWrite, "btrfs"})};
        // The folder as the purge names it: the program's text for its bytes.
        const QString folder = filespec.isEmpty() ? NameText(latin) + '/' : btr + '/';
        // PurgeTargetNotes turns the folder text back into bytes to open it, so the last row also
        // checks that byte E9 survives the way through text and back.
        QCOMPARE(PurgeTargetNotes(folder, filespec.isEmpty() ? "*.*" : filespec, subfolders, Facts()),
                 told ? expected : QStringList());
    }
};

QTEST_GUILESS_MAIN(StorageNotesTest)
#include "StorageNotes_test.moc"
