/*
 * Builds a window with three text boxes and moves text between them. Index 0 is the original, 1
 * the scrambled text and 2 the unscrambled one; the same index picks the length label and the
 * Clear, Copy and Paste buttons of a box. The button handlers reach the boxes through BoxText and
 * SetBoxText, which convert line ends between the boxes and the rest of the program. Scrambling
 * and unscrambling themselves are done by free functions, and the window supplies the line-break
 * question and shows the outcome.
 */
#include "scrambler/frmScrambler.h"

#include "platform/LineBreak.h"
#include "scrambling/ScrambledTexts.h"
#include "scrambling/Scrambling.h"
#include "ui/AccessibleWindow.h"
#include "ui/FixedFont.h"
#include "ui/Seams.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds the object name of one button or label of a set: "cmdClear" and 1 give "cmdClear_1".
// Tests find the buttons by these names.
QString Indexed(const char *name, int index)
{
    return QString::fromLatin1(name) + QLatin1Char('_') + QString::number(index);
}

QPushButton *NewButton(const QString &caption, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

} // namespace

frmScrambler::frmScrambler(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmScrambler"));
    // The caption is stored scrambled, so it has to pass through Unscramble before it is shown;
    // the message texts below are treated the same way.
    setWindowTitle(Unscramble(QString(strScrambledScramblerCaption)));
    // With Qt's default settings the application ends when the last window with this attribute
    // closes, so the Quit button needs no more than close().
    setAttribute(Qt::WA_QuitOnClose, true);
    AnnounceAsWindow(this);

    const QFont fixed = FixedWidthFont();
    const char *boxNames[3] = {"txbString", "txbScrambledString", "txbUnscrambledString"};
    const char *captionNames[3] = {"lblString", "lblScrambledString", "lblUnscrambledString"};
    const char *captions[3] = {"String:", "Scrambled string:", "Unscrambled string:"};
    QWidget *boxes[3];
    QLabel *captionLabels[3];

    auto *grid = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        captionLabels[i] = new QLabel(QString::fromLatin1(captions[i]), this);
        captionLabels[i]->setObjectName(QString::fromLatin1(captionNames[i]));
        lblLength[i] = new QLabel(this);
        lblLength[i]->setObjectName(Indexed("lblLength", i));
        if (i == 1) {
            boxes[i] = new QLineEdit(this);
        } else {
            auto *box = new QPlainTextEdit(this);
            // Tab moves on to the next control instead of putting a tab character into the text.
            box->setTabChangesFocus(true);
            box->setFixedHeight(TwipsToPixelsY(1100));
            boxes[i] = box;
        }
        boxes[i]->setObjectName(QString::fromLatin1(boxNames[i]));
        boxes[i]->setFont(fixed);
        boxes[i]->setMinimumWidth(TwipsToPixelsX(6500));
        cmdClear[i] = NewButton(QStringLiteral("Clear"), Indexed("cmdClear", i), this);
        cmdCopyToClipboard[i] = NewButton(QStringLiteral("Copy to clipboard"), Indexed("cmdCopyToClipboard", i), this);
        cmdPasteFromClipboard[i] =
            NewButton(QStringLiteral("Paste from clipboard"), Indexed("cmdPasteFromClipboard", i), this);
        // Three boxes have the same three buttons: a screen reader names the
        // box each acts on, which a sighted user sees from where it stands.
        const QString box = QString::fromLatin1(captions[i]).chopped(1);
        // The caption without its colon serves as the name: "Scrambled string:" names the box
        // "Scrambled string" and its first button "Clear scrambled string".
        boxes[i]->setAccessibleName(box);
        captionLabels[i]->setBuddy(boxes[i]);
        cmdClear[i]->setAccessibleName(QStringLiteral("Clear ") + box.toLower());
        cmdCopyToClipboard[i]->setAccessibleName(QStringLiteral("Copy ") + box.toLower()
                                                 + QStringLiteral(" to clipboard"));
        cmdPasteFromClipboard[i]->setAccessibleName(QStringLiteral("Paste from clipboard into ") + box.toLower());

        auto *heading = new QHBoxLayout;
        heading->addWidget(captionLabels[i]);
        heading->addStretch(1);
        heading->addWidget(lblLength[i]);
        auto *buttons = new QVBoxLayout;
        buttons->addWidget(cmdClear[i]);
        buttons->addWidget(cmdCopyToClipboard[i]);
        buttons->addWidget(cmdPasteFromClipboard[i]);
        buttons->addStretch(1);
        // Each box takes two grid rows, the heading above and the box with its buttons below: box
        // 1 has rows 2 and 3.
        grid->addLayout(heading, 2 * i, 0);
        grid->addWidget(boxes[i], 2 * i + 1, 0, Qt::AlignTop);
        grid->addLayout(buttons, 2 * i + 1, 1);

        // The index is captured by value, because the loop variable is gone by the time a button
        // is clicked.
        connect(cmdClear[i], &QPushButton::clicked, this, [this, i] { cmdClear_Click(i); });
        connect(cmdCopyToClipboard[i], &QPushButton::clicked, this, [this, i] { cmdCopyToClipboard_Click(i); });
        connect(cmdPasteFromClipboard[i], &QPushButton::clicked, this, [this, i] { cmdPasteFromClipboard_Click(i); });
    }
    // These casts are unchecked and rely on the loop having made a line edit for index 1 and plain
    // text edits for 0 and 2. Change both places together.
    txbString = static_cast<QPlainTextEdit *>(boxes[0]);
    txbScrambledString = static_cast<QLineEdit *>(boxes[1]);
    txbUnscrambledString = static_cast<QPlainTextEdit *>(boxes[2]);
    lblString = captionLabels[0];
    lblScrambledString = captionLabels[1];
    lblUnscrambledString = captionLabels[2];

    cmdScramble = NewButton(QStringLiteral("Scramble"), QStringLiteral("cmdScramble"), this);
    cmdUnscramble = NewButton(QStringLiteral("Unscramble"), QStringLiteral("cmdUnscramble"), this);
    cmdCheck = NewButton(QStringLiteral("Check"), QStringLiteral("cmdCheck"), this);
    cmdQuit = NewButton(QStringLiteral("Quit"), QStringLiteral("cmdQuit"), this);
    connect(cmdScramble, &QPushButton::clicked, this, &frmScrambler::cmdScramble_Click);
    connect(cmdUnscramble, &QPushButton::clicked, this, &frmScrambler::cmdUnscramble_Click);
    connect(cmdCheck, &QPushButton::clicked, this, &frmScrambler::cmdCheck_Click);
    connect(cmdQuit, &QPushButton::clicked, this, &QWidget::close);

    auto *commands = new QHBoxLayout;
    for (QPushButton *b : {cmdScramble, cmdUnscramble, cmdCheck})
        commands->addWidget(b);
    commands->addStretch(1);
    commands->addWidget(cmdQuit);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(commands);
}

