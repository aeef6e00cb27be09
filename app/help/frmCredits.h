// The credits window: who wrote Quillon and under which licence it may be
// used and shared. A small modal dialog over the help window, created on
// first use and afterwards only shown and hidden.
#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

// The notice's window caption and its text (CR LF line breaks).
QString CreditsTitle();
QString CreditsNotice(const QString &version);

class frmCredits : public QDialog {
    Q_OBJECT

public:
    // Placed over helpWindow; helpClose takes the focus when it closes.
    frmCredits(QWidget *helpWindow, QPushButton *helpClose, const QString &version);

    QPlainTextEdit *txbMsg = nullptr;
    QPushButton *cmdClose = nullptr;

public slots:
    void reject() override;  // Escape and the frame's close button close it too

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void Fill();
    void cmdClose_Click();

    QPushButton *m_helpClose = nullptr;
    QString m_version;
};
