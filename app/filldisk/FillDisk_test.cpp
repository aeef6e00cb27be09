// Fill disk from the first question to the closing message, headless, with
// every message scripted. The volumes are folders of a temporary tree that a
// stand-in system calls volumes, with whatever type and free space a case
// needs, so the thresholds are tried without filling a disk; the write is a
// stand-in too (the real one has its own tests and the forensic test).
#include "filldisk/FillDisk.h"
#include "filldisk/frmFillDisk.h"
#include "filldisk/frmSpecifyDrive.h"
#include "ui/Seams.h"
#include "ui/testing/LeftWindows.h"
#include "ui/testing/ScriptedUser.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <semaphore>

namespace {

// The expected texts are spelled out here and not taken from FillDiskTexts, so a changed word or
// line break there makes a test fail.
const QString kTitle = "Fill disk";
const QString kQuestion = "Do you wish to fill a disk with a dummy file\r\n"
                          "(e.g., in preparation for purging all data on the disk)?";
// Stands in the folder row when no folder is chosen; the tests pair it with an empty dirpath.
const QString kNotSpecified = "(not specified)";

// Adds the slash itself, which fits because the fake volumes' paths do not end in one.
QString Closing(const QString &drive)
{
    return "To purge the whole disk specify the folder as " + drive + "/\r\n"
           "specify all files ('*.*') and set Subfolders to 'Yes' if there are any.";
}

// The estimate is fixed at 48 seconds, so estimate may be true only for free space that rounds to
// it, such as the 50,000,000 bytes used below (50000000 / 1048576 = 47.7).
QString Confirmation(const QString &drive, const QString &freeText, bool estimate)
{
    QString text = "Drive " + drive + " has " + freeText + " bytes free.\r\n"
                   "A dummy file will now be written to fill this space.\r\n";
    if (estimate)
        text += "Assuming a hard disk write speed of 1 MB/sec\r\n"
                "this will take about 48 seconds.\r\n"
                "The time required will be greater for a disk in a ZIPdrive.\r\n";
    return text + "This operation cannot be interrupted.\r\nDo you wish to proceed?";
}

// Two volumes, volA (the home folder's) and volB, as folders of a temporary tree.
struct FakeVolumes {
    // Has to stay the first member: members are initialised in the order they are declared, and
    // volA, volB and home are built from its path. Its destructor removes the whole tree, with any
    // dummy files written there.
    QTemporaryDir root;
    QString volA = root.filePath("volA");
    QString volB = root.filePath("volB");
    QString home = volA + "/home/ann";
    // These maps hold exceptions only. A drive without an entry counts as type 2 (fixed) with
    // 1,048,576 bytes free, and a path without an entry can be read and written.
    QMap<QString, int> types;
    QMap<QString, qint64> freeSpace;
    QMap<QString, int> readErrors;
    QMap<QString, int> writeErrors;
    QString coveredBy;             // volA's mount point lies on this volume instead
    QStringList notes;
    // The stand-in write: what it was given, and what it does.
    QStringList written;
    qint64 fillBytes = 4096;
    int fillError = 0;
    // Called after the dummy file is created and before its bytes are written, which lets a test
    // hold the fill in the middle.
    std::function<void(DummyFileProgress *)> duringWrite;
    // The free space the volumes report while a write runs, when set (>= 0):
    // read from the window's thread while the write's thread changes it.
    std::atomic<qint64> freeDuringWrite{-1};

    // Creating home also creates volA, its parent folder.
    FakeVolumes()
    {
        QDir().mkpath(volB);
        QDir().mkpath(home);
    }

    // Compares path text only; the path need not exist. The "/" in the prefix test keeps a sibling
    // such as "volA2" from counting as part of volA. An empty result means that the path lies on
    // neither volume.
    QString DriveOf(const QString &path) const
    {
        // Only the mount point itself changes its volume here; paths below it, the home folder
        // among them, still belong to volA.
        if (path == volA && !coveredBy.isEmpty())
            return coveredBy;
        for (const QString &v : {volA, volB}) {
            if (path == v || path.startsWith(v + "/"))
                return v;
        }
        return QString();
    }

