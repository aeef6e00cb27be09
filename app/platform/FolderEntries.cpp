#include "platform/FolderEntries.h"

#include "platform/HeldFolder.h"

#include <QFile>

bool ForEachFolderEntry(const QString &folder, const std::function<void(const FolderEntry &)> &visit,
                        int *error, FolderLink link)
{
    const HeldFolder held = HeldFolder::Open(QFile::encodeName(folder), link);
    FolderFailure failure = held.Failure();
    const bool read = held.IsHeld()
        && held.ForEachEntry(
            [&](const QByteArray &name, EntryKind kind, const FileIdentity &) {
                visit(FolderEntry{QFile::decodeName(name), kind, name});
            },
            &failure);
    if (!read && error)
        *error = failure.error;
    return read;
}

QString SystemErrorText(int error)
{
    return qt_error_string(error);
}
