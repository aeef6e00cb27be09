// What the program tells the user about the storage under a path: one short
// sentence for each reason why overwriting in place may not reach the old
// contents (StorageAssessment finds the reasons). The sentences inform; no
// caller lets them stop a purge or a fill. They name no path, so each
// caller says which target or volume they are about.
#pragma once

#include "platform/StorageAssessment.h"

#include <QString>
#include <QStringList>

// The sentence of one finding.
QString StorageSentence(const StorageFinding &finding);

// The sentences of several, in their order.
QStringList StorageSentences(const QList<StorageFinding> &findings);

// The sentences for an absolute path (a file, a folder or a volume's mount
// point) on the running system; empty when there is nothing to tell or
// nothing can be told.
QStringList StorageSentencesForPath(const QString &path, const StorageFacts &facts = StorageFacts());
