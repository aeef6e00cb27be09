#include "util/FileProc.h"

#include "platform/testing/NoRootBypass.h"
#include "platform/testing/ScopedMount.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <sys/stat.h>

namespace {

void Touch(const QString &path)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}

void Fifo(const QString &path)
{
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}

// Free space as df reports it, asked of the tool rather than of our code.
qint64 DfAvailable(const QString &path)
{
    QString out;
    if (!RunTool("df", {"--block-size=1", "--output=avail", path}, &out))
        return -100;
    return out.split('\n').last().trimmed().toLongLong();
}

} // namespace

class FileProcTest : public QObject {
    Q_OBJECT
private slots:
    void fileExistsAtTellsFilesFromFolders();
    void newFileNameInFolderStepsThroughLetters();
    void nextFreeFileNameStepsTheLastCharacter_data();
    void nextFreeFileNameStepsTheLastCharacter();
    void countMatchingFilesCountsRegularFilesOnly();
    void countMatchingFilesGivesTheErrorOnFailure();
    void countSubfoldersCountsRealFoldersQuietly();
    void volumeQueriesOfTheRunningSystem();
    void failureValuesOfTextsThatNameNoVolume_data();
    void failureValuesOfTextsThatNameNoVolume();
    void loopMountedExt4IsAFixedDriveWithItsRealFreeSpace();
    void tmpfsIsARamDrive();
};

void FileProcTest::fileExistsAtTellsFilesFromFolders()
{
    QTemporaryDir dir;
    const QString p = dir.path() + "/";
    Touch(p + "file");
    QDir().mkdir(p + "folder");
    QFile::link(p + "file", p + "link to file");
    QFile::link(p + "folder", p + "link to folder");
    QFile::link(p + "nowhere", p + "dangling");
    Fifo(p + "fifo");

    QVERIFY(FileExistsAt(p + "file"));
    QVERIFY(FileExistsAt(p + "link to file"));
    QVERIFY(FileExistsAt(p + "dangling"));
    QVERIFY(FileExistsAt(p + "fifo"));
    QVERIFY(!FileExistsAt(p + "folder"));
    QVERIFY(!FileExistsAt(p + "link to folder"));
    QVERIFY(!FileExistsAt(p + "missing"));
    QVERIFY(!FileExistsAt(p + "FILE"));
    QVERIFY(!FileExistsAt(""));
}

void FileProcTest::newFileNameInFolderStepsThroughLetters()
{
    QTemporaryDir dir;
    const QString p = dir.path() + "/";
    QCOMPARE(NewFileNameInFolder(dir.path()), p + "A");
    QCOMPARE(NewFileNameInFolder(p), p + "A");

    // A folder named A does not take the name; a file does.
    QDir().mkdir(p + "A");
    QCOMPARE(NewFileNameInFolder(p), p + "A");
    QDir().rmdir(p + "A");
    for (char c = 'A'; c <= 'Z'; ++c)
        Touch(p + QChar(c));
    QCOMPARE(NewFileNameInFolder(p), p + "ZA");
    Touch(p + "ZA");
    Touch(p + "ZB");
    QCOMPARE(NewFileNameInFolder(p), p + "ZC");

    QCOMPARE(NewFileNameInFolder(p + "missing"), QString());
    QCOMPARE(NewFileNameInFolder(p + "A"), QString());
}

void FileProcTest::nextFreeFileNameStepsTheLastCharacter_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("result");

    const QStringList none;
    QTest::newRow("first dummy") << none << "dummy0" << "dummy1";
    QTest::newRow("taken names stepped over") << QStringList{"dummy1", "dummy2"} << "dummy0" << "dummy3";
    QTest::newRow("colon skipped") << none << "dummy9" << "dummy;";
    QTest::newRow("less-than skipped") << QStringList{"dummy;"} << "dummy9" << "dummy=";
    QTest::newRow("dot and slash skipped") << none << "dummy-" << "dummy0";
    QTest::newRow("lower-case c skipped") << none << "dummyb" << "dummyd";
    QTest::newRow("upper-case C kept") << none << "dummyB" << "dummyC";
    QTest::newRow("m, e, t, s skipped") << QStringList{"dummyn", "dummyo", "dummyp", "dummyq", "dummyr"}
                                        << "dummyl" << "dummyu";
    QTest::newRow("code 254 runs out") << none << QString("dummy") + QChar(254) << QString();
    QTest::newRow("code 253 gives 254") << none << QString("dummy") + QChar(253) << QString("dummy") + QChar(254);
    QTest::newRow("all taken up to 254") << QStringList{QString("dummy") + QChar(254)}
                                         << QString("dummy") + QChar(253) << QString();
}

