// The per-file purge: what the engine receives, the read-only rule, the
// report's wording of every outcome, and the engine call on a worker thread
// while the window thread keeps running.
#include "run/BackgroundPurge.h"
#include "run/PurgeEngine.h"
#include "run/PurgeOneFile.h"
#include "platform/testing/NoRootBypass.h"
#include "run/frmFileOps.h"
#include "util/FileProc.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <cerrno>

#include <atomic>
#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Holds the arguments of one FakeEngine call. The members stand in the order in which FakeEngine
// lists them when it appends a call, so a new member must be added in both places.
struct EngineCall {
    QByteArray path;
    int type = 0, repetitions = 0, deleteAfter = 0, slack = 0, cluster = 0;
};

// FakeEngine appends on whichever thread runs it, and a test reads the list after PurgeOneFile or
// Wait has returned. The list has no lock, so it relies on engine calls that do not overlap, which
// engineCallsNeverOverlap checks.
QList<EngineCall> calls;
int32_t fakeResult = 0;
int fakeMillis = 0;        // how long the fake engine "works"
// Counts the calls now inside FakeEngine, with mostAtOnce as the highest count reached. Both are
// atomic because two workers could enter at once. init() need not reset this one, as FakeEngine
// takes back its own increment before it returns.
std::atomic<int> running{0};
std::atomic<int> mostAtOnce{0};

// Records the call, sleeps, reports progress and returns fakeResult, but never touches the file. A
// file is therefore still there after a purge that asked for deletion, and its contents and mode
// are what the code before the engine left.
int32_t FakeEngine(const char *path, int32_t type, int32_t reps, int32_t del, int32_t slack,
                   int32_t cluster, qn_progress_fn progress, void *context)
{
    const int now = ++running;
    // Raises mostAtOnce to now without losing a higher value from another thread. A failed
    // exchange loads the current value into seen, and the loop tests again: with now 2 and seen 1
    // it stores 2, but if another thread has stored 2 meanwhile, it stops.
    int seen = mostAtOnce.load();
    while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {
    }
    calls.append({QByteArray(path), type, reps, del, slack, cluster});
    for (int step = 1; step <= 10; ++step) {
        // Integer division spreads the time over the ten steps: 600 gives 60 ms each, and a value
        // below 10 gives no sleep at all.
        std::this_thread::sleep_for(std::chrono::milliseconds(fakeMillis / 10));
        if (progress)
            progress(step * 1000, 10000, context);
    }
    // Counted down before the return, so that a call starting once this one is over is not taken
    // for an overlap.
    --running;
    return fakeResult;
}

mode_t ModeOf(const QString &path)
{
    struct stat st;
    // lstat looks at the name itself, so for a link this is the link's own mode and not its
    // target's.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    // Keeps the permission bits with setuid, setgid and sticky, and drops the file type: 0104551
    // becomes 04551.
    return st.st_mode & 07777;
}

// A job for the file at path with the request's defaults: one pass,
// deleted afterwards, read-only refused, no slack.
PurgeJob JobFor(const QString &path)
{
    // expected stays unset, so a job from here carries no identity to compare. Tests of Replaced
    // and Vanished must set it themselves.
    PurgeJob job;
    job.path = QFile::encodeName(path);
    return job;
}

// The file name of the folder dir, handed to worker as the walk hands it.
PurgeInFlight StartIn(EngineWorker &worker, const QTemporaryDir &dir, const QByteArray &name)
{
    // This handle ends when StartIn returns, while the purge may still be running on the worker;
    // the caller follows it through the returned PurgeInFlight.
    const HeldFolder folder = HeldFolder::Open(QFile::encodeName(dir.path()));
    PurgeJob job;
    job.path = name;
    return StartPurgeInBackground(worker, folder, job);
}

// 99 stands for "the engine gave no code". No test expects it, so a purge that never reached the
// engine fails the comparison with a number that is easy to spot.
int CodeOf(const PurgeOutcome &outcome)
{
    return outcome.engineCode.value_or(99);
}

