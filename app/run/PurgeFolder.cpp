// The purge walk arrives with the per-file purge and its safety prompts.
// Nothing starts a purge run before then (the main window has no purge
// command yet), so a purge run that got here walks nothing and says so.
#include "run/frmReport.h"

void frmReport::PurgeFolder(const QString &folder, const QString &filespec, bool purgeSlack)
{
    Q_UNUSED(folder);
    Q_UNUSED(filespec);
    Q_UNUSED(purgeSlack);
    blnStop = true;
}
