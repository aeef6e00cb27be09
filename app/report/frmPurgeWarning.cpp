/*
 * Shows the advice for one file path, with a box to silence it and a button to call off the purge.
 * The caller sets strPurgeFilePath and Report, shows the dialog and then reads blnStopPurge and
 * blnShowPurgeWarning. showEvent composes the text and clears blnStopPurge, whereas
 * blnShowPurgeWarning and the tick last from one showing to the next.
 */
#include "report/frmPurgeWarning.h"

#include "run/SafetyQuestionTexts.h"

#include "report/ReportRunControls.h"
#include "ui/Seams.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmPurgeWarning::frmPurgeWarning(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPurgeWarning"));
    setWindowTitle(QStringLiteral("Purge advice"));

    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->setTextFormat(Qt::PlainText);
    lblMessage->setFixedWidth(560);
    chkDontShowAgain =
        new QCheckBox(QStringLiteral("Don't display this advice again during this operation."), this);
    chkDontShowAgain->setObjectName(QStringLiteral("chkDontShowAgain"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdStopPurge = new QPushButton(QStringLiteral("Cancel purge operation"), this);
    cmdStopPurge->setObjectName(QStringLiteral("cmdStopPurge"));
    cmdOK->setAutoDefault(false);
    cmdStopPurge->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkDontShowAgain);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdStopPurge);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblMessage);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The window follows the advice's height, which depends on the path.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The flag follows the box at once, so the choice holds even when the window is then closed by
    // its frame or the purge is cancelled.
    connect(chkDontShowAgain, &QCheckBox::clicked, this, [this] {
        blnShowPurgeWarning = !chkDontShowAgain->isChecked();
        if (isVisible())
            cmdOK->setFocus();
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // Read again here, since setChecked() can change the box without a clicked signal.
        blnShowPurgeWarning = !chkDontShowAgain->isChecked();
        hide();
    });
    connect(cmdStopPurge, &QPushButton::clicked, this, [this] {
        blnStopPurge = true;
        hide();
    });
}

frmPurgeWarning &frmPurgeWarning::Instance()
{
    static auto *instance = new frmPurgeWarning;
    return *instance;
}

QString frmPurgeWarning::AdviceText(const QString &filePath)
{
    return PurgeWarningAdviceText(filePath);
}

void frmPurgeWarning::showEvent(QShowEvent *event)
{
    lblMessage->setText(AdviceText(strPurgeFilePath));
    Beep();
    // Without a report, or when its run is not a purge, there is nothing to cancel and OK stands
    // alone.
    cmdStopPurge->setVisible(Report && Report->IsPurgeRun());
    // The instance is shared, so a cancel from an earlier showing would otherwise still be set.
    // Closing the window by its frame therefore counts like OK.
    blnStopPurge = false;
    QDialog::showEvent(event);
    cmdOK->setDefault(true);
    cmdOK->setFocus();
}
