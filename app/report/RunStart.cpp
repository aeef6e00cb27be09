/*
 * Supplies the steps that the file commands share around a run. A RunStart passes the refusals
 * first, RequestOfStart turns it and the setup into the request, and the report window is then
 * captioned, placed and shown. RunFrames has to be built before the report is shown and kept until
 * the run returns, because its destructor gives back the frames and the focus.
 */
#include "report/RunStart.h"

#include "platform/NameBytes.h"
#include "report/frmReport.h"
#include "run/PurgeConfirmationText.h"
#include "run/RunPreparation.h"
#include "run/RunSetup.h"
#include "run/RunTarget.h"
#include "ui/Seams.h"
#include "ui/WindowPlacement.h"

#include <QWidget>

bool TargetIsSpecified(const RunStart &start)
{
    if (!start.strDirpath.isEmpty() && !start.strFilespec.isEmpty())
        return true;
    MsgBox(QStringLiteral("No files specified."), QStringLiteral("Error"), MsgIcon::Warning);
    return false;
}

qint64 CountTargetFiles(const RunTargetItem &target)
{
    const TargetCount count = CountTarget(target);
    if (count.numFiles < 0)
        MsgBox(count.error, QStringLiteral("Error"), MsgIcon::Information, MsgButtons::OK);
    return count.numFiles;
}

RunRequest RequestOfStart(RunKind kind, const RunSetup &setup, const RunStart &start)
{
    RunRequest request = RequestFromSetup(kind, setup, start.strDirpath, start.strFilespec);
    // Names chosen one by one replace the targets taken from the setup with a single item for the
    // start's folder.
    if (!start.fileNames.isEmpty())
        request.targets = {RunTargetItem{start.strDirpath, start.strFilespec, start.fileNames}};
    return request;
}

bool FolderHasWork(const RunStart &start, bool subdirectories, qint64 numFiles, const QString &caption)
{
    if (TargetHasWork(numFiles, subdirectories))
        return true;
    MsgBox(NoFilesText(start.strDirpath, start.strFilespec), caption, MsgIcon::Warning);
    return false;
}

RunFrames::RunFrames(const RunStart &start, frmReport &report)
    : commandButton_(start.commandButton), report_(&report)
{
    // Each frame must be non-null here. The QPointer copy turns null if the widget is destroyed
    // during the run.
    for (QWidget *frame : start.frames) {
        frames_.append(frame);
        frame->setEnabled(false);
    }
}

// The frames are enabled before the focus moves, because a button inside a disabled frame cannot
// take it.
RunFrames::~RunFrames()
{
    for (const QPointer<QWidget> &frame : frames_) {
        if (frame)
            frame->setEnabled(true);
    }
    if (report_ && report_->isVisible()) {
        report_->raise();
        report_->activateWindow();
        report_->setFocus();
    } else if (commandButton_) {
        commandButton_->setFocus();
    }
}

frmReport *RunFrames::Report() const
{
    return report_.data();
}

void ShowReportForRun(frmReport &report, const QString &caption, const RunStart &start)
{
    // Several files chosen one by one have no file specification to name.
    QString target = ShownText(start.strFilespec);
    // With just one name, strFilespec already holds it and serves as the caption.
    if (start.fileNames.size() > 1) {
        QStringList names;
        for (const QByteArray &name : start.fileNames)
            names << ShownName(name);
        target = names.join(QStringLiteral(", "));
    }
    report.setWindowTitle(caption + QLatin1Char(' ') + target);
    if (start.placement) {
        report.resize(start.placement->width(), report.height());
        PlaceWindow(&report, start.placement->pos() + QPoint(0, TwipsToPixelsY(450)));
    }
    report.show();
}
