// One reading of one held folder, as the walks use it on Linux: the regular
// files and the real subfolders, each list in the byte order of their names
// (the file system gives them in no useful order). Names stay the file
// system's bytes. Symbolic links are neither: a link is never followed, so a
// link to a folder is not entered and a link to a file is not listed or
// purged. Devices, FIFOs and sockets are left out too.
//
// A walk reads each folder once and takes its counts and its order from that
// reading, so what it counts is what it walks; each subfolder keeps the
// identity it had, which entering it is checked against.
#pragma once

#include "platform/HeldFolder.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct SubfolderEntry {
    QByteArray name;
    FileIdentity identity;
};

struct FolderReading {
    bool ok = false;
    QString error;                    // why the folder cannot be read
    QList<QByteArray> files;          // regular files
    QList<SubfolderEntry> subfolders; // folders, never links to folders
};

// folder may be a hold that failed; the reading then says why.
FolderReading ReadFolder(const HeldFolder &folder);

// Why a folder could not be held, read or removed, as the report says it.
QString FolderFailureText(const FolderFailure &failure);

// One file of a reading, examined when the walk comes to it. The file may
// have gone, or been replaced by something that is not a regular file, since
// the folder was read.
struct FileSize {
    // MountPoint: something is mounted on the name itself (a file bound
    // there from elsewhere, as containers and chroots have them); its
    // contents lie at the bound file's own place, outside the target.
    enum Outcome { Ok, Vanished, NotRegular, MountPoint, Failed };
    Outcome outcome = Failed;
    qint64 bytes = 0;
    quint64 links = 0;      // names the file has; more than one: a hard link
    FileIdentity identity;
    QString error;          // for Failed: the system's description
};

FileSize SizeOfFile(const HeldFolder &folder, const QByteArray &name);
