// Several targets in one command, as scripts and other programs give them:
// several paths, or names ended by NUL from --files0-from (find -print0).
// The real program in a process of its own; each test checks the report,
// the messages, the exit status and which files are left on disk, so that
// a name mangled on the way (a space, a newline, a leading "-", a byte that
// is not UTF-8) would show as a file left or a file purged that nobody named.
#include "cli/testing/QuillonProcess.h"
#include "platform/testing/TestTree.h"
#include "run/testing/ReportLines.h"

#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A file whose name is given as bytes: names need not be text.
bool WriteNamed(const TestTree &tree, const QByteArray &name)
{
    const QByteArray path = QFile::encodeName(tree.root()) + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return false;
    const QByteArray contents = TestTree::kMarker.repeated(3);
    const bool written = ::write(fd, contents.constData(), size_t(contents.size())) == contents.size();
    return ::close(fd) == 0 && written;
}

bool Exists(const TestTree &tree, const QByteArray &name)
{
    return ::access((QFile::encodeName(tree.root()) + name).constData(), F_OK) == 0;
}

// A tree with awkward names in d/, two files in e/ and files nobody names.
void MakeTree(const TestTree &tree)
{
    tree.file("d/a b.txt");
    tree.file("d/-dash.txt");
    tree.file("d/kept.txt");
    tree.file("e/f.txt");
    tree.file("e/g.txt");
    tree.file("e/sub/h.txt");
    tree.folder("empty");
    if (!WriteNamed(tree, "d/new\nline.txt") || !WriteNamed(tree, "d/caf\xe9.txt"))
        qFatal("cannot write the awkward names");
}

} // namespace

class SeveralTargetsTest : public QObject {
    Q_OBJECT

private slots:
    // Files and a folder on one command line: one report with each folder's
    // line once, one summary over all, nothing beside the named files.
    void severalPathsAreOneRun()
    {
        TestTree tree;
        MakeTree(tree);
        const QuillonOutcome outcome = RunQuillon({"--purge", "--yes", "--", tree.path("d/-dash.txt"),
                                                   tree.path("d/a b.txt"), tree.path("e"), tree.path("d/a b.txt")});
        QCOMPARE(outcome.status, 0);
        QVERIFY2(outcome.err.isEmpty(), qPrintable(outcome.err));
        const QStringList report = WithoutThisMachinesLines(outcome.out.split('\n'));
        // Then the closing date and time line.
        QCOMPARE(report.size(), 13);
        QCOMPARE(report.mid(0, 11), (QStringList{tree.path("d/"), "-dash.txt (60 bytes) purged.",
                                                  "a b.txt (60 bytes) purged.", "", tree.path("e/"),
                                                  "f.txt (60 bytes) purged.", "g.txt (60 bytes) purged.", "",
                                                  "Number of files: 4", "Number of files purged: 4",
                                                  "Total KB purged: 0.23"}));
        QVERIFY(!tree.exists("d/-dash.txt") && !tree.exists("d/a b.txt"));
        QVERIFY(!tree.exists("e/f.txt") && !tree.exists("e/g.txt"));
        QVERIFY(tree.intact("d/kept.txt") && tree.intact("e/sub/h.txt"));
        QVERIFY(Exists(tree, "d/new\nline.txt") && Exists(tree, "d/caf\xe9.txt"));
    }

    // Names from find -print0 on standard input, relative to the working
    // folder, exactly as their bytes are.
    void namesEndedByNulFromStandardInput()
    {
        TestTree tree;
        MakeTree(tree);
        const QByteArray names = QByteArray("d/a b.txt\0d/new\nline.txt\0-dash.txt\0d/caf\xe9.txt\0", 45);
        // "-dash.txt" is relative to d/: a leading "-" is only a name here.
        const QuillonOutcome listing =
            RunQuillon({"--list", "--files0-from=-"}, QByteArray(names).replace("-dash", "d/-dash"), tree.root());
        QCOMPARE(listing.status, 0);
        QVERIFY2(listing.out.startsWith(tree.path("d/") + "\n-dash.txt (60 bytes)   \na b.txt (60 bytes)   \n"
                                        "caf\\xE9.txt (60 bytes)   \nnew\\nline.txt (60 bytes)   \n\n"
                                        "Number of files: 4\n"),
                 qPrintable(listing.out));
        QVERIFY(tree.intact("d/a b.txt"));

        const QuillonOutcome purge =
            RunQuillon({"--purge", "--yes", "--files0-from", "-"}, names, tree.path("d"));
        // From d/ the names with "d/" are not there; "-dash.txt" is.
        QCOMPARE(purge.status, 1);
        QVERIFY2(purge.err.contains("quillon: d/a b.txt: No such file or directory\n"
                                    "quillon: d/new\\nline.txt: No such file or directory\n"),
                 qPrintable(purge.err));
        QVERIFY(!tree.exists("d/-dash.txt"));
        QVERIFY(tree.intact("d/a b.txt") && Exists(tree, "d/new\nline.txt"));

        const QuillonOutcome all = RunQuillon({"--purge", "--yes", "--files0-from", "-"}, names, tree.root());
        QCOMPARE(all.status, 1);   // "-dash.txt" is gone now, the others are purged
        QVERIFY(all.out.contains("Number of files purged: 3\n"));
        QVERIFY(!tree.exists("d/a b.txt") && !Exists(tree, "d/new\nline.txt") && !Exists(tree, "d/caf\xe9.txt"));
        QVERIFY(tree.intact("d/kept.txt"));
    }

