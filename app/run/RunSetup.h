// What the run starters read of the user's setup. The main window and the
// type-of-purge dialog hold the setup; "List files" and "Purge files" turn it
// into a run's request through this interface (RequestFromSetup), so the
// runs can be tested without a main window and the run library never
// includes the main window.
#pragma once

#include "platform/StorageAssessment.h"

#include <QString>
#include <QtGlobal>

class RunSetup {
public:
    virtual ~RunSetup() = default;

    virtual bool Subdirectories() const = 0;   // blnSubdirectories
    virtual bool ConfirmFiles() const = 0;     // blnConfirmFiles
    virtual int PurgeType() const = 0;         // 0, 1 or 2
    virtual int NumberOfPasses() const = 0;    // 1..9, of the selected type
    virtual int NumOverwrites() const = 0;     // passes x 1, 4 or 6
    virtual QString PurgeTypeCaption() const = 0;  // text of lblTypeOfPurge

    // The main window's intNumFiles: matching files of the folder a walk is
    // about to enter.
    virtual void SetNumFiles(qint64 count) = 0;

    // Where a purge reads what it tells of the storage under its files: the
    // running system, unless a host stands in facts of its own.
    virtual StorageFacts Storage() const { return StorageFacts(); }
};
