// What a purge reaches, checked as scripts run quillon: the file named is the
// file the kernel opens, the root folder is refused, nothing mounted into the
// target from elsewhere is touched, system file systems are never entered,
// and only folders that the purge emptied are removed. Each test looks at
// the bytes left on disk as well as at the report and the exit status.
// Tests that mount need root and say so when they are skipped.
#include "cli/testing/QuillonProcess.h"
#include "platform/testing/ScopedMount.h"
#include "platform/testing/TestTree.h"
#include "run/RunTarget.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Resolves links, "." and ".." in a path that exists; for a missing path Qt returns an empty
// string. The temporary folder may itself be reached through a link, so expected paths are built
// on its real path, which is what the program reports.
QString Canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

// Each slot builds its own TestTree, so the tests share no files and can run alone or in any
// order. A slot with a "_data" partner runs once for each row of that table.
class PurgeReachTest : public QObject {
    Q_OBJECT

private slots:
    void targetIsWhatTheKernelOpens_data();
    void targetIsWhatTheKernelOpens();
    void purgeOfDotDotAfterLinkTakesTheLinksFile();
    void rootFolderIsRefused_data();
    void rootFolderIsRefused();
    void mountsInsideTheTargetAreLeftAlone();
    void systemFileSystemsAreNeverEntered();
    void onlyFoldersThePurgeEmptiedAreRemoved();
    void lostAndFoundAtAVolumesRootStays();
    void treeDeeperThanTheDescriptorLimit();
};

void PurgeReachTest::targetIsWhatTheKernelOpens_data()
{
    QTest::addColumn<QString>("given");      // relative to the tree
    QTest::addColumn<QString>("folder");     // expected, relative to the tree's real path
    QTest::addColumn<QString>("filespec");

    // The link lx/up leads to other/deep, so the kernel takes ".." from there and arrives at
    // other/, giving other/f.txt. Shortening the text "up/.." first would give lx/f.txt instead.
    QTest::newRow("dot-dot after a link") << "lx/up/../f.txt" << "other/" << "f.txt";
    QTest::newRow("link to a folder") << "lx/up" << "other/deep/" << "*.*";
    // Here ".." is the last part, so the target is a folder: its specification is "*.*" and its
    // path ends in a slash, as it does for a link to a folder.
    QTest::newRow("dot-dot at the end") << "lx/up/.." << "other/" << "*.*";
    QTest::newRow("trailing slash") << "lx/up/" << "other/deep/" << "*.*";
    QTest::newRow("plain file") << "lx/f.txt" << "lx/" << "f.txt";
    QTest::newRow("dot in the middle") << "lx/./f.txt" << "lx/" << "f.txt";
}

void PurgeReachTest::targetIsWhatTheKernelOpens()
{
    QFETCH(QString, given);
    QFETCH(QString, folder);
    QFETCH(QString, filespec);
    TestTree tree;
    tree.file("other/f.txt");
    tree.folder("other/deep");
    // This second f.txt has to exist: a path shortened as text would then still find a file, and
    // only the comparison of folders tells the two apart.
    tree.file("lx/f.txt");
    // The link's text is relative to the folder holding it, lx/, so "../other/deep" means
    // other/deep in the tree.
    tree.link("../other/deep", "lx/up");

    const PathTarget target = TargetOfPath(tree.path(given));
    QVERIFY2(target.ok, qPrintable(target.error));
    QCOMPARE(target.strDirpath, Canonical(tree.root()) + QLatin1Char('/') + folder);
    QCOMPARE(target.strFilespec, filespec);
}

void PurgeReachTest::purgeOfDotDotAfterLinkTakesTheLinksFile()
{
    TestTree tree;
    tree.file("other/f.txt");
    tree.folder("other/deep");
    tree.file("lx/f.txt");
    tree.link("../other/deep", "lx/up");
    const QString real = Canonical(tree.root()) + QLatin1Char('/');

    // The question names the file that would go, as the kernel finds it.
    const QuillonOutcome asked = RunQuillon({"--purge", "lx/up/../f.txt"}, {}, tree.root());
    // Without --yes and without a terminal to answer on, the question is still printed to standard
    // error, but the run ends as a usage error with the file untouched.
    QCOMPARE(asked.status, 2);
    QVERIFY2(asked.err.contains(real + QStringLiteral("other/")), qPrintable(asked.err));
    QVERIFY(tree.intact("other/f.txt"));

    // The relative path is resolved from the working folder given as the third argument, the
    // tree's root.
    const QuillonOutcome purged = RunQuillon({"--purge", "--yes", "lx/up/../f.txt"}, {}, tree.root());
    QCOMPARE(purged.status, 0);
    // The folder line and the file line are matched as one string, so f.txt must be the first file
    // reported under other/.
    QVERIFY2(purged.out.contains(real + QStringLiteral("other/\nf.txt (")), qPrintable(purged.out));
    QVERIFY(!tree.exists("other/f.txt"));
    QVERIFY(tree.intact("lx/f.txt"));
}

