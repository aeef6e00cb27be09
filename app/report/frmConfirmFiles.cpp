#include "report/frmConfirmFiles.h"

#include "report/ReportRunControls.h"
#include "ui/WindowPlacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmConfirmFiles::frmConfirmFiles(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConfirmFiles"));
    setWindowTitle(QStringLiteral("Confirm purging of this file"));

    lblPurgeThisFile = new QLabel(QStringLiteral("Purge this file?"), this);
    lblPurgeThisFile->setObjectName(QStringLiteral("lblPurgeThisFile"));
    lblFile = new QLabel(QStringLiteral("C:\\xxx\\yyy\\..."), this);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    lblFile->setWordWrap(true);
    lblFile->setFixedWidth(460);
    lblFile->setTextFormat(Qt::PlainText);

    cmdYes = new QPushButton(QStringLiteral("Yes"), this);
    cmdYes->setObjectName(QStringLiteral("cmdYes"));
    cmdNo = new QPushButton(QStringLiteral("No"), this);
    cmdNo->setObjectName(QStringLiteral("cmdNo"));
    cmdYesAndDontShowAgain = new QPushButton(
        QStringLiteral("Purge this file and all subsequent files (don't show this again)."), this);
    cmdYesAndDontShowAgain->setObjectName(QStringLiteral("cmdYesAndDontShowAgain"));
    cmdStopPurge = new QPushButton(QStringLiteral("Stop this purge"), this);
    cmdStopPurge->setObjectName(QStringLiteral("cmdStopPurge"));
    for (QPushButton *b : {cmdYes, cmdNo, cmdYesAndDontShowAgain, cmdStopPurge})
        b->setAutoDefault(false);

    auto *answers = new QHBoxLayout;
    answers->addWidget(cmdYes);
    answers->addWidget(cmdNo);
    answers->addStretch();
    answers->addWidget(cmdStopPurge);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblPurgeThisFile);
    layout->addWidget(lblFile);
    layout->addSpacing(8);
    layout->addLayout(answers);
    layout->addWidget(cmdYesAndDontShowAgain);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdYes, &QPushButton::clicked, this, [this] { Answer(true); });
    connect(cmdNo, &QPushButton::clicked, this, [this] { Answer(false); });
    connect(cmdYesAndDontShowAgain, &QPushButton::clicked, this, [this] {
        if (Report) {
            Report->PurgeRemainingFiles();
            Report->SetStopPauseVisible(true);
        }
        Answer(true);
    });
    connect(cmdStopPurge, &QPushButton::clicked, this, [this] {
        if (Report)
            Report->StopRun();
        Answer(false);
    });
    KeepOnScreen(this);
}

void frmConfirmFiles::setVisible(bool visible)
{
    // The question for the next file opens where the last one stood (or
    // where the user moved it). Left to Qt, a dialog shown again is centred
    // anew, and a window manager that takes the position for the frame's
    // corner shifts it down by the title bar at every file.
    if (visible && placed && !isVisible())
        move(place);
    if (!visible && isVisible()) {
        place = pos();
        placed = true;
    }
    QDialog::setVisible(visible);
}

frmConfirmFiles &frmConfirmFiles::Instance()
{
    static auto *instance = new frmConfirmFiles;
    return *instance;
}

void frmConfirmFiles::showEvent(QShowEvent *event)
{
    answered = false;
    // The run must not be paused or stopped behind the dialog: its own
    // "Stop this purge" is the way to stop.
    if (Report)
        Report->SetStopPauseVisible(false);
    QDialog::showEvent(event);
}

void frmConfirmFiles::Answer(bool confirmed)
{
    blnFileConfirmed = confirmed;
    answered = true;
    hide();
}