void FileProcTest::nextFreeFileNameStepsTheLastCharacter()
{
    QFETCH(QStringList, present);
    QFETCH(QString, start);
    QFETCH(QString, result);

    QTemporaryDir dir;
    const QString p = dir.path() + "/";
    for (const QString &name : present)
        Touch(p + name);
    QCOMPARE(NextFreeFileName(p + start), result.isEmpty() ? QString() : p + result);
}

void FileProcTest::countMatchingFilesCountsRegularFilesOnly()
{
    QTemporaryDir dir;
    const QString p = dir.path() + "/";
    Touch(p + "a.txt");
    Touch(p + "b.TXT");
    Touch(p + "c.doc");
    Touch(p + ".profile");
    Touch(p + "README");
    QDir().mkdir(p + "folder.txt");
    QDir().mkdir(p + "folder.txt/sub");
    Touch(p + "folder.txt/inner.txt");
    QFile::link(p + "a.txt", p + "link.txt");
    QFile::link(p + "folder.txt", p + "dirlink.txt");
    Fifo(p + "pipe.txt");

    QCOMPARE(CountMatchingFiles(p, "*.*"), qint64(5));
    QCOMPARE(CountMatchingFiles(dir.path(), "*.txt"), qint64(1));
    QCOMPARE(CountMatchingFiles(p, "*.TXT"), qint64(1));
    QCOMPARE(CountMatchingFiles(p, "*."), qint64(1));
    QCOMPARE(CountMatchingFiles(p, "a.txt"), qint64(1));
    QCOMPARE(CountMatchingFiles(p, "link.txt"), qint64(0));
    QCOMPARE(CountMatchingFiles(p + "folder.txt/sub", "*.*"), qint64(0));
    // A link to a folder is read as the folder it leads to, as a path given
    // by the user would be.
    QCOMPARE(CountMatchingFiles(p + "dirlink.txt", "*.txt"), qint64(1));
    // "*" takes names without a dot only; those it passed over for their
    // dot are counted apart, links and the FIFO not among them.
    qint64 leftForDot = 0;
    QCOMPARE(CountMatchingFiles(p, "*", nullptr, &leftForDot), qint64(1));
    QCOMPARE(leftForDot, qint64(4));
}

void FileProcTest::countMatchingFilesGivesTheErrorOnFailure()
{
    QTemporaryDir dir;
    const QString locked = dir.path() + "/locked";
    QDir().mkdir(locked);
    Touch(locked + "/a.txt");
    QCOMPARE(::chmod(QFile::encodeName(locked).constData(), 0), 0);

    int error = 0;
    qint64 leftForDot = 0;
    QCOMPARE(CountMatchingFiles(dir.path() + "/missing/", "*", &error, &leftForDot), qint64(-1));
    QCOMPARE(error, ENOENT);
    QCOMPARE(CountMatchingFiles(locked + "/a.txt", "*.*", &error), qint64(-1));
    QCOMPARE(error, ENOTDIR);
    {
        NoRootBypass asUser;
        QVERIFY(asUser.active());
        QCOMPARE(CountMatchingFiles(locked, "*", &error, &leftForDot), qint64(-1));
        QCOMPARE(error, EACCES);
    }
    QCOMPARE(leftForDot, qint64(0));
    ::chmod(QFile::encodeName(locked).constData(), 0700);
}

void FileProcTest::countSubfoldersCountsRealFoldersQuietly()
{
    QTemporaryDir dir;
    const QString p = dir.path() + "/";
    QDir().mkdir(p + "one");
    QDir().mkdir(p + "two");
    QDir().mkdir(p + "two/inner");
    QDir().mkdir(p + ".hidden");
    Touch(p + "file");
    QFile::link(p + "one", p + "link to one");
    QFile::link(p + "nowhere", p + "dangling");
    Fifo(p + "fifo");
    const QString locked = p + "locked";
    QDir().mkdir(locked);
    QDir().mkdir(locked + "/inside");
    QCOMPARE(::chmod(QFile::encodeName(locked).constData(), 0), 0);

    QCOMPARE(CountSubfolders(p), qint64(4));
    QCOMPARE(CountSubfolders(p + "two"), qint64(1));
    QCOMPARE(CountSubfolders(p + "one"), qint64(0));
    QCOMPARE(CountSubfolders(p + "missing"), qint64(-1));
    QCOMPARE(CountSubfolders(p + "file"), qint64(-1));
    {
        NoRootBypass asUser;
        QVERIFY(asUser.active());
        QCOMPARE(CountSubfolders(locked), qint64(-1));
    }
    ::chmod(QFile::encodeName(locked).constData(), 0700);
}

