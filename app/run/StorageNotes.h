// What a purge tells of the storage under its files (StorageAssessment,
// StorageSentences), and where. Before anything is destroyed the
// confirmation window shows the sentences for the target: the file when one
// file is purged, else the folder. A tree may cross into other volumes, so
// during the walk the report gets, before a file's line, one line for each
// reason that holds for that file and has not yet been told for its volume
// in this run. No widget: the report window writes the lines; this decides
// which. The notes inform and never hold a purge back.
//
// A file's volume is found from the folder the walk holds (its descriptor's
// mount, MountOfDescriptor), never from a path: a path turned into text and
// back misses a volume mounted at a folder whose name is not UTF-8, and a
// walk's paths may be longer than any path the kernel takes.
#pragma once

#include "platform/MountTable.h"
#include "platform/StorageAssessment.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class StorageNotes {
public:
    // One run's notes; the mount table is read once, at the first file,
    // and again when a folder lies on a mount it does not list.
    explicit StorageNotes(StorageFacts facts = StorageFacts());

    // Report lines (without line ends) to write before the line of the file
    // name in the folder held by folderFd: "Note on <volume>: <sentence>".
    QStringList LinesBefore(int folderFd, const QByteArray &name);

private:
    const MountEntry *VolumeOf(int folderFd);

    StorageFacts facts_;
    bool tableRead_ = false;
    QList<MountEntry> table_;
    QSet<quint64> rereadFor_;                 // mount ids the table was read again for
    QHash<quint64, VolumeStorage> volumes_;   // by mount id
    QSet<QString> told_;                      // mount id and reason
};

// A volume's mount point as report lines name it: control characters as
// the mount table writes them (\011), bytes that are not UTF-8 as \xE9.
QString ShownVolume(const QByteArray &mountPoint);

// The paragraphs under the purge question, for the folder (ending with "/")
// and file specification of the purge.
QStringList PurgeTargetNotes(const QString &folder, const QString &filespec, bool subdirectories,
                             const StorageFacts &facts);
