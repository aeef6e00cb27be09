// The record of one purge: who ran it, where and when, the method and its
// class, every file the walk met with what was done to it, and the volumes
// those files lay on with the media beneath them. It is what a person who
// must show that data was destroyed keeps or prints (RunRecordJson writes
// it as JSON, RunRecordPdf as a printable page).
//
// Data flow: a host that keeps a record calls Begin before the run walks,
// forwards each RunHost::FileRecorded to AddFile, and calls End with the
// run's result. A file's volume is described when the first file on it
// comes in, while it is still mounted, from the mount table and sysfs
// under the request's StorageFacts. No widget.
#pragma once

#include "platform/StorageAssessment.h"
#include "platform/VolumeDevices.h"
#include "run/RecordedFile.h"
#include "run/Run.h"
#include "run/RunRequest.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

struct RecordedVolume {
    quint64 mountId = 0;
    QByteArray mountPoint;        // bytes, as mounted
    QString fsType;
    VolumeDevices devices;
    QStringList notes;            // what overwriting cannot reach there (StorageSentences)
    RecordedTrim trim;
};

struct RecordedMethod {
    int purgeType = 0;            // 0..2 (the user's types 1..3)
    QString purgeTypeWords;       // "Random bytes"
    QString caption;              // as the listing says it: "Random bytes, 1 time (= 1 overwrite)"
    int passes = 1;
    int overwrites = 1;
    bool slack = false;
    bool verification = false;    // the last pass read back from the device
    bool deleteFiles = true;
    bool readOnlyAllowed = false;
    bool deleteEmptyFolders = false;
};

struct RunRecordData {
    QString tool = QStringLiteral("Quillon");
    QString version;
    QString engineVersion;        // empty when the engine cannot tell
    QString engineLibrary;        // the file the engine was loaded from
    QDateTime start;
    QDateTime end;
    QString hostName;
    QString user;
    qint64 uid = -1;
    // Who logged in at the terminal the program runs from (getlogin): the
    // person behind sudo; empty without such a terminal.
    QString login;
    RecordedMethod method;
    QByteArray startFolder;       // bytes, ending with '/'
    QString filespec;
    bool subfolders = false;
    RunResult result;
    bool ended = false;
    QList<RecordedVolume> volumes;
    QList<RecordedFile> files;    // in the order the walk met them
    QList<int> volumeOfFile;      // index into volumes per file, -1 when not known
};

class RunRecord {
public:
    explicit RunRecord(StorageFacts facts = StorageFacts());

    // Before the run walks: its request and the time it starts.
    void Begin(const RunRequest &request, const QDateTime &start = QDateTime::currentDateTime());
    void AddFile(const RecordedFile &file);
    // After the run: its counters, the time it ended, and the engine it used.
    void End(const RunResult &result, const QDateTime &end = QDateTime::currentDateTime());

    // The trim of the volume of mountId, when the run has trimmed it; a
    // volume no file of the run lay on is not added.
    void SetTrim(quint64 mountId, const RecordedTrim &trim);

    bool IsEmpty() const { return !begun_; }
    // The data, files in walk order.
    const RunRecordData &Data() const { return data_; }

private:
    int VolumeIndex(const RecordedFile &file);

    StorageFacts facts_;
    bool begun_ = false;
    bool tableRead_ = false;
    QList<MountEntry> table_;
    RunRecordData data_;
};

// The record's words for a purge type (0..2).
QString PurgeTypeWords(int purgeType);
