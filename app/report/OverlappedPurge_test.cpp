// A purge with several files in flight must read exactly as one file after
// another: lines in walk order whatever order the files finish in, every
// question and pause seeing the report up to its file, a stop finishing
// what is in flight and beginning nothing more, emptied folders removed
// after their files, large files purged with nothing beside them. The
// stand-in engine below lets later files finish first; the last tests use
// the real engine on a real tree, through the report window as the program
// runs it.
#include "report/frmReport.h"
#include "run/PurgeEngine.h"
#include "run/Run.h"
#include "run/testing/EnglishEngine.h"
#include "run/testing/FakeRunSetup.h"
#include "run/testing/RunTestTree.h"
#include "run/testing/ScriptedRunHost.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const QString kLine = QStringLiteral(" (57 bytes) purged.\r\n");

using Tree = RunTestTree;

// Tree for the tests that compare reports: files in the start folder and
// two levels of subfolders, in a name order the walk keeps.
void MakeTree(const Tree &tree, qsizetype bigBytes)
{
    for (int i = 0; i < 10; ++i)
        tree.file(QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0')));
    tree.fileWith(QStringLiteral("sub/big.dat"), QByteArray(bigBytes, 'Q'));
    for (int i = 10; i < 16; ++i)
        tree.file(QStringLiteral("sub/f%1.txt").arg(i));
    for (int i = 16; i < 19; ++i)
        tree.file(QStringLiteral("sub/deeper/f%1.txt").arg(i));
}

RunRequest Request(const QString &folder, int filesInFlight)
{
    RunRequest request;
    request.kind = RunKind::Purge;
    request.strDirpath = folder;
    request.strFilespec = QStringLiteral("*.*");
    request.blnSubdirectories = true;
    request.options.blnDeleteEmptyFolders = true;
    request.storageFacts = StorageFacts::None();   // the same report on every machine
    request.intFilesInFlight = filesInFlight;
    return request;
}

// A purge's report without its closing date and time line, with the tree's
// own folder written as ROOT/.
QString Comparable(QString report, const QString &root)
{
    static const QRegularExpression closing(QStringLiteral("[^\\r\\n]+, \\d\\d:\\d\\d\\r\\n$"));
    const QRegularExpressionMatch match = closing.match(report);
    if (!match.hasMatch())
        return QStringLiteral("no closing line: ") + report;
    return report.left(match.capturedStart()).replace(root, QStringLiteral("ROOT/"));
}

// The stand-in engine: files whose number ends in 0 take longest, those
// ending in 3 least, so later files keep finishing before earlier ones.
std::atomic<int> inCall{0};
std::atomic<int> mostInCall{0};
std::atomic<int> calls{0};
std::atomic<bool> bigInCall{false};
std::atomic<bool> bigBesideOthers{false};
std::mutex finishLock;
QStringList finishOrder;   // guarded by finishLock

void ResetEngine()
{
    mostInCall = 0;
    calls = 0;
    bigBesideOthers = false;
    std::lock_guard guard(finishLock);
    finishOrder.clear();
}

int32_t ShuffledEngine(const char *path, int32_t, int32_t, int32_t del, int32_t, int32_t, qn_progress_fn progress,
                       void *context)
{
    const QByteArray full(path);
    const QString name = QString::fromUtf8(full.mid(full.lastIndexOf('/') + 1));
    const bool big = name == QLatin1String("big.dat");
    const int now = ++inCall;
    int most = mostInCall.load();
    while (now > most && !mostInCall.compare_exchange_weak(most, now)) {
    }
    if (big) {
        bigInCall = true;
        if (inCall.load() > 1)
            bigBesideOthers = true;
    } else if (bigInCall.load()) {
        bigBesideOthers = true;
    }
    static const QRegularExpression digits(QStringLiteral("(\\d+)"));
    const int number = digits.match(name).captured(1).toInt();
    std::this_thread::sleep_for(std::chrono::milliseconds(big ? 30 : 2 + (3 - number % 4) * 8));
    if (progress)
        progress(100, 100, context);
    if (del)
        ::unlink(path);
    {
        std::lock_guard guard(finishLock);
        finishOrder.append(name);
    }
    if (big)
        bigInCall = false;
    --inCall;
    ++calls;
    return 0;
}

constexpr qsizetype kBig = qsizetype(4) << 20;   // purged alone at one overwrite

// A stand-in engine whose first file (f00) ends only once the file
// kFilesInFlight + 1 places after it has begun; every other file ends at
// once. A walk that waits for its oldest file before it hands over the
// next would never begin that file, and f00 fails after a while.
std::mutex laterLock;
std::condition_variable laterBegun;
bool laterStarted = false;   // guarded by laterLock

int32_t SlowFirstEngine(const char *path, int32_t, int32_t, int32_t del, int32_t, int32_t, qn_progress_fn, void *)
{
    const QByteArray full(path);
    const QByteArray name = full.mid(full.lastIndexOf('/') + 1);
    const int now = ++inCall;
    int most = mostInCall.load();
    while (now > most && !mostInCall.compare_exchange_weak(most, now)) {
    }
    int32_t code = 0;
    if (name == "f00.txt") {
        std::unique_lock guard(laterLock);
        if (!laterBegun.wait_for(guard, std::chrono::seconds(10), [] { return laterStarted; }))
            code = -2;   // a write failure: the line says NOT purged
    } else if (name == QStringLiteral("f%1.txt").arg(kFilesInFlight + 1, 2, 10, QLatin1Char('0')).toUtf8()) {
        std::lock_guard guard(laterLock);
        laterStarted = true;
        laterBegun.notify_all();
    }
    if (code == 0 && del)
        ::unlink(path);
    --inCall;
    return code;
}

} // namespace

class OverlappedPurgeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString failure = BindEngineInEnglish();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    void init()
    {
        SetEngineForTesting(ShuffledEngine, EngineOverlap::Allowed);
        ResetEngine();
    }
    void cleanup() { SetEngineForTesting(nullptr); }

    // The same tree purged one file at a time and four at a time gives the
    // same report, although the files finished in another order.
    void reportReadsAsOneFileAfterAnother()
    {
        QString reports[2];
        QStringList finished[2];
        int most[2];
        const int settings[2] = {1, kFilesInFlight};
        for (int k = 0; k < 2; ++k) {
            Tree tree;
            MakeTree(tree, kBig);
            ResetEngine();
            ScriptedRunHost host;
            Run run(Request(tree.root(), settings[k]), host);
            run.ProcessFiles();
            reports[k] = Comparable(host.report, tree.root());
            most[k] = mostInCall;
            finished[k] = finishOrder;
            QCOMPARE(tree.gone().size(), tree.fileCount());
            QVERIFY(!QFileInfo::exists(tree.path("sub")));
            QVERIFY(host.events.isEmpty());
        }
        QCOMPARE(reports[1], reports[0]);
        QVERIFY(reports[0].contains("ROOT/sub/\r\nbig.dat (4,194,304 bytes) purged.\r\nf10.txt" + kLine));
        QVERIFY(reports[0].contains("Folder ROOT/sub/deeper removed.\r\n\r\nFolder ROOT/sub removed.\r\n"));
        QVERIFY(reports[0].contains("Number of files purged: 20\r\n"));
        QCOMPARE(most[0], 1);
        QVERIFY2(most[1] > 1 && most[1] <= kFilesInFlight, qPrintable(QString::number(most[1])));
        QVERIFY(finished[1] != finished[0]);
        QVERIFY(!bigBesideOthers);
    }

    // A file that takes long at the head of the files in flight does not
    // hold the next files back: the files after it that are done make room
    // for new ones (never more than kFilesInFlight in the engine at once),
    // and their lines still wait for its line.
    void slowOldestFileHoldsNoOtherBack()
    {
        SetEngineForTesting(SlowFirstEngine, EngineOverlap::Allowed);
        {
            std::lock_guard guard(laterLock);
            laterStarted = false;
        }
        Tree tree;
        QString expected = tree.root() + "\r\n";
        for (int i = 0; i < 2 * kFilesInFlight; ++i) {
            const QString name = QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0'));
            tree.file(name);
            expected += name + kLine;
        }
        ScriptedRunHost host;
        Run run(Request(tree.root(), kFilesInFlight), host);
        run.ProcessFiles();
        QVERIFY2(host.report.startsWith(expected), qPrintable(host.report));
        QCOMPARE(tree.gone().size(), tree.fileCount());
        QVERIFY2(mostInCall <= kFilesInFlight, qPrintable(QString::number(mostInCall)));
    }

    // Before each question the files in flight are done: the user sees
    // every earlier line complete, and the question's own file last.
    void questionsSeeEveryEarlierLine_data()
    {
        QTest::addColumn<QString>("asked");      // the file asked about
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("confirmEach");
        QTest::newRow("read-only file") << "f03.txt" << 0444 << false;
        QTest::newRow("sensitive extension") << "f03.exe" << 0644 << false;
        QTest::newRow("each file confirmed") << "f03.txt" << 0644 << true;
    }
    void questionsSeeEveryEarlierLine()
    {
        QFETCH(QString, asked);
        QFETCH(int, mode);
        QFETCH(bool, confirmEach);
        Tree tree;
        for (const char *name : {"f00.txt", "f01.txt", "f02.txt", "f04.txt"})
            tree.file(name);
        tree.file(asked, mode_t(mode));
        ScriptedRunHost host;
        host.readOnlyAnswer = ReadOnlyAnswer::Yes;
        host.sensitiveAnswer = PurgeQueryAnswer::Yes;
        host.confirmAnswers = {ConfirmAnswer::Yes, ConfirmAnswer::Yes, ConfirmAnswer::Yes, ConfirmAnswer::Yes,
                               ConfirmAnswer::Yes};
        RunRequest request = Request(tree.root(), kFilesInFlight);
        request.blnConfirmFiles = confirmEach;
        Run run(request, host);
        run.ProcessFiles();
        const QString earlier = tree.root() + "\r\nf00.txt" + kLine + "f01.txt" + kLine + "f02.txt" + kLine;
        const int question = confirmEach ? 3 : 0;
        QVERIFY(host.reportAtQuestion.size() > question);
        QCOMPARE(host.reportAtQuestion[question], earlier + asked);
        QVERIFY(host.report.startsWith(earlier + asked + kLine + "f04.txt" + kLine));
        QCOMPARE(tree.gone().size(), 5);
    }

    // A pause shows every file handed over so far with its outcome; a stop
    // finishes the files in flight, tells them, and begins nothing more.
    void pauseAndStopWaitForTheFilesInFlight_data()
    {
        QTest::addColumn<YieldAnswer>("answer");
        QTest::newRow("pause") << YieldAnswer::Pause;
        QTest::newRow("stop") << YieldAnswer::Stop;
    }
    void pauseAndStopWaitForTheFilesInFlight()
    {
        QFETCH(YieldAnswer, answer);
        Tree tree;
        for (int i = 0; i < 12; ++i)
            tree.file(QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0')));
        ScriptedRunHost host;
        // Clicked while the third file is on its way.
        host.afterFile = "f02.txt";
        host.answerAfterFile = answer;
        host.pauseEnd = YieldAnswer::Stop;
        Run run(Request(tree.root(), kFilesInFlight), host);
        run.ProcessFiles();
        const QString firstThree = "\r\nf00.txt" + kLine + "f01.txt" + kLine + "f02.txt" + kLine;
        if (answer == YieldAnswer::Pause)
            QCOMPARE(host.reportAtPause, tree.root() + firstThree);
        QCOMPARE(Comparable(host.report, tree.root()),
                 "ROOT/" + firstThree + "\r\nNumber of files: 3\r\nNumber of files purged: 3\r\n"
                     "Total KB purged: 0.17\r\nPurge operation was stopped.\r\n\r\n");
        QCOMPARE(calls.load(), 3);
        QCOMPARE(tree.gone(), QStringList({"f00.txt", "f01.txt", "f02.txt"}));
    }

    // In the report window: Pause clicked, then Continue clicked while the
    // run still finishes the files it had in flight. The run goes on at
    // once; it must not wait for a second Continue.
    void continueClickedWhileFilesInFlightFinish()
    {
        Tree tree;
        for (int i = 0; i < 8; ++i)
            tree.file(QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0')));
        FakeRunSetup setup;
        setup.storageFacts = StorageFacts::None();
        frmReport report(setup);
        report.show();
        auto *pause = report.findChild<QPushButton *>("cmdPauseContinue");
        bool clicked = false;
        bool hung = false;
        QTimer::singleShot(0, &report, [&] {
            QTest::mouseClick(pause, Qt::LeftButton);
            // f00 is still in flight (26 ms): this comes while it finishes.
            QTimer::singleShot(5, &report, [&] {
                clicked = pause->text() == QLatin1String("Continue");
                QTest::mouseClick(pause, Qt::LeftButton);
            });
        });
        QTimer::singleShot(5000, &report, [&] {
            hung = true;
            QTest::mouseClick(report.findChild<QPushButton *>("cmdStop"), Qt::LeftButton);
        });
        RunRequest request = Request(tree.root(), kFilesInFlight);
        request.blnSubdirectories = false;
        report.ProcessFiles(request);
        QVERIFY(clicked);
        QVERIFY(!hung);
        QCOMPARE(tree.gone().size(), 8);
        QVERIFY(report.ReportText().contains("f07.txt" + kLine));
    }

    // With the real engine, as the program runs it: a tree of many small
    // files and one large one reads the same one at a time and overlapped,
    // and every file is overwritten and gone.
    void realEngineGivesTheSameReport()
    {
        SetEngineForTesting(nullptr);
        FakeRunSetup setup;
        setup.storageFacts = StorageFacts::None();
        frmReport report(setup);
        QString reports[2];
        const int settings[2] = {1, kFilesInFlight};
        for (int k = 0; k < 2; ++k) {
            Tree tree;
            MakeTree(tree, qsizetype(5) << 20);
            for (int i = 0; i < 100; ++i)
                tree.file(QStringLiteral("sub/deeper/g%1.txt").arg(i, 3, 10, QLatin1Char('0')));
            RunRequest request =
                RequestFromSetup(RunKind::Purge, setup, tree.root(), QStringLiteral("*.*"), Request({}, 1).options);
            request.blnSubdirectories = true;
            request.intFilesInFlight = settings[k];
            report.ProcessFiles(request);
            reports[k] = Comparable(report.ReportText(), tree.root());
            QCOMPARE(tree.gone().size(), tree.fileCount());
            QVERIFY(!QFileInfo::exists(tree.path("sub")));
        }
        QCOMPARE(reports[1], reports[0]);
        QVERIFY(reports[0].contains("Number of files purged: 120\r\n"));
        QVERIFY(reports[0].contains("big.dat (5,242,880 bytes) purged.\r\n"));
    }

    // Stopped in the middle with the real engine: every file is either
    // untouched or gone, and the report tells every one that is gone.
    void realEngineStopLeavesFilesWholeOrGone()
    {
        SetEngineForTesting(nullptr);
        Tree tree;
        for (int i = 0; i < 60; ++i)
            tree.file(QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0')));
        ScriptedRunHost host;
        host.afterFile = "f20.txt";
        Run run(Request(tree.root(), kFilesInFlight), host);
        run.ProcessFiles();
        const QStringList gone = tree.gone();
        QVERIFY(!gone.isEmpty() && gone.size() < tree.fileCount());
        QCOMPARE(run.Result().intNumFilesPurged, gone.size());
        QCOMPARE(host.report.count(kLine), gone.size());
        for (const QString &name : gone)
            QVERIFY(host.report.contains("\r\n" + name + kLine));
        QVERIFY(host.report.contains("Purge operation was stopped."));
    }
};

QTEST_MAIN(OverlappedPurgeTest)
#include "OverlappedPurge_test.moc"
