// One reading of one folder, as the walks use it on Linux: the regular files
// and the real subfolders, each list in name order (the file system gives
// them in no useful order). Symbolic links are neither: a link is never
// followed, so a link to a folder is not entered and a link to a file is not
// listed or purged. Devices, FIFOs and sockets are left out too.
//
// A walk reads each folder once and takes its counts and its order from that
// reading, so what it counts is what it walks.
#pragma once

#include "platform/FolderEntries.h"

#include <QString>
#include <QStringList>

struct FolderReading {
    bool ok = false;
    QString error;          // the system's description when the folder cannot be read
    QStringList files;      // regular files
    QStringList subfolders; // folders, never links to folders
};

// folder: a path, with or without its trailing "/". Inside a walk a link is
// refused (the walk read it as a folder, so a link there now means the folder
// was swapped for one since); the start folder the user chose may be a link
// to a folder.
FolderReading ReadFolder(const QString &folder, FolderLink link = FolderLink::Refuse);

// The size of one file of a reading, taken when the walk comes to it. The
// file may have gone, or been replaced by something that is not a regular
// file, since the folder was read.
struct FileSize {
    enum Outcome { Ok, Vanished, NotRegular, Failed };
    Outcome outcome = Failed;
    qint64 bytes = 0;
    QString error;          // for Failed: the system's description
};

FileSize SizeOfFile(const QString &path);
