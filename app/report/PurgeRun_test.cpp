// End-to-end purges through the report window on real temporary trees, with
// the real engine and every dialog answered through the seams: the safety
// prompts, the per-file confirmation, the read-only rule, the options of the
// run, removal of emptied folders, links and FIFOs, a full report, and a
// long file purged on the worker thread while the window keeps answering.
#include "platform/NameBytes.h"
#include "platform/testing/ScopedMount.h"
#include "platform/testing/TestTree.h"
#include "report/frmAntiVirusQuery.h"
#include "report/frmConfirmFiles.h"
#include "report/frmPurgeWarning.h"
#include "report/frmReport.h"
#include "run/PurgeEngine.h"
#include "run/testing/EngineHook.h"
#include "run/testing/EnglishEngine.h"
#include "run/testing/FakeRunSetup.h"
#include "run/testing/RecordSchema.h"
#include "run/testing/ReportLines.h"
#include "ui/Seams.h"
#include "ui/testing/ScriptedUser.h"

#include <QAccessible>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Gives the bytes that system calls such as ::link take. QByteArray converts to const char * by
// itself, and the temporaries live until the end of the call's full expression, so Native() can
// stand directly in the argument list.
QByteArray Native(const QString &path)
{
    return QFile::encodeName(path);
}

// Files by the file system's bytes, for names no QString can hold.
void WriteMarkers(const QByteArray &path, int repeats = 3)
{
    // Three repeats of the marker come to 60 bytes, the size that the odd-name test expects in its
    // report lines.
    const QByteArray contents = TestTree::kMarker.repeated(repeats);
    // The path goes to the kernel byte for byte, with no decoding on the way. O_TRUNC empties a
    // file that is already there, so no old tail stays behind the markers.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // qFatal ends the whole test program, because a test without its input file would only compare
    // against nonsense.
    if (fd < 0 || ::write(fd, contents.constData(), size_t(contents.size())) < 0)
        qFatal("cannot write %s", path.constData());
    ::close(fd);
}

// Takes bytes, so it can ask about names a QString cannot carry. lstat looks at the name itself: a
// link whose target is gone still counts as existing.
bool ExistsAt(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

// A stand-in engine for the long file: it works slowly, reports progress,
// and lets the test look at the window while it works.
std::atomic<int> slowEngineCalls{0};
// Calls onPaint whenever the widget is painted.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget *widget, std::function<void()> onPaint)
        : onPaint_(std::move(onPaint))
    {
        // The watch has no parent and may live on the test's stack: Qt forgets an event filter
        // once that object is destroyed.
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Filters run before the widget handles the event, so onPaint_ is called just ahead of the
        // actual painting.
        if (event->type() == QEvent::Paint)
            onPaint_();
        // False passes the event on. True would swallow the paint, and the widget would never draw
        // itself.
        return false;
    }

private:
    std::function<void()> onPaint_;
};

// Has the engine's signature so that SetEngineForTesting can put it in place of the real one. It
// changes no byte of the file: it spends time, reports progress and, if del is set, removes the
// name. Tests using it can therefore check which files are gone, not how they were overwritten.
int32_t SlowEngine(const char *path, int32_t, int32_t, int32_t del, int32_t, int32_t, qn_progress_fn progress,
                   void *context)
{
    // Atomic because the file is worked on in a worker thread while the test reads the count in
    // its own. The count shows whether a second file was ever handed to the engine.
    ++slowEngineCalls;
    for (int step = 1; step <= 20; ++step) {
        // Twenty steps of 40 ms take at least 800 ms. The tests that act 200 ms into a run, or
        // look every 50 ms, rely on this to land in the middle of the first file; shorten it and
        // they may miss it.
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        // The callback may be null. Where it is given, the steps run 5, 10, ... 100 of 100.
        if (progress)
            progress(step * 5, 100, context);
    }
    if (del)
        ::unlink(path);
    // Zero is success: the report then writes the file's line as purged.
    return 0;
}

} // namespace

// Qt Test runs initTestCase() once, and init() and cleanup() around each test function and each of
// its data rows. A test usually sets up the scripted answers and a tree, changes setup and
// options, calls purge() and compares the returned text with the report expected, then looks at
// the disk to see that the text told the truth.
class PurgeRunTest : public QObject {
    Q_OBJECT

private:
    // Tests change this after init() has built the window. That still takes effect, because
    // purge() reads it when it makes the request.
    FakeRunSetup setup;
    PurgeOptions options;
    // Declared before report and so destroyed after it. The report is given a pointer to this
    // window, and cleanup() keeps to the same order.
    std::unique_ptr<QWidget> mainWindow;
    std::unique_ptr<frmReport> report;

    // Looks the button up by object name on each call instead of keeping a pointer, since a test
    // may replace the report window. findChild gives null for a name that does not exist.
    QPushButton *button(const char *name) { return report->findChild<QPushButton *>(name); }
    QLabel *label() { return report->findChild<QLabel *>("lblPausedDone"); }
    void atFirstCheck(std::function<void()> action) { QTimer::singleShot(0, report.get(), action); }

