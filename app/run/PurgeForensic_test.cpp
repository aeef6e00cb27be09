// The promise of a purge checked on a real file system: a tree of files full
// of markers on a loop-mounted ext4 image is purged through the report
// window with subfolders and "delete empty folders"; afterwards the raw
// device holds no marker and no folder of the tree is left. Needs root to
// mount; says so and skips otherwise.
#include "platform/testing/ScopedMount.h"
#include "run/PurgeEngine.h"
#include "run/frmReport.h"
#include "run/testing/FakeRunSetup.h"
#include "ui/testing/ScriptedUser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QByteArray kPrefix = "QNFORENSIC";
const QByteArray kControl = "QNCONTROL-";

QByteArray Marker(int i)
{
    return kPrefix + QByteArray::number(i) + "-";
}

// Occurrences of prefix on the raw device, read past every cache
// (O_DIRECT), so what counts is what reached the disk.
qint64 CountOnDevice(const QString &device, const QByteArray &prefix, QString *why)
{
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDONLY | O_DIRECT | O_CLOEXEC);
    if (fd < 0) {
        *why = QStringLiteral("cannot open %1").arg(device);
        return -1;
    }
    constexpr size_t kChunk = 1 << 20;
    void *buffer = nullptr;
    if (::posix_memalign(&buffer, 4096, kChunk + 4096) != 0) {
        ::close(fd);
        return -1;
    }
    char *data = static_cast<char *>(buffer);
    qint64 found = 0;
    QByteArray tail;   // the end of the previous chunk, for markers across chunks
    for (;;) {
        const ssize_t got = ::read(fd, data, kChunk);
        if (got <= 0)
            break;
        const QByteArray window = tail + QByteArray::fromRawData(data, got);
        for (qsizetype at = window.indexOf(prefix); at >= 0; at = window.indexOf(prefix, at + 1)) {
            if (at + prefix.size() > tail.size())
                ++found;
        }
        tail = window.right(prefix.size() - 1);
    }
    ::free(buffer);
    ::close(fd);
    return found;
}

} // namespace

class PurgeForensicTest : public QObject {
    Q_OBJECT
private slots:
    void purgedTreeLeavesNothingOnTheDisk()
    {
        QString why;
        if (!BindEngine(&why))
            QFAIL(qPrintable(why));
        QTemporaryDir imageFolder;
        QTemporaryDir mountPoint;
        auto mount = ScopedMount::MakeExt4Image(imageFolder.path(), mountPoint.path(), 32 << 20, 4096, &why);
        if (!mount)
            QSKIP(qPrintable(QStringLiteral("loop mounts are impossible here: ") + why));

        const QString root = mountPoint.path() + QStringLiteral("/tree/");
        const QStringList files = {"a.txt", "sub1/b.txt", "sub1/sub2/c.dat", "sub1/sub2/d", "sub3/e.txt",
                                   "sub3/deeper/deepest/f.log"};
        const int sizes[] = {5000, 16384, 70001, 1, 40000, 123457};
        for (int i = 0; i < files.size(); ++i) {
            const QString path = root + files[i];
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            const QByteArray marker = Marker(i);
            QByteArray content = marker.repeated(sizes[i] / marker.size() + 1).left(sizes[i]);
            if (content.size() < marker.size())
                content = marker;   // even the smallest file holds one whole marker
            QCOMPARE(f.write(content), content.size());
            QVERIFY(f.flush());
            QCOMPARE(::fsync(f.handle()), 0);
        }
        // The control: a file only deleted, as without a purge, whose
        // content the device still holds afterwards.
        {
            QFile control(mountPoint.path() + QStringLiteral("/control"));
            QVERIFY(control.open(QIODevice::WriteOnly));
            QVERIFY(control.write(kControl.repeated(2000)) > 0);
            QVERIFY(control.flush());
            QCOMPARE(::fsync(control.handle()), 0);
            control.close();
            QVERIFY(control.remove());
        }
        ::sync();
        const qint64 before = CountOnDevice(mount->loopDevice(), kPrefix, &why);
        QVERIFY2(before >= files.size(), qPrintable(why));

        ScriptedUser user;
        FakeRunSetup setup;
        setup.subdirectories = true;
        setup.purgeType = 2;
        PurgeOptions options;
        options.blnDeleteEmptyFolders = true;
        options.blnPurgeSlack = true;
        frmReport report(setup);
        report.show();
        report.ProcessFiles(RequestFromSetup(RunKind::Purge, setup, root, QStringLiteral("*.*"), options));
        QCOMPARE(report.LastResult().intNumFilesPurged, qint64(files.size()));
        QVERIFY(report.ReportText().contains(QStringLiteral("Number of folders removed: 5\r\n")));
        QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                 QStringList());

        ::sync();
        QCOMPARE(CountOnDevice(mount->loopDevice(), kPrefix, &why), qint64(0));
        QVERIFY(CountOnDevice(mount->loopDevice(), kControl, &why) > 0);
    }
};

QTEST_MAIN(PurgeForensicTest)
#include "PurgeForensic_test.moc"
