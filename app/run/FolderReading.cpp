/*
 * Splits a held folder's entries into files and subfolders, and examines single files by name
 * later. ReadFolder gives complete, sorted lists or an error, never a part. SizeOfFile asks for
 * the entry's state afresh, so its answer can differ from the reading; it rules out gone,
 * irregular and mounted files before it fills in a size.
 */
#include "run/FolderReading.h"

#include <algorithm>

FolderReading ReadFolder(const HeldFolder &folder)
{
    FolderReading reading;
    if (!folder.IsHeld()) {
        reading.error = FolderFailureText(folder.Failure());
        return reading;
    }
    FolderFailure failure;
    const bool read = folder.ForEachEntry(
        [&](const QByteArray &name, EntryKind kind, const FileIdentity &identity) {
            if (kind == EntryKind::File)
                reading.files.append(name);
            else if (kind == EntryKind::Folder)
                reading.subfolders.append({name, identity});
        },
        &failure);
    // Entries may have been collected before the failure; they are dropped so that a partial list
    // cannot pass for the whole folder.
    if (!read) {
        reading.files.clear();
        reading.subfolders.clear();
        reading.error = FolderFailureText(failure);
        return reading;
    }
    // Byte by byte, the same in every locale: what "LC_ALL=C ls" shows.
    std::sort(reading.files.begin(), reading.files.end());
    std::sort(reading.subfolders.begin(), reading.subfolders.end(),
              [](const SubfolderEntry &a, const SubfolderEntry &b) { return a.name < b.name; });
    reading.ok = true;
    return reading;
}

QString FolderFailureText(const FolderFailure &failure)
{
    // This kind is told by its own words; the others are described from their system error number.
    if (failure.kind == FolderFailure::Replaced)
        return QStringLiteral("replaced since it was found");
    return SystemErrorText(failure.error);
}

FileSize SizeOfFile(const HeldFolder &folder, const QByteArray &name)
{
    FileSize size;
    const EntryStat stat = folder.StatEntry(name);
    switch (stat.outcome) {
    case EntryStat::Vanished:
        size.outcome = FileSize::Vanished;
        return size;
    case EntryStat::Failed:
        size.outcome = FileSize::Failed;
        size.error = SystemErrorText(stat.error);
        return size;
    case EntryStat::Ok:
        break;
    }
    if (stat.kind != EntryKind::File) {
        size.outcome = FileSize::NotRegular;
        return size;
    }
    // A file bound from elsewhere on the same file system has the folder's device number, so mount
    // ids are compared when both are known (not 0). Device numbers decide only when an id is
    // missing.
    const bool otherMount = stat.mountId != 0 && folder.MountId() != 0 ? stat.mountId != folder.MountId()
                                                                      : stat.identity.device
                                                                            != folder.Identity().device;
    if (stat.mountRoot || otherMount) {
        size.outcome = FileSize::MountPoint;
        return size;
    }
    size.outcome = FileSize::Ok;
    size.bytes = stat.size;
    size.links = stat.links;
    size.identity = stat.identity;
    return size;
}
