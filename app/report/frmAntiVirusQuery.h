// Asks whether anti-virus software is active, before the purge walk gives its
// advice about files that such software watches. blnNo tells the walk that
// the user answered No, after which the advice is switched off.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class frmAntiVirusQuery : public QDialog {
    Q_OBJECT
public:
    explicit frmAntiVirusQuery(QWidget *parent = nullptr);

    static frmAntiVirusQuery &Instance();

    // The question, as lblQuestion shows it.
    static QString QuestionText();

    bool blnNo = false;

    QLabel *lblQuestion;
    QPushButton *cmdYes;
    QPushButton *cmdNo;
    QPushButton *cmdDontKnow;

protected:
    void showEvent(QShowEvent *event) override;
};
