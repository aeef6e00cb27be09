#include "report/StartListing.h"

#include "report/frmReport.h"
#include "run/RunPreparation.h"
#include "run/RunSetup.h"
#include "util/FileProc.h"

void ListFilesCommand(frmReport &report, RunSetup &setup, const RunStart &start)
{
    if (!TargetIsSpecified(start))
        return;
    StartListing(report, setup, start);
}

void StartListing(frmReport &report, RunSetup &setup, const RunStart &start)
{
    const RunRequest request = RequestOfStart(RunKind::List, setup, start);
    // With subfolders the top folder may hold nothing and the listing still
    // runs, so only then is the folder left uncounted.
    if (!request.blnSubdirectories
        && !FolderHasWork(start, false, CountTargetFiles(TargetsOf(request).constFirst()), QStringLiteral("List files")))
        return;

    RunFrames frames(start, report);
    ShowReportForRun(report, QStringLiteral("List files"), start);
    report.ProcessFiles(request);
}
