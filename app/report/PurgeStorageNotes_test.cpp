// "Purge files" on real volumes, through the confirmation window and the
// report window: on a btrfs image both tell that the file system copies on
// write, in a No_COW folder of it and on an ext4 image they do not. The
// question itself stays as it is, and the purge goes ahead either way. A
// btrfs volume mounted at a folder whose name is not UTF-8, or holds a
// character the mount table escapes, is told of like any other.
// Mounting needs root; without it the test says so and is skipped.
#include "platform/NameBytes.h"
#include "platform/StorageSentences.h"
#include "platform/testing/ScopedMount.h"
#include "report/StartPurge.h"
#include "run/StorageNotes.h"
#include "report/frmPurgeConfirmation.h"
#include "report/frmReport.h"
#include "run/testing/FakeRunSetup.h"
#include "ui/testing/ScriptedUser.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kCopyOnWrite = QStringLiteral(
    "The file system (btrfs) writes every change to new blocks, so the old contents of a file stay on the disk "
    "until the file system reuses their space.");

bool MakeFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("secret contents") == 15;
}

// By its bytes: a name that is not UTF-8 does not survive QFile.
bool MakeFileAt(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, "secret contents", 15) == 15;
    return ::close(fd) == 0 && written;
}

// A second mount of a volume, taken down again however the test ends.
struct SecondMount {
    QByteArray target;
    bool mounted = false;
    ~SecondMount()
    {
        if (mounted)
            ::umount2(target.constData(), MNT_DETACH);
        ::rmdir(target.constData());
    }
};

} // namespace

class PurgeStorageNotesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void confirmationAndReportTellOfCopyOnWrite_data()
    {
        QTest::addColumn<QString>("fileSystem");
        QTest::addColumn<bool>("noCow");
        QTest::addColumn<bool>("told");
        QTest::newRow("btrfs") << "btrfs" << false << true;
        QTest::newRow("btrfs, No_COW folder") << "btrfs" << true << false;
        QTest::newRow("ext4") << "ext4" << false << false;
    }
    void confirmationAndReportTellOfCopyOnWrite()
    {
        QFETCH(QString, fileSystem);
        QFETCH(bool, noCow);
        QFETCH(bool, told);

        QTemporaryDir work, mountPoint;
        QString why;
        auto mount = fileSystem == "btrfs"
            ? ScopedMount::MakeBtrfsImage(work.path(), mountPoint.path(), 128 << 20, &why)
            : ScopedMount::MakeExt4Image(work.path(), mountPoint.path(), 16 << 20, 4096, &why);
        if (!mount)
            QSKIP(qPrintable("no loop-mounted image: " + why));
        const QString volume = QFileInfo(mountPoint.path()).canonicalFilePath();
        const QString target = volume + "/target/";
        QVERIFY(QDir().mkpath(target));
        if (noCow)
            QVERIFY2(RunTool("chattr", {"+C", target}, &why), qPrintable(why));
        QVERIFY(QDir().mkpath(target + "sub"));
        if (noCow)
            QVERIFY2(RunTool("chattr", {"+C", target + "sub"}, &why), qPrintable(why));
        for (const char *name : {"a.txt", "b.txt", "sub/c.txt"})
            QVERIFY(MakeFile(target + name));

        FakeRunSetup setup;
        setup.subdirectories = true;
        setup.storageFacts = StorageFacts();   // the running system
        QWidget mainWindow;
        mainWindow.setGeometry(100, 80, 600, 400);
        frmReport report(setup, &mainWindow);
        ResetPurgeDialogs();

        ScriptedUser user;
        user.onModal("frmPurgeConfirmation", [&](QDialog *d) {
            auto *w = static_cast<frmPurgeConfirmation *>(d);
            QCOMPARE(w->lblMessage->text(),
                     "Are you sure that you want to purge\r\nthe 2 files " + target
                         + "*.txt\r\nand all files of the form \"*.txt\" in all subfolders?\r\n"
                           "(This will permanently destroy all data in these files.)");
            QCOMPARE(w->lblStorageNotes->text().contains(kCopyOnWrite), told);
            QCOMPARE(w->lblStorageNotes->isVisible(), !w->strStorageNotes.isEmpty());
            QVERIFY(w->cmdDoPurge->isEnabled());
            ScriptedUser::click(d, "cmdDoPurge");
        });
        PurgeFilesCommand(report, setup, RunStart{target, "*.txt", {}, &mainWindow, nullptr, {}, {}});
        QVERIFY(user.verify());
        QCOMPARE(user.modalCount("frmPurgeConfirmation"), 1);

        QCOMPARE(report.LastResult().intNumFilesPurged, qint64(3));
        const QString text = report.ReportText();
        const QString note = "Note on " + volume + ": " + kCopyOnWrite + "\r\n";
        QCOMPARE(text.count(note), told ? 1 : 0);
        QVERIFY(!text.contains(kCopyOnWrite) || told);
        if (told)   // before the first file of the volume, after its folder's header
            QVERIFY2(text.contains(target + "\r\n" + note + "a.txt ("), qPrintable(text));
        report.hide();
    }

    void toldAtAMountPointOfAnyName_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown");   // the volume in the note
        QTest::newRow("not UTF-8") << QByteArray("vol\xE9") << "vol\\xE9";
        QTest::newRow("a space and a tab") << QByteArray("my vol\tB") << "my vol\\011B";
    }
    void toldAtAMountPointOfAnyName()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);

        QTemporaryDir work, mountPoint;
        QString why;
        auto mount = ScopedMount::MakeBtrfsImage(work.path(), mountPoint.path(), 128 << 20, &why);
        if (!mount)
            QSKIP(qPrintable("no loop-mounted image: " + why));
        // The same volume once more, at the odd name.
        const QByteArray base = QFile::encodeName(QFileInfo(work.path()).canonicalFilePath());
        SecondMount odd{base + '/' + name};
        QVERIFY(::mkdir(odd.target.constData(), 0700) == 0);
        QVERIFY2(::mount(QFile::encodeName(mount->loopDevice()).constData(), odd.target.constData(), "btrfs", 0,
                         nullptr) == 0,
                 qPrintable(qt_error_string(errno)));
        odd.mounted = true;
        const QByteArray target = odd.target + "/target/";
        QVERIFY(::mkdir(target.constData(), 0700) == 0);
        for (const char *file : {"a.txt", "b.txt"})
            QVERIFY(MakeFileAt(target + file));

        // The confirmation's paragraphs for this folder, as the window asks.
        StorageFacts running;
        QCOMPARE(PurgeTargetNotes(NameText(target), "*.txt", false, running), QStringList{kCopyOnWrite});
        QCOMPARE(PurgeTargetNotes(NameText(target), "a.txt", false, running), QStringList{kCopyOnWrite});

        FakeRunSetup setup;
        setup.storageFacts = running;
        QWidget mainWindow;
        frmReport report(setup, &mainWindow);
        ResetPurgeDialogs();
        ScriptedUser user;
        user.onModal("frmPurgeConfirmation", [&](QDialog *d) {
            auto *w = static_cast<frmPurgeConfirmation *>(d);
            QVERIFY(w->lblStorageNotes->text().contains(kCopyOnWrite));
            ScriptedUser::click(d, "cmdDoPurge");
        });
        PurgeFilesCommand(report, setup, RunStart{NameText(target), "*.txt", {}, &mainWindow, nullptr, {}, {}});
        QVERIFY(user.verify());
        QCOMPARE(user.modalCount("frmPurgeConfirmation"), 1);

        QCOMPARE(report.LastResult().intNumFilesPurged, qint64(2));
        const QString text = report.ReportText();
        const QString note = "Note on " + QFile::decodeName(base) + '/' + shown + ": " + kCopyOnWrite + "\r\n";
        QVERIFY2(text.count(note) == 1, qPrintable(text));
        QVERIFY2(text.contains(note + "a.txt ("), qPrintable(text));
        for (const char *file : {"a.txt", "b.txt"})
            QVERIFY(::access((target + file).constData(), F_OK) != 0);
        report.hide();
    }
};

QTEST_MAIN(PurgeStorageNotesTest)
#include "PurgeStorageNotes_test.moc"
