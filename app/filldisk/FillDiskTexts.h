// The words of Fill disk: its questions, messages, the progress window's
// label and progress line. Kept apart from the windows so that every text
// can be checked in a table, free space and paths included.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

struct DummyFolderChoice;
struct EarlierDummyFile;

inline constexpr qint64 MinFillSpace = 1024;            // below this nothing is written
inline constexpr qint64 EstimateFillSpace = 50000000;   // from here the confirmation estimates the time

QString FillDiskTitle();
QString FillDiskQuestion();
QString DriveTypeWarning(const QString &drive);
QString NoFreeSpaceMessage(const QString &drive);
QString TooLittleSpaceMessage(const QString &drive);
// Neither the volume's own folder nor the home folder may take the file.
QString NoDummyFolderMessage(const QString &drive, const DummyFolderChoice &choice);

// The confirmation. notes are sentences about what the fill cannot reach on
// this volume; each becomes a line before "This operation cannot be
// interrupted.".
QString FillConfirmation(const QString &drive, qint64 freeBytes, const QStringList &notes = {});

// Dummy files that earlier fills left where this fill writes: each by its
// path and size, and that purging them gives their space back.
QString EarlierDummyFilesMessage(const QString &drive, const QList<EarlierDummyFile> &files);

QString FillLabel(const QString &dummyPath, const QString &drive);
// "To purge the whole disk specify the folder as <drive>/, ..."
QString FillClosingMessage(const QString &drive);
// "Error: " and the system's description of error.
QString FillErrorMessage(int error);

// Under the progress bar: how much of the free space the fill has taken
// ("... of ... bytes written"), and the time left when it can be told
// (secondsLeft >= 0).
QString FillProgressLine(qint64 taken, qint64 freeBytes, qint64 secondsLeft, bool flushing);
