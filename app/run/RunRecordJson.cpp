/*
 * Turns a RunRecordData into JSON and writes it to disk. RunRecordToJson builds the whole tree
 * from small helpers, one for the method, one for a volume and one for a file; RunRecordJsonText
 * renders it, and WriteRunRecordJson saves that text. Facts that are not known become null instead
 * of an empty text or a negative number. Paths go through PutPath, and RecordPathBytes is its
 * reverse for readers. A file names its volume by position, so the volumes array must keep the
 * record's order.
 */
#include "run/RunRecordJson.h"

#include "platform/NameBytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// Stateless makes a sequence cut off at the end count as an error instead of waiting for more
// bytes. The comparison also catches bytes that decode without an error but would not come back
// the same, such as a leading byte order mark that the decoder drops.
bool IsUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError() && text.toUtf8() == bytes;
}

// Adds one member or two to object, so a caller needs an object to put a path in, even inside an
// array. RecordPathBytes relies on the same suffix: for the key "path" the exact bytes are in
// "path_bytes_base64".
void PutPath(QJsonObject &object, const QString &key, const QByteArray &bytes)
{
    if (IsUtf8(bytes)) {
        object.insert(key, QString::fromUtf8(bytes));
    } else {
        object.insert(key, ShownName(bytes));
        object.insert(key + QStringLiteral("_bytes_base64"), QString::fromLatin1(bytes.toBase64()));
    }
}

// Null tells a reader that the fact is not known, which an empty string would leave open.
QJsonValue TextOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