void PurgeReachTest::rootFolderIsRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    // A file specification nothing in / matches: should the refusal ever
    // fail, the purge still finds nothing to touch.
    const QStringList safe = {"--purge", "--yes", "--spec", "quillon-no-such-file-*.zzz"};
    QTest::newRow("/") << safe + QStringList{"/"};
    // The three rows spell the same folder differently: comparing the argument with "/" as text
    // would catch only the first.
    QTest::newRow("/tmp/..") << safe + QStringList{"/tmp/.."};
    QTest::newRow("//") << safe + QStringList{"//"};
}

void PurgeReachTest::rootFolderIsRefused()
{
    QFETCH(QStringList, arguments);
    const QuillonOutcome outcome = RunQuillon(arguments);
    QCOMPARE(outcome.status, 2);
    QVERIFY2(outcome.err.contains(QStringLiteral("The root folder / is never purged")), qPrintable(outcome.err));
    QVERIFY2(outcome.err.contains(QStringLiteral("--no-preserve-root")), qPrintable(outcome.err));
    // An empty standard output shows that the refusal came before any report was begun.
    QVERIFY(outcome.out.isEmpty());
    // Checks the function directly as well; it relies on each row putting the path last.
    QVERIFY(IsRootFolder(arguments.last()));
}

void PurgeReachTest::mountsInsideTheTargetAreLeftAlone()
{
    TestTree outside;
    outside.file("hosts");
    outside.file("home/user.txt");
    TestTree tree;
    tree.file("target/own.txt");
    tree.file("target/etc/hosts", 0644, 1);
    tree.folder("target/home");
    tree.folder("target/usb");

    QString why;
    // The first mount decides whether the test can run at all; once it has worked, the later ones
    // must work too. The mounts are declared after both trees, so they are destroyed before the
    // folders they lie on.
    const auto hosts = ScopedMount::MakeBind(outside.path("hosts"), tree.path("target/etc/hosts"), &why);
    if (!hosts)
        QSKIP(qPrintable(why));
    const auto home = ScopedMount::MakeBind(outside.path("home"), tree.path("target/home"), &why);
    QVERIFY2(home, qPrintable(why));
    const auto usb = ScopedMount::MakeTmpfs(tree.path("target/usb"), 1 << 20, &why);
    QVERIFY2(usb, qPrintable(why));
    // Written only after the mount, so that the file lies on the tmpfs and not in the folder
    // hidden beneath it.
    tree.file("target/usb/stick.txt");

    const QString target = tree.path("target");
    const QuillonOutcome listed = RunQuillon({"--list", "--subfolders", target});
    // Passing over a mount counts as something left alone, so even a listing ends with 1.
    QCOMPARE(listed.status, 1);
    QVERIFY2(listed.out.contains(QStringLiteral("hosts: a mount point, passed over.")), qPrintable(listed.out));
    QVERIFY(listed.out.contains(QStringLiteral("Folder ") + target + QStringLiteral("/home/ is another mount, not entered.")));
    QVERIFY(listed.out.contains(QStringLiteral("Folder ") + target + QStringLiteral("/usb/ is another mount, not entered.")));
    // The two are home/ and usb/. The mounted file hosts is no folder and has only its own line.
    QVERIFY(listed.out.contains(QStringLiteral("2 folders on other mounts or system file systems were not entered.")));
    QVERIFY(!listed.out.contains(QStringLiteral("user.txt")));
    QVERIFY(!listed.out.contains(QStringLiteral("stick.txt")));

    const QuillonOutcome purged = RunQuillon({"--purge", "--yes", "--subfolders", "--delete-empty-folders", target});
    QCOMPARE(purged.status, 1);
    QVERIFY2(purged.out.contains(QStringLiteral("hosts: a mount point, not purged.")), qPrintable(purged.out));
    QVERIFY(purged.out.contains(QStringLiteral("own.txt (")));
    // Shows that the purge really worked in this target; otherwise the checks that follow would
    // hold for a run that did nothing.
    QVERIFY(!tree.exists("target/own.txt"));
    // Looked at through the source tree, because writing through a bind mount would change these
    // very bytes.
    QVERIFY(outside.intact("hosts"));
    QVERIFY(outside.intact("home/user.txt"));
    QVERIFY(tree.intact("target/usb/stick.txt"));
    QVERIFY(tree.exists("target/etc/hosts"));

    // Asked for, another volume is entered; a file mounted from elsewhere
    // still stays, for its contents lie outside the target.
    const QuillonOutcome crossed =
        RunQuillon({"--purge", "--yes", "--subfolders", "--cross-mounts", tree.path("target/usb")});
    QCOMPARE(crossed.status, 0);
    QVERIFY(!tree.exists("target/usb/stick.txt"));
    QVERIFY(outside.intact("hosts"));
}

