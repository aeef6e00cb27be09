/*
 * Takes a purge from the click to the last focus change. The target is checked and its files
 * counted, the caller's frames are disabled, and a modal confirmation window collects the answer
 * and the options. Only a confirmed run shows the report window and processes files. Confirmed and
 * cancelled runs then share one ending that clears the purge flag, enables the frames and places
 * the focus. The dialogs are reached through Instance(), so their state carries over from run to
 * run until it is reset.
 */
#include "run/StartPurge.h"

#include "run/PurgeConfirmationText.h"
#include "run/RunSetup.h"
#include "run/frmPurgeConfirmation.h"
#include "run/frmPurgeWarning.h"
#include "run/frmReport.h"
#include "ui/Seams.h"
#include "util/FileProc.h"

#include <QPointer>
#include <QWidget>

void PurgeFilesCommand(frmReport &report, RunSetup &setup, const PurgeStart &start)
{
    if (start.strDirpath.isEmpty() || start.strFilespec.isEmpty()) {
        MsgBox(QStringLiteral("No files specified."), QStringLiteral("Error"), MsgIcon::Warning);
        return;
    }
    report.blnPurgeFiles = true;
    report.blnListFiles = false;
    StartPurge(report, setup, start);
}

void StartPurge(frmReport &report, RunSetup &setup, const PurgeStart &start)
{
    const QString &folder = start.strDirpath;
    const QString &filespec = start.strFilespec;
    const bool multipleFiles = IsMultipleFiles(filespec);
    const bool subdirectories = setup.Subdirectories();

    // -1: the folder cannot be read, and the count has said so already; the
    // purge still starts (its report says why), and the question is
    // composed from that count rather than asking the folder again.
    const qint64 numFiles = CountMatchingFiles(folder, filespec);
    // Zero ends the run only without subfolders, where nothing else could match. A count of -1
    // passes this test on purpose.
    if (!subdirectories && numFiles == 0) {
        const QString text = multipleFiles
            ? QStringLiteral("There are no files in ") + folder + QStringLiteral(" matching ") + filespec
                + QLatin1Char('.')
            : QStringLiteral("File ") + filespec + QStringLiteral(" not found.");
        MsgBox(text, QStringLiteral("Purge files"), MsgIcon::Warning);
        return;
    }

    // The main window may go away while the purge yields (the program
    // quits); nothing below may then touch it.
    QList<QPointer<QWidget>> frames;
    for (QWidget *frame : start.frames) {
        frames.append(frame);
        frame->setEnabled(false);
    }
    QPointer<QWidget> purgeButton = start.purgeButton;
    QPointer<frmReport> reportAlive = &report;

    report.strNextDirPath = folder;
    report.strCurrentFileSpec = filespec;

    frmPurgeConfirmation &confirmation = frmPurgeConfirmation::Instance();
    if (start.placement)
        confirmation.move(start.placement->x() + TwipsToPixelsX(2350), start.placement->y() + TwipsToPixelsY(2770));
    // The count, the flags and the message have to be in place before ShowModal, which returns
    // only once the user has answered.
    setup.SetNumFiles(numFiles);
    confirmation.blnSubdirectories = subdirectories;
    confirmation.intNumFiles = numFiles;
    confirmation.strPurgeConfirmationMessage =
        ComposePurgeConfirmation(folder, filespec, subdirectories, multipleFiles, numFiles);
    ShowModal(&confirmation);

    if (!confirmation.blnConfirm) {
        MsgBox(QStringLiteral("No files purged."), QStringLiteral("Purge cancelled"), MsgIcon::None);
    } else {
        report.setWindowTitle(QStringLiteral("Purge files ") + filespec);
        if (start.placement) {
            report.resize(start.placement->width(), report.height());
            report.move(start.placement->x(), start.placement->y() + TwipsToPixelsY(450));
        }
        // The options chosen in the confirmation must reach the report before ProcessFiles starts
        // working.
        report.SetPurgeOptions(&confirmation);
        report.show();
        report.ProcessFiles();
        // The specification is kept if the purged files were left undeleted or none was purged, so
        // the user can run the same target again. The test of reportAlive comes first because
        // intNumFilesPurged is read through it.
        if (reportAlive && !confirmation.blnDoNotDeletePurgedFiles && reportAlive->intNumFilesPurged > 0
            && start.clearFilespec)
            start.clearFilespec();
    }

    // Done after a cancel too, so that the report does not stay in purge mode.
    if (reportAlive)
        reportAlive->blnPurgeFiles = false;
    for (const QPointer<QWidget> &frame : frames) {
        if (frame)
            frame->setEnabled(true);
    }
    // A cancelled run has not shown the report, so the focus goes to the button unless the window
    // was already open.
    if (reportAlive && reportAlive->isVisible()) {
        reportAlive->raise();
        reportAlive->activateWindow();
        reportAlive->setFocus();
    } else if (purgeButton) {
        purgeButton->setFocus();
    }
}

void ResetPurgeDialogs()
{
    frmPurgeWarning::Instance().blnShowPurgeWarning = true;
    frmPurgeConfirmation::Instance().ClearOptions();
}
