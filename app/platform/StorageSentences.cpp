/*
 * Puts the findings of the storage assessment into sentences for the user. The path form runs the
 * assessment and hands its findings to the list form, which calls the single-finding form once for
 * each, so the wording of a reason lives in one switch. Nothing is kept between calls.
 */
#include "platform/StorageSentences.h"

QString StorageSentence(const StorageFinding &finding)
{
    // There is no default label, so a compiler that checks switches over enums can point out a
    // reason added without a sentence.
    switch (finding.reason) {
    case StorageReason::Network:
        return QStringLiteral("The files lie on a network share (%1), and the server decides what it keeps "
                              "of their old contents, snapshots and backups included.")
            .arg(finding.detail);
    case StorageReason::RamSwap:
        return QStringLiteral("The files are kept in memory (%1), not on a disk, but swap is on, so their "
                              "pages may have been moved to swap, where overwriting does not reach them.")
            .arg(finding.detail);
    case StorageReason::CopyOnWrite:
        return QStringLiteral("The file system (%1) writes every change to new blocks, so the old contents "
                              "of a file stay on the disk until the file system reuses their space.")
            .arg(finding.detail);
    case StorageReason::DataJournal:
        return QStringLiteral("The file system also writes the contents of the files to its journal (%1), "
                              "where copies of the old contents may stay until later writes replace them.")
            .arg(finding.detail);
    case StorageReason::Flash:
        // The one sentence that leaves out finding.detail, so a Flash finding with an empty detail
        // gives the same text as a real one.
        return QStringLiteral("The files lie on flash storage (a solid-state drive or memory card), whose "
                              "controller may keep copies of overwritten blocks where no program can reach them.");
    }
    // Reached for a value outside the cases. The list form appends this empty text too, so its
    // result has as many entries as there were findings.
    return QString();
}

QStringList StorageSentences(const QList<StorageFinding> &findings)
{
    QStringList sentences;
    for (const StorageFinding &finding : findings)
        sentences.append(StorageSentence(finding));
    return sentences;
}

QStringList StorageSentencesForPath(const QString &path, const StorageFacts &facts)
{
    return StorageSentences(AssessStorageOfPath(path, facts));
}
