// Window tests of the report window and the listing run, on real temporary
// trees. Pause, Stop and Close are clicked on the real buttons while a
// chosen file is on its way, as a user would; the run acts on them after
// that file.
#include "report/frmReport.h"
#include "run/testing/FakeRunSetup.h"
#include "platform/testing/NoRootBypass.h"
#include "platform/testing/TestTree.h"
#include "ui/Seams.h"
#include "ui/testing/ScriptedUser.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The line that closes a report under the setup these tests start from. Where an estimate is
// expected it comes after this line, so kType is joined on separately.
const QString kType = QStringLiteral("Purge type: Random bytes, 1 time (= 1 overwrite)\r\n");

// The report window with a hand on the walk: the action runs once, when the
// walk takes up the file whose path ends with "/" + file.
class WatchedReport : public frmReport {
public:
    using frmReport::frmReport;

    // Holds one pending action; a second call before the first has run replaces it. Call it before
    // the run starts, because ProcessFiles returns only when the run is over.
    void AtFile(const QString &file, std::function<void()> action)
    {
        file_ = file;
        action_ = std::move(action);
    }

    // An action set for a file the walk never took up.
    bool ActionLeft() const { return bool(action_); }

    // The base class goes first, so the window has dealt with the file when the action clicks.
    // Matching on the slash plus the name keeps "a.txt" from also matching "ba.txt".
    void FileTakenUp(const QString &path) override
    {
        frmReport::FileTakenUp(path);
        if (action_ && path.endsWith(QLatin1Char('/') + file_))
            std::exchange(action_, {})();
    }

private:
    QString file_;
    std::function<void()> action_;
};

// One file's line as the report shows it. The size comes as text with its separators already in:
// Line("a.txt", "1,234") gives "a.txt (1,234 bytes)", three spaces and CR LF.
QString Line(const QString &name, const QString &size)
{
    return name + QStringLiteral(" (") + size + QStringLiteral(" bytes)   \r\n");
}

} // namespace

// Qt Test runs init and cleanup around each test and each data row, so a test starts with a fresh
// setup and window. Most expected texts are whole reports, so a changed space or line end shows up
// as a failure.
class frmReportTest : public QObject {
    Q_OBJECT

private:
    // Declared before the report, which keeps a reference to it: members are destroyed in reverse
    // order, so the setup outlives the window.
    FakeRunSetup setup;
    std::unique_ptr<WatchedReport> report;