void PurgeReachTest::systemFileSystemsAreNeverEntered()
{
    if (!QFileInfo::exists(QStringLiteral("/sys/power")))
        QSKIP("this system shows no /sys/power");
    // --cross-mounts lifts the limit for other volumes but not for system file systems, so both
    // runs must give the same result.
    for (const QStringList &options : {QStringList{}, QStringList{"--cross-mounts"}}) {
        const QuillonOutcome listed = RunQuillon(QStringList{"--list", "--subfolders"} + options + QStringList{"/sys/power"});
        QCOMPARE(listed.status, 1);
        QVERIFY2(listed.out.contains(QStringLiteral("Folder /sys/power/ is on a system file system (sysfs), never entered.")),
                 qPrintable(listed.out));
        // A listed file's line carries its size as "(60 bytes)", so the absence of this text means
        // that no file was listed.
        QVERIFY(!listed.out.contains(QStringLiteral(" bytes)")));
    }

    // Bound into a target, it is still never entered.
    TestTree tree;
    tree.file("target/own.txt");
    tree.folder("target/power");
    QString why;
    const auto bound = ScopedMount::MakeBind(QStringLiteral("/sys/power"), tree.path("target/power"), &why);
    if (!bound)
        QSKIP(qPrintable(why));
    // Only a listing is run here, so nothing under /sys would be written to even if the folder
    // were entered.
    const QuillonOutcome listed =
        RunQuillon({"--list", "--subfolders", "--cross-mounts", tree.path("target")});
    QVERIFY2(listed.out.contains(QStringLiteral("/power/ is on a system file system (sysfs), never entered.")),
             qPrintable(listed.out));
    QVERIFY(listed.out.contains(QStringLiteral("own.txt (")));
}

void PurgeReachTest::onlyFoldersThePurgeEmptiedAreRemoved()
{
    TestTree tree;
    tree.file("target/a/x.txt");
    tree.file("target/a/b/y.txt");
    tree.folder("target/empty");
    tree.file("target/c/w.txt");
    tree.folder("target/c/empty-below");
    tree.file("target/kept/z.doc");

    const QuillonOutcome purged = RunQuillon(
        {"--purge", "--yes", "--subfolders", "--delete-empty-folders", "--spec", "*.txt", tree.path("target")});
    // Folders left standing because they were empty already, and files outside the specification,
    // do not count as files left.
    QCOMPARE(purged.status, 0);
    QVERIFY2(purged.out.contains(QStringLiteral("Folder ") + tree.path("target/a/b") + QStringLiteral(" removed.")),
             qPrintable(purged.out));
    // Emptied by the purge, from the deepest up.
    QVERIFY(!tree.exists("target/a"));
    // Empty before the purge: not the purge's to remove, nor the folder
    // that holds it.
    QVERIFY(tree.exists("target/empty"));
    // c/ lost its only file but still holds empty-below, so neither of them goes.
    QVERIFY(tree.exists("target/c/empty-below"));
    QVERIFY(!tree.exists("target/c/w.txt"));
    QVERIFY(!purged.out.contains(QStringLiteral("empty removed.")));
    // Needs its own check: "empty-below removed." does not contain "empty removed.".
    QVERIFY(!purged.out.contains(QStringLiteral("empty-below removed.")));
    QVERIFY(tree.intact("target/kept/z.doc"));
}

