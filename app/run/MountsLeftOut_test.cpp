// Which mount points below a target the confirmation names as left out:
// the topmost only, never the folder itself or a sibling that merely
// starts with the same letters, and with crossing asked for, only system
// file systems.
#include "run/MountsLeftOut.h"

#include <QtTest>

namespace {

MountEntry Mount(const QByteArray &point, const QString &type = QStringLiteral("ext4"))
{
    MountEntry entry;
    entry.mountPointBytes = point;
    entry.mountPoint = QString::fromUtf8(point);
    entry.fsType = type;
    return entry;
}

} // namespace

class MountsLeftOutTest : public QObject {
    Q_OBJECT
private slots:
    void leftOut_data()
    {
        QTest::addColumn<bool>("crossMounts");
        QTest::addColumn<QList<QByteArray>>("expected");
        QTest::newRow("keeping to one mount") << false
                                              << QList<QByteArray>{"/srv/chroot/home", "/srv/chroot/proc",
                                                                   "/srv/chroot/m\xE9dia"};
        QTest::newRow("crossing mounts") << true << QList<QByteArray>{"/srv/chroot/proc"};
    }
    void leftOut()
    {
        QFETCH(bool, crossMounts);
        QFETCH(QList<QByteArray>, expected);
        const QList<MountEntry> table = {
            Mount("/"),
            Mount("/srv/chroot"),                      // the folder itself
            Mount("/srv/chroot-other"),                // a sibling, not below
            Mount("/srv/chroot/home"),
            Mount("/srv/chroot/home/ann/stick", QStringLiteral("vfat")),   // below one left out
            Mount("/srv/chroot/proc", QStringLiteral("proc")),
            Mount("/srv/chroot/proc/sys/fs/binfmt_misc", QStringLiteral("binfmt_misc")),
            Mount("/srv/chroot/m\xE9dia"),
            Mount("/srv/chroot/home"),                 // stacked on the same point
        };
        QCOMPARE(MountPointsLeftOut("/srv/chroot", table, crossMounts), expected);
    }
};

QTEST_GUILESS_MAIN(MountsLeftOutTest)
#include "MountsLeftOut_test.moc"
