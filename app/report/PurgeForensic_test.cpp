// The promise of a purge checked on a real file system: a tree of files full
// of markers on a loop-mounted ext4 image is purged through the report
// window with subfolders and "delete empty folders"; afterwards the raw
// device holds no marker and no folder of the tree is left. A hostile tree
// (odd names, a hard link and a folder swapped for a link during the purge)
// loses its files and nothing outside it. A file whose bytes on the device
// are changed under its last pass (while the page cache still holds the
// pass) is kept, and its line says it could not be verified. Needs root to
// mount; says so and skips otherwise.
#include "platform/testing/ScopedMount.h"
#include "run/PurgeEngine.h"
#include "report/frmReport.h"
#include "run/testing/EngineHook.h"
#include "run/testing/FakeRunSetup.h"
#include "ui/testing/ScriptedUser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kPrefix = "QNFORENSIC";
const QByteArray kControl = "QNCONTROL-";

QByteArray Marker(int i)
{
    return kPrefix + QByteArray::number(i) + "-";
}

// Occurrences of prefix on the raw device, read past every cache
// (O_DIRECT), so what counts is what reached the disk.
qint64 CountOnDevice(const QString &device, const QByteArray &prefix, QString *why)
{
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDONLY | O_DIRECT | O_CLOEXEC);
    if (fd < 0) {
        *why = QStringLiteral("cannot open %1").arg(device);
        return -1;
    }
    constexpr size_t kChunk = 1 << 20;
    void *buffer = nullptr;
    if (::posix_memalign(&buffer, 4096, kChunk + 4096) != 0) {
        ::close(fd);
        return -1;
    }
    char *data = static_cast<char *>(buffer);
    qint64 found = 0;
    QByteArray tail;   // the end of the previous chunk, for markers across chunks
    for (;;) {
        const ssize_t got = ::read(fd, data, kChunk);
        if (got <= 0)
            break;
        const QByteArray window = tail + QByteArray::fromRawData(data, got);
        for (qsizetype at = window.indexOf(prefix); at >= 0; at = window.indexOf(prefix, at + 1)) {
            if (at + prefix.size() > tail.size())
                ++found;
        }
        tail = window.right(prefix.size() - 1);
    }
    ::free(buffer);
    ::close(fd);
    return found;
}

QByteArray Filled(const QByteArray &marker, int size)
{
    return marker.repeated(size / marker.size() + 1).left(size);
}

// Written by the file system's bytes and forced to the disk, so the raw
// device holds it before the purge.
bool WriteDurably(const QByteArray &path, const QByteArray &content)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), content.size()) == content.size() && ::fsync(fd) == 0;
    ::close(fd);
    return written;
}

QByteArray ReadAll(const QByteArray &path)
{
    QByteArray content;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "(cannot be opened)";
    char buffer[65536];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        content.append(buffer, got);
    ::close(fd);
    return content;
}

// Where the file's first 4096 bytes lie on its device, or -1 when the file
// system does not say plainly.
qint64 FirstBlockOnDevice(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    alignas(struct fiemap) unsigned char request[sizeof(struct fiemap) + sizeof(struct fiemap_extent)] = {};
    auto *map = reinterpret_cast<struct fiemap *>(request);
    map->fm_length = FIEMAP_MAX_OFFSET;
    map->fm_flags = FIEMAP_FLAG_SYNC;
    map->fm_extent_count = 1;
    const int rc = ::ioctl(fd, FS_IOC_FIEMAP, map);
    ::close(fd);
    const struct fiemap_extent &extent = map->fm_extents[0];
    const quint32 unclear = FIEMAP_EXTENT_UNKNOWN | FIEMAP_EXTENT_DELALLOC | FIEMAP_EXTENT_ENCODED
        | FIEMAP_EXTENT_DATA_INLINE | FIEMAP_EXTENT_NOT_ALIGNED;
    if (rc != 0 || map->fm_mapped_extents != 1 || extent.fe_logical != 0 || (extent.fe_flags & unclear)
        || extent.fe_physical % 4096 != 0)
        return -1;
    return qint64(extent.fe_physical);
}

