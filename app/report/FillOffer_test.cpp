// The report window's offer after a purge on a copy-on-write volume, on a
// loop-mounted btrfs image: the purge of twelve pictures leaves every one of
// them in the raw image; answered yes, the volume's free space is filled
// (the dummy file written as Fill disk writes it) and the dummy file deleted,
// its lines following the purge's in the report, and none of the pictures is
// left; answered no, nothing more happens. The loop device takes no
// discards here, so the trim does not hide what the fill does. Needs root.
#include "filldisk/DummyFile.h"
#include "filldisk/DummyRemoval.h"
#include "platform/NameBytes.h"
#include "platform/testing/ScopedMount.h"
#include "platform/testing/TestPictures.h"
#include "report/StartPurge.h"
#include "run/StorageNotes.h"
#include "report/frmPurgeConfirmation.h"
#include "report/frmReport.h"
#include "run/testing/FakeRunSetup.h"
#include "ui/testing/ScriptedUser.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kPictures = 12;

} // namespace

class FillOfferTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void offerAfterAPurgeOnCopyOnWrite_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("answered no") << false;
        QTest::newRow("answered yes") << true;
    }
    void offerAfterAPurgeOnCopyOnWrite()
    {
        QFETCH(bool, yes);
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

        FakeRunSetup setup;
        setup.storageFacts = StorageFacts();   // the running system
        QWidget mainWindow;
        mainWindow.setGeometry(100, 80, 600, 400);
        frmReport report(setup, &mainWindow);
        ResetPurgeDialogs();

        QStringList filled;
        const auto fill = [&](const QString &drive) {
            filled.append(drive);
            const QString path = drive + "/dummy1";
            DummyFileProgress progress;
            const DummyFileOutcome outcome = WriteDummyBlocks(QFile::encodeName(path), &progress);
            if (!outcome.created)
                return QString();
            return DummyRemovalReport(path, RemoveDummyFile(QFile::encodeName(path)), QLocale());
        };

        ScriptedUser user;
        user.onModal("frmPurgeConfirmation", [](QDialog *d) { ScriptedUser::click(d, "cmdDoPurge"); });
        user.expectMessage(FillOfferQuestion(volume), "Purge files", MsgIcon::Question, MsgButtons::YesNo,
                           yes ? MsgAnswer::Yes : MsgAnswer::No)
            .withDefault(MsgAnswer::No);
        PurgeFilesCommand(report, setup, RunStart{target, "*.jpg", {}, &mainWindow, nullptr, {}, {}, fill});
        QVERIFY(user.verify());

        const QString text = report.ReportText();
        for (int n = 0; n < kPictures; ++n)
            QVERIFY2(text.contains(QStringLiteral("p%1.jpg (65,536 bytes) purged.").arg(n)), qPrintable(text));
        QVERIFY2(text.contains("Note on " + volume + ": Filling the volume's free space now"), qPrintable(text));
        QVERIFY2(RunTool("sync", {"-f", volume}, &why), qPrintable(why));
        if (yes) {
            QCOMPARE(filled, QStringList{volume});
            // After the purge's own lines and summary, the dummy file's.
            const qsizetype pictures = text.indexOf("p11.jpg (");
            const qsizetype dummy = text.indexOf(volume + "/\r\ndummy1 (");
            QVERIFY2(pictures >= 0 && dummy > pictures, qPrintable(text));
            QVERIFY2(text.indexOf(" bytes) deleted: it held only the fill's own blocks", dummy) > dummy,
                     qPrintable(text));
            QVERIFY(!QFileInfo::exists(volume + "/dummy1"));
            QCOMPARE(TestPicturesIn(mount->image(), kPictures), 0);
        } else {
            QVERIFY(filled.isEmpty());
            QVERIFY(!text.contains("dummy1"));
            QCOMPARE(TestPicturesIn(mount->image(), kPictures), kPictures);
        }
        report.hide();
    }
};

QTEST_MAIN(FillOfferTest)
#include "FillOffer_test.moc"
