#include "run/PurgeOneFile.h"

#include "platform/FileSystemStat.h"
#include "platform/FolderEntries.h"
#include "platform/OpenRetrying.h"
#include "platform/SharedExtents.h"
#include "run/EngineResults.h"
#include "run/PurgeEngine.h"

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The name is not in its folder (and the folder is: a path through a held
// folder's descriptor always leads to it).
bool NameIsGone(const QByteArray &path)
{
    struct stat st;
    return ::fstatat(AT_FDCWD, path.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

void ForwardProgress(int64_t done, int64_t total, void *context)
{
    (*static_cast<const PurgeProgress *>(context))(done, total);
}

// A descriptor of the file itself (O_PATH: no read or write permission
// needed, and a link at the end of the path is the link, not its target).
// Whatever the rules below look at or change is this very file.
// The file is name in the folder of folderFd (AT_FDCWD: name is a path);
// through the held folder's descriptor it is the file its /proc path leads
// to, without the kernel's walk through /proc.
class FileHandle {
public:
    FileHandle(int folderFd, const QByteArray &name)
    {
        do {
            fd_ = ::openat(folderFd, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        } while (fd_ < 0 && errno == EINTR);
        error_ = fd_ < 0 ? errno : 0;
        if (fd_ >= 0 && ::fstat(fd_, &st_) != 0) {
            error_ = errno;
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FileHandle()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Error() const { return error_; }
    const struct stat &Stat() const { return st_; }

    // chmod through the descriptor's own entry in /proc: the kernel follows
    // it to this file, never to anything a name now leads to.
    bool AddOwnerWrite(int *error) const
    {
        const QByteArray self = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd_);
        if (::chmod(self.constData(), (st_.st_mode & 07777) | S_IWUSR) == 0)
            return true;
        *error = errno;
        return false;
    }

    // Asked before the passes: once overwritten, a reflinked file has
    // blocks of its own and the map no longer tells what stayed behind.
    // A file system that never shares blocks answers through this very
    // descriptor (fstatfs takes an O_PATH one), so most files are not
    // opened again. The map itself needs a readable descriptor.
    // nullopt when it cannot be told (the file cannot be read, the file
    // system does not answer).
    std::optional<bool> SharesBlocks() const
    {
        if (!FileSystemMayShareBlocks(fd_))
            return false;
        const int readable = OpenReadable();
        if (readable < 0)
            return std::nullopt;
        const std::optional<bool> shared = FileHasSharedExtents(readable);
        ::close(readable);
        return shared;
    }

    int ClusterSize() const
    {
        const std::optional<FileSystemStat> stat = StatFileSystemOf(fd_);
        if (!stat || stat->fragmentSize <= 0 || stat->fragmentSize > (qint64(1) << 30))
            return 512;
        return int(stat->fragmentSize);
    }

private:
    // Through the descriptor's own entry in /proc, never by name: a name
    // swapped since the check could lead to a device node, whose opening
    // alone can act on a device nobody chose.
    int OpenReadable() const
    {
        const QByteArray self = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd_);
        return OpenRetrying(AT_FDCWD, self.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }

    int fd_ = -1;
    int error_ = 0;
    struct stat st_ {};
};

} // namespace

PurgeOutcome PurgeOutcome::Of(Kind kind, const QString &detail)
{
    PurgeOutcome outcome;
    outcome.kind = kind;
    outcome.detail = detail;
    return outcome;
}

PurgeOutcome PurgeOutcome::FromEngine(int code, int systemError)
{
    PurgeOutcome outcome;
    outcome.kind = code >= EngineResult::Success ? Purged : EngineFailed;
    outcome.engineCode = code;
    outcome.systemError = code >= EngineResult::Success ? 0 : systemError;
    return outcome;
}

PurgeOutcome PurgeOutcome::WithOtherNames(quint64 otherNames)
{
    PurgeOutcome outcome = Of(HardLink);
    outcome.otherNames = otherNames;
    return outcome;
}

namespace {

// enginePath: the file's path for the engine; folderFd and name reach the
// same file for the checks.
PurgeOutcome PurgeReached(int folderFd, const QByteArray &name, const QByteArray &enginePath,
                          const PurgeJob &job, const PurgeProgress &progress)
{
    // Bound before anything is changed, so that a missing engine leaves the
    // file exactly as it was.
    QString engineFailure;
    if (!BindEngine(&engineFailure))
        return PurgeOutcome::Of(PurgeOutcome::EngineMissing, engineFailure);

    int clusterSize = 512;
    std::optional<bool> sharedBlocks;
    {
        const FileHandle file(folderFd, name);
        if (job.expected) {
            if (!file.IsOpen() && (file.Error() == ENOENT || file.Error() == ENOTDIR))
                return PurgeOutcome::Of(PurgeOutcome::Vanished);
            if (file.IsOpen()
                && (!S_ISREG(file.Stat().st_mode)
                    || !(FileIdentity{quint64(file.Stat().st_dev), quint64(file.Stat().st_ino)} == *job.expected)))
                return PurgeOutcome::Of(PurgeOutcome::Replaced);
        }
        // Only a regular file carries these rules; anything else goes to the
        // engine, which refuses it.
        if (file.IsOpen() && S_ISREG(file.Stat().st_mode)) {
            // Its contents are also the contents of its other names, which
            // may lie anywhere on the volume.
            if (file.Stat().st_nlink > 1)
                return PurgeOutcome::WithOtherNames(quint64(file.Stat().st_nlink) - 1);
            if ((file.Stat().st_mode & S_IWUSR) == 0) {
                if (!job.readOnlyAllowed)
                    return PurgeOutcome::Of(PurgeOutcome::ReadOnly);
                int error = 0;
                if (!file.AddOwnerWrite(&error))
                    return PurgeOutcome::Of(PurgeOutcome::FileMode, SystemErrorText(error));
            }
            if (job.purgeSlack)
                clusterSize = file.ClusterSize();
            sharedBlocks = file.SharesBlocks();
        }
    }

    qn_purge_report report {};
    report.size = sizeof report;
    report.verify = job.verifyLastPass ? 1 : 0;
    const int code = CallEngine(enginePath, job.purgeType, job.passes, job.deleteFile ? 1 : 0, job.purgeSlack ? 1 : 0,
                                job.purgeSlack ? clusterSize : -1, progress ? ForwardProgress : nullptr,
                                progress ? const_cast<PurgeProgress *>(&progress) : nullptr, &report);
    const int systemError = report.size >= offsetof(qn_purge_report, failed_step) ? report.system_error : 0;
    const int failedStep = report.size >= offsetof(qn_purge_report, changed) ? report.failed_step : QN_STEP_NONE;
    // Another program (another purge of the same tree) removed the file
    // after the checks above and before the engine opened it: it is gone,
    // which is no failure to purge it.
    if ((code == EngineResult::DeleteNotFound || code == EngineResult::OpenFailed) && failedStep == QN_STEP_OPEN
        && systemError == ENOENT && NameIsGone(enginePath)) {
        PurgeOutcome gone = PurgeOutcome::Of(PurgeOutcome::Vanished);
        gone.engineCode = code;
        return gone;
    }
    PurgeOutcome outcome = PurgeOutcome::FromEngine(code, systemError);
    outcome.sharedBlocks = sharedBlocks;
    if (report.size >= offsetof(qn_purge_report, verify_result) + sizeof report.verify_result && report.verify)
        outcome.readBack = report.verify_result;
    return outcome;
}

} // namespace

PurgeOutcome PurgeOneFile(const PurgeJob &job, const PurgeProgress &progress)
{
    return PurgeReached(AT_FDCWD, job.path, job.path, job, progress);
}

PurgeOutcome PurgeOneFileIn(const HeldFolder &folder, const PurgeJob &job, const PurgeProgress &progress)
{
    return PurgeReached(folder.Descriptor(), job.path, folder.PathOf(job.path), job, progress);
}

namespace {

// The wording of an engine's failure code without its full stop, so that
// the system's reason, if any, keeps the line one sentence; or the whole
// wording, full stop included, for the codes that never take a reason.
QString EngineFailureText(int code, int systemError)
{
    QString text;
    switch (code) {
    case EngineResult::OpenFailed:
        text = QStringLiteral(": unable to open file for writing");
        break;
    case EngineResult::WriteFailed:
        text = QStringLiteral(": error when writing to file");
        break;
    case EngineResult::FlushFailed:
        text = QStringLiteral(": error when flushing file");
        break;
    case EngineResult::BadPurgeType:
        return QStringLiteral(": invalid purge type.");
    case EngineResult::ChangedDuringPurge:
        return QStringLiteral(": changed by another program while it was purged, not deleted.");
    case EngineResult::NotVerified:
        if (systemError != 0)
            return QStringLiteral(": the overwrite could not be verified (") + SystemErrorText(systemError)
                + QStringLiteral("), not deleted.");
        return QStringLiteral(": the overwrite could not be verified, not deleted.");
    default:
        text = QStringLiteral(" NOT purged");
        break;
    }
    if (systemError != 0)
        text += QStringLiteral(": ") + SystemErrorText(systemError);
    return text + QLatin1Char('.');
}

} // namespace

QString PurgeOutcomeText(const PurgeOutcome &outcome)
{
    switch (outcome.kind) {
    case PurgeOutcome::Purged:
        return QStringLiteral(" purged.");
    case PurgeOutcome::EngineFailed:
        return EngineFailureText(outcome.engineCode.value_or(0), outcome.systemError);
    case PurgeOutcome::ReadOnly:
        return QStringLiteral(": file is read-only, not purged.\r\n"
                              "(Perhaps file is in use by another program.)");
    case PurgeOutcome::ReadOnlyNotAsked:
        return QStringLiteral(": file is read-only, not purged (question not asked).");
    case PurgeOutcome::FileMode:
        return QStringLiteral(": cannot be made writable (") + outcome.detail + QStringLiteral("), not purged.");
    case PurgeOutcome::HardLink:
        return HardLinkText(outcome.otherNames, QStringLiteral("not purged"));
    case PurgeOutcome::Replaced:
        return QStringLiteral(": no longer the file that was found, not purged.");
    case PurgeOutcome::Vanished:
        return QStringLiteral(": gone before it could be purged.");
    case PurgeOutcome::Unreachable:
        return QStringLiteral(": cannot be reached (") + outcome.detail + QStringLiteral("), not purged.");
    case PurgeOutcome::NotRegular:
        return QStringLiteral(": no longer a regular file, not purged.");
    case PurgeOutcome::MountPoint:
        return QStringLiteral(": a mount point, not purged.");
    case PurgeOutcome::SizeUnreadable:
        return QStringLiteral(": size cannot be read (") + outcome.detail + QStringLiteral("), not purged.");
    case PurgeOutcome::EngineMissing:   // the run ends with a message of its own
    case PurgeOutcome::Declined:
        break;
    }
    return QStringLiteral(" NOT purged.");
}

QString SharedBlocksText()
{
    return QStringLiteral(" Its contents also lie in another file or a snapshot (shared blocks), and stay there.");
}

QString HardLinkText(quint64 otherNames, const QString &done)
{
    return QStringLiteral(": has %1 other name%2 (hard link%2), ")
               .arg(otherNames)
               .arg(otherNames == 1 ? QString() : QStringLiteral("s"))
        + done + QLatin1Char('.');
}