template <typename T>
QJsonValue OrNull(const std::optional<T> &value)
{
    // Tests whether there is a value, not what it is: a rotational of false is written as false
    // and an engine code of 0 as 0.
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QString OutcomeWord(RecordedOutcome outcome)
{
    switch (outcome) {
    case RecordedOutcome::Purged: return QStringLiteral("purged");
    case RecordedOutcome::OverwrittenKept: return QStringLiteral("overwritten, kept");
    case RecordedOutcome::NotPurged: break;
    }
    // Reached by NotPurged and by a value outside the enum, so that an outcome this code does not
    // know is not reported as a purge. The switch has no default, which lets the compiler warn
    // about a new enumerator.
    return QStringLiteral("not purged");
}

QString VerificationWord(RecordedVerification verification)
{
    switch (verification) {
    case RecordedVerification::Verified: return QStringLiteral("verified");
    case RecordedVerification::Differs: return QStringLiteral("differs");
    case RecordedVerification::Unreadable: return QStringLiteral("unreadable");
    case RecordedVerification::NotDone: break;
    }
    // As with the outcome, an unknown value falls back to the word that claims least.
    return QStringLiteral("not done");
}

QJsonValue SharingValue(RecordedSharing sharing)
{
    switch (sharing) {
    case RecordedSharing::Shared: return true;
    case RecordedSharing::NotShared: return false;
    case RecordedSharing::Unknown: break;
    }
    // Null when it is not known whether blocks are shared; false would claim that it was checked.
    return QJsonValue(QJsonValue::Null);
}

QJsonObject MethodObject(const RecordedMethod &method)
{
    QJsonObject object;
    // Held as 0..2 but written as the user's 1..3: a stored 1, alternate bit patterns, is written
    // as 2.
    object.insert(QStringLiteral("purge_type"), method.purgeType + 1);
    object.insert(QStringLiteral("purge_type_words"), method.purgeTypeWords);
    object.insert(QStringLiteral("description"), method.caption);
    object.insert(QStringLiteral("passes"), method.passes);
    object.insert(QStringLiteral("overwrites"), method.overwrites);
    object.insert(QStringLiteral("slack"), method.slack);
    object.insert(QStringLiteral("verification"), method.verification);
    object.insert(QStringLiteral("delete_files"), method.deleteFiles);
    object.insert(QStringLiteral("read_only_allowed"), method.readOnlyAllowed);
    object.insert(QStringLiteral("delete_empty_folders"), method.deleteEmptyFolders);
    // The same for all purge types and not taken from the method; the schema holds it as a
    // constant.
    object.insert(QStringLiteral("class"), QStringLiteral("Clear"));
    object.insert(QStringLiteral("class_meaning"), QStringLiteral("overwrite of the file's logical blocks"));
    return object;
}

QString MediumKind(MediumBeneath::Kind kind)
{
    switch (kind) {
    case MediumBeneath::Disk: return QStringLiteral("disk");
    case MediumBeneath::RamDisk: return QStringLiteral("ram disk");
    case MediumBeneath::NetworkDisk: return QStringLiteral("network disk");
    case MediumBeneath::Unknown: break;
    }
    return QStringLiteral("unknown");
}

QJsonObject VolumeObject(const RecordedVolume &volume)
{
    QJsonObject object;
    PutPath(object, QStringLiteral("mount_point"), volume.mountPoint);
    object.insert(QStringLiteral("file_system"), volume.fsType);
    object.insert(QStringLiteral("source"), volume.devices.source);
    object.insert(QStringLiteral("device"), TextOrNull(volume.devices.deviceName));
    QJsonObject discard;
    const std::optional<qint64> &max = volume.devices.discardMaxBytes;
    // Three answers: no value gives null, 0 gives false, and a limit such as 4096 gives true. The
    // limit itself follows in max_bytes.
    discard.insert(QStringLiteral("supported"), max ? QJsonValue(*max > 0) : QJsonValue(QJsonValue::Null));
    discard.insert(QStringLiteral("max_bytes"), OrNull(max));
    object.insert(QStringLiteral("discard"), discard);

    QJsonArray media;
    for (const MediumBeneath &medium : volume.devices.media) {
        QJsonObject m;
        m.insert(QStringLiteral("kind"), MediumKind(medium.kind));
        m.insert(QStringLiteral("name"), TextOrNull(medium.disk.name));
        m.insert(QStringLiteral("device_path"), TextOrNull(medium.disk.devicePath));
        m.insert(QStringLiteral("model"), TextOrNull(medium.disk.model));
        m.insert(QStringLiteral("serial"), TextOrNull(medium.disk.serial));
        m.insert(QStringLiteral("rotational"), OrNull(medium.disk.rotational));
        // An array of objects, not of strings, because a path that is not UTF-8 needs a second
        // member for its bytes.
        QJsonArray through;
        for (const QByteArray &file : medium.throughBackingFiles) {
            QJsonObject backing;
            PutPath(backing, QStringLiteral("path"), file);
            through.append(backing);
        }
        m.insert(QStringLiteral("through_backing_files"), through);
        media.append(m);
    }
    object.insert(QStringLiteral("media"), media);
    object.insert(QStringLiteral("notes"), QJsonArray::fromStringList(volume.notes));

    QJsonObject trim;
    const RecordedTrim &t = volume.trim;
    // States other than Done and Failed read "not done", which is also what a volume gets when
    // SetTrim was not called for it.
    trim.insert(QStringLiteral("result"), t.state == RecordedTrim::Done     ? QStringLiteral("done")
                                          : t.state == RecordedTrim::Failed ? QStringLiteral("failed")
                                                                            : QStringLiteral("not done"));
    // A byte count is given for a finished trim alone; after a failure the number is left out as
    // null.
    trim.insert(QStringLiteral("bytes"), t.state == RecordedTrim::Done ? QJsonValue(t.bytes)
                                                                       : QJsonValue(QJsonValue::Null));
    // A finished trim has no reason. Otherwise the recorded one is written, or null if it is
    // empty.
    trim.insert(QStringLiteral("reason"), t.state == RecordedTrim::Done ? QJsonValue(QJsonValue::Null)
                                                                        : TextOrNull(t.reason));
    object.insert(QStringLiteral("trim"), trim);
    return object;
}

// volume is the position in the volumes array, counted from 0; a negative one means not known and
// becomes null.
QJsonObject FileObject(const RecordedFile &file, int volume)
{
    QJsonObject object;
    PutPath(object, QStringLiteral("path"), file.path);
    // A negative size stands for not known, while 0 is a real size and is written as 0.
    object.insert(QStringLiteral("size"), file.size >= 0 ? QJsonValue(file.size) : QJsonValue(QJsonValue::Null));
    object.insert(QStringLiteral("outcome"), OutcomeWord(file.outcome));
    object.insert(QStringLiteral("passes_done"),
                  file.passesDone >= 0 ? QJsonValue(file.passesDone) : QJsonValue(QJsonValue::Null));
    object.insert(QStringLiteral("verification"), VerificationWord(file.verification));
    object.insert(QStringLiteral("shared_blocks"), SharingValue(file.sharing));
    // A reason belongs to a file that was not purged. For the other outcomes it is null even if
    // file.reason holds text.
    object.insert(QStringLiteral("reason"), file.outcome == RecordedOutcome::NotPurged ? TextOrNull(file.reason)
                                                                                     : QJsonValue(QJsonValue::Null));
    object.insert(QStringLiteral("engine_code"), OrNull(file.engineCode));
    object.insert(QStringLiteral("volume"), volume >= 0 ? QJsonValue(volume) : QJsonValue(QJsonValue::Null));
    return object;
}

} // namespace

