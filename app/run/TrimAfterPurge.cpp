/*
 * Remembers which volumes a purge touched and, at its end, offers their free space to the devices
 * for erasing. During the walk a volume is noted through a held folder and marked once a file on
 * it has been purged. TrimAll then visits the marked volumes in the order of their first purge,
 * decides for each whether to trim, and composes the report lines. It closes the duplicated
 * descriptors when done. The trim itself is passed in as a function; TrimOnWorker runs one on the
 * worker thread while the caller's event loop keeps turning.
 */
#include "run/TrimAfterPurge.h"

#include "platform/FolderEntries.h"
#include "platform/MountOfDescriptor.h"
#include "platform/NameBytes.h"
#include "run/BackgroundPurge.h"
#include "run/StorageNotes.h"

#include <QEventLoop>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <unistd.h>

TrimStep DecideTrim(std::optional<bool> discards, bool mayTrim, bool stopped)
{
    // Unknown and refused are treated alike: advice to run fstrim is given only where discards are
    // known to be accepted.
    if (!discards || !*discards)
        return TrimStep::Nothing;
    if (stopped || !mayTrim)
        return TrimStep::TellHow;
    return TrimStep::Trim;
}

QString ShellWord(const QString &word)
{
    // The backslash is not among the plain characters, so a name shown with an escape such as \012
    // gets quoted.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+:,=@%-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    QString quoted = word;
    // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// An empty outcome means that no trim was tried. The order of the tests picks the wording: success
// first, then a real error, then a stopped run; what remains, including EPERM and EACCES, is put
// down to missing root rights.
QString TrimLine(const QString &shownVolume, const std::optional<TrimOutcome> &outcome, bool stopped,
                 const QLocale &locale)
{
    const QString lead = QStringLiteral("Trim of ") + shownVolume + QStringLiteral(": ");
    // The device decides what it erases, and when: the line says what was
    // handed over, never that anything was erased.
    if (outcome && outcome->done)
        return lead + locale.toString(outcome->bytes)
            + QStringLiteral(" bytes of free space handed to the device for erasing.");
    const QString how = QStringLiteral("to hand the free space to the device for erasing, run fstrim ")
        + ShellWord(shownVolume) + QStringLiteral(" as root.");
    if (outcome && outcome->error != EPERM && outcome->error != EACCES)
        return lead + QStringLiteral("not done: ") + SystemErrorText(outcome->error) + QStringLiteral("; ") + how;
    if (stopped)
        return lead + QStringLiteral("not done, the purge was stopped; ") + how;
    return lead + QStringLiteral("not done, it needs root; ") + how;
}

QString FillNote(const QString &shownVolume)
{
    return QStringLiteral("Note on ") + shownVolume
        + QStringLiteral(": Filling the volume's free space now overwrites the old contents of the purged files, "
                         "unless a snapshot holds them: Fill disk does it, or quillon --purge with "
                         "--fill-free-space.");
}

PurgedVolumes::~PurgedVolumes()
{
    CloseAll();
}

// Resetting the counter lets the next run number its volumes from 0 again.
void PurgedVolumes::CloseAll()
{
    for (const Volume &volume : volumes_) {
        if (volume.fd >= 0)
            ::close(volume.fd);
    }
    volumes_.clear();
    purgedSoFar_ = 0;
}

void PurgedVolumes::Begin(StorageFacts facts)
{
    CloseAll();
    facts_ = std::move(facts);
}

// Returns the key to pass to Purged later, or 0 when the volume is not tracked. Noting alone does
// not lead to a trim.
quint64 PurgedVolumes::Noted(const HeldFolder &folder)
{
    if (facts_.procRoot.isEmpty() || !folder.IsHeld())
        return 0;
    // Without a mount id, the device tells the volume (a bind mount of it
    // is the same file system, trimmed once).
    const quint64 key = folder.MountId() != 0 ? folder.MountId() : (folder.Identity().device | (1ULL << 63));
    if (std::any_of(volumes_.cbegin(), volumes_.cend(), [&](const Volume &v) { return v.key == key; }))
        return key;
    // The duplicate belongs to this object and keeps the volume reachable after the walk has let
    // go of the folder.
    const int fd = ::fcntl(folder.Descriptor(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return 0;   // not trimmed: no descriptor to trim through
    volumes_.push_back({key, fd, false, -1});
    return key;
}

// Only the first purge on a volume sets its order. If A and B are noted in turn but a file on B is
// purged first, B gets 0 and A gets 1, so B is reported first.
void PurgedVolumes::Purged(quint64 key)
{
    for (Volume &volume : volumes_) {
        if (key != 0 && volume.key == key && !volume.purged) {
            volume.purged = true;
            volume.purgedOrder = purgedSoFar_++;
        }
    }
}

QStringList PurgedVolumes::TrimAll(bool stopped, bool tellOfFill, const QLocale &locale,
                                   const std::function<TrimOutcome(int fd)> &trim,
                                   const std::function<void(quint64 mountId, const RecordedTrim &)> &trimmed)
{
    copyOnWrite_.clear();
    // These pointers hold only while volumes_ is unchanged, so the trim and trimmed callbacks must
    // not call Noted, Begin or CloseAll.
    std::vector<const Volume *> purged;
    for (const Volume &volume : volumes_) {
        if (volume.purged)
            purged.push_back(&volume);
    }
    std::sort(purged.begin(), purged.end(),
              [](const Volume *a, const Volume *b) { return a->purgedOrder < b->purgedOrder; });

    QStringList lines;
    std::optional<QList<MountEntry>> table;
    bool mayTrim = false;
    bool mayTrimKnown = false;
    for (const Volume *volume : purged) {
        int error = 0;
        // Asked through the descriptor, so no path is needed. A volume without an entry is passed
        // over with neither a line nor a call of trimmed.
        const std::optional<MountEntry> entry = MountEntryOfDescriptor(volume->fd, &error, facts_.procRoot);
        if (!entry)
            continue;
        const std::optional<bool> discards = DeviceAcceptsDiscards(*entry, facts_);
        // The right to trim is looked up at most once, and not at all if no device accepts
        // discards.
        if (discards && *discards && !mayTrimKnown) {
            mayTrim = MayTrimFreeSpace(facts_.procRoot);
            mayTrimKnown = true;
        }
        const QString shown = ShownVolume(entry->mountPointBytes);
        RecordedTrim done;
        switch (DecideTrim(discards, mayTrim, stopped)) {
        // No report line here; the reason reaches only the trimmed callback.
        case TrimStep::Nothing:
            done.reason = discards ? QStringLiteral("the device does not accept discards.")
                                   : QStringLiteral("whether the device accepts discards cannot be told.");
            break;
        case TrimStep::TellHow:
            lines.append(TrimLine(shown, std::nullopt, stopped, locale));
            done.reason = stopped ? QStringLiteral("the run was stopped.")
                                  : QStringLiteral("it needs root (fstrim on the mount point as root).");
            break;
        case TrimStep::Trim: {
            const TrimOutcome outcome = trim(volume->fd);
            lines.append(TrimLine(shown, outcome, stopped, locale));
            done.state = outcome.done ? RecordedTrim::Done : RecordedTrim::Failed;
            done.bytes = outcome.done ? qint64(outcome.bytes) : -1;
            done.reason = outcome.done ? QString() : SystemErrorText(outcome.error) + QLatin1Char('.');
            break;
        }
        }
        if (trimmed)
            trimmed(entry->mountId, done);
        if (!table)
            table = ReadMountTable(nullptr, facts_.procRoot);
        const VolumeStorage storage = AssessVolume(table.value_or(QList<MountEntry>()), *entry, facts_);
        // Checked whatever became of the trim. The mount points collected here outlast CloseAll,
        // until the next TrimAll clears them.
        if (std::any_of(storage.ofFileSystem.cbegin(), storage.ofFileSystem.cend(),
                        [](const StorageFinding &f) { return f.reason == StorageReason::CopyOnWrite; })) {
            copyOnWrite_.append(entry->mountPointBytes);
            if (tellOfFill)
                lines.append(FillNote(shown));
        }
    }
    CloseAll();
    return lines;
}

namespace {

// Shared by the waiting caller and the worker. The shared pointer in each keeps the lock alive
// until the last of them has let go of it.
struct TrimJob {
    std::mutex lock;
    std::condition_variable finishedSignal;
    bool finished = false;          // guarded by lock
    QEventLoop *waiting = nullptr;  // guarded by lock
    TrimOutcome outcome;            // guarded by lock
};

} // namespace

TrimOutcome TrimOnWorker(EngineWorker &worker, int fd)
{
    auto job = std::make_shared<TrimJob>();
    worker.Post([job, fd] {
        const TrimOutcome outcome = TrimFreeSpace(fd);
        std::lock_guard guard(job->lock);
        job->outcome = outcome;
        job->finished = true;
        job->finishedSignal.notify_all();
        // Queued, so the quit is handled in the thread of the loop and is not lost if it is posted
        // before exec has started. Holding the lock keeps the loop from being destroyed meanwhile.
        if (job->waiting)
            QMetaObject::invokeMethod(job->waiting, "quit", Qt::QueuedConnection);
    });
    QEventLoop loop;
    bool finished;
    {
        // Testing and registering under one lock leaves no gap: either the caller sees the job
        // finished, or the worker sees the loop to wake.
        std::lock_guard guard(job->lock);
        finished = job->finished;
        if (!finished)
            job->waiting = &loop;
    }
    if (!finished)
        loop.exec();
    // A quitting application ends every loop at once: the trim is waited
    // for all the same, so the descriptor outlives it.
    std::unique_lock guard(job->lock);
    job->waiting = nullptr;
    // Returns at once when the job has finished; it blocks only if the loop ended early.
    job->finishedSignal.wait(guard, [&] { return job->finished; });
    return job->outcome;
}
