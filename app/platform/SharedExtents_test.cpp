// The extent map read page by page, the first shared extent ending the
// question, unplaced extents asked about again once with the file written
// out, and a file system that cannot tell giving no answer; then the real
// ioctl on a file of this machine's temporary folder.
#include "platform/SharedExtents.h"

#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <linux/fiemap.h>
#include <unistd.h>

namespace {

struct FakeExtent {
    quint64 logical;
    quint32 flags;
};

// Serves a file's extents (4 KiB each) from fm_start on, as the kernel does,
// and records the flags of each call.
struct FakeMap {
    QList<FakeExtent> extents;        // before FIEMAP_FLAG_SYNC
    QList<FakeExtent> afterSync;      // from the first synced call on; empty: the same
    int error = 0;
    QList<quint32> callFlags;
    bool synced = false;

    int operator()(int, struct fiemap *map)
    {
        callFlags.append(map->fm_flags);
        if (error)
            return error;
        if (map->fm_flags & FIEMAP_FLAG_SYNC)
            synced = true;
        const QList<FakeExtent> &all = synced && !afterSync.isEmpty() ? afterSync : extents;
        unsigned n = 0;
        for (qsizetype i = 0; i < all.size() && n < map->fm_extent_count; ++i) {
            if (all[i].logical + 4096 <= map->fm_start)
                continue;
            struct fiemap_extent &out = map->fm_extents[n++];
            out.fe_logical = all[i].logical;
            out.fe_length = 4096;
            out.fe_flags = all[i].flags | (i == all.size() - 1 ? FIEMAP_EXTENT_LAST : 0);
        }
        map->fm_mapped_extents = n;
        return 0;
    }
};

// count extents, every other 4 KiB of the file; the one at sharedAt (if any)
// is shared.
QList<FakeExtent> Extents(int count, int sharedAt = -1, quint32 otherFlags = 0)
{
    QList<FakeExtent> extents;
    for (int i = 0; i < count; ++i)
        extents.append({quint64(i) * 8192, (i == sharedAt ? FIEMAP_EXTENT_SHARED : 0u) | otherFlags});
    return extents;
}

} // namespace

class SharedExtentsTest : public QObject {
    Q_OBJECT
private slots:
    void readsTheMapPageByPage_data()
    {
        const int page = int(kFiemapExtentsPerCall);
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("sharedAt");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<int>("calls");
        QTest::newRow("empty file") << 0 << -1 << false << 1;
        QTest::newRow("one extent, not shared") << 1 << -1 << false << 1;
        QTest::newRow("one extent, shared") << 1 << 0 << true << 1;
        QTest::newRow("a full page, none shared") << page << -1 << false << 1;
        QTest::newRow("the last of three pages shared") << 3 * page << 3 * page - 1 << true << 3;
        QTest::newRow("shared on the first page of three") << 3 * page << 5 << true << 1;
        QTest::newRow("three pages and one, none shared") << 3 * page + 1 << -1 << false << 4;
    }
    void readsTheMapPageByPage()
    {
        QFETCH(int, count);
        QFETCH(int, sharedAt);
        QFETCH(bool, shared);
        QFETCH(int, calls);
        FakeMap map;
        map.extents = Extents(count, sharedAt);
        QCOMPARE(FileHasSharedExtents(3, std::ref(map)), std::optional<bool>(shared));
        QCOMPARE(map.callFlags.size(), calls);
        QVERIFY(!map.callFlags.contains(FIEMAP_FLAG_SYNC));
    }

    void unplacedExtentsAskedAgainWrittenOut()
    {
        // Delayed allocation hides what the written file will share.
        FakeMap map;
        map.extents = Extents(3, -1, FIEMAP_EXTENT_DELALLOC | FIEMAP_EXTENT_UNKNOWN);
        map.afterSync = Extents(3, 2);
        QCOMPARE(FileHasSharedExtents(3, std::ref(map)), std::optional<bool>(true));
        QCOMPARE(map.callFlags, (QList<quint32>{0, FIEMAP_FLAG_SYNC}));

        // Still unplaced after the sync: not asked a third time.
        FakeMap stubborn;
        stubborn.extents = Extents(3, -1, FIEMAP_EXTENT_DELALLOC);
        QCOMPARE(FileHasSharedExtents(3, std::ref(stubborn)), std::optional<bool>(false));
        QCOMPARE(stubborn.callFlags, (QList<quint32>{0, FIEMAP_FLAG_SYNC}));
    }

    void noAnswerWhereTheFileSystemCannotTell()
    {
        for (int error : {EOPNOTSUPP, ENOTTY, EBADF}) {
            FakeMap map;
            map.error = error;
            QCOMPARE(FileHasSharedExtents(3, std::ref(map)), std::nullopt);
        }
        // An O_PATH descriptor is refused by the ioctl itself.
        const int fd = ::open("/proc/self/exe", O_PATH | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QCOMPARE(FileHasSharedExtents(fd), std::nullopt);
        ::close(fd);
    }

    void plainFileOfThisMachine()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath("plain"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(QByteArray(1 << 20, 'x')) == 1 << 20);
        file.close();
        const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        const std::optional<bool> shared = FileHasSharedExtents(fd);
        ::close(fd);
        // Only file systems that can share are asked at all.
        const int cannotShare = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
        QVERIFY(cannotShare >= 0);
        QVERIFY(!FileSystemMayShareBlocks(cannotShare));
        ::close(cannotShare);
        // tmpfs cannot tell; a disk file system finds nothing shared.
        if (!shared)
            QSKIP("the temporary folder's file system has no extent map");
        QCOMPARE(*shared, false);
    }
};

QTEST_GUILESS_MAIN(SharedExtentsTest)
#include "SharedExtents_test.moc"
