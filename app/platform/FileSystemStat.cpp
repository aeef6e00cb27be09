/*
 * Asks the kernel for a file system's figures by path or by open descriptor, repeats a call that a
 * signal interrupted, and turns both answers into byte counts through FiguresOf.
 */
#include "platform/FileSystemStat.h"

#include <QFile>
#include <cerrno>
#include <sys/statvfs.h>

namespace {

FileSystemStat FiguresOf(const struct statvfs &st)
{
    FileSystemStat result;
    result.fragmentSize = qint64(st.f_frsize);
    // Block counts are in units of f_frsize, not f_bsize: 1000 blocks of 4096 make 4096000 bytes.
    // Both factors are widened first, so the product is 64-bit.
    result.bytesAvailable = qint64(st.f_bavail) * qint64(st.f_frsize);
    result.bytesFree = qint64(st.f_bfree) * qint64(st.f_frsize);
    return result;
}

} // namespace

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
    return FiguresOf(st);
}

std::optional<FileSystemStat> StatFileSystemOf(int fd, int *error)
{
    struct statvfs st;
    int rc;
    do {
        rc = ::fstatvfs(fd, &st);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        if (error)
            *error = errno;
        return std::nullopt;
    }
    return FiguresOf(st);
}
