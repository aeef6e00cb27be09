/*
 * Builds a fixed-size question dialog with three buttons and records the answer in one flag.
 * Showing it resets blnNo, the No button sets it, and the buttons merely hide the window, so the
 * caller reads the flag once the dialog has closed. A single shared instance is created on first
 * use.
 */
#include "report/frmAntiVirusQuery.h"

#include "run/SafetyQuestionTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmAntiVirusQuery::frmAntiVirusQuery(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAntiVirusQuery"));
    setWindowTitle(QStringLiteral("Antivirus software query"));

    lblQuestion = new QLabel(QuestionText(), this);
    lblQuestion->setObjectName(QStringLiteral("lblQuestion"));
    lblQuestion->setWordWrap(true);
    lblQuestion->setFixedWidth(380);

    cmdYes = new QPushButton(QStringLiteral("Yes"), this);
    cmdYes->setObjectName(QStringLiteral("cmdYes"));
    cmdNo = new QPushButton(QStringLiteral("No"), this);
    cmdNo->setObjectName(QStringLiteral("cmdNo"));
    cmdDontKnow = new QPushButton(QStringLiteral("Don't know"), this);
    cmdDontKnow->setObjectName(QStringLiteral("cmdDontKnow"));
    for (QPushButton *b : {cmdYes, cmdNo, cmdDontKnow})
        b->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdYes);
    buttons->addWidget(cmdNo);
    buttons->addWidget(cmdDontKnow);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblQuestion);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Yes and Don't know leave the same result, so blnNo can't tell them apart. hide() also ends a
    // modal exec(), and the object stays for the next showing.
    connect(cmdYes, &QPushButton::clicked, this, [this] { blnNo = false; hide(); });
    connect(cmdDontKnow, &QPushButton::clicked, this, [this] { blnNo = false; hide(); });
    connect(cmdNo, &QPushButton::clicked, this, [this] { blnNo = true; hide(); });
}

QString frmAntiVirusQuery::QuestionText()
{
    return AntiVirusQuestionText();
}

frmAntiVirusQuery &frmAntiVirusQuery::Instance()
{
    static auto *instance = new frmAntiVirusQuery;
    return *instance;
}

void frmAntiVirusQuery::showEvent(QShowEvent *event)
{
    // Reset before the window appears, so that closing it by its frame or with Escape doesn't
    // repeat a No from an earlier showing.
    blnNo = false;
    QDialog::showEvent(event);
    cmdDontKnow->setDefault(true);
    cmdDontKnow->setFocus();
}
