// The "List files" command from its checks to the end of the listing, with a
// stand-in main window: two frames, the command button and a position.
#include "report/StartListing.h"
#include "report/frmReport.h"
#include "run/testing/FakeRunSetup.h"
#include "ui/Seams.h"
#include "ui/testing/ScriptedUser.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Each test fills the temporary folder, scripts the expected messages and calls ListFilesCommand,
// then checks the report as soon as the call returns. What holds only during the run is caught by
// a timer that fires while the run processes events.
class StartListingTest : public QObject {
    Q_OBJECT

private:
    // One folder serves all tests, so cleanup() has to empty it and create it again.
    QTemporaryDir tmp;
    FakeRunSetup setup;
    std::unique_ptr<QWidget> main;
    QWidget *fraMenu = nullptr;
    QWidget *fraSetup = nullptr;
    QPushButton *cmdListFiles = nullptr;
    // The report has two owners, this pointer and its parent widget. It must be reset before main,
    // or main would delete it first and this pointer would delete it again.
    std::unique_ptr<frmReport> report;

    QString root() const { return tmp.path() + QLatin1Char('/'); }
    // Creates missing subfolders too, so "sub/a.txt" works. The three bytes written are the "(3
    // bytes)" expected in the listing.
    void file(const QString &relative)
    {
        QDir().mkpath(QFileInfo(root() + relative).path());
        QFile file(root() + relative);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("abc");
    }
    RunStart start(const QString &folder, const QString &filespec)
    {
        // The two empty values at the end are clearFilespec and fileNames. With no names given,
        // the file specification decides the target.
        return RunStart{folder, filespec, {fraMenu, fraSetup}, main.get(), cmdListFiles, {}, {}};
    }
    bool framesEnabled() const { return fraMenu->isEnabled() && fraSetup->isEnabled(); }

private slots:
    // Fixes the default locale so that text formatted with it does not vary with the machine's
    // settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void init()
    {
        // A fresh setup undoes what a test changed, such as subdirectories.
        setup = FakeRunSetup();
        main = std::make_unique<QWidget>();
        main->setGeometry(100, 80, 640, 480);
        fraMenu = new QWidget(main.get());
        fraSetup = new QWidget(main.get());
        // The button is a child of fraMenu and so is disabled along with it. The focus test
        // therefore also depends on the frames being enabled before the focus is given back.
        cmdListFiles = new QPushButton(QStringLiteral("List files"), fraMenu);
        cmdListFiles->setObjectName(QStringLiteral("cmdProcessFiles"));
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        report = std::make_unique<frmReport>(setup, main.get());
    }
    void cleanup()
    {
        report.reset();
        main.reset();
        QDir(root()).removeRecursively();
        QDir().mkpath(root());
    }

