/*
 * Runs a listing of files into the report window. The command entry turns away an empty target and
 * sets the report's mode flags, then the start routine checks for matches, disables the caller's
 * frames and hands folder and file specification to the report. The report processes them before
 * control returns here. After that the frames are enabled again and the focus goes to the report
 * window if it is still visible, else to the command button.
 */
#include "run/StartListing.h"

#include "run/RunSetup.h"
#include "run/frmReport.h"
#include "ui/Seams.h"
#include "util/FileProc.h"

#include <QPointer>
#include <QWidget>

void ListFilesCommand(frmReport &report, RunSetup &setup, const ListingStart &start)
{
    if (start.strDirpath.isEmpty() || start.strFilespec.isEmpty()) {
        MsgBox(QStringLiteral("No files specified."), QStringLiteral("Error"), MsgIcon::Warning);
        return;
    }
    // A purge sets these two flags the other way round, so both are written rather than just one.
    report.blnPurgeFiles = false;
    report.blnListFiles = true;
    StartListing(report, setup, start);
}

void StartListing(frmReport &report, RunSetup &setup, const ListingStart &start)
{
    const QString &folder = start.strDirpath;
    const QString &filespec = start.strFilespec;
    const bool multipleFiles = filespec.contains(QLatin1Char('*')) || filespec.contains(QLatin1Char('?'));

    // With subfolders included, a count of zero for the top folder would prove nothing, so the
    // check is skipped.
    if (!setup.Subdirectories()) {
        // -1: the folder cannot be read, and the count has said so already;
        // the listing still starts and its report says why.
        if (CountMatchingFiles(folder, filespec) == 0) {
            const QString text = multipleFiles
                ? QStringLiteral("There are no files in ") + folder + QStringLiteral(" matching ") + filespec
                    + QLatin1Char('.')
                : QStringLiteral("File ") + filespec + QStringLiteral(" not found.");
            MsgBox(text, QStringLiteral("List files"), MsgIcon::Warning);
            return;
        }
    }

    // The main window may go away while the listing yields (the program
    // quits); nothing below may then touch it.
    QList<QPointer<QWidget>> frames;
    for (QWidget *frame : start.frames) {
        frames.append(frame);
        frame->setEnabled(false);
    }
    QPointer<QWidget> listButton = start.listButton;
    QPointer<frmReport> reportAlive = &report;

    report.strNextDirPath = folder;
    report.strCurrentFileSpec = filespec;
    report.setWindowTitle(QStringLiteral("List files ") + filespec);
    if (start.placement) {
        report.resize(start.placement->width(), report.height());
        report.move(start.placement->x(), start.placement->y() + TwipsToPixelsY(450));
    }
    report.show();
    report.ProcessFiles();

    for (const QPointer<QWidget> &frame : frames) {
        if (frame)
            frame->setEnabled(true);
    }
    // The pointer is tested, not the reference, because the report itself may have been destroyed
    // during ProcessFiles.
    if (reportAlive && reportAlive->isVisible()) {
        reportAlive->raise();
        reportAlive->activateWindow();
        reportAlive->setFocus();
    } else if (listButton) {
        listButton->setFocus();
    }
}
