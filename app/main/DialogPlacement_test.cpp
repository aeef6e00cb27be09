// Every window on a small screen at a large scale: 1280 x 720 pixels at a
// scale factor of 1.5 (853 x 480 in the program's units), as CTest sets it
// up for this test. Wherever the main window stands, each dialog's frame,
// title bar and buttons included, lies inside the screen's available area.
#include "filldisk/FillDiskTexts.h"
#include "help/frmHelp.h"
#include "main/FillDiskCommand.h"
#include "main/HelpCommands.h"
#include "main/RunCommands.h"
#include "main/frmMain.h"
#include "main/testing/MainWindowFixture.h"
#include "report/frmPurgeWarning.h"
#include "report/frmReport.h"
#include "ui/testing/ScriptedUser.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

// For the fault messages: a rectangle at the origin, 853 wide and 480 high, reads "0,0 853x480".
QString Describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Notes a window whose frame leaves the available area.
void CheckInside(QWidget *window, QStringList *faults)
{
    // The second fitting is queued when the window is shown.
    QCoreApplication::processEvents();
    // The available area leaves out space the desktop reserves, such as a task bar, and is in the
    // same scaled units as the window's frame.
    const QRect area = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    // Equal rectangles mean that the platform drew no title bar or border. The containment test
    // would then say nothing about them, so this counts as a fault of its own.
    if (frame == window->geometry())
        faults->append(window->objectName() + QStringLiteral(": no frame to measure"));
    if (!area.contains(frame))
        faults->append(QStringLiteral("%1: frame %2 outside %3").arg(window->objectName(), Describe(frame), Describe(area)));
}

}  // namespace

