// One list or purge run, without any widget: ProcessFiles walks the start
// folder (and, when asked, its subfolders) file by file, writes a report line
// per matching file and closes the report with its summary. The listing walk
// (ListFolder.cpp) and the purge walk (PurgeFolder.cpp) share the order of a
// walk, the reading of each folder and the report rules kept here. A
// request with several targets has each walked in turn, as the start folder
// would be, before the one summary.
//
// Data flow: the host hands over one RunRequest by value and gets the report
// text, the questions of a purge and the progress of each file through its
// RunHost; the counters and the answers given for each sensitive extension
// belong to this run alone and end with it. The engine works on threads of
// the run's own, joined before the run is over.
//
// A purge keeps several files in flight: a file that has passed every
// question is handed to the engine's threads and the walk goes on to the
// next, so that the flushes of different files overlap. What the user sees
// stays in walk order: whatever the walk writes after a file still in
// flight waits with that file, and a file's line is written once it and
// every file before it are done; before any question, before a pause, a
// stop, a folder's removal and the summary, the files in flight are waited
// for, so the report reads exactly as if the files had been purged one
// after another.
#pragma once

#include "run/BackgroundPurge.h"
#include "run/FolderReading.h"
#include "run/PurgeOptions.h"
#include "run/RunHost.h"
#include "run/RunRequest.h"
#include "run/StorageNotes.h"
#include "run/TrimAfterPurge.h"
#include "run/frmFileOps.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

// What a run keeps of itself as it goes, and leaves when it is finished:
// its counters and how it ended.
struct RunResult {
    qint64 intFileCount = 0;          // matching files met, purged or not
    qint64 intNumFilesPurged = 0;
    qint64 intNumFoldersRemoved = 0;
    qint64 lngTotalBytes = 0;         // listed, or purged (sizes taken before purging)
    qint64 intLineCount = 0;          // lines written by the walk
    qint64 intFoldersNotRead = 0;     // folders that could not be read
    qint64 intFoldersLeftOut = 0;     // folders on other mounts or system file systems, not entered
    qint64 intFilesMatched = 0;       // matching files in the folders that were read
    qint64 intFilesLeftForDot = 0;    // files passed over only for the dot in their names (LeftForItsDot)
    bool blnStopped = false;          // the run ended before its walk was done
    bool blnStoppedByUser = false;    // ... because the user stopped or cancelled it
    QString strNextDirPath;           // the last subfolder entered (the start folder when none)
    // Mount points of the copy-on-write volumes files were purged on, where
    // filling the free space reaches the old contents.
    QList<QByteArray> copyOnWriteVolumes;
};

class Run {
public:
    Run(RunRequest request, RunHost &host);
    ~Run();
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    // Walks, then appends the summary (and, for a purge, the closing date and
    // time line). Runs once.
    void ProcessFiles();

    RunResult Result() const;

private:
    enum class WalkGoesOn { No, Yes };
    // folder: the held folder's path as bytes, ending with '/', for the report.
    // held may be let go of while the walk is deeper down (Descend) and is
    // held again when the walk comes back to it (Ascend).
    void ListFolder(HeldFolder &held, const QByteArray &folder, const QString &filespec);
    void PurgeFolder(HeldFolder &held, const QByteArray &folder, const QString &filespec, bool purgeSlack);
    // Around the walk of inner, a held subfolder: the walk holds at most
    // kHeldFolders folders of its path at once, so a tree of any depth fits
    // in the descriptors a process may have. Ascend takes the parent back
    // through inner's ".." when it was let go of; false, with the folder's
    // line, when it is no longer the folder the walk came from.
    void Descend(HeldFolder &inner);
    bool Ascend(HeldFolder &parent, const HeldFolder &inner, const QByteArray &parentPath);
    static constexpr qsizetype kHeldFolders = 16;

