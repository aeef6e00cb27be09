#include "platform/FreeSpaceTrim.h"

#include "platform/OpenRetrying.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr int kCapSysAdmin = 21;   // linux/capability.h

} // namespace

bool MayTrimFreeSpace(const QString &procRoot)
{
    QFile status(procRoot + QStringLiteral("/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // Read whole: a proc file says it is empty, so atEnd() holds at once.
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (!line.startsWith("CapEff:"))
            continue;
        bool ok = false;
        const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (mask & (1ULL << kCapSysAdmin)) != 0;
    }
    return false;
}

TrimOutcome TrimFreeSpace(int fd)
{
    TrimOutcome outcome;
    // fstrim opens the mount point read-only; any descriptor of the file
    // system does, but not an O_PATH one.
    const int readable =
        OpenRetrying(AT_FDCWD, ("/proc/self/fd/" + QByteArray::number(fd)).constData(), O_RDONLY | O_CLOEXEC);
    if (readable < 0) {
        outcome.error = errno;
        return outcome;
    }
    // Blocks freed since the last commit are not free yet for the trim
    // (ext4 holds them back until its journal commits).
    if (::syncfs(readable) != 0) {
        outcome.error = errno;
        ::close(readable);
        return outcome;
    }
    struct fstrim_range range {};
    range.start = 0;
    range.len = ULLONG_MAX;
    range.minlen = 0;
    int rc;
    do {
        rc = ::ioctl(readable, FITRIM, &range);
    } while (rc < 0 && errno == EINTR);
    outcome.error = rc < 0 ? errno : 0;
    ::close(readable);
    if (rc == 0) {
        outcome.done = true;
        outcome.bytes = range.len;
    }
    return outcome;
}
