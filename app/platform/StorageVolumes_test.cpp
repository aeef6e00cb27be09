// The storage sentences on real volumes of the running system: loop-mounted
// btrfs and ext4 images, an ext4 image kept on the btrfs volume, and a
// tmpfs. Mounting needs root; without it each case says so and is skipped.
#include "platform/StorageSentences.h"
#include "platform/testing/ScopedMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// Must equal, letter for letter, what StorageSentence gives for CopyOnWrite with the detail
// "btrfs", because contains() on a list compares whole strings. If the wording changes there,
// change it here too, or the checks that expect its absence would pass whatever the volume is.
const QString kCopyOnWrite = QStringLiteral(
    "The file system (btrfs) writes every change to new blocks, so the old contents of a file stay on the disk "
    "until the file system reuses their space.");

bool MakeFile(const QString &path)
{
    // The eight bytes may still sit in QFile's buffer when the count is compared; the destructor
    // writes them out on return, before a caller asks about the file.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("contents") == 8;
}

// Whether the disk under a file is flash, read straight from sysfs for a
// plain disk or partition; nullopt when the file lies on anything else.
std::optional<bool> PlainDiskIsFlash(const QString &path, QString *why)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        *why = QStringLiteral("cannot stat ") + path;
        return std::nullopt;
    }
    // For device 8:1 this follows the link /sys/dev/block/8:1 to the real device folder.
    // canonicalFilePath() gives an empty text when the link does not exist, as for tmpfs, whose
    // device number belongs to no block device.
    QString folder =
        QFileInfo(QStringLiteral("/sys/dev/block/%1:%2").arg(major(st.st_dev)).arg(minor(st.st_dev))).canonicalFilePath();
    if (folder.isEmpty()) {
        *why = path + QStringLiteral(" lies on no block device sysfs names");
        return std::nullopt;
    }
    // A partition's folder lies inside its disk's folder, and the queue settings belong to the
    // disk, so .../sda/sda1 becomes .../sda.
    if (QFileInfo::exists(folder + QStringLiteral("/partition")))
        folder = QFileInfo(folder).path();
    // Device-mapper and md volumes list the devices they are built from under slaves; a loop
    // device lists none there, so it is told by its name.
    if (!QDir(folder + QStringLiteral("/slaves")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
        || QFileInfo(folder).fileName().startsWith(QLatin1String("loop"))) {
        *why = path + QStringLiteral(" lies on a stacked device");
        return std::nullopt;
    }
    QFile rotational(folder + QStringLiteral("/queue/rotational"));
    if (!rotational.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("no rotational flag for ") + folder;
        return std::nullopt;
    }
    // sysfs ends the value with a line break, hence the trimming: "0\n" means flash, "1\n" a
    // spinning disk.
    return rotational.readAll().trimmed() == "0";
}

// /proc/swaps starts with a heading line. Once trimmed, the heading alone has no line break, while
// one swap area leaves exactly one. A file that cannot be opened counts as no swap.
bool SwapIsOnHere()
{
    QFile swaps(QStringLiteral("/proc/swaps"));
    return swaps.open(QIODevice::ReadOnly) && swaps.readAll().trimmed().count('\n') > 0;
}

} // namespace

