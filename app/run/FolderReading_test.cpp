/*
 * Checks how a folder is read and how a file's size is taken, against real files, links and
 * folders that each test makes in a temporary directory. The reading tests go from a path to a
 * held folder to a reading, then compare its names, its ok flag or its error text. A subfolder is
 * opened with the identity its parent's reading gave, so a swap between the two steps shows. The
 * size test asks by name within one folder that stays held.
 */
#include "run/FolderReading.h"
#include "platform/testing/NoRootBypass.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void WriteFile(const QString &path, int bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
}

// Old readings by path; inside a walk a link is refused.
FolderReading ReadPath(const QString &folder, FolderLink link = FolderLink::Refuse)
{
    // The held folder is a temporary that lives to the end of this full expression, so it is still
    // held while ReadFolder works on it.
    return ReadFolder(HeldFolder::Open(QFile::encodeName(folder), link));
}

QList<QByteArray> Names(const QList<SubfolderEntry> &subfolders)
{
    QList<QByteArray> names;
    for (const SubfolderEntry &entry : subfolders)
        names.append(entry.name);
    return names;
}

} // namespace

// Qt Test runs each private slot as a test of its own; each makes its own temporary directory, so
// none depends on the order they run in.
class FolderReadingTest : public QObject {
    Q_OBJECT

private slots:
    void regularFilesAndRealFoldersInNameOrder()
    {
        QTemporaryDir tmp;
        const QString root = tmp.path() + QLatin1Char('/');
        WriteFile(root + "b.txt", 1);
        WriteFile(root + "a.txt", 1);
        WriteFile(root + "B.txt", 1);
        WriteFile(root + "a b.txt", 1);
        QVERIFY(QDir().mkpath(root + "sub2"));
        QVERIFY(QDir().mkpath(root + "Sub1"));
        QVERIFY(QFile::link(root + "a.txt", root + "link-to-file"));
        QVERIFY(QFile::link(root + "sub2", root + "link-to-folder"));
        QVERIFY(QFile::link(root + "nowhere", root + "dangling"));
        // A fifo is neither a regular file nor a folder, so it must appear in neither list, like
        // the three links above.
        QCOMPARE(mkfifo(QFile::encodeName(root + "fifo").constData(), 0600), 0);

        const FolderReading reading = ReadPath(root);
        QVERIFY(reading.ok);
        // Plain byte order, not a locale's: 'B' (0x42) comes before 'a' (0x61), and "a b.txt"
        // before "a.txt" because a blank (0x20) is less than a dot (0x2e).
        QCOMPARE(reading.files, QList<QByteArray>({"B.txt", "a b.txt", "a.txt", "b.txt"}));
        QCOMPARE(Names(reading.subfolders), QList<QByteArray>({"Sub1", "sub2"}));
    }

