// What the Fill disk confirmation tells about the chosen volume besides its
// question: the storage assessment's sentences (what overwriting cannot
// reach there), and whether blocks kept for the administrator stay out of
// the fill. A fill run by an ordinary user can only take f_bavail; the
// blocks between f_bavail and f_bfree (5 % on a new ext4 volume) keep
// whatever deleted contents lie in them.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The sentence on reserved blocks, or an empty text when there is none to
// say: the user is root (the fill takes them too) or nothing is reserved.
QString ReservedBlocksNote(qint64 bytesFree, qint64 bytesAvailable, bool runAsRoot);

// Both, for a volume's mount point on the running system.
QStringList FillStorageNotes(const QString &drive);
