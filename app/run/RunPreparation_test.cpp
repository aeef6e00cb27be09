// What both hosts do before a run, on real folders: the count of each kind
// of target and its failure, the "no files" texts, the question in the shape
// of the request, the notes for every target's storage once each (on a
// stand-in mount table, since the kernel knows none of its volumes), and the
// options' captions in the order a list shows them.
#include "run/RunPreparation.h"

#include "platform/StorageSentences.h"
#include "platform/testing/FakeSystemTree.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

// Creates an empty file, or empties an existing one. A failing QVERIFY2 returns from this helper
// only: the failure is recorded, but the calling test goes on.
void Touch(const QString &path)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}

// The inode number of an open descriptor, or nothing when fstat fails. The notes test uses it to
// recognise a folder from its descriptor alone.
std::optional<quint64> InodeOf(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 ? std::optional<quint64>(st.st_ino) : std::nullopt;
}

} // namespace

// Qt Test calls initTestCase once before the other slots, so the tests share one folder tree.
// Another regular file directly in root would change the counts expected in
// countsEachKindOfTarget_data.
class RunPreparationTest : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QString root;   // ends with "/"

private slots:
    void initTestCase()
    {
        // canonicalFilePath resolves links in the temporary path and gives no trailing slash, so
        // one is added for the plain concatenations below.
        root = QFileInfo(tmp.path()).canonicalFilePath() + '/';
        // Two names with a dot and one without: "*.*" is expected to find 3, "*.txt" 2 and "*" 1.
        for (const char *name : {"a.txt", "b.txt", "README"})
            Touch(root + name);
        // The link and the folder both have names that match "*.txt", so counting either would
        // give 3 instead of 2. The file inside sub.txt would likewise show up if the count went
        // below the folder.
        QVERIFY(QFile::link(root + "a.txt", root + "l.txt"));
        QVERIFY(QDir().mkdir(root + "sub.txt"));
        Touch(root + "sub.txt/inner.txt");
    }

    void countsEachKindOfTarget_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("filespec");
        QTest::addColumn<QList<QByteArray>>("names");
        QTest::addColumn<qint64>("numFiles");
        QTest::addColumn<qint64>("leftForDot");
        QTest::addColumn<QString>("error");
        const QList<QByteArray> none;
        // README counts here although it has no dot: "*.*" stands for every file.
        QTest::newRow("every file") << "" << "*.*" << none << qint64(3) << qint64(0) << "";
        QTest::newRow("links and folders are no files") << "" << "*.txt" << none << qint64(2) << qint64(0) << "";
        // "*" takes README only. The files a.txt and b.txt are passed over for their dot and make
        // up the 2; the link and the folder are not in that number.
        QTest::newRow("names without a dot") << "" << "*" << none << qint64(1) << qint64(2) << "";
        QTest::newRow("one name") << "" << "b.txt" << none << qint64(1) << qint64(0) << "";
        // Of the three names only a.txt is a regular file. A missing name or a link lowers the
        // count but is no failure, so the error stays empty.
        QTest::newRow("named files, one gone, one a link")
            << "" << "a.txt" << QList<QByteArray>{"a.txt", "gone.txt", "l.txt"} << qint64(1) << qint64(0) << "";
        QTest::newRow("folder not there") << "missing/" << "*" << none << qint64(-1) << qint64(0)
                                          << "No such file or directory";
        // A missing folder gives -1 for named files too, which keeps it apart from a folder where
        // the names are merely gone.
        QTest::newRow("named files, folder not there") << "missing/" << "a.txt" << QList<QByteArray>{"a.txt"}
                                                       << qint64(-1) << qint64(0) << "No such file or directory";
        QTest::newRow("a file, not a folder") << "a.txt/" << "*.*" << none << qint64(-1) << qint64(0)
                                              << "Not a directory";
    }
    void countsEachKindOfTarget()
    {
        QFETCH(QString, folder);
        QFETCH(QString, filespec);
        QFETCH(QList<QByteArray>, names);
        QFETCH(qint64, numFiles);
        QFETCH(qint64, leftForDot);
        QFETCH(QString, error);
        // The folder column is relative to root, so an empty one means root itself.
        const TargetCount count = CountTarget(RunTargetItem{root + folder, filespec, names});
        QCOMPARE(count.numFiles, numFiles);
        QCOMPARE(count.leftForDot, leftForDot);
        QCOMPARE(count.error, error);
    }

    void noFilesTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a pattern") << NoFilesText("/home/ann/", "*.txt")
                                   << "There are no files in /home/ann/ matching *.txt.";
        // A specification without a pattern names one file, so the sentence leaves the folder out
        // and keeps the name's letter case.
        QTest::newRow("one name") << NoFilesText("/home/ann/", "Notes.TXT") << "File Notes.TXT not found.";
        // The tab in the folder and the escape character in the pattern must both come out as
        // visible text. The hex escape in the literal ends at the bracket, which is no hex digit.
        QTest::newRow("control characters escaped")
            << NoFilesText("/home/a\tb/", "\x1b[2J*") << "There are no files in /home/a\\tb/ matching \\x1B[2J*.";
        // A name chosen by itself is never read as a pattern.
        QTest::newRow("a named file") << FileNotFoundText("a*b\ny") << "File a*b\\ny not found.";
    }
    void noFilesTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void questionTakesTheShapeOfTheRequest()
    {
        // With targets left empty, the question takes the form for a single file, its path joined
        // from folder and name.
        RunRequest one;
        one.kind = RunKind::Purge;
        one.strDirpath = "/home/ann/\x1b[31m/";
        one.strFilespec = "report.doc";
        QCOMPARE(PurgeQuestion(one, {1}),
                 "Are you sure that you want to purge\r\nthe file /home/ann/\\x1B[31m/report.doc ?\r\n"
                 "(This will permanently destroy all data in this file.)");

        // Files chosen one by one are a list, cut at maxLines.
        RunRequest named = one;
        // The copy still has strDirpath and strFilespec set, but a filled target list takes their
        // place. The last name ends in a control character to show that names given as bytes are
        // escaped as well.
        named.targets = {RunTargetItem{"/data/", "f1", {"f1", "f2", "f3", "f\x01"}}};
        // With 4 names and a limit of 2, f1 and f2 are listed and the rest becomes "and 2 more",
        // so f3 must not appear.
        const QString cut = PurgeQuestion(named, {4}, 2);
        QVERIFY2(cut.startsWith("Are you sure that you want to purge\r\nthese 4 files?\r\n"), qPrintable(cut));
        QVERIFY2(cut.contains("  and 2 more\r\n"), qPrintable(cut));
        QVERIFY2(!cut.contains("f3"), qPrintable(cut));
        // Without the third argument the limit is -1, so the fourth name is listed too.
        QVERIFY2(PurgeQuestion(named, {4}).contains("/data/f\\x01"), qPrintable(PurgeQuestion(named, {4})));

        // Several targets, each with its own count: a folder that could not
        // be read has none to show.
        RunRequest several = one;
        several.blnSubdirectories = true;
        several.targets = {RunTargetItem{"/data/", "*.*", {}}, RunTargetItem{"/old/", "*.*", {}}};
        // The counts pair with the targets by position: 3 belongs to /data/, and -1 to /old/,
        // whose line then has no number.
        const QString question = PurgeQuestion(several, {3, -1});
        QVERIFY2(question.startsWith("Are you sure that you want to purge\r\nthese 2 folders?\r\n"), qPrintable(question));
        QVERIFY2(question.contains("all 3 files in /data/"), qPrintable(question));
        QVERIFY2(question.contains("all files in /old/"), qPrintable(question));
    }

    // Two folders on two stand-in volumes, one copy-on-write and one on
    // flash, named by three targets: each note comes once, in the order of
    // the targets, whichever target first leads to it.
    void notesForEveryTargetOnce()
    {
        const QString cow = root + "cow/";
        const QString ssd = root + "ssd/";
        QVERIFY(QDir().mkpath(cow));
        QVERIFY(QDir().mkpath(ssd));
        for (const QString &file : {cow + "x", ssd + "y", ssd + "z"})
            Touch(file);
        FakeSystemTree system;
        // Mount 30 is the btrfs volume and mount 31 the ext4 one on device 259:1. chopped(1) takes
        // off the trailing slash, since a mount table writes mount points without it.
        system.mountInfo("30 1 0:90 / " + QFile::encodeName(cow).chopped(1) + " rw - btrfs /dev/sdq1 rw\n"
                         "31 1 259:1 / " + QFile::encodeName(ssd).chopped(1) + " rw - ext4 /dev/nvme0n1p1 rw\n");
        // The rotational attribute belongs to the disk 259:0, while mount 31 names its partition
        // 259:1, so the flash note depends on getting from the partition to its disk.
        system.disk("pci0/nvme/nvme0/nvme0n1", "259:0", "0");
        system.attribute("pci0/nvme/nvme0/nvme0n1", "queue/rotational", "0");
        system.partition("pci0/nvme/nvme0/nvme0n1", "nvme0n1p1", "259:1");
        QHash<quint64, quint64> mountOf;
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(cow).constData(), &st), 0);
        mountOf.insert(st.st_ino, 30);
        QCOMPARE(::stat(QFile::encodeName(ssd).constData(), &st), 0);
        mountOf.insert(st.st_ino, 31);

        RunRequest request;
        request.kind = RunKind::Purge;
        request.storageFacts.procRoot = system.procRoot();
        request.storageFacts.sysRoot = system.sysRoot();
        request.storageFacts.inodeFlags = nullptr;
        // No file has any flag set, whatever the real file system would report, so the expected
        // notes come from the mounts and the disk alone.
        request.storageFacts.inodeFlagsAt = [](int, const QByteArray &) { return std::optional<quint32>(0); };
        // Only the two folders are known here; a descriptor of anything else has no place, and
        // neither does one that fstat fails on.
        request.storageFacts.placeOf = [&mountOf](int fd) -> std::optional<DescriptorPlace> {
            const std::optional<quint64> inode = InodeOf(fd);
            if (!inode || !mountOf.contains(*inode))
                return std::nullopt;
            return DescriptorPlace{mountOf.value(*inode), 0, std::nullopt};
        };
        // The expected sentences are taken from StorageSentence, so a change of its wording does
        // not break this test.
        const QString cowNote = StorageSentence({StorageReason::CopyOnWrite, "btrfs"});
        const QString flashNote = StorageSentence({StorageReason::Flash, QString()});

        // The second name on ssd and the second target on cow lead to notes already listed, so
        // three targets with three named files end in two notes, cow first.
        request.targets = {RunTargetItem{cow, "*.*", {}}, RunTargetItem{ssd, "y", {"y", "z"}},
                           RunTargetItem{cow, "x", {"x"}}};
        QCOMPARE(PurgeNotes(request), (QStringList{cowNote, flashNote}));

        // With the list cleared, TargetsOf falls back to strDirpath and strFilespec, and the
        // single folder must give the same flash note.
        request.targets.clear();
        request.strDirpath = ssd;
        request.strFilespec = "*.*";
        QCOMPARE(PurgeNotes(request), QStringList{flashNote});

        // The same folder without any storage facts gives no notes at all, not a list with an
        // empty string in it.
        request.storageFacts = StorageFacts::None();
        QCOMPARE(PurgeNotes(request), QStringList());
    }

    void chosenOptionsInListOrder()
    {
        RunRequest request;
        // An empty list also shows that reading the last pass back is on by default, since its
        // caption appears when the option is off.
        QCOMPARE(ChosenOptionCaptions(request), QStringList());
        // The values are set by position. The last is blnVerifyLastPass, and false is what brings
        // its caption, so all seven captions are expected.
        request.options = PurgeOptions{true, true, true, true, true, false};
        request.blnConfirmFiles = true;
        QCOMPARE(ChosenOptionCaptions(request),
                 (QStringList{"Purge slack area", "Do not delete purged files (so I can look at the result)",
                              "OK to purge read-only files",
                              "Do not read the last pass back to check it (--no-verify)",
                              "Include only folder names in report",
                              "Delete any folder in which all files have been deleted",
                              "Confirm purge operation for each file"}));
        // Here the last value is true and adds nothing; only the fifth, blnDeleteEmptyFolders,
        // gives a caption.
        request.options = PurgeOptions{false, false, false, false, true, true};
        request.blnConfirmFiles = false;
        QCOMPARE(ChosenOptionCaptions(request), QStringList{"Delete any folder in which all files have been deleted"});
    }
};

// Runs the tests with a core application only, so no display is needed. The moc include after it
// is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(RunPreparationTest)
#include "RunPreparation_test.moc"
