// Reads one folder's entries straight from the kernel, with the kind of each
// entry as the folder itself records it: a symbolic link is reported as a
// link, never as what it points to, so that walks can leave links alone.
// For a folder given by its path (counts, checks before a run); the walks
// themselves read the folders they hold (HeldFolder).
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

enum class EntryKind { File, Folder, Link, Other };   // Other: FIFO, socket, device

struct FolderEntry {
    QString name;       // plain name, decoded from bytes (lossy where they are not UTF-8)
    EntryKind kind;
    QByteArray bytes;   // the name as the file system holds it: match on NameText(bytes)
};

// Whether folder itself may be a symbolic link to a folder. A walk refuses
// one where it found a real folder a moment before: the folder has been
// swapped for a link since, and a link is never followed.
enum class FolderLink { Follow, Refuse };

// Calls visit for every entry except "." and ".."; false with errno in
// *error when the folder cannot be opened or read to its end (ENOTDIR for
// a link that is refused).
bool ForEachFolderEntry(const QString &folder, const std::function<void(const FolderEntry &)> &visit,
                        int *error = nullptr, FolderLink link = FolderLink::Follow);

// The system's description of an errno value, in the user's language. Safe
// on any thread; callers pass errno as they read it right after the failed
// call, before anything else can change it.
QString SystemErrorText(int error);
