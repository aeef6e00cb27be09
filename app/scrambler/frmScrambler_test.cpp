// The scrambler window through its buttons: the length limits, filler
// letters, the line-break question, Check, the clipboard buttons and the
// paste that runs the whole round trip.
#include "scrambling/ScrambledTexts.h"
#include "scrambling/Scrambling.h"
#include "scrambler/frmScrambler.h"
#include "ui/testing/ScriptedUser.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The expected messages stand here in plain words, while the window keeps its own scrambled. A
// match therefore also shows that the stored texts unscramble correctly.
const QString kCaption = "String scrambler";
const QString kQuestion = "The string contains line breaks.\r\n"
                          "Do you want to replace each line break by a space?\r\n"
                          "(No keeps the line breaks in the scrambled string.)";
const QString kNotice = "Not scrambled: the string is longer than 220 characters.";
const QString kDiffers = "The unscrambled string differs from the original string.";

// Runs through the alphabet again and again: Letters(28) ends in "ZAB". Neighbouring characters
// differ, so a round trip that mixed up their order would show.
QString Letters(int n)
{
    QString text;
    for (int i = 0; i < n; ++i)
        text += QChar(u'A' + i % 26);
    return text;
}

} // namespace

// Qt Test runs each private slot as a test, and one with a partner ending in _data once for each
// row. Every test makes its own window, so boxes and labels start empty. The clipboard is shared,
// and the tests that use it set it first.
class frmScramblerTest : public QObject {
    Q_OBJECT

private slots:
    void startsWithItsCaptionAndNoLengths()
    {
        frmScrambler w;
        QCOMPARE(w.windowTitle(), kCaption);
        for (int i = 0; i < 3; ++i)
            QVERIFY(w.lblLength[i]->text().isEmpty());
        QCOMPARE(w.lblString->text(), QString("String:"));
        QCOMPARE(w.lblUnscrambledString->text(), QString("Unscrambled string:"));
        // The clicks in the tests below go by object name, so the name must lead to the same
        // button as the array does.
        QCOMPARE(w.findChild<QPushButton *>("cmdPasteFromClipboard_2"), w.cmdPasteFromClipboard[2]);
        // Columns line up: one width for a narrow, a wide and a point.
        for (QWidget *box : {static_cast<QWidget *>(w.txbString), static_cast<QWidget *>(w.txbScrambledString)}) {
            const QFontMetricsF metrics(box->font());
            // Equal widths for these characters are what sets a fixed-width font apart from a
            // proportional one.
            QCOMPARE(metrics.horizontalAdvance('W'), metrics.horizontalAdvance('i'));
            QCOMPARE(metrics.horizontalAdvance('.'), metrics.horizontalAdvance('i'));
        }
    }

    // In these rows the scrambled length is the plain length rounded up to a multiple of 5, plus
    // 1: "Quillon" has 7 characters, filled up to 10, which gives 11. A text of 220 needs no
    // filler and gives 221.
    void scramblesAndUnscrambles_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("answer");        // to the line-break question; -1: not asked
        QTest::addColumn<QString>("plain");     // what box 0 then holds, and the round trip gives
        QTest::addColumn<int>("scrambledLength");   // -1: nothing scrambled
        QTest::addColumn<bool>("notice");

