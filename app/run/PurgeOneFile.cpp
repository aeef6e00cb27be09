#include "run/PurgeOneFile.h"

#include "platform/FileSystemStat.h"
#include "platform/FolderEntries.h"
#include "platform/OpenRetrying.h"
#include "platform/SharedExtents.h"
#include "run/EngineResults.h"
#include "run/PurgeEngine.h"

#include <QFile>

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Fail(PurgeFailure *failure, PurgeFailure::Kind kind, const QString &text = QString())
{
    if (failure) {
        failure->kind = kind;
        failure->text = text;
        failure->otherNames = 0;
        failure->systemError = 0;
        failure->sharedBlocks.reset();
    }
}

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
        : folderFd_(folderFd),
          name_(name)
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
    // The map needs a readable descriptor; reopened through /proc it is
    // still this file. A file that cannot be read, or a file system without
    // the map, tells nothing.
    // nullopt when it cannot be told (the file cannot be read, the file
    // system does not answer).
    std::optional<bool> SharesBlocks() const
    {
        const int readable = OpenReadable();
        if (readable < 0)
            return std::nullopt;
        const std::optional<bool> shared =
            FileSystemMayShareBlocks(readable) ? FileHasSharedExtents(readable) : std::optional<bool>(false);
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
    // Through the folder when the name there still leads to this file (the
    // cheap way), else through /proc.
    int OpenReadable() const
    {
        constexpr int flags = O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
        if (folderFd_ != AT_FDCWD) {
            const int byName = OpenRetrying(folderFd_, name_.constData(), flags | O_NOFOLLOW);
            struct stat st;
            if (byName >= 0 && ::fstat(byName, &st) == 0 && st.st_dev == st_.st_dev && st.st_ino == st_.st_ino)
                return byName;
            if (byName >= 0)
                ::close(byName);
        }
        const QByteArray self = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd_);
        return OpenRetrying(AT_FDCWD, self.constData(), flags);
    }

    int folderFd_;
    QByteArray name_;
    int fd_ = -1;
    int error_ = 0;
    struct stat st_ {};
};

bool PurgeReached(int folderFd, const QByteArray &name, const QByteArray &path, int purgeType, int passes,
                  bool deleteFile, bool readOnlyAllowed, bool purgeSlack, int &resultCode,
                  const PurgeProgress &progress, PurgeFailure *failure, const FileIdentity *expected,
                  bool verifyLastPass);

} // namespace

bool PurgeOneFile(const QByteArray &path, int purgeType, int passes, bool deleteFile,
                  bool readOnlyAllowed, bool purgeSlack, int &resultCode,
                  const PurgeProgress &progress, PurgeFailure *failure, const FileIdentity *expected,
                  bool verifyLastPass)
{
    return PurgeReached(AT_FDCWD, path, path, purgeType, passes, deleteFile, readOnlyAllowed, purgeSlack,
                        resultCode, progress, failure, expected, verifyLastPass);
}

bool PurgeOneFileIn(const HeldFolder &folder, const QByteArray &name, const FileIdentity &expected,
                    int purgeType, int passes, bool deleteFile, bool readOnlyAllowed, bool purgeSlack,
                    int &resultCode, const PurgeProgress &progress, PurgeFailure *failure, bool verifyLastPass)
{
    return PurgeReached(folder.Descriptor(), name, folder.PathOf(name), purgeType, passes, deleteFile,
                        readOnlyAllowed, purgeSlack, resultCode, progress, failure, &expected, verifyLastPass);
}

