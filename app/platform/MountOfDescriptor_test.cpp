// Which mount line a descriptor belongs to: the choice on a stand-in table
// (by mount id, else by device and path bytes), the answers on this
// machine's own table for folders of every path length, and, as root, mounts
// at folders whose names are not UTF-8 or carry escaped characters, and a
// bind mount that only the mount id tells from its volume.
#include "platform/MountOfDescriptor.h"

#include <QDir>
#include <QScopeGuard>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace {

const QByteArray table =
    "20 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
    "21 20 0:5 / /proc rw - proc proc rw\n"
    "30 20 0:40 / /mnt/vol\xE9 rw - btrfs /dev/sdb rw\n"
    "31 20 0:40 /sub /mnt/My\\040Stick rw - btrfs /dev/sdb rw\n"
    "32 20 8:1 /home /srv/bound rw - ext4 /dev/sda1 rw\n"
    "33 20 0:41 / /mnt/a\\011b\\012c\\134d rw - tmpfs tmpfs rw\n"
    "34 33 0:42 / /mnt/a\\011b\\012c\\134d/deep rw - xfs /dev/sdc rw\n";

// A descriptor closed on every path out of a test.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
};

QByteArray RealPath(const QString &path)
{
    char resolved[PATH_MAX];
    return ::realpath(QFile::encodeName(path).constData(), resolved) ? QByteArray(resolved) : QByteArray();
}

// Taken down again however the test ends, and its folder removed (by its
// bytes: a name that is not UTF-8 is lost in a QString).
struct ScopedSystemMount {
    QByteArray target;
    bool mounted = false;
    ~ScopedSystemMount()
    {
        if (mounted)
            ::umount2(target.constData(), MNT_DETACH);
        ::rmdir(target.constData());
    }
};

} // namespace

class MountOfDescriptorTest : public QObject {
    Q_OBJECT
private slots:
    void choosesTheLineOfAPlace_data()
    {
        QTest::addColumn<qint64>("mountId");   // -1: the kernel did not tell
        QTest::addColumn<quint64>("device");
        QTest::addColumn<QByteArray>("path");  // empty: no path known
        QTest::addColumn<quint64>("expected"); // 0: no line

        const quint64 vol = makedev(0, 40), root = makedev(8, 1), unknown = makedev(0, 77);
        QTest::newRow("by mount id") << qint64(31) << vol << QByteArray() << quint64(31);
        QTest::newRow("mount id over device and path") << qint64(30) << root << QByteArray("/etc") << quint64(30);
        QTest::newRow("mount id newer than the table") << qint64(99) << vol << QByteArray("/mnt") << quint64(0);
        QTest::newRow("device of one line") << qint64(-1) << quint64(makedev(0, 41)) << QByteArray() << quint64(33);
        QTest::newRow("two lines of a device: the path") << qint64(-1) << vol << QByteArray("/mnt/My Stick/x")
                                                         << quint64(31);
        QTest::newRow("two lines of a device: a non-UTF-8 point")
            << qint64(-1) << vol << QByteArray("/mnt/vol\xE9/x") << quint64(30);
        QTest::newRow("two lines of a device, no path") << qint64(-1) << vol << QByteArray() << quint64(31);
        QTest::newRow("a bind of the root volume") << qint64(-1) << root << QByteArray("/srv/bound/x") << quint64(32);
        QTest::newRow("the root volume itself") << qint64(-1) << root << QByteArray("/etc/passwd") << quint64(20);
        QTest::newRow("no line of the device: the path") << qint64(-1) << unknown << QByteArray("/mnt/vol\xE9/snap")
                                                         << quint64(30);
        QTest::newRow("no line of the device: escaped point")
            << qint64(-1) << unknown << QByteArray("/mnt/a\tb\nc\\d/deep/x") << quint64(34);
        QTest::newRow("a name sharing a prefix") << qint64(-1) << unknown << QByteArray("/mnt/vol\xE9x")
                                                 << quint64(20);
        QTest::newRow("no line of the device, no path") << qint64(-1) << unknown << QByteArray() << quint64(0);
    }
    void choosesTheLineOfAPlace()
    {
        QFETCH(qint64, mountId);
        QFETCH(quint64, device);
        QFETCH(QByteArray, path);
        QFETCH(quint64, expected);
        DescriptorPlace place;
        if (mountId >= 0)
            place.mountId = quint64(mountId);
        place.device = device;
        if (!path.isEmpty())
            place.path = path;
        const QList<MountEntry> entries = ParseMountInfo(table);
        const MountEntry *found = MountOfPlace(entries, place);
        QCOMPARE(found ? found->mountId : quint64(0), expected);
    }

