// "Fill disk" from the main window's button to the drive dialog, with the
// real volumes of this machine: the folder row's volume is preselected.
#include "main/FillDiskCommand.h"
#include "main/frmMain.h"
#include "main/testing/MainWindowFixture.h"
#include "filldisk/frmSpecifyDrive.h"
#include "ui/testing/LeftWindows.h"
#include "ui/testing/ScriptedUser.h"
#include "util/FileProc.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

class FillDiskCommandTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function.
    void cleanup() { VerifyNoWindowLeftOpen(); }

    void buttonStartsTheCommandWithTheFolderRowsVolume()
    {
        ConfigHome config;
        QTemporaryDir folder;
        std::unique_ptr<frmMain> w = StartMainWindow();
        ConnectFillDiskCommand(*w);
        w->strDirpath = folder.path() + "/";
        // HostOf reads both strDirpath and the text of the folder row, so the window shows the new
        // target before the command starts.
        w->ShowTarget();

        ScriptedUser user;
        user.expectMessage("Do you wish to fill a disk with a dummy file\r\n"
                           "(e.g., in preparation for purging all data on the disk)?",
                           "Fill disk", MsgIcon::None, MsgButtons::YesNo, MsgAnswer::Yes);
        QString preselected;
        // The click below returns only after the dialog has closed, so the handler is registered
        // first. It reads the preselected drive while the dialog exists and then cancels, which
        // ends the command before a volume is filled.
        user.onModal("frmSpecifyDrive", [&](QDialog *d) {
            preselected = static_cast<frmSpecifyDrive *>(d)->SelectedDrive();
            ScriptedUser::click(d, "cmdCancel");
        });
        QVERIFY(ScriptedUser::click(w.get(), "cmdFillDisk"));
        QVERIFY(user.verify());
        QCOMPARE(preselected, DriveOfPath(folder.path()));
        // Two empty strings would also compare equal, so the drive must not be empty for the
        // comparison above to prove anything.
        QVERIFY(!preselected.isEmpty());
    }
};

QTEST_MAIN(FillDiskCommandTest)
#include "FillDiskCommand_test.moc"