    // The lambdas hold this pointer and read the members when called. A test may therefore change
    // a volume after handing the system over, but the FakeVolumes object must outlive the FillDisk
    // that uses it, so it is declared first in the tests.
    FillDiskSystem System()
    {
        FillDiskSystem s;
        s.listVolumes = [this] {
            return QList<VolumeInfo>{{volA, "ext4", "/dev/sda1"}, {volB, "vfat", "/dev/sdb1"}};
        };
        s.firstFixedDrive = [this] { return volA; };
        s.driveOfPath = [this](const QString &p) { return DriveOf(p); };
        s.driveTypeOf = [this](const QString &d) { return types.value(d, 2); };
        // A value set in freeDuringWrite replaces the free space of both volumes. At the initial
        // -1 the map decides, with 1 << 20 = 1,048,576 bytes as the default; this is the
        // "1,048,576" that many confirmations below expect.
        s.availableSpaceOf = [this](const QString &d) {
            const qint64 during = freeDuringWrite.load();
            return during >= 0 ? during : freeSpace.value(d, 1 << 20);
        };
        s.homeFolder = [this] { return home; };
        s.readError = [this](const QString &f) { return readErrors.value(f, 0); };
        s.writeError = [this](const QString &f) { return writeErrors.value(f, 0); };
        s.storageNotes = [this](const QString &) { return notes; };
        // Not faked: it inspects the files that a test really puts into the temporary folders.
        s.earlierDummyFiles = EarlierDummyFiles;
        s.writeDummyBlocks = [this](const QString &path, DummyFileProgress *progress) {
            written << path;
            DummyFileOutcome outcome;
            QFile file(path);
            // NewOnly makes the open fail when the name is taken, so a wrongly chosen name cannot
            // overwrite an earlier file. Any failure to open is reported as EEXIST, and created is
            // not set.
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                outcome.error = EEXIST;
                return outcome;
            }
            outcome.created = true;
            // The hook comes before the bytes and before the final progress value, so what it
            // stores in progress is what the window can see while the write is held.
            if (duringWrite)
                duringWrite(progress);
            file.write(QByteArray(fillBytes, ' '));
            outcome.bytesWritten = fillBytes;
            // The error is reported after the file has been created and filled, which imitates a
            // write that fails part of the way and leaves its data behind.
            outcome.error = fillError;
            progress->bytesWritten = fillBytes;
            return outcome;
        };
        return s;
    }
};

// Leaves the window, the frames and the command button at their defaults; only the test of the
// fill window sets them.
FillDiskHost Host(const QString &row, const QString &dirpath = QString())
{
    FillDiskHost host;
    host.strFolderRow = row;
    host.strDirpath = dirpath;
    return host;
}

// Accepts whatever drive the dialog has preselected. A test therefore chooses its volume through
// the folder row and dirpath it gives to Host.
void AcceptDrive(ScriptedUser &user)
{
    user.onModal("frmSpecifyDrive", [](QDialog *d) { ScriptedUser::click(d, "cmdAccept"); });
}

// Lists files directly in the folder, not subfolders. For volA this leaves out home, and with it a
// dummy file written there.
QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

} // namespace

// The test slots set up their own FakeVolumes and FillDisk, script the answers, and only then call
// Command. That order matters because Command runs the whole sequence, dialogs included, before it
// returns. What was shown, written and left on disk is checked afterwards.
class FillDiskTest : public QObject {
    Q_OBJECT

private slots:
    // The byte counts in the expected texts have commas; without a fixed locale they would depend
    // on the machine that runs the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Runs after every data row, so a window left open is blamed on the case that left it.
    void cleanup() { VerifyNoWindowLeftOpen(); }

    // Covers both sides of each threshold: 0, 1023 and 1024 for whether anything is written,
    // 49,999,999 and 50,000,000 for the time estimate. The closing text is expected after a
    // refusal for lack of space as well as after a fill, but not when the user answers No or
    // Cancel.
    void freeSpaceDecidesWhatHappens_data()
    {
        QTest::addColumn<qint64>("freeSpace");
        QTest::addColumn<QString>("freeText");
        QTest::addColumn<QString>("message");   // the information message, when nothing is asked
        QTest::addColumn<int>("answer");        // to the confirmation
        QTest::addColumn<bool>("estimate");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("closing");

        const QString none = "has no free space, so no dummy file will be written.";
        const QString little = "has less than 1024 bytes free, so no dummy file will be written.";
        const int yes = int(MsgAnswer::Yes), no = int(MsgAnswer::No), cancel = int(MsgAnswer::Cancel);
        // An answer of -1 is a filler: with a message set, no confirmation is expected and the
        // value is not used.
        QTest::newRow("0") << qint64(0) << "" << none << -1 << false << false << true;
        QTest::newRow("1023") << qint64(1023) << "" << little << -1 << false << false << true;
        // A negative result stands for a failed query. It gets the "less than 1024" text, since
        // only an exact 0 is reported as no free space.
        QTest::newRow("failed query -3") << qint64(-3) << "" << little << -1 << false << false << true;
        // 1024 is the first size that is offered for filling.
        QTest::newRow("1024, Yes") << qint64(1024) << "1,024" << "" << yes << false << true << true;
        QTest::newRow("1024, No") << qint64(1024) << "1,024" << "" << no << false << false << false;
        QTest::newRow("49,999,999, Yes") << qint64(49999999) << "49,999,999" << "" << yes << false << true << true;
        QTest::newRow("50,000,000, Cancel") << qint64(50000000) << "50,000,000" << "" << cancel << true << false
                                            << false;
        QTest::newRow("50,000,000, Yes") << qint64(50000000) << "50,000,000" << "" << yes << true << true << true;
    }

