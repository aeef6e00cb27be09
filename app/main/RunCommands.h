// Hands the main window's run commands to the run library: "List files",
// "Purge files", "Report window", and whether the report window is shown.
// The report window is created at the first run (or the first "Report
// window"), as a window of its own owned by the main window, and afterwards
// only shown and hidden, so it keeps the last report.
#pragma once

class frmMain;
class frmReport;

void ConnectRunCommands(frmMain &window);

// The report window, once a run has created it; nullptr before.
frmReport *ReportWindowOf(const frmMain &window);
