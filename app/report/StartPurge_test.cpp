// "Purge files" from the command to the end of the purge, with the real
// confirmation window and report window and a stand-in for the main window:
// the messages of each way out, the question and its options, the frames,
// placement and focus, and the file specification cleared after a purge
// that deleted files.
#include "report/StartPurge.h"
#include "report/frmPurgeConfirmation.h"
#include "report/frmPurgeWarning.h"
#include "report/frmReport.h"
#include "run/testing/FakeRunSetup.h"
#include "ui/Seams.h"
#include "ui/WindowPlacement.h"

#include <QScreen>
#include "ui/testing/LeftWindows.h"
#include "ui/testing/ScriptedUser.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Ends the whole test program on failure, since a purge test without its files would prove
// nothing. The 7 is the length of "content".
void MakeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write("content") != 7)
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

class StartPurgeTest : public QObject {
    Q_OBJECT

private:
    FakeRunSetup setup;
    std::unique_ptr<QWidget> mainWindow;
    QWidget *fraMenu = nullptr;
    QWidget *fraSetup = nullptr;
    QPushButton *purgeButton = nullptr;
    std::unique_ptr<frmReport> report;
    // Counts the calls to clearFilespec, which tells "not called" from "called once".
    int cleared = 0;

    // fileNames is empty, so the file specification decides the target. fillFreeSpace is left
    // unset, so no offer to fill the volume can appear, whatever file system holds the temporary
    // folder.
    RunStart Start(const QString &folder, const QString &filespec)
    {
        return RunStart{folder, filespec, {fraMenu, fraSetup}, mainWindow.get(), purgeButton, [this] { ++cleared; }, {}};
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void init()
    {
        setup = FakeRunSetup();
        cleared = 0;
        mainWindow = std::make_unique<QWidget>();
        mainWindow->setGeometry(100, 80, 600, 400);
        fraMenu = new QWidget(mainWindow.get());
        fraSetup = new QWidget(mainWindow.get());
        purgeButton = new QPushButton(QStringLiteral("Purge files"), fraMenu);
        mainWindow->show();
        report = std::make_unique<frmReport>(setup, mainWindow.get());
        // Without this, options ticked in one test would still be ticked in the next one's
        // confirmation window.
        ResetPurgeDialogs();
    }
    void cleanup()
    {
        // The report is also a child of mainWindow, so it has to go first; otherwise it would be
        // deleted twice.
        report.reset();
        mainWindow.reset();
        // Runs after both windows are gone, so a window found open now was left behind by the
        // test.
        VerifyNoWindowLeftOpen();
    }

    // Every box is ticked and the advice switched off first, so the checks can pass only if
    // ResetPurgeDialogs changes them all.
    void startUpDefaults()
    {
        frmPurgeConfirmation &confirmation = frmPurgeConfirmation::Instance();
        for (QCheckBox *box : confirmation.findChildren<QCheckBox *>())
            box->setChecked(true);
        frmPurgeWarning::Instance().blnShowPurgeWarning = false;
        ResetPurgeDialogs();
        for (QCheckBox *box : confirmation.findChildren<QCheckBox *>())
            QVERIFY(!box->isChecked());
        QVERIFY(frmPurgeWarning::Instance().blnShowPurgeWarning);
    }

    // The first two rows are refused before the folder is looked at. For the others the folder
    // holds just notes.txt.bak, a near miss: it ends in .bak, so *.txt does not match it, and it
    // is not Notes.txt either.
    void nothingToPurge_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("filespec");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::newRow("no folder") << "" << "*.*" << "No files specified." << "Error";
        QTest::newRow("no filespec") << "/tmp/" << "" << "No files specified." << "Error";
        QTest::newRow("pattern") << "<tmp>" << "*.txt" << "There are no files in <tmp> matching *.txt." << "Purge files";
        QTest::newRow("one file") << "<tmp>" << "Notes.txt" << "File Notes.txt not found." << "Purge files";
    }
    void nothingToPurge()
    {
        QFETCH(QString, folder);
        QFETCH(QString, filespec);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QTemporaryDir tmp;
        MakeFile(tmp.filePath("notes.txt.bak"));
        // The slash is added because strDirpath has to end with one.
        folder.replace("<tmp>", tmp.path() + '/');
        message.replace("<tmp>", tmp.path() + '/');
        ScriptedUser user;
        user.expectMessage(message, title, MsgIcon::Warning, MsgButtons::OK, MsgAnswer::OK);
        PurgeFilesCommand(*report, setup, Start(folder, filespec));
        QVERIFY(user.verify());
        QVERIFY(!report->isVisible());
        QVERIFY(fraMenu->isEnabled() && fraSetup->isEnabled());
    }

