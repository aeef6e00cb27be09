// The free space of the volumes a purge wrote on, handed back to their
// devices. Once files are purged their old blocks are free space; on flash
// the controller may keep copies of them, and a trim (FITRIM) tells the
// device they hold nothing, to erase when it decides. So after the walk,
// for each volume where a file was purged and whose device accepts discards
// (StorageAssessment: DeviceAcceptsDiscards), the run trims it when the
// process may (FreeSpaceTrim), and otherwise tells how to do it; one report
// line per volume either way. Volumes where nothing was purged are left
// alone. On a copy-on-write volume the purge wrote new blocks and left the
// old ones free but unwritten; the run says that filling the free space
// reaches them, and tells its host which volumes those are.
//
// Data flow: the walk notes the folder of each file it hands over (Noted)
// and its outcome (Purged); the volume is held through a descriptor of that
// folder, so neither a removed folder nor a renamed mount point changes
// which file system is trimmed. TrimAll runs after the files in flight are
// done.
#pragma once

#include "platform/FreeSpaceTrim.h"
#include "platform/HeldFolder.h"
#include "platform/StorageAssessment.h"
#include "run/RecordedFile.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class EngineWorker;

enum class TrimStep {
    Nothing,   // the device does not discard, or cannot tell
    Trim,
    TellHow,   // the process may not trim, or the run was stopped
};

// discards: DeviceAcceptsDiscards; mayTrim: MayTrimFreeSpace; stopped: the
// user stopped the run, which then begins nothing more.
TrimStep DecideTrim(std::optional<bool> discards, bool mayTrim, bool stopped);

// The report line (without its line end) for the volume shown as
// ShownVolume gives it, after a trim was tried (outcome) or when the user
// is told how (outcome nullopt; stopped says why it was not done).
QString TrimLine(const QString &shownVolume, const std::optional<TrimOutcome> &outcome, bool stopped,
                 const QLocale &locale);

// The note for a copy-on-write volume files were purged on: the old blocks
// of the purged files stay until something overwrites them, which filling
// the volume's free space does.
QString FillNote(const QString &shownVolume);

// The shell's spelling of a word: as it is when nothing in it is special,
// else in single quotes.
QString ShellWord(const QString &word);

class PurgedVolumes {
public:
    PurgedVolumes() = default;
    ~PurgedVolumes();
    PurgedVolumes(const PurgedVolumes &) = delete;
    PurgedVolumes &operator=(const PurgedVolumes &) = delete;

    // A new run, on facts (StorageFacts::None(): nothing is ever trimmed).
    void Begin(StorageFacts facts);

    // The volume of a file of folder about to be handed over; the key is
    // given back to Purged when the file was purged.
    quint64 Noted(const HeldFolder &folder);
    void Purged(quint64 key);

    // The report lines, in the order the volumes were first purged on: the
    // trim's, and with tellOfFill, for a copy-on-write volume, how filling
    // its free space reaches the old blocks (FillNote). trim does the
    // trimming of the file system of a descriptor.
    // trimmed (when given) receives what was done on each volume, by the
    // mount id of its file system.
    QStringList TrimAll(bool stopped, bool tellOfFill, const QLocale &locale,
                        const std::function<TrimOutcome(int fd)> &trim,
                        const std::function<void(quint64 mountId, const RecordedTrim &)> &trimmed = {});

    // After TrimAll: the mount points of the copy-on-write volumes purged
    // on, in the same order.
    QList<QByteArray> CopyOnWriteVolumes() const { return copyOnWrite_; }

private:
    struct Volume {
        quint64 key = 0;
        int fd = -1;
        bool purged = false;
        qint64 purgedOrder = -1;
    };
    void CloseAll();

    StorageFacts facts_ = StorageFacts::None();
    std::vector<Volume> volumes_;
    qint64 purgedSoFar_ = 0;
    QList<QByteArray> copyOnWrite_;
};

// Trims on one of the worker's threads and lets events through meanwhile
// (a trim of a large volume takes seconds).
TrimOutcome TrimOnWorker(EngineWorker &worker, int fd);
