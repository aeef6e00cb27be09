// One file of a purge as the run's record keeps it: what the run met, what
// it did to it and why not, told by the run to its host once the file's
// report line is complete (RunHost::FileRecorded). Plain values, no
// behaviour: the record (RunRecord) collects them.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

enum class RecordedOutcome {
    Purged,            // overwritten and deleted
    OverwrittenKept,   // overwritten; kept, as the request asked
    NotPurged,         // left as it was, or overwritten in part and kept
};

// Whether the last pass was read back from the device and found as written.
enum class RecordedVerification { NotDone, Verified, Differs, Unreadable };

// Whether the file system said the file shared blocks with another file or
// a snapshot (whose copies the purge cannot reach).
enum class RecordedSharing { Unknown, NotShared, Shared };

struct RecordedFile {
    QByteArray path;          // the file system's bytes, from the start folder as the user named it
    qint64 size = -1;         // bytes before the purge; -1 when it could not be read
    RecordedOutcome outcome = RecordedOutcome::NotPurged;
    int passesDone = 0;       // passes written in full; -1 when not known (a pass failed)
    RecordedVerification verification = RecordedVerification::NotDone;
    RecordedSharing sharing = RecordedSharing::Unknown;
    QString reason;           // NotPurged: why, in the report line's words
    std::optional<int> engineCode;   // the engine's result code, when the engine was called
    // Where the file lay: the mount and device of its folder (0 when not known).
    quint64 mountId = 0;
    quint64 device = 0;
    // The file's place among the files the walk met (from 1): files in
    // flight finish out of that order, the record keeps it.
    qint64 sequence = 0;
};

// What freeing a volume's blocks to its device did, told by the run to its
// host after the walk (RunHost::VolumeTrimmed) for each volume it purged
// files on. A volume the run did not trim keeps NotDone with its reason.
struct RecordedTrim {
    enum State { NotDone, Done, Failed };
    State state = NotDone;
    qint64 bytes = -1;    // Done: bytes handed to the device
    QString reason = QStringLiteral("not part of this run.");   // NotDone, Failed: why
};
