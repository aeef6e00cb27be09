// The "List files" command of the main window, from the check that a target
// is specified to the end of the listing: it takes what it needs of the main
// window as arguments, so the main window only hands over its frames, its
// own geometry and the command button.
#pragma once

#include <QList>
#include <QString>

class QWidget;
class RunSetup;
class frmReport;

struct ListingStart {
    QString strDirpath;             // the folder, ending with "/"
    QString strFilespec;
    QList<QWidget *> frames;        // disabled while the listing runs (fraMenu, fraSetup)
    QWidget *placement = nullptr;   // the report window takes its width and is placed below its top
    QWidget *listButton = nullptr;  // takes the focus when the report window was closed
};

// A left (or any other but the right) button release on "List files".
void ListFilesCommand(frmReport &report, RunSetup &setup, const ListingStart &start);

// The listing itself, once the target is known to be specified.
void StartListing(frmReport &report, RunSetup &setup, const ListingStart &start);
