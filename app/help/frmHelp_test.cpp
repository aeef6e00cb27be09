// The help window: where it opens (the top, or each section selected from
// its heading to its last word, again each time the window becomes active),
// its placement over the main window, the resize rule at 4000 twips,
// minimising, Close, and the credits window with the licence notice.
#include "help/HelpText.h"
#include "help/frmCredits.h"
#include "help/frmHelp.h"
#include "ui/Seams.h"
#include "ui/testing/LeftWindows.h"
#include "ui/testing/ScriptedUser.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QFontMetricsF>
#include <QTest>
#include <QTextCursor>
#include <memory>

namespace {

int X(int twips) { return TwipsToPixelsX(twips); }
int Y(int twips) { return TwipsToPixelsY(twips); }

// selectedText() marks the breaks between paragraphs with U+2029 instead of a line feed, so they
// are turned back before any comparison.
QString Selected(const frmHelp &help)
{
    return help.txbText->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

// What opening at section should select, in the window's line breaks.
QString ExpectedSelection(int section)
{
    const QString text = BuildHelpText();
    // The offsets belong to the CR LF text and are used to cut that text; the breaks are converted
    // afterwards. The window searches its line feed text instead, so a match shows that both
    // routes select the same words.
    const HelpSelection s = HelpSelectionOf(text, section);
    return text.mid(s.start, s.length).replace("\r\n", "\n");
}

// Delivers the event directly and synchronously, so the tests do not depend on the window system
// really activating a window.
void Activate(QWidget *window)
{
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(window, &activate);
}

}  // namespace

// Every test function, and every data row of one, runs with a new main window and a new help
// window from init, so no scroll position, size or credits dialog carries over.
class frmHelpTest : public QObject {
    Q_OBJECT

private:
    // Owns the help window through Qt's parent link; help is a plain pointer and must not be
    // deleted separately.
    std::unique_ptr<QWidget> mainWindow;
    frmHelp *help = nullptr;

private slots:
    void init()
    {
        mainWindow = std::make_unique<QWidget>();
        // Leaves the help window 11000 - 200 = 10800 by 4530 - 480 = 4050 twips, just above the
        // 4000 minimum. With a main window lower than 4480 the resize rule would step in and the
        // size check in placedOverTheMainWindow would fail.
        mainWindow->setGeometry(100, 80, X(11000), Y(4530));
        mainWindow->show();
        help = new frmHelp(mainWindow.get(), "2.30");
    }
    void cleanup()
    {
        // Destroys the help window and its credits along with the main window. It has to come
        // before the check for windows left open, and help dangles until the next init.
        mainWindow.reset();
        VerifyNoWindowLeftOpen();
    }

    void placedOverTheMainWindow()
    {
        QCOMPARE(help->windowTitle(), QString("Help for Quillon"));
        QCOMPARE(help->pos(), mainWindow->pos() + QPoint(X(100), Y(380)));
        QCOMPARE(help->size(), QSize(mainWindow->width() - X(200), mainWindow->height() - Y(480)));
        QVERIFY(help->txbText->isReadOnly());
        // Columns line up: one width for a narrow, a wide and a point.
        const QFontMetricsF metrics(help->txbText->font());
        QCOMPARE(metrics.horizontalAdvance('W'), metrics.horizontalAdvance('i'));
        QCOMPARE(metrics.horizontalAdvance('.'), metrics.horizontalAdvance('i'));
        QCOMPARE(help->cmdCredit->text(), QString("Author"));
        QCOMPARE(help->cmdClose->text(), QString("Close"));
        QVERIFY(help->cmdCredit->x() < help->cmdClose->x());
        QCOMPARE(help->HelpText(), BuildHelpText());
        QCOMPARE(help->txbText->toPlainText(), BuildHelpText().replace("\r\n", "\n"));
    }

