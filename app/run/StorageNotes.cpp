#include "run/StorageNotes.h"

#include "platform/HeldFolder.h"
#include "platform/NameBytes.h"
#include "platform/StorageSentences.h"
#include "run/PurgeConfirmationText.h"

// A mount point is named by whoever mounted it (a user may mount a FUSE
// file system on a folder of any name): control characters are shown as
// the mount table writes them, so no name can break or fake a report line;
// bytes that are not UTF-8 as \xE9, as in the names of files.
QString ShownVolume(const QByteArray &mountPoint)
{
    QString shown;
    const QString text = NameText(mountPoint);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A lone low surrogate is a byte of its own; in a pair it is half
        // of a character.
        if (c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF && (i == 0 || !text.at(i - 1).isHighSurrogate()))
            shown += QStringLiteral("\\x") + QString::number(c.unicode() & 0xFF, 16).toUpper();
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Format
                 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            shown += QStringLiteral("\\%1").arg(c.unicode(), 3, 8, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

StorageNotes::StorageNotes(StorageFacts facts)
    : facts_(std::move(facts))
{
}

const MountEntry *StorageNotes::VolumeOf(int folderFd)
{
    const std::optional<DescriptorPlace> place = facts_.placeOf ? facts_.placeOf(folderFd) : std::nullopt;
    if (!place)
        return nullptr;
    if (!tableRead_) {
        tableRead_ = true;
        if (std::optional<QList<MountEntry>> table = ReadMountTable(nullptr, facts_.procRoot))
            table_ = *table;
    }
    const MountEntry *volume = MountOfPlace(table_, *place);
    // Mounted since the table was read: read it once more for that mount.
    if (!volume && place->mountId && !rereadFor_.contains(*place->mountId)) {
        rereadFor_.insert(*place->mountId);
        if (std::optional<QList<MountEntry>> table = ReadMountTable(nullptr, facts_.procRoot)) {
            table_ = *table;
            volumes_.clear();   // a mount id may name another mount now
            volume = MountOfPlace(table_, *place);
        }
    }
    return volume;
}

QStringList StorageNotes::LinesBefore(int folderFd, const QByteArray &name)
{
    if (facts_.procRoot.isEmpty())
        return {};
    const MountEntry *volume = VolumeOf(folderFd);
    if (!volume)
        return {};

    auto known = volumes_.find(volume->mountId);
    if (known == volumes_.end())
        known = volumes_.insert(volume->mountId, AssessVolume(table_, *volume, facts_));
    const QList<StorageFinding> findings = FindingsWithFlags(*known, [&]() -> std::optional<quint32> {
        return facts_.inodeFlagsAt ? facts_.inodeFlagsAt(folderFd, name) : std::nullopt;
    });

    QStringList lines;
    for (const StorageFinding &finding : findings) {
        const QString told = QString::number(volume->mountId) + QLatin1Char(' ') + QString::number(int(finding.reason));
        if (told_.contains(told))
            continue;
        told_.insert(told);
        lines.append(QStringLiteral("Note on ") + ShownVolume(volume->mountPointBytes) + QStringLiteral(": ")
                     + StorageSentence(finding));
    }
    return lines;
}

QStringList PurgeTargetNotes(const QString &folder, const QString &filespec, bool subdirectories,
                             const StorageFacts &facts)
{
    // One file named, no subfolders: the file's own flags count (a No_COW
    // file in a copy-on-write folder, or the reverse).
    const bool oneFile = !subdirectories && !IsMultipleFiles(filespec) && !filespec.isEmpty();
    // The folder as the purge will hold it, so its volume is the one the
    // purge writes on whatever its name.
    const HeldFolder held = HeldFolder::Open(NameBytes(folder), FolderLink::Follow);
    if (held.IsHeld())
        return StorageSentences(AssessStorageAt(held.Descriptor(), oneFile ? NameBytes(filespec) : QByteArray(), facts));
    // Not there (yet), or not readable: its nearest existing part tells.
    QString path = folder;
    if (oneFile)
        path += (path.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + filespec;
    return StorageSentencesForPath(path, facts);
}
