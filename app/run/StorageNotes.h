// What a purge tells of the storage under its files (StorageAssessment,
// StorageSentences), and where. Before anything is destroyed the
// confirmation window shows the sentences for the target: the file when one
// file is purged, else the folder. A tree may cross into other volumes, so
// during the walk the report gets, before a file's line, one line for each
// reason that holds for that file and has not yet been told for its volume
// in this run. No widget: the report window writes the lines; this decides
// which. The notes inform and never hold a purge back.
#pragma once

#include "platform/ExistingPath.h"
#include "platform/MountTable.h"
#include "platform/StorageAssessment.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class StorageNotes {
public:
    // One run's notes; the mount table is read once, at the first file.
    explicit StorageNotes(StorageFacts facts = StorageFacts());

    // Report lines (without line ends) to write before the line of the file
    // name in folder: "Note on <volume>: <sentence>".
    QStringList LinesBefore(const QString &folder, const QString &name);

private:
    StorageFacts facts_;
    bool tableRead_ = false;
    QList<MountEntry> table_;
    QString folder_;                          // the folder last asked about
    std::optional<ExistingPath> folderWhere_;
    qsizetype folderVolume_ = -1;             // its volume's index in table_
    QHash<QString, VolumeStorage> volumes_;   // by mount point and device
    QSet<QString> told_;                      // volume key and reason
};

// The paragraphs under the purge question, for the folder (ending with "/")
// and file specification of the purge.
QStringList PurgeTargetNotes(const QString &folder, const QString &filespec, bool subdirectories,
                             const StorageFacts &facts);
