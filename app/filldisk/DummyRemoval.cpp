/*
 * Deletes a dummy file once its first bytes prove it one, and words the result for the user. The
 * checks run on an open descriptor, and the name is compared with it before the unlink. The result
 * is removed, an errno, or neither, which the report words as a file left alone.
 */
#include "filldisk/DummyRemoval.h"

#include "filldisk/DummyFile.h"
#include "platform/FolderEntries.h"
#include "platform/NameBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

DummyRemoval RemoveDummyFile(const QByteArray &path)
{
    DummyRemoval removal;
    int fd;
    do {
        // A link as last component fails with ELOOP, and a FIFO without a writer cannot block the
        // open.
        fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        removal.error = errno;
        return removal;
    }
    struct stat st;
    QByteArray head(4 * DummyBlockSize, '\0');
    qsizetype got = 0;
    // With a second hard link, unlinking this name would free no space.
    bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
    while (ours && got < head.size()) {
        const ssize_t n = ::read(fd, head.data() + got, size_t(head.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    // Cut to what was read: a 700-byte file leaves 700, and under 521 (512 plus the 9-byte label)
    // fails.
    head.truncate(got);
    ours = ours && LooksLikeDummyFile(head);
    // Still the file read, under that name.
    struct stat now;
    // lstat, so a link put there since does not match.
    if (ours && (::lstat(path.constData(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino))
        ours = false;
    ::close(fd);
    if (!ours)
        return removal;
    removal.bytes = qint64(st.st_size);
    if (::unlink(path.constData()) != 0) {
        removal.error = errno;
        return removal;
    }
    removal.removed = true;
    return removal;
}

QString DummyRemovalReport(const QString &path, const DummyRemoval &removal, const QLocale &locale)
{
    // "/mnt/dummy1" splits into "/mnt/" and "dummy1"; without a slash, -1 leaves the folder line
    // empty.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString crlf = QStringLiteral("\r\n");
    // Apart from the closing line of the purge before it.
    QString line = crlf + ShownText(path.left(slash + 1)) + crlf + ShownText(path.mid(slash + 1));
    if (removal.removed) {
        line += QStringLiteral(" (") + locale.toString(removal.bytes)
            + QStringLiteral(" bytes) deleted: it held only the fill's own blocks, and overwriting it on a "
                             "copy-on-write volume would need as many new blocks again.");
    } else if (removal.error != 0) {
        line += QStringLiteral(": not deleted: ") + SystemErrorText(removal.error)
            + QStringLiteral(". It fills the volume until it is deleted.");
    } else {
        line += QStringLiteral(": no longer the fill's dummy file, not deleted.");
    }
    return line + crlf + crlf;
}
