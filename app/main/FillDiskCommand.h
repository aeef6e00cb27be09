// Hands the main window's "Fill disk" command to the Fill disk library,
// with the folder row, the window's geometry for placing the dialogs, and
// the frames to keep disabled while the dummy file is written.
#pragma once

class frmMain;

void ConnectFillDiskCommand(frmMain &window);
