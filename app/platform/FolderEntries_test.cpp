/*
 * Runs ForEachFolderEntry and SystemErrorText against real files, folders, links and a FIFO in
 * temporary directories. The first test checks the kind and name of every entry, also where names
 * are not UTF-8; the second checks which errno comes back for each way a folder can fail to open.
 * The third compares error texts fetched on four threads at once with texts fetched beforehand on
 * one.
 */
#include "platform/FolderEntries.h"
#include "platform/NameBytes.h"
#include "platform/testing/NoRootBypass.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

class FolderEntriesTest : public QObject {
    Q_OBJECT
private slots:
    void reportsEachEntryAsTheFolderRecordsIt();
    void failsWithTheSystemsReason();
    void errorTextsOnManyThreadsAtOnce();
};

void FolderEntriesTest::reportsEachEntryAsTheFolderRecordsIt()
{
    QTemporaryDir dir;
    const QString p = dir.path() + "/";
    QFile file(p + "file");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(QDir().mkdir(p + "folder"));
    QVERIFY(QFile::link(p + "file", p + "link to file"));
    QVERIFY(QFile::link(p + "folder", p + "link to folder"));
    QVERIFY(QFile::link(p + "nowhere", p + "dangling"));
    QCOMPARE(::mkfifo(QFile::encodeName(p + "fifo").constData(), 0600), 0);
    // A name that is not valid UTF-8 still comes back, and is counted.
    QFile odd(QString::fromUtf8(QFile::encodeName(p)) + QFile::decodeName("odd\xff"));
    QVERIFY(odd.open(QIODevice::WriteOnly));
    odd.close();

    QMap<QString, EntryKind> seen;
    int error = 0;
    QVERIFY(ForEachFolderEntry(dir.path(), [&](const FolderEntry &e) { seen.insert(e.name, e.kind); }, &error));
    // A file, a folder, three links, the FIFO and the odd name make seven; "." or ".." in the
    // listing would raise the count.
    QCOMPARE(seen.size(), 7);
    QCOMPARE(seen.value("file"), EntryKind::File);
    QCOMPARE(seen.value("folder"), EntryKind::Folder);
    QCOMPARE(seen.value("link to file"), EntryKind::Link);
    QCOMPARE(seen.value("link to folder"), EntryKind::Link);
    QCOMPARE(seen.value("dangling"), EntryKind::Link);
    QCOMPARE(seen.value("fifo"), EntryKind::Other);
    QCOMPARE(seen.value(QFile::decodeName("odd\xff")), EntryKind::File);

    // A folder whose own name is not UTF-8, named by the program's text for it.
    const QByteArray latin = QFile::encodeName(p) + "vol\xE9";
    // The raw system call is used because a lone E9 byte is not valid UTF-8, and the folder must
    // carry exactly that byte on disk.
    QCOMPARE(::mkdir(latin.constData(), 0700), 0);
    const int inside = ::open((latin + "/inside").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(inside >= 0);
    ::close(inside);
    QStringList names;
    QVERIFY(ForEachFolderEntry(NameText(latin), [&](const FolderEntry &e) { names.append(e.name); }, &error));
    QCOMPARE(names, QStringList{"inside"});
    // By bytes: QTemporaryDir would lose the name.
    QCOMPARE(::unlink((latin + "/inside").constData()), 0);
    QCOMPARE(::rmdir(latin.constData()), 0);
}

void FolderEntriesTest::failsWithTheSystemsReason()
{
    QTemporaryDir dir;
    int error = 0;
    auto ignore = [](const FolderEntry &) {};

    QVERIFY(!ForEachFolderEntry(dir.path() + "/missing", ignore, &error));
    QCOMPARE(error, ENOENT);
    // This is the C or English wording, so the comparison depends on the locale the test runs in.
    QCOMPARE(SystemErrorText(error), QString("No such file or directory"));

    QFile file(dir.path() + "/file");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(!ForEachFolderEntry(file.fileName(), ignore, &error));
    QCOMPARE(error, ENOTDIR);

    QVERIFY(QFile::link(dir.path(), dir.path() + "/link"));
    // The link opens by default and fails only under Refuse, so the difference comes from the flag
    // and not from the link's target.
    QVERIFY(ForEachFolderEntry(dir.path() + "/link", ignore, &error));
    QVERIFY(!ForEachFolderEntry(dir.path() + "/link", ignore, &error, FolderLink::Refuse));
    QCOMPARE(error, ENOTDIR);
    // Under Refuse the trailing slash is cut before opening, so "link/" is still seen as a link.
    // The next line shows that a real folder written with a slash is not refused by mistake.
    QVERIFY(!ForEachFolderEntry(dir.path() + "/link/", ignore, &error, FolderLink::Refuse));
    QVERIFY(ForEachFolderEntry(dir.path() + "/", ignore, &error, FolderLink::Refuse));

    const QString locked = dir.path() + "/locked";
    QVERIFY(QDir().mkdir(locked));
    QCOMPARE(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    {
        // Root may read a folder whatever its mode, so the expected EACCES needs that privilege
        // set aside, here just for this block.
        NoRootBypass asUser;
        QVERIFY(asUser.active());
        QVERIFY(!ForEachFolderEntry(locked, ignore, &error));
        QCOMPARE(error, EACCES);
    }
    // Listing the parent still works with the locked folder in it: finding out an entry's kind and
    // identity needs no right to open the entry.
    QVERIFY(ForEachFolderEntry(dir.path(), ignore, &error));
    ::chmod(QFile::encodeName(locked).constData(), 0700);
}

// Purges describe failures on the engine's thread while the walk describes
// its own: each caller gets its own error's text, never another's.
void FolderEntriesTest::errorTextsOnManyThreadsAtOnce()
{
    const int errors[] = {ENOENT, EACCES, ENOTDIR, EPERM};
    QStringList expected;
    for (int error : errors)
        expected << SystemErrorText(error);
    QCOMPARE(expected.first(), QString("No such file or directory"));
    // 987654 is no errno value; the caller must still get some text to show.
    QVERIFY(!SystemErrorText(987654).isEmpty());

    // Each thread counts in its own element, so no lock is needed, and the totals are read only
    // after every join.
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20000; ++i) {
                if (SystemErrorText(errors[t]) != expected[t])
                    ++wrong[t];
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(wrong, std::vector<int>(4, 0));
}

QTEST_GUILESS_MAIN(FolderEntriesTest)
#include "FolderEntries_test.moc"