    void cancelledPurgesNothing()
    {
        QTemporaryDir tmp;
        const QString folder = tmp.path() + '/';
        MakeFile(folder + "a.txt");
        MakeFile(folder + "b.txt");
        ScriptedUser user;
        // Runs while the confirmation window is open. The cast relies on the object name, which
        // picks out this dialog.
        user.onModal("frmPurgeConfirmation", [&](QDialog *d) {
            auto *w = static_cast<frmPurgeConfirmation *>(d);
            // The two files made above give the count in the question. Without subfolders the
            // number is exact, so it is named.
            QCOMPARE(w->strPurgeConfirmationMessage,
                     "Are you sure that you want to purge\r\nthe 2 files " + folder
                         + "*.txt ?\r\n(This will permanently destroy all data in these files.)");
            QCOMPARE(w->cmdDoPurge->text(), QStringLiteral("Yes, purge these files"));
            // The frames are disabled before the question is asked, not just when the purge
            // starts.
            QVERIFY(!fraMenu->isEnabled() && !fraSetup->isEnabled());
            // Its place beside the main window, moved left as far as the
            // test's 800-pixel screen needs.
            const QPoint place = mainWindow->pos() + QPoint(TwipsToPixelsX(2350), TwipsToPixelsY(2770));
            QCOMPARE(d->frameGeometry().topLeft(),
                     FittedFrame(QRect(place, d->frameGeometry().size()), d->screen()->availableGeometry()).topLeft());
            QCOMPARE(d->y(), place.y());
            ScriptedUser::click(d, "cmdCancel");
        });
        // Registered before the command runs, because the message follows directly on the
        // cancelled question, inside the same call.
        user.expectMessage("No files purged.", "Purge cancelled", MsgIcon::None, MsgButtons::OK, MsgAnswer::OK);
        PurgeFilesCommand(*report, setup, Start(folder, "*.txt"));
        QVERIFY(user.verify());
        // The count is handed to the setup before the question is shown, so it arrives once even
        // when the user cancels.
        QCOMPARE(setup.numFilesSet, QList<qint64>({2}));
        QVERIFY(QFile::exists(folder + "a.txt") && QFile::exists(folder + "b.txt"));
        QVERIFY(!report->isVisible());
        QVERIFY(!report->IsPurgeRun());
        QVERIFY(fraMenu->isEnabled() && fraSetup->isEnabled());
        QCOMPARE(cleared, 0);
        // Makes the main window active so that focusWidget() reports its focus. The report was
        // never shown, so the focus goes to the command button.
        QApplication::setActiveWindow(mainWindow.get());
        QCOMPARE(QApplication::focusWidget(), purgeButton);
    }

    // The two rows differ in one option, whether purged files are kept, and the checks on disk and
    // on the cleared file specification all turn on it.
    void confirmedPurgeClearsTheFilespec_data()
    {
        QTest::addColumn<bool>("doNotDelete");
        QTest::newRow("deleted") << false;
        QTest::newRow("kept") << true;
    }
    void confirmedPurgeClearsTheFilespec()
    {
        QFETCH(bool, doNotDelete);
        QTemporaryDir tmp;
        const QString folder = tmp.path() + '/';
        MakeFile(folder + "report.doc.txt");
        // One match at the top and one in a subfolder make the purged count of 2. The subfolder is
        // also what the empty folder option acts on.
        MakeFile(folder + "sub/deeper.txt");
        setup.subdirectories = true;
        ScriptedUser user;
        user.onModal("frmPurgeConfirmation", [&](QDialog *d) {
            auto *w = static_cast<frmPurgeConfirmation *>(d);
            // With subfolders the question gives no number, since only the top folder was counted.
            QCOMPARE(w->strPurgeConfirmationMessage,
                     "Are you sure that you want to purge\r\nthe files " + folder
                         + "*.txt\r\nand all files of the form \"*.txt\" in all subfolders?\r\n"
                           "(This will permanently destroy all data in these files.)");
            QVERIFY(w->chkDeleteEmptyFolders->isEnabled());
            // Ticked in both rows, so the folder's fate depends only on whether its file was
            // deleted.
            ScriptedUser::click(d, "chkDeleteEmptyFolders");
            if (doNotDelete)
                ScriptedUser::click(d, "chkDoNotDeletePurgedFiles");
            ScriptedUser::click(d, "cmdDoPurge");
        });
        PurgeFilesCommand(*report, setup, Start(folder, "*.txt"));
        QVERIFY(user.verify());
        QVERIFY(report->isVisible());
        QCOMPARE(report->windowTitle(), QStringLiteral("Purge files *.txt"));
        QCOMPARE(report->pos(), QPoint(mainWindow->x(), mainWindow->y() + TwipsToPixelsY(450)));
        QCOMPARE(report->width(), mainWindow->width());
        QCOMPARE(report->LastResult().intNumFilesPurged, qint64(2));
        QCOMPARE(QFile::exists(folder + "report.doc.txt"), doNotDelete);
        // Kept files keep their folder; an emptied one goes.
        QCOMPARE(QFileInfo::exists(folder + "sub"), doNotDelete);
        // Both rows purge 2 files. When they are deleted the file specification is cleared once;
        // when they are kept it stays, since the same files are still there.
        QCOMPARE(cleared, doNotDelete ? 0 : 1);
        QVERIFY(!report->IsPurgeRun());
        QVERIFY(fraMenu->isEnabled() && fraSetup->isEnabled());
        report->hide();
        // Unticks the options clicked above, which live on in the shared dialog.
        frmPurgeConfirmation::Instance().ClearOptions();
    }

    // The top folder's count is 0, which would be refused without subfolders. With them the purge
    // starts, and a plain file name is looked for in the subfolders as well, so the one file
    // purged is sub/only.txt.
    void subfoldersStartWithoutTopFiles()
    {
        QTemporaryDir tmp;
        const QString folder = tmp.path() + '/';
        MakeFile(folder + "sub/only.txt");
        setup.subdirectories = true;
        ScriptedUser user;
        user.onModal("frmPurgeConfirmation", [](QDialog *d) { ScriptedUser::click(d, "cmdDoPurge"); });
        PurgeFilesCommand(*report, setup, Start(folder, "only.txt"));
        QCOMPARE(report->LastResult().intNumFilesPurged, qint64(1));
        QVERIFY(!QFile::exists(folder + "sub/only.txt"));
        report->hide();
    }
};

// Supplies the QApplication and runs each private slot, with init() and cleanup() around every
// test and every data row.
QTEST_MAIN(StartPurgeTest)
#include "StartPurge_test.moc"