    // ROOT stands for the temporary folder, whose path is known only at run time. The first two
    // rows stop at the target check, titled "Error"; the other three get as far as the count and
    // carry the command's caption. The last row shows that B.DOC does not match the existing
    // b.doc.
    void refusedBeforeAnythingRuns_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("filespec");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("no folder") << "" << "*.txt" << "No files specified." << "Error";
        QTest::newRow("no files") << "ROOT" << "" << "No files specified." << "Error";
        QTest::newRow("no match for a pattern") << "ROOT" << "*.txt" << "There are no files in ROOT matching *.txt."
                                                << "List files";
        QTest::newRow("single file missing") << "ROOT" << "a.txt" << "File a.txt not found." << "List files";
        QTest::newRow("match by case only") << "ROOT" << "B.DOC" << "File B.DOC not found." << "List files";
    }
    void refusedBeforeAnythingRuns()
    {
        QFETCH(QString, folder);
        QFETCH(QString, filespec);
        QFETCH(QString, text);
        QFETCH(QString, title);
        file("b.doc");
        folder.replace("ROOT", root());
        text.replace("ROOT", root());
        ScriptedUser user;
        user.expectMessage(text, title, MsgIcon::Warning, MsgButtons::OK, MsgAnswer::OK);
        ListFilesCommand(*report, setup, start(folder, filespec));
        QVERIFY(user.verify());
        QVERIFY(!report->isVisible());
        QVERIFY(report->ReportText().isEmpty());
        QVERIFY(framesEnabled());
    }

    void listsWithFramesDisabledAndPlacesTheReport()
    {
        file("a.txt");
        ScriptedUser user;
        bool disabledWhileRunning = false;
        QRect placed;
        QString caption;
        // Fires at the first event processing inside the run. The frames are enabled again by the
        // time the command returns, so their disabled state can be seen only from here.
        QTimer::singleShot(0, report.get(), [&] {
            disabledWhileRunning = !fraMenu->isEnabled() && !fraSetup->isEnabled();
            placed = QRect(report->pos(), report->size());
            caption = report->windowTitle();
        });
        ListFilesCommand(*report, setup, start(root(), "*.txt"));
        QVERIFY(disabledWhileRunning);
        QCOMPARE(caption, QStringLiteral("List files *.txt"));
        QCOMPARE(placed.x(), main->x());
        // A twip is 1/1440 inch, so 450 twips come to 30 pixels at 96 dots per inch.
        QCOMPARE(placed.y(), main->y() + TwipsToPixelsY(450));
        QCOMPARE(placed.width(), main->width());
        QVERIFY(report->LastRequest().kind == RunKind::List);
        QVERIFY(!report->IsPurgeRun());
        QVERIFY(report->ReportText().startsWith(root() + "\r\na.txt (3 bytes)   \r\n"));
        QVERIFY(framesEnabled());
        QVERIFY(report->isVisible());
        // Window activation comes through the window system and may arrive late, so this check is
        // retried.
        QTRY_VERIFY(report->isActiveWindow());
    }

    void withSubfoldersAnEmptyTopFolderStillLists()
    {
        // Nothing in the top folder matches. With subdirectories set the count is skipped, so no
        // refusal appears and the report begins at "sub/".
        file("sub/a.txt");
        setup.subdirectories = true;
        ScriptedUser user;
        ListFilesCommand(*report, setup, start(root(), "*.txt"));
        QVERIFY(report->ReportText().startsWith(root() + "sub/\r\n"));
    }

    // The count has told the user why; the listing still starts and its
    // report says the same.
    void anUnreadableFolderStillLists()
    {
        const QString missing = root() + "missing/";
        ScriptedUser user;
        // This message comes from the count, which gives -1. That value is not treated as zero
        // files, so no "no files" warning follows and the listing runs.
        user.expectMessage("No such file or directory", "Error", MsgIcon::Information, MsgButtons::OK, MsgAnswer::OK);
        ListFilesCommand(*report, setup, start(missing, "*.txt"));
        QVERIFY(user.verify());
        QVERIFY(report->ReportText().startsWith("Folder " + missing + " cannot be read: No such file or directory.\r\n"));
    }

    void closedDuringTheRunTheCommandTakesTheFocus()
    {
        file("a.txt");
        file("b.txt");
        ScriptedUser user;
        // Presses Close while the run is under way. The report is then hidden but still exists, so
        // the focus falls to the command button and the text remains readable.
        QTimer::singleShot(0, report.get(), [&] {
            QTest::mouseClick(report->findChild<QPushButton *>("cmdClose"), Qt::LeftButton);
        });
        ListFilesCommand(*report, setup, start(root(), "*.txt"));
        QVERIFY(!report->isVisible());
        QVERIFY(report->ReportText().contains("File listing was stopped."));
        QVERIFY(framesEnabled());
        // Asks the window for its own focus widget, which does not require the window to be
        // active.
        QCOMPARE(main->focusWidget(), cmdListFiles);
    }
};

QTEST_MAIN(StartListingTest)
#include "StartListing_test.moc"
