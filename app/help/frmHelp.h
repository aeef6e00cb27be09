// The help window: the sixteen-section help text in a scrolling, fixed-width
// text box, opened at the top or at the section of a command. It is
// modeless and lives as long as the main window that it is placed over;
// afterwards it is only shown and hidden, so its size and place persist.
//
// The main window sets intStartHeading and shows the window; every time the
// window becomes active it goes back to that section, so that switching to
// it again shows what was asked for last, even after the user scrolled away.
#pragma once

#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class frmCredits;

class frmHelp : public QWidget {
    Q_OBJECT

public:
    // Placed over mainWindow (which owns it); version goes into the credits.
    explicit frmHelp(QWidget *mainWindow, const QString &version = QString());

    // 1 to 16: open at that section; 0: at the top of the text.
    int intStartHeading = 0;

    // Puts the caret and selection where intStartHeading asks for and
    // scrolls there. Runs whenever the window becomes active.
    void OpenAtStartHeading();

    // The text as built, CR LF line breaks.
    const QString &HelpText() const { return m_text; }

    frmCredits *Credits() const { return m_credits; }

    QPlainTextEdit *txbText = nullptr;
    QPushButton *cmdCredit = nullptr;
    QPushButton *cmdClose = nullptr;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void ApplyResizeRule();
    void cmdCredit_Click();

    QString m_text;
    QString m_version;
    frmCredits *m_credits = nullptr;
};
