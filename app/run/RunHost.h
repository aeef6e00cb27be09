// What a run needs of whoever shows it: a place for the report text, a
// chance between files to take the user's Pause and Stop, the user's answer
// to each question of a purge, and somewhere to show how far the current file
// has come. The report window is one host, the command line another, a
// test's scripted host a third; the run knows nothing else of any of them.
//
// Every call comes from the thread that runs the walk, one at a time.
#pragma once

#include "run/RecordedFile.h"
#include "run/RunRequest.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

// What the user wants of the run at a yield point.
enum class YieldAnswer { GoOn, Pause, Stop };

// The "Purge query" for a sensitive extension. NotAsked: nobody could be
// asked, so the file is left alone as after No.
enum class PurgeQueryAnswer { Yes, No, Cancel, NotAsked };

// The anti-virus query and advice before a file such software watches.
// StopRun: "Cancel purge operation" (the host has told the user so).
enum class AntiVirusAnswer { GoOn, StopRun, NotAsked };

// The per-file confirmation.
enum class ConfirmAnswer { Yes, No, YesToAll, Stop };

// May a read-only file be made writable and purged? Asked only when the
// request's option does not already allow it.
enum class ReadOnlyAnswer { Yes, No, NotAsked };

class RunHost {
public:
    virtual ~RunHost() = default;

    // The report. AppendReport appends nothing and gives false when the
    // report is full; closing lines (summaries, the empty line of a stop)
    // always fit. CutReport takes characters back from the end, to make
    // room for the closing lines of a full report.
    virtual bool AppendReport(QStringView text) = 0;
    virtual void AppendClosing(QStringView text) = 0;
    virtual void CutReport(qsizetype characters) = 0;

    // Between files: lets the user's input through and says whether the run
    // is to go on, pause or stop. WaitOutPause returns when the user goes on
    // (GoOn) or stops (Stop).
    virtual YieldAnswer Yield() = 0;
    virtual YieldAnswer WaitOutPause() = 0;

    // The questions of a purge. path is the file's full path; question is
    // the composed text of the "Purge query".
    virtual PurgeQueryAnswer AskSensitiveExtension(const QString &path, const QString &question) = 0;
    virtual AntiVirusAnswer AdviseAntiVirus(const QString &path) = 0;
    virtual ConfirmAnswer ConfirmFile(const QString &path) = 0;
    virtual ReadOnlyAnswer AllowReadOnly(const QString &path) = 0;
    // The report is full. A purge may go on without file lines (true); a
    // listing always stops (its answer is not read).
    virtual bool ReportFull(RunKind kind) = 0;

    // A failure that ends the run (the engine cannot be loaded).
    virtual void TellFailure(const QString &text) = 0;

    // Where the walk is: a folder it enters with its number of matching
    // files (-1 when it cannot be read), and each matching file it takes up
    // (both walks), before anything is written or asked about it; the yield
    // after it is the first at which a Pause or Stop acts on what follows.
    virtual void FolderEntered(const QString &folder, qint64 matchingFiles) = 0;
    virtual void FileTakenUp(const QString &path) { Q_UNUSED(path); }

    // A file of a purge that the run waits for while the engine is still
    // at it: the oldest file in flight, whose line (its name and size) ends
    // the report for now when lineShown. From FileStarted to FileFinished,
    // ShowFileProgress tells the bytes written so far in all its passes,
    // with the line that tells it in words (FileProgressText). FileFinished
    // comes once the engine is done, before the file's outcome is written.
    // A file done before the run came to wait for it has neither.
    virtual void FileStarted(const QString &path, bool lineShown) = 0;
    virtual void ShowFileProgress(const QString &path, qint64 done, qint64 total, const QString &detail) = 0;
    virtual void FileFinished() = 0;

    // A purge's record: each file the walk met, once its report line is
    // complete, also while the report is suppressed or shows folder names
    // only. A host that keeps no record leaves it alone.
    virtual void FileRecorded(const RecordedFile &file) { Q_UNUSED(file); }
    // What the trim after the walk did on the volume of that mount id.
    virtual void VolumeTrimmed(quint64 mountId, const RecordedTrim &trim)
    {
        Q_UNUSED(mountId);
        Q_UNUSED(trim);
    }
};
