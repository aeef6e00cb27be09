// quillon --list and --purge as a user runs them: the real program in a
// process of its own, without a display, on real temporary trees (a link to
// a file outside, a FIFO, a sensitive extension, a read-only file, nested
// folders). Without a terminal through pipes; with one through a
// pseudo-terminal that answers each question as it appears. Each test
// checks the report lines, the exit status and what is left on disk.
#include "report/frmReport.h"
#include "run/PurgeTypeTexts.h"
#include "run/RunRecordJson.h"
#include "run/testing/FakeRunSetup.h"
#include "run/testing/RecordSchema.h"
#include "run/testing/ReportLines.h"
#include "run/testing/RunTestTree.h"
#include "scrambling/ScrambledTexts.h"
#include "scrambling/Scrambling.h"
#include "ui/testing/ScriptedUser.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Tree = RunTestTree;

// The tree every purge and listing below starts from, and a file outside it
// that a link inside points to.
void MakeHostileTree(const Tree &tree, const Tree &outside)
{
    // The link below leads to this file. A run that followed the link would damage it, which the
    // tests notice through outside.intact().
    outside.file("secret.txt");
    tree.file("a.txt");
    tree.file("b.txt");
    tree.file("setup.exe");
    // Without write permission, so a purge has to ask about it or be given --read-only.
    tree.file("locked.txt", 0444);
    // Two levels of folders show whether a run goes all the way down, and whether the inner folder
    // is removed before the outer one.
    tree.file("sub/c.txt");
    tree.file("sub/deeper/d.txt");
    // Both names end in .txt, so a pattern such as *.txt does not filter them out: the run has to
    // leave them alone for what they are. Opening a FIFO that has no writer for reading blocks, so
    // a mistake there can show up as a timeout.
    if (!QFile::link(outside.path("secret.txt"), tree.path("link.txt"))
        || ::mkfifo(QFile::encodeName(tree.path("pipe.txt")).constData(), 0600) != 0)
        qFatal("cannot make the link and the FIFO");
}

QString Quillon()
{
    // The program is expected beside the test's own executable; initTestCase checks that it is
    // there.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/quillon");
}

// A status of -1 stands for a run without a usable exit status: not started, out of time or ended
// by a signal. Real exit statuses are not negative, so no test can take it for one.
struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

// No terminal: standard input, output and error are pipes; no display.
Outcome RunQuillon(const QStringList &arguments, const QByteArray &input = {}, const QString &folder = {},
                   const QString &program = Quillon())
{
    // An empty folder leaves the program in the test's own working folder; a test that passes
    // relative names gives the tree's root instead.
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With any of these set, the result could depend on the desktop the test is run from.
    // QT_QPA_PLATFORM counts too, as a platform such as offscreen needs no display.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    // LC_ALL overrides the other locale variables. The tests compare the system's error texts word
    // for word and read the output as UTF-8.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return {};
    // The input is written in full and then closed, so a program that reads names or answers meets
    // the end of the input instead of waiting for more.
    process.write(input);
    process.closeWriteChannel();
    // Two minutes is the limit for a program that hangs. On this return the QProcess is destroyed,
    // which kills the program if it still runs.
    if (!process.waitForFinished(120000))
        return {};
    // exitCode() means something after a normal exit only. The two streams are collected apart, so
    // their order relative to each other is lost.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// One question and its answer: when the terminal shows `prompt`, the user
// types `answer` and Enter.
struct Exchange {
    // A piece of the question is enough. It is compared after CR LF has become a plain line break,
    // and looked for behind the previous exchange's prompt.
    QByteArray prompt;
    // Without the line break, which RunOnTerminal adds; an empty answer is a bare Enter.
    QByteArray answer;
};

// A terminal: the program runs on a pseudo-terminal; everything it shows
// (report, questions, the echo of the answers) comes back as one text.
Outcome RunOnTerminal(const QStringList &arguments, const QList<Exchange> &conversation)
{
    // Everything the child needs is made before fork: after it, only exec.
    QList<QByteArray> argumentBytes{QFile::encodeName(Quillon())};
    for (const QString &argument : arguments)
        argumentBytes << QFile::encodeName(argument);
    // These pointers lead into the byte arrays above, which must stay alive and unchanged until
    // execve has used them.
    std::vector<char *> argv;
    for (QByteArray &bytes : argumentBytes)
        argv.push_back(bytes.data());
    // execve finds the end of both lists by a null pointer.
    argv.push_back(nullptr);
    QList<QByteArray> environmentBytes;
    // The same environment as in RunQuillon, built by hand as "NAME=value" texts because execve
    // takes it in that form. An inherited LC_ALL is dropped so that the one added below is the
    // only one.
    for (const QString &entry : QProcessEnvironment::systemEnvironment().toStringList()) {
        if (!entry.startsWith(QLatin1String("DISPLAY=")) && !entry.startsWith(QLatin1String("WAYLAND_DISPLAY="))
            && !entry.startsWith(QLatin1String("QT_QPA_PLATFORM=")) && !entry.startsWith(QLatin1String("LC_ALL=")))
            environmentBytes << entry.toLocal8Bit();
    }
    environmentBytes << QByteArrayLiteral("LC_ALL=C.UTF-8");
    std::vector<char *> envp;
    for (QByteArray &bytes : environmentBytes)
        envp.push_back(bytes.data());
    envp.push_back(nullptr);

    // A new pseudo-terminal has no size, so one is given for a program that asks.
    struct winsize size = {};
    size.ws_row = 40;
    size.ws_col = 200;
    int master = -1;
    // The child gets the new terminal as its standard input, output and error and as its
    // controlling terminal; the test keeps the other end in master.
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0)
        return {};
    // The child gets past execve only if that fails. _exit then leaves without running the test's
    // exit handlers or flushing its copied buffers, and 127 turns up as a wrong status in the
    // test.
    if (pid == 0) {
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }

    QByteArray seen;
    // An offset into the converted text, just behind the last prompt answered. A question that
    // appears twice with the same words therefore needs an exchange for each time.
    qsizetype searchFrom = 0;
    qsizetype next = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 120000) {
        // The wait is at most 100 ms, so the time limit is checked even while the program is
        // silent. A closed terminal also wakes poll, and the read then fails and ends the loop.
        struct pollfd poller = {master, POLLIN, 0};
        if (::poll(&poller, 1, 100) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0)
                break;   // EIO: the program has ended and closed the terminal
            seen.append(buffer, n);
        }
        // Outside the branch that reads, on purpose: when two prompts arrive in one block, one is
        // answered in this turn and the other in the next, even if nothing new is shown.
        if (next < conversation.size()) {
            // The terminal ends its lines with CR LF.
            const QByteArray shown = QByteArray(seen).replace("\r\n", "\n");
            const qsizetype at = shown.indexOf(conversation[next].prompt, searchFrom);
            if (at >= 0) {
                searchFrom = at + conversation[next].prompt.size();
                // The line break is the Enter key. The terminal echoes what is typed, so the
                // answers appear in the collected text too.
                const QByteArray typed = conversation[next].answer + '\n';
                if (::write(master, typed.constData(), size_t(typed.size())) != typed.size())
                    break;
                ++next;
            }
        }
    }
    ::close(master);
    // The test's end is closed before the wait: a program still sitting at a question then gets a
    // hang-up, where otherwise both sides would wait for each other.
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return {};
    Outcome outcome;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Everything is in out, since a terminal does not tell standard output from standard error;
    // err stays empty.
    outcome.out = QString::fromUtf8(seen).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return outcome;
}