void FileProcTest::volumeQueriesOfTheRunningSystem()
{
    QTemporaryDir dir;
    const QString drive = DriveOfPath(dir.path());
    QVERIFY(!drive.isEmpty());
    QCOMPARE(drive, QStorageInfo(dir.path()).rootPath());
    // A path that does not exist yet is asked about through its folder.
    QCOMPARE(DriveOfPath(dir.path() + "/not/yet/there"), drive);
    QCOMPARE(DriveOfPath("/"), QString("/"));

    const QString home = FirstFixedDrive();
    QVERIFY(!home.isEmpty());
    QCOMPARE(home, QStorageInfo(QDir::homePath()).rootPath());

    QVERIFY(AvailableSpaceOf(dir.path()) >= 0);
    QVERIFY(DriveAccessible(dir.path() + "/not/yet/there"));
    QVERIFY(DriveTypeOf(dir.path()) >= 0);
    QVERIFY(ClusterSize(dir.path()) > 0);
    QCOMPARE(ClusterSize("  " + dir.path() + "/not/yet  "), ClusterSize(dir.path()));

    const QList<VolumeInfo> volumes = ListVolumes();
    auto listed = [&](const QString &mountPoint) {
        return std::any_of(volumes.begin(), volumes.end(),
                           [&](const VolumeInfo &v) { return v.mountPoint == mountPoint; });
    };
    QVERIFY(listed("/"));
    QVERIFY(listed(drive));
    QVERIFY(!listed("/proc"));
    QVERIFY(!listed("/sys"));
}

void FileProcTest::failureValuesOfTextsThatNameNoVolume_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << "   ";
    QTest::newRow("drive letter") << "c";
    QTest::newRow("drive path") << "C:\\Some\\File.txt";
    QTest::newRow("relative") << "some/folder";
}

void FileProcTest::failureValuesOfTextsThatNameNoVolume()
{
    QFETCH(QString, text);
    QCOMPARE(ClusterSize(text), -1);
    QCOMPARE(AvailableSpaceOf(text), qint64(-2));
    QVERIFY(!DriveAccessible(text));
    if (text.isEmpty())
        QCOMPARE(DriveTypeOf(text), -1);
}

void FileProcTest::loopMountedExt4IsAFixedDriveWithItsRealFreeSpace()
{
    QTemporaryDir work, mountPoint;
    QString why;
    auto mount = ScopedMount::MakeExt4Image(work.path(), mountPoint.path(), 32 << 20, 4096, &why);
    if (!mount)
        QSKIP(qPrintable("no loop-mounted ext4 image: " + why));
    const QString mp = mount->mountPoint();

    QCOMPARE(DriveOfPath(mp + "/lost+found"), mp);
    QCOMPARE(DriveTypeOf(mp), int(DriveTypeFixed));
    QCOMPARE(DriveTypeOf(mp + "/not/yet"), int(DriveTypeFixed));
    QCOMPARE(ClusterSize(mp + "/file"), 4096);

    const qint64 before = AvailableSpaceOf(mp);
    QCOMPARE(before, DfAvailable(mp));
    QVERIFY(before > 0 && before < 32 << 20);

    QFile file(mp + "/filler");
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(QByteArray(1 << 20, 'x')), qint64(1 << 20));
    QVERIFY(file.flush());
    QCOMPARE(::fsync(file.handle()), 0);
    file.close();
    const qint64 after = AvailableSpaceOf(mp + "/filler");
    QCOMPARE(after, DfAvailable(mp));
    QVERIFY2(before - after >= 1 << 20, qPrintable(QString::number(before - after)));

    const QList<VolumeInfo> volumes = ListVolumes();
    QVERIFY(std::any_of(volumes.begin(), volumes.end(), [&](const VolumeInfo &v) {
        return v.mountPoint == mp && v.fileSystemType == "ext4" && v.device == mount->loopDevice();
    }));
}

void FileProcTest::tmpfsIsARamDrive()
{
    QTemporaryDir mountPoint;
    QString why;
    auto mount = ScopedMount::MakeTmpfs(mountPoint.path(), 1 << 20, &why);
    if (!mount)
        QSKIP(qPrintable("no tmpfs: " + why));
    QCOMPARE(DriveTypeOf(mountPoint.path()), int(DriveTypeRam));
    QCOMPARE(AvailableSpaceOf(mountPoint.path()), qint64(1 << 20));
    QCOMPARE(DriveOfPath(mountPoint.path() + "/x"), mountPoint.path());
}

QTEST_MAIN(FileProcTest)
#include "FileProc_test.moc"
