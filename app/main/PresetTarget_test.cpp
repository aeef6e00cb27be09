// "quillon PATH": the main window opens with the path as its target, or
// says why it cannot be one and keeps the target it had.
#include "main/PresetTarget.h"
#include "main/RunCommands.h"
#include "main/CommandButton.h"
#include "main/frmMain.h"
#include "main/testing/MainWindowFixture.h"
#include "report/frmPurgeConfirmation.h"
#include "report/frmReport.h"
#include "ui/Seams.h"
#include "ui/testing/LeftWindows.h"
#include "ui/testing/ScriptedUser.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

class PresetTargetTest : public QObject {
    Q_OBJECT
private slots:
    void fileOrFolderBecomesTheTarget_data()
    {
        // The given path and the expected folder are relative to the temporary folder, which the
        // test puts in front. The last column is the text expected beside the Subfolders? setting.
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("filespec");
        QTest::addColumn<QString>("subfolders");
        QTest::newRow("one file") << "top/letter.txt" << "top/" << "letter.txt"
                                  << "(Do not operate on files in lower subfolders.)";
        // A folder is given without a final slash, but the target's folder has one, and its file
        // specification becomes "*.*".
        QTest::newRow("one folder") << "top" << "top/" << "*.*" << "(Do not operate on files in lower subfolders.)";
        // The folder inner is created empty, so the row says that there are no subfolders instead
        // of just showing them as switched off.
        QTest::newRow("folder without subfolders") << "top/inner" << "top/inner/" << "*.*"
                                                   << "(The folder has no subfolders.)";
        // Going up from top/inner leads to top, so the target's folder must no longer contain the
        // "..".
        QTest::newRow("relative parts") << "top/inner/../letter.txt" << "top/" << "letter.txt"
                                        << "(Do not operate on files in lower subfolders.)";
        // As the kernel reads it: up from where the link led, not from lx.
        QTest::newRow("dot-dot after a link") << "lx/up/../letter.txt" << "top/" << "letter.txt"
                                              << "(Do not operate on files in lower subfolders.)";
    }
    void fileOrFolderBecomesTheTarget()
    {
        QFETCH(QString, given);
        QFETCH(QString, folder);
        QFETCH(QString, filespec);
        QFETCH(QString, subfolders);
        QTemporaryDir dir;
        const QString root = dir.path() + '/';
        QDir().mkpath(root + "top/inner");
        WriteBytes(root + "top/letter.txt", "x");
        QDir().mkpath(root + "lx");
        // A file of the same name lies in lx too. Shortening lx/up/../letter.txt as mere text
        // would give lx/letter.txt, which exists, so only the check of the folder tells the two
        // readings apart.
        WriteBytes(root + "lx/letter.txt", "x");
        // The link's target is read from the folder the link is in: from lx, ../top/inner is
        // top/inner. Going up from there gives top, the folder expected in the last row.
        QVERIFY(QFile::link("../top/inner", root + "lx/up"));
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        // The flag starts as true, so that finding it false afterwards shows that PresetTarget
        // switched it off.
        w->blnSubdirectories = true;
        QVERIFY(PresetTarget(*w, {root + given}));
        QCOMPARE(w->strDirpath, root + folder);
        QCOMPARE(w->strFilespec, filespec);
        // The target reaches no further than the path named.
        QVERIFY(!w->blnSubdirectories);
        QCOMPARE(w->lblSubdirectories2->text(), subfolders);
        QCOMPARE(w->lblFiles->text(), filespec);
    }

