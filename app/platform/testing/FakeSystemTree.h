// A proc and sys tree of a machine that is not there, in a temporary folder:
// a mount table, the swap areas, and block devices laid out as the kernel
// lays them out (devices under devices/..., with dev/block/MAJ:MIN and
// class/block/NAME linking to them). Lets the drive-type and storage rules
// be tried on disks, controllers and stacks this machine does not have.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class FakeSystemTree {
public:
    FakeSystemTree();
    QString procRoot() const { return m_dir.path() + QStringLiteral("/proc"); }
    QString sysRoot() const { return m_dir.path() + QStringLiteral("/sys"); }

    // proc/self/mountinfo and proc/swaps; removeSwaps leaves no swaps file.
    void mountInfo(const QByteArray &text);
    void swaps(const QByteArray &text);
    void removeSwaps();

    // devicePath: the device's folder below sys/devices/, e.g.
    // "pci0/usb1/1-1/host6/block/sdb"; its last part is its name.
    // numbers: "MAJ:MIN". An empty removable or type writes no such file.
    void disk(const QString &devicePath, const QString &numbers, const QByteArray &removable,
              const QByteArray &type = QByteArray());
    // A partition of the disk at diskPath.
    void partition(const QString &diskPath, const QString &name, const QString &numbers);
    // The device at devicePath stands on the block device slaveName
    // (device-mapper and md volumes).
    void slave(const QString &devicePath, const QString &slaveName);
    // Any attribute file of a device: ("virtual/block/dm-0", "dm/name", "luks-home").
    void attribute(const QString &devicePath, const QString &file, const QByteArray &text);

private:
    void write(const QString &path, const QByteArray &text);
    void link(const QString &folder, const QString &numbers);
    QTemporaryDir m_dir;
};