    // Exactly one of two messages follows the drive dialog: the information that nothing will be
    // written, or the confirmation. For the confirmation the default button is checked too; it
    // must be Cancel.
    void freeSpaceDecidesWhatHappens()
    {
        QFETCH(qint64, freeSpace);
        QFETCH(QString, freeText);
        QFETCH(QString, message);
        QFETCH(int, answer);
        QFETCH(bool, estimate);
        QFETCH(bool, written);
        QFETCH(bool, closing);

        FakeVolumes volumes;
        volumes.freeSpace[volumes.volB] = freeSpace;
        QWidget parent;
        FillDisk fill(&parent, volumes.System());
        ScriptedUser user;
        user.expectMessage(kQuestion, kTitle, MsgIcon::None, MsgButtons::YesNo, MsgAnswer::Yes);
        AcceptDrive(user);
        if (!message.isEmpty())
            user.expectMessage("Drive " + volumes.volB + " " + message, kTitle, MsgIcon::Information,
                               MsgButtons::OK, MsgAnswer::OK);
        else
            user.expectMessage(Confirmation(volumes.volB, freeText, estimate), kTitle, MsgIcon::None,
                               MsgButtons::YesNoCancel, MsgAnswer(answer))
                .withDefault(MsgAnswer::Cancel);
        if (closing)
            user.expectMessage(Closing(volumes.volB), kTitle, MsgIcon::None, MsgButtons::OK, MsgAnswer::OK);

        fill.Command(Host(volumes.volB + "/", volumes.volB + "/"));

        QVERIFY(user.verify());
        // Two separate checks: written holds the paths the write was called with, Entries what
        // really lies on the volume. Either could be wrong without the other.
        QCOMPARE(volumes.written, written ? QStringList{volumes.volB + "/dummy1"} : QStringList());
        QCOMPARE(Entries(volumes.volB), written ? QStringList{"dummy1"} : QStringList());
    }

