// "List files" from the main window's command column to the finished
// report, with the real main window, setup and report window.
#include "main/CommandButton.h"
#include "main/RunCommands.h"
#include "main/frmMain.h"
#include "main/testing/MainWindowFixture.h"
#include "run/frmReport.h"
#include "ui/Seams.h"
#include "ui/testing/ScriptedUser.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class RunCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName() + " left open"));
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
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(1024 * 1024));
        QFile other(folder + "b.doc");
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
        QVERIFY(w->fraMenu->isEnabled());
        QVERIFY(w->fraSetup->isEnabled());
        QCOMPARE(report->pos(), QPoint(w->x(), w->y() + TwipsToPixelsY(450)));

        // The same window serves the next run.
        QTest::mouseClick(w->cmdProcessFiles[2], Qt::MiddleButton);
        QCOMPARE(ReportWindowOf(*w), report);
        QTest::mouseClick(report->findChild<QPushButton *>("cmdClose"), Qt::LeftButton);
        QVERIFY(!report->isVisible());
    }

    void rightButtonRunsNothing()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        ConnectRunCommands(*w);
        w->strDirpath = "/";
        w->strFilespec = "*.*";
        QSignalSpy help(w.get(), &frmMain::helpRequested);
        QTest::mouseClick(w->cmdProcessFiles[2], Qt::RightButton);
        QCOMPARE(help.count(), 1);
        QCOMPARE(help.first().first().toInt(), 5);
        QVERIFY(!ReportWindowOf(*w));
    }

    void nothingSpecified()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        ConnectRunCommands(*w);
        user.expectMessage("No files specified.", "Error", MsgIcon::Warning, MsgButtons::OK, MsgAnswer::OK);
        QTest::mouseClick(w->cmdProcessFiles[2], Qt::LeftButton);
        QVERIFY(user.verify());
    }
};

QTEST_MAIN(RunCommandsTest)
#include "RunCommands_test.moc"
