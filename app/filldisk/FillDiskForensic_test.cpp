// The whole procedure on real file systems: files full of a unique marker
// are written to a loop-mounted image and deleted with a plain delete; Fill
// disk (the command with its real system, messages scripted) fills the free
// space with a dummy file, and the engine purges the dummy file as the
// program would. Afterwards the free space must be back, and the raw image
// may hold a marker only where the fill could not go:
//  - blocks the file system keeps back from every file, root's included
//    (ext4 its reserved clusters, xfs the room for its own trees), asked of
//    the file system (GETFSMAP) right after the fill;
//  - at most one block more: a fill ends within one block of full, since
//    the last free block may be one the file system would need for its
//    own bookkeeping to take it.
// With ext4's reserve released nothing is kept back. The control leaves out
// the fill: there the deleted content is still found, which shows that the
// search sees it. Needs root; says so and skips otherwise. Every path
// unmounts and detaches.
#include "filldisk/FillDisk.h"
#include "filldisk/frmFillDisk.h"
#include "filldisk/frmSpecifyDrive.h"
#include "run/PurgeOneFile.h"
#include "ui/testing/ScriptedUser.h"
#include "util/FileProc.h"

#include "loop_image.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QSet>
#include <QTest>

#include <QLabel>

#include <fcntl.h>
#include <cstring>
#include <memory>
#include <utility>
#include <linux/fsmap.h>
#include <random>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 kMarkerFileSizes[] = {200123, (1 << 20) + 7, 5000, 65536, 3 * (1 << 20) + 100, 1000};

struct Extent {
    qint64 offset;   // bytes from the start of the device
    qint64 length;
};

QByteArray NewMarker(const QString &fs)
{
    std::random_device random;
    return QStringLiteral("<QNFILL %1 %2%3>")
        .arg(fs)
        .arg(random(), 8, 16, QLatin1Char('0'))
        .arg(random(), 8, 16, QLatin1Char('0'))
        .toLatin1();
}

bool WriteMarkerFile(const QString &path, const QByteArray &marker, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const QByteArray content = marker.repeated(size / marker.size() + 1).left(size);
    return file.write(content) == size && file.flush() && ::fsync(file.handle()) == 0;
}

// The free space of the mounted file system, as it maps it itself.
bool FreeExtents(const QString &mountPoint, QList<Extent> *extents, QString *why)
{
    const int fd = ::open(QFile::encodeName(mountPoint).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *why = QStringLiteral("cannot open ") + mountPoint;
        return false;
    }
    constexpr unsigned kRecords = 256;
    std::vector<char> storage(fsmap_sizeof(kRecords));
    auto *head = reinterpret_cast<fsmap_head *>(storage.data());
    head->fmh_count = kRecords;
    head->fmh_keys[1].fmr_device = ~0U;
    head->fmh_keys[1].fmr_flags = ~0U;
    head->fmh_keys[1].fmr_physical = ~0ULL;
    head->fmh_keys[1].fmr_owner = ~0ULL;
    head->fmh_keys[1].fmr_offset = ~0ULL;
    bool ok = true;
    for (;;) {
        if (::ioctl(fd, FS_IOC_GETFSMAP, head) != 0) {
            *why = QStringLiteral("GETFSMAP: ") + QString::fromLocal8Bit(strerror(errno));
            ok = false;
            break;
        }
        if (head->fmh_entries == 0)
            break;
        for (unsigned i = 0; i < head->fmh_entries; ++i) {
            const fsmap &record = head->fmh_recs[i];
            if (record.fmr_owner == FMR_OWN_FREE)
                extents->append({qint64(record.fmr_physical), qint64(record.fmr_length)});
        }
        if (head->fmh_recs[head->fmh_entries - 1].fmr_flags & FMR_OF_LAST)
            break;
        fsmap_advance(head);
    }
    ::close(fd);
    return ok;
}