void PurgeReachTest::lostAndFoundAtAVolumesRootStays()
{
    QTemporaryDir images;
    TestTree tree;
    tree.folder("volume");
    QString why;
    const auto volume = ScopedMount::MakeExt4Image(images.path(), tree.path("volume"), 8 << 20, 1024, &why);
    if (!volume)
        QSKIP(qPrintable(why));
    // The volume is mounted by now, so these files lie on it. Making an ext4 file system creates
    // lost+found at its root, and fsck names what it recovers there by "#" and inode number.
    tree.file("volume/lost+found/#12");
    tree.file("volume/sub/a.txt");

    const QuillonOutcome purged =
        RunQuillon({"--purge", "--yes", "--subfolders", "--delete-empty-folders", tree.path("volume")});
    QCOMPARE(purged.status, 0);
    QVERIFY(!tree.exists("volume/lost+found/#12"));
    QVERIFY(!tree.exists("volume/sub"));
    // The purge emptied lost+found just as it emptied sub/, yet only sub/ may go: the repair tools
    // expect lost+found at the volume's root.
    QVERIFY2(tree.exists("volume/lost+found"), qPrintable(purged.out));
}

void PurgeReachTest::treeDeeperThanTheDescriptorLimit()
{
    // Deeper than the descriptors the program may hold, and longer than any
    // path the kernel takes at once: made and examined level by level.
    constexpr int kDepth = 300;
    // Well below the 300 levels, so a walk that kept one descriptor open per level would run out.
    // The names add 300 × 21 = 6,300 characters, beyond Linux's path limit of 4,096.
    constexpr int kOpenFilesAtMost = 64;
    TestTree tree;
    tree.folder("deep");
    int fd = ::open(QFile::encodeName(tree.path("deep")).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    const auto writeFile = [](int folder, const char *name) {
        const int file = ::openat(folder, name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(file >= 0);
        QVERIFY(::write(file, TestTree::kMarker.constData(), size_t(TestTree::kMarker.size())) > 0);
        ::close(file);
    };
    for (int level = 0; level < kDepth; ++level) {
        // True at levels 0, 50, 100, 150, 200 and 250, which makes 300 / 50 = 6 files; the first
        // lies in deep/ itself.
        if (level % 50 == 0)
            writeFile(fd, "f.txt");
        QVERIFY(::mkdirat(fd, "level-of-a-deep-tree", 0755) == 0);
        // The inner folder is opened relative to the outer one before that is closed, so building
        // the tree holds at most two folder descriptors and never needs a long path.
        const int inner = ::openat(fd, "level-of-a-deep-tree", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = inner;
        QVERIFY(fd >= 0);
    }
    writeFile(fd, "bottom.txt");
    ::close(fd);

    // prlimit starts the program with the lowered limit, so this test's own process keeps its
    // usual one.
    const QStringList limit = {QStringLiteral("prlimit"), QStringLiteral("--nofile=%1").arg(kOpenFilesAtMost)};
    const QuillonOutcome listed = RunQuillon({"--list", "--subfolders", tree.path("deep")}, {}, {}, limit);
    QCOMPARE(listed.status, 0);
    // "bottom.txt (" does not contain "f.txt (", so the count stays at 6.
    QCOMPARE(listed.out.count(QStringLiteral("f.txt (")), kDepth / 50);
    QVERIFY(listed.out.contains(QStringLiteral("bottom.txt (")));

    const QuillonOutcome purged = RunQuillon(
        {"--purge", "--yes", "--subfolders", "--delete-empty-folders", tree.path("deep")}, {}, {}, limit);
    QVERIFY2(purged.status == 0, qPrintable(purged.err.right(2000)));
    // Six f.txt and one bottom.txt make 7. The summary's "purged:" has a colon and is not counted.
    QCOMPARE(purged.out.count(QStringLiteral(" purged.")), kDepth / 50 + 1);
    // Every level was emptied by the purge and removed, from the bottom up.
    QVERIFY(tree.exists("deep"));
    // A folder can be removed only when empty, so the absence of the topmost level proves that all
    // 300 are gone, without a path too long to ask about.
    QVERIFY(!tree.exists("deep/level-of-a-deep-tree"));
}

QTEST_GUILESS_MAIN(PurgeReachTest)
#include "PurgeReach_test.moc"
