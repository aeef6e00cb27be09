// The main window: its start-up without a saved setup, the command column
// and how it answers the mouse, the target rows, the Subfolders? and
// Confirm files? actions, the type-of-purge command and quitting.
#include "main/CommandButton.h"
#include "main/frmMain.h"
#include "main/frmTypeOfPurge.h"
#include "main/testing/MainWindowFixture.h"
#include "ui/Seams.h"
#include "ui/testing/LeftWindows.h"
#include "ui/testing/ScriptedUser.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// The folder and files rows show this while their fields are empty.
const QString kNotSpecified = "(not specified)";

}  // namespace

// Each test builds ConfigHome, ScriptedUser and a window of its own, in that order, because the
// window looks for a saved setup while it starts. Most tests then set public fields directly, call
// the matching Show method or click a command by its object name, and compare fields with labels.
class frmMainTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test and each data row, when the test's own window is already destroyed, so
    // it finds windows that outlived their test.
    void cleanup() { VerifyNoWindowLeftOpen(); }

    // Fixes the values a window has when no next-run file exists. The fallback after a damaged
    // setup file has the same purge type, passes and flags, so a change here concerns the tests of
    // setup files too.
    void firstStartWithoutSetup()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QString("Quillon 2.30d"));
        QCOMPARE(w->strTitle, w->windowTitle());
        QCOMPARE(w->lblDirectory->text(), kNotSpecified);
        QCOMPARE(w->lblFiles->text(), kNotSpecified);
        QCOMPARE(w->lblFiles2->text(), QString());
        QCOMPARE(w->lblSingleFile->text(), QString("To purge multiple files specify folder and files."));
        QCOMPARE(w->lblSubdirectories->text(), QString("No"));
        QCOMPARE(w->lblSubdirectories2->text(), QString("(Do not operate on files in lower subfolders.)"));
        // The field is compared apart from the row: before a folder is chosen the row reads No
        // while the field is true.
        QVERIFY(w->blnSubdirectories);
        QCOMPARE(w->lblConfirmFiles->text(), QString("No"));
        QCOMPARE(w->lblConfirmFiles2->text(), QString("(Do not confirm purge operation for each file.)"));
        QVERIFY(!w->blnConfirmFiles);
        // Type 2 makes 6 overwrites a pass: 3 x 6 = 18.
        QCOMPARE(w->lblTypeOfPurge->text(),
                 QString("Alternate bit patterns plus random bytes, 3 times (= 18 overwrites)"));
        QCOMPARE(w->PurgeType(), 2);
        QCOMPARE(w->NumberOfPasses(), 3);
        // Each type starts with a count of its own: 9 for type 0, 6 for type 1 and 3 for type 2.
        QCOMPARE(w->TypeOfPurge()->cboNumberOfPasses[0]->currentText(), QString("9"));
        QCOMPARE(w->TypeOfPurge()->cboNumberOfPasses[1]->currentText(), QString("6"));
        QVERIFY(!w->IsTargetSpecified());
        // The file name label stays hidden until a setup panel has been opened and closed again.
        QVERIFY(w->lblSetupFilename->isHidden());
        QVERIFY(w->picSaveSetup->isHidden());
        QVERIFY(w->fraSetup->isHidden());
        QCOMPARE(w->focusWidget(), w->cmdSpecifyDirectory);
        // The timer is prepared but not running; runsReadTheSetup starts it by hand.
        QVERIFY(!w->Clock->isActive());
        QCOMPARE(w->Clock->interval(), 5000);
        // Starting must not write a setup; the file comes from the save command.
        QVERIFY(!QFile::exists(config.nextRunFile()));
    }

    void commandColumnReadsLikeTheTable()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        // Caption and object name of each command from top to bottom. The order counts, as row i
        // is compared with the i-th button.
        const QList<QPair<QString, QString>> table{
            {"Single file", "cmdSingleFile"},       {"Specify folder", "cmdSpecifyDirectory"},
            {"Specify files", "cmdSpecifyFiles"},   {"Subfolders?", "cmdSubdirectories"},
            {"List files", "cmdProcessFiles_2"},    {"Confirm files?", "cmdConfirmFiles"},
            {"Type of purge", "cmdTypeOfPurge"},    {"Purge files", "cmdProcessFiles_1"},
            {"Fill disk", "cmdFillDisk"},           {"Report window", "cmdReportScreen"},
            {"Setup", "cmdSetup"},                  {"Help", "cmdHelp"},
            {"Quit", "cmdQuit"}};
        // Direct children come in the order they were added to the column. A widget nested deeper
        // would not be counted.
        const auto buttons = w->fraMenu->findChildren<CommandButton *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(buttons.size(), table.size());
        // y adds up the heights of the buttons so far, so the rows must follow each other without
        // a gap. If 330 twips make 22 pixels, the fifth button, List files, has to start at 88.
        int y = 0;
        for (int i = 0; i < table.size(); ++i) {
            QCOMPARE(QString(buttons[i]->text()).remove('&'), table[i].first);  // & marks the mnemonic
            QCOMPARE(buttons[i]->objectName(), table[i].second);
            QCOMPARE(buttons[i]->y(), y);
            QCOMPARE(buttons[i]->height(), TwipsToPixelsY(330));
            y += buttons[i]->height();
        }
        // Every row text fits beside the column and inside the window.
        for (QLabel *label : w->findChildren<QLabel *>()) {
            // Labels inside panels are left out because their x counts from the panel, not from
            // the window; hidden labels are left out because the user does not see them.
            if (label->parentWidget() == w.get() && label->isVisible())
                QVERIFY2(label->x() >= w->fraMenu->geometry().right() && label->geometry().right() <= w->width(),
                         qPrintable(label->objectName()));
        }
    }

    void rightButtonOpensHelpAtTheCommandsSection_data()
    {
        // The rows come from the shared fixture and have to supply the columns command and section
        // fetched below.
        AddCommandHelpSectionRows();
    }
    // The right button asks for help on a command and must not run it. The checks after the click
    // look for the traces of the commands that would leave one: a closed window, an open panel, a
    // toggled flag, a dialog.
    void rightButtonOpensHelpAtTheCommandsSection()
    {
        QFETCH(QString, command);
        QFETCH(int, section);
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        QSignalSpy help(w.get(), &frmMain::helpRequested);
        // Read before the click, so that a toggle by cmdConfirmFiles would show as a difference.
        const bool confirm = w->blnConfirmFiles;
        QVERIFY(ScriptedUser::click(w.get(), command, Qt::RightButton));
        QCOMPARE(help.size(), 1);
        QCOMPARE(help[0][0].toInt(), section);
        QVERIFY(w->isVisible());                  // not quit
        QVERIFY(w->fraSetup->isHidden());         // no setup panel
        QCOMPARE(w->blnConfirmFiles, confirm);    // no toggle
        QCOMPARE(user.modalCount("frmTypeOfPurge"), 0);
    }

    // The left and the middle button both run a command. Each signal is counted separately, so a
    // click that reached the wrong command would show in another count.
    void otherButtonsRunTheCommand()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        QSignalSpy fill(w.get(), &frmMain::fillDiskRequested);
        QSignalSpy purge(w.get(), &frmMain::purgeFilesRequested);
        QSignalSpy list(w.get(), &frmMain::listFilesRequested);
        QSignalSpy help(w.get(), &frmMain::helpRequested);
        QVERIFY(ScriptedUser::click(w.get(), "cmdFillDisk", Qt::MiddleButton));
        QVERIFY(ScriptedUser::click(w.get(), "cmdProcessFiles_1"));
        QVERIFY(ScriptedUser::click(w.get(), "cmdProcessFiles_2", Qt::MiddleButton));
        QVERIFY(ScriptedUser::click(w.get(), "cmdHelp"));
        QCOMPARE(fill.size(), 1);
        QCOMPARE(purge.size(), 1);
        QCOMPARE(list.size(), 1);
        QCOMPARE(help.size(), 1);
        // The Help command itself asks for section 0, unlike a right click, which names the
        // command's section.
        QCOMPARE(help[0][0].toInt(), 0);

        // A press that ends elsewhere runs nothing.
        QTest::mousePress(w->cmdFillDisk, Qt::LeftButton);
        // The point (-5, -5) lies outside the button, so the press is given up and the count stays
        // at 1.
        QTest::mouseRelease(w->cmdFillDisk, Qt::LeftButton, {}, QPoint(-5, -5));
        QCOMPARE(fill.size(), 1);
        // The keyboard does (Space, then Enter: twice toggled).
        w->cmdConfirmFiles->setFocus();
        // Confirming is off at the start, so Space has to turn it on and Return off again.
        // Checking after each key shows that both work; two dead keys would also end at false.
        QTest::keyClick(w->cmdConfirmFiles, Qt::Key_Space);
        QVERIFY(w->blnConfirmFiles);
        QTest::keyClick(w->cmdConfirmFiles, Qt::Key_Return);
        QVERIFY(!w->blnConfirmFiles);
    }

    // Focus follows the mouse over the column. The exception is cmdReportScreen while the report
    // window is shown: then the focus stays where it was.
    void movingTheMouseOverACommandGivesItTheFocus()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        QTest::mouseMove(w->cmdTypeOfPurge);
        QCOMPARE(w->focusWidget(), w->cmdTypeOfPurge);

        bool reportShown = true;
        // The lambda reads the local variable at each call, so changing reportShown below is
        // enough to change the answer.
        w->IsReportWindowShown = [&] { return reportShown; };
        QTest::mouseMove(w->cmdReportScreen);
        QCOMPARE(w->focusWidget(), w->cmdTypeOfPurge);
        reportShown = false;
        // Without a point mouseMove goes to the middle of the button, where the mouse already is.
        // Another point makes sure that there is a move to react to.
        QTest::mouseMove(w->cmdReportScreen, QPoint(5, 5));
        QCOMPARE(w->focusWidget(), w->cmdReportScreen);
    }

    // The title is compared right after setWindowState, with no waiting, so it has to change
    // within that call, in both directions.
    void minimizedTitleIsQN()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        w->setWindowState(Qt::WindowMinimized);
        QCOMPARE(w->windowTitle(), QString("QN"));
        w->setWindowState(Qt::WindowNoState);
        QCOMPARE(w->windowTitle(), QString("Quillon 2.30d"));
    }

    // A folder name may contain line breaks, and shown raw it could pass for a line of its own.
    // The label shows them as backslash and letter, while the field keeps the real characters,
    // since they belong to the name on disk.
    void targetRowsShowControlCharactersEscaped()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        w->strDirpath = "/data/fake.txt purged.\r\nevil/";
        w->strFilespec = "a\tb.txt";
        w->ShowTarget();
        QCOMPARE(w->lblDirectory->text(), QString("/data/fake.txt purged.\\r\\nevil/"));
        QCOMPARE(w->lblFiles->text(), QString("a\\tb.txt"));
        QCOMPARE(w->strFilespec, QString("a\tb.txt"));
    }

    void targetRows_data()
    {
        QTest::addColumn<QString>("dirpath");
        QTest::addColumn<QString>("filespec");
        QTest::addColumn<QString>("folderRow");
        QTest::addColumn<QString>("explanation");
        QTest::addColumn<bool>("hint");

        // "/home/ann/" has 10 characters, so 59 more and the closing slash make 70, the longest
        // folder shown in full, and 60 more make 71, the shortest that is cut. The QCOMPARE guards
        // this count.
        const QString seventy = "/home/ann/" + QString(59, 'x') + '/';
        const QString seventyOne = "/home/ann/" + QString(60, 'x') + '/';
        QCOMPARE(seventy.size(), 70);
        QTest::newRow("nothing") << "" << "" << kNotSpecified << "" << true;
        QTest::newRow("folder only") << "/data/" << "" << "/data/" << "" << true;
        QTest::newRow("all files") << "/data/" << "*.*" << "/data/" << "(All files.)" << false;
        QTest::newRow("extension") << "/data/" << "*.doc" << "/data/" << "(All files with extension \"doc\".)" << false;
        QTest::newRow("pattern") << "/data/" << "a*.d*" << "/data/" << "(All files of the form \"a*.d*\".)" << false;
        // A name without a wildcard needs no explanation: the files row already says all.
        QTest::newRow("single file") << "/data/" << "Report.DOC" << "/data/" << "" << false;
        // These 21 characters get no explanation although they hold a wildcard; the shorter
        // patterns above do.
        QTest::newRow("long pattern") << "/data/" << "abcdefghijklmnopqrs.*" << "/data/" << "" << false;
        QTest::newRow("70 characters") << seventy << "*.*" << seventy << "(All files.)" << false;
        QTest::newRow("71 characters") << seventyOne << "*.*" << "/home/ann/...//" << "(All files.)" << false;
    }
    void targetRows()
    {
        QFETCH(QString, dirpath);
        QFETCH(QString, filespec);
        QFETCH(QString, folderRow);
        QFETCH(QString, explanation);
        QFETCH(bool, hint);
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        w->strDirpath = dirpath;
        w->strFilespec = filespec;
        w->ShowTarget();
        // How a folder of more than 70 characters is cut is left open: the text must contain three
        // dots and be no longer than 70.
        if (dirpath.size() > 70)
            QVERIFY2(w->lblDirectory->text().contains("...") && w->lblDirectory->text().size() <= 70,
                     qPrintable(w->lblDirectory->text()));
        else
            QCOMPARE(w->lblDirectory->text(), folderRow);
        QCOMPARE(w->lblFiles->text(), filespec.isEmpty() ? kNotSpecified : filespec);
        QCOMPARE(w->lblFiles2->text(), explanation);
        // The hint about purging multiple files stays until a file specification is set; a folder
        // alone does not remove it.
        QCOMPARE(w->lblSingleFile->text().isEmpty(), !hint);
        QCOMPARE(w->IsTargetSpecified(), !dirpath.isEmpty() && !filespec.isEmpty());
        if (!explanation.isEmpty()) {
            // Two conditions for the explanation: it starts behind the end of the specification as
            // this font draws it, and at least a set distance from the row's start. For "*.doc"
            // that distance is 123 x 5 + 300 = 915 twips, for "*.*" it is 615.
            const int textEnd = w->lblFiles->x() + w->lblFiles->fontMetrics().horizontalAdvance(filespec);
            QVERIFY(w->lblFiles2->x() > textEnd);
            const int offset = filespec == "*.*" ? 123 * 5 : 123 * filespec.size() + 300;
            QVERIFY(w->lblFiles2->x() >= w->lblFiles->x() + TwipsToPixelsX(offset));
        }
    }

    void longNamesStayInsideTheWindow()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        // 68 letters and two slashes make 70 characters, just within the limit by count, so here
        // the width in pixels decides.
        w->strDirpath = "/" + QString(68, 'W') + "/";
        w->strFilespec = QString(90, 'M') + ".TXT";
        w->ShowTarget();
        for (QLabel *label : {w->lblDirectory, w->lblFiles}) {
            QVERIFY(label->geometry().right() <= w->width());
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                     qPrintable(label->text()));
        }
        QVERIFY(w->lblDirectory->text().startsWith("/WW"));
        // The end of the name has to survive the shortening, so that the extension can still be
        // read; the ellipsis character therefore stands further to the left.
        QVERIFY(w->lblFiles->text().endsWith("M.TXT"));
        QVERIFY(w->lblFiles->text().contains(QChar(0x2026)));
    }

    // By default a QLabel guesses the format and would draw these names as bold or italic text
    // with the tags gone. Plain text shows the name as it is on disk.
    void labelsShowNamesAsTheyAre()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        w->strDirpath = "/tmp/<b>bold</b>/";
        w->strFilespec = "<i>x</i>";
        w->ShowTarget();
        QCOMPARE(w->lblDirectory->textFormat(), Qt::PlainText);
        QCOMPARE(w->lblFiles->textFormat(), Qt::PlainText);
    }

    // With a subfolder each click toggles the flag and both labels; without one the flag stays
    // off.
    void subfoldersToggleOnlyWithSubfolders()
    {
        ConfigHome config;
        ScriptedUser user;
        QTemporaryDir tmp;
        auto w = StartMainWindow();
        w->strDirpath = MakeFolder(tmp.path(), "with", true);
        w->strFilespec = "*.txt";
        w->blnSubdirectories = false;
        w->lblSetupFilename->setText("op.qns");
        QVERIFY(ScriptedUser::click(w.get(), "cmdSubdirectories"));
        QVERIFY(w->blnSubdirectories);
        QCOMPARE(w->lblSubdirectories->text(), QString("Yes"));
        QCOMPARE(w->lblSubdirectories2->text(), QString("(Operate on all specified files in lower subfolders.)"));
        // The setup no longer matches the file it came from, so the file's name goes.
        QCOMPARE(w->lblSetupFilename->text(), QString());
        QVERIFY(ScriptedUser::click(w.get(), "cmdSubdirectories"));
        QVERIFY(!w->blnSubdirectories);
        QCOMPARE(w->lblSubdirectories->text(), QString("No"));
        QCOMPARE(w->lblSubdirectories2->text(), QString("(Do not operate on files in lower subfolders.)"));

        w->strDirpath = MakeFolder(tmp.path(), "without", false);
        w->lblSetupFilename->setText("op.qns");
        // Clicked twice, so that neither the first nor a repeated click can turn the flag on.
        for (int i = 0; i < 2; ++i) {
            QVERIFY(ScriptedUser::click(w.get(), "cmdSubdirectories"));
            QVERIFY(!w->blnSubdirectories);
            QCOMPARE(w->lblSubdirectories->text(), QString("No"));
            QCOMPARE(w->lblSubdirectories2->text(), QString("(The folder has no subfolders.)"));
        }
        // Nothing in the setup was changed by these clicks, so the file name stays.
        QCOMPARE(w->lblSetupFilename->text(), QString("op.qns"));
    }

    // A file specification without a folder is no target, so the command drops it. The flag keeps
    // its start value and is not toggled.
    void subfoldersWithoutFolderClearsTheFiles()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        w->strFilespec = "left.over";
        w->ShowTarget();
        QVERIFY(ScriptedUser::click(w.get(), "cmdSubdirectories"));
        QCOMPARE(w->strFilespec, QString());
        QCOMPARE(w->lblFiles->text(), kNotSpecified);
        QVERIFY(w->blnSubdirectories);
    }

    void subfoldersOfAFolderThatIsGone()
    {
        ConfigHome config;
        ScriptedUser user;
        QTemporaryDir tmp;
        auto w = StartMainWindow();
        // Kept in a variable of its own because the command empties strDirpath, while the message
        // has to name the folder.
        const QString gone = tmp.path() + "/gone/";
        w->strDirpath = gone;
        w->strFilespec = "*.*";
        user.expectMessage("Error when attempting to access " + gone + ".", "Error", MsgIcon::Warning,
                           MsgButtons::OK, MsgAnswer::OK);
        QVERIFY(ScriptedUser::click(w.get(), "cmdSubdirectories"));
        // A folder that cannot be read takes the file specification with it, so no half of a
        // target is left.
        QCOMPARE(w->strDirpath, QString());
        QCOMPARE(w->strFilespec, QString());
        QCOMPARE(w->lblDirectory->text(), kNotSpecified);
        QVERIFY(user.verify());
    }

    // Both directions count as a change of the setup, so the label is filled again before the
    // second click to see it emptied each time.
    void confirmFilesTogglesBothRows()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        w->lblSetupFilename->setText("op.qns");
        QVERIFY(ScriptedUser::click(w.get(), "cmdConfirmFiles"));
        QVERIFY(w->blnConfirmFiles);
        QCOMPARE(w->lblConfirmFiles->text(), QString("Yes"));
        QCOMPARE(w->lblConfirmFiles2->text(), QString("(Confirm purge operation for each file.)"));
        QCOMPARE(w->lblSetupFilename->text(), QString());
        w->lblSetupFilename->setText("op.qns");
        QVERIFY(ScriptedUser::click(w.get(), "cmdConfirmFiles", Qt::MiddleButton));
        QVERIFY(!w->blnConfirmFiles);
        QCOMPARE(w->lblConfirmFiles->text(), QString("No"));
        QCOMPARE(w->lblConfirmFiles2->text(), QString("(Do not confirm purge operation for each file.)"));
        QCOMPARE(w->lblSetupFilename->text(), QString());
        // The accessor has to give the same answer as the field the command toggled.
        QVERIFY(!w->ConfirmFiles());
    }

    void typeOfPurgeCommand()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        // The window hands out the same dialog each time, so choices made in the first opening are
        // still there in the second.
        frmTypeOfPurge *d = w->TypeOfPurge();
        user.expectMessage("In the type of purge specified each file will be overwritten 8 times.  Is this OK?",
                           "Confirm purge type", MsgIcon::None, MsgButtons::YesNo, MsgAnswer::Yes);
        // The handler is set before the click because the click does not return until the dialog
        // is closed; what it checks is the state while the dialog is open. Index 1 in the list
        // means 2 passes, and type 1 makes 4 overwrites a pass, hence the 8 in the message.
        user.onModal("frmTypeOfPurge", [&](QDialog *) {
            QVERIFY(!w->fraMenu->isEnabled());
            d->optPurgeType[1]->click();
            d->cboNumberOfPasses[1]->setCurrentIndex(1);
            ScriptedUser::click(d, "cmdAccept");
        });
        w->lblSetupFilename->setText("op.qns");
        QVERIFY(ScriptedUser::click(w.get(), "cmdTypeOfPurge"));
        QVERIFY(w->fraMenu->isEnabled());
        QCOMPARE(w->lblTypeOfPurge->text(), QString("Alternate bit patterns, twice (= 8 overwrites)"));
        QCOMPARE(w->PurgeTypeCaption(), w->lblTypeOfPurge->text());
        QCOMPARE(w->PurgeType(), 1);
        QCOMPARE(w->NumberOfPasses(), 2);
        QCOMPARE(w->NumOverwrites(), 8);
        QCOMPARE(w->lblSetupFilename->text(), QString());

        // Cancel after changing type and count: the type on entry comes back,
        // the count stays, and the file label is emptied all the same.
        user.onModal("frmTypeOfPurge", [&](QDialog *) {
            d->optPurgeType[0]->click();
            d->cboNumberOfPasses[0]->setCurrentIndex(0);
            ScriptedUser::click(d, "cmdCancel");
        });
        w->lblSetupFilename->setText("op.qns");
        QVERIFY(ScriptedUser::click(w.get(), "cmdTypeOfPurge"));
        QCOMPARE(w->lblTypeOfPurge->text(), QString("Alternate bit patterns, twice (= 8 overwrites)"));
        // Index 0 is 1 pass. The count belongs to type 0, which Cancel has deselected again, so
        // the label above does not show it.
        QCOMPARE(d->cboNumberOfPasses[0]->currentText(), QString("1"));
        QCOMPARE(w->lblSetupFilename->text(), QString());
        QVERIFY(user.verify());
    }

    // Covers the three forms of the count, once, twice and digits, and the singular "overwrite"
    // for a total of 1. Type 0 makes one overwrite a pass, type 2 makes six: 9 x 6 = 54.
    void typeLabelWording_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("passes");
        QTest::addColumn<QString>("label");
        QTest::newRow("once") << 0 << 1 << "Random bytes, once (= 1 overwrite)";
        QTest::newRow("twice") << 0 << 2 << "Random bytes, twice (= 2 overwrites)";
        QTest::newRow("digits") << 2 << 9 << "Alternate bit patterns plus random bytes, 9 times (= 54 overwrites)";
    }
    void typeLabelWording()
    {
        QFETCH(int, type);
        QFETCH(int, passes);
        QFETCH(QString, label);
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        w->TypeOfPurge()->SelectPurgeType(type);
        w->TypeOfPurge()->SetNumberOfPasses(type, passes);
        // Type and count are set in the dialog object, which is not open here; this call builds
        // the label from them.
        w->ShowPurgeType();
        QCOMPARE(w->lblTypeOfPurge->text(), label);
        QCOMPARE(w->lblTypeOfPurge->y(), w->cmdTypeOfPurge->y() + TwipsToPixelsY(150));
    }

    void runsReadTheSetup()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        // Seen through RunSetup, the way a run sees the window. Both flags are set to the opposite
        // of their start values, so an accessor that ignored its field would be noticed.
        RunSetup &setup = *w;
        w->blnSubdirectories = false;
        w->blnConfirmFiles = true;
        QVERIFY(!setup.Subdirectories());
        QVERIFY(setup.ConfirmFiles());
        setup.SetNumFiles(40000);
        QCOMPARE(w->intNumFiles, qint64(40000));
        // start(1) sets the interval to 1 millisecond, so the 4000 must come from the window's own
        // answer to the first tick. QTRY_COMPARE keeps the event loop running until then, and stop
        // prevents further ticks.
        w->Clock->start(1);
        QTRY_COMPARE(w->Clock->interval(), 4000);
        w->Clock->stop();
    }

    void quitClosesEveryWindow()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        // A top-level window without a parent: it does not close just because the main window
        // does, so Quit has to reach it separately.
        QWidget other;
        other.show();
        QVERIFY(ScriptedUser::click(w.get(), "cmdQuit"));
        QVERIFY(!w->isVisible());
        QVERIFY(!other.isVisible());
    }
};

// Creates the QApplication and runs the slots; the moc output follows because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_MAIN(frmMainTest)
#include "frmMain_test.moc"
