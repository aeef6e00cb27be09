#include "report/StartPurge.h"

#include "platform/NameBytes.h"
#include "run/RunPreparation.h"
#include "run/RunSetup.h"
#include "run/RunTarget.h"
#include "run/StorageNotes.h"
#include "report/frmPurgeConfirmation.h"
#include "report/frmPurgeWarning.h"
#include "report/frmReport.h"
#include "ui/Seams.h"
#include "ui/WindowPlacement.h"

#include <QWidget>

namespace {

// On a copy-on-write volume the purged files' old contents stay in its free
// space; filling it reaches them. Asked per volume, after the purge; a yes
// runs Fill disk's steps for it and deletes the dummy file, its lines added
// to the purge's report.
void OfferFill(frmReport &report, const RunStart &start, const QList<QByteArray> &volumes)
{
    for (const QByteArray &volume : volumes) {
        if (!report.isVisible())
            return;   // closed meanwhile: nothing more is asked
        const QString drive = NameText(volume);
        if (MsgBox(FillOfferQuestion(ShownVolume(volume)), QStringLiteral("Purge files"), MsgIcon::Question,
                   MsgButtons::YesNo, MsgAnswer::No)
            != MsgAnswer::Yes)
            continue;
        const QString lines = start.fillFreeSpace(drive);
        if (!lines.isEmpty())
            report.AppendAfterRun(lines);
    }
}

} // namespace

QString FillOfferQuestion(const QString &shownVolume)
{
    return QStringLiteral("The volume ") + shownVolume
        + QStringLiteral(" writes every change to new blocks, so the old contents of the purged files stay in "
                         "its free space until something overwrites them.\r\n\r\n"
                         "Fill the free space of ")
        + shownVolume
        + QStringLiteral(" now? Fill disk writes a dummy file over all of it, then deletes it. "
                         "A snapshot still keeps what it holds.");
}

void PurgeFilesCommand(frmReport &report, RunSetup &setup, const RunStart &start)
{
    if (!TargetIsSpecified(start))
        return;
    StartPurge(report, setup, start);
}

void StartPurge(frmReport &report, RunSetup &setup, const RunStart &start)
{
    if (IsRootFolder(start.strDirpath)) {
        MsgBox(RootFolderRefusal(), QStringLiteral("Purge files"), MsgIcon::Warning);
        return;
    }

    RunRequest request = RequestOfStart(RunKind::Purge, setup, start);
    // -1: the folder cannot be read, and the count has said so already; the
    // purge still starts (its report says why), and the question is
    // composed from that count rather than asking the folder again.
    const qint64 numFiles = CountTargetFiles(TargetsOf(request).constFirst());
    if (!FolderHasWork(start, request.blnSubdirectories, numFiles, QStringLiteral("Purge files")))
        return;

    RunFrames frames(start, report);

    frmPurgeConfirmation &confirmation = frmPurgeConfirmation::Instance();
    if (start.placement)
        PlaceWindow(&confirmation, start.placement->pos() + QPoint(TwipsToPixelsX(2350), TwipsToPixelsY(2770)));
    setup.SetNumFiles(numFiles);
    confirmation.blnSubdirectories = request.blnSubdirectories;
    confirmation.intNumFiles = numFiles;
    // The report lists every file; the question stays within the screen.
    confirmation.strPurgeConfirmationMessage = PurgeQuestion(request, {numFiles}, kConfirmedFilesShown);
    confirmation.strStorageNotes = PurgeNotes(request).join(QStringLiteral("\r\n\r\n"));
    ShowModal(&confirmation);

    if (!confirmation.blnConfirm) {
        MsgBox(QStringLiteral("No files purged."), QStringLiteral("Purge cancelled"), MsgIcon::None);
    } else {
        ShowReportForRun(report, QStringLiteral("Purge files"), start);
        // The options as confirmed: the run keeps its own copy.
        request.options = confirmation;
        report.ProcessFiles(request);
        if (frames.Report() && !request.options.blnDoNotDeletePurgedFiles
            && frames.Report()->LastResult().intNumFilesPurged > 0 && start.clearFilespec)
            start.clearFilespec();
        if (frames.Report() && start.fillFreeSpace && !frames.Report()->LastResult().blnStopped)
            OfferFill(*frames.Report(), start, frames.Report()->LastResult().copyOnWriteVolumes);
    }
}

void ResetPurgeDialogs()
{
    frmPurgeWarning::Instance().blnShowPurgeWarning = true;
    frmPurgeConfirmation::Instance().ClearOptions();
}