        const int none = -1;
        QTest::newRow("220 characters, no filler") << Letters(220) << none << Letters(220) << 221 << false;
        // One character past the limit: box 1 gets the notice, yet label 0 still shows 221.
        QTest::newRow("221 characters") << Letters(221) << none << Letters(221) << -1 << true;
        QTest::newRow("7 characters, 3 filler letters") << "Quillon" << none << "Quillon" << 11 << false;
        QTest::newRow("one character") << "x" << none << "x" << 6 << false;
        QTest::newRow("spaces and quotes inside") << "say \"no\" twice" << none << "say \"no\" twice" << 16 << false;
        QTest::newRow("line breaks become spaces") << "one\ntwo\nthree" << int(MsgAnswer::Yes) << "one two three"
                                                   << 16 << false;
        // The kept break counts as CR and LF, so the plain text has 8 characters, filled up to 10,
        // plus 1.
        QTest::newRow("line breaks kept") << "one\ntwo" << int(MsgAnswer::No) << "one\r\ntwo" << 11 << false;
        // A cancel leaves box 0 alone; its break reads as CR LF only because BoxText converts it.
        QTest::newRow("question cancelled") << "one\ntwo" << int(MsgAnswer::Cancel) << "one\r\ntwo" << -1 << false;
    }

    void scramblesAndUnscrambles()
    {
        QFETCH(QString, input);
        QFETCH(int, answer);
        QFETCH(QString, plain);
        QFETCH(int, scrambledLength);
        QFETCH(bool, notice);

        frmScrambler w;
        w.show();
        // Without a leftover here, the empty label expected after a notice or a cancel would prove
        // nothing, since a new window starts with empty labels.
        w.lblLength[1]->setText("Length = 999");   // left from an earlier text
        ScriptedUser user;
        // Rows with -1 script no message, since their texts have no line break to ask about.
        if (answer >= 0)
            user.expectMessage(kQuestion, kCaption, MsgIcon::Question, MsgButtons::YesNoCancel, MsgAnswer(answer));
        w.txbString->setPlainText(input);
        QVERIFY(ScriptedUser::click(&w, "cmdScramble"));
        QVERIFY(user.verify());

        QCOMPARE(w.BoxText(0), plain);
        const QString scrambled = w.BoxText(1);
        const bool cancelled = answer == int(MsgAnswer::Cancel);
        // After a cancel label 0 is not written, so it is still empty from the start. Otherwise it
        // counts the text box 0 now holds, with breaks already replaced if the answer was Yes.
        QCOMPARE(w.lblLength[0]->text(), cancelled ? QString() : "Length = " + QString::number(plain.size()));
        if (notice) {
            QCOMPARE(scrambled, kNotice);
            QVERIFY(w.lblLength[1]->text().isEmpty());
            return;
        }
        if (scrambledLength < 0) {
            QVERIFY(scrambled.isEmpty());
            QVERIFY(w.lblLength[1]->text().isEmpty());
            return;
        }
        QCOMPARE(scrambled.size(), scrambledLength);
        QCOMPARE(w.lblLength[1]->text(), "Length = " + QString::number(scrambledLength));
        // This matters most for the row with spaces and quotes in its input: neither may appear in
        // the scrambled form.
        QVERIFY(!scrambled.contains(' ') && !scrambled.contains('"'));

        QVERIFY(ScriptedUser::click(&w, "cmdUnscramble"));
        // Compared with the text after the answer, not with the input: for replaced breaks that is
        // "one two three".
        QCOMPARE(w.BoxText(2), plain);
        QCOMPARE(w.lblLength[2]->text(), "Length = " + QString::number(plain.size()));
        QVERIFY(ScriptedUser::click(&w, "cmdCheck"));   // equal: nothing to say
        QVERIFY(user.verify());
    }

    void checkSpeaksOnlyOfADifference_data()
    {
        QTest::addColumn<QString>("original");
        QTest::addColumn<QString>("unscrambled");
        QTest::addColumn<bool>("message");
        QTest::newRow("both empty") << "" << "" << false;
        QTest::newRow("equal") << "abc" << "abc" << false;
        QTest::newRow("different") << "abc" << "abd" << true;
        // One empty box is no excuse for silence; only two empty ones are.
        QTest::newRow("only the original") << "abc" << "" << true;
        // Guards against trimming before the comparison.
        QTest::newRow("surrounding spaces count") << " abc" << "abc" << true;
    }

    void checkSpeaksOnlyOfADifference()
    {
        QFETCH(QString, original);
        QFETCH(QString, unscrambled);
        QFETCH(bool, message);
        frmScrambler w;
        w.show();
        // Both boxes are filled directly, so Check is tested without any scrambling before it.
        w.txbString->setPlainText(original);
        w.txbUnscrambledString->setPlainText(unscrambled);
        ScriptedUser user;
        if (message)
            user.expectMessage(kDiffers, "Check", MsgIcon::Warning, MsgButtons::OK, MsgAnswer::OK);
        QVERIFY(ScriptedUser::click(&w, "cmdCheck"));
        QVERIFY(user.verify());
    }

    void pasteIntoTheFirstBoxRunsTheRoundTrip()
    {
        frmScrambler w;
        w.show();
        ScriptedUser user;   // no message: the round trip gives the text back
        QGuiApplication::clipboard()->setText("Purge operation cancelled.");
        QVERIFY(ScriptedUser::click(&w, "cmdPasteFromClipboard_0"));
        QVERIFY(user.verify());
        QCOMPARE(w.BoxText(0), QString("Purge operation cancelled."));
        // The pasted text has 26 characters, filled up to 30, and one more is added: 31.
        QCOMPARE(w.BoxText(1).size(), 1 + 30);
        // Unscrambled here by the free function as well, so box 1 is checked apart from what the
        // window put into box 2.
        QCOMPARE(Unscramble(w.BoxText(1)), w.BoxText(0));
        QCOMPARE(w.BoxText(2), w.BoxText(0));
        QCOMPARE(w.lblLength[0]->text(), QString("Length = 26"));
        QCOMPARE(w.lblLength[2]->text(), QString("Length = 26"));
    }

    void clipboardAndClearButtons()
    {
        frmScrambler w;
        w.show();
        QClipboard *clipboard = QGuiApplication::clipboard();
        // A known text on the clipboard shows whether copying from an empty box leaves it alone.
        clipboard->setText("untouched");
        QVERIFY(ScriptedUser::click(&w, "cmdCopyToClipboard_1"));   // empty box
        QCOMPARE(clipboard->text(), QString("untouched"));

        w.txbString->setPlainText("line one\nline two");
        QVERIFY(ScriptedUser::click(&w, "cmdCopyToClipboard_0"));
        // The box was given a bare LF, but the copy goes through BoxText and so carries CR LF.
        QCOMPARE(clipboard->text(), QString("line one\r\nline two"));

        // Pasting into another box only fills it and gives its length.
        clipboard->setText("pasted");
        QVERIFY(ScriptedUser::click(&w, "cmdPasteFromClipboard_2"));
        QCOMPARE(w.BoxText(2), QString("pasted"));
        QCOMPARE(w.lblLength[2]->text(), QString("Length = 6"));
        // Only a paste into box 0 starts the round trip, so the original must still be there.
        QCOMPARE(w.BoxText(0), QString("line one\r\nline two"));

        QVERIFY(ScriptedUser::click(&w, "cmdClear_2"));
        QVERIFY(w.BoxText(2).isEmpty());
        QVERIFY(w.lblLength[2]->text().isEmpty());
        // Clearing acts on one box alone.
        QCOMPARE(w.BoxText(0), QString("line one\r\nline two"));
    }

    void quitClosesTheWindow()
    {
        frmScrambler w;
        w.show();
        QVERIFY(ScriptedUser::click(&w, "cmdQuit"));
        // The window lives on the stack and is not set to delete itself on closing, so it can
        // still be asked after close() has hidden it.
        QVERIFY(!w.isVisible());
    }
};

// Supplies main with the application object that widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in this source file, not in a header.
QTEST_MAIN(frmScramblerTest)
#include "frmScrambler_test.moc"
