// The three dialogs a purge may show on its way: per-file confirmation, the
// anti-virus query and the anti-virus advice, and what each button does to
// the running purge.
#include "report/ReportRunControls.h"
#include "report/frmAntiVirusQuery.h"
#include "report/frmConfirmFiles.h"
#include "report/frmPurgeWarning.h"
#include "ui/Seams.h"
#include "ui/testing/ScriptedUser.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// Stands in for the report window: each call a dialog makes is recorded in a flag for the test to
// read afterwards. purgeRun works the other way round, as the test sets it to choose what
// IsPurgeRun answers.
struct FakeReport : ReportRunControls {
    bool stopPauseVisible = true;
    bool purgeRemaining = false;
    bool stopped = false;
    bool purgeRun = true;
    void SetStopPauseVisible(bool visible) override { stopPauseVisible = visible; }
    void PurgeRemainingFiles() override { purgeRemaining = true; }
    void StopRun() override { stopped = true; }
    bool IsPurgeRun() const override { return purgeRun; }
};

} // namespace

// The dialogs are shared instances that keep their fields from one test to the next, so each test
// sets the fields it depends on before showing one. ShowModal returns once the scripted handler
// has closed the dialog, which is why handlers are registered first and results are read after it.
class SafetyDialogsTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a button's object name and the state expected once the dialog has closed.
    // Only "all subsequent" brings the Stop and Pause controls back, since no further question is
    // to come; after Yes, No and Stop they remain hidden.
    void confirmFilesButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("stopPauseVisible");
        QTest::addColumn<bool>("purgeRemaining");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("Yes") << "cmdYes" << true << false << false << false;
        QTest::newRow("No") << "cmdNo" << false << false << false << false;
        QTest::newRow("all subsequent") << "cmdYesAndDontShowAgain" << true << true << true << false;
        QTest::newRow("Stop") << "cmdStopPurge" << false << false << false << true;
    }
    void confirmFilesButtons()
    {
        QFETCH(QString, button);
        QFETCH(bool, confirmed);
        QFETCH(bool, stopPauseVisible);
        QFETCH(bool, purgeRemaining);
        QFETCH(bool, stopped);
        FakeReport report;
        frmConfirmFiles &dlg = frmConfirmFiles::Instance();
        dlg.Report = &report;
        // Set to true so that the No and Stop rows, which expect false, show that the dialog
        // itself changed the value.
        dlg.blnFileConfirmed = true;
        dlg.lblFile->setText(QStringLiteral("/home/ann/old/letter.txt"));

        ScriptedUser user;
        user.onModal("frmConfirmFiles", [&](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Confirm purging of this file"));
            QCOMPARE(dlg.lblPurgeThisFile->text(), QStringLiteral("Purge this file?"));
            QCOMPARE(dlg.cmdYesAndDontShowAgain->text(),
                     QStringLiteral("Purge this file and all subsequent files (don't show this again)."));
            QCOMPARE(dlg.cmdStopPurge->text(), QStringLiteral("Stop this purge"));
            // Nothing may pause or stop the run behind the dialog.
            QVERIFY(!report.stopPauseVisible);
            ScriptedUser::click(d, button);
        });
        ShowModal(&dlg);
        QVERIFY(dlg.Answered());
        QCOMPARE(dlg.blnFileConfirmed, confirmed);
        QCOMPARE(report.stopPauseVisible, stopPauseVisible);
        QCOMPARE(report.purgeRemaining, purgeRemaining);
        QCOMPARE(report.stopped, stopped);
        // The dialog outlives this function but the fake report does not, so the pointer is
        // cleared before the report goes out of scope.
        dlg.Report = nullptr;
    }

    void confirmFilesClosedOtherwiseConfirmsNothing()
    {
        FakeReport report;
        frmConfirmFiles &dlg = frmConfirmFiles::Instance();
        dlg.Report = &report;
        dlg.blnFileConfirmed = true;
        ScriptedUser user;
        // Closing the window presses no button. Answered() must then be false, which lets a caller
        // tell this apart from a Yes or No, and the run is not told to stop.
        user.onModal("frmConfirmFiles", [](QDialog *d) { d->close(); });
        ShowModal(&dlg);
        QVERIFY(!dlg.Answered());
        QVERIFY(!report.stopped);
        dlg.Report = nullptr;
    }

    void antiVirusQuery_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("no");
        QTest::newRow("Yes") << "cmdYes" << false;
        QTest::newRow("No") << "cmdNo" << true;
        QTest::newRow("Don't know") << "cmdDontKnow" << false;
    }
    void antiVirusQuery()
    {
        QFETCH(QString, button);
        QFETCH(bool, no);
        frmAntiVirusQuery &dlg = frmAntiVirusQuery::Instance();
        // Starts as true, the opposite of what the handler expects on entry, so the check there
        // shows that opening the dialog resets an earlier answer.
        dlg.blnNo = true;
        ScriptedUser user;
        user.onModal("frmAntiVirusQuery", [&](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Antivirus software query"));
            QCOMPARE(dlg.lblQuestion->text(),
                     QStringLiteral("Is Norton AntiVirus Auto-Protect, or some other antivirus software, "
                                    "currently active on this PC?"));
            QVERIFY(!dlg.blnNo);
            // QApplication::focusWidget() looks at the active window only, so the dialog is made
            // active before the default button is checked.
            QApplication::setActiveWindow(d);
            QCOMPARE(QApplication::focusWidget(), dlg.cmdDontKnow);
            ScriptedUser::click(d, button);
        });
        ShowModal(&dlg);
        QCOMPARE(dlg.blnNo, no);

        // Closed without an answer: not a No.
        user.onModal("frmAntiVirusQuery", [](QDialog *d) { d->close(); });
        // In the "No" row blnNo is still true from the first showing, so this second showing fails
        // if the old answer is carried over.
        ShowModal(&dlg);
        QVERIFY(!dlg.blnNo);
    }

    void purgeAdvice()
    {
        FakeReport report;
        frmPurgeWarning &dlg = frmPurgeWarning::Instance();
        dlg.Report = &report;
        dlg.blnShowPurgeWarning = true;
        // A leftover cancel from an earlier showing; the handler expects it to be false again once
        // the dialog is open.
        dlg.blnStopPurge = true;
        dlg.strPurgeFilePath = QStringLiteral("/home/ann/setup.exe");
        ScriptedUser user;

        user.onModal("frmPurgeWarning", [&](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Purge advice"));
            QCOMPARE(dlg.lblMessage->text(),
                     QStringLiteral(
                         "The file /home/ann/setup.exe will now be purged.  If Norton AntiVirus "
                         "Auto-Protect (or a similar utility) is active then it may produce a warning "
                         "message (each time the file  is to be overwritten).  If so, do not stop the "
                         "operation but rather allow it to continue.\r\n\r\nIt is better to disable your "
                         "antivirus software either before running Quillon or during a run (like now)."));
            QCOMPARE(dlg.chkDontShowAgain->text(),
                     QStringLiteral("Don't display this advice again during this operation."));
            QVERIFY(!dlg.blnStopPurge);
            QVERIFY(dlg.cmdStopPurge->isVisible());
            QCOMPARE(dlg.cmdStopPurge->text(), QStringLiteral("Cancel purge operation"));
            QApplication::setActiveWindow(d);
            QCOMPARE(QApplication::focusWidget(), dlg.cmdOK);
            ScriptedUser::click(d, "cmdOK");
        });
        ShowModal(&dlg);
        // Counted straight after the first showing, so the one beep belongs to that showing alone.
        QCOMPARE(user.beeps(), 1);
        QVERIFY(dlg.blnShowPurgeWarning);
        QVERIFY(!dlg.blnStopPurge);

        // The box switches the advice off as soon as it is ticked, and OK keeps that.
        user.onModal("frmPurgeWarning", [&](QDialog *d) {
            QApplication::setActiveWindow(d);
            // Three clicks leave the box ticked: the first turns blnShowPurgeWarning off, the
            // second turns it on again and the third turns it off. The value is checked while the
            // dialog is still open, so it follows the box and does not wait for OK. The focus must
            // also return to OK after a click on the box.
            ScriptedUser::click(d, "chkDontShowAgain");
            QVERIFY(!dlg.blnShowPurgeWarning);
            QCOMPARE(QApplication::focusWidget(), dlg.cmdOK);
            ScriptedUser::click(d, "chkDontShowAgain");
            QVERIFY(dlg.blnShowPurgeWarning);
            ScriptedUser::click(d, "chkDontShowAgain");
            ScriptedUser::click(d, "cmdOK");
        });
        ShowModal(&dlg);
        QVERIFY(!dlg.blnShowPurgeWarning);
        QVERIFY(!dlg.blnStopPurge);

        // Cancelling sets blnStopPurge, and the showing after this one relies on that: its final
        // check for false only means something because the flag was true before it opened.
        user.onModal("frmPurgeWarning", [&](QDialog *d) { ScriptedUser::click(d, "cmdStopPurge"); });
        ShowModal(&dlg);
        QVERIFY(dlg.blnStopPurge);

        // Outside a purge there is no purge to cancel.
        report.purgeRun = false;
        // The same dialog instance now gets false from IsPurgeRun, so the cancel button's
        // visibility has to be decided afresh at each showing.
        user.onModal("frmPurgeWarning", [&](QDialog *d) {
            QVERIFY(!dlg.cmdStopPurge->isVisible());
            ScriptedUser::click(d, "cmdOK");
        });
        ShowModal(&dlg);
        QVERIFY(!dlg.blnStopPurge);
        // The box is still ticked from the second showing. Unticking it leaves the shared dialog
        // as a later user of it would expect.
        dlg.chkDontShowAgain->setChecked(false);
        dlg.Report = nullptr;
    }
};

// Supplies the QApplication that widgets need and runs the slots. The moc include below is
// required because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(SafetyDialogsTest)
#include "SafetyDialogs_test.moc"
