/*
 * Puts the final yes-or-no question of a purge, with its option boxes, and hands the answer back
 * through public fields. The caller fills in the message, storage notes, subdirectory flag and
 * file count before showing; showEvent turns them into captions and enabled states. Confirming
 * copies the boxes into the inherited option flags, while cancelling or closing leaves those flags
 * as they were. Cancel gets the default and the focus at each showing, so a stray Enter declines.
 */
#include "report/frmPurgeConfirmation.h"

#include "run/RunPreparation.h"
#include "ui/Seams.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QCheckBox *Option(QWidget *parent, const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    // Only the box and its caption answer a click, not the empty row beside it.
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return box;
}

} // namespace

frmPurgeConfirmation::frmPurgeConfirmation(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPurgeConfirmation"));
    setWindowTitle(QStringLiteral("Purge confirmation"));

    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setTextFormat(Qt::PlainText);
    lblMessage->setWordWrap(true);
    lblMessage->setFixedWidth(520);
    lblStorageNotes = new QLabel(this);
    lblStorageNotes->setObjectName(QStringLiteral("lblStorageNotes"));
    lblStorageNotes->setTextFormat(Qt::PlainText);
    lblStorageNotes->setWordWrap(true);
    lblStorageNotes->setFixedWidth(520);
    lblStorageNotes->setContentsMargins(0, 8, 0, 0);   // set apart from the question

    chkPurgeSlack = Option(this, "chkPurgeSlack", PurgeOptionCaption(PurgeOptionBox::PurgeSlack));
    chkDoNotDeletePurgedFiles = Option(this, "chkDoNotDeletePurgedFiles",
                                       PurgeOptionCaption(PurgeOptionBox::DoNotDeletePurgedFiles));
    chkOKToPurgeReadOnlyFiles = Option(this, "chkOKToPurgeReadOnlyFiles",
                                       PurgeOptionCaption(PurgeOptionBox::OKToPurgeReadOnlyFiles));
    chkFolderNamesOnly =
        Option(this, "chkFolderNamesOnly", PurgeOptionCaption(PurgeOptionBox::FolderNamesOnly));
    chkDeleteEmptyFolders =
        Option(this, "chkDeleteEmptyFolders", PurgeOptionCaption(PurgeOptionBox::DeleteEmptyFolders));

    cmdDoPurge = new QPushButton(this);
    cmdDoPurge->setObjectName(QStringLiteral("cmdDoPurge"));
    cmdCancel = new QPushButton(QStringLiteral("No, cancel this purge"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // With autoDefault off, tabbing to the confirming button doesn't make it the dialog's default.
    cmdDoPurge->setAutoDefault(false);
    cmdCancel->setAutoDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdDoPurge);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblMessage);
    layout->addWidget(lblStorageNotes);
    layout->addSpacing(10);
    for (QCheckBox *box : {chkPurgeSlack, chkDoNotDeletePurgedFiles, chkOKToPurgeReadOnlyFiles,
                           chkFolderNamesOnly, chkDeleteEmptyFolders}) {
        layout->addWidget(box);
        // Enter must keep meaning "cancel" after an option was changed.
        connect(box, &QCheckBox::clicked, this, [this] { cmdCancel->setFocus(); });
    }
    layout->addSpacing(10);
    layout->addLayout(buttons);
    // The window follows its contents, whose height changes between showings with the message and
    // the notes.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdDoPurge, &QPushButton::clicked, this, [this] {
        blnConfirm = true;
        blnPurgeSlack = chkPurgeSlack->isChecked();
        blnDoNotDeletePurgedFiles = chkDoNotDeletePurgedFiles->isChecked();
        blnOKToPurgeReadOnlyFiles = chkOKToPurgeReadOnlyFiles->isChecked();
        blnFolderNamesOnly = chkFolderNamesOnly->isChecked();
        blnDeleteEmptyFolders = chkDeleteEmptyFolders->isChecked();
        hide();
    });
    // After a cancel the boxes keep their new ticks while the flags still hold the last confirmed
    // choice, so the flags count for a run when blnConfirm is true.
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        blnConfirm = false;
        hide();
    });
}

frmPurgeConfirmation &frmPurgeConfirmation::Instance()
{
    static auto *instance = new frmPurgeConfirmation;
    return *instance;
}

// Clears the boxes but not the option flags, which catch up at the next confirmation. setChecked()
// doesn't emit clicked, so the focus is not moved to Cancel.
void frmPurgeConfirmation::ClearOptions()
{
    for (QCheckBox *box : {chkPurgeSlack, chkDoNotDeletePurgedFiles, chkOKToPurgeReadOnlyFiles,
                           chkFolderNamesOnly, chkDeleteEmptyFolders})
        box->setChecked(false);
}

void frmPurgeConfirmation::showEvent(QShowEvent *event)
{
    // Cleared before the user can answer: closing the window by its frame or with Escape sets no
    // flag and so counts as a refusal.
    blnConfirm = false;
    lblMessage->setText(strPurgeConfirmationMessage);
    lblStorageNotes->setText(strStorageNotes);
    // An empty label would still take up its top margin; hidden, it drops out of the layout and
    // the window closes up.
    lblStorageNotes->setVisible(!strStorageNotes.isEmpty());
    cmdDoPurge->setText(PurgesSeveralFiles(blnSubdirectories, intNumFiles)
                            ? QStringLiteral("Yes, purge these files")
                            : QStringLiteral("Yes, purge this file"));
    // Disabling alone is not enough, because a disabled box still reports its tick through
    // isChecked(). A tick left from a purge with subdirectories would otherwise be copied into a
    // run without them. The tick does not come back when subdirectories are chosen again.
    if (!blnSubdirectories) {
        chkDeleteEmptyFolders->setChecked(false);
        chkFolderNamesOnly->setChecked(false);
    }
    chkDeleteEmptyFolders->setEnabled(blnSubdirectories);
    chkFolderNamesOnly->setEnabled(blnSubdirectories);
    QDialog::showEvent(event);
    Beep();
    cmdCancel->setDefault(true);
    cmdCancel->setFocus();
}
