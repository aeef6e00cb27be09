// A setup for run tests: plain fields in place of the main window and the
// type-of-purge dialog, and a record of what the run told the main window.
#pragma once

#include "run/RunSetup.h"

#include <QList>

class FakeRunSetup : public RunSetup {
public:
    bool subdirectories = false;
    bool confirmFiles = false;
    int purgeType = 0;
    int numberOfPasses = 1;
    int numOverwrites = 1;
    QString purgeTypeCaption = QStringLiteral("Random bytes, 1 time (= 1 overwrite)");

    // Tells nothing of the storage, so that reports read the same on every
    // machine; tests of the storage notes set the running system's facts.
    StorageFacts storageFacts = StorageFacts::None();

    QList<qint64> numFilesSet;   // every intNumFiles the walks stored

    bool Subdirectories() const override { return subdirectories; }
    bool ConfirmFiles() const override { return confirmFiles; }
    int PurgeType() const override { return purgeType; }
    int NumberOfPasses() const override { return numberOfPasses; }
    int NumOverwrites() const override { return numOverwrites; }
    QString PurgeTypeCaption() const override { return purgeTypeCaption; }
    void SetNumFiles(qint64 count) override { numFilesSet.append(count); }
    StorageFacts Storage() const override { return storageFacts; }
};