    // Only types 1 and 2 may be filled. A failed query (-1) is refused like an unknown type, so a
    // drive that cannot be judged is not written to.
    void onlyFixedAndRemovableDisksAreFilled_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("refused");
        QTest::newRow("query failed (-1)") << -1 << true;
        QTest::newRow("unknown (0)") << 0 << true;
        QTest::newRow("removable (1)") << 1 << false;
        QTest::newRow("fixed (2)") << 2 << false;
        QTest::newRow("network (3)") << 3 << true;
        QTest::newRow("optical (4)") << 4 << true;
        QTest::newRow("RAM (5)") << 5 << true;
    }

    void onlyFixedAndRemovableDisksAreFilled()
    {
        QFETCH(int, type);
        QFETCH(bool, refused);
        FakeVolumes volumes;
        volumes.types[volumes.volB] = type;
        volumes.freeSpace[volumes.volB] = 4096;
        // Records whether the free space was queried. A refused drive must be turned away before
        // that step.
        bool asked = false;
        FillDiskSystem system = volumes.System();
        // Replaces the query of FakeVolumes in this copy of the system, so it must be set before
        // the copy goes to FillDisk.
        system.availableSpaceOf = [&](const QString &) {
            asked = true;
            return qint64(4096);
        };
        QWidget parent;
        FillDisk fill(&parent, system);
        ScriptedUser user;
        user.expectMessage(kQuestion, kTitle, MsgIcon::None, MsgButtons::YesNo, MsgAnswer::Yes);
        AcceptDrive(user);
        // A refusal by type ends with the warning alone; unlike a refusal for lack of space, no
        // closing text is expected after it.
        if (refused) {
            user.expectMessage("The disk in Drive " + volumes.volB + " is not a fixed or removable disk.", kTitle,
                               MsgIcon::Warning, MsgButtons::OK, MsgAnswer::OK);
        } else {
            user.expectMessage(Confirmation(volumes.volB, "4,096", false), kTitle, MsgIcon::None,
                               MsgButtons::YesNoCancel, MsgAnswer::Yes);
            user.expectMessage(Closing(volumes.volB), kTitle, MsgIcon::None, MsgButtons::OK, MsgAnswer::OK);
        }
        // The folder x is never created. The row only has to lead to volB, and the dummy file is
        // then expected in the top folder of the volume.
        fill.Command(Host(volumes.volB + "/x/", volumes.volB + "/x/"));
        QVERIFY(user.verify());
        QCOMPARE(asked, !refused);
        QCOMPARE(Entries(volumes.volB).isEmpty(), refused);
    }

    // Three ways out before any drive is accepted. None may bring up a further message or start a
    // write.
    void endsSilentlyWithoutYesOrAccept_data()
    {
        QTest::addColumn<int>("firstAnswer");
        QTest::addColumn<QString>("dialogButton");   // empty: closed by its frame
        QTest::newRow("No to the first question") << int(MsgAnswer::No) << "";
        QTest::newRow("Cancel in the drive dialog") << int(MsgAnswer::Yes) << "cmdCancel";
        QTest::newRow("drive dialog closed") << int(MsgAnswer::Yes) << "";
    }

    void endsSilentlyWithoutYesOrAccept()
    {
        QFETCH(int, firstAnswer);
        QFETCH(QString, dialogButton);
        FakeVolumes volumes;
        QWidget parent;
        FillDisk fill(&parent, volumes.System());
        ScriptedUser user;
        user.expectMessage(kQuestion, kTitle, MsgIcon::None, MsgButtons::YesNo, MsgAnswer(firstAnswer));
        // Registered for the No row as well, where the dialog must not appear; the modalCount
        // check below expects 0 there and 1 in the other rows.
        user.onModal("frmSpecifyDrive", [&](QDialog *d) {
            if (dialogButton.isEmpty())
                d->close();
            else
                ScriptedUser::click(d, dialogButton);
        });
        fill.Command(Host(kNotSpecified));
        QVERIFY(user.verify());
        QCOMPARE(user.modalCount("frmSpecifyDrive"), firstAnswer == int(MsgAnswer::Yes) ? 1 : 0);
        QVERIFY(volumes.written.isEmpty());
    }

    // The drive of the chosen folder is preselected when it is a listed one. Otherwise volA is
    // expected, which here is both the first fixed drive and the drive of the home folder.
    void preselectsTheDriveOfTheFolderRow_data()
    {
        QTest::addColumn<QString>("row");       // "A/..." and "B/..." stand for the volumes' folders
        QTest::addColumn<QString>("dirpath");
        QTest::addColumn<QString>("expected");
        QTest::newRow("folder on the other volume") << "B/sub/" << "B/sub/" << "B";
        QTest::newRow("folder on the home volume") << "A/x/" << "A/x/" << "A";
        QTest::newRow("not specified") << kNotSpecified << "" << "A";
        // A shortened row names no volume, so the drive has to come from dirpath.
        QTest::newRow("row shortened, folder on B") << "/…/deep/" << "B/a/b/deep/" << "B";
        QTest::newRow("folder on no volume listed") << "/elsewhere/" << "/elsewhere/" << "A";
    }

    void preselectsTheDriveOfTheFolderRow()
    {
        QFETCH(QString, row);
        QFETCH(QString, dirpath);
        QFETCH(QString, expected);
        FakeVolumes volumes;
        // Replaces only the leading letter: "B/sub/" becomes the path of volB plus "/sub/". Texts
        // such as "/elsewhere/" and "(not specified)" pass through unchanged.
        auto resolve = [&](QString text) {
            if (text.startsWith("A/"))
                return volumes.volA + text.mid(1);
            if (text.startsWith("B/"))
                return volumes.volB + text.mid(1);
            return text;
        };
        QWidget parent;
        FillDisk fill(&parent, volumes.System());
        // Whatever was chosen last time is replaced.
        fill.SpecifyDrive()->LoadDrives();
        // Selects the drive that is not expected, so the test fails if Command leaves the earlier
        // choice in place.
        fill.SpecifyDrive()->SelectDrive(expected == "A" ? volumes.volB : volumes.volA);

        ScriptedUser user;
        user.expectMessage(kQuestion, kTitle, MsgIcon::None, MsgButtons::YesNo, MsgAnswer::Yes);
        QString preselected;
        // Reads the selection while the dialog is open, then cancels, so the case ends without a
        // confirmation or a write.
        user.onModal("frmSpecifyDrive", [&](QDialog *d) {
            preselected = static_cast<frmSpecifyDrive *>(d)->SelectedDrive();
            ScriptedUser::click(d, "cmdCancel");
        });
        fill.Command(Host(resolve(row), resolve(dirpath)));
        QVERIFY(user.verify());
        QCOMPARE(preselected, expected == "A" ? volumes.volA : volumes.volB);
    }

    void driveDialogTriesTheChosenDrive_data()
    {
        QTest::addColumn<int>("readError");
        QTest::newRow("readable") << 0;
        QTest::newRow("no medium") << ENOMEDIUM;
    }

    // Choosing a drive in the list makes the dialog try to read it. If that works, the choice
    // stands and the focus moves to Accept. If not, the system's error text is shown, the
    // selection returns to volA, and Cancel keeps the focus.
    void driveDialogTriesTheChosenDrive()
    {
        QFETCH(int, readError);
        FakeVolumes volumes;
        volumes.readErrors[volumes.volB] = readError;
        QWidget parent;
        FillDisk fill(&parent, volumes.System());
        ScriptedUser user;
        user.expectMessage(kQuestion, kTitle, MsgIcon::None, MsgButtons::YesNo, MsgAnswer::Yes);
        if (readError != 0)
            user.expectMessage(QString::fromLocal8Bit(strerror(readError)), "Error", MsgIcon::Warning,
                               MsgButtons::OK, MsgAnswer::OK);
        QString selected;
        QString focus;
        user.onModal("frmSpecifyDrive", [&](QDialog *d) {
            auto *dialog = static_cast<frmSpecifyDrive *>(d);
            QCOMPARE(dialog->windowTitle(), QString("Specify disk drive"));
            QCOMPARE(dialog->palette().color(QPalette::Window), QColor(128, 0, 0));
            QCOMPARE(dialog->height(), TwipsToPixelsY(1500));
            // Before a drive is chosen from the list, the focus must be on Cancel.
            QCOMPARE(dialog->focusWidget(), dialog->cmdCancel);
            const int index = dialog->Drive->findData(volumes.volB);
            dialog->Drive->setCurrentIndex(index);
            // QComboBox sends activated only for a choice made by the user, not for
            // setCurrentIndex, so the signal is sent by hand to set off the read attempt.
            emit dialog->Drive->activated(index);
            selected = dialog->SelectedDrive();
            // focusWidget() can be null; an empty name then makes the comparison below fail
            // instead of crashing the test.
            focus = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
            ScriptedUser::click(d, "cmdCancel");
        });
        fill.Command(Host(kNotSpecified));
        QVERIFY(user.verify());
        QCOMPARE(selected, readError == 0 ? volumes.volB : volumes.volA);
        QCOMPARE(focus, readError == 0 ? QString("cmdAccept") : QString("cmdCancel"));
    }

    // The mount point comes first, and the home folder is the fallback when it lies on the same
    // volume. When neither can take the file, the message has to name the reason.
    void dummyFileGoesWhereTheUserMayWrite_data()
    {
        QTest::addColumn<int>("volumeError");   // of the mount point
        QTest::addColumn<int>("homeError");
        QTest::addColumn<bool>("covered");
        QTest::addColumn<QString>("expected");  // the folder ("volA", "home") or the reason it is refused

        QTest::newRow("mount point writable") << 0 << 0 << false << "volA";
        // EACCES on the mount point alone does not end the fill; the file is expected in the home
        // folder instead.
        QTest::newRow("only the home folder") << EACCES << 0 << false << "home";
        QTest::newRow("read-only volume") << EROFS << EROFS << false << "Read-only file system";
        QTest::newRow("neither") << EACCES << EACCES << false << "Permission denied";
        // The mount point reports no write error here, yet it must not be used, because its path
        // now leads to volB. The home folder fails with EACCES, but the message must name the
        // covering volume and not that error.
        QTest::newRow("another volume mounted over it") << 0 << EACCES << true
                                                         << "another volume is mounted over it";
    }

    // Uses volA throughout, since only that volume holds the home folder. The unspecified row
    // makes it the preselected drive.
    void dummyFileGoesWhereTheUserMayWrite()
    {
        QFETCH(int, volumeError);
        QFETCH(int, homeError);
        QFETCH(bool, covered);
        QFETCH(QString, expected);
        FakeVolumes volumes;
        volumes.writeErrors[volumes.volA] = volumeError;
        volumes.writeErrors[volumes.home] = homeError;
        if (covered)
            volumes.coveredBy = volumes.volB;
        QWidget parent;
        FillDisk fill(&parent, volumes.System());
        ScriptedUser user;
        user.expectMessage(kQuestion, kTitle, MsgIcon::None, MsgButtons::YesNo, MsgAnswer::Yes);
        AcceptDrive(user);
        const bool writes = expected == "volA" || expected == "home";
        if (writes)
            user.expectMessage(Confirmation(volumes.volA, "1,048,576", false), kTitle, MsgIcon::None,
                               MsgButtons::YesNoCancel, MsgAnswer::Yes);
        else
            user.expectMessage("Drive " + volumes.volA + " cannot be written to (" + expected
                                   + "), so no dummy file will be written.",
                               kTitle, MsgIcon::Warning, MsgButtons::OK, MsgAnswer::OK);
        // Expected in every row, so the closing text also follows a refusal because no folder can
        // be written to.
        user.expectMessage(Closing(volumes.volA), kTitle, MsgIcon::None, MsgButtons::OK, MsgAnswer::OK);

        fill.Command(Host(kNotSpecified));
        QVERIFY(user.verify());
        const QString folder = expected == "home" ? volumes.home : volumes.volA;
        QCOMPARE(volumes.written, writes ? QStringList{folder + "/dummy1"} : QStringList());
        // In the home row this list is empty although a file was written: it lies in the home
        // folder, not directly in volA.
        QCOMPARE(Entries(volumes.volA), expected == "volA" ? QStringList{"dummy1"} : QStringList());
    }

    // A taken name is skipped whatever the file holds. The content here is not that of a dummy
    // file, so no notice about earlier fills is expected, but "dummy1" must still survive and the
    // new file becomes "dummy2".
    void nextFreeNameAfterAnEarlierDummyFile()
    {
        FakeVolumes volumes;
        {
            QFile earlier(volumes.volB + "/dummy1");
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier fill");
        }
        QWidget parent;
        FillDisk fill(&parent, volumes.System());
        ScriptedUser user;
        user.expectMessage(kQuestion, kTitle, MsgIcon::None, MsgButtons::YesNo, MsgAnswer::Yes);
        AcceptDrive(user);
        user.expectMessage(Confirmation(volumes.volB, "1,048,576", false), kTitle, MsgIcon::None,
                           MsgButtons::YesNoCancel, MsgAnswer::Yes);
        user.expectMessage(Closing(volumes.volB), kTitle, MsgIcon::None, MsgButtons::OK, MsgAnswer::OK);
        fill.Command(Host(volumes.volB + "/", volumes.volB + "/"));
        QVERIFY(user.verify());
        QCOMPARE(volumes.written, QStringList{volumes.volB + "/dummy2"});
        // The window object remains after Command returns, so its label can still be read.
        QCOMPARE(fill.FillWindow()->lblLabel->text(),
                 "A dummy file named \"" + volumes.volB + "/dummy2\" is being written to fill the disk in Drive "
                     + volumes.volB);
        QCOMPARE(Entries(volumes.volB), (QStringList{"dummy1", "dummy2"}));
        // Reads the earlier file back to show that its content was kept, not only its name.
        QFile earlier(volumes.volB + "/dummy1");
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier fill"));
    }

    // While the write runs the window shows its progress and the main
    // window's commands are disabled; afterwards both are as before.
    void fillWindowShowsProgressAndBlocksCommands()
    {
        FakeVolumes volumes;
        // Round figures make the halfway point exact: 4000 of 8000 bytes taken puts the bar at 500
        // of 1000.
        volumes.freeSpace[volumes.volB] = 8000;
        volumes.fillBytes = 8192;   // root may write past the free space announced
        QWidget mainWindow;
        // The positions set here and below feed the expected place of the dialogs, worked out near
        // the end of the test.
        mainWindow.setGeometry(100, 80, 600, 400);
        auto *fraMenu = new QWidget(&mainWindow);
        fraMenu->setGeometry(10, 10, 120, 300);
        auto *fraSetup = new QWidget(&mainWindow);
        auto *cmdFillDisk = new QPushButton("Fill disk", fraMenu);
        cmdFillDisk->setGeometry(0, 150, 120, 22);
        mainWindow.show();
        FillDiskHost host = Host(volumes.volB + "/", volumes.volB + "/");
        host.window = &mainWindow;
        host.menuFrame = fraMenu;
        host.commandButton = cmdFillDisk;
        host.frames = {fraMenu, fraSetup};

        FillDisk fill(&mainWindow, volumes.System());
        // Ties the two threads together: the write waits on it until the watch timer has seen the
        // window at the halfway point. Without it the write could finish before the window had
        // shown anything.
        std::binary_semaphore seen(0);
        // The hook runs in the write's thread, so it only notes a timeout here; the check is made
        // in the test's own thread afterwards.
        std::atomic<bool> waitedInVain{false};
        volumes.duringWrite = [&](DummyFileProgress *progress) {
            // Written is no measure: a compressing volume takes a fraction of it.
            progress->bytesWritten = 64000;
            // The bar must follow the fall in free space: 8000 - 4000 = 4000 bytes taken. The
            // 64000 bytes reported as written would already be far past the end.
            volumes.freeDuringWrite = 4000;
            // Held until the window has shown this much.
            if (!seen.try_acquire_for(std::chrono::seconds(20)))
                waitedInVain = true;
            // Leaves nothing free for the last reading, so the final line says 8,000 of 8,000
            // although the file has 8192 bytes.
            volumes.freeDuringWrite = 0;
        };
        bool framesDisabled = false;
        int bar = -1;
        QString line;
        QPoint placed;
        QTimer watch;
        watch.setInterval(10);
        // Runs in the window's thread while Command is busy. It waits for the value 500, takes one
        // sample and then lets the write go on. Once bar is set, later ticks return at once, so
        // the semaphore is released a single time.
        connect(&watch, &QTimer::timeout, this, [&] {
            frmFillDisk *window = fill.FillWindow();
            if (bar >= 0 || !window->isVisible() || window->prgFill->value() != 500)
                return;
            framesDisabled = !fraMenu->isEnabled() && !fraSetup->isEnabled();
            bar = window->prgFill->value();
            line = window->lblProgress->text();
            placed = window->pos();
            seen.release();
        });
        // Has to start before Command, which returns only when the fill and its closing message
        // are over.
        watch.start();

        ScriptedUser user;
        user.expectMessage(kQuestion, kTitle, MsgIcon::None, MsgButtons::YesNo, MsgAnswer::Yes);
        QPoint dialogPlace;
        // The dialog's place is read while it is still open, before the click that accepts and
        // closes it.
        user.onModal("frmSpecifyDrive", [&](QDialog *d) {
            dialogPlace = d->pos();
            ScriptedUser::click(d, "cmdAccept");
        });
        user.expectMessage(Confirmation(volumes.volB, "8,000", false), kTitle, MsgIcon::None, MsgButtons::YesNoCancel,
                           MsgAnswer::Yes);
        user.expectMessage(Closing(volumes.volB), kTitle, MsgIcon::None, MsgButtons::OK, MsgAnswer::OK);
        fill.Command(host);
        watch.stop();
        QVERIFY(user.verify());

        QVERIFY(!waitedInVain);
        QVERIFY(framesDisabled);
        QCOMPARE(bar, 500);
        QCOMPARE(line, QString("4,000 of 8,000 bytes written"));
        const QRect frame = mainWindow.frameGeometry();
        // The frame's corner, plus the menu frame's offset (10, 10), plus the button's right edge
        // (0 + 120) and top (150), plus a gap of 100 by 330 twips. The drive dialog and the fill
        // window must both open there.
        const QPoint expected(frame.left() + 10 + 120 + TwipsToPixelsX(100), frame.top() + 10 + 150 + TwipsToPixelsY(330));
        QCOMPARE(dialogPlace, expected);
        QCOMPARE(placed, expected);
        // The frames are disabled only while the fill runs; leaving them so would lock the main
        // window's commands.
        QVERIFY(fraMenu->isEnabled() && fraSetup->isEnabled());
        QVERIFY(!fill.FillWindow()->isVisible());
        QCOMPARE(fill.FillWindow()->windowTitle(), kTitle);
        QCOMPARE(fill.FillWindow()->prgFill->value(), 1000);   // never past the end
        QCOMPARE(fill.FillWindow()->lblProgress->text(), QString("8,000 of 8,000 bytes written"));
    }

    // Two kinds of failure: an ordinary one gets just the system's text, while EFBIG adds the
    // advice to fill again, since the volume may still have room.
    void failedWriteIsReportedAndKept_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("message");
        QTest::newRow("input/output error") << EIO << "Error: Input/output error";
        // A file-size limit (FAT, or ulimit -f with SIGXFSZ ignored) is no broken disk.
        QTest::newRow("file too large") << EFBIG
                                        << "Error: File too large\r\nThe dummy file is as large as one file may be "
                                           "here; what was written stays. Fill disk again to fill the rest with "
                                           "another dummy file.";
    }

    // A failed write is not cleaned up: the file stays and goes on taking up space. The closing
    // text still follows the error, because what was written can be purged.
    void failedWriteIsReportedAndKept()
    {
        QFETCH(int, error);
        QFETCH(QString, message);
        FakeVolumes volumes;
        volumes.fillError = error;
        QWidget parent;
        FillDisk fill(&parent, volumes.System());
        ScriptedUser user;
        user.expectMessage(kQuestion, kTitle, MsgIcon::None, MsgButtons::YesNo, MsgAnswer::Yes);
        AcceptDrive(user);
        user.expectMessage(Confirmation(volumes.volB, "1,048,576", false), kTitle, MsgIcon::None,
                           MsgButtons::YesNoCancel, MsgAnswer::Yes);
        user.expectMessage(message, "Error", MsgIcon::Warning, MsgButtons::OK, MsgAnswer::OK);
        user.expectMessage(Closing(volumes.volB), kTitle, MsgIcon::None, MsgButtons::OK, MsgAnswer::OK);
        fill.Command(Host(volumes.volB + "/", volumes.volB + "/"));
        QVERIFY(user.verify());
        QCOMPARE(Entries(volumes.volB), QStringList{"dummy1"});
    }

    // Before the confirmation the user learns of dummy files that earlier
    // fills left where this one writes, and may go on or stop to purge them.
    void tellsOfDummyFilesLeftByEarlierFills_data()
    {
        QTest::addColumn<bool>("several");
        QTest::addColumn<int>("answer");
        QTest::newRow("one, left by a killed fill; No") << false << int(MsgAnswer::No);
        QTest::newRow("several among look-alikes; Yes") << true << int(MsgAnswer::Yes);
    }

    // With answer No the single file is reported and nothing is written; with Yes the new file
    // gets the first unused name. In both cases the notice comes in addition to the usual
    // confirmation and does not replace it.
    void tellsOfDummyFilesLeftByEarlierFills()
    {
        QFETCH(bool, several);
        QFETCH(int, answer);
        FakeVolumes volumes;
        const QString v = volumes.volB;
        // QVERIFY and QCOMPARE return from the lambda only. A failure here marks the test as
        // failed, but the rest of the function still runs.
        auto put = [&](const QString &name, const QByteArray &bytes) {
            QFile file(v + "/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::NewOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        };
        // Three blocks of 512 bytes give the 1,536 bytes in the notice. They come from
        // DummyBlockSource, so the file is recognised by its content and not just by its name.
        QByteArray blocks(3 * DummyBlockSize, Qt::Uninitialized);
        DummyBlockSource(1).Fill(blocks.data(), blocks.size());
        put("dummy1", blocks);
        QString notice;
        QString next;
        if (!several) {
            notice = "Drive " + v + " still holds the dummy file of an earlier fill:\r\n"
                     "\"" + v + "/dummy1\" (1,536 bytes)\r\n"
                     "Purging it frees its space. The new dummy file is written beside it.";
            next = "dummy2";
        } else {
            // 9 characters and 503 spaces make one block of 512 bytes; two of them give the 1,024
            // bytes expected for dummy2.
            const QByteArray spaces = "512 bytes" + QByteArray(503, ' ');
            put("dummy2", spaces + spaces);                         // an earlier version's blocks
            // Begins like such a block but does not go on like one, so it must not be offered for
            // purging.
            put("dummy3", "512 bytes is what I need to remember");   // a user's own file
            QVERIFY(QFile::link(v + "/dummy1", v + "/dummy4"));      // a link is no dummy file
            put("dummy5", QByteArray());                             // killed before it wrote: frees nothing
            // The letter A is a name the fill can give, so this file belongs in the notice, with 2
            // x 512 = 1,024 bytes.
            put("dummyA", blocks.left(2 * DummyBlockSize));
            put("dummy10", blocks);                                  // not a name the fill gives
            notice = "Drive " + v + " still holds the dummy files of earlier fills:\r\n"
                     "\"" + v + "/dummy1\" (1,536 bytes)\r\n"
                     "\"" + v + "/dummy2\" (1,024 bytes)\r\n"
                     "\"" + v + "/dummyA\" (1,024 bytes)\r\n"
                     "Purging them frees their space. The new dummy file is written beside them.";
            // Files left out of the notice still occupy their names: dummy1 to dummy5 all exist,
            // the link and the empty file included, so dummy6 is the first one unused.
            next = "dummy6";
        }
        QWidget parent;
        FillDisk fill(&parent, volumes.System());
        ScriptedUser user;
        user.expectMessage(kQuestion, kTitle, MsgIcon::None, MsgButtons::YesNo, MsgAnswer::Yes);
        AcceptDrive(user);
        user.expectMessage(notice, kTitle, MsgIcon::Information, MsgButtons::OK, MsgAnswer::OK);
        user.expectMessage(Confirmation(v, "1,048,576", false), kTitle, MsgIcon::None, MsgButtons::YesNoCancel,
                           MsgAnswer(answer));
        // Only a fill that was carried out ends with the closing text; after No the sequence stops
        // at the confirmation.
        if (answer == int(MsgAnswer::Yes))
            user.expectMessage(Closing(v), kTitle, MsgIcon::None, MsgButtons::OK, MsgAnswer::OK);
        fill.Command(Host(v + "/", v + "/"));
        QVERIFY(user.verify());
        QCOMPARE(volumes.written, answer == int(MsgAnswer::Yes) ? QStringList{v + "/" + next} : QStringList());
        QFile first(v + "/dummy1");
        QVERIFY(first.open(QIODevice::ReadOnly));
        QCOMPARE(first.readAll(), blocks);   // told of, never touched
    }

    // The expected text is the usual confirmation with both notes put in front of "This
    // operation", one per line and in the order given. The answer is No, so the case ends without
    // a write.
    void storageNotesStandBeforeTheWarning()
    {
        FakeVolumes volumes;
        volumes.notes = QStringList{"First note.", "Second note."};
        QWidget parent;
        FillDisk fill(&parent, volumes.System());
        ScriptedUser user;
        user.expectMessage(kQuestion, kTitle, MsgIcon::None, MsgButtons::YesNo, MsgAnswer::Yes);
        AcceptDrive(user);
        QString expected = Confirmation(volumes.volB, "1,048,576", false);
        expected.replace("This operation", "First note.\r\nSecond note.\r\nThis operation");
        user.expectMessage(expected, kTitle, MsgIcon::None, MsgButtons::YesNoCancel, MsgAnswer::No);
        fill.Command(Host(volumes.volB + "/", volumes.volB + "/"));
        QVERIFY(user.verify());
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included below, after the class.
QTEST_MAIN(FillDiskTest)
#include "FillDisk_test.moc"