    // The kernel's answer and the fallback by device and path agree, and
    // the type is the table's.
    void answersForThisMachine_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("type");   // empty: whatever it is
        QTest::newRow("root") << "/" << QString();
        QTest::newRow("proc") << "/proc" << "proc";
        QTest::newRow("sysfs") << "/sys" << "sysfs";
        QTest::newRow("a temporary folder") << QDir::tempPath() << QString();
    }
    void answersForThisMachine()
    {
        QFETCH(QString, folder);
        QFETCH(QString, type);
        const Fd held(::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        QVERIFY(held.fd >= 0);
        int error = 0;
        const std::optional<MountEntry> entry = MountEntryOfDescriptor(held.fd, &error);
        QVERIFY2(entry, qPrintable(qt_error_string(error)));
        if (!type.isEmpty())
            QCOMPARE(FileSystemTypeOfDescriptor(held.fd), std::optional<QString>(type));
        QCOMPARE(MountIdOfDescriptor(held.fd), std::optional<quint64>(entry->mountId));
        if (folder == "/")
            QCOMPARE(entry->mountPointBytes, QByteArray("/"));

        const std::optional<DescriptorPlace> place = PlaceOfDescriptor(held.fd);
        QVERIFY(place);
        if (!place->mountId)
            QSKIP("this kernel tells no mount id");
        DescriptorPlace withoutId = *place;
        withoutId.mountId.reset();
        withoutId.path = RealPath(folder);
        const QList<MountEntry> entries = *ReadMountTable();
        const MountEntry *fallback = MountOfPlace(entries, withoutId);
        QVERIFY(fallback);
        QCOMPARE(fallback->fsType, entry->fsType);
        QCOMPARE(fallback->major, entry->major);
    }

    // A folder whose path is past PATH_MAX is reached through its parents'
    // descriptors; its mount is still found.
    void findsTheMountOfAFolderPastPathMax()
    {
        QTemporaryDir tmp;
        const Fd top(::open(QFile::encodeName(tmp.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        QVERIFY(top.fd >= 0);
        const QByteArray name(200, 'd');
        // Each level's descriptor, to remove the tree again the same way.
        std::vector<int> levels{::fcntl(top.fd, F_DUPFD_CLOEXEC, 0)};
        const auto removeTree = qScopeGuard([&] {
            for (size_t i = levels.size() - 1; i > 0; --i)
                ::unlinkat(levels[i - 1], name.constData(), AT_REMOVEDIR);
            for (int fd : levels)
                ::close(fd);
        });
        for (int level = 0; level < 25 && levels.back() >= 0; ++level) {   // 5,000 bytes and more
            QVERIFY(::mkdirat(levels.back(), name.constData(), 0700) == 0);
            levels.push_back(::openat(levels.back(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        }
        const int deep = levels.back();
        QVERIFY(deep >= 0);
        QCOMPARE(MountIdOfDescriptor(deep), MountIdOfDescriptor(top.fd));
        QCOMPARE(FileSystemTypeOfDescriptor(deep), FileSystemTypeOfDescriptor(top.fd));
        // The kernel gives no path that long; the device alone still
        // finds a line of the same volume.
        const std::optional<DescriptorPlace> place = PlaceOfDescriptor(deep);
        QVERIFY(place);
        DescriptorPlace withoutId = *place;
        withoutId.mountId.reset();
        withoutId.path.reset();
        const QList<MountEntry> entries = *ReadMountTable();
        const MountEntry *found = MountOfPlace(entries, withoutId);
        QVERIFY(found);
        QCOMPARE(std::optional<QString>(found->fsType), FileSystemTypeOfDescriptor(top.fd));
    }

    // As root: a tmpfs at folders the table writes with escapes or that are
    // not UTF-8, and a bind mount of a folder of this volume.
    void findsMountsAtOddNamesAndBindMounts_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("not UTF-8") << QByteArray("vol\xE9");
        QTest::newRow("space, tab, newline, backslash") << QByteArray("a b\tc\nd\\e");
    }
    void findsMountsAtOddNamesAndBindMounts()
    {
        QFETCH(QByteArray, name);
        if (::geteuid() != 0)
            QSKIP("mounting needs root");
        QTemporaryDir tmp;
        const QByteArray base = RealPath(tmp.path());
        const QByteArray point = base + '/' + name;
        const QByteArray bound = base + "/bound";
        QVERIFY(::mkdir(point.constData(), 0700) == 0 && ::mkdir(bound.constData(), 0700) == 0);

        ScopedSystemMount volume{point}, bind{bound};
        if (::mount("tmpfs", point.constData(), "tmpfs", 0, "size=1m") != 0)
            QSKIP(qPrintable("no tmpfs mount: " + qt_error_string(errno)));
        volume.mounted = true;
        QVERIFY(::mkdir((point + "/sub").constData(), 0700) == 0);
        const Fd sub(::open((point + "/sub").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        QVERIFY(sub.fd >= 0);
        const std::optional<MountEntry> entry = MountEntryOfDescriptor(sub.fd);
        QVERIFY(entry);
        QCOMPARE(entry->mountPointBytes, point);
        QCOMPARE(entry->fsType, QString("tmpfs"));

        // The bind mount shows this volume's device; only its id is its own.
        QVERIFY(::mkdir((point + "/shown").constData(), 0700) == 0);
        QVERIFY2(::mount((point + "/shown").constData(), bound.constData(), nullptr, MS_BIND, nullptr) == 0,
                 qPrintable(qt_error_string(errno)));
        bind.mounted = true;
        const Fd viaBind(::open(bound.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        QVERIFY(viaBind.fd >= 0);
        const std::optional<MountEntry> bindEntry = MountEntryOfDescriptor(viaBind.fd);
        QVERIFY(bindEntry);
        QCOMPARE(bindEntry->mountPointBytes, bound);
        QCOMPARE(makedev(bindEntry->major, bindEntry->minor), makedev(entry->major, entry->minor));
        QVERIFY(MountIdOfDescriptor(viaBind.fd) != MountIdOfDescriptor(sub.fd));
    }
};

QTEST_GUILESS_MAIN(MountOfDescriptorTest)
#include "MountOfDescriptor_test.moc"
