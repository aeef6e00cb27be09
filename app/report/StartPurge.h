// The "Purge files" command of the main window, from the check that a target
// is specified to the end of the purge: the count, the confirmation window
// with the run's options, the report window, and what the main window does
// afterwards.
#pragma once

#include "report/RunStart.h"

#include <QString>

class RunSetup;
class frmReport;

// A left (or any other but the right) button release on "Purge files".
void PurgeFilesCommand(frmReport &report, RunSetup &setup, const RunStart &start);

// The purge itself, once the target is known to be specified.
void StartPurge(frmReport &report, RunSetup &setup, const RunStart &start);

// The question after a purge on a copy-on-write volume (RunStart::fillFreeSpace).
QString FillOfferQuestion(const QString &shownVolume);

// The start-up defaults of the run's dialogs: the anti-virus advice is on
// again and the five purge options are cleared.
void ResetPurgeDialogs();
