/*
 * Turns the main window's signals and hooks into runs: connected lambdas gather its current setup
 * into a RunStart and pass it, with the report window, to the purge or listing command. The report
 * window is not kept in a variable but looked up among the main window's direct children whenever
 * it is needed, and created by the first command that asks for it.
 */
#include "main/RunCommands.h"

#include "main/CommandButton.h"
#include "main/FillDiskCommand.h"
#include "main/frmMain.h"
#include "report/StartListing.h"
#include "report/StartPurge.h"
#include "report/frmReport.h"
#include "ui/Seams.h"

#include <QGroupBox>

namespace {

frmReport &ReportWindow(frmMain &window)
{
    if (frmReport *report = ReportWindowOf(window))
        return *report;
    // Made a child of the main window, which deletes it in the end and where the next lookup finds
    // it.
    return *new frmReport(window, &window);
}

} // namespace

frmReport *ReportWindowOf(const frmMain &window)
{
    return window.findChild<frmReport *>(QString(), Qt::FindDirectChildrenOnly);
}

void ConnectRunCommands(frmMain &window)
{
    window.ResetRunOptions = ResetPurgeDialogs;
    window.IsReportWindowShown = [&window] {
        const frmReport *report = ReportWindowOf(window);
        return report && report->isVisible();
    };
    QObject::connect(&window, &frmMain::reportWindowRequested, &window, [&window] {
        // Reading the report creates the window, unshown, when no run has.
        frmReport &report = ReportWindow(window);
        if (report.ReportText().isEmpty()) {
            MsgBox(QStringLiteral("The report window is empty."), QStringLiteral("Report window"), MsgIcon::None);
            return;
        }
        report.ShowAtFirstLine();
    });
    QObject::connect(&window, &frmMain::purgeFilesRequested, &window, [&window] {
        // The callback empties the file selection, so a repeated click has no target left. A
        // listing passes an empty callback and keeps its selection, as it can be repeated without
        // harm to files.
        const RunStart start{window.strDirpath, window.strFilespec, {window.fraMenu, window.fraSetup},
                       &window, window.cmdProcessFiles[1], [&window] {
                           window.strFilespec.clear();
                           window.ClearSeveralFiles();
                           window.ShowTarget();
                       },
                       window.SeveralFiles(),
                       [&window](const QString &volume) { return FillFreeSpaceOf(window, volume); }};
        PurgeFilesCommand(ReportWindow(window), window, start);
    });
    QObject::connect(&window, &frmMain::listFilesRequested, &window, [&window] {
        const RunStart start{window.strDirpath, window.strFilespec, {window.fraMenu, window.fraSetup},
                       &window, window.cmdProcessFiles[2], {}, window.SeveralFiles(), {}};
        ListFilesCommand(ReportWindow(window), window, start);
    });
}
