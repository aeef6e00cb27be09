// The "Purge files" command of the main window, from the check that a target
// is specified to the end of the purge: the count, the confirmation window
// with the run's options, the report window, and what the main window does
// afterwards. Like the listing's start it takes what it needs of the main
// window as arguments, so the run library never includes the main window.
#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;
class RunSetup;
class frmReport;

struct PurgeStart {
    QString strDirpath;             // the folder, ending with "/"
    QString strFilespec;
    QList<QWidget *> frames;        // disabled while the purge runs (fraMenu, fraSetup)
    QWidget *placement = nullptr;   // the main window: the windows are placed from its top left
    QWidget *purgeButton = nullptr; // takes the focus when the report window was closed
    // Empties the file specification and redraws the target rows, after a
    // purge that deleted files, so that a second click cannot repeat it.
    std::function<void()> clearFilespec;
};

// A left (or any other but the right) button release on "Purge files".
void PurgeFilesCommand(frmReport &report, RunSetup &setup, const PurgeStart &start);

// The purge itself, once the target is known to be specified.
void StartPurge(frmReport &report, RunSetup &setup, const PurgeStart &start);

// The start-up defaults of the run's dialogs: the anti-virus advice is on
// again and the five purge options are cleared.
void ResetPurgeDialogs();
