/*
 * Pushes a byte array through a descriptor, moving an offset on by what each write took.
 */
#include "platform/WriteAll.h"

#include <cerrno>
#include <unistd.h>

bool WriteAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 sets no errno, so a stale value would be reported.
        if (n == 0)
            errno = EIO;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}