    // Names stay the file system's bytes, in byte order; a folder swapped
    // since its parent was read is not read, and says so.
    void bytesInByteOrderAndAReplacedFolder()
    {
        QTemporaryDir tmp;
        const QByteArray root = QFile::encodeName(tmp.path()) + '/';
        for (const QByteArray &name : {QByteArray("caf\xe9.txt"), QByteArray("caf\xc3\xa9.txt"), QByteArray("Z")}) {
            // Created through the system call because "caf\xe9.txt" is not valid UTF-8; the bytes
            // reach the file system without passing through a QString.
            const int fd = ::open((root + name).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        QCOMPARE(::mkdir((root + "sub\xff").constData(), 0755), 0);
        const HeldFolder held = HeldFolder::Open(root);
        const FolderReading reading = ReadFolder(held);
        // Bytes compare as unsigned: Z (0x5a) before c (0x63), then 0xc3 before 0xe9 at the fourth
        // byte.
        QCOMPARE(reading.files, QList<QByteArray>({"Z", "caf\xc3\xa9.txt", "caf\xe9.txt"}));
        QCOMPARE(Names(reading.subfolders), QList<QByteArray>({"sub\xff"}));

        QCOMPARE(::rmdir((root + "sub\xff").constData()), 0);
        // The same name now leads to a real folder, but through a link, while the identity passed
        // below is still that of the removed one.
        QCOMPARE(::symlink("/", (root + "sub\xff").constData()), 0);
        const FolderReading replaced =
            ReadFolder(HeldFolder::OpenSubfolder(held, "sub\xff", reading.subfolders[0].identity));
        QVERIFY(!replaced.ok);
        QCOMPARE(replaced.error, QStringLiteral("replaced since it was found"));
        // Works on the raw bytes of the names, and removes the link to "/" itself without
        // following it.
        std::filesystem::remove_all(root.toStdString());
    }

    void anUnreadableFolderSaysWhy()
    {
        const FolderReading missing = ReadPath(QStringLiteral("/nonexistent-quillon-folder/"));
        QVERIFY(!missing.ok);
        QCOMPARE(missing.error, QStringLiteral("No such file or directory"));

        QTemporaryDir tmp;
        const QString locked = tmp.path() + "/locked";
        QVERIFY(QDir().mkpath(locked));
        WriteFile(locked + "/a.txt", 1);
        QCOMPARE(chmod(QFile::encodeName(locked).constData(), 0), 0);
        FolderReading reading;
        {
            // Root may read a folder whatever its mode, so the refusal can only be seen while this
            // guard is active; its block ends before the mode is restored.
            NoRootBypass asUser;
            QVERIFY(asUser.active());
            reading = ReadPath(locked);
        }
        // Restored before the checks, since a failing check leaves the function at once and the
        // temporary directory could then not empty this folder.
        chmod(QFile::encodeName(locked).constData(), 0700);
        QVERIFY(!reading.ok);
        QCOMPARE(reading.error, QStringLiteral("Permission denied"));
        QVERIFY(reading.files.isEmpty());
    }

    // Only the folder the user chose may be a link; one met inside a walk
    // was a folder when its parent was read and is refused now.
    void aLinkIsReadOnlyAsTheStartFolder()
    {
        QTemporaryDir tmp;
        const QString root = tmp.path() + QLatin1Char('/');
        QVERIFY(QDir().mkpath(root + "real"));
        WriteFile(root + "real/f.txt", 3);
        QVERIFY(QFile::link(root + "real", root + "link"));

        const FolderReading followed = ReadPath(root + "link/", FolderLink::Follow);
        QVERIFY(followed.ok);
        QCOMPARE(followed.files, QList<QByteArray>({"f.txt"}));
        // Both spellings are tried because a trailing slash makes the system's path lookup follow
        // a link, even where the last component would otherwise be refused.
        QVERIFY(!ReadPath(root + "link/", FolderLink::Refuse).ok);
        QVERIFY(!ReadPath(root + "link", FolderLink::Refuse).ok);
    }

    void sizeOfAFileTakenAtItsTurn()
    {
        QTemporaryDir tmp;
        const QString root = tmp.path() + QLatin1Char('/');
        WriteFile(root + "f", 1234);
        QVERIFY(QFile::link(root + "f", root + "link"));
        QVERIFY(QDir().mkpath(root + "dir"));
        // A second hard link raises the file's link count to 2; the symbolic link above does not
        // add to it.
        QCOMPARE(::link(QFile::encodeName(root + "f").constData(), QFile::encodeName(root + "second name").constData()),
                 0);

        const HeldFolder held = HeldFolder::Open(QFile::encodeName(root));
        const FileSize size = SizeOfFile(held, "f");
        QCOMPARE(size.outcome, FileSize::Ok);
        QCOMPARE(size.bytes, 1234);
        QCOMPARE(size.links, quint64(2));
        QCOMPARE(SizeOfFile(held, "gone").outcome, FileSize::Vanished);
        // The link is judged itself: its target is a regular file, yet the outcome is NotRegular.
        QCOMPARE(SizeOfFile(held, "link").outcome, FileSize::NotRegular);
        QCOMPARE(SizeOfFile(held, "dir").outcome, FileSize::NotRegular);
    }
};

QTEST_MAIN(FolderReadingTest)
#include "FolderReading_test.moc"
