// "List files", "Purge files" and "Report window" from the main window's
// command column to the finished report, with the real main window, setup
// and report window.
#include "main/CommandButton.h"
#include "main/RunCommands.h"
#include "main/frmMain.h"
#include "main/testing/MainWindowFixture.h"
#include "platform/HeldFolder.h"
#include "run/PurgeEngine.h"
#include "run/StorageNotes.h"
#include "report/frmPurgeConfirmation.h"
#include "report/frmReport.h"
#include "ui/Seams.h"
#include "ui/testing/LeftWindows.h"
#include "ui/testing/ScriptedUser.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <thread>
#include <unistd.h>

// Purges by deleting; after the first file it has the main window closed
// (as a user would, between two files), at the walk's next yield.
QPointer<frmMain> windowToClose;
// Takes the purge engine's place through SetEngineForTesting. It unlinks the file when del is set
// and returns 0 whether or not that worked, so the test checks the files themselves.
int32_t EngineThatQuits(const char *path, int32_t, int32_t, int32_t del, int32_t, int32_t, qn_progress_fn, void *)
{
    if (del)
        ::unlink(path);
    if (windowToClose) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Queued, so the close is not handled inside this call: the engine returns for the first
        // file before the window hears of it.
        QMetaObject::invokeMethod(windowToClose, &QWidget::close, Qt::QueuedConnection);
        // Cleared so that the close is requested once, however many files follow.
        windowToClose = nullptr;
    }
    return 0;
}

