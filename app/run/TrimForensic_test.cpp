// The free space of a loop-mounted ext4 image handed to its device after a
// purge: the loop device turns the trim into holes in its image file, so the
// image takes fewer blocks afterwards, and a file deleted plainly before the
// purge (its blocks free, its contents still there) leaves nothing of itself
// in the image. The report's line states the bytes handed over. Mounting and
// trimming need root; without it the test is skipped.
#include "platform/testing/ScopedMount.h"
#include "run/Run.h"
#include "run/testing/ScriptedRunHost.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kMarker = "QUILLON-TRIM-MARKER-7f3a ";

bool Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush()
        && ::fsync(file.handle()) == 0;
}

qint64 AllocatedBytes(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
}

bool ImageHolds(const QString &image, const QByteArray &needle)
{
    QFile file(image);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    // Read in overlapping pieces: the image is larger than one buffer needs to be.
    constexpr qint64 piece = 8 << 20;
    QByteArray tail;
    while (!file.atEnd()) {
        const QByteArray chunk = tail + file.read(piece);
        if (chunk.contains(needle))
            return true;
        tail = chunk.right(needle.size() - 1);
    }
    return false;
}

} // namespace

class TrimForensicTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void purgeHandsFreedSpaceToTheDevice()
    {
        if (::geteuid() != 0)
            QSKIP("trimming needs root");
        QTemporaryDir work, mountPoint;
        QString why;
        auto mount = ScopedMount::MakeExt4Image(work.path(), mountPoint.path(), 64 << 20, 4096, &why);
        if (!mount)
            QSKIP(qPrintable("no loop-mounted image: " + why));
        const QString loop = QFileInfo(mount->loopDevice()).fileName();
        QFile limit("/sys/block/" + loop + "/queue/discard_max_bytes");
        if (!limit.open(QIODevice::ReadOnly) || limit.readAll().trimmed().toULongLong() == 0)
            QSKIP("this loop device takes no discards (its image's file system cannot punch holes)");
        const QString volume = QFileInfo(mountPoint.path()).canonicalFilePath();

        const QString target = volume + "/target/";
        QVERIFY(QDir().mkpath(target));
        QVERIFY(Write(target + "a.txt", QByteArray(2 << 20, 'a')));
        // A file deleted as any program deletes: its blocks keep its
        // contents. Written after the file to purge, so that file does not
        // take its blocks.
        const QString marker = volume + "/deleted.txt";
        QVERIFY(Write(marker, kMarker.repeated(40000)));   // about 1 MiB
        QVERIFY(QFile::remove(marker));
        QVERIFY2(RunTool("sync", {"-f", volume}, &why), qPrintable(why));
        QVERIFY2(ImageHolds(mount->image(), kMarker), "the marker never reached the image");
        const qint64 before = AllocatedBytes(mount->image());

        RunRequest request;
        request.kind = RunKind::Purge;
        request.strDirpath = target;
        request.strFilespec = "*.txt";
        request.strPurgeTypeCaption = "Random bytes, once (= 1 overwrite)";
        request.storageFacts = StorageFacts();   // the running system
        ScriptedRunHost host;
        Run run(request, host);
        run.ProcessFiles();
        QVERIFY2(run.Result().intNumFilesPurged == 1, qPrintable(host.report + host.events.join('\n')));

        static const QRegularExpression line(
            "\\r\\nTrim of " + QRegularExpression::escape(volume)
            + ": ([0-9,]+) bytes of free space handed to the device for erasing\\.\\r\\n\\r\\n");
        const QRegularExpressionMatch match = line.match(host.report);
        QVERIFY2(match.hasMatch(), qPrintable(host.report));
        const qint64 handedOver = QLocale().toLongLong(match.captured(1));
        // At least the marker's and the purged file's blocks.
        QVERIFY2(handedOver >= 3 << 20, qPrintable(match.captured(1)));
        QCOMPARE(host.report.count("Trim of "), 1);
        // The record is told the same, for the volume's mount.
        QCOMPARE(host.trims.size(), 1);
        QVERIFY(host.trims.first().first != 0);
        QCOMPARE(host.trims.first().second.state, RecordedTrim::Done);
        QCOMPARE(host.trims.first().second.bytes, handedOver);

        const qint64 after = AllocatedBytes(mount->image());
        QVERIFY2(after <= before - (3 << 20), qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
        QVERIFY(!ImageHolds(mount->image(), kMarker));
    }
};

QTEST_GUILESS_MAIN(TrimForensicTest)
#include "TrimForensic_test.moc"
