#include "run/FolderReading.h"
#include "platform/testing/NoRootBypass.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void WriteFile(const QString &path, int bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
}

} // namespace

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
        QCOMPARE(mkfifo(QFile::encodeName(root + "fifo").constData(), 0600), 0);

        const FolderReading reading = ReadFolder(root);
        QVERIFY(reading.ok);
        QCOMPARE(reading.files, QStringList({"B.txt", "a b.txt", "a.txt", "b.txt"}));
        QCOMPARE(reading.subfolders, QStringList({"Sub1", "sub2"}));
    }

    void anUnreadableFolderSaysWhy()
    {
        const FolderReading missing = ReadFolder(QStringLiteral("/nonexistent-quillon-folder/"));
        QVERIFY(!missing.ok);
        QCOMPARE(missing.error, QStringLiteral("No such file or directory"));

        QTemporaryDir tmp;
        const QString locked = tmp.path() + "/locked";
        QVERIFY(QDir().mkpath(locked));
        WriteFile(locked + "/a.txt", 1);
        QCOMPARE(chmod(QFile::encodeName(locked).constData(), 0), 0);
        FolderReading reading;
        {
            NoRootBypass asUser;
            QVERIFY(asUser.active());
            reading = ReadFolder(locked);
        }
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

        const FolderReading followed = ReadFolder(root + "link/", FolderLink::Follow);
        QVERIFY(followed.ok);
        QCOMPARE(followed.files, QStringList({"f.txt"}));
        QVERIFY(!ReadFolder(root + "link/", FolderLink::Refuse).ok);
        QVERIFY(!ReadFolder(root + "link", FolderLink::Refuse).ok);
    }

    void sizeOfAFileTakenAtItsTurn()
    {
        QTemporaryDir tmp;
        const QString root = tmp.path() + QLatin1Char('/');
        WriteFile(root + "f", 1234);
        QVERIFY(QFile::link(root + "f", root + "link"));
        QVERIFY(QDir().mkpath(root + "dir"));

        const FileSize size = SizeOfFile(root + "f");
        QCOMPARE(size.outcome, FileSize::Ok);
        QCOMPARE(size.bytes, 1234);
        QCOMPARE(SizeOfFile(root + "gone").outcome, FileSize::Vanished);
        QCOMPARE(SizeOfFile(root + "link").outcome, FileSize::NotRegular);
        QCOMPARE(SizeOfFile(root + "dir").outcome, FileSize::NotRegular);
    }
};

QTEST_MAIN(FolderReadingTest)
#include "FolderReading_test.moc"
