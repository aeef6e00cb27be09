// The "List files" command of the main window, from the check that a target
// is specified to the end of the listing.
#pragma once

#include "report/RunStart.h"

class RunSetup;
class frmReport;

// A left (or any other but the right) button release on "List files".
void ListFilesCommand(frmReport &report, RunSetup &setup, const RunStart &start);

// The listing itself, once the target is known to be specified.
void StartListing(frmReport &report, RunSetup &setup, const RunStart &start);
