// A file or folder named on the command line (or handed over by a file
// manager) as the target of a run: the folder to start in and the file
// specification, as "Single file" and "Specify folder" would set them. One
// file gives its folder and its own name; one folder gives that folder with
// "*.*". Anything that could make the target reach further than the path
// says is refused with the reason: a link to a file, a name holding '*' or
// '?' (the file specification would take it as a pattern matching other
// files too), a device, FIFO or socket.
//
// The path is read as the kernel reads it: links in its folder part are
// followed and a ".." after a link goes up from where the link led, so the
// target shown and purged is the file that `cat` would open, never one found
// by removing ".." as text.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct PathTarget {
    bool ok = false;
    bool singleFile = false;
    QString strDirpath;     // absolute, ending with "/"
    QString strFilespec;    // the file's name, or "*.*" for a folder
    QString error;          // why the path cannot be a target (ok false)
};

PathTarget TargetOfPath(const QString &path);

// Several files of one folder as one target (a file manager's selection
// handed to the window): each path read as TargetOfPath reads it. The
// window's rows show one folder, so a folder among the paths, or files of
// different folders, are refused with the reason.
struct SeveralFilesTarget {
    bool ok = false;
    QString strDirpath;               // absolute, ending with "/"
    QList<QByteArray> fileNames;      // each file once, in the order given
    QString error;
};
SeveralFilesTarget TargetOfFiles(const QStringList &paths);

// How many of names are files directly in folder; -1 when the folder cannot
// be read (error says why).
qint64 CountNamedFiles(const QString &folder, const QList<QByteArray> &names, QString *error);

// True when folder is the system's root folder as the kernel resolves it
// ("/", "/tmp/..", a link to "/"): a purge that starts there would reach
// the whole system.
bool IsRootFolder(const QString &folder);
// Why a purge does not start at the root folder.
QString RootFolderRefusal();
