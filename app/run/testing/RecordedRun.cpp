/*
 * Makes what the record tests start from: a file with exactly the given bytes and mode, and a
 * purge request with fixed settings.
 */
#include "run/testing/RecordedRun.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The umask may cut the mode given to open, and an existing file keeps its old one, so chmod sets
// it again at the end.
void WriteFileWithMode(const QByteArray &path, const QByteArray &contents, mode_t mode)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0 || ::write(fd, contents.constData(), size_t(contents.size())) != contents.size())
        qFatal("cannot write %s", path.constData());
    ::close(fd);
    ::chmod(path.constData(), mode);
}

RunRequest RecordedPurgeRequest(const QString &folder, bool keep)
{
    RunRequest request;
    request.kind = RunKind::Purge;
    request.strDirpath = folder;
    request.strFilespec = QStringLiteral("*.*");
    request.blnSubdirectories = true;
    request.intPurgeType = 1;
    request.intNumberOfPasses = 2;
    request.intNumOverwrites = 8;
    request.strPurgeTypeCaption = QStringLiteral("Alternate bit patterns, 2 times (= 8 overwrites)");
    request.options.blnDoNotDeletePurgedFiles = keep;
    return request;
}
