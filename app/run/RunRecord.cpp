/*
 * Gathers the facts of one purge in a RunRecordData while the run goes on. Begin clears the record
 * and copies the request, AddFile puts a file in its place by sequence and finds its volume
 * through VolumeIndex, and End adds the result and the engine's details. The mount table is read
 * on demand and kept between files. Volumes are appended and not moved until the next Begin, so
 * the index stored for a file stays valid. SetTrim changes volumes already recorded, so it has to
 * come after the files that lie on them.
 */
#include "run/RunRecord.h"

#include "platform/MountOfDescriptor.h"
#include "platform/NameBytes.h"
#include "platform/StorageSentences.h"
#include "run/PurgeEngine.h"

#include <QSysInfo>

#include <algorithm>
#include <pwd.h>
#include <unistd.h>

namespace {

QString UserName(uid_t uid)
{
    // getpwuid_r: the record may be made on any thread.
    struct passwd entry;
    struct passwd *found = nullptr;
    QByteArray buffer(16384, Qt::Uninitialized);
    // A return of 0 with found left null means that there is no such user, so both are tested. An
    // unknown uid gives an empty name.
    if (::getpwuid_r(uid, &entry, buffer.data(), size_t(buffer.size()), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QString();
}

} // namespace

QString PurgeTypeWords(int purgeType)
{
    switch (purgeType) {
    case 0: return QStringLiteral("Random bytes");
    case 1: return QStringLiteral("Alternate bit patterns");
    default: return QStringLiteral("Alternate bit patterns plus random bytes");
    }
}

RunRecord::RunRecord(StorageFacts facts)
    : facts_(std::move(facts))
{
}

void RunRecord::Begin(const RunRequest &request, const QDateTime &start)
{
    // Clears what an earlier run left, the mount table too, so that one object can record several
    // runs in turn; facts_ stays.
    begun_ = true;
    tableRead_ = false;
    table_.clear();
    data_ = RunRecordData();
    data_.version = QStringLiteral(QUILLON_VERSION);
    data_.start = start;
    data_.hostName = QSysInfo::machineHostName();
    // The effective user, whose rights the purge has: under sudo that is uid 0, while login below
    // can still name the person.
    data_.uid = qint64(::geteuid());
    data_.user = UserName(::geteuid());
    char login[256];
    if (::getlogin_r(login, sizeof login) == 0)
        data_.login = QString::fromLocal8Bit(login);

    RecordedMethod &method = data_.method;
    method.purgeType = request.intPurgeType;
    method.purgeTypeWords = PurgeTypeWords(request.intPurgeType);
    method.caption = request.strPurgeTypeCaption;
    method.passes = request.intNumberOfPasses;
    method.overwrites = request.intNumOverwrites;
    method.slack = request.options.blnPurgeSlack;
    method.verification = request.options.blnVerifyLastPass;
    // The request holds the negative, the record the positive: blnDoNotDeletePurgedFiles true
    // becomes deleteFiles false.
    method.deleteFiles = !request.options.blnDoNotDeletePurgedFiles;
    method.readOnlyAllowed = request.options.blnOKToPurgeReadOnlyFiles;
    method.deleteEmptyFolders = request.options.blnDeleteEmptyFolders;

    data_.startFolder = NameBytes(request.strDirpath);
    if (!data_.startFolder.endsWith('/'))
        data_.startFolder += '/';
    data_.filespec = request.strFilespec;
    data_.subfolders = request.blnSubdirectories;
}

void RunRecord::AddFile(const RecordedFile &file)
{
    // Files in flight finish out of walk order; most come in order.
    auto at = std::upper_bound(data_.files.begin(), data_.files.end(), file.sequence,
                               [](qint64 sequence, const RecordedFile &f) { return sequence < f.sequence; });
    // With 1, 2 and 4 recorded, 3 finds the entry of 4 and goes in at index 2. The position is
    // kept as an index because the insert invalidates the iterator.
    const qsizetype index = at - data_.files.begin();
    data_.files.insert(index, file);
    // Same index as in files: the two lists run in parallel and must grow together.
    data_.volumeOfFile.insert(index, VolumeIndex(file));
}

void RunRecord::End(const RunResult &result, const QDateTime &end)
{
    data_.result = result;
    data_.end = end;
    data_.ended = true;
    data_.engineVersion = EngineVersionText();
    data_.engineLibrary = LoadedEngineLibraryPath();
    if (data_.engineLibrary.isEmpty())
        data_.engineLibrary = EngineLibraryPath();
}

void RunRecord::SetTrim(quint64 mountId, const RecordedTrim &trim)
{
    for (RecordedVolume &volume : data_.volumes) {
        if (volume.mountId == mountId)
            volume.trim = trim;
    }
}

int RunRecord::VolumeIndex(const RecordedFile &file)
{
    if (file.mountId == 0 && file.device == 0)
        return -1;
    // A known mount id that is already recorded needs no table lookup. A file with a device alone
    // goes on to the table.
    for (qsizetype i = 0; i < data_.volumes.size(); ++i) {
        if (file.mountId != 0 && data_.volumes[i].mountId == file.mountId)
            return int(i);
    }
    if (facts_.procRoot.isEmpty())
        return -1;
    DescriptorPlace place;
    if (file.mountId != 0)
        place.mountId = file.mountId;
    place.device = file.device;
    place.path = file.path;
    const MountEntry *volume = nullptr;
    if (tableRead_)
        volume = MountOfPlace(table_, place);
    if (!volume) {
        // Read at the first file, and again for a mount newer than the table.
        tableRead_ = true;
        if (std::optional<QList<MountEntry>> table = ReadMountTable(nullptr, facts_.procRoot))
            table_ = *table;
        volume = MountOfPlace(table_, place);
    }
    if (!volume)
        return -1;
    // The lookup may lead to a volume that is already recorded, as for a second file known by its
    // device alone; adding it again would list it twice.
    for (qsizetype i = 0; i < data_.volumes.size(); ++i) {
        if (data_.volumes[i].mountId == volume->mountId)
            return int(i);
    }
    RecordedVolume recorded;
    recorded.mountId = volume->mountId;
    recorded.mountPoint = volume->mountPointBytes;
    recorded.fsType = volume->fsType;
    recorded.devices = DescribeVolumeDevices(table_, *volume, facts_);
    // The volume's own notes; a file's flags may add or take one away, and
    // the report tells those by the file.
    recorded.notes = StorageSentences(FindingsWithFlags(AssessVolume(table_, *volume, facts_),
                                                        []() -> std::optional<quint32> { return std::nullopt; }));
    data_.volumes.append(recorded);
    return int(data_.volumes.size() - 1);
}
