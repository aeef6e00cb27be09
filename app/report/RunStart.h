// What "List files" and "Purge files" share between the click and the run:
// the target and the parts of the main window they borrow (passed in, so the
// run library never includes the main window), the refusals before anything
// starts, the frames kept disabled while the run lasts, the report window's
// caption and place, and where the focus goes afterwards.
#pragma once

#include "run/RunRequest.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QtGlobal>
#include <functional>

class QWidget;
class RunSetup;
class frmReport;

struct RunStart {
    QString strDirpath;                 // the folder, ending with "/"
    QString strFilespec;
    QList<QWidget *> frames;            // disabled while the run lasts (fraMenu, fraSetup)
    QWidget *placement = nullptr;       // the main window: the run's windows are placed from its top left
    QWidget *commandButton = nullptr;   // takes the focus when the report window was closed
    // Purge only: empties the file specification and redraws the target rows
    // after a purge that deleted files, so that a second click cannot repeat it.
    std::function<void()> clearFilespec;
    // Several files of the folder chosen one by one: exactly these are the
    // target (strFilespec holds the first). Empty: the file specification.
    QList<QByteArray> fileNames = {};
    // Purge only: Fill disk's steps for the volume at this mount point, its
    // fill confirmation left out (the offer was the question), and the
    // dummy file deleted; gives the report's lines for the dummy file, empty
    // when none was written. Unset: no offer.
    std::function<QString(const QString &volume)> fillFreeSpace;
};

// Shows "No files specified." and gives false when the folder or
// the file specification is empty.
bool TargetIsSpecified(const RunStart &start);

// The matching files directly in the target's folder, or the named files
// there (CountTarget); when the folder cannot be read, the system's word for
// it in a message (title "Error", information icon), and -1.
qint64 CountTargetFiles(const RunTargetItem &target);

// How many files the purge question names one by one before it says how
// many more there are.
inline constexpr qsizetype kConfirmedFilesShown = 10;

// The run's request for the start's target as the setup is now.
RunRequest RequestOfStart(RunKind kind, const RunSetup &setup, const RunStart &start);

// Without subfolders a run needs a matching file in the folder
// (TargetHasWork). numFiles is the folder's count (-1 when it cannot be
// read: the count has said why, and the run still starts). Shows the "no
// files" message titled with the command's caption and gives false when
// there is nothing to work on.
bool FolderHasWork(const RunStart &start, bool subdirectories, qint64 numFiles, const QString &caption);

// Disables the frames for as long as it lives; then enables those that still
// exist and gives the focus to the report window when it is still shown, else
// to the command button. The main window may go away while the run yields
// (the program quits), so nothing is touched that no longer exists.
class RunFrames {
public:
    RunFrames(const RunStart &start, frmReport &report);
    ~RunFrames();
    RunFrames(const RunFrames &) = delete;
    RunFrames &operator=(const RunFrames &) = delete;

    // The report window, or null once it has been destroyed.
    frmReport *Report() const;

private:
    QList<QPointer<QWidget>> frames_;
    QPointer<QWidget> commandButton_;
    QPointer<frmReport> report_;
};

// Captions the report window "<caption> <filespec>" (or the names of the
// files chosen one by one, separated by commas), gives it the main
// window's width, places it 450 twips below the main window's top, and shows
// it (not modal).
void ShowReportForRun(frmReport &report, const QString &caption, const RunStart &start);