    // The exit status covers every target: a missing one is told and the
    // others are done (1); one that cannot be a target stops everything (2).
    void exitStatusCoversEveryTarget_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("purged");   // e/f.txt
        QTest::newRow("a missing path") << QStringList{"@e/f.txt", "@gone.txt", "@e/g.txt"} << QByteArray() << 1
                                        << "quillon: @gone.txt: No such file or directory\n" << true;
        QTest::newRow("only missing paths") << QStringList{"@gone.txt", "@nor/this"} << QByteArray() << 1
                                            << "quillon: @nor/this: No such file or directory\n" << false;
        QTest::newRow("an empty folder") << QStringList{"@empty", "@e/f.txt"} << QByteArray() << 1
                                         << "There are no files in @empty/ matching *.*." << true;
        QTest::newRow("an empty name") << QStringList{"--files0-from=-"} << QByteArray("e/f.txt\0\0e/g.txt", 17)
                                       << 1 << "quillon: -:2: invalid zero-length file name\n" << true;
        QTest::newRow("nothing named") << QStringList{"--files0-from=-"} << QByteArray() << 1
                                       << "quillon: no file or folder is named in standard input." << false;
        QTest::newRow("a link to a file") << QStringList{"@e/f.txt", "@link.txt"} << QByteArray() << 2
                                          << "link.txt is a symbolic link" << false;
        QTest::newRow("the root folder") << QStringList{"@e/f.txt", "/"} << QByteArray() << 2
                                         << "The root folder / is never purged" << false;
        QTest::newRow("--spec with a file") << QStringList{"--spec", "*.txt", "@e", "@e/f.txt"} << QByteArray()
                                            << 2 << "--spec goes with a folder" << false;
        QTest::newRow("names and paths") << QStringList{"--files0-from=-", "@e/f.txt"} << QByteArray("e/g.txt")
                                         << 2 << "give no PATH beside it" << false;
        QTest::newRow("every target done") << QStringList{"@e/f.txt", "@e/sub"} << QByteArray() << 0 << QString()
                                           << true;
    }
    void exitStatusCoversEveryTarget()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(bool, purged);
        TestTree tree;
        MakeTree(tree);
        tree.link(tree.path("d/kept.txt"), "link.txt");
        for (QString &argument : arguments) {
            if (argument.startsWith('@'))
                argument = tree.path(argument.mid(1));
        }
        const QuillonOutcome outcome =
            RunQuillon(QStringList{"--purge", "--yes"} + arguments, input, tree.root());
        QCOMPARE(outcome.status, status);
        QVERIFY2(outcome.err.contains(message.replace('@', tree.root())), qPrintable(outcome.err));
        QCOMPARE(!tree.exists("e/f.txt"), purged);
        QVERIFY(tree.intact("d/kept.txt") && tree.intact("d/a b.txt"));
        if (status == 2)
            QVERIFY(outcome.out.isEmpty() && tree.intact("e/g.txt"));
    }

    // The one question names every target with its count; without a
    // terminal it is shown and nothing is done.
    void oneQuestionNamesEveryTarget()
    {
        TestTree tree;
        MakeTree(tree);
        const QuillonOutcome outcome =
            RunQuillon({"--purge", tree.path("d/a b.txt"), tree.path("e"), tree.path("d/kept.txt")});
        QCOMPARE(outcome.status, 2);
        QVERIFY2(outcome.err.startsWith("Are you sure that you want to purge\n"
                                        "these 2 files and 1 folder?\n"
                                        "  the file " + tree.path("d/a b.txt") + "\n"
                                        "  the file " + tree.path("d/kept.txt") + "\n"
                                        "  both files in " + tree.path("e/") + "\n"
                                        "(This will permanently destroy all data in these files.)\n"
                                        "No files purged: there is no terminal"),
                 qPrintable(outcome.err));
        QVERIFY(tree.intact("d/a b.txt") && tree.intact("e/f.txt"));

        // Names on standard input leave no terminal for the answer.
        const QuillonOutcome fromInput = RunQuillon({"--purge", "--files0-from=-"}, "e/f.txt", tree.root());
        QCOMPARE(fromInput.status, 2);
        QVERIFY(fromInput.err.contains("give --yes"));
        QVERIFY(tree.intact("e/f.txt"));
    }
};

QTEST_MAIN(SeveralTargetsTest)
#include "SeveralTargets_test.moc"