    void whatCannotBeATarget_data()
    {
        // Paths are relative to the temporary folder. In the messages @ stands for that folder
        // with its final slash, since its name is known only when the test runs.
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QString>("message");
        // The folder stands between two files that exist, so the whole selection is refused
        // because of one member.
        QTest::newRow("a folder among files")
            << QStringList{"a.txt", "inner", "b.txt"}
            << "Quillon takes one folder, or several files of one folder, as its target, and @inner/ is a folder. "
               "Choose the folder alone, or the files alone.";
        // Both files exist; what is refused is that their folders differ, and the message gives
        // the number of folders.
        QTest::newRow("files of two folders")
            << QStringList{"a.txt", "inner/c.txt"}
            << "Quillon takes several files as its target when they are in one folder, and these are in 2 "
               "folders. Choose the files of one folder, or purge them with quillon --purge on a terminal.";
        // The first file exists, but it does not become the target alone when another one is
        // missing.
        QTest::newRow("a missing file among others") << QStringList{"a.txt", "gone.txt"} << "@gone.txt does not exist.";
        QTest::newRow("missing") << QStringList{"gone.txt"} << "@gone.txt does not exist.";
        // Shown escaped: nothing in a name may hide or pass for another.
        QTest::newRow("missing, hidden characters") << QStringList{"gone\xe2\x80\x8b\x1b.txt"}
                                                    << "@gone\\u200B\\x1B.txt does not exist.";
        // The link leads to a.txt, which exists, so the refusal is due to the link itself and not
        // to a missing file.
        QTest::newRow("link to a file") << QStringList{"link.txt"}
                                        << "@link.txt is a symbolic link; a link is never followed to a file.";
        // A file of exactly this name is created below, so it is not missing. As a pattern, a*.txt
        // would match a.txt as well.
        QTest::newRow("star in the name") << QStringList{"a*.txt"}
                                          << "The name of @a*.txt holds * or ?, which a file specification takes "
                                             "as a pattern that may match other files too; choose its folder and "
                                             "a pattern instead.";
    }
    void whatCannotBeATarget()
    {
        QFETCH(QStringList, given);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString root = dir.path() + '/';
        for (const char *name : {"a.txt", "b.txt", "a*.txt", "inner/c.txt"}) {
            // The parent folder is made first; this is also how the folder inner of the first row
            // comes to exist.
            QDir().mkpath(QFileInfo(root + name).path());
            WriteBytes(root + name, "x");
        }
        QVERIFY(QFile::link(root + "a.txt", root + "link.txt"));
        // QFETCH has made a copy of the row's list, so changing it here leaves the test data as it
        // is.
        for (QString &path : given)
            path.prepend(root);
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        // The target set at start-up is noted, whatever it is, and must be unchanged after the
        // refusal.
        const QString folderBefore = w->strDirpath;
        const QString filespecBefore = w->strFilespec;
        // The message is expected before the call, because PresetTarget shows it and waits for the
        // answer before returning.
        user.expectMessage(message.replace('@', root), "Error", MsgIcon::Warning, MsgButtons::OK, MsgAnswer::OK);
        QVERIFY(!PresetTarget(*w, given));
        QVERIFY(user.verify());
        QCOMPARE(w->strDirpath, folderBefore);
        QCOMPARE(w->strFilespec, filespecBefore);
    }