QString RecordTime(const QDateTime &time)
{
    // An invalid time gives an empty text, which is not in the form that the schema asks for.
    if (!time.isValid())
        return QString();
    const int offset = time.offsetFromUtc();
    // The sign is taken off before dividing and put back in front of the hours, so it appears
    // once. An offset of -12600 seconds gives 210 minutes, then 3 and 30, written "-03:30".
    const int minutes = qAbs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// QJsonObject keeps its members sorted by key, so the order of the inserts here does not set the
// order in the text. The arrays do keep theirs.
QJsonObject RunRecordToJson(const RunRecordData &record)
{
    QJsonObject root;
    root.insert(QStringLiteral("format"), QStringLiteral("quillon-run-record"));
    root.insert(QStringLiteral("format_version"), kRunRecordFormatVersion);

    QJsonObject tool;
    tool.insert(QStringLiteral("name"), record.tool);
    tool.insert(QStringLiteral("version"), record.version);
    tool.insert(QStringLiteral("engine_version"), TextOrNull(record.engineVersion));
    tool.insert(QStringLiteral("engine_library"), TextOrNull(record.engineLibrary));
    root.insert(QStringLiteral("tool"), tool);

    root.insert(QStringLiteral("start"), RecordTime(record.start));
    // Null until End was called, so a record written before that shows that the run had not ended.
    root.insert(QStringLiteral("end"), record.ended ? QJsonValue(RecordTime(record.end)) : QJsonValue(QJsonValue::Null));
    root.insert(QStringLiteral("host"), record.hostName);
    QJsonObject user;
    user.insert(QStringLiteral("name"), TextOrNull(record.user));
    user.insert(QStringLiteral("uid"), record.uid);
    user.insert(QStringLiteral("login"), TextOrNull(record.login));
    root.insert(QStringLiteral("user"), user);
    root.insert(QStringLiteral("method"), MethodObject(record.method));

    QJsonObject target;
    PutPath(target, QStringLiteral("folder"), record.startFolder);
    target.insert(QStringLiteral("file_specification"), record.filespec);
    target.insert(QStringLiteral("subfolders"), record.subfolders);
    root.insert(QStringLiteral("target"), target);

    // Counted from the recorded files, while the other counters except files_met come from the
    // run's result. Files overwritten and kept do not count as not purged.
    qint64 notPurged = 0;
    for (const RecordedFile &file : record.files)
        notPurged += file.outcome == RecordedOutcome::NotPurged ? 1 : 0;
    const RunResult &r = record.result;
    QJsonObject summary;
    summary.insert(QStringLiteral("files_met"), qint64(record.files.size()));
    summary.insert(QStringLiteral("files_purged"), r.intNumFilesPurged);
    summary.insert(QStringLiteral("files_not_purged"), notPurged);
    summary.insert(QStringLiteral("bytes_purged"), r.lngTotalBytes);
    summary.insert(QStringLiteral("folders_removed"), r.intNumFoldersRemoved);
    summary.insert(QStringLiteral("folders_not_read"), r.intFoldersNotRead);
    summary.insert(QStringLiteral("folders_left_out"), r.intFoldersLeftOut);
    summary.insert(QStringLiteral("stopped"), r.blnStopped);
    summary.insert(QStringLiteral("stopped_by_user"), r.blnStoppedByUser);
    root.insert(QStringLiteral("summary"), summary);

    QJsonArray volumes;
    for (const RecordedVolume &volume : record.volumes)
        volumes.append(VolumeObject(volume));
    root.insert(QStringLiteral("volumes"), volumes);

    QJsonArray files;
    // A file without an entry in volumeOfFile gets -1, which FileObject writes as null.
    for (qsizetype i = 0; i < record.files.size(); ++i)
        files.append(FileObject(record.files[i], record.volumeOfFile.value(i, -1)));
    root.insert(QStringLiteral("files"), files);
    return root;
}

QByteArray RunRecordJsonText(const RunRecordData &record)
{
    return QJsonDocument(RunRecordToJson(record)).toJson(QJsonDocument::Indented);
}

// The exact bytes win where they are present, since the text under key is then for reading and
// cannot be turned back. If neither member is there the result is empty.
QByteArray RecordPathBytes(const QJsonObject &object, const QString &key)
{
    const QJsonValue exact = object.value(key + QStringLiteral("_bytes_base64"));
    if (exact.isString())
        return QByteArray::fromBase64(exact.toString().toLatin1());
    return object.value(key).toString().toUtf8();
}

bool WriteRunRecordJson(const RunRecordData &record, const QString &path, QString *error)
{
    // QSaveFile writes to a temporary file and puts it in place of path at commit(). The returns
    // before that leave an existing record untouched. error must not be null, as the failure
    // branches write through it unchecked.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    const QByteArray bytes = RunRecordJsonText(record);
    // commit() does not notice a last flush that wrote only part of the
    // buffer (a full disk), so the flush is checked first.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        *error = file.errorString();
        // The error text is taken first, before the cancel can change the state of the file. After
        // cancelWriting() the temporary file is dropped and path stays as it was.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