    void opensAtTheSection_data()
    {
        QTest::addColumn<int>("section");
        // Starts at 0, so that opening at the top is a row of its own: 17 rows for 16 sections.
        for (int section = 0; section <= kNumHelpSections; ++section)
            QTest::addRow("%d", section) << section;
    }
    void opensAtTheSection()
    {
        QFETCH(int, section);
        help->show();
        // Set after show() and followed by a direct call, so the result is the same whether or not
        // showing the window activated it.
        help->intStartHeading = section;
        help->OpenAtStartHeading();
        const QTextCursor cursor = help->txbText->textCursor();
        const QRect view = help->txbText->viewport()->rect();
        if (section == 0) {
            QCOMPARE(cursor.position(), 0);
            QVERIFY(!cursor.hasSelection());
            QCOMPARE(help->txbText->verticalScrollBar()->value(), 0);
        } else {
            const QString heading = HelpHeading(section);
            const QString shown = help->txbText->toPlainText();
            // Without a selection selectionStart() is the caret's position, so this also checks
            // sections 1, 11, 12 and 14, which select nothing.
            QCOMPARE(cursor.selectionStart(), shown.indexOf(heading));
            QCOMPARE(Selected(*help), ExpectedSelection(section));
            // The caret sits at the heading end of the selection, which is why the cursor
            // rectangle checked further down is the heading's and not that of the last word.
            if (cursor.hasSelection()) {
                QVERIFY(Selected(*help).startsWith(heading + "\n"));
                if (section < kNumHelpSections)
                    QVERIFY(!Selected(*help).contains(HelpHeading(section + 1)));
            }
            // The heading is in view.
            QVERIFY(view.contains(help->txbText->cursorRect(cursor)));
        }
        help->hide();
    }

    void everyActivationGoesBackToTheSection()
    {
        help->show();
        help->intStartHeading = 8;
        Activate(help);
        QCOMPARE(Selected(*help), ExpectedSelection(8));
        // The user scrolls and clicks elsewhere, switches away and back.
        help->txbText->moveCursor(QTextCursor::End);
        // Moves the view as well as the caret, so the next activation has to restore both.
        // moveCursor without KeepAnchor has already dropped the selection.
        help->txbText->verticalScrollBar()->setValue(help->txbText->verticalScrollBar()->maximum());
        QVERIFY(!help->txbText->textCursor().hasSelection());
        Activate(help);
        QCOMPARE(Selected(*help), ExpectedSelection(8));
        // Comes straight after a selected section, so the change to 0 must also clear the old
        // selection and not just move the view.
        help->intStartHeading = 0;
        Activate(help);
        QCOMPARE(help->txbText->textCursor().position(), 0);
        QVERIFY(!help->txbText->textCursor().hasSelection());
        help->hide();
    }

    void resizeRule_data()
    {
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<QSize>("result");
        const QSize least(X(4000), Y(4000));
        QTest::newRow("large enough") << QSize(X(9000), Y(6000)) << QSize(X(9000), Y(6000));
        QTest::newRow("exactly 4000") << least << least;
        // One pixel short in width is enough to pull the height down from 8000 to 4000 twips too;
        // the next row checks the same with the directions swapped.
        QTest::newRow("one less wide, tall") << QSize(least.width() - 1, Y(8000)) << least;
        QTest::newRow("one less high, wide") << QSize(X(9000), least.height() - 1) << least;
        QTest::newRow("tiny") << QSize(10, 10) << least;
    }
    void resizeRule()
    {
        QFETCH(QSize, asked);
        QFETCH(QSize, result);
        help->show();
        help->resize(asked);
        // Waits, since the window system may apply the size some time after resize() returns.
        QTRY_COMPARE(help->size(), result);
        const int w = result.width();
        const int h = result.height();
        // The expected places follow from the resulting size, not the one asked for. For 9000 by
        // 6000 twips the box is 8650 by 4920 and the buttons stand at 5200.
        QCOMPARE(help->txbText->width(), w - X(350));
        QCOMPARE(help->txbText->height(), h - Y(1080));
        QCOMPARE(help->cmdClose->y(), h - Y(800));
        QCOMPARE(help->cmdClose->x(), w - help->cmdClose->width() - X(500));
        QCOMPARE(help->cmdCredit->pos(), QPoint(X(500), h - Y(800)));
        help->hide();
    }