namespace {

// path: the file's path for the engine; folderFd and name reach the same
// file for the checks.
bool PurgeReached(int folderFd, const QByteArray &name, const QByteArray &path, int purgeType, int passes,
                  bool deleteFile, bool readOnlyAllowed, bool purgeSlack, int &resultCode,
                  const PurgeProgress &progress, PurgeFailure *failure, const FileIdentity *expected,
                  bool verifyLastPass)
{
    Fail(failure, PurgeFailure::None);

    // Bound before anything is changed, so that a missing engine leaves the
    // file exactly as it was.
    QString engineFailure;
    if (!BindEngine(&engineFailure)) {
        Fail(failure, PurgeFailure::EngineMissing, engineFailure);
        return false;
    }

    int clusterSize = 512;
    {
        const FileHandle file(folderFd, name);
        if (expected) {
            if (!file.IsOpen() && (file.Error() == ENOENT || file.Error() == ENOTDIR)) {
                Fail(failure, PurgeFailure::Vanished);
                return false;
            }
            if (file.IsOpen()
                && (!S_ISREG(file.Stat().st_mode)
                    || !(FileIdentity{quint64(file.Stat().st_dev), quint64(file.Stat().st_ino)} == *expected))) {
                Fail(failure, PurgeFailure::Replaced);
                return false;
            }
        }
        // Only a regular file carries these rules; anything else goes to the
        // engine, which refuses it.
        if (file.IsOpen() && S_ISREG(file.Stat().st_mode)) {
            // Its contents are also the contents of its other names, which
            // may lie anywhere on the volume.
            if (file.Stat().st_nlink > 1) {
                Fail(failure, PurgeFailure::HardLink);
                if (failure)
                    failure->otherNames = quint64(file.Stat().st_nlink) - 1;
                return false;
            }
            if ((file.Stat().st_mode & S_IWUSR) == 0) {
                if (!readOnlyAllowed) {
                    resultCode = ReadOnlyRefused;
                    return false;
                }
                int error = 0;
                if (!file.AddOwnerWrite(&error)) {
                    Fail(failure, PurgeFailure::FileMode, SystemErrorText(error));
                    return false;
                }
            }
            if (purgeSlack)
                clusterSize = file.ClusterSize();
            if (failure)
                failure->sharedBlocks = file.SharesBlocks();
        }
    }

    int slack = 0;
    if (purgeSlack)
        slack = 1;
    else
        clusterSize = -1;

    qn_purge_report report {};
    report.size = sizeof report;
    report.verify = verifyLastPass ? 1 : 0;
    resultCode = CallEngine(path, purgeType, passes, deleteFile ? 1 : 0, slack, clusterSize,
                            progress ? ForwardProgress : nullptr,
                            progress ? const_cast<PurgeProgress *>(&progress) : nullptr, &report);
    const int systemError = report.size >= offsetof(qn_purge_report, failed_step) ? report.system_error : 0;
    const int failedStep = report.size >= offsetof(qn_purge_report, changed) ? report.failed_step : QN_STEP_NONE;
    // Another program (another purge of the same tree) removed the file
    // after the checks above and before the engine opened it: it is gone,
    // which is no failure to purge it.
    if ((resultCode == EngineResult::DeleteNotFound || resultCode == EngineResult::OpenFailed)
        && failedStep == QN_STEP_OPEN && systemError == ENOENT && NameIsGone(path)) {
        Fail(failure, PurgeFailure::Vanished);
        return false;
    }
    if (failure && resultCode < EngineResult::Success)
        failure->systemError = systemError;
    if (failure && report.size >= offsetof(qn_purge_report, verify_result) + sizeof report.verify_result
        && report.verify)
        failure->readBack = report.verify_result;
    return resultCode >= EngineResult::Success;
}

} // namespace

bool PurgeOneFile(const QString &path, int purgeType, int passes, bool deleteFile,
                  bool readOnlyAllowed, bool purgeSlack, int &resultCode,
                  const PurgeProgress &progress, PurgeFailure *failure)
{
    return PurgeOneFile(QFile::encodeName(path), purgeType, passes, deleteFile, readOnlyAllowed, purgeSlack,
                        resultCode, progress, failure);
}

QString PurgeOutcomeText(bool purged, int code, int systemError)
{
    if (purged)
        return QStringLiteral(" purged.");
    // The wording without its full stop, then the system's reason, if any,
    // so that the line stays one sentence.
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
    case ReadOnlyRefused:
        return QStringLiteral(": file is read-only, not purged.\r\n"
                              "(Perhaps file is in use by another program.)");
    default:
        text = QStringLiteral(" NOT purged");
        break;
    }
    if (systemError != 0)
        text += QStringLiteral(": ") + SystemErrorText(systemError);
    return text + QLatin1Char('.');
}

QString PurgeFailureText(const PurgeFailure &failure)
{
    switch (failure.kind) {
    case PurgeFailure::FileMode:
        return QStringLiteral(": cannot be made writable (") + failure.text + QStringLiteral("), not purged.");
    case PurgeFailure::HardLink:
        return HardLinkText(failure.otherNames, QStringLiteral("not purged"));
    case PurgeFailure::Replaced:
        return QStringLiteral(": no longer the file that was found, not purged.");
    case PurgeFailure::Vanished:
        return QStringLiteral(": gone before it could be purged.");
    case PurgeFailure::Unreachable:
        return QStringLiteral(": cannot be reached (") + failure.text + QStringLiteral("), not purged.");
    case PurgeFailure::EngineMissing:
    case PurgeFailure::None:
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
