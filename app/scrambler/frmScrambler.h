// The scrambler window, the quillon-scrambler program: where the texts the
// program stores scrambled are made. A text typed or pasted into box 0 is
// scrambled into box 1, box 1 is unscrambled into box 2, and Check compares
// boxes 0 and 2; a paste into box 0 does all three at once.
//
// The boxes of plain texts show line breaks as lines; the texts they hold
// are the program's, with CR LF line ends, and their lengths count both
// characters. The scrambled box is one line that keeps its text exactly:
// a scrambled text's CR and LF are shuffled apart, and a multi-line box
// would turn each into a line break of its own.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class frmScrambler : public QWidget {
    Q_OBJECT

public:
    explicit frmScrambler(QWidget *parent = nullptr);

    // The scrambled form of text. Asks whether line breaks are to become
    // spaces (rewriting box 0 when they do), writes the length labels 0 and
    // 1, and gives the over-long notice for more than 220 characters and an
    // empty text for a blank text or a cancelled question.
    QString Scramble(const QString &text);

    // A box's text with CR LF line ends, and setting it from such a text.
    QString BoxText(int index) const;
    void SetBoxText(int index, const QString &text);

    QPlainTextEdit *txbString = nullptr;
    QLineEdit *txbScrambledString = nullptr;
    QPlainTextEdit *txbUnscrambledString = nullptr;
    QLabel *lblString = nullptr;
    QLabel *lblScrambledString = nullptr;
    QLabel *lblUnscrambledString = nullptr;
    QLabel *lblLength[3] = {};
    QPushButton *cmdClear[3] = {};
    QPushButton *cmdCopyToClipboard[3] = {};
    QPushButton *cmdPasteFromClipboard[3] = {};
    QPushButton *cmdScramble = nullptr;
    QPushButton *cmdUnscramble = nullptr;
    QPushButton *cmdCheck = nullptr;
    QPushButton *cmdQuit = nullptr;

private:
    void ShowLength(int index, qsizetype length);

    void cmdScramble_Click();
    void cmdUnscramble_Click();
    void cmdCheck_Click();
    void cmdClear_Click(int index);
    void cmdCopyToClipboard_Click(int index);
    void cmdPasteFromClipboard_Click(int index);
};
