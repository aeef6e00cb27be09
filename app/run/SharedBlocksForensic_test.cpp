// Blocks a purged file shares, on real volumes: a reflinked copy on xfs and
// on btrfs, and a btrfs snapshot, keep the file's old contents, and the
// file's report line says so; the purge goes on, and the copy keeps what it
// had. A plain file (ext4, and xfs that could share but does not) gets no
// such words. Mounting needs root; without it the test is skipped.
#include "platform/testing/ScopedMount.h"
#include "run/PurgeOneFile.h"
#include "run/Run.h"
#include "run/testing/ScriptedRunHost.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Not compressible, so btrfs and xfs store it as it is, in several blocks.
QByteArray Contents()
{
    QByteArray bytes;
    quint32 x = 2463534242u;
    while (bytes.size() < 256 * 1024) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes.append(reinterpret_cast<const char *>(&x), sizeof x);
    }
    return bytes;
}

bool Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class SharedBlocksForensicTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void reportLineTellsOfSharedBlocks_data()
    {
        QTest::addColumn<QString>("fileSystem");
        QTest::addColumn<QString>("keeper");   // reflink, snapshot or none
        QTest::addColumn<bool>("told");
        QTest::newRow("xfs, reflinked copy") << "xfs" << "reflink" << true;
        QTest::newRow("btrfs, reflinked copy") << "btrfs" << "reflink" << true;
        QTest::newRow("btrfs, snapshot") << "btrfs" << "snapshot" << true;
        QTest::newRow("xfs, plain file") << "xfs" << "none" << false;
        QTest::newRow("ext4, plain file") << "ext4" << "none" << false;
    }
    void reportLineTellsOfSharedBlocks()
    {
        QFETCH(QString, fileSystem);
        QFETCH(QString, keeper);
        QFETCH(bool, told);

        QTemporaryDir work, mountPoint;
        QString why;
        std::unique_ptr<ScopedMount> mount;
        if (fileSystem == "xfs")
            mount = ScopedMount::MakeXfsImage(work.path(), mountPoint.path(), 320 << 20, &why);
        else if (fileSystem == "btrfs")
            mount = ScopedMount::MakeBtrfsImage(work.path(), mountPoint.path(), 128 << 20, &why);
        else
            mount = ScopedMount::MakeExt4Image(work.path(), mountPoint.path(), 32 << 20, 4096, &why);
        if (!mount)
            QSKIP(qPrintable("no loop-mounted image: " + why));
        const QString volume = QFileInfo(mountPoint.path()).canonicalFilePath();

        // On btrfs the files lie in a subvolume, which a snapshot can take.
        QString base = volume;
        if (fileSystem == "btrfs") {
            base = volume + "/sub";
            QVERIFY2(RunTool("btrfs", {"subvolume", "create", base}, &why), qPrintable(why));
        }
        const QString target = base + "/target/";
        QVERIFY(QDir().mkpath(target));
        const QByteArray contents = Contents();
        QVERIFY(Write(target + "a.txt", contents));
        QString kept;
        if (keeper == "reflink") {
            kept = volume + "/copy.txt";
            QVERIFY2(RunTool("cp", {"--reflink=always", target + "a.txt", kept}, &why), qPrintable(why));
        } else if (keeper == "snapshot") {
            QVERIFY2(RunTool("sync", {"-f", target + "a.txt"}, &why), qPrintable(why));
            QVERIFY2(RunTool("btrfs", {"subvolume", "snapshot", base, volume + "/snap"}, &why), qPrintable(why));
            kept = volume + "/snap/target/a.txt";
        }

        RunRequest request;
        request.kind = RunKind::Purge;
        request.strDirpath = target;
        request.strFilespec = "*.txt";
        request.strPurgeTypeCaption = "Random bytes, once (= 1 overwrite)";
        request.storageFacts = StorageFacts::None();   // the file's line alone
        ScriptedRunHost host;
        Run run(request, host);
        run.ProcessFiles();

        QVERIFY2(run.Result().intNumFilesPurged == 1, qPrintable(host.report + host.events.join('\n')));
        QVERIFY(!QFileInfo::exists(target + "a.txt"));
        const QString line = "a.txt (262,144 bytes) purged." + QString(told ? SharedBlocksText() : QString()) + "\r\n";
        QVERIFY2(host.report.contains(target + "\r\n" + line), qPrintable(host.report));
        QCOMPARE(host.report.contains(SharedBlocksText()), told);
        // What the other file or the snapshot holds stays theirs.
        if (!kept.isEmpty())
            QCOMPARE(Read(kept), contents);
    }
};

QTEST_GUILESS_MAIN(SharedBlocksForensicTest)
#include "SharedBlocksForensic_test.moc"