    // What the purge walk does with a file it takes up, once every question
    // about it has been asked: hand it to the engine, leave it alone with
    // the words of its line, or end the run there.
    struct FileDecision {
        enum class Step { HandOver, Leave, EndRun };
        Step step = Step::Leave;
        QString outcome;          // Leave: what its line says after its name
        bool declined = false;    // Leave: the user did not confirm it
        FileSize size;            // as the walk read it, once it came that far
        ReadOnlyAnswer readOnly = ReadOnlyAnswer::No;   // HandOver
    };
    // One file of a folder: its line begun, the decision, then the
    // hand-over or its outcome.
    WalkGoesOn PurgeFileOfFolder(const HeldFolder &held, const QByteArray &folder, const QByteArray &name,
                                 const QString &filespec, bool purgeSlack);
    // path is shown; the file itself is reached through the held folder only.
    FileDecision DecideOnFile(const HeldFolder &held, const QByteArray &name, const QString &nameText,
                              const QString &path);
    // The safety table's word on the file, with the question about a
    // sensitive extension asked where it must be; nothing when there is no
    // objection.
    std::optional<FileDecision> ObjectionToFile(const HeldFolder &held, const QByteArray &name,
                                                const QString &nameText, const QString &path);
    WalkGoesOn EndRunAtFile();
    WalkGoesOn WriteStorageNotes(const HeldFolder &held, const QByteArray &name);
    // Appends to the file's line; No when the report filled up and the user
    // stopped the run (going on, the file lines are left out).
    WalkGoesOn AppendToFileLine(const QString &text);
    enum class Confirmation { Purge, Leave, RunEnded };
    Confirmation ConfirmPurgeOf(const QString &path);
    // name: the file in its held folder; path is shown.
    ReadOnlyAnswer ReadOnlyPermission(const HeldFolder &held, const QByteArray &name, const QString &path);
    // Hands the file over and waits for the oldest files while too many are
    // in flight. No when the run ended before the file could be handed over.
    WalkGoesOn HandOver(const HeldFolder &held, const QByteArray &name, const QString &shownPath,
                        const FileDecision &decision, bool purgeSlack, RecordedFile record);
    // Writes the oldest file's line (waiting for it, with its progress, when
    // it is not done) and what the walk wrote after it.
    void RetireOldestFile();
    // After a hand-over: writes the lines of the files done, oldest first,
    // and waits while limit files are still being purged. A wait begins
    // with a short one for whichever file ends first, so the engine's
    // threads stay busy when a later file ends before the oldest; a longer
    // one is for the oldest file, with its progress (RetireOldestFile).
    void MakeRoomInFlight(qsizetype limit);
    // Retires every file in flight.
    void SettleFilesInFlight();
    // Before a question: the report shows every file up to the one asked
    // about. False when the run ended meanwhile.
    bool SettledForQuestion();
    void RemoveIfEmptied(const HeldFolder &parent, const SubfolderEntry &subfolder, const QByteArray &subfolderPath);
    bool PurgeReportFull();

    // One held folder as both walks enter it: its path as shown, one reading,
    // and the names that match (by their text form). A folder that cannot be
    // read gets its report line here (reading.ok false); the walk passes it by.
    struct EnteredFolder {
        QString shown;
        FolderReading reading;
        QList<QByteArray> matching;
    };
    EnteredFolder EnterFolder(const HeldFolder &held, const QByteArray &folder, const QString &filespec);
    // Whether the walk takes the file name (text: its NameText): the files
    // the target names, or else those the file specification matches.
    bool Takes(const QByteArray &name, const QString &text, const QString &filespec) const;
    // Whether a walk may go into folder, held as inner, from parent (none for
    // the start folder): never onto a system file system, and onto another
    // mount only when the request crosses mounts. A folder left out gets its
    // line here. A folder that could not be held is the walk's to report.
    // False also when the report filled up and the run stopped.
    bool MayEnter(const HeldFolder *parent, const HeldFolder &inner, const QByteArray &folder);
    // A line of its own about a folder ("Folder <folder><what>") and the
    // empty line after it; a full report is the host's to settle.
    void WriteFolderLine(const QByteArray &folder, const QString &what);

    // Appends for the purge walk: nothing while folder names only is set or
    // the report is suppressed. False when the report is full.
    bool AppendReport(const QString &text);
    // Writes a line the walk writes directly (not through AppendReport).
    // False when the report is full. While a file is in flight, the text
    // waits with it (and true is returned).
    bool WriteReport(const QString &text);
    void WriteClosing(const QString &text);

    // Yields to the host, then honours a stop or waits out a pause. No once
    // the run has stopped.
    WalkGoesOn CheckPauseStop();
    // Yields to the host and honours a stop only.
    void LetEventsThrough();
    void StopByUser();

    // After an append has failed because the report is full: trims it and
    // lets the host tell (listing) or ask (purge) the user.
    void ReportBufferFull();
    void ListingReportFull();

    void AppendSummary();
    // One line per volume a file was purged on (TrimAfterPurge).
    void TrimPurgedVolumes();

    RunRequest request_;
    RunHost &host_;
    const PurgeOptions *options_;     // the request's
    frmFileOps fileOps_;              // this run's decisions per sensitive extension
    StorageNotes storageNotes_{StorageFacts::None()};   // a purge's, made when it starts
    PurgedVolumes purgedVolumes_;     // a purge's, begun when it starts
    // A file handed over, and the report text the walk wrote after it.
    struct FileInFlight {
        PurgeInFlight purge;
        QString shownPath;
        QElapsedTimer sinceHandOver;
        qint64 bytes = 0;
        ReadOnlyAnswer readOnly = ReadOnlyAnswer::No;
        quint64 volume = 0;               // purgedVolumes_'s key
        QString textAfter;
        RecordedFile record;   // completed with the outcome when the file is retired
    };
    std::deque<FileInFlight> inFlight_;   // oldest first
    std::vector<HeldFolder *> heldPath_;  // the folders from the start down to the one walked
    int filesInFlight_ = 1;               // at most this many at once
    EngineWorker worker_;
    QLocale locale_;
    QString strStartDirPath_;
    const QList<QByteArray> *fileNames_ = nullptr;   // the target being walked names its files
    bool ran_ = false;

    // The counters, how the run ended, and the folder being entered
    // (strNextDirPath): what Result() gives.
    RunResult result_;
    bool blnPurgeRemainingFiles = false;
    bool blnReportSuppressed = false;
    // Files deleted and folders removed so far: a folder is removed as
    // emptied only when this grew while it was walked.
    qint64 intDeletions = 0;
};