    void minimisingKeepsTheLayout()
    {
        help->show();
        help->resize(X(7000), Y(5000));
        QTRY_COMPARE(help->size(), QSize(X(7000), Y(5000)));
        // Recorded before minimising, as the reference both for the minimised state and for the
        // restored window.
        const QRect text = help->txbText->geometry();
        const QPoint close = help->cmdClose->pos();
        help->showMinimized();
        QTRY_VERIFY(help->isMinimized());
        // Holds because the layout routine returns early while the window is minimised.
        QCOMPARE(help->txbText->geometry(), text);
        help->showNormal();
        QTRY_VERIFY(!help->isMinimized());
        QCOMPARE(help->size(), QSize(X(7000), Y(5000)));
        QCOMPARE(help->txbText->geometry(), text);
        QCOMPARE(help->cmdClose->pos(), close);
        help->hide();
    }

    void closeHidesAndKeepsTheWindow()
    {
        help->show();
        QTest::mouseClick(help->cmdClose, Qt::LeftButton);
        QVERIFY(!help->isVisible());
        // Close hides the window without deleting it, so the main window still has its one help
        // child.
        QCOMPARE(mainWindow->findChildren<frmHelp *>().size(), 1);
    }

    void authorShowsTheCredits()
    {
        help->show();
        ScriptedUser user;
        int shown = 0;
        // Registered before the clicks, because the dialog is opened from within them. The checks
        // on the dialog stand inside the handler, and the count shows afterwards that they really
        // ran.
        user.onModal("frmCredits", [&](QDialog *d) {
            ++shown;
            auto *credits = static_cast<frmCredits *>(d);
            QCOMPARE(credits->windowTitle(), QString("About Quillon"));
            QCOMPARE(credits->cmdClose->text(), QString("Close"));
            const QString notice = credits->txbMsg->toPlainText();
            // The box holds line feeds, while CreditsNotice itself keeps CR LF, as checked at the
            // end of this test.
            QVERIFY(notice.startsWith("Quillon 2.30\n"));
            for (const char *words : {"GNU General Public License", "either version 3 of the License",
                                      "any later version", "WITHOUT ANY WARRANTY", "LICENSE"})
                QVERIFY2(notice.contains(words), words);
            QCOMPARE(credits->pos().y(), help->pos().y() + Y(380));
            QCOMPARE(credits->pos().x(), help->pos().x() + (help->width() - credits->width()) / 2);
            QCOMPARE(credits->cmdClose->y(), credits->height() - Y(750));
            QCOMPARE(credits->cmdClose->x(), (credits->width() - credits->cmdClose->width()) / 2);
            ScriptedUser::click(d, "cmdClose");
        });
        QTest::mouseClick(help->cmdCredit, Qt::LeftButton);
        // The second click finds the dialog already created, so it covers showing the same one
        // again after it was hidden.
        QTest::mouseClick(help->cmdCredit, Qt::LeftButton);
        QCOMPARE(shown, 2);
        QVERIFY(help->Credits() && !help->Credits()->isVisible());
        // focusWidget() names the child that last got the focus within the window, even when the
        // window is not active. The click was on the other button, so finding Close here shows
        // that the credits handed the focus over.
        QCOMPARE(help->focusWidget(), help->cmdClose);
        QVERIFY(CreditsNotice("2.30").contains("\r\n"));
        help->hide();
    }
};

// The widgets need a full QApplication, which this macro creates when the build includes Qt
// Widgets.
QTEST_MAIN(frmHelpTest)
#include "frmHelp_test.moc"
