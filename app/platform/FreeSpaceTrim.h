// Handing a volume's free space back to its device (FITRIM), as fstrim does.
// On flash the controller may keep old copies of blocks the file system has
// freed; a trim tells it which blocks hold nothing, and the device decides
// when and whether to erase them. A loop device punches the blocks out of
// its backing file. Trimming needs CAP_SYS_ADMIN, which the process is asked
// for before it tries, so the caller can tell the user how to do it instead.
#pragma once

#include <QString>
#include <QtGlobal>

// Whether the process holds CAP_SYS_ADMIN in its effective set (the CapEff
// line of <procRoot>/self/status). False when that cannot be read.
bool MayTrimFreeSpace(const QString &procRoot = QStringLiteral("/proc"));

struct TrimOutcome {
    bool done = false;
    quint64 bytes = 0;   // done: the bytes the file system handed to the device
    int error = 0;       // not done: errno
};

// FITRIM over the whole of the file system that holds fd (any descriptor on
// it; an O_PATH one is opened again through /proc for the ioctl), after the
// file system has written out what it holds back (syncfs), so that blocks
// just freed are free for the trim.
TrimOutcome TrimFreeSpace(int fd);