    QPushButton *button(const char *name) { return report->findChild<QPushButton *>(name); }
    QLabel *label() { return report->findChild<QLabel *>("lblPausedDone"); }
    QPlainTextEdit *textArea() { return report->findChild<QPlainTextEdit *>("txbText"); }
    void click(const char *name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    // While the walk is at the file: the run acts on it after the file.
    void atFile(const QString &file, std::function<void()> action) { report->AtFile(file, std::move(action)); }

    // Runs a whole listing and returns a copy of its report. The request is made from the setup at
    // this point, so a test must change the setup before calling. The window is shown first,
    // because the tests click its buttons and check what is visible.
    QString list(const QString &folder, const QString &filespec)
    {
        report->show();
        report->ProcessFiles(RequestFromSetup(RunKind::List, setup, folder, filespec));
        return report->ReportText();
    }

private slots:
    // The expected texts use a comma for thousands and a point for decimals. The window's QLocale
    // member takes the default when it is constructed, so the default must be set before the first
    // init.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void init()
    {
        setup = FakeRunSetup();
        report = std::make_unique<WatchedReport>(setup);
    }
    // An action that is still waiting means the test's click never happened, and the test might
    // have passed without trying anything. A failed check returns here, and the next init then
    // replaces the window.
    void cleanup()
    {
        QVERIFY2(!report->ActionLeft(), "the walk never came to the file the test named");
        report.reset();
    }

    void oneFileHasNoCount()
    {
        ScriptedUser user;
        TestTree tree;
        tree.sparse("a.txt", 1234);
        tree.sparse("b.dat", 99);
        // 1234 / 1024 is 1.205 to three decimals. b.dat does not match and adds nothing, and with
        // a single file the report has no "Number of files" line.
        QCOMPARE(list(tree.root(), "*.txt"),
                 tree.root() + "\r\n" + Line("a.txt", "1,234") + "\r\n" + "Total KB: 1.205\r\n\r\n" + kType);
        QVERIFY(button("cmdClose")->isVisible());
        QVERIFY(button("cmdCopyToClipboard")->isVisible());
        QVERIFY(!button("cmdStop")->isVisible());
        QVERIFY(!button("cmdPauseContinue")->isVisible());
        QCOMPARE(label()->text(), QString());
        // The text area separates its lines with LF and the report with CR LF, so one side is
        // converted before comparing.
        QCOMPARE(textArea()->toPlainText(), QString(report->ReportText()).replace("\r\n", "\n"));
    }

    void twoFilesThenSummary()
    {
        ScriptedUser user;
        TestTree tree;
        tree.sparse("b.txt", 56);
        tree.sparse("a.txt", 1234);
        // b.txt was made first but is listed second, which shows that names are sorted. The total
        // is (1234 + 56) / 1024, or 1.260.
        QCOMPARE(list(tree.root(), "*.txt"),
                 tree.root() + "\r\n" + Line("a.txt", "1,234") + Line("b.txt", "56") + "\r\n"
                     + "Number of files: 2\r\nTotal KB: 1.260\r\n\r\n" + kType);
        // The count the window passes on when the run enters a folder: one folder, two matching
        // files.
        QCOMPARE(setup.numFilesSet, QList<qint64>({2}));
    }

    void totalsAroundAThousandKilobytes_data()
    {
        QTest::addColumn<qint64>("second");
        QTest::addColumn<QString>("total");
        // The first file has 1000 bytes and the second brings the sum to the wanted value. 1023999
        // / 1024 is 999.999 with its decimals; one byte more makes exactly 1000 KB, which is shown
        // without decimals and with a separator.
        QTest::newRow("1023999 bytes") << qint64(1023999 - 1000) << "Total KB: 999.999\r\n";
        QTest::newRow("1024000 bytes") << qint64(1024000 - 1000) << "Total KB: 1,000\r\n";
    }
    void totalsAroundAThousandKilobytes()
    {
        QFETCH(qint64, second);
        QFETCH(QString, total);
        ScriptedUser user;
        TestTree tree;
        tree.sparse("a.txt", 1000);
        tree.sparse("b.txt", second);
        QVERIFY(list(tree.root(), "*.txt").contains("\r\nNumber of files: 2\r\n" + total + "\r\n" + kType));
    }

    // Files first, then each subfolder finished before the next, in name
    // order; links and FIFOs are never listed or entered.
    void subfoldersOnAndOff()
    {
        ScriptedUser user;
        TestTree tree;
        tree.sparse("B.txt", 1);
        tree.sparse("a.txt", 2);
        tree.sparse("z/y.txt", 3);
        tree.sparse("z/deeper/x.txt", 4);
        tree.sparse("m/w.txt", 5);
        tree.folder("empty");
        QVERIFY(QFile::link(tree.root() + "a.txt", tree.root() + "link.txt"));
        QVERIFY(QFile::link(tree.root() + "z", tree.root() + "linked folder"));
        // The FIFO and link.txt both match "*.txt" by name, so only their kind keeps them out of
        // the list.
        QCOMPARE(mkfifo(QFile::encodeName(tree.root() + "fifo.txt").constData(), 0600), 0);

        // "B.txt" comes before "a.txt": the order goes by character code, not by the alphabet
        // regardless of case.
        const QString top = tree.root() + "\r\n" + Line("B.txt", "1") + Line("a.txt", "2") + "\r\n";
        QCOMPARE(list(tree.root(), "*.txt"), top + "Number of files: 2\r\nTotal KB: 0.003\r\n\r\n" + kType);

        setup.subdirectories = true;
        // The first listing left its own count here; without clearing, the list compared below
        // would start with it.
        setup.numFilesSet.clear();
        QCOMPARE(list(tree.root(), "*.txt"),
                 top + tree.root() + "m/\r\n" + Line("w.txt", "5") + "\r\n"
                     + tree.root() + "z/\r\n" + Line("y.txt", "3") + "\r\n"
                     + tree.root() + "z/deeper/\r\n" + Line("x.txt", "4") + "\r\n"
                     + "Number of files: 5\r\nTotal KB: 0.015\r\n\r\n" + kType);
        // In walking order: the start folder 2, "empty" 0, "m" 1, "z" 1 and "z/deeper" 1. The
        // empty folder is entered and counted although the report has no line for it, and the
        // linked folder does not appear at all.
        QCOMPARE(setup.numFilesSet, QList<qint64>({2, 0, 1, 1, 1}));
        // The last folder the walk entered, held without the slash that the report puts after it.
        QCOMPARE(report->LastResult().strNextDirPath, tree.root() + "z/deeper");
    }

    void startFolderWithOnlyASubfolder()
    {
        ScriptedUser user;
        TestTree tree;
        tree.sparse("sub/a.txt", 10);
        setup.subdirectories = true;
        // A folder without matching files gets no heading, not even the start folder, so the
        // report opens with the subfolder.
        QVERIFY(list(tree.root(), "*.txt").startsWith(tree.root() + "sub/\r\n" + Line("a.txt", "10") + "\r\n"));
    }

    void namesKeepTheirCaseAndMatchWithCase()
    {
        ScriptedUser user;
        TestTree tree;
        tree.sparse("Notes.TXT", 1);
        tree.sparse("notes.txt", 2);
        QCOMPARE(list(tree.root(), "*.TXT"),
                 tree.root() + "\r\n" + Line("Notes.TXT", "1") + "\r\nTotal KB: 0.001\r\n\r\n" + kType);
    }

    void estimateThresholds_data()
    {
        QTest::addColumn<int>("overwrites");
        QTest::addColumn<QString>("estimate");
        // The file has 3 MB, so one overwrite makes 3 seconds and two make 6. An empty estimate
        // means the report must end right after the type line.
        QTest::newRow("3 seconds: none") << 1 << "";
        QTest::newRow("6 seconds") << 2 << "Purge time (assuming 1 second/overwrite/MB): 6 seconds\r\n";
    }
    void estimateThresholds()
    {
        QFETCH(int, overwrites);
        QFETCH(QString, estimate);
        ScriptedUser user;
        TestTree tree;
        tree.sparse("a.bin", 3 * 1024 * 1024);
        setup.numOverwrites = overwrites;
        QVERIFY(list(tree.root(), "*.*").endsWith("Total KB: 3,072\r\n\r\n" + kType + estimate));
    }

    void stoppedListingEstimatesMoreThan()
    {
        ScriptedUser user;
        TestTree tree;
        tree.sparse("a.txt", 1024 * 1024);
        tree.sparse("b.txt", 1024 * 1024);
        // One MB times 54 overwrites makes 54 seconds. b.txt was never reached, so the estimate is
        // only a lower bound and reads "more than". Only the estimate follows numOverwrites here;
        // the type line stays kType.
        setup.numOverwrites = 54;
        atFile("a.txt", [this] { click("cmdStop"); });
        QCOMPARE(list(tree.root(), "*.txt"),
                 tree.root() + "\r\n" + Line("a.txt", "1,048,576") + "\r\n"
                     + "Total KB: 1,024\r\n\r\nFile listing was stopped.\r\n\r\n" + kType
                     + "Purge time (assuming 1 second/overwrite/MB):\r\nmore than 54 seconds\r\n");
        QCOMPARE(label()->text(), QStringLiteral("Stopped"));
        QVERIFY(button("cmdClose")->isVisible());
    }

    void pauseThenContinue()
    {
        ScriptedUser user;
        TestTree tree;
        tree.sparse("a.txt", 1);
        tree.sparse("b.txt", 2);
        // Filled during the pause and compared after the run, since continuing changes the report,
        // the label and the captions again.
        QString reportWhilePaused, labelWhilePaused, stopWhilePaused, continueWhilePaused;
        bool pauseAtItsPlace = false;
        atFile("a.txt", [&] {
            // The click only leaves word for the run. The run finishes a.txt and then waits in the
            // event loop of WaitOutPause, where the timer set below can fire.
            click("cmdPauseContinue");
            // Runs inside the pause.
            QTimer::singleShot(20, report.get(), [&] {
                reportWhilePaused = report->ReportText();
                labelWhilePaused = label()->text();
                stopWhilePaused = button("cmdStop")->text();
                continueWhilePaused = button("cmdPauseContinue")->text();
                QCOMPARE(button("cmdStop")->width(), TwipsToPixelsX(1000));
                QCOMPARE(button("cmdPauseContinue")->width(), TwipsToPixelsX(1500));
                // The shorter "Continue" caption makes the button 1500 twips wide, and it must
                // move so that its right edge stays 200 twips from the window's edge.
                pauseAtItsPlace = button("cmdPauseContinue")->x()
                    == report->width() - TwipsToPixelsX(1500) - TwipsToPixelsX(200);
                click("cmdPauseContinue");
            });
        });
        const QString text = list(tree.root(), "*.txt");
        QCOMPARE(reportWhilePaused, tree.root() + "\r\n" + Line("a.txt", "1"));
        QCOMPARE(labelWhilePaused, QStringLiteral("Paused"));
        QCOMPARE(stopWhilePaused, QStringLiteral("Stop"));
        QCOMPARE(continueWhilePaused, QStringLiteral("Continue"));
        QVERIFY(pauseAtItsPlace);

        QCOMPARE(text, tree.root() + "\r\n" + Line("a.txt", "1") + Line("b.txt", "2") + "\r\n"
                           + "Number of files: 2\r\nTotal KB: 0.003\r\n\r\n" + kType);
        QCOMPARE(label()->text(), QString());
        // The buttons are hidden by now, but their captions and widths must already be back to
        // those of a running run.
        QCOMPARE(button("cmdStop")->text(), QStringLiteral("Stop at next file"));
        QCOMPARE(button("cmdPauseContinue")->text(), QStringLiteral("Pause at next file"));
        QCOMPARE(button("cmdPauseContinue")->width(), TwipsToPixelsX(2500));
    }

    void pauseThenStop()
    {
        ScriptedUser user;
        TestTree tree;
        tree.sparse("a.txt", 1);
        tree.sparse("b.txt", 2);
        atFile("a.txt", [&] {
            click("cmdPauseContinue");
            // Stop during the pause leaves the waiting loop just as Continue does, but
            // WaitOutPause then answers Stop, so b.txt is not listed.
            QTimer::singleShot(20, report.get(), [&] { click("cmdStop"); });
        });
        QCOMPARE(list(tree.root(), "*.txt"),
                 tree.root() + "\r\n" + Line("a.txt", "1") + "\r\n"
                     + "Total KB: 0.001\r\n\r\nFile listing was stopped.\r\n\r\n" + kType);
        QCOMPARE(label()->text(), QStringLiteral("Stopped"));

        // The next run walks again with the running captions.
        QString stopCaption;
        atFile("a.txt", [&] { stopCaption = button("cmdStop")->text(); });
        list(tree.root(), "*.txt");
        QCOMPARE(stopCaption, QStringLiteral("Stop at next file"));
        QCOMPARE(label()->text(), QString());
    }

    // The window hides; the run stops at its next check and still writes its
    // summary into the hidden report.
    void closeDuringARun()
    {
        ScriptedUser user;
        TestTree tree;
        tree.sparse("a.txt", 1);
        tree.sparse("b.txt", 2);
        // The subfolder shows that closing ends the whole walk and not just the current folder:
        // neither b.txt nor sub/c.txt may appear.
        setup.subdirectories = true;
        tree.sparse("sub/c.txt", 3);
        atFile("a.txt", [&] { click("cmdClose"); });
        QCOMPARE(list(tree.root(), "*.txt"),
                 tree.root() + "\r\n" + Line("a.txt", "1") + "\r\n"
                     + "Total KB: 0.001\r\n\r\nFile listing was stopped.\r\n\r\n" + kType);
        QVERIFY(!report->isVisible());

        // Shown again, the text area catches up with what was written while hidden.
        report->ShowAtFirstLine();
        QCOMPARE(textArea()->toPlainText(), QString(report->ReportText()).replace("\r\n", "\n"));
        QCOMPARE(textArea()->textCursor().position(), 0);
    }

    void theWindowsCloseControlActsLikeClose()
    {
        ScriptedUser user;
        TestTree tree;
        tree.sparse("a.txt", 1);
        tree.sparse("b.txt", 2);
        // Closing the window only hides it. The test still owns the object, so the run can finish
        // and its report can be read.
        atFile("a.txt", [&] { report->close(); });
        QVERIFY(list(tree.root(), "*.txt").contains("File listing was stopped."));
        QVERIFY(!report->isVisible());
    }

    void bufferFullDuringAListing()
    {
        TestTree tree;
        QStringList lines{tree.root() + "\r\n"};
        // Two-digit numbers keep the file lines equally long, 25 characters each. Fifty of them
        // make 1250, so a report of 600 is sure to fill up before the files run out.
        for (int i = 10; i < 60; ++i) {
            tree.sparse(QStringLiteral("file%1.txt").arg(i), 1);
            lines.append(Line(QStringLiteral("file%1.txt").arg(i), "1"));
        }
        QString written;
        // Starts at -1 because the first line is the folder's heading and not a file: the heading
        // and 20 file lines give 20.
        int listed = -1;
        for (const QString &line : lines) {
            if (written.size() + line.size() > 600)
                break;
            written += line;
            ++listed;
        }

        ScriptedUser user;
        // ReportFull shows these two boxes in this order. A listing gets only an OK button in the
        // second, as there is nothing to carry on without a report; a purge would be asked whether
        // to continue.
        user.expectMessage("The report is full: it holds at most 600 characters.", "Error", MsgIcon::Warning,
                           MsgButtons::OK, MsgAnswer::OK);
        user.expectMessage("The output report buffer has been filled, so this report cannot continue.",
                           "Report buffer full", MsgIcon::None, MsgButtons::OK, MsgAnswer::OK);
        report->SetReportCapacity(600);
        // The file whose line no longer fits was counted before its line,
        // its size is not added: listed + 1 files, listed bytes.
        QCOMPARE(list(tree.root(), "*.txt"),
                 written.chopped(500) + "\r\n\r\n" + "The output report buffer was filled.\r\n"
                     + "Note: Some files were not listed.\r\n"
                     + QStringLiteral("Number of files: %1\r\nTotal KB: %2\r\n\r\n")
                           .arg(listed + 1)
                           .arg(listed / 1024.0, 0, 'f', 3)
                     + "File listing was stopped.\r\n\r\n" + kType);
        QVERIFY(user.verify());
    }

    void copyTheWholeReportOrTheSelection()
    {
        ScriptedUser user;
        TestTree tree;
        tree.sparse("a.txt", 1234);
        tree.sparse("b.txt", 5);
        const QString text = list(tree.root(), "*.txt");
        QClipboard *clipboard = QGuiApplication::clipboard();

        click("cmdCopyToClipboard");
        QCOMPARE(clipboard->text(), text);
        // After copying, the focus is on Close, so the keyboard can dismiss the window next.
        QVERIFY(report->focusWidget() == button("cmdClose"));

        // A selection of two lines, made with the mouse.
        QPlainTextEdit *area = textArea();
        // Block 0 is the folder's heading and block 1 the line of a.txt. The selection runs from
        // there to five characters into the next block, just past "b.txt".
        const QTextBlock first = area->document()->findBlockByNumber(1);
        QTextCursor cursor(first);
        cursor.setPosition(first.next().position() + 5, QTextCursor::KeepAnchor);
        area->setTextCursor(cursor);
        QTest::mouseRelease(area->viewport(), Qt::LeftButton, {}, area->cursorRect(cursor).center());
        // QTRY_COMPARE lets events through while it waits, so the caption may change some time
        // after the mouse release.
        QTRY_COMPARE(button("cmdCopyToClipboard")->text(), QStringLiteral("Copy selected text to clipboard"));
        QCOMPARE(button("cmdCopyToClipboard")->width(), TwipsToPixelsX(3165));

        click("cmdCopyToClipboard");
        // The selected part is copied with CR LF between its lines, as in the report. Afterwards
        // the button is back to its wording and width for the whole text.
        QCOMPARE(clipboard->text(), Line("a.txt", "1,234") + "b.txt");
        QCOMPARE(button("cmdCopyToClipboard")->text(), QStringLiteral("Copy to clipboard"));
        QCOMPARE(button("cmdCopyToClipboard")->width(), TwipsToPixelsX(2115));
    }

    void windowHeights()
    {
        ScriptedUser user;
        TestTree tree;
        for (int i = 0; i < 8; ++i)
            tree.sparse(QStringLiteral("f%1.txt").arg(i), 1);
        list(tree.root(), "*.txt");  // header, 8 files, empty line: 10 lines
        // The text area shrinks to a short report once the run is over. The window is always 1030
        // twips higher, 3200 + 1030 = 4230, and the buttons sit 800 twips above its lower edge.
        QCOMPARE(textArea()->height(), TwipsToPixelsY(3200));
        QCOMPARE(report->height(), TwipsToPixelsY(4230));
        QCOMPARE(button("cmdClose")->y(), TwipsToPixelsY(4230 - 800));
        QCOMPARE(button("cmdCopyToClipboard")->y(), button("cmdClose")->y());

        // The next run starts from the full height again.
        int heightWhileRunning = 0;
        atFile("f0.txt", [&] { heightWhileRunning = textArea()->height(); });
        list(tree.root(), "*.txt");
        // Measured during the run: the height must be reset before the walk starts, not when it
        // ends, or the new report would begin in the shrunken area.
        QCOMPARE(heightWhileRunning, TwipsToPixelsY(4640));

        // A long report keeps the full height.
        for (int i = 8; i < 120; ++i)
            tree.sparse(QStringLiteral("f%1.txt").arg(i), 1);
        list(tree.root(), "*.txt");
        QCOMPARE(textArea()->height(), TwipsToPixelsY(4640));
        QCOMPARE(report->height(), TwipsToPixelsY(4640 + 1030));
    }

    // Names as the file system holds them (not UTF-8, with wildcards or
    // control characters) are listed, counted and shown escaped; a file
    // with other names is passed over, as a purge leaves it alone.
    void oddNamesAndHardLinksInAListing()
    {
        ScriptedUser user;
        TestTree tree;
        const QByteArray root = QFile::encodeName(tree.root());
        // The literal is split after \xff because a hex escape takes in as many hex digits as
        // follow, and the "d" of "dir" is one. The folder and files are made with system calls on
        // raw bytes, as these names are not valid UTF-8.
        QVERIFY(::mkdir(root + "bad\xff" "dir", 0755) == 0);
        for (const QByteArray &name : {QByteArray("caf\xe9.txt"), QByteArray("fake.txt (9 bytes) purged.\r\nevil.txt"),
                                       QByteArray("star*.txt"), QByteArray("what?.txt"),
                                       QByteArray("bad\xff" "dir/x.txt")}) {
            const int fd = ::open(root + name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, "x", 1), ssize_t(1));
            ::close(fd);
        }
        // The second name does not match "*.txt", so the walk does not meet it and can know of it
        // only from the file's link count.
        QCOMPARE(::link(root + "star*.txt", root + "second name.dat"), 0);
        setup.subdirectories = true;
        const QString text = list(tree.root(), "*.txt");
        // Removed by raw byte names, and before the comparison, since a failing QCOMPARE returns
        // at once and would leave the odd names behind.
        std::filesystem::remove_all(root.toStdString());
        // Escaping keeps the name with a line break on one line; shown raw, it would look like a
        // report line about a purged file. star*.txt is neither counted nor added, which leaves 4
        // files and 4 / 1024 = 0.004 KB.
        QCOMPARE(text, tree.root() + "\r\n" + Line("caf\\xE9.txt", "1")
                           + Line("fake.txt (9 bytes) purged.\\r\\nevil.txt", "1")
                           + "star*.txt: has 1 other name (hard link), passed over.\r\n"
                           + Line("what?.txt", "1") + "\r\n"
                           + tree.root() + "bad\\xFFdir/\r\n" + Line("x.txt", "1") + "\r\n"
                           + "Number of files: 4\r\nTotal KB: 0.004\r\n\r\n" + kType);
    }