// Returns path, or an empty string when the file could not be opened or was written short. The
// mode is set by chmod after the content is in place, so the umask does not alter it and a
// read-only mode does not hinder the writing.
QString MakeFile(const QString &path, const QByteArray &content, mode_t mode)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        return QString();
    f.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
    return path;
}

} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies rows. init() and cleanup() run around each of these runs, so rows share no
// recorded calls.
class PurgeOneFileTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        calls.clear();
        fakeResult = 0;
        fakeMillis = 0;
        mostAtOnce = 0;
        SetEngineForTesting(FakeEngine);
    }
    // A null engine brings back the real one; the tests that need the real engine make the same
    // call at their start.
    void cleanup() { SetEngineForTesting(nullptr); }

    void engineReceivesTheSetup()
    {
        QTemporaryDir dir;
        const QString file = MakeFile(dir.filePath(QStringLiteral("Data File.bin")), "x", 0644);
        PurgeJob job = JobFor(file);
        // Type and passes differ from each other and from the defaults, so swapped or dropped
        // arguments would show in the recorded call.
        job.purgeType = 2;
        job.passes = 7;
        const PurgeOutcome outcome = PurgeOneFile(job);
        QVERIFY(outcome.IsPurged());
        QCOMPARE(CodeOf(outcome), 0);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].path, QFile::encodeName(file));
        QCOMPARE(calls[0].type, 2);
        QCOMPARE(calls[0].repetitions, 7);
        QCOMPARE(calls[0].deleteAfter, 1);
        // No slack wanted: flag 0 and cluster size -1.
        QCOMPARE(calls[0].slack, 0);
        QCOMPARE(calls[0].cluster, -1);

        // Slack: the cluster size of the file system that holds the file.
        job = JobFor(file);
        // The file can be purged a second time because the fake engine did not delete it.
        job.deleteFile = false;
        job.purgeSlack = true;
        QVERIFY(PurgeOneFile(job).IsPurged());
        QCOMPARE(calls[1].deleteAfter, 0);
        QCOMPARE(calls[1].slack, 1);
        QCOMPARE(qint64(calls[1].cluster), qint64(ClusterSize(file)));
        // The comparison above would also hold if both sides were 0 or -1; this lower bound rules
        // that out.
        QVERIFY(calls[1].cluster >= 512);
    }

    void resultCodeDecidesSuccess_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<bool>("purged");
        QTest::newRow("success") << 0 << true;
        QTest::newRow("open") << -2 << false;
        QTest::newRow("delete not found") << -4 << false;
        QTest::newRow("invalid type") << -8 << false;
    }
    void resultCodeDecidesSuccess()
    {
        QFETCH(int, engine);
        QFETCH(bool, purged);
        QTemporaryDir dir;
        const QString file = MakeFile(dir.filePath(QStringLiteral("f")), "x", 0600);
        fakeResult = engine;
        // The test checks success and the code, not the kind, because a file the engine found gone
        // may be reported as Vanished and still carry the engine's code.
        const PurgeOutcome outcome = PurgeOneFile(JobFor(file));
        QCOMPARE(outcome.IsPurged(), purged);
        QCOMPARE(CodeOf(outcome), engine);
    }

    void readOnlyRule()
    {
        QTemporaryDir dir;
        const QString file = MakeFile(dir.filePath(QStringLiteral("ro.txt")), "keep", 0444);
        const PurgeOutcome refused = PurgeOneFile(JobFor(file));
        QCOMPARE(int(refused.kind), int(PurgeOutcome::ReadOnly));
        QVERIFY(!refused.engineCode);
        QVERIFY(calls.isEmpty());
        QCOMPARE(ModeOf(file), mode_t(0444));

        // Allowed: only the owner's write bit is added, before the engine runs.
        const QString exec = MakeFile(dir.filePath(QStringLiteral("tool")), "x", 04551);
        // 04551 gives the owner read and execute. Adding the owner write bit 0200 gives 04751,
        // with setuid and the other bits as they were. The fake engine writes nothing, so no write
        // can clear the setuid bit before the mode is compared.
        PurgeJob allowed = JobFor(exec);
        allowed.deleteFile = false;
        allowed.readOnlyAllowed = true;
        QVERIFY(PurgeOneFile(allowed).IsPurged());
        QCOMPARE(calls.size(), 1);
        QCOMPARE(ModeOf(exec), mode_t(04751));

        // Through a link the rule never reaches a file elsewhere.
        QTemporaryDir outside;
        const QString target = MakeFile(outside.filePath(QStringLiteral("t")), "t", 0444);
        const QString link = dir.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(target, link));
        // readOnlyAllowed is still true here, so only the handling of links can keep the target's
        // mode at 0444. The outcome itself is not checked.
        allowed.path = QFile::encodeName(link);
        PurgeOneFile(allowed);
        QCOMPARE(ModeOf(target), mode_t(0444));

        // Another user's file whose mode may not be changed: untouched
        // (giving a file away needs root).
        if (::geteuid() != 0)
            return;
        const QString foreign = MakeFile(dir.filePath(QStringLiteral("foreign.txt")), "x", 0444);
        QCOMPARE(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        // The earlier parts of this test have already called the engine, so the count is compared
        // with this value instead of zero.
        const qsizetype callsBefore = calls.size();
        PurgeOutcome failure;
        {
            // Root may change the mode of any file, so the refusal appears only while NoRootBypass
            // is active. The block ends it before the checks below, and failure is declared
            // outside so that it outlives the block.
            NoRootBypass asUser;
            QVERIFY(asUser.active());
            PurgeJob job = JobFor(foreign);
            job.readOnlyAllowed = true;
            failure = PurgeOneFile(job);
        }
        QCOMPARE(int(failure.kind), int(PurgeOutcome::FileMode));
        QCOMPARE(PurgeOutcomeText(failure), QStringLiteral(": cannot be made writable (Operation not permitted), not purged."));
        QCOMPARE(ModeOf(foreign), mode_t(0444));
        QCOMPARE(calls.size(), callsBefore);
    }

    // Checked on the file itself, just before the engine: the engine is
    // not called and the file stays as it was.
    void leftAloneBeforeTheEngine_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // The file gets two links besides its first name, three names in all; the text counts only
        // the other two.
        QTest::newRow("two other names") << "hard link" << int(PurgeOutcome::HardLink)
                                         << ": has 2 other names (hard links), not purged.";
        QTest::newRow("another file in its place") << "replaced" << int(PurgeOutcome::Replaced)
                                                   << ": no longer the file that was found, not purged.";
        // The link leads to the very file that was found, yet the outcome is Replaced: the
        // identity is compared for the name itself, not for what a link there leads to.
        QTest::newRow("a link in its place") << "link" << int(PurgeOutcome::Replaced)
                                             << ": no longer the file that was found, not purged.";
        QTest::newRow("gone") << "gone" << int(PurgeOutcome::Vanished) << ": gone before it could be purged.";
    }
    void leftAloneBeforeTheEngine()
    {
        QFETCH(QString, situation);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString file = MakeFile(dir.filePath(QStringLiteral("f.txt")), "keep", 0644);
        const QByteArray path = QFile::encodeName(file);
        struct stat st;
        QCOMPARE(::stat(path.constData(), &st), 0);
        // Taken before the situation is set up, as the walk would have found the file. Device and
        // inode together identify it, whatever name it has later.
        const FileIdentity found{quint64(st.st_dev), quint64(st.st_ino)};
        if (situation == "hard link") {
            QCOMPARE(::link(path.constData(), QFile::encodeName(dir.filePath("second")).constData()), 0);
            QCOMPARE(::link(path.constData(), QFile::encodeName(dir.filePath("third")).constData()), 0);
        } else if (situation == "replaced") {
            // The old file is renamed, not removed, so its inode stays in use and the new file
            // cannot be given the same number and pass for the old one.
            QVERIFY(QFile::rename(file, dir.filePath("old")));
            MakeFile(file, "new", 0644);
        } else if (situation == "link") {
            QVERIFY(QFile::rename(file, dir.filePath("old")));
            QVERIFY(QFile::link(dir.filePath("old"), file));
        } else {
            QVERIFY(QFile::remove(file));
        }
        PurgeJob job = JobFor(file);
        job.readOnlyAllowed = true;
        job.expected = found;
        const PurgeOutcome failure = PurgeOneFile(job);
        QCOMPARE(int(failure.kind), kind);
        QCOMPARE(PurgeOutcomeText(failure), text);
        QVERIFY(calls.isEmpty());
        if (situation == "hard link") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("keep"));
        }
    }

    // Each text by where it comes from: the engine's code, the safety
    // table's decision, or an outcome of the program's own.
    void outcomeTexts_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("purged") << "engine" << 0 << " purged.";
        QTest::newRow("own program") << "safety" << int(SafetyDecision::OwnProgramFile)
                                     << ": current executable, not purged.";
        QTest::newRow("sensitive") << "safety" << int(SafetyDecision::SensitiveNotAsked)
                                   << ": \"exe\" files are not purged.";
        QTest::newRow("-2") << "engine" << -2 << ": unable to open file for writing.";
        QTest::newRow("-3") << "engine" << -3 << ": error when writing to file.";
        QTest::newRow("-7") << "engine" << -7 << ": error when flushing file.";
        QTest::newRow("-8") << "engine" << -8 << ": invalid purge type.";
        QTest::newRow("read-only") << "outcome" << int(PurgeOutcome::ReadOnly)
                                   << ": file is read-only, not purged.\r\n(Perhaps file is in use by another program.)";
        // This code and -4, -5 and -6 have no wording of their own and share the general one,
        // which starts with a space instead of a colon.
        QTest::newRow("-1") << "engine" << -1 << " NOT purged.";
        QTest::newRow("-4") << "engine" << -4 << " NOT purged.";
        QTest::newRow("-5") << "engine" << -5 << " NOT purged.";
        QTest::newRow("-6") << "engine" << -6 << " NOT purged.";
        QTest::newRow("declined") << "outcome" << int(PurgeOutcome::Declined) << " NOT purged.";
    }
    void outcomeTexts()
    {
        QFETCH(QString, from);
        QFETCH(int, value);
        QFETCH(QString, text);
        if (from == "safety")
            QCOMPARE(SafetyOutcomeText(SafetyDecision(value), QStringLiteral("exe")), text);
        else if (from == "outcome")
            QCOMPARE(PurgeOutcomeText(PurgeOutcome::Of(PurgeOutcome::Kind(value))), text);
        else
            QCOMPARE(PurgeOutcomeText(PurgeOutcome::FromEngine(value)), text);
    }

    // The reason follows the wording and the full stop ends it; codes
    // without a system error keep their words exactly.
    void outcomeTextsWithTheSystemsReason_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("open") << -2 << EACCES << ": unable to open file for writing: Permission denied.";
        QTest::newRow("write") << -3 << ENOSPC << ": error when writing to file: No space left on device.";
        QTest::newRow("flush") << -7 << EIO << ": error when flushing file: Input/output error.";
        // The reason replaces the full stop of the general wording too: " NOT purged." becomes "
        // NOT purged: Operation not permitted."
        QTest::newRow("delete") << -5 << EPERM << " NOT purged: Operation not permitted.";
        QTest::newRow("no reason") << -6 << 0 << " NOT purged.";
        QTest::newRow("changed") << -9 << 0 << ": changed by another program while it was purged, not deleted.";
    }
    void outcomeTextsWithTheSystemsReason()
    {
        QFETCH(int, code);
        QFETCH(int, error);
        QFETCH(QString, text);
        QCOMPARE(PurgeOutcomeText(PurgeOutcome::FromEngine(code, error)), text);
    }

    // The real engine, refused by the system: the code, the reason and the
    // line the report gives them; the file keeps every byte.
    void realEngineTellsTheSystemsReason()
    {
        if (::geteuid() != 0)
            QSKIP("giving a file to another user needs root");
        SetEngineForTesting(nullptr);
        QTemporaryDir dir;
        // With 0644 the owner write bit is set, so the read-only rule lets the file through and
        // the engine itself meets the refusal: others may read the file but not write it.
        const QString foreign = MakeFile(dir.filePath(QStringLiteral("theirs.txt")), "their data", 0644);
        QCOMPARE(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        PurgeOutcome failure;
        {
            NoRootBypass asUser;
            QVERIFY(asUser.active());
            failure = PurgeOneFile(JobFor(foreign));
        }
        QCOMPARE(CodeOf(failure), -2);
        QCOMPARE(int(failure.kind), int(PurgeOutcome::EngineFailed));
        QCOMPARE(failure.systemError, EACCES);
        QCOMPARE(PurgeOutcomeText(failure),
                 QStringLiteral(": unable to open file for writing: Permission denied."));
        QFile f(foreign);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("their data"));
    }

    void realEngine()
    {
        SetEngineForTesting(nullptr);
        QTemporaryDir dir;
        // 14 bytes repeated 3000 times make 42000. That is no multiple of 4096, so with clusters
        // of that size the last one is partly unused and has slack to purge.
        const QByteArray secret = QByteArray("SECRET-MARKER-").repeated(3000);
        const QString gone = MakeFile(dir.filePath(QStringLiteral("gone.txt")), secret, 0600);
        PurgeJob job = JobFor(gone);
        job.purgeType = 2;
        job.purgeSlack = true;
        PurgeOutcome outcome = PurgeOneFile(job);
        QVERIFY(outcome.IsPurged());
        QCOMPARE(CodeOf(outcome), 0);
        QVERIFY(!QFile::exists(gone));

        // Read-only allowed and kept: overwritten in place, writable afterwards.
        const QString kept = MakeFile(dir.filePath(QStringLiteral("kept.txt")), secret, 0440);
        job = JobFor(kept);
        job.purgeType = 1;
        job.deleteFile = false;
        job.readOnlyAllowed = true;
        QVERIFY(PurgeOneFile(job).IsPurged());
        // 0440 with the owner write bit added is 0640; the mode is not set back after the purge.
        QCOMPARE(ModeOf(kept), mode_t(0640));
        QFile f(kept);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray after = f.readAll();
        QCOMPARE(after.size(), secret.size());
        QVERIFY(!after.contains("SECRET"));
        QCOMPARE(after, QByteArray(secret.size(), char(0xF5)));   // the last pattern pass

        // A file that is not there: the deletion's code when asked to delete.
        const QString missing = dir.filePath(QStringLiteral("missing"));
        job = JobFor(missing);
        // Without job.expected the missing file is not caught beforehand and the engine is called,
        // so there is a code to compare. In leftAloneBeforeTheEngine, where expected is set, a
        // missing file ends before the engine.
        outcome = PurgeOneFile(job);
        QVERIFY(!outcome.IsPurged());
        QCOMPARE(CodeOf(outcome), -4);
        job.deleteFile = false;
        outcome = PurgeOneFile(job);
        QVERIFY(!outcome.IsPurged());
        QCOMPARE(CodeOf(outcome), -2);
    }

    void backgroundCallKeepsTheWindowThreadRunning()
    {
        QTemporaryDir dir;
        QVERIFY(!MakeFile(dir.filePath(QStringLiteral("big")), "x", 0600).isEmpty());
        fakeMillis = 600;
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start(20);
        QList<qint64> seen;
        QThread *progressThread = nullptr;
        EngineWorker worker;
        PurgeInFlight file = StartIn(worker, dir, "big");
        // Wait must hand progress on to the thread that waits, although the engine runs on the
        // worker; progressThread is recorded to check this.
        const PurgeOutcome r = file.Wait([&](qint64 done, qint64 total) {
            progressThread = QThread::currentThread();
            QCOMPARE(total, qint64(10000));
            seen.append(done);
        });
        QVERIFY(!file.QuitWhileWaiting());
        QVERIFY(r.IsPurged());
        QCOMPARE(CodeOf(r), 0);
        // Ten steps of 60 ms leave room for about 30 ticks of 20 ms. Asking for 10 allows for a
        // slow machine but still fails if Wait blocks the event loop.
        QVERIFY2(ticks >= 10, qPrintable(QStringLiteral("only %1 timer ticks").arg(ticks)));
        QCOMPARE(progressThread, QThread::currentThread());
        // Not all ten reports have to arrive, but there must be at least two, in rising order and
        // ending with the full total.
        QVERIFY(seen.size() >= 2);
        QCOMPARE(seen.last(), qint64(10000));
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    }

    void engineCallsNeverOverlap()
    {
        QTemporaryDir dir;
        fakeMillis = 200;
        // A second purge started from inside the first one's wait (as a
        // window event could) must wait for the engine, not run beside it.
        EngineWorker innerWorker;
        // With a worker for each purge, the queue of a single worker thread cannot be what keeps
        // the two engine calls apart.
        EngineWorker outerWorker;
        QVERIFY(!MakeFile(dir.filePath(QStringLiteral("a")), "a", 0600).isEmpty());
        QVERIFY(!MakeFile(dir.filePath(QStringLiteral("b")), "b", 0600).isEmpty());
        PurgeOutcome inner;
        // Starts as true, so the check at the end also fails if the timer's function never ran.
        bool innerQuit = true;
        // The first engine call lasts about 200 ms, so at 30 ms this fires inside the outer Wait,
        // while that engine is still working.
        QTimer::singleShot(30, this, [&] {
            PurgeInFlight file = StartIn(innerWorker, dir, "b");
            inner = file.Wait();
            innerQuit = file.QuitWhileWaiting();
        });
        PurgeInFlight file = StartIn(outerWorker, dir, "a");
        // The inner Wait runs nested in this one, so this cannot return before the timer's
        // function has finished and set inner and innerQuit.
        const PurgeOutcome outer = file.Wait();
        QVERIFY(!file.QuitWhileWaiting() && !innerQuit);
        QVERIFY(outer.IsPurged() && inner.IsPurged());
        QCOMPARE(calls.size(), 2);
        QCOMPARE(mostAtOnce.load(), 1);
    }
};

// Supplies main() with an application object, which the timers and the waiting need. The moc file
// is included below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(PurgeOneFileTest)
#include "PurgeOneFile_test.moc"
