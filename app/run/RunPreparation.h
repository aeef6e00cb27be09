// What both hosts of a run do between the user's choice and the run itself,
// written once with no widget: the count of each target, the text for a
// target with nothing to work on, and for a purge the question, the notes on
// what overwriting cannot reach under its targets and the captions of the
// options chosen. The main window tells these in message boxes and its
// confirmation window, the terminal in lines; the words and the rules are
// the same for both.
//
// Data flow: the host's setup -> RequestFromSetup -> CountTarget for each
// target (the host tells a failure and, through NoFilesText, a target
// without work) -> PurgeQuestion, PurgeNotes, ChosenOptionCaptions -> the
// host asks -> Run.
#pragma once

#include "run/RunRequest.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

struct TargetCount {
    // Matching files directly in the folder, or the named files there; -1
    // when the folder cannot be read.
    qint64 numFiles = 0;
    QString error;           // why the folder cannot be read, as the system says it
    qint64 leftForDot = 0;   // passed over only for the dot in their names (a file specification's target)
};

TargetCount CountTarget(const RunTargetItem &target);

// The request's several targets, or its one.
QList<RunTargetItem> TargetsOf(const RunRequest &request);

// Without subfolders a run needs a matching file in the folder; a folder
// that cannot be read (-1) still runs, and its report says why.
bool TargetHasWork(qint64 numFiles, bool subdirectories);

// "There are no files in <folder> matching <filespec>." or, for a file
// specification that names one file, "File <name> not found."; folder and
// filespec in the program's text for names, shown escaped as the report
// shows them, so that no control character acts on a terminal.
QString NoFilesText(const QString &folder, const QString &filespec);

// "File <name> not found." for a file named by its bytes.
QString FileNotFoundText(const QByteArray &name);

// The question before the request's purge. numFiles: the count of each of
// TargetsOf(request), in order. One target without named files is asked
// about as one folder or file; several targets, or files named one by one,
// as a list of at most maxLines lines (-1: no limit).
QString PurgeQuestion(const RunRequest &request, const QList<qint64> &numFiles, qsizetype maxLines = -1);

// The paragraphs under the question, for the storage of every target (of
// each named file) and the mounts a walk below it leaves out: each once, in
// the order of the targets.
QStringList PurgeNotes(const RunRequest &request);

// Whether the confirmation speaks of "these files" rather than "this file".
// numFiles: the files directly in the target folders (-1 counts as none).
bool PurgesSeveralFiles(bool subdirectories, qint64 numFiles);

// The options the purge confirmation window offers as check boxes.
enum class PurgeOptionBox { PurgeSlack, DoNotDeletePurgedFiles, OKToPurgeReadOnlyFiles, FolderNamesOnly,
                            DeleteEmptyFolders };
QString PurgeOptionCaption(PurgeOptionBox box);

// The captions of the options the request has chosen, the boxes' among
// them, in the order a list of them shows: what the window's boxes say, the
// last pass not read back, and the confirmation of each file.
QStringList ChosenOptionCaptions(const RunRequest &request);
