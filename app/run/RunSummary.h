// The closing lines of a run, composed from its counters: the summary of a
// listing (with the purge-time estimate) and of a purge. Pure text work, so
// that every spacing and decimal can be tested without a window. Every line
// ends with CR LF.
#pragma once

#include <QLocale>
#include <QString>
#include <QtGlobal>

// A byte total in kilobytes with the locale's digit grouping: no decimals
// from 1,000 KB (1024000 bytes) on, the given number of decimals below.
// Computed in single precision, as the program always has, so totals beyond
// 16 MB may differ from exact division in the last digits.
QString KilobytesText(qint64 totalBytes, int decimalsBelowThousand, const QLocale &locale);

struct ListingTotals {
    qint64 fileCount = 0;
    qint64 totalBytes = 0;
    bool stopped = false;
};

// From "Number of files:" to the "Purge type: " line, then the estimate.
QString ListingSummary(const ListingTotals &totals, const QString &purgeTypeCaption,
                       int numOverwrites, const QString &folderLabel, const QLocale &locale);

// Seconds a purge of totalBytes would take at one second per overwrite per
// megabyte, or one minute on a floppy drive (folder label starting with A or
// B), rounded to the nearest second with halves to even.
qint64 EstimateSeconds(qint64 totalBytes, int numOverwrites, const QString &folderLabel);

// The estimate line, or an empty text when the purge would take less than
// 4 seconds. A stopped listing covers only what was listed, so its figure
// goes on a new line beginning "more than ".
QString EstimateLine(qint64 totalBytes, int numOverwrites, const QString &folderLabel, bool stopped);

struct PurgeTotals {
    qint64 fileCount = 0;
    qint64 numFilesPurged = 0;
    qint64 totalBytes = 0;          // of the purged files, taken before purging
    qint64 numFoldersRemoved = 0;
    bool doNotDeletePurgedFiles = false;
    bool stopped = false;
};

QString PurgeSummary(const PurgeTotals &totals, const QLocale &locale);

// The closing line of a run that left folders out because they are other
// mounts or system file systems; each has its own line in the report.
QString FoldersLeftOutText(qint64 count, const QLocale &locale);
