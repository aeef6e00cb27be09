// What the record's tests share: a scripted host that hands every finished
// file to a record, a file written with given bytes and mode, and the purge
// request whose record they look at (type 2, two passes, subfolders).
#pragma once

#include "run/RunRecord.h"
#include "run/RunRequest.h"
#include "run/testing/ScriptedRunHost.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

class RecordingHost : public ScriptedRunHost {
public:
    explicit RecordingHost(RunRecord &record) : record_(record) {}
    void FileRecorded(const RecordedFile &file) override { record_.AddFile(file); }

private:
    RunRecord &record_;
};

// Stops the test program when the file cannot be written: every later check
// would be about a tree that is not there.
void WriteFileWithMode(const QByteArray &path, const QByteArray &contents, mode_t mode = 0644);

RunRequest RecordedPurgeRequest(const QString &folder, bool keep);
