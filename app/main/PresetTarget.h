// "quillon PATH": the main window opens with the path as its target, as if
// the user had chosen it with "Single file" (a file) or "Specify folder"
// with "*.*" (a folder). Subfolders start switched off, so that the target
// reaches no further than the path named; the user sees every row and can
// change it before anything runs. A path that cannot be a target is
// refused with a message, and the window keeps the target it had.
// Several files of one folder (a file manager's selection) become one target
// of exactly those files.
#pragma once

#include <QStringList>

class frmMain;

// paths: the paths given after the program's name (none leaves the target
// as the start-up set it). True when the target was set.
bool PresetTarget(frmMain &window, const QStringList &paths);
