/*
 * One generator makes both the files and the patterns searched for, so nothing has to be kept
 * between writing and searching.
 */
#include "platform/testing/TestPictures.h"

#include <QFile>
#include <QList>

QByteArray TestPicture(int n)
{
    QByteArray bytes = QStringLiteral("QUILLON-PICTURE-%1-").arg(n, 2, 10, QLatin1Char('0')).toLatin1();
    // Start of a xorshift sequence, different for each n. The state must not be zero, or it would
    // stay zero.
    quint32 x = 2463534242u + quint32(n);
    while (bytes.size() < 64 * 1024) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes.append(reinterpret_cast<const char *>(&x), sizeof x);
    }
    // The 19-byte marker plus whole 4-byte steps overshoots to 65,539, so three bytes are cut.
    return bytes.left(64 * 1024);
}

bool WriteTestPictures(const QString &folder, int count)
{
    for (int n = 0; n < count; ++n) {
        QFile file(folder + QStringLiteral("/p%1.jpg").arg(n));
        const QByteArray bytes = TestPicture(n);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

int TestPicturesIn(const QString &image, int count)
{
    QFile file(image);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QList<QByteArray> needles;
    for (int n = 0; n < count; ++n)
        needles.append(TestPicture(n).mid(40000, 64));
    QList<bool> found(count, false);
    // Read in overlapping pieces, so that a stretch across two is found.
    QByteArray tail;
    while (!file.atEnd()) {
        const QByteArray chunk = tail + file.read(8 << 20);
        for (int n = 0; n < count; ++n)
            found[n] = found[n] || chunk.contains(needles[n]);
        // One byte less than a needle: a match split between pieces has at most 63 bytes in the
        // earlier one.
        tail = chunk.right(63);
    }
    return int(found.count(true));
}
