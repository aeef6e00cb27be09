/*
 * Gathers the notes on a volume: the storage sentences for its path and, when its figures can be
 * read, one on the blocks only root can fill.
 */
#include "filldisk/FillStorageNotes.h"

#include "platform/FileSystemStat.h"
#include "platform/StorageSentences.h"

#include <QLocale>
#include <unistd.h>

QString ReservedBlocksNote(qint64 bytesFree, qint64 bytesAvailable, bool runAsRoot)
{
    // Equal figures also stop here, so the difference printed below is at least 1.
    if (runAsRoot || bytesFree <= bytesAvailable)
        return {};
    return QStringLiteral("%1 bytes of this volume are kept for the system administrator: the dummy file "
                          "cannot fill them, and what lies in them stays unless the fill is run as root.")
        .arg(QLocale().toString(bytesFree - bytesAvailable));
}

QStringList FillStorageNotes(const QString &drive)
{
    QStringList notes = StorageSentencesForPath(drive);
    if (const std::optional<FileSystemStat> stat = StatFileSystem(drive)) {
        // The effective user decides, so a run through sudo counts as root.
        const QString reserved = ReservedBlocksNote(stat->bytesFree, stat->bytesAvailable, ::geteuid() == 0);
        if (!reserved.isEmpty())
            notes += reserved;
    }
    return notes;
}
