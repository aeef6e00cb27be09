#include "platform/FolderEntries.h"

#include "platform/HeldFolder.h"
#include "platform/NameBytes.h"

#include <QFile>

bool ForEachFolderEntry(const QString &folder, const std::function<void(const FolderEntry &)> &visit,
                        int *error, FolderLink link)
{
    // The program's text for a path (NameText) turns back into its bytes
    // also where a name is not UTF-8.
    const HeldFolder held = HeldFolder::Open(NameBytes(folder), link);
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
    // strerror shares one buffer between threads, and purges run on a worker
    // thread: the reentrant form writes into the caller's own.
    char buffer[256];
    buffer[0] = '\0';
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
    const char *text = ::strerror_r(error, buffer, sizeof buffer);
#else
    const char *text = ::strerror_r(error, buffer, sizeof buffer) == 0 ? buffer : "";
#endif
    if (!text || !*text)
        return QStringLiteral("Unknown error %1").arg(error);
    return QString::fromLocal8Bit(text);
}
