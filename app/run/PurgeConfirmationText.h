// The question a purge asks before anything is destroyed. Pure text: the
// caller counts the matching files of the folder (numFiles) and passes the
// folder as it shows it (ending with its separator).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// True when the file specification selects by pattern ('*' or '?').
bool IsMultipleFiles(const QString &filespec);

// numFiles is the count of matching files directly in the folder, -1 when the
// folder could not be read.
QString ComposePurgeConfirmation(const QString &folder, const QString &filespec,
                                 bool subdirectories, bool multipleFiles, qint64 numFiles);

// One of several targets, as the question names it: the folder as shown
// (ending with its separator), its file specification, or the files named
// one by one, and the count of matching files directly in the folder (-1:
// it could not be read).
struct ConfirmedTarget {
    QString folder;
    QString filespec;
    QStringList names;      // shown; not empty: these files, and the file specification is not used
    qint64 numFiles = 0;
};

// The question before a purge of several targets: one line for each file
// named and each folder, with its count; after maxLines lines (none: -1)
// only how many more there are.
QString ComposeSeveralTargetsConfirmation(const QList<ConfirmedTarget> &targets, bool subdirectories,
                                          qsizetype maxLines = -1);