    // Things that change under a walk: a folder that cannot be read gets a
    // line that says why and the walk goes on; a file that has gone by the
    // time its size is read is passed over with a line.
    void walkGoesOnPastWhatCannotBeRead()
    {
        ScriptedUser user;
        TestTree tree;
        tree.sparse("a.txt", 1);
        tree.sparse("b.txt", 2);
        tree.sparse("gone/c.txt", 3);
        tree.sparse("kept/d.txt", 4);
        tree.sparse("locked/e.txt", 5);
        QCOMPARE(chmod(QFile::encodeName(tree.root() + "locked").constData(), 0), 0);
        setup.subdirectories = true;
        // At a.txt the walk already knows b.txt and the folder "gone", so both vanish between
        // being found and being read.
        atFile("a.txt", [&] {
            QVERIFY(QFile::remove(tree.root() + "b.txt"));
            QVERIFY(QDir(tree.root() + "gone").removeRecursively());
        });
        QString text;
        {
            // Root may read a folder whatever its mode, so the guard takes that power away for the
            // listing. It ends with the block, before the mode is set back.
            NoRootBypass asUser;
            QVERIFY(asUser.active());
            text = list(tree.root(), "*.txt");
        }
        // Without its permissions back, the folder could not be emptied when the tree is removed.
        chmod(QFile::encodeName(tree.root() + "locked").constData(), 0700);
        QCOMPARE(text,
                 tree.root() + "\r\n" + Line("a.txt", "1") + "b.txt: gone before its size could be read, passed over.\r\n"
                     + "\r\n" + "Folder " + tree.root() + "gone/ cannot be read: No such file or directory.\r\n\r\n"
                     + tree.root() + "kept/\r\n" + Line("d.txt", "4") + "\r\n"
                     + "Folder " + tree.root() + "locked/ cannot be read: Permission denied.\r\n\r\n"
                     + "Number of files: 2\r\nTotal KB: 0.005\r\n\r\n" + kType);
        // A folder that cannot be read is passed on as -1, which sets it apart from an empty one
        // with 0. The start folder still counts 2, because b.txt was there when it was read.
        QCOMPARE(setup.numFilesSet, QList<qint64>({2, -1, 1, -1}));
    }
};

// The test class is declared in a source file, so the moc output included below is needed for its
// slots to be found and run.
QTEST_MAIN(frmReportTest)
#include "frmReport_test.moc"