// Plain text edits give line breaks as LF, so "a\nb" is returned as "a\r\nb", 4 characters. The
// scrambled box is returned untouched, as its CR and LF are part of the scrambled text. The index
// is not checked: whatever is not 0 or 1 reads box 2.
QString frmScrambler::BoxText(int index) const
{
    if (index == 1)
        return txbScrambledString->text();
    const QPlainTextEdit *box = index == 0 ? txbString : txbUnscrambledString;
    return box->toPlainText().replace(QLatin1Char('\n'), kCrLf);
}

void frmScrambler::SetBoxText(int index, const QString &text)
{
    if (index == 1) {
        txbScrambledString->setText(text);
        // Setting the text leaves the cursor at its end, and a long text would then show its tail
        // instead of its start.
        txbScrambledString->setCursorPosition(0);
        return;
    }
    QPlainTextEdit *box = index == 0 ? txbString : txbUnscrambledString;
    // The replacement works in place, so it is done on a copy of the caller's text.
    box->setPlainText(QString(text).replace(kCrLf, QStringLiteral("\n")));
}

// A negative length means there is nothing to count and empties the label, while 0 is shown as
// "Length = 0".
void frmScrambler::ShowLength(int index, qsizetype length)
{
    if (length < 0)
        lblLength[index]->clear();
    else
        lblLength[index]->setText(QStringLiteral("Length = ") + QString::number(length));
}