class StorageVolumesTest : public QObject {
    Q_OBJECT
private slots:
    void btrfsCopiesOnWriteExceptNoCowFolders()
    {
        // Declared before the mount object, so the folders are destroyed after it; the other cases
        // keep the same order.
        QTemporaryDir work, mountPoint;
        QString why;
        auto btrfs = ScopedMount::MakeBtrfsImage(work.path(), mountPoint.path(), 128 << 20, &why);
        if (!btrfs)
            QSKIP(qPrintable("no loop-mounted btrfs image: " + why));
        const QString root = mountPoint.path();
        QVERIFY(QDir(root).mkpath("plain") && QDir(root).mkpath("nocow"));
        // The flag has to be set while the folder is empty: btrfs passes it on to files created
        // later, and does not convert a file that already has data. So it comes before MakeFile.
        QVERIFY2(RunTool("chattr", {"+C", root + "/nocow"}, &why), qPrintable(why));
        QVERIFY(MakeFile(root + "/plain/f") && MakeFile(root + "/nocow/f"));

        QVERIFY(StorageSentencesForPath(root).contains(kCopyOnWrite));
        QVERIFY(StorageSentencesForPath(root + "/plain/f").contains(kCopyOnWrite));
        // A path that does not exist yet must get the answer of the folder it would be created in.
        QVERIFY(StorageSentencesForPath(root + "/plain/not yet there").contains(kCopyOnWrite));
        QVERIFY(!StorageSentencesForPath(root + "/nocow").contains(kCopyOnWrite));
        QVERIFY(!StorageSentencesForPath(root + "/nocow/f").contains(kCopyOnWrite));

        // An ext4 image kept on the btrfs volume is written where it lies:
        // copied on write in a plain folder, in place in a No_COW one.
        for (const char *folder : {"plain", "nocow"}) {
            QTemporaryDir innerMount;
            auto ext4 = ScopedMount::MakeExt4Image(root + '/' + folder, innerMount.path(), 8 << 20, 4096, &why);
            QVERIFY2(ext4, qPrintable(why));
            // Expects the sentence for "plain" and its absence for "nocow", so the answer has to
            // come from the image file's own flag and not just from the type of the volume that
            // holds it.
            QCOMPARE(StorageSentencesForPath(innerMount.path()).contains(kCopyOnWrite), qstrcmp(folder, "plain") == 0);
        }
    }

    void ext4IsFlashExactlyWhenTheDiskUnderItsImageIs()
    {
        QTemporaryDir work, mountPoint;
        QString why;
        auto ext4 = ScopedMount::MakeExt4Image(work.path(), mountPoint.path(), 8 << 20, 4096, &why);
        if (!ext4)
            QSKIP(qPrintable("no loop-mounted ext4 image: " + why));
        const QStringList sentences = StorageSentencesForPath(mountPoint.path());
        QVERIFY(!sentences.contains(kCopyOnWrite));
        // Built by the function under test, since here the question is whether the sentence
        // appears, not how it is worded.
        const QString flash = StorageSentence({StorageReason::Flash, QString()});
        const std::optional<bool> isFlash = PlainDiskIsFlash(ext4->image(), &why);
        // The copy-on-write check above has already run by now. Only the flash comparison is
        // skipped, for instance when the temporary folder lies on tmpfs or on an encrypted volume.
        if (!isFlash)
            QSKIP(qPrintable("cannot tell the disk independently: " + why));
        QCOMPARE(sentences.contains(flash), *isFlash);
    }

    void tmpfsTellsOfSwap()
    {
        QTemporaryDir mountPoint;
        QString why;
        auto tmpfs = ScopedMount::MakeTmpfs(mountPoint.path(), 1 << 20, &why);
        if (!tmpfs)
            QSKIP(qPrintable("no tmpfs: " + why));
        const QString ram = StorageSentence({StorageReason::RamSwap, QStringLiteral("tmpfs")});
        // Compares the whole list, so any further sentence about a tmpfs fails too. Without swap
        // the list must be empty.
        QCOMPARE(StorageSentencesForPath(mountPoint.path()), SwapIsOnHere() ? QStringList{ram} : QStringList());

        // The same mount table with a swap area listed.
        QTemporaryDir proc;
        // The real mount table is copied because it holds the line of the tmpfs just mounted; only
        // the swap list is invented. This tests the swap answer on machines that have none.
        QFile mountInfo("/proc/self/mountinfo");
        QVERIFY(mountInfo.open(QIODevice::ReadOnly) && QDir(proc.path()).mkpath("self"));
        QFile copy(proc.path() + "/self/mountinfo"), swaps(proc.path() + "/swaps");
        QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(mountInfo.readAll()) > 0);
        QVERIFY(swaps.open(QIODevice::WriteOnly)
                && swaps.write("Filename\tType\tSize\tUsed\tPriority\n/swapfile\tfile\t1024\t0\t-2\n") > 0);
        // Both files must be closed before the assessment reads them, or their text could still be
        // in QFile's buffers and the files look empty.
        copy.close();
        swaps.close();
        StorageFacts facts;
        // Only the proc root moves; the other facts keep their defaults.
        facts.procRoot = proc.path();
        QCOMPARE(StorageSentencesForPath(mountPoint.path(), facts), QStringList{ram});
    }
};

QTEST_GUILESS_MAIN(StorageVolumesTest)
#include "StorageVolumes_test.moc"