// A purge's report without its closing date and time line, and without the
// lines that tell of this machine.
QString Comparable(const QString &report)
{
    // For tests that compare a whole report exactly. The closing line is cut while the report is
    // one text, then the machine's lines are dropped from the separate lines and the rest is
    // joined again.
    return WithoutThisMachinesLines(WithoutClosingLine(report, QStringLiteral("\n")).split(QLatin1Char('\n')))
        .join(QLatin1Char('\n'));
}

} // namespace

// Lets a test table hold a conversation: addColumn and QFETCH in onATerminal carry values as
// QVariant. It has to stand outside the unnamed namespace, at global scope.
Q_DECLARE_METATYPE(QList<Exchange>)

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // This holds for the test's own process, where one test builds a report to compare with;
        // the programs it starts have their own locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // A failure in initTestCase ends the whole test, so a missing program is named once here
        // and does not show up as status -1 everywhere.
        QVERIFY2(QFileInfo(Quillon()).isExecutable(), qPrintable(Quillon()));
    }

    void helpAndVersion()
    {
        const Outcome help = RunQuillon({"--help"});
        QCOMPARE(help.status, 0);
        // A plain search in the text. "Exit status:" comes from HelpEpilogue, so finding it shows
        // that the closing part is attached to the parser's help.
        for (const char *option : {"--list", "--purge", "--spec", "--subfolders", "--type", "--passes", "--slack",
                                   "--keep", "--read-only", "--no-verify", "--delete-empty-folders", "--folder-names-only",
                                   "--confirm", "--yes", "Exit status:"})
            QVERIFY2(help.out.contains(QLatin1String(option)), option);
        const Outcome version = RunQuillon({"--version"});
        QCOMPARE(version.status, 0);
        // Anchored at both ends: the name, three numbers and a line break are the entire output.
        QVERIFY(QRegularExpression(QStringLiteral("^quillon \\d+\\.\\d+\\.\\d+\\n$")).match(version.out).hasMatch());
    }

    // Each mistake is refused with a message before anything is read or
    // written: exit status 2, every file as it was.
    void usageErrors_data()
    {
        // An "@" stands for the root of the tree, which does not exist until usageErrors runs. In
        // an argument it counts at the start only, in a message anywhere.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // The words come from Qt's parser, whose error text ParseCommandLine passes on.
        QTest::newRow("unknown option") << QStringList{"--list", "--fast", "@"} << "Unknown option 'fast'.";
        QTest::newRow("both runs") << QStringList{"--list", "--purge", "@"} << "either --list or --purge";
        QTest::newRow("no target") << QStringList{"--purge", "--yes"} << "Name the file or folder to purge.";
        QTest::newRow("option without a run") << QStringList{"--subfolders", "@"}
                                              << "--subfolders goes with --list or --purge.";
        QTest::newRow("type 4") << QStringList{"--purge", "--yes", "--type", "4", "@"} << "--type is 1, 2 or 3";
        QTest::newRow("passes 10") << QStringList{"--purge", "--yes", "--passes", "10", "@"}
                                   << "--passes is a number from 1 to 9";
        QTest::newRow("folder option without subfolders")
            << QStringList{"--purge", "--yes", "--delete-empty-folders", "@"}
            << "--delete-empty-folders goes with --subfolders.";
        QTest::newRow("confirm and yes") << QStringList{"--purge", "--yes", "--confirm", "@"}
                                         << "give one of them";
        // ParseCommandLine accepts this line, because it does not look at standard input. The
        // refusal comes later, yet with the same status 2 and before a file is touched.
        QTest::newRow("confirm without a terminal") << QStringList{"--purge", "--confirm", "@"}
                                                    << "--confirm asks on a terminal";
        QTest::newRow("no terminal to confirm on") << QStringList{"--purge", "@"}
                                                   << "No files purged: there is no terminal";
        // A link named on the command line is refused aloud, whereas a link met inside a folder
        // does not appear in the report at all, as purgeWithoutATerminal shows.
        QTest::newRow("link to a file") << QStringList{"--purge", "--yes", "@link.txt"}
                                        << "link.txt is a symbolic link";
        QTest::newRow("FIFO") << QStringList{"--purge", "--yes", "@pipe.txt"} << "is not a regular file or a folder";
        QTest::newRow("spec with a file") << QStringList{"--purge", "--yes", "--spec", "*.*", "@a.txt"}
                                          << "--spec goes with a folder";
        QTest::newRow("spec with a folder in it") << QStringList{"--list", "--spec", "sub/*.txt", "@"}
                                                  << "--spec takes a name or a pattern, without any folder";
        // usageErrors creates a file with exactly this name, so the refusal is about the star and
        // not about a file that is missing.
        QTest::newRow("name holding a star") << QStringList{"--purge", "--yes", "@a*.txt"} << "holds * or ?";
        // Refused before the question, which could not be asked here.
        QTest::newRow("record inside the target") << QStringList{"--purge", "--subfolders", "--record", "@sub/r.json", "@"}
                                                  << "--record: The record " "@sub/r.json would lie inside the purge's target";
        // No folder called none is made. A record that could not be written has to stop the purge
        // before it starts, since the files would be gone afterwards.
        QTest::newRow("record in a folder that is not there")
            << QStringList{"--purge", "--yes", "--record", "@none/r.json", "@a.txt"} << "cannot be reached";
        QTest::newRow("record of a listing") << QStringList{"--list", "--record", "@r.json", "@"}
                                             << "--record goes with --purge.";
        // What the user typed is shown escaped, as the report shows names: it
        // must not set the terminal's title, and nothing may hide in it.
        QTest::newRow("control characters in a value") << QStringList{"--list", "--type", "\x1b]0;PWNED\x07", "@"}
                                                       << "--type is 1, 2 or 3, not \"\\x1B]0;PWNED\\x07\".";
        QTest::newRow("control character in an option") << QStringList{"--list", "--\x1b[2Jx", "@"}
                                                        << "Unknown option '\\x1B[2Jx'.";
        // The three bytes after the a are U+200B, a space of no width, in UTF-8. The slash behind
        // them is what makes ParseCommandLine refuse the value and quote it.
        QTest::newRow("invisible character in a value")
            << QStringList{"--list", "--spec", "a\xe2\x80\x8b/\x1b[2J", "@"}
            << "without any folder: \"a\\u200B/\\x1B[2J\".";
        // usageErrors makes a FIFO of this name. Without it the path would not exist, and the
        // answer would be the one missingTarget expects, with status 1.
        QTest::newRow("control characters in a path") << QStringList{"--purge", "--yes", "@fifo\x1b]0;X\x07"}
                                                      << "fifo\\x1B]0;X\\x07 is not a regular file or a folder.";
    }
    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        Tree tree;
        Tree outside;
        MakeHostileTree(tree, outside);
        // These two belong to the rows "name holding a star" and "control characters in a path";
        // the other rows merely have them lying in the folder.
        tree.file("a*.txt");
        QVERIFY(::mkfifo(QFile::encodeName(tree.path("fifo\x1b]0;X\x07")).constData(), 0600) == 0);
        for (QString &argument : arguments) {
            if (argument.startsWith(QLatin1Char('@')))
                argument = tree.path(argument.mid(1));
        }
        message.replace(QLatin1Char('@'), tree.root());
        const Outcome outcome = RunQuillon(arguments);
        QCOMPARE(outcome.status, 2);
        QVERIFY2(outcome.err.contains(message), qPrintable(outcome.err));
        // Finding the escaped message is not enough, as the raw character could still appear
        // elsewhere. So each character must be a line break or printable: no control character, no
        // DEL and no invisible format character such as U+200B.
        for (const QChar c : outcome.err)
            QVERIFY2(c == u'\n' || (c >= u' ' && c != QChar(0x7F) && c.category() != QChar::Other_Format),
                     qPrintable(outcome.err));
        // Messages belong on standard error; a script that reads the report must get nothing from
        // a refused command.
        QVERIFY(outcome.out.isEmpty());
        QVERIFY(tree.intact("a.txt") && tree.intact("a*.txt") && tree.intact("sub/deeper/d.txt"));
        QVERIFY(outside.intact("secret.txt"));
    }

    // Over SSH there is no display: the window programs say so and what
    // works without one, instead of Qt's abort.
    void windowWithoutADisplay_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        // One message serves three starts: with a file, without any argument, and from the other
        // window program.
        QTest::newRow("quillon FILE") << "quillon" << QStringList{"@a.txt"};
        QTest::newRow("quillon") << "quillon" << QStringList{};
        QTest::newRow("quillon-scrambler") << "quillon-scrambler" << QStringList{};
    }
    void windowWithoutADisplay()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        Tree tree;
        tree.file("a.txt");
        // Every argument in this table begins with "@", so the first character is cut without a
        // test.
        for (QString &argument : arguments)
            argument = tree.path(argument.mid(1));
        const Outcome outcome =
            RunQuillon(arguments, {}, {}, QCoreApplication::applicationDirPath() + QLatin1Char('/') + program);
        // RunQuillon has removed the display variables. The error text is compared whole, so an
        // extra line from Qt would fail the test.
        QCOMPARE(outcome.status, 2);
        QCOMPARE(outcome.err, program + ": no display was found (neither DISPLAY nor WAYLAND_DISPLAY is set), "
                                        "so the window cannot open.\n"
                                        "quillon --list and quillon --purge work without a display; "
                                        "quillon --help tells how.\n");
        QVERIFY(tree.intact("a.txt"));
    }

    // Not wrong usage but a target that is not there: the system's word for
    // it and status 1, as rm and shred give.
    void missingTarget()
    {
        Tree tree;
        tree.file("a.txt");
        // The name holds an escape character, which must come back as the text \x1B in the
        // message.
        const Outcome missing = RunQuillon({"--purge", "--yes", tree.path("missing\x1b[2J")});
        QCOMPARE(missing.status, 1);
        QCOMPARE(missing.err, "quillon: " + tree.path("missing\\x1B[2J") + ": No such file or directory\n");
        QVERIFY(missing.out.isEmpty());
        // a.txt exists but is a file, so the system's answer for a name below it differs from that
        // for a missing name.
        const Outcome below = RunQuillon({"--list", tree.path("a.txt/b")});
        QCOMPARE(below.status, 1);
        QCOMPARE(below.err, "quillon: " + tree.path("a.txt/b") + ": Not a directory\n");
        QVERIFY(tree.intact("a.txt"));
    }

    // After "--" a name beginning with "-" is a name, not an option.
    void namesBeginningWithADash()
    {
        Tree tree;
        tree.file("-odd.txt");
        // A file that bears an option's name. It must survive, as --yes before the "--" is the
        // option and not a file to purge.
        tree.file("--yes");
        // The names are given relative to the tree's root, since an absolute path would begin with
        // a slash. Without the "--" Qt reads the single dash as a row of one-letter options, hence
        // the list of letters in the message.
        const Outcome option = RunQuillon({"--purge", "--yes", "-odd.txt"}, {}, tree.root());
        QCOMPARE(option.status, 2);
        QVERIFY2(option.err.contains("Unknown options: o, d, d, ., t, x, t."), qPrintable(option.err));
        const Outcome name = RunQuillon({"--purge", "--yes", "--", "-odd.txt"}, {}, tree.root());
        QCOMPARE(name.status, 0);
        QVERIFY2(name.out.contains("-odd.txt (57 bytes) purged.\n"), qPrintable(name.out));
        QVERIFY(!tree.exists("-odd.txt") && tree.intact("--yes"));
    }

    // A listing takes the purge's options (a script tries a purge's command
    // line by swapping one word), checks them as a purge does, and stays a
    // listing: the same lines, nothing written.
    void listingTakesThePurgesOptions()
    {
        Tree tree;
        Tree outside;
        MakeHostileTree(tree, outside);
        // The expected text comes from the program itself: the second run has to give the same
        // lines as this one.
        const Outcome plain = RunQuillon({"--list", "--subfolders", tree.root()});
        // --folder-names-only is the telling one, being an option about the report:
        // ParseCommandLine resets it for a listing. --confirm cannot join in, because it is
        // refused beside --yes.
        const Outcome withOptions =
            RunQuillon({"--list", "--yes", "--force", "--keep", "--slack", "--read-only", "--subfolders",
                        "--delete-empty-folders", "--folder-names-only", tree.root()});
        QCOMPARE(withOptions.status, 0);
        QCOMPARE(withOptions.out, plain.out);
        QVERIFY(withOptions.err.isEmpty());
        QVERIFY(tree.intact("a.txt") && tree.intact("setup.exe") && tree.intact("sub/deeper/d.txt"));
        // The check comes before that reset, so a listing is refused for the same mistake as the
        // purge it stands in for.
        const Outcome wrong = RunQuillon({"--list", "--delete-empty-folders", tree.root()});
        QCOMPARE(wrong.status, 2);
        QVERIFY2(wrong.err.contains("--delete-empty-folders goes with --subfolders."), qPrintable(wrong.err));
    }

    // Output that cannot be written: a full device is an error (status 1,
    // said on standard error); a reader that has gone ends a listing quietly.
    void outputThatCannotBeWritten()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        QProcess version;
        version.setProcessEnvironment(environment);
        // Every write to this device fails as if the disk were full. QProcess is used directly
        // because RunQuillon connects pipes.
        version.setStandardOutputFile(QStringLiteral("/dev/full"));
        version.start(Quillon(), {"--version"});
        QVERIFY(version.waitForFinished(60000));
        QCOMPARE(version.exitStatus(), QProcess::NormalExit);
        QCOMPARE(version.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(version.readAllStandardError()),
                 "quillon: write error: No space left on device\n");

        // More lines than a pipe holds, so the listing is still writing when
        // the reader goes.
        Tree tree;
        // Each name has 49 characters, so 3000 of them make 147,000 bytes, while a Linux pipe
        // holds 65,536 by default. One byte of content per file keeps the tree small.
        for (int i = 0; i < 3000; ++i)
            tree.file(QStringLiteral("a-name-long-enough-to-fill-the-pipe-soon-%1.txt").arg(i, 4, 10, QChar('0')),
                      0644, 1);
        QProcess pipeline;
        pipeline.setProcessEnvironment(environment);
        // bash is needed for PIPESTATUS, which holds the exit status of each program in the
        // pipeline. The two paths are passed as $0 and $1, so they need no quoting inside the
        // script.
        pipeline.start(QStringLiteral("bash"),
                       {"-c", "\"$0\" --list \"$1\" | head -1; echo \"${PIPESTATUS[0]}\"", Quillon(), tree.root()});
        QVERIFY(pipeline.waitForFinished(120000));
        // The first line is the one head let through, the second the listing's exit status. Unlike
        // a full device, a reader that has gone causes no message.
        QCOMPARE(QString::fromUtf8(pipeline.readAllStandardOutput()), tree.root() + "\n1\n");
        QCOMPARE(QString::fromUtf8(pipeline.readAllStandardError()), QString());
    }

    // The listing's lines are the report window's, line for line.
    void listingShowsTheWindowsLines()
    {
        Tree tree;
        Tree outside;
        MakeHostileTree(tree, outside);
        const Outcome outcome = RunQuillon({"--list", "--subfolders", "--type", "3", "--passes", "2", tree.root()});
        QCOMPARE(outcome.status, 0);
        QVERIFY2(outcome.err.isEmpty(), qPrintable(outcome.err));

        ScriptedUser user;
        FakeRunSetup setup;
        setup.subdirectories = true;
        // The window's side counts types from 0, so this is --type 3. Two passes make 12
        // overwrites, six for each pass.
        setup.purgeType = 2;
        setup.numberOfPasses = 2;
        setup.numOverwrites = 12;
        setup.purgeTypeCaption = PurgeTypeLabelText(PurgeTypeCaption(2), 2, 12, Unscramble(strScrambledOverwriteNoun));
        frmReport report(setup);
        report.ProcessFiles(RequestFromSetup(RunKind::List, setup, tree.root(), QStringLiteral("*.*")));
        // The window's text ends its lines with CR LF, the program's output with a line break
        // alone.
        QCOMPARE(outcome.out, QString(report.ReportText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        // Spelled out as well, since the comparison above would not notice a mistake that both
        // sides share. The link and the FIFO are missing from the list.
        QVERIFY(outcome.out.startsWith(tree.root() + "\na.txt (57 bytes)   \nb.txt (57 bytes)   \n"
                                       "locked.txt (57 bytes)   \nsetup.exe (57 bytes)   \n\n"));
        QVERIFY(outcome.out.endsWith(
            "Purge type: Alternate bit patterns plus random bytes, twice (= 12 overwrites)\n"));
        QVERIFY(tree.intact("a.txt") && tree.intact("locked.txt"));
    }

    // Without a terminal every question without a safe answer leaves its
    // file alone and says so; everything else is purged; exit status 1.
    void purgeWithoutATerminal()
    {
        Tree tree;
        Tree outside;
        MakeHostileTree(tree, outside);
        // The extension is what counts: .doc brings up the anti-virus advice, a third kind of
        // question beside the sensitive extension and the read-only file.
        tree.file("report.doc");
        const Outcome outcome =
            RunQuillon({"--purge", "--yes", "--subfolders", "--delete-empty-folders", tree.root()});
        // Three files were left alone, which is enough for status 1 although the rest went well.
        QCOMPARE(outcome.status, 1);
        const QString r = tree.root();
        // Seven files are counted, and the link and the FIFO are not among them. Four are purged:
        // 4 x 57 = 228 bytes, which is 0.22 KB. sub/deeper goes before sub, because sub is not
        // empty until then; the root stays, as it still holds files.
        QCOMPARE(Comparable(outcome.out),
                 r + "\n"
                     "a.txt (57 bytes) purged.\n"
                     "b.txt (57 bytes) purged.\n"
                     "locked.txt (57 bytes): file is read-only, not purged (question not asked).\n"
                     "report.doc: watched by anti-virus software, not purged (question not asked).\n"
                     "setup.exe: \"exe\" files are not purged (question not asked).\n"
                     "\n"
                     + r + "sub/\nc.txt (57 bytes) purged.\n\n"
                     + r + "sub/deeper/\nd.txt (57 bytes) purged.\n\n"
                     + "Folder " + r + "sub/deeper removed.\n\n"
                     + "Folder " + r + "sub removed.\n\n"
                     + "Number of files: 7\nNumber of files purged: 4\nTotal KB purged: 0.22\n"
                       "Number of folders removed: 2\n");
        QVERIFY(!tree.exists("a.txt") && !tree.exists("sub"));
        QVERIFY(tree.intact("locked.txt") && tree.intact("report.doc") && tree.intact("setup.exe"));
        QVERIFY(tree.exists("link.txt") && tree.exists("pipe.txt"));
        QVERIFY(outside.intact("secret.txt"));
    }

    // --force answers the sensitive-extension question with yes, also where
    // nobody can be asked; the anti-virus advice and read-only files stay
    // unasked and their files are left alone.
    void forceWithoutATerminal_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("gone");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("lines");
        // --force settles the extension question for setup.exe, but the anti-virus advice comes
        // next and nobody can answer it. So the file is kept in every row, with a different reason
        // in its line.
        const QString notAsked = "setup.exe: watched by anti-virus software, not purged (question not asked).\n";
        const QString readOnly = "locked.txt (57 bytes): file is read-only, not purged (question not asked).\n";
        QTest::newRow("without --force")
            << QStringList() << QStringList{"a.txt"} << QStringList{"notes.swp", "setup.exe", "locked.txt"}
            << QStringList{"notes.swp: \"swp\" files are not purged (question not asked).\n",
                           "setup.exe: \"exe\" files are not purged (question not asked).\n", readOnly};
        // notes.swp has no second question behind the extension, so --force alone is enough to
        // purge it.
        QTest::newRow("--force") << QStringList{"--force"} << QStringList{"a.txt", "notes.swp"}
                                 << QStringList{"setup.exe", "locked.txt"}
                                 << QStringList{"notes.swp (57 bytes) purged.\n", notAsked, readOnly};
        QTest::newRow("--force --read-only") << QStringList{"--force", "--read-only"}
                                             << QStringList{"a.txt", "notes.swp", "locked.txt"}
                                             << QStringList{"setup.exe"}
                                             << QStringList{"locked.txt (57 bytes) purged.\n", notAsked};
    }
    void forceWithoutATerminal()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, gone);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, lines);
        Tree tree;
        // The two lists of a row also say which files exist, so a name is created and checked from
        // one place.
        for (const QString &name : gone + kept)
            tree.file(name, name == QLatin1String("locked.txt") ? 0444 : 0644);
        const Outcome outcome = RunQuillon(QStringList{"--purge", "--yes"} + options + QStringList{tree.root()});
        // The same for each row, because setup.exe is left alone in all of them.
        QCOMPARE(outcome.status, 1);
        for (const QString &line : lines)
            QVERIFY2(outcome.out.contains(line), qPrintable(outcome.out));
        for (const QString &name : gone)
            QVERIFY2(!tree.exists(name), qPrintable(name));
        for (const QString &name : kept)
            QVERIFY2(tree.intact(name), qPrintable(name));
    }

    // --record: the purge's record as JSON, beside the report: every file
    // met with its outcome, a name that is not UTF-8 kept by its bytes.
    void recordOfAPurge()
    {
        Tree tree;
        Tree outside;
        MakeHostileTree(tree, outside);
        // The byte E9 is an é in Latin-1 but not valid UTF-8 in this place. The path is therefore
        // built as bytes and opened with the system's own call, past Qt's conversion of names.
        const QByteArray latin1 = QFile::encodeName(tree.root()) + "sub/caf\xe9.txt";
        const int fd = ::open(latin1.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0 && ::write(fd, "x", 1) == 1);
        ::close(fd);
        // A folder of its own, since a record inside the purge's target is refused.
        QTemporaryDir out;
        const QString record = out.path() + "/record.json";
        const Outcome outcome = RunQuillon({"--purge", "--yes", "--subfolders", "--record", record, tree.root()});
        QCOMPARE(outcome.status, 1);   // setup.exe and locked.txt are left alone
        QFile file(record);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
        const QStringList violations = SchemaViolations(json, RunRecordSchema());
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join('\n')));
        QStringList outcomes;
        QByteArray latin1Recorded;
        for (const QJsonValue &entry : json.value("files").toArray()) {
            // The root is cut off by its length in bytes, which leaves names like those given to
            // MakeHostileTree.
            const QByteArray path = RecordPathBytes(entry.toObject(), "path");
            outcomes << QFile::decodeName(path.mid(QFile::encodeName(tree.root()).size())) + ": "
                    + entry["outcome"].toString();
            if (path.endsWith(".txt") && path.contains("caf"))
                latin1Recorded = path;
        }
        // Compared as bytes: this name is left out of the list of expected texts below, because
        // decoding would not bring the byte E9 back.
        QCOMPARE(latin1Recorded, latin1);
        // The six files of the tree and the one made here; the link and the FIFO have no entry.
        QCOMPARE(outcomes.size(), 7);
        for (const char *expected : {"a.txt: purged", "b.txt: purged", "locked.txt: not purged",
                                        "setup.exe: not purged", "sub/c.txt: purged", "sub/deeper/d.txt: purged"})
            QVERIFY2(outcomes.contains(expected), qPrintable(outcomes.join(", ")));
        // a.txt, b.txt, c.txt, d.txt and the Latin-1 name; the other two files are recorded as not
        // purged.
        QCOMPARE(json.value("summary").toObject().value("files_purged").toInt(), 5);
        QVERIFY(outside.intact("secret.txt"));
    }

    void everyFileHandledExitsZero()
    {
        Tree tree;
        tree.file("a.txt");
        tree.file("keep/b.txt");
        tree.file("c.dat");
        const Outcome outcome = RunQuillon({"--purge", "--yes", "--subfolders", "--spec", "*.txt", tree.root()});
        // c.dat does not match the specification, so it was never part of the run and does not
        // count as left alone.
        QCOMPARE(outcome.status, 0);
        QVERIFY(!tree.exists("a.txt") && !tree.exists("keep/b.txt"));
        // The folder is empty now but stays, as --delete-empty-folders was not given.
        QVERIFY(tree.intact("c.dat") && tree.exists("keep"));

        Tree single;
        single.file("only.txt");
        single.file("other.txt");
        const Outcome one = RunQuillon({"--purge", "--yes", single.path("only.txt")});
        QCOMPARE(one.status, 0);
        // For one file named by its path the report is the folder and the file's line, without the
        // counts at the end.
        QCOMPARE(Comparable(one.out), single.root() + "\nonly.txt (57 bytes) purged.\n\n");
        QVERIFY(!single.exists("only.txt") && single.intact("other.txt"));
    }

    void nothingToWorkOn()
    {
        Tree tree;
        tree.file("a.dat");
        const Outcome pattern = RunQuillon({"--list", "--spec", "*.txt", tree.root()});
        // Not 2: the command was well formed, it just found nothing. The reason goes to standard
        // error and no report is begun.
        QCOMPARE(pattern.status, 1);
        QCOMPARE(pattern.err, "There are no files in " + tree.root() + " matching *.txt.\n");
        QVERIFY(pattern.out.isEmpty());
    }

    // "*" takes names without a dot only; the run says how many files of the
    // folders it walked it left for their dot, and leaves them untouched.
    void specWithoutADot_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err");
        QTest::addColumn<QStringList>("gone");
        const QString left = "files were left out because their names have a dot: the file specification \"%1\" "
                             "takes only names without one (\"*.*\" takes every file).\n";
        // The four are notes.txt, .profile, sub/x.txt and sub/y.tar.gz. They do not spoil the
        // status, which stays 0.
        QTest::newRow("purge, subfolders") << QStringList{"--purge", "--yes", "--subfolders", "--spec", "*"} << 0
                                           << "quillon: 4 " + left.arg("*") << QStringList{"README", "sub/Makefile"};
        // Without --subfolders the two files in sub are not counted, which leaves notes.txt and
        // .profile.
        QTest::newRow("list, one folder") << QStringList{"--list", "--spec", "*"} << 0
                                          << "quillon: 2 " + left.arg("*") << QStringList();
        // Just notes.txt is counted: .profile would not match n* with or without its dot. Nothing
        // else matches, so the run has no files and ends with 1; the message also switches to the
        // singular.
        QTest::newRow("pattern") << QStringList{"--list", "--spec", "n*"} << 1
                                 << "There are no files in @ matching n*.\nquillon: 1 file was left out because "
                                    "its name has a dot: the file specification \"n*\" takes only names without "
                                    "one (\"*.*\" takes every file).\n"
                                 << QStringList();
        // Nothing is left out here, so standard error has to stay empty.
        QTest::newRow("every file") << QStringList{"--purge", "--yes", "--subfolders", "--spec", "*.*"} << 0
                                    << QString()
                                    << QStringList{"README", "notes.txt", ".profile", "sub/x.txt", "sub/Makefile",
                                                   "sub/y.tar.gz"};
    }
    void specWithoutADot()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, err);
        QFETCH(QStringList, gone);
        Tree tree;
        const QStringList all{"README", "notes.txt", ".profile", "sub/x.txt", "sub/Makefile", "sub/y.tar.gz"};
        for (const QString &name : all)
            tree.file(name);
        const Outcome outcome = RunQuillon(arguments + QStringList{tree.root()});
        QCOMPARE(outcome.status, status);
        // The whole text is compared, so a further message would fail the row.
        QCOMPARE(outcome.err, err.replace('@', tree.root()));
        // No file goes unchecked: each is either purged or exactly as it was made.
        for (const QString &name : all)
            QVERIFY2(gone.contains(name) ? !tree.exists(name) : tree.intact(name), qPrintable(name));
    }

    // On a terminal: the confirmation waits for "yes", and each question is
    // asked and answered there.
    void onATerminal_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QList<Exchange>>("conversation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("gone");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("shown");
        // Four of these lie in the root and one in sub, which is why the question speaks of 4
        // files when --subfolders is missing.
        const QStringList all{"a.txt", "b.txt", "setup.exe", "locked.txt", "sub/c.txt"};

        QTest::newRow("not confirmed")
            << QStringList() << QList<Exchange>{{"anything else cancels: ", "no"}} << 3 << QStringList() << all
            << QStringList{"Are you sure that you want to purge\nall 4 files in ", "No files purged."};
        // A terminal is there, yet --yes means that nobody is asked: the two files with questions
        // are left alone, and the status is 1.
        QTest::newRow("--yes asks nothing")
            << QStringList{"--yes"} << QList<Exchange>() << 1 << QStringList{"a.txt", "b.txt"}
            << QStringList{"setup.exe", "locked.txt", "sub/c.txt"}
            << QStringList{"setup.exe: \"exe\" files are not purged (question not asked).\n"};
        // The files come in the order of their names, so locked.txt is asked about before
        // setup.exe. setup.exe then needs three answers: the extension, the anti-virus advice and
        // the notice before its purge, where "c" goes on.
        QTest::newRow("every question answered yes")
            << QStringList()
            << QList<Exchange>{{"anything else cancels: ", "yes"},
                               {"locked.txt is read-only.\nMake it writable and purge it?", "y"},
                               {"with an \"exe\" extension.", "y"},
                               {"currently active on this PC?", "y"},
                               {"will now be purged.", "c"}}
            << 0 << QStringList{"a.txt", "b.txt", "setup.exe", "locked.txt"} << QStringList{"sub/c.txt"}
            << QStringList{"setup.exe (57 bytes) purged."};
        // Each of the two options removes one question. The anti-virus advice has no such option
        // here and is still asked.
        QTest::newRow("--force asks the rest")
            << QStringList{"--force", "--read-only"}
            << QList<Exchange>{{"anything else cancels: ", "yes"},
                               {"currently active on this PC?", "y"},
                               {"will now be purged.", "c"}}
            << 0 << QStringList{"a.txt", "b.txt", "setup.exe", "locked.txt"} << QStringList{"sub/c.txt"}
            << QStringList{"  Purge files with a sensitive extension without asking (--force)\n",
                           "setup.exe (57 bytes) purged."};
        // After "n" to the extension, the anti-virus advice for that file does not follow, so the
        // conversation ends there.
        QTest::newRow("extension refused, advice off")
            << QStringList{"--subfolders"}
            << QList<Exchange>{{"anything else cancels: ", "yes"},
                               {"Make it writable and purge it?", "n"},
                               {"with an \"exe\" extension.", "n"}}
            << 1 << QStringList{"a.txt", "b.txt", "sub/c.txt"} << QStringList{"setup.exe", "locked.txt"}
            << QStringList{"setup.exe: \"exe\" files are not purged.\n",
                           "locked.txt (57 bytes): file is read-only, not purged.\n"};
        // What was done before the cancel stays done: locked.txt comes before setup.exe and is
        // already purged. sub/c.txt was never in the run.
        QTest::newRow("extension cancels the purge")
            << QStringList{"--read-only"}
            << QList<Exchange>{{"anything else cancels: ", "yes"}, {"with an \"exe\" extension.", "c"}} << 3
            << QStringList{"a.txt", "b.txt", "locked.txt"} << QStringList{"setup.exe", "sub/c.txt"}
            << QStringList{"Purge operation was stopped."};
        // The empty answer is a bare Enter. The notice still follows, and "s" there cancels, where
        // "c" in the rows above went on.
        QTest::newRow("anti-virus advice cancels the purge")
            << QStringList{"--read-only"}
            << QList<Exchange>{{"anything else cancels: ", "yes"},
                               {"with an \"exe\" extension.", "y"},
                               {"currently active on this PC?", ""},
                               {"will now be purged.", "s"}}
            << 3 << QStringList{"a.txt", "b.txt", "locked.txt"} << QStringList{"setup.exe"}
            << QStringList{"Purge operation cancelled."};
        // "n" skips one file and goes on, "s" ends the run. The question about the read-only file
        // does not come up, as the run stops at the confirmation before it.
        QTest::newRow("each file confirmed")
            << QStringList{"--confirm", "--spec", "*.txt"}
            << QList<Exchange>{{"anything else cancels: ", "yes"},
                               {"Purge this file?\n@a.txt", "y"},
                               {"Purge this file?\n@b.txt", "n"},
                               {"Purge this file?\n@locked.txt", "s"}}
            << 3 << QStringList{"a.txt"} << QStringList{"b.txt", "locked.txt"}
            << QStringList{"b.txt NOT purged.\n", "Number of files purged: 1\n"};
        QTest::newRow("--no-verify said at the question")
            << QStringList{"--no-verify", "--spec", "*.txt", "--read-only"}
            << QList<Exchange>{{"anything else cancels: ", "yes"}} << 0
            << QStringList{"a.txt", "b.txt", "locked.txt"} << QStringList{"setup.exe", "sub/c.txt"}
            << QStringList{"  Do not read the last pass back to check it (--no-verify)\n",
                           "Number of files purged: 3\n"};
        // "a" answers for the files that follow too, so b.txt and locked.txt bring no further
        // question.
        QTest::newRow("all remaining files")
            << QStringList{"--confirm", "--spec", "*.txt", "--read-only"}
            << QList<Exchange>{{"anything else cancels: ", "yes"}, {"Purge this file?\n@a.txt", "a"}} << 0
            << QStringList{"a.txt", "b.txt", "locked.txt"} << QStringList{"setup.exe"}
            << QStringList{"Number of files purged: 3\n"};
    }
    void onATerminal()
    {
        QFETCH(QStringList, options);
        QFETCH(QList<Exchange>, conversation);
        QFETCH(int, status);
        QFETCH(QStringList, gone);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, shown);
        Tree tree;
        for (const QString &name : gone + kept)
            tree.file(name, name == QLatin1String("locked.txt") ? 0444 : 0644);
        // The root is unknown when the table is built. Prompts are bytes as the terminal shows
        // them, so it is put in encoded.
        for (Exchange &exchange : conversation)
            exchange.prompt.replace('@', QFile::encodeName(tree.root()));
        // A question the row does not foresee gets no answer: the program waits until the time
        // limit and is then hung up on, and the status does not match.
        const Outcome outcome = RunOnTerminal(QStringList{"--purge"} + options + QStringList{tree.root()},
                                              conversation);
        QCOMPARE(outcome.status, status);
        for (const QString &text : shown)
            QVERIFY2(outcome.out.contains(text), qPrintable(outcome.out));
        for (const QString &name : gone)
            QVERIFY2(!tree.exists(name), qPrintable(name));
        for (const QString &name : kept)
            QVERIFY2(tree.intact(name), qPrintable(name));
    }

    // Stopped while a large file is purged: that file is finished (the
    // engine's thread is joined, never left running), nothing after it is
    // begun, the report says so, and the program ends with status 3. A
    // hang-up stops it the same way, and a second one (the shell passes it
    // on, the kernel sends its own) does not end it halfway through a file.
    void stopSignalDuringALargeFile_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("times");
        QTest::addColumn<QString>("note");
        QTest::newRow("SIGTERM") << int(SIGTERM) << 1 << "Stopping after the current file";
        QTest::newRow("SIGHUP twice") << int(SIGHUP) << 2 << "Hung up: stopping after the current files";
    }
    void stopSignalDuringALargeFile()
    {
        QFETCH(int, signal);
        QFETCH(int, times);
        QFETCH(QString, note);
        Tree tree;
        Tree outside;
        outside.file("secret.txt");
        QVERIFY(QFile::link(outside.path("secret.txt"), tree.path("link.txt")));
        // 8 x 1024 x 1024 = 8,388,608 bytes, the size in the report line below. The purge has to
        // take long enough for the signals to arrive while it is still busy with this file.
        const QByteArray original(8 * 1024 * 1024, 'Q');
        {
            QFile big(tree.path("big.dat"));
            QVERIFY(big.open(QIODevice::WriteOnly));
            QCOMPARE(big.write(original), original.size());
        }
        // Comes after big.dat by name, so it is the file that must not be begun.
        tree.file("next.txt");

        // RunQuillon returns when the program has ended, but here the signal has to be sent while
        // it runs.
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(environment);
        // Whatever this test was started with, the program starts with the
        // signal's default, as from a login shell.
        process.setChildProcessModifier([signal] { ::signal(signal, SIG_DFL); });
        process.start(Quillon(), {"--purge", "--yes", tree.root()});
        QVERIFY(process.waitForStarted());
        // The first block is on the disk: the file is in hand.
        QFile big(tree.path("big.dat"));
        QVERIFY(big.open(QIODevice::ReadOnly));
        QElapsedTimer clock;
        clock.start();
        // The file is overwritten in place, so the first 64 bytes change as soon as the purge has
        // reached them. After a minute the loop gives up waiting.
        while (big.seek(0) && big.read(64) == original.left(64) && clock.elapsed() < 60000)
            QThread::msleep(2);
        big.close();
        for (int i = 0; i < times; ++i) {
            ::kill(pid_t(process.processId()), signal);
            // Signals of one kind do not queue: a second one sent while the first is still pending
            // would be lost. The pause lets the first be taken.
            QThread::msleep(20);
        }
        QVERIFY(process.waitForFinished(300000));
        // A program ended by the signal itself would count as a crash here, so this shows that it
        // caught the signal and left on its own.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 3);
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(err.contains(note), qPrintable(err));
        // A stopped purge trims nothing; where the device takes discards, its
        // line says so before the summary.
        static const QRegularExpression trimLine("\nTrim of [^\n]*: not done, the purge was stopped; [^\n]*\n\n");
        QString shown = out;
        // The match begins with the line break of the empty line before it and ends with the empty
        // line after it. Putting one line break back leaves the same text as on a device without
        // discards.
        shown.replace(trimLine, "\n");
        QVERIFY2(shown.contains("big.dat (8,388,608 bytes) purged.\n\nPurge operation was stopped.\n"),
                 qPrintable(out));
        // Either gone or overwritten in full: never the old contents.
        QFile left(tree.path("big.dat"));
        // Single Q bytes turn up by chance, about 32,768 in 8 MiB of random bytes, one in 256.
        // Eight in a row are practically impossible, so finding them means old contents.
        QVERIFY(!left.exists() || (left.open(QIODevice::ReadOnly) && !left.readAll().contains("QQQQQQQQ")));
        QVERIFY(tree.intact("next.txt"));
        QVERIFY(outside.intact("secret.txt"));
    }

    // Past the file-size limit the write fails and the file's line says so;
    // the files before and after it are purged, and the summary is written.
    void fileSizeLimit()
    {
        Tree tree;
        tree.file("a.txt");
        {
            // The inner block closes the file before the program starts, so that its contents are
            // written out by then.
            QFile big(tree.path("big.dat"));
            QVERIFY(big.open(QIODevice::WriteOnly));
            QVERIFY(big.write(QByteArray(2 * 1024 * 1024, 'Q')) == 2 * 1024 * 1024);
        }
        tree.file("c.txt");

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(environment);
        process.setChildProcessModifier([] {
            ::signal(SIGXFSZ, SIG_DFL);
            // 1 MiB, for the soft and the hard limit. It applies to the position written to, so
            // overwriting the second half of the 2 MiB file fails although the file already has
            // that size.
            const struct rlimit limit = {1024 * 1024, 1024 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        process.start(Quillon(), {"--purge", "--yes", tree.root()});
        QVERIFY(process.waitForFinished(120000));
        // Going past the limit raises SIGXFSZ, which ends a process by default, and the modifier
        // above has restored that default. A normal exit shows that the program saw a failed write
        // instead.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        // Two files of 57 bytes make 114 bytes, or 0.11 KB: the part of big.dat that was
        // overwritten does not count as purged.
        QCOMPARE(Comparable(out), tree.root() + "\n"
                                                "a.txt (57 bytes) purged.\n"
                                                "big.dat (2,097,152 bytes): error when writing to file: File too large.\n"
                                                "c.txt (57 bytes) purged.\n"
                                                "\n"
                                                "Number of files: 3\n"
                                                "Number of files purged: 2\n"
                                                "Total KB purged: 0.11\n");
        // A file whose overwriting failed is not deleted.
        QVERIFY(tree.exists("big.dat") && !tree.exists("a.txt") && !tree.exists("c.txt"));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the code that moc generates for it has to be
// included at the end.
QTEST_MAIN(CommandLineTest)
#include "CommandLine_test.moc"
