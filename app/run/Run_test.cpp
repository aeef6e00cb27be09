// The run on its own, without any widget or window application: listings and
// purges of real temporary trees through a scripted host that answers every
// question, stops and pauses after chosen files, and keeps the report.
#include "run/PurgeEngine.h"
#include "run/Run.h"
#include "run/testing/EnglishEngine.h"
#include "run/testing/ReportLines.h"
#include "run/testing/RunTestTree.h"
#include "run/testing/ScriptedRunHost.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// These let the answer enums travel as columns of the data-driven tests below, through
// QTest::addColumn and QFETCH. The macro has to stand outside any namespace, hence its place ahead
// of the unnamed one. An enum used as a new column needs its line here too.
Q_DECLARE_METATYPE(PurgeQueryAnswer)
Q_DECLARE_METATYPE(AntiVirusAnswer)
Q_DECLARE_METATYPE(ReadOnlyAnswer)
Q_DECLARE_METATYPE(YieldAnswer)

namespace {

using Tree = RunTestTree;

// The folder must end with "/", as tree.root() does, because the report prints it as the heading
// of the folder's lines. What is not set here keeps the defaults of RunRequest; a test that needs
// subfolders, confirmation or other options sets them on the returned request.
RunRequest Request(RunKind kind, const QString &folder, const QString &filespec)
{
    RunRequest request;
    request.kind = kind;
    request.strDirpath = folder;
    request.strFilespec = filespec;
    request.strPurgeTypeCaption = QStringLiteral("Random bytes, once (= 1 overwrite)");
    request.storageFacts = StorageFacts::None();   // the same report on every machine
    return request;
}

// ProcessFiles returns when the run is over, so the result is read complete. The host belongs to
// the caller, who reads its report and events afterwards.
RunResult Go(const RunRequest &request, ScriptedRunHost &host)
{
    Run run(request, host);
    run.ProcessFiles();
    return run.Result();
}

// Follows the file's name in a purge report. The 57 is the size of the files the tree makes: two
// of them give the 114 bytes expected below, so changing their contents means changing every
// expected report.
const QString kLine = QStringLiteral(" (57 bytes) purged.\r\n");

// Atomic because the engine works on a thread of its own while the test reads the count.
std::atomic<int> slowCalls{0};
// Takes ten steps of 30 ms, about 300 ms in all, so that a timer set to 180 ms goes off while the
// file is still being purged. It overwrites nothing; it reports progress and removes the file.
int32_t SlowEngine(const char *path, int32_t, int32_t, int32_t del, int32_t, int32_t, qn_progress_fn progress,
                   void *context)
{
    ++slowCalls;
    for (int step = 1; step <= 10; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // The callback may be null. Progress runs from 10 to 100 out of 100.
        if (progress)
            progress(step * 10, 100, context);
    }
    if (del)
        ::unlink(path);
    return 0;
}

// Stands in for the engine's extended call: each file's name says what
// became of it.
int32_t ReasoningEngine(const char *path, int32_t, int32_t, int32_t, int32_t, int32_t, qn_progress_fn, void *,
                        qn_purge_report *report)
{
    // The part after the last slash: "/tmp/x/full.txt" gives "full.txt". Without a slash
    // lastIndexOf gives -1, and mid(0) keeps the whole path.
    const QByteArray name = QByteArray(path).mid(QByteArray(path).lastIndexOf('/') + 1);
    int32_t result = 0;
    int32_t error = 0;
    int32_t step = QN_STEP_NONE;
    if (name == "denied.txt") {
        result = QN_PURGE_OPEN_FAILED;
        error = EACCES;
        step = QN_STEP_OPEN;
    } else if (name == "full.txt") {
        result = QN_PURGE_WRITE_FAILED;
        error = ENOSPC;
        step = QN_STEP_WRITE;
    } else if (name == "gone.txt" || name == "there.txt") {
        // Another purge of the same tree took the first away just before
        // the engine opened it; the second still has its name.
        if (name == "gone.txt")
            ::unlink(path);
        // Both names get the same result and the same error, so the engine's answer cannot tell
        // them apart. What differs is whether the path still exists, and the report is expected to
        // follow that: "gone before it could be purged" for one, "NOT purged" for the other.
        result = QN_PURGE_DELETE_NOT_FOUND;
        error = ENOENT;
        step = QN_STEP_OPEN;
    } else if (name == "changed.txt") {
        // No system error goes with this result, so the expected line ends without a system's
        // reason, unlike those for EACCES and ENOSPC.
        result = QN_PURGE_CHANGED;
        step = QN_STEP_WATCH;
    } else {
        ::unlink(path);
    }
    // These four fields are the whole answer; the others stay as the caller filled them in. The
    // returned value and the result field agree.
    report->result = result;
    report->system_error = error;
    report->failed_step = step;
    report->changed = result == QN_PURGE_CHANGED;
    return result;
}

// Stands in for the extended call with the read-back: "unverified.txt"
// reads back otherwise than written, "unreadable.txt" may be written but not
// read; every other file (and every file when no read-back is asked)
// is purged. Counts the calls that asked for the read-back.
std::atomic<int> readBacksAsked{0};
int32_t ReadingBackEngine(const char *path, int32_t, int32_t, int32_t, int32_t, int32_t, qn_progress_fn, void *,
                          qn_purge_report *report)
{
    const QByteArray name = QByteArray(path).mid(QByteArray(path).lastIndexOf('/') + 1);
    // The size is tested first, so a report too short to reach verify_result counts as not asking
    // for the read-back, and its verify field is not looked at.
    const bool asked = report->size >= offsetof(qn_purge_report, verify_result) && report->verify != 0;
    // Adds 1 when asked and 0 when not.
    readBacksAsked += asked;
    int32_t result = QN_PURGE_OK;
    // Starts from zeros, so system_error stays 0 unless a branch sets it. That is why the line for
    // "unverified.txt" has no reason in brackets while "unreadable.txt" shows "(Permission
    // denied)".
    qn_purge_report out {};
    out.size = sizeof out;
    out.verify = asked;
    out.verify_result = asked ? QN_VERIFY_MATCHED : QN_VERIFY_NOT_DONE;
    if (asked && name == "unverified.txt") {
        result = QN_PURGE_NOT_VERIFIED;
        out.failed_step = QN_STEP_VERIFY;
        out.verify_result = QN_VERIFY_DIFFERED;
    } else if (asked && name == "unreadable.txt") {
        result = QN_PURGE_NOT_VERIFIED;
        out.failed_step = QN_STEP_VERIFY;
        out.verify_result = QN_VERIFY_READ_FAILED;
        out.system_error = EACCES;
    } else {
        ::unlink(path);
    }
    out.result = result;
    *report = out;
    return result;
}

} // namespace

class RunTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The expected reports are compared as English text, so this has to come before any run.
        // An empty string means success; on a failure here Qt Test runs none of the test
        // functions.
        const QString failure = BindEngineInEnglish();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    void cleanup()
    {
        SetEngineForTesting(nullptr);
        SetEngineExForTesting(nullptr);
    }

    void listingWalksTheTreeInOrder()
    {
        Tree tree;
        // Made in the wrong order on purpose: the report is expected to show a.txt before b.txt.
        tree.file("b.txt");
        tree.file("a.txt");
        tree.file("sub/c.txt");
        tree.file("sub/deeper/d.txt");
        tree.file("other/e.dat");
        ScriptedRunHost host;
        RunRequest request = Request(RunKind::List, tree.root(), "*.txt");
        request.blnSubdirectories = true;
        const RunResult result = Go(request, host);
        const QString r = tree.root();
        // The folder "other" has no match and gets no heading. Four files of 57 bytes are 228
        // bytes, and 228 / 1024 gives the 0.223 KB.
        QCOMPARE(host.report, r + "\r\na.txt (57 bytes)   \r\nb.txt (57 bytes)   \r\n\r\n"
                                  + r + "sub/\r\nc.txt (57 bytes)   \r\n\r\n"
                                  + r + "sub/deeper/\r\nd.txt (57 bytes)   \r\n\r\n"
                                  + "Number of files: 4\r\nTotal KB: 0.223\r\n\r\n"
                                  + "Purge type: Random bytes, once (= 1 overwrite)\r\n");
        // One count for each folder walked, those without a match included: the start folder 2,
        // "other" 0, "sub" 1, "sub/deeper" 1.
        QCOMPARE(host.folderCounts, QList<qint64>({2, 0, 1, 1}));
        QVERIFY(host.events.isEmpty());
        QCOMPARE(result.intFileCount, 4);
        QCOMPARE(result.intFilesMatched, 4);
        // The last folder walked, here without the slash at its end that the report's headings
        // have.
        QCOMPARE(result.strNextDirPath, r + "sub/deeper");
        QVERIFY(!result.blnStopped);
        QVERIFY(tree.intact("a.txt") && tree.intact("sub/deeper/d.txt"));
    }

    void purgeWritesEachOutcomeAndTheSummary()
    {
        Tree tree;
        tree.file("a.txt");
        tree.file("b.txt");
        tree.file("keep.dat");
        ScriptedRunHost host;
        const RunResult result = Go(Request(RunKind::Purge, tree.root(), "*.txt"), host);
        // The helper takes off the line that closes a purge report, so that the rest can be
        // compared word for word. 114 / 1024 is 0.111, shown as 0.11.
        QCOMPARE(WithoutClosingLine(host.report),
                 tree.root() + "\r\na.txt" + kLine + "b.txt" + kLine + "\r\n"
                     + "Number of files: 2\r\nNumber of files purged: 2\r\nTotal KB purged: 0.11\r\n");
        QVERIFY(!tree.exists("a.txt") && !tree.exists("b.txt") && tree.intact("keep.dat"));
        QCOMPARE(result.intNumFilesPurged, 2);
        QCOMPARE(result.lngTotalBytes, 114);
        QVERIFY(host.events.isEmpty());   // nothing to ask about .txt files
    }

    // Each failure line ends with the system's reason where the engine gave
    // one; a file found gone by the engine is gone, not a failure; a file
    // another program changed says so. None counts as purged.
    void engineOutcomesWithTheirReasons()
    {
        Tree tree;
        // The names are in alphabetical order, which is also the order of the lines expected
        // below.
        for (const char *name : {"changed.txt", "denied.txt", "full.txt", "gone.txt", "ok.txt", "there.txt"})
            tree.file(name);
        SetEngineExForTesting(ReasoningEngine);
        ScriptedRunHost host;
        const RunResult result = Go(Request(RunKind::Purge, tree.root(), "*.txt"), host);
        // Six files are counted but one is purged. The summary for a single purged file of 57
        // bytes has no "Total KB purged" line, while two such files do get one in the test above.
        QCOMPARE(WithoutClosingLine(host.report),
                 tree.root() + "\r\n"
                     + "changed.txt (57 bytes): changed by another program while it was purged, not deleted.\r\n"
                     + "denied.txt (57 bytes): unable to open file for writing: Permission denied.\r\n"
                     + "full.txt (57 bytes): error when writing to file: No space left on device.\r\n"
                     + "gone.txt (57 bytes): gone before it could be purged.\r\n"
                     + "ok.txt" + kLine
                     + "there.txt (57 bytes) NOT purged: No such file or directory.\r\n"
                     + "\r\n"
                     + "Number of files: 6\r\nNumber of files purged: 1\r\n");
        QCOMPARE(result.intNumFilesPurged, 1);
        QVERIFY(tree.intact("changed.txt") && tree.intact("denied.txt"));
    }

    // The read-back is asked for unless the request turns it off; a file
    // that does not read back as written stays, and its line says so.
    void lastPassReadBackKeepsWhatDoesNotReadBack()
    {
        SetEngineExForTesting(ReadingBackEngine);
        for (const bool verify : {true, false}) {
            Tree tree;
            for (const char *name : {"ok.txt", "unreadable.txt", "unverified.txt"})
                tree.file(name);
            // The counter is global and would otherwise carry the first round's 3 into the second.
            readBacksAsked = 0;
            ScriptedRunHost host;
            RunRequest request = Request(RunKind::Purge, tree.root(), "*.txt");
            if (!verify)
                request.options.blnVerifyLastPass = false;
            const RunResult result = Go(request, host);
            if (!verify) {
                QCOMPARE(readBacksAsked.load(), 0);
                QCOMPARE(result.intNumFilesPurged, 3);
                continue;
            }
            // Asked once for each file, also for those that then fail it.
            QCOMPARE(readBacksAsked.load(), 3);
            QCOMPARE(WithoutClosingLine(host.report),
                     tree.root() + "\r\n" + "ok.txt" + kLine
                         + "unreadable.txt (57 bytes): the overwrite could not be verified (Permission denied), "
                           "not deleted.\r\n"
                         + "unverified.txt (57 bytes): the overwrite could not be verified, not deleted.\r\n"
                         + "\r\n" + "Number of files: 3\r\nNumber of files purged: 1\r\n");
            QCOMPARE(result.intNumFilesPurged, 1);
            QVERIFY(tree.intact("unverified.txt") && tree.intact("unreadable.txt") && !tree.exists("ok.txt"));
        }
    }

    // The real engine against a log that another thread keeps appending to
    // through its own descriptor: the file stays, and its line says why.
    void fileChangedDuringItsPurgeIsKept()
    {
        Tree tree;
        const QByteArray log = QFile::encodeName(tree.path(QStringLiteral("app.log")));
        {
            // The inner block closes the file, so its 256 KB are written out before the purge and
            // the appending thread begin.
            QFile f(tree.path(QStringLiteral("app.log")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write(QByteArray(256 * 1024, 'L')) > 0);
        }
        // With O_APPEND each write lands at the current end, so the file keeps growing whatever
        // the engine does to its contents.
        const int fd = ::open(log.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        QVERIFY(fd >= 0);
        std::atomic<bool> stop{false};
        std::thread writer([&] {
            while (!stop) {
                // 14 is the length of the text with its line feed; a short or failed write ends
                // the thread.
                if (::write(fd, "one more line\n", 14) != 14)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
        });
        ScriptedRunHost host;
        RunRequest request = Request(RunKind::Purge, tree.root(), "*.log");
        request.intPurgeType = 1;
        // Three passes over 256 KB, with a line appended about every 3 ms, make it likely that
        // writes fall within the purge.
        request.intNumberOfPasses = 3;
        const RunResult result = Go(request, host);
        // The thread is stopped and joined before the first check that follows. A failing QVERIFY
        // returns from the function, and destroying a std::thread that is still joinable would end
        // the whole program. The descriptor is closed after the join, as the thread writes to it.
        stop = true;
        writer.join();
        ::close(fd);
        QVERIFY(tree.exists("app.log"));
        QCOMPARE(result.intNumFilesPurged, 0);
        // The size is left open because the appended lines make it larger than 262,144 by an
        // amount that differs from run to run; the comma is the thousands separator.
        static const QRegularExpression line(
            QStringLiteral(R"(\r\napp\.log \([0-9,]+ bytes\): changed by another program while it was purged, )"
                           R"(not deleted\.\r\n)"));
        QVERIFY2(line.match(host.report).hasMatch(), qPrintable(host.report));
    }

    // The "Purge query": asked once per extension and run, except when
    // nobody can answer; then every such file is left alone and says why.
    void sensitiveExtension_data()
    {
        QTest::addColumn<PurgeQueryAnswer>("answer");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<bool>("purged");
        // With Yes or No the answer holds for the extension, so b.bat raises no second question.
        QTest::newRow("Yes") << PurgeQueryAnswer::Yes << 1 << "a.bat" + kLine + "b.bat" + kLine << true;
        QTest::newRow("No") << PurgeQueryAnswer::No << 1
                            << "a.bat: \"bat\" files are not purged.\r\nb.bat: \"bat\" files are not purged.\r\n"
                            << false;
        // The line holds the bare name, with no outcome, and the run ends there: b.bat is neither
        // asked about nor listed.
        QTest::newRow("Cancel") << PurgeQueryAnswer::Cancel << 1 << "a.bat\r\n" << false;
        // Without an answer there is nothing to remember, so the question comes up again for
        // b.bat, which makes two events.
        QTest::newRow("not asked") << PurgeQueryAnswer::NotAsked << 2
                                   << "a.bat: \"bat\" files are not purged (question not asked).\r\n"
                                      "b.bat: \"bat\" files are not purged (question not asked).\r\n"
                                   << false;
    }
    void sensitiveExtension()
    {
        QFETCH(PurgeQueryAnswer, answer);
        QFETCH(int, asked);
        QFETCH(QString, lines);
        QFETCH(bool, purged);
        Tree tree;
        tree.file("a.bat");
        tree.file("b.bat");
        ScriptedRunHost host;
        host.sensitiveAnswer = answer;
        const RunResult result = Go(Request(RunKind::Purge, tree.root(), "*.*"), host);
        QCOMPARE(host.events.size(), asked);
        QCOMPARE(host.events.first(), "purge query " + tree.path("a.bat"));
        // Only the start is compared, because the summary after it differs between the rows.
        QVERIFY(host.report.startsWith(tree.root() + "\r\n" + lines));
        QCOMPARE(tree.exists("a.bat"), !purged);
        QVERIFY(purged || tree.intact("b.bat"));
        QCOMPARE(result.blnStoppedByUser, answer == PurgeQueryAnswer::Cancel);
    }

    void antiVirusAdvice_data()
    {
        QTest::addColumn<AntiVirusAnswer>("answer");
        QTest::addColumn<QString>("docLine");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("go on") << AntiVirusAnswer::GoOn << "a.doc" + kLine << false;
        QTest::newRow("cancel") << AntiVirusAnswer::StopRun << "a.doc\r\n" << true;
        QTest::newRow("not asked") << AntiVirusAnswer::NotAsked
                                   << "a.doc: watched by anti-virus software, not purged (question not asked).\r\n"
                                   << false;
    }
    void antiVirusAdvice()
    {
        QFETCH(AntiVirusAnswer, answer);
        QFETCH(QString, docLine);
        QFETCH(bool, stopped);
        Tree tree;
        tree.file("a.doc");
        tree.file("b.txt");
        ScriptedRunHost host;
        host.antiVirusAnswer = answer;
        const RunResult result = Go(Request(RunKind::Purge, tree.root(), "*.*"), host);
        // One event: b.txt raises no such question.
        QCOMPARE(host.events, QStringList({"anti-virus " + tree.path("a.doc")}));
        QVERIFY(host.report.startsWith(tree.root() + "\r\n" + docLine));
        QCOMPARE(tree.intact("a.doc"), answer != AntiVirusAnswer::GoOn);
        // Skipping a.doc does not end the run, so b.txt is purged in the "not asked" row as well;
        // it stays only after a cancel.
        QCOMPARE(tree.intact("b.txt"), stopped);
        QCOMPARE(result.blnStoppedByUser, stopped);
    }

    void confirmationEachWay()
    {
        Tree tree;
        for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt"})
            tree.file(name);
        ScriptedRunHost host;
        // Used up in order, one answer for each question.
        host.confirmAnswers = {ConfirmAnswer::Yes, ConfirmAnswer::No, ConfirmAnswer::YesToAll};
        RunRequest request = Request(RunKind::Purge, tree.root(), "*.txt");
        request.blnConfirmFiles = true;
        Go(request, host);
        // Asked for a, b and c; "all remaining" purges d to f unasked.
        QCOMPARE(host.events, QStringList({"confirm " + tree.path("a.txt"), "confirm " + tree.path("b.txt"),
                                           "confirm " + tree.path("c.txt")}));
        QVERIFY(host.report.contains("a.txt" + kLine + "b.txt NOT purged.\r\nc.txt" + kLine));
        QVERIFY(tree.intact("b.txt") && !tree.exists("f.txt"));

        Tree second;
        second.file("a.txt");
        second.file("b.txt");
        second.file("c.txt");
        ScriptedRunHost stopping;
        stopping.confirmAnswers = {ConfirmAnswer::Yes, ConfirmAnswer::Stop};
        // The same request with another folder, so confirmation is still on.
        request.strDirpath = second.root();
        const RunResult result = Go(request, stopping);
        // The file at which the run was stopped counts as a file but not as purged, hence 2 and 1.
        // c.txt was not reached and appears nowhere.
        QCOMPARE(WithoutClosingLine(stopping.report),
                 second.root() + "\r\na.txt" + kLine + "b.txt NOT purged.\r\n\r\n"
                     + "Number of files: 2\r\nNumber of files purged: 1\r\nPurge operation was stopped.\r\n\r\n");
        QVERIFY(second.intact("b.txt") && second.intact("c.txt"));
        QVERIFY(result.blnStoppedByUser);
    }

    void readOnlyFiles_data()
    {
        QTest::addColumn<bool>("option");
        QTest::addColumn<ReadOnlyAnswer>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("line");
        // A refusal by the user has a second line about another program; the "not asked" row
        // expects a single line.
        const QString refused = "ro.txt (57 bytes): file is read-only, not purged.\r\n"
                                "(Perhaps file is in use by another program.)\r\n";
        // The answer is No here on purpose: the file is purged all the same, which shows that the
        // option settles it without a question.
        QTest::newRow("allowed by the option") << true << ReadOnlyAnswer::No << false << "ro.txt" + kLine;
        QTest::newRow("Yes") << false << ReadOnlyAnswer::Yes << true << "ro.txt" + kLine;
        QTest::newRow("No") << false << ReadOnlyAnswer::No << true << refused;
        QTest::newRow("not asked") << false << ReadOnlyAnswer::NotAsked << true
                                   << "ro.txt (57 bytes): file is read-only, not purged (question not asked).\r\n";
    }
    void readOnlyFiles()
    {
        QFETCH(bool, option);
        QFETCH(ReadOnlyAnswer, answer);
        QFETCH(bool, asked);
        QFETCH(QString, line);
        Tree tree;
        tree.file("ro.txt", 0444);
        tree.file("rw.txt");
        ScriptedRunHost host;
        host.readOnlyAnswer = answer;
        RunRequest request = Request(RunKind::Purge, tree.root(), "*.txt");
        request.options.blnOKToPurgeReadOnlyFiles = option;
        Go(request, host);
        // Only the read-only file is asked about.
        QCOMPARE(host.events, asked ? QStringList({"read-only " + tree.path("ro.txt")}) : QStringList());
        QVERIFY(host.report.startsWith(tree.root() + "\r\n" + line + "rw.txt" + kLine));
        QCOMPARE(tree.intact("ro.txt"), line != "ro.txt" + kLine);
    }

    // Every question for one file, in the walk's order.
    void questionsComeInTheWalksOrder()
    {
        Tree tree;
        // One file that meets every condition: the extension raises the first two questions,
        // blnConfirmFiles the third, and mode 0444 the last. The anti-virus answer is left at the
        // host's default, which lets the run go on.
        tree.file("setup.exe", 0444);
        ScriptedRunHost host;
        host.sensitiveAnswer = PurgeQueryAnswer::Yes;
        host.confirmAnswers = {ConfirmAnswer::Yes};
        host.readOnlyAnswer = ReadOnlyAnswer::Yes;
        RunRequest request = Request(RunKind::Purge, tree.root(), "*.*");
        request.blnConfirmFiles = true;
        Go(request, host);
        const QString path = tree.path("setup.exe");
        QCOMPARE(host.events,
                 QStringList({"purge query " + path, "anti-virus " + path, "confirm " + path, "read-only " + path}));
        QVERIFY(!tree.exists("setup.exe"));
    }

    void reportFull_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("go on") << true;
        QTest::newRow("stop") << false;
    }
    void reportFull()
    {
        QFETCH(bool, goOn);
        Tree tree;
        // Padded to two digits, f00 to f29, so that the order by name is the order by number.
        for (int i = 0; i < 30; ++i)
            tree.file(QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0')));
        ScriptedRunHost host;
        // A purged file's line, such as "f00.txt (57 bytes) purged." with its line end, has 28
        // characters. Thirty of them need 840, so 700 run out before the last file. The folder's
        // length is added because the temporary path differs between machines.
        host.capacity = tree.root().size() + 700;
        host.reportFullGoOn = goOn;
        RunRequest request = Request(RunKind::Purge, tree.root(), "*.txt");
        // The walk is ahead of the written lines by at most twice the files
        // in flight: fewer than the tree has beyond the report's room, so
        // that a stop leaves files to see untouched.
        request.intFilesInFlight = 2;
        const RunResult result = Go(request, host);
        QCOMPARE(host.events, QStringList({"report full"}));
        const int left = QDir(tree.root()).entryList(QDir::Files).size();
        if (goOn) {
            QCOMPARE(left, 0);
            // The summary still counts all 30 files, those without a line included.
            QVERIFY(host.report.contains("but results will not be reported here.\r\n\r\nNumber of files: 30\r\n"));
        } else {
            QVERIFY(left > 0);
            // The count has to match what is really missing from the disk, also for files purged
            // after the report was full.
            QCOMPARE(result.intNumFilesPurged, 30 - left);
            QVERIFY(WithoutClosingLine(host.report).endsWith("Purge operation was stopped.\r\n\r\n"));
        }
    }

    // Stop clicked while a file is on its way acts after it: the run ends
    // with the "stopped" summary and nothing after the file is purged, in
    // the start folder as in a subfolder.
    void stopAfterEachFile_data()
    {
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("purged");
        // The walk goes a.txt, b.txt, sub/c.txt, sub2/d.txt, so the number purged is the place of
        // the named file, and sub2/d.txt survives in every row.
        QTest::newRow("after the first file") << "a.txt" << 1;
        QTest::newRow("after the second file") << "b.txt" << 2;
        QTest::newRow("after the subfolder's file") << "sub/c.txt" << 3;
    }
    void stopAfterEachFile()
    {
        QFETCH(QString, after);
        QFETCH(int, purged);
        Tree tree;
        tree.file("a.txt");
        tree.file("b.txt");
        tree.file("sub/c.txt");
        tree.file("sub2/d.txt");
        ScriptedRunHost host;
        // What the host answers after that file is left at its default, which stops the run; the
        // pause test below sets it.
        host.afterFile = after;
        RunRequest request = Request(RunKind::Purge, tree.root(), "*.txt");
        request.blnSubdirectories = true;
        const RunResult result = Go(request, host);
        QCOMPARE(result.intNumFilesPurged, purged);
        QVERIFY(result.blnStoppedByUser);
        QVERIFY(tree.intact("sub2/d.txt"));
        QVERIFY(WithoutClosingLine(host.report).endsWith("Purge operation was stopped.\r\n\r\n"));
    }

    void pauseThenGoOnOrStop_data()
    {
        QTest::addColumn<YieldAnswer>("end");
        QTest::newRow("go on") << YieldAnswer::GoOn;
        QTest::newRow("stop") << YieldAnswer::Stop;
    }
    void pauseThenGoOnOrStop()
    {
        QFETCH(YieldAnswer, end);
        Tree tree;
        tree.file("a.txt");
        tree.file("b.txt");
        ScriptedRunHost host;
        host.afterFile = "a.txt";
        host.answerAfterFile = YieldAnswer::Pause;
        host.pauseEnd = end;
        const RunResult result = Go(Request(RunKind::List, tree.root(), "*.txt"), host);
        QCOMPARE(host.events, QStringList({"pause"}));
        // What the report held when the pause began: a.txt is complete and b.txt has not been
        // written yet.
        QCOMPARE(host.reportAtPause, tree.root() + "\r\na.txt (57 bytes)   \r\n");
        // Going on lists b.txt as well, while a stop leaves the count at 1.
        QCOMPARE(result.intFileCount, end == YieldAnswer::GoOn ? 2 : 1);
        QCOMPARE(host.report.contains("File listing was stopped."), end == YieldAnswer::Stop);
    }

    // Quitting while a file is purged: the file is finished and reported,
    // nothing after it is begun, and the engine's thread is done when the
    // run is.
    void quittingDuringAFile()
    {
        Tree tree;
        tree.file("big.dat");
        tree.file("next.dat");
        SetEngineForTesting(SlowEngine);
        slowCalls = 0;
        ScriptedRunHost host;
        RunResult result;
        // The run has to start from inside the event loop, since exit() acts on a loop that is
        // running. exec() cannot return before this outer function does, so result is filled in
        // and the locals captured by reference are still alive.
        QTimer::singleShot(0, [&] {
            // Goes off at about the sixth of the ten steps, provided the run lets events through
            // while the engine works.
            QTimer::singleShot(180, [] { QCoreApplication::exit(0); });
            result = Go(Request(RunKind::Purge, tree.root(), "*.dat"), host);
        });
        QCoreApplication::exec();
        // A second call would mean that next.dat was begun after the quit.
        QCOMPARE(slowCalls.load(), 1);
        QVERIFY(!tree.exists("big.dat"));
        QVERIFY(tree.intact("next.dat"));
        QVERIFY(host.report.contains("big.dat" + kLine + "\r\n"));
        QVERIFY(result.blnStoppedByUser);
        QVERIFY(host.progressShown > 0);
        // The host heard that the file it shows with its line started and
        // finished, so it can mark the line while the engine works.
        QCOMPARE(host.filesStarted, (QList<std::pair<QString, bool>>{{tree.path("big.dat"), true}}));
        QCOMPARE(host.filesFinished, 1);
    }
};

// Gives the tests a QCoreApplication, which the timers and the event loop above need, and no
// window system.
QTEST_GUILESS_MAIN(RunTest)
#include "Run_test.moc"