QList<qint64> MarkerOffsets(const QString &image, const QByteArray &marker)
{
    QFile file(image);
    QList<qint64> offsets;
    if (!file.open(QIODevice::ReadOnly))
        return {-1};
    const QByteArray bytes = file.readAll();
    for (qsizetype at = bytes.indexOf(marker); at >= 0; at = bytes.indexOf(marker, at + 1))
        offsets.append(at);
    return offsets;
}

bool Inside(qint64 offset, qint64 length, const QList<Extent> &extents)
{
    for (const Extent &e : extents) {
        if (offset >= e.offset && offset + length <= e.offset + e.length)
            return true;
    }
    return false;
}

// ext4 keeps 2 % of its clusters (at most 4096) even from root; root may
// let them go for as long as the volume stays mounted.
bool ReleaseExt4Reserve(const QString &loopDevice)
{
    QFile knob(QStringLiteral("/sys/fs/ext4/") + QFileInfo(loopDevice).fileName() + QStringLiteral("/reserved_clusters"));
    return knob.open(QIODevice::WriteOnly) && knob.write("0\n") == 2;
}

} // namespace

class FillDiskForensicTest : public QObject {
    Q_OBJECT

private:
    // Fill disk as a user runs it: every question answered, the folder row
    // naming the volume. Returns the dummy file's path, and the fill
    // window's last progress line in *progressLine.
    QString FillThroughTheCommand(const QString &mountPoint, QString *progressLine = nullptr)
    {
        const qint64 freeBefore = AvailableSpaceOf(mountPoint);
        FillDiskSystem system = RealFillDiskSystem();
        // The question's figure is the one read here, so it can be scripted
        // word for word; the fill window reads the volume as it fills.
        auto asked = std::make_shared<bool>(false);
        system.availableSpaceOf = [freeBefore, asked](const QString &drive) {
            return std::exchange(*asked, true) ? AvailableSpaceOf(drive) : freeBefore;
        };
        QWidget parent;
        FillDisk command(&parent, system);
        ScriptedUser user;
        user.expectMessage("Do you wish to fill a disk with a dummy file\r\n"
                           "(e.g., in preparation for purging all data on the disk)?",
                           "Fill disk", MsgIcon::None, MsgButtons::YesNo, MsgAnswer::Yes);
        QString preselected;
        user.onModal("frmSpecifyDrive", [&](QDialog *d) {
            preselected = static_cast<frmSpecifyDrive *>(d)->SelectedDrive();
            ScriptedUser::click(d, "cmdAccept");
        });
        // What the volume's notes say is theirs to test; here they only stand where they stand.
        QString notes;
        for (const QString &note : system.storageNotes(mountPoint))
            notes += note + "\r\n";
        user.expectMessage("Drive " + mountPoint + " has " + QLocale().toString(freeBefore)
                               + " bytes free.\r\n"
                                 "A dummy file will now be written to fill this space.\r\n"
                               + notes
                               + "This operation cannot be interrupted.\r\n"
                                 "Do you wish to proceed?",
                           "Fill disk", MsgIcon::None, MsgButtons::YesNoCancel, MsgAnswer::Yes);
        user.expectMessage("To purge the whole disk specify the folder as " + mountPoint + "/\r\n"
                           "specify all files ('*.*') and set Subfolders to 'Yes' if there are any.",
                           "Fill disk", MsgIcon::None, MsgButtons::OK, MsgAnswer::OK);
        FillDiskHost host;
        host.strFolderRow = mountPoint + "/";
        host.strDirpath = mountPoint + "/";
        command.Command(host);
        if (progressLine)
            *progressLine = command.FillWindow()->lblProgress->text();
        if (!user.verify() || preselected != mountPoint)
            return QString();
        return mountPoint + "/dummy1";
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void deletedContentIsGoneAfterFillAndPurge_data()
    {
        QTest::addColumn<QString>("fs");
        QTest::addColumn<bool>("fill");
        QTest::addColumn<bool>("releaseReserve");
        QTest::newRow("ext4") << "ext4" << true << false;
        QTest::newRow("ext4, reserve released") << "ext4" << true << true;
        QTest::newRow("ext4 control, no fill") << "ext4" << false << false;
        QTest::newRow("xfs") << "xfs" << true << false;
        QTest::newRow("xfs control, no fill") << "xfs" << false << false;
    }

    void deletedContentIsGoneAfterFillAndPurge()
    {
        QFETCH(QString, fs);
        QFETCH(bool, fill);
        QFETCH(bool, releaseReserve);
        if (::geteuid() != 0)
            QSKIP("loop mounts need root; run the tests as root to check a fill on a real file system");

        QTemporaryDir scratch(QDir::tempPath() + "/quillon-fill-XXXXXX");
        QVERIFY(scratch.isValid());
        const QString image = scratch.filePath("fs.img");
        const QString mountPoint = scratch.filePath("mnt");
        QVERIFY(QDir().mkpath(mountPoint));

        using namespace purgelib::testing;
        const step_result made = make_filesystem_image(fs.toStdString(), QFile::encodeName(image).toStdString());
        if (made.unavailable)
            QSKIP(made.message.c_str());
        QVERIFY2(made.ok, made.message.c_str());
        loop_device loop;
        const step_result attached = loop.attach(QFile::encodeName(image).toStdString());
        if (attached.unavailable)
            QSKIP(("loop mounts are impossible here: " + attached.message).c_str());
        QVERIFY2(attached.ok, attached.message.c_str());
        mount_point mounted;
        const step_result mountedResult =
            mounted.mount(loop.path(), QFile::encodeName(mountPoint).toStdString(), fs.toStdString());
        if (mountedResult.unavailable)
            QSKIP(mountedResult.message.c_str());
        QVERIFY2(mountedResult.ok, mountedResult.message.c_str());
        if (releaseReserve)
            QVERIFY(ReleaseExt4Reserve(QString::fromStdString(loop.path())));

        // Written, flushed, and then deleted as any program deletes a file.
        const QByteArray marker = NewMarker(fs);
        for (size_t i = 0; i < std::size(kMarkerFileSizes); ++i) {
            const QString path = mountPoint + "/deleted" + QString::number(i);
            QVERIFY(WriteMarkerFile(path, marker, kMarkerFileSizes[i]));
            QVERIFY(QFile::remove(path));
        }
        ::sync();

        QList<Extent> keptBack;
        if (fill) {
            const qint64 freeBefore = AvailableSpaceOf(mountPoint);
            QVERIFY(freeBefore >= 1024);
            const QString dummy = FillThroughTheCommand(mountPoint);
            QVERIFY(!dummy.isEmpty());
            // Root also fills what users may not; xfs keeps a few blocks for its own trees.
            QVERIFY(QFileInfo(dummy).size() >= freeBefore - 64 * 1024);
            QVERIFY(AvailableSpaceOf(mountPoint) <= 64 * 1024);
            QString why;
            QVERIFY2(FreeExtents(mountPoint, &keptBack, &why), qPrintable(why));
            qint64 keptBytes = 0;
            for (const Extent &e : keptBack)
                keptBytes += e.length;
            qInfo("%s: %lld bytes kept back from the fill in %lld extents", qPrintable(fs), keptBytes,
                  qint64(keptBack.size()));
            if (releaseReserve)
                QVERIFY(keptBytes <= 4096);

            PurgeJob job;
            job.path = QFile::encodeName(dummy);
            job.purgeSlack = true;
            const PurgeOutcome outcome = PurgeOneFile(job);
            QVERIFY2(outcome.IsPurged(), qPrintable(PurgeOutcomeText(outcome)));
            QVERIFY(!QFileInfo::exists(dummy));
            ::sync();
            // Some file systems hand freed blocks back in the background.
            QTRY_VERIFY2_WITH_TIMEOUT(AvailableSpaceOf(mountPoint) >= freeBefore,
                                      qPrintable(QString::number(AvailableSpaceOf(mountPoint)) + " < "
                                                 + QString::number(freeBefore)),
                                      10000);
        }

        QVERIFY(mounted.unmount());
        loop.detach();
        const QList<qint64> found = MarkerOffsets(image, marker);
        QVERIFY(!found.contains(-1));
        if (!fill) {
            QVERIFY2(!found.isEmpty(), "the deleted content should still be on the image without a fill");
            return;
        }
        QSet<qint64> reachable;   // blocks with a marker that the fill could have had
        for (qint64 offset : found) {
            if (!Inside(offset, marker.size(), keptBack))
                reachable.insert(offset / 4096);
        }
        qInfo("%s: %lld markers left, %lld of their blocks not kept back", qPrintable(fs), qint64(found.size()),
              qint64(reachable.size()));
        QVERIFY2(reachable.size() <= 1,
                 qPrintable(QStringLiteral("%1 blocks the fill could have had still hold a marker")
                                .arg(reachable.size())));
    }

    // A volume that compresses what it stores: a fill of compressible blocks
    // wrote 32 times its free space there (each 128 KiB of spaces kept in
    // 4 KiB) and its progress ran far past the end. The fill must take about
    // the free space, the volume must be full, and the progress must end at
    // the free space.
    void compressingVolumeTakesItsFreeSpace_data()
    {
        QTest::addColumn<QString>("options");
        QTest::newRow("btrfs, compress=zstd") << "compress=zstd";
        QTest::newRow("btrfs, compress-force=zstd") << "compress-force=zstd";
    }

    void compressingVolumeTakesItsFreeSpace()
    {
        QFETCH(QString, options);
        if (::geteuid() != 0)
            QSKIP("loop mounts need root; run the tests as root to fill a compressing volume");

        QTemporaryDir scratch(QDir::tempPath() + "/quillon-fill-XXXXXX");
        QVERIFY(scratch.isValid());
        const QString image = scratch.filePath("fs.img");
        const QString mountPoint = scratch.filePath("mnt");
        QVERIFY(QDir().mkpath(mountPoint));

        using namespace purgelib::testing;
        const step_result made = make_filesystem_image("btrfs", QFile::encodeName(image).toStdString());
        if (made.unavailable)
            QSKIP(made.message.c_str());
        QVERIFY2(made.ok, made.message.c_str());
        loop_device loop;
        const step_result attached = loop.attach(QFile::encodeName(image).toStdString());
        if (attached.unavailable)
            QSKIP(("loop mounts are impossible here: " + attached.message).c_str());
        QVERIFY2(attached.ok, attached.message.c_str());
        mount_point mounted;
        const step_result mountedResult = mounted.mount(loop.path(), QFile::encodeName(mountPoint).toStdString(),
                                                        "btrfs", options.toStdString());
        if (mountedResult.unavailable
            || (!mountedResult.ok && mountedResult.message.find(std::strerror(EINVAL)) != std::string::npos))
            QSKIP(("this kernel does not mount btrfs with " + options.toStdString() + ": " + mountedResult.message)
                      .c_str());
        QVERIFY2(mountedResult.ok, mountedResult.message.c_str());

        const qint64 freeBefore = AvailableSpaceOf(mountPoint);
        QVERIFY(freeBefore >= 16 << 20);
        QString line;
        const QString dummy = FillThroughTheCommand(mountPoint, &line);
        QVERIFY(!dummy.isEmpty());
        const qint64 size = QFileInfo(dummy).size();
        qInfo("btrfs, %s: %lld bytes free, dummy file of %lld bytes; progress: %s", qPrintable(options),
              freeBefore, size, qPrintable(line));
        QVERIFY2(size <= freeBefore + freeBefore / 10 && size >= freeBefore - freeBefore / 10,
                 qPrintable(QString("%1 bytes written into %2 free").arg(size).arg(freeBefore)));
        QVERIFY(AvailableSpaceOf(mountPoint) <= 1 << 20);
        // The last line counts what the volume took, up to all of its free space.
        QCOMPARE(line, QLocale().toString(freeBefore) + " of " + QLocale().toString(freeBefore) + " bytes written");
        QVERIFY(QFile::remove(dummy));
    }
};

QTEST_MAIN(FillDiskForensicTest)
#include "FillDiskForensic_test.moc"