    // filesInFlight 0: as many as the program takes.
    QString purge(const QString &folder, const QString &filespec, int filesInFlight = 0)
    {
        // The window has to be on screen first: isVisible() of its buttons, the painting of
        // cmdStop and mouse clicks mean nothing in a hidden window.
        report->show();
        // The request is built here, from setup and options as they stand now, so a test must make
        // its changes before calling purge().
        RunRequest request = RequestFromSetup(RunKind::Purge, setup, folder, filespec, options);
        // Zero keeps the number that RequestFromSetup chose; a test sets its own where it must
        // bound how far the walk runs ahead.
        if (filesInFlight > 0)
            request.intFilesInFlight = filesInFlight;
        // Returns when the run is over, yet events are handled meanwhile: timers fire, dialogs are
        // answered and the Stop button works during this call.
        report->ProcessFiles(request);
        // The report ends in a line with the time of day, which differs from run to run. Without
        // it the rest can be compared character by character.
        return WithoutClosingLine(report->ReportText());
    }

private slots:
    // The tests compare whole English sentences, so the engine must be bound with its English
    // texts first. If this fails, Qt Test runs none of the test functions.
    void initTestCase()
    {
        const QString failure = BindEngineInEnglish();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // Builds everything anew, so that no option, answer or report text passes from one test or
    // data row to the next.
    void init()
    {
        setup = FakeRunSetup();
        options = PurgeOptions();
        mainWindow = std::make_unique<QWidget>();
        report = std::make_unique<frmReport>(setup, mainWindow.get());
        // This dialog is a single instance for the whole program, and answering No to the
        // antivirus question switches its flag off. Without the reset, antiVirusAdvice would leave
        // the tests after it without any advice to answer.
        frmPurgeWarning &advice = frmPurgeWarning::Instance();
        advice.blnShowPurgeWarning = true;
        advice.chkDontShowAgain->setChecked(false);
    }
    // Runs after failed tests too. The report goes before the main window it points to, and the
    // engine seam is cleared so that SlowEngine does not carry over into the next test.
    void cleanup()
    {
        report.reset();
        mainWindow.reset();
        SetEngineForTesting(nullptr);
    }

    void purgesAndReports()
    {
        ScriptedUser user;
        TestTree tree;
        // Made in the order b, a, so that the report's order a, b shows sorting by name, not the
        // order of creation.
        tree.file("b.txt", 0644, 2);
        tree.file("a.txt", 0644, 3);
        tree.file("c.dat");
        // 60 + 40 = 100 bytes, and 100 / 1024 = 0.0977, shown as 0.10. c.dat does not match the
        // filespec and is not even counted among the files.
        QCOMPARE(purge(tree.root(), "*.txt"),
                 tree.root() + "\r\n" + "a.txt (60 bytes) purged.\r\nb.txt (40 bytes) purged.\r\n\r\n"
                     + "Number of files: 2\r\nNumber of files purged: 2\r\nTotal KB purged: 0.10\r\n");
        QVERIFY(!tree.exists("a.txt") && !tree.exists("b.txt"));
        QVERIFY(tree.intact("c.dat"));
        QCOMPARE(label()->text(), QStringLiteral("Done"));
        QCOMPARE(report->LastResult().intNumFilesPurged, qint64(2));
        // Checks the line that purge() cuts off: some text, a comma and a time of the form hh:mm
        // at the very end of the report.
        QVERIFY(QRegularExpression(QStringLiteral("\\r\\n[^\\r\\n]+, \\d\\d:\\d\\d\\r\\n$"))
                    .match(report->ReportText())
                    .hasMatch());
    }

    // "Save record…" after a purge, by mouse and by its mnemonic: never
    // inside the target; outside it, the JSON (fitting the schema, every
    // file with its outcome) and the PDF beside it (its summary readable).
    void saveRecordWritesJsonAndPdf()
    {
        ScriptedUser user;
        TestTree tree;
        tree.file("a.txt", 0644, 2);
        tree.file("b.txt", 0644, 3);
        tree.file("c.exe");   // left alone: "Purge query" answered No
        // The question comes for c.exe. The answer No refuses that file and lets the run go on to
        // its end, so the record holds both outcomes.
        user.expectMessage(QStringLiteral("You have requested to purge a file with an \"exe\" extension.\r\n"
                                          "Do you wish to allow all files with this extension to be purged?\r\n"
                                          "(Permission lasts only during the course of this operation.)"),
                           "Purge query", MsgIcon::None, MsgButtons::YesNoCancel, MsgAnswer::No);
        purge(tree.root(), "*.*");
        QPushButton *save = button("cmdSaveRecord");
        QVERIFY(save->isVisible() && save->isEnabled());
        QCOMPARE(QAccessible::queryAccessibleInterface(save)->text(QAccessible::Name), QStringLiteral("Save record…"));
        // Buttons and label must not overlap in the window as laid out; the English captions are
        // the ones measured here.
        QVERIFY(!save->geometry().intersects(button("cmdCopyToClipboard")->geometry()));
        QVERIFY(!save->geometry().intersects(button("cmdClose")->geometry()));
        QVERIFY(!save->geometry().intersects(label()->geometry()));

        // The first try picks a place inside the purged folder. The window must answer with the
        // warning below and write nothing, neither the JSON nor the PDF.
        user.expectSaveFile("Save record", "Run records (*.json)", tree.path("record.json"));
        user.expectMessage(QStringLiteral("The record %1 would lie inside the purge's target %2; choose a place "
                                          "outside it.")
                               .arg(tree.path("record.json"), tree.root()),
                           "Save record", MsgIcon::Warning, MsgButtons::OK, MsgAnswer::OK);
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(!tree.exists("record.json") && !tree.exists("record.pdf"));

        // A temporary folder apart from the tree, so the second try is outside the target and is
        // accepted.
        QTemporaryDir out;
        user.expectSaveFile("Save record", "Run records (*.json)", out.path() + "/record.json");
        // Shortcuts reach only the active window, so the test waits for activation before it sends
        // Alt+S.
        report->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(report.get()));
        QTest::keyClick(report.get(), Qt::Key_S, Qt::AltModifier);
        // Polls for the text, because saving may finish after the key event has returned. The
        // files are read only after this.
        QTRY_COMPARE(label()->text(), QStringLiteral("Record saved"));

        QFile json(out.path() + "/record.json");
        QVERIFY(json.open(QIODevice::ReadOnly));
        const QJsonObject record = QJsonDocument::fromJson(json.readAll()).object();
        // Gives the list of places where the record breaks the schema; an empty list means that it
        // fits, and the list itself is printed on failure.
        const QStringList violations = SchemaViolations(record, RunRecordSchema());
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join('\n')));
        QStringList outcomes;
        // The record holds full paths. root() ends in a slash, so cutting off its length leaves
        // the bare file name, as in "a.txt: purged".
        for (const QJsonValue &file : record.value("files").toArray())
            outcomes << file["path"].toString().mid(tree.root().size()) + ": " + file["outcome"].toString();
        QCOMPARE(outcomes, QStringList({"a.txt: purged", "b.txt: purged", "c.exe: not purged"}));

        // A missing tool fails the test instead of skipping it, so the PDF check cannot drop out
        // unnoticed.
        const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        QVERIFY2(!pdftotext.isEmpty(), "pdftotext (poppler-utils) is missing: scripts/install-deps.sh installs it");
        QProcess text;
        // The "-" makes pdftotext write to standard output, where the test reads it.
        text.start(pdftotext, {out.path() + "/record.pdf", "-"});
        QVERIFY(text.waitForFinished(30000) && text.exitCode() == 0);
        // Text taken from a PDF may hold ligatures and line breaks. Form KC turns a ligature such
        // as "fi" into plain letters and simplified() turns runs of white space into one space, so
        // the sentence can be found whole. The 100 bytes are 40 of a.txt and 60 of b.txt.
        QVERIFY(QString::fromUtf8(text.readAllStandardOutput())
                    .normalized(QString::NormalizationForm_KC)
                    .simplified()
                    .contains("3 files met, 2 purged, 1 not purged; 100 bytes purged"));

        // A listing has no record to save.
        report->ProcessFiles(RequestFromSetup(RunKind::List, setup, out.path(), "*.*"));
        // The button was visible after the purge, so the listing run must have hidden it again in
        // the same window.
        QVERIFY(!button("cmdSaveRecord")->isVisible());
    }

    void sensitiveExtension_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("article");
        // The answer travels as an int, a type Qt's test tables know already, and is cast back to
        // MsgAnswer where it is used.
        QTest::addColumn<int>("answer");
        QTest::newRow("exe allowed") << "exe" << "an" << int(MsgAnswer::Yes);
        QTest::newRow("exe refused") << "exe" << "an" << int(MsgAnswer::No);
        QTest::newRow("exe cancelled") << "exe" << "an" << int(MsgAnswer::Cancel);
        QTest::newRow("ini refused") << "ini" << "an" << int(MsgAnswer::No);
        QTest::newRow("sys allowed") << "sys" << "a" << int(MsgAnswer::Yes);
        QTest::newRow("bat refused") << "bat" << "a" << int(MsgAnswer::No);
    }
    void sensitiveExtension()
    {
        QFETCH(QString, extension);
        QFETCH(QString, article);
        QFETCH(int, answer);
        // With the advice switched off, the question about the extension is the one dialog this
        // test has to answer.
        frmPurgeWarning::Instance().blnShowPurgeWarning = false;
        ScriptedUser user;
        TestTree tree;
        tree.file("one." + extension);
        tree.file("two." + extension);
        // The text holds the right article, "an" for exe and ini, "a" for sys and bat. Two files
        // share the extension but one message is expected, so a second question would show up as
        // unexpected.
        user.expectMessage("You have requested to purge a file with " + article + " \"" + extension
                               + "\" extension.\r\nDo you wish to allow all files with this extension to be "
                                 "purged?\r\n(Permission lasts only during the course of this operation.)",
                           "Purge query", MsgIcon::None, MsgButtons::YesNoCancel, MsgAnswer(answer))
            .withDefault(MsgAnswer::No);
        const QString text = purge(tree.root(), "*.*");
        user.verify();   // asked once, for the first file only

        const QString refused = ": \"" + extension + "\" files are not purged.\r\n";
        // Yes purges both files. No refuses both, each with its reason, and still counts them as
        // files. Cancel ends the run at the first file.
        switch (MsgAnswer(answer)) {
        case MsgAnswer::Yes:
            QVERIFY(!tree.exists("one." + extension) && !tree.exists("two." + extension));
            QVERIFY(text.contains("one." + extension + " (60 bytes) purged.\r\n"));
            break;
        case MsgAnswer::No:
            QVERIFY(tree.intact("one." + extension) && tree.intact("two." + extension));
            QCOMPARE(text, tree.root() + "\r\none." + extension + refused + "two." + extension + refused
                               + "\r\nNumber of files: 2\r\nNumber of files purged: 0\r\n");
            break;
        default:
            QVERIFY(tree.intact("one." + extension) && tree.intact("two." + extension));
            // The first file's line has a name and no outcome, and two.* does not appear at all.
            // With one file met, the summary leaves out "Number of files" and gives just the
            // number purged.
            QCOMPARE(text, tree.root() + "\r\none." + extension + "\r\n\r\n"
                               + "Number of files purged: 0\r\nPurge operation was stopped.\r\n\r\n");
            break;
        }
        // The decision lasts for one run: the next run asks again.
        if (MsgAnswer(answer) != MsgAnswer::Yes) {
            // After a Yes no file would be left to ask about, which is why this is done only for
            // the other answers. Cancel ends the second run at once.
            user.expectMessage(QString(), "Purge query", MsgIcon::None, MsgButtons::YesNoCancel, MsgAnswer::Cancel);
            // The expectation above has an empty text and the dialog does not, so the script's
            // complaint about the difference is dropped. What counts is the total of messages: one
            // from each run makes 2.
            user.setFailureSink([](const QString &, const std::source_location &) {});
            purge(tree.root(), "*.*");
            QCOMPARE(user.messagesShown().size(), 2);
        }
    }

    // Five files meet three answers: yes, no, and yes without asking again. The third must cover
    // c.txt, d.txt and e.txt, so the dialog may appear three times and no more.
    void confirmationOfEachFile()
    {
        setup.confirmFiles = true;
        ScriptedUser user;
        TestTree tree;
        for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
            tree.file(name);
        QStringList shownPaths;
        QList<bool> stopVisible;
        const QStringList answers = {"cmdYes", "cmdNo", "cmdYesAndDontShowAgain"};
        // Runs each time the dialog opens, inside the purge() call below.
        user.onModal("frmConfirmFiles", [&](QDialog *d) {
            shownPaths.append(static_cast<frmConfirmFiles *>(d)->lblFile->text());
            // Stop has to be hidden while the dialog asks, since the dialog has its own button to
            // stop the purge.
            stopVisible.append(button("cmdStop")->isVisible());
            QVERIFY(mainWindow->isVisible());   // stays where it is while asking
            // The path was appended above, so size() - 1 is the index of this dialog: 0 for a.txt,
            // 1 for b.txt, 2 for c.txt. A fourth dialog would reach past the list.
            ScriptedUser::click(d, answers[shownPaths.size() - 1]);
        });
        // Painted, so the user sees it, while the remaining files are purged
        // (however quickly that goes).
        bool stopShownAfterAll = false;
        // A paint of the button counts only once the third dialog has come up, that is, when no
        // more questions follow. Watching the paint event catches the button even if the last
        // files are done between two looks at isVisible().
        PaintWatch watch(button("cmdStop"), [&] {
            if (user.modalCount("frmConfirmFiles") == 3)
                stopShownAfterAll = true;
        });
        // The main window starts hidden in these tests. It is shown here so that the checks can
        // tell whether the run hides it.
        mainWindow->show();
        const QString text = purge(tree.root(), "*.txt");
        QCOMPARE(shownPaths, QStringList({tree.path("a.txt"), tree.path("b.txt"), tree.path("c.txt")}));
        QCOMPARE(stopVisible, QList<bool>({false, false, false}));
        QVERIFY(stopShownAfterAll);
        QVERIFY(mainWindow->isVisible());
        QVERIFY(report->isVisible());
        // b.txt, answered No, keeps its line in the report; d.txt and e.txt are purged without
        // having been asked about.
        QVERIFY(text.contains("a.txt (60 bytes) purged.\r\nb.txt NOT purged.\r\nc.txt (60 bytes) purged.\r\n"
                              "d.txt (60 bytes) purged.\r\ne.txt (60 bytes) purged.\r\n"));
        QVERIFY(tree.intact("b.txt"));
        QVERIFY(!tree.exists("a.txt") && !tree.exists("e.txt"));
    }

    void confirmationStopsThePurge()
    {
        setup.confirmFiles = true;
        ScriptedUser user;
        TestTree tree;
        tree.file("a.txt");
        tree.file("b.txt");
        tree.file("c.txt");
        int shown = 0;
        // The counter goes up before the comparison, so the first dialog gets yes and the second
        // gets stop.
        user.onModal("frmConfirmFiles", [&](QDialog *d) {
            ScriptedUser::click(d, ++shown == 1 ? "cmdYes" : "cmdStopPurge");
        });
        const QString text = purge(tree.root(), "*.txt");
        QCOMPARE(shown, 2);
        // The file at which the user stopped is counted as met and reported as not purged; c.txt
        // was never reached. That makes 2 files and 1 purged.
        QCOMPARE(text, tree.root() + "\r\na.txt (60 bytes) purged.\r\nb.txt NOT purged.\r\n\r\n"
                           + "Number of files: 2\r\nNumber of files purged: 1\r\nPurge operation was stopped.\r\n\r\n");
        QVERIFY(tree.intact("b.txt") && tree.intact("c.txt"));
        QCOMPARE(label()->text(), QStringLiteral("Stopped"));
    }

    void readOnlyFiles()
    {
        ScriptedUser user;
        TestTree tree;
        // Mode 0444 removes write permission for the owner too, which is what the read-only rule
        // looks at.
        tree.file("ro.txt", 0444, 3);
        // A refused file gives its reason and a hint. As one file was met, only the number purged,
        // 0, is in the summary.
        QCOMPARE(purge(tree.root(), "ro.txt"),
                 tree.root() + "\r\nro.txt (60 bytes): file is read-only, not purged.\r\n"
                     + "(Perhaps file is in use by another program.)\r\n\r\nNumber of files purged: 0\r\n");
        QVERIFY(tree.intact("ro.txt"));

        // Both options are set for the second run on the same file: the first permits overwriting
        // it, the second keeps it so that its contents can be looked at. A single purged file gets
        // no summary at all.
        options.blnOKToPurgeReadOnlyFiles = true;
        options.blnDoNotDeletePurgedFiles = true;
        QCOMPARE(purge(tree.root(), "ro.txt"), tree.root() + "\r\nro.txt (60 bytes) purged.\r\n\r\n");
        // The name is still there but the markers are gone, so the file was overwritten and not
        // deleted.
        QVERIFY(tree.exists("ro.txt") && !tree.intact("ro.txt"));
        // The run had to make the file writable before it could overwrite it, and it leaves it
        // that way.
        QVERIFY(QFileInfo(tree.path("ro.txt")).isWritable());
    }

    void doNotDeleteKeepsOverwrittenFiles()
    {
        ScriptedUser user;
        TestTree tree;
        tree.file("a.log");
        tree.file("b.log");
        options.blnDoNotDeletePurgedFiles = true;
        // With this value the overwritten files end up holding the byte 0xF5 throughout, which the
        // loop below checks.
        setup.purgeType = 1;
        // Two files of 60 bytes are 120 bytes, and 120 / 1024 = 0.117, shown as 0.12. Files that
        // are kept still count as purged.
        QVERIFY(purge(tree.root(), "*.log").endsWith("Total KB purged: 0.12\r\nPurged files not deleted.\r\n"));
        for (const char *name : {"a.log", "b.log"}) {
            QFile f(tree.path(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Checks length and contents at once: all 60 bytes are overwritten, and the file is
            // neither cut short nor made longer.
            QCOMPARE(f.readAll(), QByteArray(60, char(0xF5)));
        }
    }

    // The tree has a folder of each kind: a/b/c and a/b lose their last file, a/keep loses one of
    // two, and a/empty-already had none to begin with. Only the first kind may be removed.
    void emptiedFoldersGoDeepestFirst()
    {
        ScriptedUser user;
        TestTree tree;
        tree.file("top.txt");
        tree.file("a/b/c/deep.txt");
        tree.file("a/b/mid.txt");
        tree.file("a/keep/other.dat");
        tree.file("a/keep/gone.txt");
        tree.folder("a/empty-already");
        setup.subdirectories = true;
        options.blnDeleteEmptyFolders = true;
        const QString text = purge(tree.root(), "*.txt");
        const QString r = tree.root();
        // a/b/c must go before a/b, because a folder can be removed only when nothing is left in
        // it; a/b is empty once c is gone. Folder a has no matching file of its own and gets no
        // heading. Four files of 60 bytes are 240 bytes, or 0.23 KB.
        QCOMPARE(text, r + "\r\ntop.txt (60 bytes) purged.\r\n\r\n"
                           + r + "a/b/\r\nmid.txt (60 bytes) purged.\r\n\r\n"
                           + r + "a/b/c/\r\ndeep.txt (60 bytes) purged.\r\n\r\n"
                           + "Folder " + r + "a/b/c removed.\r\n\r\n"
                           + "Folder " + r + "a/b removed.\r\n\r\n"
                           + r + "a/keep/\r\ngone.txt (60 bytes) purged.\r\n\r\n"
                           + "Number of files: 4\r\nNumber of files purged: 4\r\nTotal KB purged: 0.23\r\n"
                           + "Number of folders removed: 2\r\n");
        QVERIFY(tree.exists("a/keep") && tree.intact("a/keep/other.dat"));
        // Empty before the purge: not one the purge emptied.
        QVERIFY(tree.exists("a/empty-already"));
        QVERIFY(!tree.exists("a/b"));
        QVERIFY(QFileInfo::exists(r));   // the start folder is never removed
    }

    void folderNamesOnly()
    {
        ScriptedUser user;
        TestTree tree;
        tree.file("x/one.txt");
        tree.file("x/two.txt");
        tree.file("y/three.txt");
        tree.file("y/keep.dat");
        setup.subdirectories = true;
        options.blnFolderNamesOnly = true;
        options.blnDeleteEmptyFolders = true;
        const QString r = tree.root();
        // The lines of single files are left out while headings, removals and totals remain. x is
        // emptied and removed; y keeps keep.dat and stays. 180 / 1024 = 0.176, shown as 0.18.
        QCOMPARE(purge(r, "*.txt"), r + "x/\r\nFolder " + r + "x removed.\r\n\r\n" + r + "y/\r\n"
                                        + "Number of files: 3\r\nNumber of files purged: 3\r\nTotal KB purged: 0.18\r\n"
                                        + "Number of folders removed: 1\r\n");
        QVERIFY(!tree.exists("y/three.txt") && tree.intact("y/keep.dat"));
    }

    void linksAndSpecialFilesAreLeftAlone()
    {
        ScriptedUser user;
        TestTree tree;
        // Holds what the links point to. If the purge followed a link, the damage would show here.
        TestTree outside;
        outside.file("target.txt");
        outside.file("sub/inside.txt");
        QVERIFY(QFile::link(outside.path("target.txt"), tree.path("link.txt")));
        QVERIFY(QFile::link(outside.path("sub"), tree.path("linked-folder")));
        // The FIFO's name matches the filespec, so only its type can spare it. Opening a FIFO for
        // writing normally blocks until there is a reader, so treating it as a file could hang the
        // run.
        QVERIFY(::mkfifo(QFile::encodeName(tree.path("pipe.txt")).constData(), 0600) == 0);
        tree.file("real.txt");
        setup.subdirectories = true;
        options.blnOKToPurgeReadOnlyFiles = true;
        // The links and the FIFO are passed over without a line or a count. real.txt is then the
        // only file met, so there is no summary.
        QCOMPARE(purge(tree.root(), "*.txt"), tree.root() + "\r\nreal.txt (60 bytes) purged.\r\n\r\n");
        QVERIFY(outside.intact("target.txt") && outside.intact("sub/inside.txt"));
        // The link itself must survive as well, not just the file behind it.
        QVERIFY(QFileInfo(tree.path("link.txt")).isSymLink());
        QVERIFY(QFileInfo::exists(tree.path("pipe.txt")));
    }

    void antiVirusAdvice()
    {
        ScriptedUser user;
        TestTree tree;
        tree.file("a.doc");
        tree.file("b.xls");
        tree.file("c.txt");
        // "Don't know", then OK: advice for every watched file.
        int adviceShown = 0;
        user.onModal("frmAntiVirusQuery", [](QDialog *d) { ScriptedUser::click(d, "cmdDontKnow"); });
        // The advice names the file it is about. The counter is raised first, so 1 stands for
        // a.doc and 2 for b.xls; c.txt is purged without advice.
        user.onModal("frmPurgeWarning", [&](QDialog *d) {
            ++adviceShown;
            QCOMPARE(static_cast<frmPurgeWarning *>(d)->strPurgeFilePath,
                     tree.path(adviceShown == 1 ? "a.doc" : "b.xls"));
            QVERIFY(static_cast<frmPurgeWarning *>(d)->cmdStopPurge->isVisible());
            ScriptedUser::click(d, "cmdOK");
        });
        QVERIFY(purge(tree.root(), "*.*").contains("a.doc (60 bytes) purged.\r\nb.xls (60 bytes) purged.\r\n"
                                                   "c.txt (60 bytes) purged.\r\n"));
        // After "don't know" the question returns for the next watched file, so two such files
        // make two questions and two pieces of advice.
        QCOMPARE(user.modalCount("frmAntiVirusQuery"), 2);
        QCOMPARE(adviceShown, 2);

        // No: no advice, and neither dialog again while the program runs.
        tree.file("d.doc");
        tree.file("e.doc");
        // Replaces the answer for the second run. The counts carry on from the first: one more
        // question, for d.doc, makes 3, while e.doc brings none and the advice stays at 2.
        user.onModal("frmAntiVirusQuery", [](QDialog *d) { ScriptedUser::click(d, "cmdNo"); });
        QVERIFY(purge(tree.root(), "*.doc").contains("d.doc (60 bytes) purged.\r\ne.doc (60 bytes) purged.\r\n"));
        QCOMPARE(user.modalCount("frmAntiVirusQuery"), 3);
        QCOMPARE(adviceShown, 2);
        // The No is remembered in the shared dialog's flag, which outlives this report window;
        // init() sets it back for the next test.
        QVERIFY(!frmPurgeWarning::Instance().blnShowPurgeWarning);
    }

    void antiVirusCancelStopsTheRun()
    {
        ScriptedUser user;
        TestTree tree;
        tree.file("a.txt");
        tree.file("b.doc");
        tree.file("c.txt");
        // Yes does not by itself let the file be purged: it leads to the advice, whose stop button
        // then ends the run.
        user.onModal("frmAntiVirusQuery", [](QDialog *d) { ScriptedUser::click(d, "cmdYes"); });
        user.onModal("frmPurgeWarning", [](QDialog *d) { ScriptedUser::click(d, "cmdStopPurge"); });
        user.expectMessage("Purge operation cancelled. This file and the remaining files have not been purged.",
                           "Purge files", MsgIcon::None, MsgButtons::OK, MsgAnswer::OK);
        // b.doc has a line without an outcome and is counted as met, so the summary says 2 files
        // and 1 purged. c.txt was not reached and is not mentioned.
        QCOMPARE(purge(tree.root(), "*.*"),
                 tree.root() + "\r\na.txt (60 bytes) purged.\r\nb.doc\r\n\r\n"
                     + "Number of files: 2\r\nNumber of files purged: 1\r\nPurge operation was stopped.\r\n\r\n");
        QVERIFY(tree.intact("b.doc") && tree.intact("c.txt"));
    }

    void fullReport_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void fullReport()
    {
        QFETCH(bool, goOn);
        ScriptedUser user;
        TestTree tree;
        // The numbers are padded to two digits, file00 to file39, so that order by name is also
        // order by number.
        for (int i = 0; i < 40; ++i)
            tree.file(QStringLiteral("file%1.txt").arg(i, 2, 10, QLatin1Char('0')));
        // A result line such as "file00.txt (60 bytes) purged." takes 31 characters with its line
        // end, and the heading takes the root's length plus 2. That leaves 898 characters, room
        // for at most 28 of the 40 lines, so the report must fill up during the run.
        report->SetReportCapacity(tree.root().size() + 900);
        // The number is formatted by the default locale, as the window does it, so that a group
        // separator in a total of 1000 or more would match.
        user.expectMessage(QString("The report is full: it holds at most %1 characters.")
                               .arg(QLocale().toString(tree.root().size() + 900)),
                           "Error", MsgIcon::Warning, MsgButtons::OK, MsgAnswer::OK);
        // Comes after the plain error. Only this second message lets the user choose whether the
        // purge goes on without its lines.
        user.expectMessage("The output report buffer has been filled, so this report cannot continue.\r\n\r\n"
                           "The purge operation, however, may continue, but without report of results for "
                           "individual files.\r\nIt is recommended to continue the purge.  Do you wish to continue?",
                           "Report buffer full", MsgIcon::None, MsgButtons::YesNo,
                           goOn ? MsgAnswer::Yes : MsgAnswer::No);
        // The walk is ahead of the written lines by at most twice the files
        // in flight: fewer than the tree has beyond the report's room, so
        // that a stop leaves files to see untouched.
        const QString text = purge(tree.root(), "*.txt", 2);
        // Counts the files still on disk, independently of what the report claims.
        const int left = QDir(tree.root()).entryList(QDir::Files).size();
        if (goOn) {
            // After Yes the remaining files are purged without lines of their own but still enter
            // the totals: 40 files of 60 bytes are 2400 bytes, or 2.34 KB.
            QCOMPARE(left, 0);
            QVERIFY(text.endsWith("The output report buffer was filled.\r\n"
                                  "Subsequent operations on individual files will continue,\r\n"
                                  "but results will not be reported here.\r\n\r\n"
                                  "Number of files: 40\r\nNumber of files purged: 40\r\nTotal KB purged: 2.34\r\n"));
        } else {
            // The bounds show that the run was under way when it stopped: some files are gone and
            // some are untouched.
            QVERIFY(left > 0 && left < 40);
            QVERIFY(text.contains("This purge operation was terminated at the user's request.\r\n"
                                  "Note: Some files were not purged.\r\n"));
            // The number reported must equal the files really gone from disk, including any purged
            // after the report had no room for their lines.
            QVERIFY(text.contains(QString("Number of files purged: %1\r\n").arg(40 - left)));
            QVERIFY(text.endsWith("Purge operation was stopped.\r\n\r\n"));
        }
    }

    // A folder of the tree swapped for a link to another folder while a
    // large file is purged (at a fixed point: after the file's first block).
    // The walk goes on through the folders it holds: no byte outside the
    // target changes, and the report tells what became of each file.
    void folderSwappedForALinkDuringALargeFile_data()
    {
        QTest::addColumn<QString>("bigFile");
        QTest::addColumn<QString>("swapped");   // relative to the start folder; "" for the start folder
        QTest::addColumn<QString>("report");    // %1: the start folder
        QTest::addColumn<QStringList>("purged"); // relative to the swapped folder's new place
        QTest::addColumn<QStringList>("kept");
        // The walk holds the open folder, so c.txt is still purged after the swap. Removing the
        // folder goes by its name, which now leads to a link, and is refused. 100,060 / 1024 =
        // 97.71.
        QTest::newRow("the folder being walked")
            << "sub/big.dat" << "sub"
            << "%1sub/\r\nbig.dat (100,000 bytes) purged.\r\nc.txt (60 bytes) purged.\r\n\r\n"
               "Folder %1sub not removed: replaced since it was found.\r\n\r\n"
               "Number of files: 2\r\nNumber of files purged: 2\r\nTotal KB purged: 97.71\r\n"
            << QStringList{"big.dat", "c.txt"} << QStringList{};
        // Here the walk has seen sub but not opened it. What stands there now is not what was
        // found, so it is not entered, and c.txt in the moved folder stays whole.
        QTest::newRow("a folder not yet entered")
            << "big.dat" << "sub"
            << "%1\r\nbig.dat (100,000 bytes) purged.\r\n\r\n"
               "Folder %1sub/ cannot be read: replaced since it was found.\r\n\r\n"
            << QStringList{} << QStringList{"c.txt"};
        // Everything below the start folder is reached through the folder held open, even sub,
        // which is entered after the swap. Three files make 100,120 bytes, or 97.77 KB.
        QTest::newRow("the start folder")
            << "big.dat" << ""
            << "%1\r\nbig.dat (100,000 bytes) purged.\r\nc.txt (60 bytes) purged.\r\n\r\n"
               "%1sub/\r\nc.txt (60 bytes) purged.\r\n\r\nFolder %1sub removed.\r\n\r\n"
               "Number of files: 3\r\nNumber of files purged: 3\r\nTotal KB purged: 97.77\r\n"
               "Number of folders removed: 1\r\n"
            << QStringList{"big.dat", "c.txt", "sub/c.txt"} << QStringList{};
    }
    void folderSwappedForALinkDuringALargeFile()
    {
        QFETCH(QString, bigFile);
        QFETCH(QString, swapped);
        // Hides the member of the same name inside this test. purge() still works on the window;
        // this is the expected text.
        QFETCH(QString, report);
        QFETCH(QStringList, purged);
        QFETCH(QStringList, kept);
        ScriptedUser user;
        TestTree base;
        const QString start = base.path("target/");
        // cleanPath drops the trailing slash, so an empty swapped gives the start folder's plain
        // name. The link must be created under a name without that slash.
        const QString swappedPath = QDir::cleanPath(base.path("target/" + swapped));
        const QString moved = base.path("moved");
        // The same names outside: where a path that follows the link leads.
        for (const char *name : {"outside/big.dat", "outside/c.txt", "outside/sub/c.txt"})
            base.file(name);
        base.file("target/" + bigFile);
        // Grows the file from 60 to 100,000 bytes, the size in the expected lines and totals.
        QVERIFY(QFile(base.path("target/" + bigFile)).resize(100000));
        base.file("target/sub/c.txt");
        // Gives the start folder a second file, which is walked after the swap.
        if (swapped.isEmpty())
            base.file("target/c.txt");

        // The hook is matched by the file's name without its folder. The rename has to come first,
        // since a link cannot be made while the name is taken.
        EngineHook hook(QFileInfo(bigFile).fileName().toUtf8(), [&] {
            QDir().rename(swappedPath, moved);
            QFile::link(base.path("outside"), swappedPath);
        });
        QVERIFY(hook.Ready());
        setup.subdirectories = true;
        options.blnDeleteEmptyFolders = true;
        const QString text = purge(start, "*.*");
        // Proves that the swap took place during the run; without it the checks below would say
        // nothing about links.
        QVERIFY(hook.Fired());
        // arg() puts the start folder in place of each %1 in the text, however often it occurs.
        QCOMPARE(text, report.arg(start));
        for (const char *name : {"big.dat", "c.txt", "sub/c.txt"})
            QVERIFY2(base.intact(QStringLiteral("outside/") + name), name);
        // The paths are relative to the folder's new place, so these checks follow the real folder
        // and not the link left in its stead.
        for (const QString &name : purged)
            QVERIFY2(!base.exists("moved/" + name), qPrintable(name));
        for (const QString &name : kept)
            QVERIFY2(base.intact("moved/" + name), qPrintable(name));
    }

    // A file with more names than the one walked shares its contents with
    // them, and they may lie outside the target: it is left alone.
    void filesWithOtherNamesAreLeftAlone()
    {
        ScriptedUser user;
        TestTree tree;
        TestTree outside;
        outside.file("shared.txt");
        outside.file("one.txt");
        // A hard link needs both names on one file system, which the two temporary trees are
        // expected to share.
        QVERIFY(::link(Native(outside.path("shared.txt")), Native(tree.path("hard.txt"))) == 0);
        QVERIFY(::link(Native(outside.path("one.txt")), Native(tree.path("many.txt"))) == 0);
        // Gives that file a third name: one.txt, many.txt and two.txt. Seen from many.txt there
        // are 2 others, which calls for the plural text, while hard.txt has 1 and calls for the
        // singular.
        QVERIFY(::link(Native(outside.path("one.txt")), Native(outside.path("two.txt"))) == 0);
        tree.file("plain.txt");
        // Refused files count as met, so 3 files and 1 purged. The line with the KB total does not
        // appear when a single file was purged.
        QCOMPARE(purge(tree.root(), "*.txt"),
                 tree.root() + "\r\nhard.txt: has 1 other name (hard link), not purged.\r\n"
                     + "many.txt: has 2 other names (hard links), not purged.\r\n"
                     + "plain.txt (60 bytes) purged.\r\n\r\n"
                     + "Number of files: 3\r\nNumber of files purged: 1\r\n");
        QVERIFY(outside.intact("shared.txt") && outside.intact("one.txt") && outside.intact("two.txt"));
        QVERIFY(tree.intact("hard.txt") && tree.intact("many.txt"));
        QVERIFY(!tree.exists("plain.txt"));
    }

    // A file bound into the target from elsewhere, and a folder bound there
    // (as chroots and containers have them), lie outside it: the window's
    // purge leaves both alone and says why.
    void mountsInsideTheTargetAreLeftAlone()
    {
        ScriptedUser user;
        TestTree outside;
        outside.file("hosts");
        outside.file("home/user.txt");
        TestTree tree;
        // A bind mount needs something to cover: a file for a file, a folder for a folder. So
        // etc/hosts and home are created here before the mounts.
        tree.file("etc/hosts", 0644, 1);
        tree.file("etc/own.txt");
        tree.folder("home");
        QString why;
        // Making a bind mount takes rights that a test run may not have, so the test is skipped
        // with the reason. Both mounts are declared after the trees and are therefore destroyed
        // before them, before the folders below them are cleared away.
        const auto hosts = ScopedMount::MakeBind(outside.path("hosts"), tree.path("etc/hosts"), &why);
        if (!hosts)
            QSKIP(qPrintable(why));
        const auto home = ScopedMount::MakeBind(outside.path("home"), tree.path("home"), &why);
        // Fails instead of skipping: the first mount has just shown that mounts can be made here.
        QVERIFY2(home, qPrintable(why));
        setup.subdirectories = true;
        options.blnDeleteEmptyFolders = true;
        const QString r = tree.root();
        // hosts counts as a met file, while home is not entered and user.txt is not counted. etc
        // keeps its mount point and so is not removed, although own.txt is gone from it.
        QCOMPARE(purge(r, "*.*"),
                 r + "etc/\r\nhosts: a mount point, not purged.\r\nown.txt (60 bytes) purged.\r\n\r\n"
                     + "Folder " + r + "home/ is another mount, not entered.\r\n\r\n"
                     + "Number of files: 2\r\nNumber of files purged: 1\r\n"
                     + "1 folder on another mount or a system file system was not entered.\r\n");
        QVERIFY(outside.intact("hosts") && outside.intact("home/user.txt"));
        QVERIFY(!tree.exists("etc/own.txt"));
    }

    // Names that are not UTF-8, that hold wildcards, or that hold control
    // characters are purged under their real names and shown escaped, in
    // the report and in the confirmation of each file.
    void oddNamesArePurgedAndShownEscaped_data()
    {
        // The real names are bytes, since some of them have no faithful form as a QString; the
        // shown names are ordinary text.
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shownFolder");
        QTest::addColumn<QString>("shownName");
        QTest::newRow("Latin-1 name") << QByteArray() << QByteArray("caf\xe9.txt") << QString()
                                      << "caf\\xE9.txt";
        // The literal is split after \xff because the d of "dir" is a hexadecimal digit and would
        // otherwise be taken into the escape.
        QTest::newRow("folder not UTF-8") << QByteArray("bad\xff" "dir") << QByteArray("x.txt")
                                          << "bad\\xFFdir" << "x.txt";
        // A file name that is itself a pattern must be treated as a plain name. It is printable,
        // so it is shown as it is.
        QTest::newRow("star") << QByteArray() << QByteArray("star*.txt") << QString() << "star*.txt";
        QTest::newRow("query") << QByteArray() << QByteArray("what?.txt") << QString() << "what?.txt";
        // Unescaped, this name would print a line that looks like a purged file's outcome. Shown
        // as \r\n in letters, it stays one line.
        QTest::newRow("CR LF") << QByteArray() << QByteArray("fake.txt (9 bytes) purged.\r\nevil.txt")
                               << QString() << "fake.txt (9 bytes) purged.\\r\\nevil.txt";
        QTest::newRow("terminal escape") << QByteArray() << QByteArray("\x1b[2Jclear.txt") << QString()
                                         << "\\x1B[2Jclear.txt";
    }
    void oddNamesArePurgedAndShownEscaped()
    {
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, name);
        QFETCH(QString, shownFolder);
        QFETCH(QString, shownName);
        ScriptedUser user;
        TestTree tree;
        tree.file("keep.dat");
        // The path is put together in bytes, because going through QString could change the very
        // names being tested.
        QByteArray path = Native(tree.root());
        if (!folder.isEmpty()) {
            path += folder + '/';
            QVERIFY(::mkdir(path.constData(), 0755) == 0);
        }
        WriteMarkers(path + name);
        const QString shownFolderPath = tree.root() + (shownFolder.isEmpty() ? QString() : shownFolder + "/");

        setup.subdirectories = true;
        setup.confirmFiles = true;
        options.blnDeleteEmptyFolders = true;
        QString asked;
        user.onModal("frmConfirmFiles", [&](QDialog *d) {
            asked = static_cast<frmConfirmFiles *>(d)->lblFile->text();
            ScriptedUser::click(d, "cmdYes");
        });
        // One file met gives no counts of files. With a folder, the folder is emptied by the purge
        // and so removed, which adds its line and the number of folders.
        QString expected = shownFolderPath + "\r\n" + shownName + " (60 bytes) purged.\r\n\r\n";
        if (!folder.isEmpty())
            expected += "Folder " + tree.root() + shownFolder + " removed.\r\n\r\nNumber of folders removed: 1\r\n";
        QCOMPARE(purge(tree.root(), "*.txt"), expected);
        // The confirmation must show the same escaped text as the report, so the user sees one
        // name for one file.
        QCOMPARE(asked, shownFolderPath + shownName);
        QVERIFY(!ExistsAt(path + name));
        QVERIFY(tree.intact("keep.dat"));
    }

    void longFileShowsProgressAndStopWaitsForIt()
    {
        ScriptedUser user;
        TestTree tree;
        tree.file("big.dat");
        tree.file("next.dat");
        // Put in after init(), and taken out again by cleanup() even if a check fails.
        SetEngineForTesting(SlowEngine);
        // The counter lives as long as the program, so each test that reads it starts it from
        // zero.
        slowEngineCalls = 0;
        QString lineDuringPurge;
        bool barShown = false;
        int barValue = 0;
        QString barText;
        QString statusWhileWriting;
        QTimer probe;
        // Fires in the test's own thread while purge() handles events. That it gets to run at all
        // during the file shows that the window still answers.
        connect(&probe, &QTimer::timeout, this, [&] {
            auto *bar = report->findChild<QProgressBar *>("prgFile");
            // The first tick that sees the bar takes the report line and clicks Stop; barShown
            // keeps this from happening twice.
            if (bar && bar->isVisible() && !barShown) {
                barShown = true;
                // Section 0 is the folder's heading, so section 1 is the line of the file in work.
                lineDuringPurge = report->ReportText().section("\r\n", 1, 1);
                // Stop during the file: it finishes, the next one is not begun.
                QTest::mouseClick(button("cmdStop"), Qt::LeftButton);
                statusWhileWriting = label()->text();
            }
            if (bar && bar->isVisible()) {
                // Keeps the highest value seen, since the bar may be set back once the file is
                // done.
                barValue = qMax(barValue, bar->value());
                barText = bar->text();
            }
        });
        probe.start(50);
        const QString text = purge(tree.root(), "*.dat");
        QVERIFY(barShown);
        QVERIFY(barValue > 0);
        // Which overwrite, how far: the bar says it in words too.
        QVERIFY2(barText.startsWith(QStringLiteral("overwrite 1 of 1, ")), qPrintable(barText));
        // Stop acts between files: while the file is written, it says so,
        // and "Stopped" only once nothing is written any more.
        QCOMPARE(statusWhileWriting, QStringLiteral("Stopping after the current file"));
        QCOMPARE(label()->text(), QStringLiteral("Stopped"));
        QCOMPARE(lineDuringPurge, QStringLiteral("big.dat (60 bytes) purging..."));
        // The file that was in work is reported as purged although Stop was clicked during it.
        // next.dat leaves no trace, so with one file met there is no summary of counts.
        QCOMPARE(text, tree.root() + "\r\nbig.dat (60 bytes) purged.\r\n\r\nPurge operation was stopped.\r\n\r\n");
        // Shows that next.dat was not even handed to the engine, which an untouched file alone
        // would not prove for an engine that changes no bytes.
        QCOMPARE(slowEngineCalls.load(), 1);
        QVERIFY(tree.intact("next.dat"));
        QVERIFY(!report->findChild<QProgressBar *>("prgFile")->isVisible());
        // The text area showed the progress word and lost it again with the report.
        QCOMPARE(report->findChild<QPlainTextEdit *>("txbText")->toPlainText(),
                 QString(report->ReportText()).replace("\r\n", "\n"));
    }

    // As the program runs it, too: inside the application's own loop, with
    // the main window shown, or with the report as the only window (closing
    // it must not end the program before the file's outcome is written).
    void closingTheWindowDuringAFile_data()
    {
        QTest::addColumn<bool>("insideTheLoop");
        QTest::addColumn<bool>("mainWindowShown");
        QTest::newRow("run called directly") << false << false;
        QTest::newRow("inside the application's loop") << true << true;
        QTest::newRow("the report the only window") << true << false;
    }
    void closingTheWindowDuringAFile()
    {
        QFETCH(bool, insideTheLoop);
        QFETCH(bool, mainWindowShown);
        ScriptedUser user;
        TestTree tree;
        tree.file("big.dat");
        tree.file("next.dat");
        SetEngineForTesting(SlowEngine);
        if (!mainWindowShown) {
            // Replaces the window made in init() with one that has no main window. This must come
            // before the timer below, which is tied to the current report.
            report = std::make_unique<frmReport>(setup);
        }
        // 200 ms falls well within the at least 800 ms that the first file takes, so the window
        // closes while the file is in work.
        QTimer::singleShot(200, report.get(), [&] { report->close(); });
        QString text;
        if (insideTheLoop) {
            mainWindow->setVisible(mainWindowShown);
            // Starts the run from within exec(), as a click in the program would. exit() is called
            // only after purge() has returned.
            QTimer::singleShot(0, report.get(), [&] {
                text = purge(tree.root(), "*.dat");
                QCoreApplication::exit(0);
            });
            QCoreApplication::exec();
            mainWindow->hide();
        } else {
            // Without exec(), events are handled only inside the run itself, and the timer above
            // must still close the window.
            text = purge(tree.root(), "*.dat");
        }
        QVERIFY(!report->isVisible());
        QVERIFY(text.endsWith("Purge operation was stopped.\r\n\r\n"));
        // Closing acts like Stop: the file begun is finished and the next one is not touched.
        QVERIFY(!tree.exists("big.dat") && tree.intact("next.dat"));
        // The hidden report still got the file's outcome and the summary,
        // and shows them when it is opened again.
        QCOMPARE(text, tree.root() + "\r\nbig.dat (60 bytes) purged.\r\n\r\nPurge operation was stopped.\r\n\r\n");
        // Opens the hidden window again to show that its text area was kept in step with the
        // report while nobody could see it.
        report->ShowAtFirstLine();
        QCOMPARE(report->findChild<QPlainTextEdit *>("txbText")->toPlainText(),
                 QString(report->ReportText()).replace("\r\n", "\n"));
    }

    void quittingDuringAFileTouchesNothingElse()
    {
        ScriptedUser user;
        TestTree tree;
        tree.file("big.dat");
        tree.file("next.dat");
        SetEngineForTesting(SlowEngine);
        slowEngineCalls = 0;
        QString text;
        // The run inside the application's own event loop, as in the program.
        QTimer::singleShot(0, report.get(), [&] {
            // Set when the run starts, so the program is told to quit during the first file. The
            // run must then end by itself and return, or text would stay empty.
            QTimer::singleShot(200, qApp, [] { QCoreApplication::exit(0); });
            text = purge(tree.root(), "*.dat");
        });
        // Returns only after the run on its stack has returned, so text is filled in by the time
        // it is checked.
        QCoreApplication::exec();
        QVERIFY(text.endsWith("Purge operation was stopped.\r\n\r\n"));
        QCOMPARE(slowEngineCalls.load(), 1);
        QVERIFY(tree.intact("next.dat"));
        QTRY_VERIFY(!tree.exists("big.dat"));   // the worker finishes its file
    }
};

// Makes a main() with an application object, which the widgets need. The class is declared in this
// .cpp, so the code that moc generates for it is included after it.
QTEST_MAIN(PurgeRunTest)
#include "PurgeRun_test.moc"
