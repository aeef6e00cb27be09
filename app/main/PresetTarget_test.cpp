// "quillon PATH": the main window opens with the path as its target, or
// says why it cannot be one and keeps the target it had.
#include "main/PresetTarget.h"
#include "main/testing/MainWindowFixture.h"
#include "ui/Seams.h"
#include "ui/testing/ScriptedUser.h"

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
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("filespec");
        QTest::addColumn<QString>("subfolders");
        QTest::newRow("one file") << "top/letter.txt" << "top/" << "letter.txt"
                                  << "(Do not operate on files in lower subfolders.)";
        QTest::newRow("one folder") << "top" << "top/" << "*.*" << "(Do not operate on files in lower subfolders.)";
        QTest::newRow("folder without subfolders") << "top/inner" << "top/inner/" << "*.*"
                                                   << "(The folder has no subfolders.)";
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
        WriteBytes(root + "lx/letter.txt", "x");
        QVERIFY(QFile::link("../top/inner", root + "lx/up"));
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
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
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QString>("message");
        QTest::newRow("two paths") << QStringList{"a.txt", "b.txt"}
                                   << "Quillon takes one file or one folder as its target, and 2 were given. "
                                      "Choose one of them.";
        QTest::newRow("missing") << QStringList{"gone.txt"} << "@gone.txt does not exist.";
        // Shown escaped: nothing in a name may hide or pass for another.
        QTest::newRow("missing, hidden characters") << QStringList{"gone\xe2\x80\x8b\x1b.txt"}
                                                    << "@gone\\u200B\\x1B.txt does not exist.";
        QTest::newRow("link to a file") << QStringList{"link.txt"}
                                        << "@link.txt is a symbolic link; a link is never followed to a file.";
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
        for (const char *name : {"a.txt", "b.txt", "a*.txt"})
            WriteBytes(root + name, "x");
        QVERIFY(QFile::link(root + "a.txt", root + "link.txt"));
        for (QString &path : given)
            path.prepend(root);
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        const QString folderBefore = w->strDirpath;
        const QString filespecBefore = w->strFilespec;
        user.expectMessage(message.replace('@', root), "Error", MsgIcon::Warning, MsgButtons::OK, MsgAnswer::OK);
        QVERIFY(!PresetTarget(*w, given));
        QVERIFY(user.verify());
        QCOMPARE(w->strDirpath, folderBefore);
        QCOMPARE(w->strFilespec, filespecBefore);
    }
};

QTEST_MAIN(PresetTargetTest)
#include "PresetTarget_test.moc"
