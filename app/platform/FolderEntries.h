// Reads one folder's entries straight from the kernel, with the kind of each
// entry as the folder itself records it: a symbolic link is reported as a
// link, never as what it points to, so that walks can leave links alone.
#pragma once

#include <QString>
#include <functional>

enum class EntryKind { File, Folder, Link, Other };   // Other: FIFO, socket, device

struct FolderEntry {
    QString name;   // plain name, decoded from the file system's bytes
    EntryKind kind;
};

// Calls visit for every entry except "." and ".."; false with errno in
// *error when the folder cannot be opened or read to its end.
bool ForEachFolderEntry(const QString &folder, const std::function<void(const FolderEntry &)> &visit,
                        int *error = nullptr);

// The system's description of an errno value, in the user's language.
QString SystemErrorText(int error);