    // "quillon a b c" from a file manager's selection: the rows name the
    // three files, the question lists them, and the purge takes exactly
    // them, not a sibling that differs by case, a longer name or the same
    // name in a subfolder.
    void severalFilesArePurgedAndNothingBeside()
    {
        // A fixed default locale keeps text that is formatted with it from depending on the
        // settings of the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QTemporaryDir dir;
        const QString root = dir.path() + '/';
        // The names include one with a blank and one with a leading dash, which must be taken as
        // file names and not as two names or an option.
        const QStringList chosen{"a.txt", "b c.txt", "-c"};
        const QStringList beside{"A.txt", "a.txt.bak", "b.txt", "sub/a.txt", "other.txt"};
        QDir().mkpath(root + "sub");
        // Each file holds its own name after the ten bytes of "secret of ", so -c has 12 bytes,
        // a.txt 15 and b c.txt 17. These are the sizes expected in the report, and a neighbour's
        // content can be checked against its name.
        for (const QString &name : chosen + beside)
            WriteBytes(root + name, "secret of " + name.toUtf8());
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        // This connects the window's purge command to the run, which the click further down
        // depends on.
        ConnectRunCommands(*w);
        QStringList paths;
        for (const QString &name : chosen)
            paths << root + name;
        // The path of a.txt is given twice, yet the row below counts three files: a repeated name
        // is taken once.
        QVERIFY(PresetTarget(*w, paths + QStringList{root + "a.txt"}));
        QCOMPARE(w->strDirpath, root);
        QCOMPARE(w->lblFiles->text(), "3 files: a.txt, b c.txt, -c");
        // The row joins the names with commas, while the tooltip gives each name a line of its
        // own.
        QCOMPARE(w->lblFiles->toolTip(), "a.txt\nb c.txt\n-c");
        // A screen reader finds the list where the keyboard goes: on the row's command.
        QAccessibleInterface *command = QAccessible::queryAccessibleInterface(w->cmdSpecifyFiles);
        QVERIFY(command);
        QCOMPARE(command->text(QAccessible::Name), "Specify files");
        QCOMPARE(command->text(QAccessible::Description), "3 files: a.txt, b c.txt, -c");
        QCOMPARE(QAccessible::queryAccessibleInterface(w->lblFiles)->text(QAccessible::Description),
                 "a.txt\nb c.txt\n-c");
        // With subfolders off, sub/a.txt is out of reach although it has the name of a chosen
        // file.
        QCOMPARE(w->lblSubdirectories->text(), "No");

        QString question;
        // The question is a modal dialog, so its handler is set before the click. It keeps the
        // text for the comparison below and then agrees to the purge.
        user.onModal("frmPurgeConfirmation", [&question](QDialog *d) {
            question = static_cast<frmPurgeConfirmation *>(d)->lblMessage->text();
            ScriptedUser::click(d, "cmdDoPurge");
        });
        // With confirmation for each file switched on, further questions would come up that the
        // script has no answers for.
        w->blnConfirmFiles = false;
        QVERIFY(ScriptedUser::click(w.get(), "cmdProcessFiles_1"));
        QVERIFY(user.verify());
        QCOMPARE(question, "Are you sure that you want to purge\r\nthese 3 files?\r\n"
                           "  the file " + root + "a.txt\r\n  the file " + root + "b c.txt\r\n"
                           "  the file " + root + "-c\r\n"
                           "(This will permanently destroy all data in these files.)");
        const frmReport *report = ReportWindowOf(*w);
        QVERIFY(report);
        QCOMPARE(report->windowTitle(), "Purge files a.txt, b c.txt, -c");
        QStringList lines = report->ReportText().split("\r\n");
        // Lines that start with "Note on " are taken out, so that the positions compared below
        // hold whether or not the report has such notes.
        lines.removeIf([](const QString &line) { return line.startsWith("Note on "); });
        // The report has its own order, with -c first, although a.txt was the first file chosen.
        // The folder heads the list and an empty line ends it.
        QCOMPARE(lines.mid(0, 5), (QStringList{root, "-c (12 bytes) purged.", "a.txt (15 bytes) purged.",
                                               "b c.txt (17 bytes) purged.", ""}));
        QVERIFY(lines.contains("Number of files purged: 3"));
        for (const QString &name : chosen)
            QVERIFY2(!QFile::exists(root + name), qPrintable(name));
        // The content is compared and not just the existence, so a neighbour that was overwritten
        // but not deleted would be noticed too.
        for (const QString &name : beside)
            QCOMPARE(ReadBytes(root + name), "secret of " + name.toUtf8());
        // The purge has used up the target, as after any purge that deleted files.
        QVERIFY(w->SeveralFiles().isEmpty());
        HideWindows(w.get());
    }

    // Any other choice of target ends the list, also "Single file" on the
    // first of the files, which leaves the folder and file specification
    // as they were.
    void anotherTargetEndsTheList()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + '/';
        WriteBytes(root + "a.txt", "x");
        WriteBytes(root + "b.txt", "x");
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        QVERIFY(PresetTarget(*w, {root + "a.txt", root + "b.txt"}));
        // The list holds bare file names as bytes, without the folder, which is kept in
        // strDirpath.
        QCOMPARE(w->SeveralFiles(), (QList<QByteArray>{"a.txt", "b.txt"}));
        // The chosen file is the first of the list, whose name the preset has already put into
        // strFilespec. Folder and file specification therefore stay equal, and only the list
        // itself can show that the choice took effect.
        user.expectOpenFile("Specify file to be purged.", "", root + "a.txt");
        QVERIFY(ScriptedUser::click(w.get(), "cmdSingleFile"));
        QVERIFY(user.verify());
        QCOMPARE(w->strFilespec, "a.txt");
        QVERIFY(w->SeveralFiles().isEmpty());
        // The row and its tooltip must give up the list as well, or the window would still show
        // two files.
        QCOMPARE(w->lblFiles->text(), "a.txt");
        QVERIFY(w->lblFiles->toolTip().isEmpty());
    }
};

QTEST_MAIN(PresetTargetTest)
#include "PresetTarget_test.moc"
