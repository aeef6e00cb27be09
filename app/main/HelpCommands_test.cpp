// The help window from the main window: a right-button release on each
// command opens the help at its section with that section selected, "Help"
// opens it at the top, a minimised help comes back restored, one help window
// serves every request; and the web link opens the documentation or says
// why it could not.
#include "help/HelpText.h"
#include "help/frmHelp.h"
#include "main/HelpCommands.h"
#include "main/frmMain.h"
#include "main/testing/MainWindowFixture.h"
#include "main/weblink.h"
#include "ui/Seams.h"
#include "ui/testing/LeftWindows.h"
#include "ui/testing/ScriptedUser.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QUrl>

namespace {

QString Selected(const frmHelp &help)
{
    // QTextCursor separates paragraphs in selectedText with U+2029; turning it into a newline lets
    // the tests compare with ordinary strings.
    return help.txbText->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

}  // namespace

class HelpCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // The installed copy wins; the build's is for a program run from the
    // build; with neither, the installed place, so that opening it fails
    // with the warning.
    void documentationAddress_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("built");
        QTest::addColumn<QString>("opened");
        // Both copies exist in this row, so it tests which one wins and not merely that one is
        // found.
        QTest::newRow("installed") << true << true << "share/doc/quillon/html/index.html";
        QTest::newRow("from the build") << false << true << "docs/html/index.html";
        QTest::newRow("none") << false << false << "share/doc/quillon/html/index.html";
    }
    void documentationAddress()
    {
        QFETCH(bool, installed);
        QFETCH(bool, built);
        QFETCH(QString, opened);
        QTemporaryDir prefix;
        QDir(prefix.path()).mkdir("bin");
        if (installed)
            WriteBytes(prefix.filePath("share/doc/quillon/html/index.html"), "<html/>");
        if (built)
            WriteBytes(prefix.filePath("docs/html/index.html"), "<html/>");
        // The function is given the bin folder, and the expected file lies beside that folder
        // under the same prefix. In the row "none" neither file exists, yet the installed address
        // is still expected.
        QCOMPARE(DocumentationAddress(prefix.filePath("bin")), QUrl::fromLocalFile(prefix.filePath(opened)).toString());
    }

    void cleanup() { VerifyNoWindowLeftOpen(); }

    void rightButtonOpensTheSection_data()
    {
        // The rows come from a shared helper, which has to supply the columns command and section
        // that the test function fetches.
        AddCommandHelpSectionRows();
    }
    void rightButtonOpensTheSection()
    {
        QFETCH(QString, command);
        QFETCH(int, section);
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        ConnectHelpCommands(*w);
        // The help window is created by this first request; before it, HelpWindowOf would return
        // nullptr.
        QVERIFY(ScriptedUser::click(w.get(), command, Qt::RightButton));
        frmHelp *help = HelpWindowOf(*w);
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QVERIFY(w->isVisible());
        QCOMPARE(help->intStartHeading, section);
        const QString selected = Selected(*help);
        // The selection must begin with the section's heading on a line of its own. Only its first
        // 60 characters go into the failure message, as a section can be long.
        QVERIFY2(selected.startsWith(HelpHeading(section) + "\n"), qPrintable(selected.left(60)));
        // The heading of the next section must not be in the selection, which shows that it stops
        // in time. The last section has no next heading to look for.
        if (section < kNumHelpSections)
            QVERIFY(!selected.contains(HelpHeading(section + 1)));
        // The blank lines between two sections do not belong to the selection.
        QVERIFY(!selected.endsWith('\n') && !selected.endsWith(' '));
        help->hide();
    }

    void helpOpensAtTheTopAndIsOneWindow()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        ConnectHelpCommands(*w);
        // The help is first opened at a section, so that there is a selection and a cursor
        // position for the second request to undo.
        QVERIFY(ScriptedUser::click(w.get(), "cmdFillDisk", Qt::RightButton));
        frmHelp *help = HelpWindowOf(*w);
        QVERIFY(ScriptedUser::click(w.get(), "cmdHelp"));
        // The same pointer shows that the window was used again, and the count of one shows that
        // no second one was created beside it.
        QCOMPARE(HelpWindowOf(*w), help);
        QCOMPARE(w->findChildren<frmHelp *>().size(), 1);
        QCOMPARE(help->intStartHeading, 0);
        // Section 0 stands for the top: the cursor goes back to position 0 and the earlier
        // section's selection is gone.
        QCOMPARE(help->txbText->textCursor().position(), 0);
        QVERIFY(!help->txbText->textCursor().hasSelection());
        help->hide();
    }

    void aMinimisedHelpComesBackRestored()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        ConnectHelpCommands(*w);
        QVERIFY(ScriptedUser::click(w.get(), "cmdHelp"));
        frmHelp *help = HelpWindowOf(*w);
        // The size is taken before minimising, to check below that the window returns with the
        // size it had.
        const QSize size = help->size();
        help->showMinimized();
        // The window system may report a change of state only later, so the test waits for it
        // instead of checking once.
        QTRY_VERIFY(help->isMinimized());
        // A different command asks for the help this time, so the request must both restore the
        // window and move it to another section, here 16.
        QVERIFY(ScriptedUser::click(w.get(), "cmdQuit", Qt::RightButton));
        QTRY_VERIFY(!help->isMinimized());
        QVERIFY(help->isVisible());
        QCOMPARE(help->size(), size);
        QVERIFY(Selected(*help).startsWith(HelpHeading(16)));
        QVERIFY(w->isVisible());   // a right-click on Quit does not quit
        help->hide();
    }

    void webLinkOpensTheDocumentation_data()
    {
        // The column is the result that the scripted user gives to the attempt to open the
        // address; false also brings the warning.
        QTest::addColumn<bool>("opens");
        QTest::newRow("opened") << true;
        QTest::newRow("no browser") << false;
    }
    void webLinkOpensTheDocumentation()
    {
        QFETCH(bool, opens);
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        QLabel *link = w->lblWebLink;
        QCOMPARE(link->text().contains(">Quillon</a>"), true);
        QVERIFY(link->isVisible());
        QVERIFY(link->geometry().right() <= w->width());
        user.setWebAddressResult(opens);
        // The expectation is set only for the failing row; in the other row the click should bring
        // no message.
        if (!opens)
            user.expectMessage("Error launching web browser. Please make sure that your web browser is correctly "
                               "installed and configured",
                               "Quillon 2.30d", MsgIcon::Warning, MsgButtons::OK, MsgAnswer::OK);
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
        QVERIFY(user.verify());
        // One address is expected in both rows, so the warning follows an actual attempt to open
        // it and does not replace the attempt.
        QCOMPARE(user.openedWebAddresses(), QStringList({DocumentationAddress()}));
    }
};

QTEST_MAIN(HelpCommandsTest)
#include "HelpCommands_test.moc"