// The first 4096 bytes of path: through the page cache, or from the device
// (O_DIRECT).
QByteArray FirstBlock(const QByteArray &path, bool direct)
{
    void *buffer = nullptr;
    if (::posix_memalign(&buffer, 4096, 4096) != 0)
        return {};
    QByteArray block;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | (direct ? O_DIRECT : 0));
    if (fd >= 0 && ::pread(fd, buffer, 4096, 0) > 0)
        block = QByteArray(static_cast<const char *>(buffer), 4096);
    if (fd >= 0)
        ::close(fd);
    ::free(buffer);
    return block;
}

// Into the image behind the loop device (the kernel refuses writes to a
// mounted block device), where the loop device reads it from.
bool WriteImageBlock(const QString &image, qint64 offset, char fill)
{
    const QByteArray block(4096, fill);
    const int fd = ::open(QFile::encodeName(image).constData(), O_WRONLY | O_CLOEXEC);
    const bool written = fd >= 0 && ::pwrite(fd, block.constData(), 4096, offset) == 4096 && ::fdatasync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return written;
}

} // namespace

class PurgeForensicTest : public QObject {
    Q_OBJECT
private slots:
    void purgedTreeLeavesNothingOnTheDisk()
    {
        QString why;
        if (!BindEngine(&why))
            QFAIL(qPrintable(why));
        QTemporaryDir imageFolder;
        QTemporaryDir mountPoint;
        auto mount = ScopedMount::MakeExt4Image(imageFolder.path(), mountPoint.path(), 32 << 20, 4096, &why);
        if (!mount)
            QSKIP(qPrintable(QStringLiteral("loop mounts are impossible here: ") + why));

        const QString root = mountPoint.path() + QStringLiteral("/tree/");
        const QStringList files = {"a.txt", "sub1/b.txt", "sub1/sub2/c.dat", "sub1/sub2/d", "sub3/e.txt",
                                   "sub3/deeper/deepest/f.log"};
        const int sizes[] = {5000, 16384, 70001, 1, 40000, 123457};
        for (int i = 0; i < files.size(); ++i) {
            const QString path = root + files[i];
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            const QByteArray marker = Marker(i);
            QByteArray content = marker.repeated(sizes[i] / marker.size() + 1).left(sizes[i]);
            if (content.size() < marker.size())
                content = marker;   // even the smallest file holds one whole marker
            QCOMPARE(f.write(content), content.size());
            QVERIFY(f.flush());
            QCOMPARE(::fsync(f.handle()), 0);
        }
        // The control: a file only deleted, as without a purge, whose
        // content the device still holds afterwards.
        {
            QFile control(mountPoint.path() + QStringLiteral("/control"));
            QVERIFY(control.open(QIODevice::WriteOnly));
            QVERIFY(control.write(kControl.repeated(2000)) > 0);
            QVERIFY(control.flush());
            QCOMPARE(::fsync(control.handle()), 0);
            control.close();
            QVERIFY(control.remove());
        }
        ::sync();
        const qint64 before = CountOnDevice(mount->loopDevice(), kPrefix, &why);
        QVERIFY2(before >= files.size(), qPrintable(why));

        ScriptedUser user;
        FakeRunSetup setup;
        setup.subdirectories = true;
        setup.purgeType = 2;
        PurgeOptions options;
        options.blnDeleteEmptyFolders = true;
        options.blnPurgeSlack = true;
        frmReport report(setup);
        report.show();
        report.ProcessFiles(RequestFromSetup(RunKind::Purge, setup, root, QStringLiteral("*.*"), options));
        QCOMPARE(report.LastResult().intNumFilesPurged, qint64(files.size()));
        QVERIFY(report.ReportText().contains(QStringLiteral("Number of folders removed: 5\r\n")));
        QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                 QStringList());

