/*
 * Each Make function needs root, then builds a ScopedMount step by step by running system tools
 * through RunTool, and hands it out only once the volume is mounted. The object records what it
 * has taken on as it goes, so an early return lets the destructor undo just the steps already
 * done. The destructor works backwards: unmount, detach the loop device, remove the image.
 */
#include "platform/testing/ScopedMount.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <unistd.h>

// Standard error is merged into the output, so on failure the caller gets the tool's own message.
// The text is trimmed because MakeImage uses it as a device path, which must not end in a newline.
bool RunTool(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(60000);
    const QString text = QString::fromLocal8Bit(process.readAll()).trimmed();
    if (output)
        *output = text;
    // A program that could not be started ends up here too, with the same message.
    if (!finished) {
        process.kill();
        process.waitForFinished();
        if (output)
            *output = program + QStringLiteral(" did not finish");
        return false;
    }
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (output && text.isEmpty())
            *output = program + QStringLiteral(" failed");
        return false;
    }
    return true;
}

namespace {

// Writes to *why without a check, so callers of the Make functions must pass a real string, unlike
// RunTool's output.
bool CanMount(QString *why)
{
    if (::geteuid() != 0) {
        *why = QStringLiteral("mounting a test volume needs root");
        return false;
    }
    return true;
}

} // namespace

// A tmpfs has no image or loop device; those members stay empty and the destructor only unmounts.
std::unique_ptr<ScopedMount> ScopedMount::MakeTmpfs(const QString &mountPoint, qint64 bytes, QString *why)
{
    if (!CanMount(why))
        return nullptr;
    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<ScopedMount> mount(new ScopedMount);
    mount->m_mountPoint = mountPoint;
    if (!RunTool(QStringLiteral("mount"),
                 {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                  QStringLiteral("size=%1").arg(bytes), QStringLiteral("quillon-test"), mountPoint},
                 why))
        return nullptr;
    mount->m_mounted = true;
    return mount;
}

std::unique_ptr<ScopedMount> ScopedMount::MakeExt4Image(const QString &imageFolder, const QString &mountPoint,
                                                        qint64 bytes, int blockSize, QString *why)
{
    return MakeImage(QStringLiteral("mkfs.ext4"),
                     {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-b"), QString::number(blockSize)},
                     imageFolder, mountPoint, bytes, why);
}

std::unique_ptr<ScopedMount> ScopedMount::MakeBtrfsImage(const QString &imageFolder, const QString &mountPoint,
                                                         qint64 bytes, QString *why)
{
    return MakeImage(QStringLiteral("mkfs.btrfs"), {QStringLiteral("-q"), QStringLiteral("-f")}, imageFolder,
                     mountPoint, bytes, why);
}

std::unique_ptr<ScopedMount> ScopedMount::MakeXfsImage(const QString &imageFolder, const QString &mountPoint,
                                                       qint64 bytes, QString *why)
{
    return MakeImage(QStringLiteral("mkfs.xfs"), {QStringLiteral("-q"), QStringLiteral("-f")}, imageFolder,
                     mountPoint, bytes, why);
}

std::unique_ptr<ScopedMount> ScopedMount::MakeImage(const QString &mkfs, const QStringList &mkfsArguments,
                                                    const QString &imageFolder, const QString &mountPoint,
                                                    qint64 bytes, QString *why)
{
    if (!CanMount(why))
        return nullptr;
    std::unique_ptr<ScopedMount> mount(new ScopedMount);
    mount->m_mountPoint = mountPoint;
    // The name is fixed, so each image needs a folder of its own: opening for writing truncates a
    // volume.img already there.
    mount->m_image = imageFolder + QStringLiteral("/volume.img");
    QFile image(mount->m_image);
    if (!image.open(QIODevice::WriteOnly) || !image.resize(bytes)) {
        *why = QStringLiteral("cannot create %1: %2").arg(mount->m_image, image.errorString());
        return nullptr;
    }
    image.close();
    if (!RunTool(mkfs, mkfsArguments + QStringList{mount->m_image}, why))
        return nullptr;
    QString device;
    // The output goes to device, not *why, because on success it is the path of the loop device,
    // such as /dev/loop0. On failure the same text is the error message and is passed on.
    if (!RunTool(QStringLiteral("losetup"), {QStringLiteral("--find"), QStringLiteral("--show"), mount->m_image},
                 &device)) {
        *why = device;
        return nullptr;
    }
    // Stored before mounting, so that a failed mount still gets the device detached.
    mount->m_loopDevice = device;
    if (!RunTool(QStringLiteral("mount"), {device, mountPoint}, why))
        return nullptr;
    mount->m_mounted = true;
    return mount;
}

std::unique_ptr<ScopedMount> ScopedMount::MakeBind(const QString &source, const QString &mountPoint, QString *why)
{
    if (!CanMount(why))
        return nullptr;
    std::unique_ptr<ScopedMount> mount(new ScopedMount);
    mount->m_mountPoint = mountPoint;
    if (!RunTool(QStringLiteral("mount"), {QStringLiteral("--bind"), source, mountPoint}, why))
        return nullptr;
    mount->m_mounted = true;
    return mount;
}

ScopedMount::~ScopedMount()
{
    if (m_mounted) {
        // A file still open elsewhere can keep the volume busy for a moment.
        bool unmounted = false;
        // Up to 20 tries with 100 ms after each failure, so about two seconds of waiting before
        // the lazy unmount, which takes the mount point out of the tree even while files are open.
        for (int attempt = 0; attempt < 20 && !unmounted; ++attempt) {
            unmounted = RunTool(QStringLiteral("umount"), {m_mountPoint});
            if (!unmounted)
                QThread::msleep(100);
        }
        if (!unmounted)
            RunTool(QStringLiteral("umount"), {QStringLiteral("--lazy"), m_mountPoint});
    }
    if (!m_loopDevice.isEmpty())
        RunTool(QStringLiteral("losetup"), {QStringLiteral("--detach"), m_loopDevice});
    if (!m_image.isEmpty())
        QFile::remove(m_image);
}

// For /dev/loop0 this writes to /sys/block/loop0/queue/discard_max_bytes. The flush matters: QFile
// buffers the write, so a refusal by the kernel shows only there. Without a loop device the path
// leads nowhere and the result is false.
bool ScopedMount::TakeNoDiscards() const
{
    QFile limit(QStringLiteral("/sys/block/") + QFileInfo(m_loopDevice).fileName()
                + QStringLiteral("/queue/discard_max_bytes"));
    return limit.open(QIODevice::WriteOnly) && limit.write("0") == 1 && limit.flush();
}
