/*
 * Runs HeldFolder against real temporary folders and compares what a hold reports with what lstat
 * says of the same names. Trees are built with plain system calls, so names can be any bytes and
 * links can be put where folders were. The tests for replaced folders depend on their order: take
 * the identity of a subfolder, change what its name leads to, then pass the old identity to
 * OpenSubfolder or RemoveSubfolder. What happens through the hold is then told apart from what the
 * name alone would lead to.
 */
#include "platform/HeldFolder.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Bytes(const QString &path)
{
    return QFile::encodeName(path);
}

// The name goes to open as bytes, since one such as "caf\xe9.txt" would not survive the way
// through the QString that QFile takes.
void Write(const QByteArray &path, const QByteArray &content)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, content.constData(), content.size()), ssize_t(content.size()));
    ::close(fd);
}

// The path passes through a QString here, so this suits only names that decode and encode back to
// the same bytes. A failed open gives a text that matches no expected content and shows in the
// comparison's message.
QByteArray Read(const QByteArray &path)
{
    QFile f(QFile::decodeName(path));
    if (!f.open(QIODevice::ReadOnly))
        return "(cannot be opened)";
    return f.readAll();
}

// lstat gives a link its own identity rather than its target's. A name that cannot be examined
// gives device 0 and inode 0.
FileIdentity IdentityOf(const QByteArray &path)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return {};
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for the slot
// of the same name without that ending.
class HeldFolderTest : public QObject {
    Q_OBJECT
private slots:
    void readsNamesAsBytesAndFoldersWithTheirIdentity()
    {
        QTemporaryDir dir;
        const QByteArray root = Bytes(dir.path()) + '/';
        Write(root + "caf\xe9.txt", "x");
        // CR and LF are legal in a Linux file name, so this must come back as one entry, not as
        // two lines.
        Write(root + "fake.txt\r\nevil.txt", "x");
        // The literal is split because a hex escape takes in all hex digits that follow: "\xffdir"
        // would read the d of dir as part of the escape.
        QCOMPARE(::mkdir(root + "bad\xff" "dir", 0755), 0);
        QCOMPARE(::symlink("bad\xff" "dir", root + "link"), 0);

        const HeldFolder held = HeldFolder::Open(root);
        QVERIFY(held.IsHeld());
        QCOMPARE(held.Identity(), IdentityOf(root));
        for (int reading = 0; reading < 2; ++reading) {   // each reading starts at the first entry
            QMap<QByteArray, EntryKind> kinds;
            FileIdentity folderIdentity;
            QVERIFY(held.ForEachEntry([&](const QByteArray &name, EntryKind kind, const FileIdentity &identity) {
                kinds.insert(name, kind);
                // The tree has a single folder, so one variable is enough. The link to it is
                // reported as a link and must not reach this branch.
                if (kind == EntryKind::Folder)
                    folderIdentity = identity;
            }));
            // Comparing whole maps also fails on an entry too many, such as "." or "..".
            QCOMPARE(kinds, (QMap<QByteArray, EntryKind>{{"caf\xe9.txt", EntryKind::File},
                                                          {"fake.txt\r\nevil.txt", EntryKind::File},
                                                          {"bad\xff" "dir", EntryKind::Folder},
                                                          {"link", EntryKind::Link}}));
            QCOMPARE(folderIdentity, IdentityOf(root + "bad\xff" "dir"));
        }
        // QTemporaryDir cannot take such names away.
        std::filesystem::remove_all(root.toStdString());
    }

    void examinesEntriesWithoutFollowingLinks()
    {
        QTemporaryDir dir;
        const QByteArray root = Bytes(dir.path()) + '/';
        Write(root + "one", "12345");
        Write(root + "two", "ab");
        // A hard link adds a second name to the same file, so the link count of "two" rises from 1
        // to 2.
        QCOMPARE(::link(root + "two", root + "two again"), 0);
        // The target is a regular file, so following the link would report File instead of Link.
        QCOMPARE(::symlink("one", root + "link"), 0);
        const HeldFolder held = HeldFolder::Open(root);

        const EntryStat one = held.StatEntry("one");
        QCOMPARE(one.outcome, EntryStat::Ok);
        QCOMPARE(one.kind, EntryKind::File);
        QCOMPARE(one.size, qint64(5));
        QCOMPARE(one.links, quint64(1));
        QCOMPARE(one.identity, IdentityOf(root + "one"));
        QCOMPARE(held.StatEntry("two").links, quint64(2));
        QCOMPARE(held.StatEntry("link").kind, EntryKind::Link);
        QCOMPARE(held.StatEntry("gone").outcome, EntryStat::Vanished);
    }

