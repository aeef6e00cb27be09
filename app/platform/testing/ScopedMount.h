// Real volumes for tests: a tmpfs or a loop-mounted ext4, btrfs or xfs image,
// mounted for the life of one object and always taken down again (unmounted,
// loop device detached, image removed), also when the test fails half-way.
// Mounting needs root; Make* return nullptr and say why when it cannot be done.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class ScopedMount {
public:
    // A tmpfs of the given size on mountPoint (an existing empty folder).
    static std::unique_ptr<ScopedMount> MakeTmpfs(const QString &mountPoint, qint64 bytes, QString *why);
    // An ext4 file system with the given block size in an image file of the
    // given size (created in imageFolder), attached to a free loop device and
    // mounted on mountPoint.
    static std::unique_ptr<ScopedMount> MakeExt4Image(const QString &imageFolder, const QString &mountPoint,
                                                      qint64 bytes, int blockSize, QString *why);
    // The same with btrfs (which wants an image of 128 MiB or more; a sparse
    // file takes little of that on the disk).
    static std::unique_ptr<ScopedMount> MakeBtrfsImage(const QString &imageFolder, const QString &mountPoint,
                                                       qint64 bytes, QString *why);
    // The same with xfs (at least 300 MiB; reflinks are on by default).
    static std::unique_ptr<ScopedMount> MakeXfsImage(const QString &imageFolder, const QString &mountPoint,
                                                     qint64 bytes, QString *why);
    // source (a file or a folder) bound onto mountPoint (an existing file or
    // folder), as chroots and containers bind /etc/hosts or /home.
    static std::unique_ptr<ScopedMount> MakeBind(const QString &source, const QString &mountPoint, QString *why);
    ~ScopedMount();
    ScopedMount(const ScopedMount &) = delete;
    ScopedMount &operator=(const ScopedMount &) = delete;

    QString mountPoint() const { return m_mountPoint; }
    QString loopDevice() const { return m_loopDevice; }
    QString image() const { return m_image; }
    // The image's loop device takes no discards from here on (its
    // discard_max_bytes set to 0), so a trim after a purge cannot hide what
    // the purge itself left in the image. False when it cannot be set.
    bool TakeNoDiscards() const;

private:
    ScopedMount() = default;
    static std::unique_ptr<ScopedMount> MakeImage(const QString &mkfs, const QStringList &mkfsArguments,
                                                  const QString &imageFolder, const QString &mountPoint,
                                                  qint64 bytes, QString *why);
    QString m_mountPoint;
    QString m_loopDevice;
    QString m_image;
    bool m_mounted = false;
};

// Runs a program to its end; false with its output in *output on failure.
bool RunTool(const QString &program, const QStringList &arguments, QString *output = nullptr);