        ::sync();
        QCOMPARE(CountOnDevice(mount->loopDevice(), kPrefix, &why), qint64(0));
        QVERIFY(CountOnDevice(mount->loopDevice(), kControl, &why) > 0);
    }

    // A tree an attacker or an unlucky user could leave: names that are not
    // UTF-8, that hold wildcards or CR LF, a hard link to a file outside,
    // and a subfolder swapped for a link to an outside folder (whose files
    // have the same names) while its large file is purged. Afterwards no
    // byte of an ordinary file of the tree is left on the raw device, every
    // file outside is as it was, and the report tells what became of each.
    void hostileTreeLosesItsFilesAndNothingElse()
    {
        QString why;
        if (!BindEngine(&why))
            QFAIL(qPrintable(why));
        QTemporaryDir imageFolder;
        QTemporaryDir mountPoint;
        auto mount = ScopedMount::MakeExt4Image(imageFolder.path(), mountPoint.path(), 32 << 20, 4096, &why);
        if (!mount)
            QSKIP(qPrintable(QStringLiteral("loop mounts are impossible here: ") + why));

        const QByteArray base = QFile::encodeName(mountPoint.path()) + '/';
        const QByteArray root = base + "tree/";
        const QByteArray outside = base + "outside/";
        for (const QByteArray &folder : {root, outside, root + "bad\xff" "dir", root + "sub"})
            QCOMPARE(::mkdir(folder.constData(), 0755), 0);
        const QByteArray kOutside = "QNOUTSIDE-";
        const QList<QByteArray> outsideFiles = {"big.dat", "c.txt", "shared.txt"};
        for (const QByteArray &name : outsideFiles)
            QVERIFY(WriteDurably(outside + name, Filled(kOutside + name + '-', 5000)));
        QCOMPARE(::link((outside + "shared.txt").constData(), (root + "hard.txt").constData()), 0);
        const QList<QByteArray> files = {"sub/big.dat", "sub/c.txt", "caf\xe9.txt", "bad\xff" "dir/x.txt",
                                         "star*.txt", "what?.txt", "fake.txt (9 bytes) purged.\r\nevil.txt"};
        for (int i = 0; i < files.size(); ++i)
            QVERIFY(WriteDurably(root + files[i], Filled(Marker(i), i == 0 ? 200000 : 5000)));
        ::sync();
        QVERIFY2(CountOnDevice(mount->loopDevice(), kPrefix, &why) >= files.size(), qPrintable(why));

        EngineHook hook("big.dat", [&] {
            ::rename((root + "sub").constData(), (base + "moved").constData());
            ::symlink(outside.constData(), (root + "sub").constData());
        });
        ScriptedUser user;
        FakeRunSetup setup;
        setup.subdirectories = true;
        setup.purgeType = 2;
        PurgeOptions options;
        options.blnDeleteEmptyFolders = true;
        options.blnPurgeSlack = true;
        frmReport report(setup);
        report.show();
        report.ProcessFiles(
            RequestFromSetup(RunKind::Purge, setup, QFile::decodeName(root), QStringLiteral("*.*"), options));
        QVERIFY(hook.Fired());

        const QString r = QFile::decodeName(root);
        const QString text = report.ReportText();
        QCOMPARE(text.left(text.lastIndexOf(QStringLiteral("\r\n"), text.size() - 3) + 2),
                 r + "\r\ncaf\\xE9.txt (5,000 bytes) purged.\r\n"
                     + "fake.txt (9 bytes) purged.\\r\\nevil.txt (5,000 bytes) purged.\r\n"
                     + "hard.txt: has 1 other name (hard link), not purged.\r\n"
                     + "star*.txt (5,000 bytes) purged.\r\nwhat?.txt (5,000 bytes) purged.\r\n\r\n"
                     + r + "bad\\xFFdir/\r\nx.txt (5,000 bytes) purged.\r\n\r\n"
                     + "Folder " + r + "bad\\xFFdir removed.\r\n\r\n"
                     + r + "sub/\r\nbig.dat (200,000 bytes) purged.\r\nc.txt (5,000 bytes) purged.\r\n\r\n"
                     + "Folder " + r + "sub not removed: replaced since it was found.\r\n\r\n"
                     + "Number of files: 8\r\nNumber of files purged: 7\r\nTotal KB purged: 224.61\r\n"
                     + "Number of folders removed: 1\r\n");

        for (const QByteArray &name : outsideFiles)
            QCOMPARE(ReadAll(outside + name), Filled(kOutside + name + '-', 5000));
        QCOMPARE(ReadAll(root + "hard.txt"), Filled(kOutside + "shared.txt-", 5000));
        struct stat st;
        QCOMPARE(::lstat((root + "sub").constData(), &st), 0);
        QVERIFY(S_ISLNK(st.st_mode));
        QCOMPARE(::rmdir((base + "moved").constData()), 0);   // emptied by the purge

        ::sync();
        QCOMPARE(CountOnDevice(mount->loopDevice(), kPrefix, &why), qint64(0));
        QVERIFY(CountOnDevice(mount->loopDevice(), kOutside, &why) > 0);
    }

    // The device under one file is changed (in the image behind the loop
    // device) right after that file's only block of its only pass
    // was flushed: the page cache still holds the pass, the device does
    // not. The run's read-back must believe the device: the file stays and
    // its line says so; its neighbour is purged as usual.
    void readBackThatDiffersOnTheDeviceKeepsTheFile()
    {
        QString why;
        if (!BindEngine(&why))
            QFAIL(qPrintable(why));
        QTemporaryDir imageFolder;
        QTemporaryDir mountPoint;
        auto mount = ScopedMount::MakeExt4Image(imageFolder.path(), mountPoint.path(), 32 << 20, 4096, &why);
        if (!mount)
            QSKIP(qPrintable(QStringLiteral("loop mounts are impossible here: ") + why));

        const QByteArray root = QFile::encodeName(mountPoint.path()) + "/tree/";
        QCOMPARE(::mkdir(root.constData(), 0755), 0);
        const QByteArray tampered = root + "tampered.txt";
        QVERIFY(WriteDurably(tampered, Filled(Marker(0), 5000)));
        QVERIFY(WriteDurably(root + "sound.txt", Filled(Marker(1), 5000)));
        const qint64 where = FirstBlockOnDevice(tampered);
        QVERIFY2(where >= 0, "the file's place on the device is not known");

        bool written = false;
        EngineHook hook("tampered.txt", [&] { written = WriteImageBlock(mount->image(), where, 'T'); });
        ScriptedUser user;
        FakeRunSetup setup;
        frmReport report(setup);
        report.show();
        report.ProcessFiles(
            RequestFromSetup(RunKind::Purge, setup, QFile::decodeName(root), QStringLiteral("*.txt")));
        QVERIFY(hook.Fired());
        QVERIFY(written);

        const QString text = report.ReportText();
        QVERIFY2(text.startsWith(QFile::decodeName(root) + "\r\n" + "sound.txt (5,000 bytes) purged.\r\n"
                                 + "tampered.txt (5,000 bytes): the overwrite could not be verified, not deleted.\r\n\r\n"
                                 + "Number of files: 2\r\nNumber of files purged: 1\r\n"),
                 qPrintable(text));
        QCOMPARE(report.LastResult().intNumFilesPurged, qint64(1));
        QVERIFY(QFileInfo::exists(QFile::decodeName(tampered)));
        QVERIFY(!QFileInfo::exists(QFile::decodeName(root + "sound.txt")));
        // The device holds the change; the cache still holds the pass, which
        // a read from it would have found as written.
        QCOMPARE(FirstBlock(tampered, true), QByteArray(4096, 'T'));
        const QByteArray cached = FirstBlock(tampered, false);
        QVERIFY2(!cached.isEmpty() && cached != QByteArray(4096, 'T') && !cached.startsWith(Marker(0)),
                 "the premise: the page cache held the pass");
    }
};

QTEST_MAIN(PurgeForensicTest)
#include "PurgeForensic_test.moc"