class DialogPlacementTest : public QObject {
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip the remaining tests, which would mean little on a screen
    // of another size or scale.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QScreen *screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        QCOMPARE(screen->devicePixelRatio(), 1.5);
        // The scaled size is in whole units, so the way back needs rounding: 853 x 1.5 is 1279.5,
        // which becomes 1280, and 480 x 1.5 is exactly 720.
        QCOMPARE((QSizeF(screen->geometry().size()) * 1.5).toSize(), QSize(1280, 720));
    }

    void everyDialogOpensInsideTheScreen_data()
    {
        QTest::addColumn<QString>("corner");
        QTest::newRow("main window top left") << "top left";
        QTest::newRow("main window centred") << "centre";
        QTest::newRow("main window bottom right") << "bottom right";
    }
    void everyDialogOpensInsideTheScreen()
    {
        QFETCH(QString, corner);
        ConfigHome config;
        ScriptedUser user;
        QTemporaryDir tmp;
        const QString folder = MakeFolder(tmp.path(), "data", true);
        WriteBytes(folder + "b.doc", "watched by anti-virus programs");
        auto w = StartMainWindow();
        // The commands are connected to their real work here, because most of the dialogs measured
        // open in the course of it.
        ConnectRunCommands(*w);
        ConnectHelpCommands(*w);
        ConnectFillDiskCommand(*w);
        const QRect area = w->screen()->availableGeometry();
        const QSize frame = w->frameGeometry().size();
        // move() places the frame's top left corner, and QRect::bottomRight is the last point
        // inside the area, hence the added (1, 1). With a right edge at 852 and a frame 300 wide,
        // x is 852 - 300 + 1 = 553, and the frame covers 553 to 852.
        if (corner == "bottom right")
            w->move(area.bottomRight() - QPoint(frame.width(), frame.height()) + QPoint(1, 1));
        else if (corner == "centre")
            w->move(area.center() - QPoint(frame.width(), frame.height()) / 2);
        else
            w->move(area.topLeft());
        // The main window has to fit before its dialogs are judged.
        QVERIFY(area.contains(w->frameGeometry()));

        QStringList faults;
        QStringList seen;
        // Measures a dialog while it is open and notes its name, so the end of the test can tell a
        // dialog that fits from one that did not open.
        const auto check = [&](QDialog *d) {
            seen << d->objectName();
            CheckInside(d, &faults);
        };
        user.onModal("frmTypeOfPurge", [&](QDialog *d) { check(d); ScriptedUser::click(d, "cmdCancel"); });
        user.onModal("frmSpecifyDirectory", [&](QDialog *d) { check(d); QTest::keyClick(d, Qt::Key_Escape); });
        user.onModal("frmSpecifyFiles", [&](QDialog *d) { check(d); QTest::keyClick(d, Qt::Key_Escape); });
        user.onModal("frmSpecifyDrive", [&](QDialog *d) { check(d); ScriptedUser::click(d, "cmdCancel"); });
        user.onModal("frmCredits", [&](QDialog *d) { check(d); ScriptedUser::click(d, "cmdClose"); });
        // From here on the answers agree to the purge, since a refusal would end it before the
        // later dialogs appear.
        user.onModal("frmPurgeConfirmation", [&](QDialog *d) { check(d); ScriptedUser::click(d, "cmdDoPurge"); });
        user.onModal("frmAntiVirusQuery", [&](QDialog *d) { check(d); ScriptedUser::click(d, "cmdYes"); });
        user.onModal("frmPurgeWarning", [&](QDialog *d) { check(d); ScriptedUser::click(d, "cmdOK"); });
        user.onModal("frmConfirmFiles", [&](QDialog *d) {
            check(d);
            // The report window is shown behind the question.
            if (frmReport *report = ReportWindowOf(*w))
                CheckInside(report, &faults);
            ScriptedUser::click(d, "cmdYes");
        });

        w->strDirpath = folder;
        w->strFilespec = "*.*";
        w->blnSubdirectories = false;
        // Without this flag the file question would not come up.
        w->blnConfirmFiles = true;
        w->ShowTarget();
        for (const char *command : {"cmdTypeOfPurge", "cmdSpecifyDirectory", "cmdSpecifyFiles"})
            QVERIFY(ScriptedUser::click(w.get(), command));

        // "Yes" leads on to the drive window, whose handler cancels, so no disk is filled.
        user.expectMessage(FillDiskQuestion(), FillDiskTitle(), MsgIcon::None, MsgButtons::YesNo, MsgAnswer::Yes);
        QVERIFY(ScriptedUser::click(w.get(), "cmdFillDisk"));

        QVERIFY(ScriptedUser::click(w.get(), "cmdHelp"));
        frmHelp *help = HelpWindowOf(*w);
        QVERIFY(help && help->isVisible());
        // The help window is not modal and has no handler; it is measured here, directly after its
        // command.
        CheckInside(help, &faults);
        QVERIFY(ScriptedUser::click(help, "cmdCredit"));
        help->hide();

        // The warning is one instance shared by the three rows, so its flag is set in each and not
        // taken over from the row before.
        frmPurgeWarning::Instance().blnShowPurgeWarning = true;
        QVERIFY(ScriptedUser::click(w.get(), "cmdProcessFiles_1"));
        frmReport *report = ReportWindowOf(*w);
        QVERIFY(report && report->isVisible());
        // Measured a second time, now that the purge has finished.
        CheckInside(report, &faults);
        QVERIFY(!QFile::exists(folder + "a.txt"));
        report->hide();

        // Order and number both count. The file question appears twice, with the anti-virus query
        // and the purge warning in between.
        QCOMPARE(seen, QStringList({"frmTypeOfPurge", "frmSpecifyDirectory", "frmSpecifyFiles", "frmSpecifyDrive",
                                    "frmCredits", "frmPurgeConfirmation", "frmConfirmFiles", "frmAntiVirusQuery",
                                    "frmPurgeWarning", "frmConfirmFiles"}));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        QVERIFY(user.verify());
    }
};

QTEST_MAIN(DialogPlacementTest)
#include "DialogPlacement_test.moc"