// Tests start their own main window and call ConnectRunCommands on it, since its command signals
// reach no run before that. ConfigHome is declared first in each test and is therefore destroyed
// after the window.
class RunCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // The expected reports are compared as exact text, with numbers grouped as in 1,048,576, so
    // the locale must not depend on the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void cleanup()
    {
        // Runs after a failed test too, so the engine set by the quitting test cannot leak into
        // the next one.
        SetEngineForTesting(nullptr);
        VerifyNoWindowLeftOpen();
    }

    void listFilesRunsAListingOfTheSetup()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        ConnectRunCommands(*w);
        QTemporaryDir tmp;
        const QString folder = tmp.path() + '/';
        QFile big(folder + "a.txt");
        // Resizing gives the file its length without writing any data. 1,048,576 bytes are 1,024
        // KB or 1 MB, so 18 overwrites at one second per MB make the 18 seconds expected below.
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(1024 * 1024));
        QFile other(folder + "b.doc");
        // Does not match *.txt and must be missing from both the listing and the file count.
        QVERIFY(other.open(QIODevice::WriteOnly));
        w->strDirpath = folder;
        w->strFilespec = "*.txt";
        w->blnSubdirectories = false;

        QTest::mouseClick(w->cmdProcessFiles[2], Qt::LeftButton);

        frmReport *report = ReportWindowOf(*w);
        QVERIFY(report);
        QVERIFY(report->isVisible());
        QCOMPARE(report->windowTitle(), QString("List files *.txt"));
        QCOMPARE(report->ReportText(),
                 folder + "\r\n" + "a.txt (1,048,576 bytes)   \r\n\r\n" + "Total KB: 1,024\r\n\r\n"
                     + "Purge type: Alternate bit patterns plus random bytes, 3 times (= 18 overwrites)\r\n"
                     + "Purge time (assuming 1 second/overwrite/MB): 18 seconds\r\n");
        QCOMPARE(w->intNumFiles, 1);
        // The run is given these two frames; once the click has returned they must be usable
        // again.
        QVERIFY(w->fraMenu->isEnabled());
        QVERIFY(w->fraSetup->isEnabled());
        // The report opens at the main window's left edge, 450 twips below its top; a twip is
        // 1/1440 inch.
        QCOMPARE(report->pos(), QPoint(w->x(), w->y() + TwipsToPixelsY(450)));

        // The same window serves the next run.
        QTest::mouseClick(w->cmdProcessFiles[2], Qt::MiddleButton);
        QCOMPARE(ReportWindowOf(*w), report);
        // Closing must hide the window and not delete it: the pointer is used again right after.
        QTest::mouseClick(report->findChild<QPushButton *>("cmdClose"), Qt::LeftButton);
        QVERIFY(!report->isVisible());
    }

    void rightButtonRunsNothing()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        ConnectRunCommands(*w);
        // A complete target, so that nothing but the choice of button keeps a run from starting.
        w->strDirpath = "/";
        w->strFilespec = "*.*";
        QSignalSpy help(w.get(), &frmMain::helpRequested);
        QTest::mouseClick(w->cmdProcessFiles[2], Qt::RightButton);
        QCOMPARE(help.count(), 1);
        QCOMPARE(help.first().first().toInt(), 5);
        // The listing handler creates the report window before it calls the command, so its
        // absence shows that the handler was not reached.
        QVERIFY(!ReportWindowOf(*w));
    }

    void nothingSpecified()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        ConnectRunCommands(*w);
        // Announced before the click, because the message comes up while the click is still being
        // handled.
        user.expectMessage("No files specified.", "Error", MsgIcon::Warning, MsgButtons::OK, MsgAnswer::OK);
        QTest::mouseClick(w->cmdProcessFiles[2], Qt::LeftButton);
        QVERIFY(user.verify());
    }

    void purgeFilesPurgesTheSetupOnce()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        ConnectRunCommands(*w);
        QTemporaryDir tmp;
        const QString folder = tmp.path() + '/';
        WriteBytes(folder + "a.txt", "secret");
        WriteBytes(folder + "b.doc", "other");
        w->strDirpath = folder;
        w->strFilespec = "a.txt";
        w->blnSubdirectories = false;
        w->blnConfirmFiles = false;
        w->ShowTarget();
        // Registered before the click, which does not return until this dialog has been answered.
        // One matching file gives the button its singular caption.
        user.onModal("frmPurgeConfirmation", [](QDialog *d) {
            QCOMPARE(static_cast<frmPurgeConfirmation *>(d)->cmdDoPurge->text(), QString("Yes, purge this file"));
            ScriptedUser::click(d, "cmdDoPurge");
        });

        // The program tells what the storage of this machine keeps (an SSD, a
        // tmpfs with swap), before the file's line.
        QString notes;
        // Worked out before the click, while a.txt still exists.
        const HeldFolder held = HeldFolder::Open(QFile::encodeName(folder));
        for (const QString &line : StorageNotes().LinesBefore(held.Descriptor(), "a.txt"))
            notes += line + "\r\n";

        QTest::mouseClick(w->cmdProcessFiles[1], Qt::LeftButton);

        frmReport *report = ReportWindowOf(*w);
        QVERIFY(report);
        QCOMPARE(report->windowTitle(), QString("Purge files a.txt"));
        // The 6 bytes are the length of "secret". Only the start of the report is compared; what
        // follows the file's line is left open.
        QVERIFY(report->ReportText().startsWith(folder + "\r\n" + notes + "a.txt (6 bytes) purged.\r\n\r\n"));
        QVERIFY(!QFile::exists(folder + "a.txt"));
        QVERIFY(QFile::exists(folder + "b.doc"));
        // The same purge cannot be started again by a second click.
        QCOMPARE(w->strFilespec, QString());
        QVERIFY(w->fraMenu->isEnabled() && w->fraSetup->isEnabled());
        user.expectMessage("No files specified.", "Error", MsgIcon::Warning, MsgButtons::OK, MsgAnswer::OK);
        QTest::mouseClick(w->cmdProcessFiles[1], Qt::LeftButton);
        QVERIFY(user.verify());
        report->hide();
    }

    void startUpClearsThePurgeOptions()
    {
        ConfigHome config;
        auto w = StartMainWindow();
        ConnectRunCommands(*w);
        // The confirmation dialog is one shared instance, so an option ticked here would stay for
        // later purges. SetStartDefaults has to clear it through the ResetRunOptions hook that
        // ConnectRunCommands installs.
        frmPurgeConfirmation::Instance().chkPurgeSlack->setChecked(true);
        w->SetStartDefaults();
        QVERIFY(!frmPurgeConfirmation::Instance().chkPurgeSlack->isChecked());
    }

    // The engine deletes a.dat and queues the close. The purge has to process that event between
    // two files and stop, leaving the other two on disk.
    void quittingDuringAPurgeStopsIt()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        ConnectRunCommands(*w);
        QTemporaryDir tmp;
        const QString folder = tmp.path() + '/';
        for (const char *name : {"a.dat", "b.dat", "c.dat"})
            WriteBytes(folder + name, "secret");
        w->strDirpath = folder;
        w->strFilespec = "*.dat";
        w->blnSubdirectories = false;
        w->blnConfirmFiles = false;
        user.onModal("frmPurgeConfirmation", [](QDialog *d) { ScriptedUser::click(d, "cmdDoPurge"); });
        windowToClose = w.get();
        SetEngineForTesting(EngineThatQuits);
        // As in the program: the purge runs inside the application's loop.
        QTimer::singleShot(0, w.get(), [&] { QTest::mouseClick(w->cmdProcessFiles[1], Qt::LeftButton); });
        // Nothing in this test calls quit, so the loop ends only when closing the main window ends
        // the application.
        QCoreApplication::exec();
        QVERIFY(!w->isVisible());
        QVERIFY(!QFile::exists(folder + "a.dat"));
        QVERIFY(QFile::exists(folder + "b.dat") && QFile::exists(folder + "c.dat"));
        // The main window is closed here but not destroyed, so its report window can still be
        // found and read.
        QVERIFY(ReportWindowOf(*w)->ReportText().contains("Purge operation was stopped."));
    }

    void reportWindowCommand()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        ConnectRunCommands(*w);
        // Before any run: the message, and the window stays hidden.
        user.expectMessage("The report window is empty.", "Report window", MsgIcon::None, MsgButtons::OK,
                           MsgAnswer::OK);
        QVERIFY(ScriptedUser::click(w.get(), "cmdReportScreen"));
        QVERIFY(user.verify());
        // The command itself made this window, because its handler needs one to read the text
        // from.
        frmReport *report = ReportWindowOf(*w);
        QVERIFY(report);
        QVERIFY(!report->isVisible());

        // After a listing of many files, closed: opened again at its first line.
        QTemporaryDir tmp;
        const QString folder = tmp.path() + '/';
        // Padded to three digits, f000.txt to f199.txt. 200 lines are meant to overfill the text
        // box, so that a view left at the end of the report would show up in the checks below.
        for (int i = 0; i < 200; ++i)
            WriteBytes(folder + QString("f%1.txt").arg(i, 3, 10, QChar('0')), "x");
        w->strDirpath = folder;
        w->strFilespec = "*.txt";
        w->blnSubdirectories = false;
        QVERIFY(ScriptedUser::click(w.get(), "cmdProcessFiles_2"));
        QTest::mouseClick(report->findChild<QPushButton *>("cmdClose"), Qt::LeftButton);
        QVERIFY(!report->isVisible());
        QVERIFY(ScriptedUser::click(w.get(), "cmdReportScreen", Qt::MiddleButton));
        QCOMPARE(ReportWindowOf(*w), report);
        QVERIFY(report->isVisible());
        auto *text = report->findChild<QPlainTextEdit *>("txbText");
        // Cursor, scroll bar and focus are checked one by one, since one being right does not
        // prove the others.
        QCOMPARE(text->textCursor().position(), 0);
        QCOMPARE(text->verticalScrollBar()->value(), 0);
        QCOMPARE(report->focusWidget(), text);

        // While it is shown, hovering over "Report window" leaves the focus.
        w->cmdSetup->setFocus();
        QTest::mouseMove(w->cmdReportScreen);
        // IsReportWindowShown answers true here, and hovering must not take the focus from
        // cmdSetup. Once the report is hidden, the same hover moves it.
        QCOMPARE(w->focusWidget(), w->cmdSetup);
        report->hide();
        // Another point than the button's centre used before, so that the pointer really moves and
        // an event is sent.
        QTest::mouseMove(w->cmdReportScreen, QPoint(4, 4));
        QCOMPARE(w->focusWidget(), w->cmdReportScreen);
    }
};

// Also supplies the QApplication that the widgets and the exec() above need.
QTEST_MAIN(RunCommandsTest)
#include "RunCommands_test.moc"
