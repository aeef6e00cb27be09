/*
 * Builds proc and sys folders in a temporary place, so that code reading under these roots sees an
 * invented machine. As in sysfs, a device's real folder lies under sys/devices, and links lead to
 * it by number from dev/block and by name from class/block. Files go through write, which reports
 * failures to Qt Test, so the methods belong inside a running test.
 */
#include "platform/testing/FakeSystemTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

FakeSystemTree::FakeSystemTree()
{
    QDir root(m_dir.path());
    // The two link folders must exist beforehand, since QFile::link creates no folders.
    for (const char *folder : {"proc/self", "sys/dev/block", "sys/class/block"})
        root.mkpath(QLatin1String(folder));
}

void FakeSystemTree::mountInfo(const QByteArray &text)
{
    write(procRoot() + QStringLiteral("/self/mountinfo"), text);
}

void FakeSystemTree::swaps(const QByteArray &text)
{
    write(procRoot() + QStringLiteral("/swaps"), text);
}

void FakeSystemTree::removeSwaps()
{
    // Leaves no file at all, unlike swaps() with an empty text, which leaves an empty one.
    QFile::remove(procRoot() + QStringLiteral("/swaps"));
}

void FakeSystemTree::disk(const QString &devicePath, const QString &numbers, const QByteArray &removable,
                          const QByteArray &type)
{
    const QString folder = sysRoot() + QStringLiteral("/devices/") + devicePath;
    // Creates the disk's own folder on the way, so the files below can be written.
    QDir().mkpath(folder + QStringLiteral("/device"));
    // An empty argument leaves the file out, so a test can show a disk without that fact.
    if (!removable.isEmpty())
        write(folder + QStringLiteral("/removable"), removable + '\n');
    if (!type.isEmpty())
        write(folder + QStringLiteral("/device/type"), type + '\n');
    link(folder, numbers);
}

void FakeSystemTree::partition(const QString &diskPath, const QString &name, const QString &numbers)
{
    // Nested in the disk's folder, as in sysfs, so that the parent of sda1 is sda.
    const QString folder = sysRoot() + QStringLiteral("/devices/") + diskPath + QLatin1Char('/') + name;
    QDir().mkpath(folder);
    write(folder + QStringLiteral("/partition"), "1\n");
    link(folder, numbers);
}

void FakeSystemTree::slave(const QString &devicePath, const QString &slaveName)
{
    const QString folder = sysRoot() + QStringLiteral("/devices/") + devicePath + QStringLiteral("/slaves");
    QDir().mkpath(folder);
    // Points at the class/block link rather than the real folder, so the caller needs only the
    // name. It resolves once disk() or partition() has added that name.
    QFile::link(sysRoot() + QStringLiteral("/class/block/") + slaveName, folder + QLatin1Char('/') + slaveName);
}

void FakeSystemTree::attribute(const QString &devicePath, const QString &file, const QByteArray &text)
{
    const QString path = sysRoot() + QStringLiteral("/devices/") + devicePath + QLatin1Char('/') + file;
    // The name may contain a folder, as in "queue/rotational", which is created here if need be.
    QDir().mkpath(QFileInfo(path).path());
    write(path, text + '\n');
}

void FakeSystemTree::write(const QString &path, const QByteArray &text)
{
    QFile file(path);
    // On failure these macros mark the test as failed and return from write alone; the calling
    // method carries on.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(text), text.size());
}

void FakeSystemTree::link(const QString &folder, const QString &numbers)
{
    QFile::link(folder, sysRoot() + QStringLiteral("/dev/block/") + numbers);
    // The name is the last part of the path: .../block/sda becomes class/block/sda.
    QFile::link(folder, sysRoot() + QStringLiteral("/class/block/") + QFileInfo(folder).fileName());
}
