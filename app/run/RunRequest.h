// One list or purge run, as its host asks for it: where to start, which
// files, and what to do with each. The run takes it by value when it starts,
// so nothing a window or a terminal changes while the run walks reaches it.
#pragma once

#include "platform/StorageAssessment.h"
#include "run/FilesInFlight.h"
#include "run/PurgeOptions.h"

#include <QByteArray>
#include <QList>
#include <QString>

class RunSetup;

enum class RunKind { List, Purge };

// One of several targets of a run: a folder with the files its file
// specification takes, or exactly the files named in fileNames (several
// files chosen one by one: no pattern could take them and nothing else).
struct RunTargetItem {
    QString strDirpath;              // ending with "/"
    QString strFilespec;
    QList<QByteArray> fileNames;     // the names' bytes; not empty: these files, whatever the file specification
};

struct RunRequest {
    RunKind kind = RunKind::List;
    QString strDirpath;              // the start folder; a trailing "/" is added when missing
    QString strFilespec;
    // Several targets (several paths on the command line, several files from
    // a file manager), walked one after another under one report and one
    // summary, each as strDirpath and strFilespec would be. Empty: the one
    // target above.
    QList<RunTargetItem> targets;
    bool blnSubdirectories = false;
    bool blnConfirmFiles = false;    // a purge asks before each file
    int intPurgeType = 0;            // 0, 1 or 2, handed to the engine unchanged
    int intNumberOfPasses = 1;       // 1..9
    int intNumOverwrites = 1;        // passes x 1, 4 or 6: the listing's estimate
    QString strPurgeTypeCaption;     // the listing's "Purge type: " line
    PurgeOptions options;            // read by a purge only
    // Subfolders on other mounts are entered (the command line's choice;
    // the window never asks for it).
    bool blnCrossMounts = false;
    int intFilesInFlight = kFilesInFlight;   // 1: one file after another
    // Where a purge reads what it tells of the storage under its files: the
    // running system's facts, or none (tests whose reports must read the
    // same on every machine).
    StorageFacts storageFacts;
    // A purge on a copy-on-write volume tells how filling its free space
    // reaches the old contents; not when its host fills it right after (or
    // the purge is of the fill's own dummy file).
    bool blnTellOfFill = true;
};

// A request from the main window's setup (or a test's stand-in for it) as it
// is at the moment the run starts.
RunRequest RequestFromSetup(RunKind kind, const RunSetup &setup, const QString &folder, const QString &filespec,
                            const PurgeOptions &options = {});