QString frmScrambler::Scramble(const QString &text)
{
    // The leading colons reach the free function, which this member of the same name would
    // otherwise hide. The lambda is its way to ask about line breaks, so the message box opens in
    // the middle of the call.
    const ScrambleOutcome outcome = ::Scramble(text, [this] {
        switch (MsgBox(Unscramble(QString(strScrambledLineBreakQuestion)), windowTitle(), MsgIcon::Question,
                       MsgButtons::YesNoCancel, MsgAnswer::Yes)) {
        case MsgAnswer::Yes: return LineBreakAnswer::Replace;
        case MsgAnswer::No: return LineBreakAnswer::Keep;
        // An answer other than Yes or No counts as a cancel.
        default: return LineBreakAnswer::Cancel;
        }
    });
    // Box 0 has to take over the replaced text, or Check would report a difference after a correct
    // round trip: "one two" comes back, not the two lines typed.
    if (outcome.lineBreaksReplaced)
        SetBoxText(0, outcome.plain);
    // A negative length leaves label 0 as it stands.
    if (outcome.plainLength >= 0)
        ShowLength(0, outcome.plainLength);
    // Not only after a scrambling: a length left from an earlier text would
    // stand beside a notice or an empty box.
    ShowLength(1, outcome.scrambledLength);
    return outcome.text;
}

void frmScrambler::cmdScramble_Click()
{
    // Whatever Scramble returns goes into box 1, so a notice or an empty text also replaces the
    // earlier scrambled string.
    SetBoxText(1, Scramble(BoxText(0)));
}

// Works on what box 1 holds now, which may have been typed or pasted there rather than made by
// Scramble. The length counts CR and LF as two characters.
void frmScrambler::cmdUnscramble_Click()
{
    const QString plain = Unscramble(BoxText(1));
    SetBoxText(2, plain);
    ShowLength(2, plain.size());
}

void frmScrambler::cmdCheck_Click()
{
    const QString original = BoxText(0);
    const QString unscrambled = BoxText(2);
    // The comparison is exact, surrounding spaces and case included. Equal texts and two empty
    // boxes bring no message.
    if ((!original.isEmpty() || !unscrambled.isEmpty()) && original != unscrambled)
        MsgBox(Unscramble(QString(strScrambledCheckMessage)), Unscramble(QString(strScrambledCheckTitle)),
               MsgIcon::Warning);
}

void frmScrambler::cmdClear_Click(int index)
{
    SetBoxText(index, QString());
    // The label does not follow the box by itself, so it is emptied along with it.
    lblLength[index]->clear();
}

void frmScrambler::cmdCopyToClipboard_Click(int index)
{
    const QString text = BoxText(index);
    // Leaves before the clipboard is cleared, so copying an empty box does not cost the user what
    // was on it.
    if (text.isEmpty())
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

void frmScrambler::cmdPasteFromClipboard_Click(int index)
{
    SetBoxText(index, QGuiApplication::clipboard()->text());
    // Read back from the box instead of the clipboard, so that line breaks count as CR LF: a
    // pasted "a\nb" in box 0 or 2 counts 4.
    const qsizetype pasted = BoxText(index).size();
    if (index == 0) {
        // The order matters: unscrambling reads the box 1 that scrambling has just filled, and the
        // check compares the box 2 that unscrambling has filled.
        cmdScramble_Click();
        cmdUnscramble_Click();
        cmdCheck_Click();
    }
    ShowLength(index, pasted);
}
