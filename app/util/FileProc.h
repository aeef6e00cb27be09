// The program's questions to the file system: whether a file is there, how
// many matching files or subfolders a folder holds, free file names, and the
// volume ("drive") that holds a path with its type, free space and
// allocation unit. Each query turns a failure into a fixed failure value
// (CountMatchingFiles also gives the errno); telling the user is the
// caller's job. The operating-system reading lies in app/platform; this
// module applies the program's rules.
//
// A drive is a mounted volume named by its mount point ("/", "/home",
// "/media/ann/USB"). A path is asked about through the nearest part of it
// that exists, as a path on a drive could be asked about before it exists.
#pragma once

#include "platform/DriveType.h"

#include <QList>
#include <QString>

// True when something that is not a folder exists under that name: a file,
// or a link that does not lead to a folder (also a dangling one, since
// creating a file through it would write wherever it points).
bool FileExistsAt(const QString &path);

// folder followed by the first of A, B, ... Z, ZA, ... ZZ, ZZA, ... that no
// file takes (a folder of that name does not block it); empty when the
// folder does not exist.
QString NewFileNameInFolder(const QString &folder);

// path with its last character stepped up the 8-bit code table, skipping
// " < > : . / \ * ? and the lower-case c m e t s, until no file of that name
// exists; empty when the codes run out (255 is never used).
QString NextFreeFileName(const QString &path);

// Regular files directly in folder whose names match filespec, matched as
// the walks match them; -1 when the folder cannot be read, with the errno in
// *error. *leftForDot (when given) grows by the files passed over only for
// the dot in their names ("*" takes names without one).
qint64 CountMatchingFiles(const QString &folder, const QString &filespec, int *error = nullptr,
                          qint64 *leftForDot = nullptr);

// Subfolders directly in folder, links to folders not counted; -1 when the
// folder cannot be read.
qint64 CountSubfolders(const QString &folder);

// The mount point of the volume that holds path (made absolute); empty when
// there is none or the mount table cannot be read.
QString DriveOfPath(const QString &path);

// The volume of the user's home folder; empty when it cannot be found.
QString FirstFixedDrive();

// DriveTypeCode of the volume that holds path (made absolute); -1 on failure.
int DriveTypeOf(const QString &path);

// Bytes an ordinary user may still write on the volume that holds path.
// -1: the mount table cannot be read; -2: path is not absolute or no
// volume holding it can be reached; -3: the volume's free space cannot be
// read.
qint64 AvailableSpaceOf(const QString &path);

// True when AvailableSpaceOf gives 0 or more.
bool DriveAccessible(const QString &path);

// Bytes of one allocation unit of the file system holding path (its
// fragment size, which may exceed 32767); -1 when the text, trimmed, is not
// an absolute path; 512 when the file system cannot be asked.
int ClusterSize(const QString &path);

struct VolumeInfo {
    QString mountPoint;
    QString fileSystemType;
    QString device;   // the mount source: "/dev/sda1", "server:/export", ...
};

// The volumes a drive list offers, sorted by mount point, pseudo file
// systems left out; empty when the mount table cannot be read.
QList<VolumeInfo> ListVolumes();
