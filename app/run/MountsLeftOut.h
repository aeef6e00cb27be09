// What the purge confirmation tells of the mounts below its folder: a walk
// keeps to the mount it starts on (unless the command line asks to cross)
// and never enters a system file system, so the user learns before saying
// yes which folders below the target will be left out, and why.
//
// Data flow: the folder as the kernel resolves it, and the mount table as
// bytes -> the topmost mount points below it (one below another is never
// reached) -> one note for the confirmation, or none.
#pragma once

#include "platform/MountTable.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The mount points below folder (resolved, without a trailing '/') that a
// walk would leave out, topmost only, in the table's order. With
// crossMounts only system file systems are left out.
QList<QByteArray> MountPointsLeftOut(const QByteArray &folder, const QList<MountEntry> &table, bool crossMounts);

// The note for the running system, or an empty text when nothing below
// folder is left out (always empty without subfolders: no folder is entered).
QString MountsLeftOutNote(const QString &folder, bool subfolders, bool crossMounts);
