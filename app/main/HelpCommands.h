// Hands the main window's help requests to the help window: a right-button
// release on a command opens the help at that command's section, "Help"
// opens it at the top. The help window is created at the first request, as
// a window of its own owned by the main window, and afterwards only shown
// and hidden.
#pragma once

class frmHelp;
class frmMain;

void ConnectHelpCommands(frmMain &window);

// The help window, once a request has created it; nullptr before.
frmHelp *HelpWindowOf(const frmMain &window);

// Brings the help window back from minimised, shows it modeless in front,
// and opens it where its intStartHeading says.
void ShowHelp(frmHelp &help);
