#include "platform/FileSystemStat.h"

#include <QFile>
#include <cerrno>
#include <sys/statvfs.h>

std::optional<FileSystemStat> StatFileSystem(const QString &path, int *error)
{
    const QByteArray native = QFile::encodeName(path);
    struct statvfs st;
    int rc;
    do {
        rc = ::statvfs(native.constData(), &st);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        if (error)
            *error = errno;
        return std::nullopt;
    }
    FileSystemStat result;
    result.fragmentSize = qint64(st.f_frsize);
    result.bytesAvailable = qint64(st.f_bavail) * qint64(st.f_frsize);
    result.bytesFree = qint64(st.f_bfree) * qint64(st.f_frsize);
    return result;
}
