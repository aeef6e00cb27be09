// quillon --purge --fill-free-space: after the purge, the free space of each
// copy-on-write volume it purged files on is filled with a dummy file and
// the dummy file is purged. A copy-on-write file system writes the passes to
// new blocks and frees the old ones with their contents; only writing over
// all free space reaches them (a snapshot still holds its own). The steps
// and messages are Fill disk's for that volume: the volume must be a fixed
// or removable disk with room and a folder the user may write in; the file
// is written as Fill disk writes it (DummyFile), its progress on the
// terminal; then it is deleted (DummyRemoval: overwriting it on such a
// volume cannot work), its lines in the report.
#pragma once

#include "filldisk/FillDiskSystem.h"

#include <QString>

class TerminalHost;

// volume: the mount point (the program's text for names). False when the
// fill or the dummy file's deletion did not go as asked (the messages and
// the report have said why); true also when the volume had no free space.
bool FillFreeSpaceAfterPurge(const QString &volume, TerminalHost &host,
                             const FillDiskSystem &system = RealFillDiskSystem());
