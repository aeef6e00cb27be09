// The question a purge asks before anything is destroyed. Pure text: the
// caller counts the matching files of the folder (numFiles) and passes the
// folder as it shows it (ending with its separator).
#pragma once

#include <QString>
#include <QtGlobal>

// True when the file specification selects by pattern ('*' or '?').
bool IsMultipleFiles(const QString &filespec);

// numFiles is the count of matching files directly in the folder, -1 when the
// folder could not be read.
QString ComposePurgeConfirmation(const QString &folder, const QString &filespec,
                                 bool subdirectories, bool multipleFiles, qint64 numFiles);
