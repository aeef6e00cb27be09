#include "run/PurgeOneFile.h"

#include "run/EngineResults.h"
#include "run/PurgeEngine.h"
#include "platform/FolderEntries.h"
#include "util/FileProc.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace {

void Fail(PurgeFailure *failure, PurgeFailure::Kind kind, const QString &text)
{
    if (failure) {
        failure->kind = kind;
        failure->text = text;
    }
}

void ForwardProgress(int64_t done, int64_t total, void *context)
{
    (*static_cast<const PurgeProgress *>(context))(done, total);
}

} // namespace

bool PurgeOneFile(const QString &path, int purgeType, int passes, bool deleteFile,
                  bool readOnlyAllowed, bool purgeSlack, int &resultCode,
                  const PurgeProgress &progress, PurgeFailure *failure)
{
    Fail(failure, PurgeFailure::None, QString());
    const QByteArray bytes = QFile::encodeName(path);

    // Bound before anything is changed, so that a missing engine leaves the
    // file exactly as it was.
    QString engineFailure;
    if (!BindEngine(&engineFailure)) {
        Fail(failure, PurgeFailure::EngineMissing, engineFailure);
        return false;
    }

    // Only a regular file carries the read-only rule: changing the mode
    // through a link would change its target, wherever that lies. Anything
    // else goes to the engine, which refuses it.
    struct stat st;
    if (::lstat(bytes.constData(), &st) == 0 && S_ISREG(st.st_mode)
        && (st.st_mode & S_IWUSR) == 0) {
        if (!readOnlyAllowed) {
            resultCode = ReadOnlyRefused;
            return false;
        }
        if (::chmod(bytes.constData(), (st.st_mode & 07777) | S_IWUSR) != 0) {
            Fail(failure, PurgeFailure::FileMode, SystemErrorText(errno));
            return false;
        }
    }

    int slack = 0;
    int clusterSize = -1;
    if (purgeSlack) {
        slack = 1;
        const qint64 size = ClusterSize(path);
        clusterSize = size == -1 ? 512 : int(std::clamp<qint64>(size, -1, qint64(1) << 30));
    }

    resultCode = CallEngine(bytes, purgeType, passes, deleteFile ? 1 : 0, slack, clusterSize,
                            progress ? ForwardProgress : nullptr,
                            progress ? const_cast<PurgeProgress *>(&progress) : nullptr);
    return resultCode >= EngineResult::Success;
}

QString PurgeOutcomeText(bool purged, int code)
{
    if (purged)
        return QStringLiteral(" purged.");
    switch (code) {
    case EngineResult::OpenFailed:
        return QStringLiteral(": unable to open file for writing.");
    case EngineResult::WriteFailed:
        return QStringLiteral(": error when writing to file.");
    case EngineResult::FlushFailed:
        return QStringLiteral(": error when flushing file.");
    case EngineResult::BadPurgeType:
        return QStringLiteral(": invalid purge type.");
    case ReadOnlyRefused:
        return QStringLiteral(": file is read-only, not purged.\r\n"
                              "(Perhaps file is in use by another program.)");
    default:
        return QStringLiteral(" NOT purged.");
    }
}
