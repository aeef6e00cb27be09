// quillon --purge --fill-free-space on a loop-mounted btrfs image: btrfs
// writes the passes to new blocks, so after a plain purge every picture is
// still in the raw image (the test can fail: it looks), and the report says
// that filling the free space reaches them; with --fill-free-space the dummy
// file is written and deleted, its lines in the report, and none of the
// pictures is left in the image. The loop device is kept from taking
// discards, so what the trim would hand to the device does not hide what the
// fill does. Mounting needs root; without it the test is skipped.
#include "cli/testing/QuillonProcess.h"
#include "platform/testing/ScopedMount.h"
#include "platform/testing/TestPictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

constexpr int kPictures = 12;

} // namespace

class FillFreeSpaceTest : public QObject {
    Q_OBJECT
private slots:
    void fillReachesWhatThePurgeLeft_data()
    {
        QTest::addColumn<bool>("fill");
        QTest::newRow("purged only") << false;
        QTest::newRow("purged, then the free space filled") << true;
    }
    void fillReachesWhatThePurgeLeft()
    {
        QFETCH(bool, fill);
        QTemporaryDir work, mountPoint;
        QString why;
        auto mount = ScopedMount::MakeBtrfsImage(work.path(), mountPoint.path(), 128 << 20, &why);
        if (!mount)
            QSKIP(qPrintable("no loop-mounted image: " + why));
        QVERIFY(mount->TakeNoDiscards());

        const QString volume = QFileInfo(mountPoint.path()).canonicalFilePath();
        const QString target = volume + "/pictures/";
        QVERIFY(QDir().mkpath(target));
        QVERIFY(WriteTestPictures(target, kPictures));
        QVERIFY2(RunTool("sync", {"-f", volume}, &why), qPrintable(why));
        QCOMPARE(TestPicturesIn(mount->image(), kPictures), kPictures);

        QStringList arguments{"--purge", "--yes", "--spec", "*.jpg"};
        if (fill)
            arguments << "--fill-free-space";
        const QuillonOutcome outcome = RunQuillon(arguments << target);
        QVERIFY2(outcome.status == 0, qPrintable(outcome.out + outcome.err));
        for (int n = 0; n < kPictures; ++n)
            QVERIFY(outcome.out.contains(QStringLiteral("p%1.jpg (65,536 bytes) purged.").arg(n)));
        QVERIFY2(RunTool("sync", {"-f", volume}, &why), qPrintable(why));

        const QString note = "Note on " + volume + ": Filling the volume's free space now overwrites";
        QCOMPARE(outcome.out.contains(note), !fill);
        QVERIFY(!outcome.out.contains("Trim of "));
        if (fill) {
            // The dummy file's own line, after the purge's summary.
            QVERIFY2(outcome.out.contains(volume + "/\ndummy1 ("), qPrintable(outcome.out));
            QVERIFY2(outcome.out.contains(QRegularExpression("\\ndummy1 \\([0-9,]+ bytes\\) deleted: it held only "
                                                             "the fill's own blocks")),
                     qPrintable(outcome.out));
            QVERIFY(!QFileInfo::exists(volume + "/dummy1"));
            QVERIFY2(outcome.err.contains("A dummy file named \"" + volume + "/dummy1\" is being written"),
                     qPrintable(outcome.err));
            QCOMPARE(TestPicturesIn(mount->image(), kPictures), 0);
        } else {
            QCOMPARE(TestPicturesIn(mount->image(), kPictures), kPictures);
        }
    }
};

QTEST_GUILESS_MAIN(FillFreeSpaceTest)
#include "FillFreeSpace_test.moc"