    // A name that now leads to something else counts as Replaced, while a name that is gone is a
    // System failure carrying the errno of the open. The kinds travel as int, a type QTest columns
    // take without registration.
    void enteringAFolderChecksItIsTheOneThatWasRead_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("failure");
        QTest::newRow("unchanged") << "none" << int(FolderFailure::None);
        QTest::newRow("swapped for a link") << "link" << int(FolderFailure::Replaced);
        QTest::newRow("swapped for another folder") << "folder" << int(FolderFailure::Replaced);
        QTest::newRow("swapped for a file") << "file" << int(FolderFailure::Replaced);
        QTest::newRow("removed") << "removed" << int(FolderFailure::System);
    }
    void enteringAFolderChecksItIsTheOneThatWasRead()
    {
        QFETCH(QString, change);
        QFETCH(int, failure);
        QTemporaryDir dir;
        QTemporaryDir outside;
        const QByteArray root = Bytes(dir.path()) + '/';
        QCOMPARE(::mkdir(root + "sub", 0755), 0);
        // Taken before the change below, as a walk would have it from reading the parent.
        const FileIdentity read = IdentityOf(root + "sub");
        const HeldFolder held = HeldFolder::Open(root);

        // Renaming keeps the first folder alive, and with it its inode number. Were it deleted,
        // the mkdir below could be given the same number and the new folder would pass for the old
        // one. For "removed" this rename is the whole change: the name is gone.
        if (change != "none")
            QCOMPARE(::rename(root + "sub", root + "moved"), 0);
        if (change == "link")
            QCOMPARE(::symlink(Bytes(outside.path()).constData(), root + "sub"), 0);
        else if (change == "folder")
            QCOMPARE(::mkdir(root + "sub", 0755), 0);
        else if (change == "file")
            Write(root + "sub", "x");

        const HeldFolder sub = HeldFolder::OpenSubfolder(held, "sub", read);
        QCOMPARE(int(sub.Failure().kind), failure);
        QCOMPARE(sub.IsHeld(), failure == int(FolderFailure::None));
        if (change == "removed")
            QCOMPARE(sub.Failure().error, ENOENT);
    }

    // The path handed on goes through the hold: what happens to the
    // folder's name afterwards changes nothing about where it leads.
    void pathsThroughTheHoldCannotBeRedirected()
    {
        QTemporaryDir dir;
        QTemporaryDir outside;
        const QByteArray root = Bytes(dir.path()) + '/';
        QCOMPARE(::mkdir(root + "sub", 0755), 0);
        Write(root + "sub/a.txt", "inside");
        Write(Bytes(outside.path()) + "/a.txt", "outside");

        HeldFolder parent = HeldFolder::Open(root);
        const HeldFolder sub = HeldFolder::OpenSubfolder(parent, "sub", IdentityOf(root + "sub"));
        QVERIFY(sub.IsHeld());
        QCOMPARE(::rename(root + "sub", root + "moved"), 0);
        // From here on the name sub leads to the outside folder, so opening root + "sub/a.txt"
        // would give "outside". Reading "inside" below shows that the path went through the
        // descriptor.
        QCOMPARE(::symlink(Bytes(outside.path()).constData(), root + "sub"), 0);

        QCOMPARE(Read(sub.PathOf("a.txt")), QByteArray("inside"));
        // A second hold keeps the path valid when the first one ends.
        HeldFolder copy = sub.Duplicate();
        const QByteArray path = copy.PathOf("a.txt");
        {
            HeldFolder gone = std::move(parent);
        }
        QCOMPARE(Read(path), QByteArray("inside"));
        QCOMPARE(Read(Bytes(outside.path()) + "/a.txt"), QByteArray("outside"));
    }

    void removesOnlyTheEmptyFolderThatWasRead()
    {
        QTemporaryDir dir;
        QTemporaryDir outside;
        const QByteArray root = Bytes(dir.path()) + '/';
        for (const char *name : {"empty", "full", "swapped"})
            QCOMPARE(::mkdir(root + name, 0755), 0);
        Write(root + "full/keep", "x");
        const FileIdentity empty = IdentityOf(root + "empty");
        const FileIdentity full = IdentityOf(root + "full");
        const FileIdentity swapped = IdentityOf(root + "swapped");
        // The identity of the real folder was recorded above; the name is then freed so that a
        // link can take its place.
        QCOMPARE(::rmdir(root + "swapped"), 0);
        QCOMPARE(::symlink(Bytes(outside.path()).constData(), root + "swapped"), 0);
        const HeldFolder held = HeldFolder::Open(root);

        QCOMPARE(int(held.RemoveSubfolder("empty", empty).kind), int(FolderFailure::None));
        QVERIFY(!QFileInfo::exists(QFile::decodeName(root + "empty")));
        // The identity matches here, so the refusal comes from the kernel, and its ENOTEMPTY is
        // handed on as a System failure.
        const FolderFailure notEmpty = held.RemoveSubfolder("full", full);
        QCOMPARE(int(notEmpty.kind), int(FolderFailure::System));
        QCOMPARE(notEmpty.error, ENOTEMPTY);
        QCOMPARE(int(held.RemoveSubfolder("swapped", swapped).kind), int(FolderFailure::Replaced));
        // Both the link and the folder it leads to must outlast the refused removal.
        QVERIFY(QFileInfo(QFile::decodeName(root + "swapped")).isSymLink());
        QVERIFY(QFileInfo::exists(outside.path()));
    }

    void theStartFolderMayBeALinkOnlyWhenAllowed()
    {
        QTemporaryDir dir;
        const QByteArray root = Bytes(dir.path()) + '/';
        QCOMPARE(::mkdir(root + "real", 0755), 0);
        QCOMPARE(::symlink("real", root + "link"), 0);
        // With a slash at the end the kernel resolves a link even under O_NOFOLLOW, so the refusal
        // below has to hold for this spelling too.
        QVERIFY(HeldFolder::Open(root + "link/", FolderLink::Follow).IsHeld());
        const HeldFolder refused = HeldFolder::Open(root + "link/", FolderLink::Refuse);
        QVERIFY(!refused.IsHeld());
        QCOMPARE(refused.Failure().error, ENOTDIR);
    }
};

// Starts a QCoreApplication, so no display is needed. The moc include after it is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(HeldFolderTest)
#include "HeldFolder_test.moc"
