/*
 * Fills a run's request from what the setup's getters answer at this moment, plus the caller's
 * folder, file specification and options.
 */
#include "run/RunRequest.h"

#include "run/RunSetup.h"

RunRequest RequestFromSetup(RunKind kind, const RunSetup &setup, const QString &folder, const QString &filespec,
                            const PurgeOptions &options)
{
    // Whatever is not assigned below keeps its default: no list of targets, other mounts not
    // entered, kFilesInFlight files in flight.
    RunRequest request;
    request.kind = kind;
    request.strDirpath = folder;
    request.strFilespec = filespec;
    request.blnSubdirectories = setup.Subdirectories();
    request.blnConfirmFiles = setup.ConfirmFiles();
    request.intPurgeType = setup.PurgeType();
    request.intNumberOfPasses = setup.NumberOfPasses();
    request.intNumOverwrites = setup.NumOverwrites();
    request.strPurgeTypeCaption = setup.PurgeTypeCaption();
    request.options = options;
    request.storageFacts = setup.Storage();
    return request;
}
