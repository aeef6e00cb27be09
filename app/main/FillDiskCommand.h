// Hands the main window's "Fill disk" command to the Fill disk library,
// with the folder row, the window's geometry for placing the dialogs, and
// the frames to keep disabled while the dummy file is written. A purge on a
// copy-on-write volume offers the same fill for that volume
// (FillFreeSpaceOf), through the same Fill disk and its windows.
#pragma once

#include <QString>

class frmMain;

void ConnectFillDiskCommand(frmMain &window);

// Fill disk's steps for the volume at that mount point, without the
// command's question, drive dialog and confirmation, then the dummy file
// deleted (DummyRemoval); the report's lines for it, or empty when none was
// written.
QString FillFreeSpaceOf(frmMain &window, const QString &volume);
