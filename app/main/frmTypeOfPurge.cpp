/*
 * Lets the user pick a purge type and its number of passes, and asks for confirmation before
 * closing on the choice. The constructor builds an option, a pass list and a description per type,
 * then Initialization fills them and sets the defaults. The getters read the widgets directly, so
 * they give the current choice at any time. showEvent notes the checked type, which Cancel puts
 * back; no flag tells the two ways of closing apart. While the dialog is visible, only the pass
 * list of the checked type is enabled.
 */
#include "frmTypeOfPurge.h"

#include "run/PurgeTypeTexts.h"
#include "ui/Seams.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Indexed("lblPurgeType", 2) gives "lblPurgeType_2".
QString Indexed(const char *name, int index)
{
    return QString::fromLatin1(name) + QLatin1Char('_') + QString::number(index);
}

}  // namespace

frmTypeOfPurge::frmTypeOfPurge(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTypeOfPurge"));
    setWindowTitle(QStringLiteral("What type of purge should be used?"));
    setModal(true);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);
    lblNumberOfTimes = new QLabel(QStringLiteral("Number of times:"), this);
    lblNumberOfTimes->setObjectName(QStringLiteral("lblNumberOfTimes"));
    grid->addWidget(lblNumberOfTimes, 0, 1, Qt::AlignLeft | Qt::AlignBottom);
    for (int t = 0; t < kNumPurgeTypes; ++t) {
        optPurgeType[t] = new QRadioButton(PurgeTypeCaption(t), this);
        optPurgeType[t]->setObjectName(Indexed("optPurgeType", t));
        cboNumberOfPasses[t] = new QComboBox(this);
        cboNumberOfPasses[t]->setObjectName(Indexed("cboNumberOfPasses", t));
        cboNumberOfPasses[t]->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // The column's heading stands above the first list only.
        cboNumberOfPasses[t]->setAccessibleName(QStringLiteral("Number of times, purge type %1").arg(t + 1));
        lblPurgeType[t] = new QLabel(this);
        lblPurgeType[t]->setObjectName(Indexed("lblPurgeType", t));
        lblPurgeType[t]->setWordWrap(true);
        lblPurgeType[t]->setIndent(24);
        // Row 0 holds the heading and each type takes two rows, option above description: type 0
        // has rows 1 and 2, type 1 has 3 and 4.
        const int row = 1 + 2 * t;
        grid->addWidget(optPurgeType[t], row, 0);
        grid->addWidget(cboNumberOfPasses[t], row, 1, Qt::AlignLeft);
        grid->addWidget(lblPurgeType[t], row + 1, 0, 1, 2);
        grid->setRowMinimumHeight(row + 1, 40);

        connect(optPurgeType[t], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                EnablePassesList();
        });
        // activated fires for a choice made by the user, not for setCurrentIndex, so
        // SetNumberOfPasses does not move the focus.
        connect(cboNumberOfPasses[t], &QComboBox::activated, this, [this] {
            if (isVisible())
                cmdAccept->setFocus();
        });
    }
    grid->setColumnStretch(0, 1);

    lblDOD = new QLabel(this);
    lblDOD->setObjectName(QStringLiteral("lblDOD"));
    lblDOD->setWordWrap(true);

    cmdAccept = new QPushButton(QStringLiteral("Accept"), this);
    cmdAccept->setObjectName(QStringLiteral("cmdAccept"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Enter presses the focused button; where no button has the focus (a
    // pass list), it presses Accept, where the focus starts.
    for (QPushButton *b : {cmdAccept, cmdCancel}) {
        b->setAutoDefault(true);
        b->setMinimumWidth(90);
    }
    cmdAccept->setDefault(true);
    connect(cmdAccept, &QPushButton::clicked, this, &frmTypeOfPurge::Accept);
    connect(cmdCancel, &QPushButton::clicked, this, &frmTypeOfPurge::Cancel);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdAccept);
    buttons->addWidget(cmdCancel);
    buttons->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addWidget(lblDOD);
    layout->addSpacing(10);
    layout->addLayout(buttons);
    // The fixed width settles where the texts wrap. The labels are named one by one, so a change
    // of kNumPurgeTypes has to be followed here.
    for (QLabel *label : {lblPurgeType[0], lblPurgeType[1], lblPurgeType[2], lblDOD})
        label->setFixedWidth(500);

    // The texts must be in place before adjustSize(), which measures them; the resulting size is
    // then frozen.
    Initialization();
    adjustSize();
    setFixedSize(size());
}

void frmTypeOfPurge::Initialization()
{
    // Set before anything else, as the lists are filled from this range and SetNumberOfPasses
    // subtracts the minimum.
    intMinNumPasses = 1;
    intMaxNumPasses = 9;
    for (QComboBox *list : cboNumberOfPasses) {
        list->clear();
        for (int n = intMinNumPasses; n <= intMaxNumPasses; ++n)
            list->addItem(QString::number(n));
    }
    optPurgeType[1]->setChecked(true);
    SetNumberOfPasses(0, 9);
    SetNumberOfPasses(1, 6);
    SetNumberOfPasses(2, 3);
    for (int t = 0; t < kNumPurgeTypes; ++t)
        lblPurgeType[t]->setText(PurgeTypeDescription(t));
    lblDOD->setText(DodText());
}

int frmTypeOfPurge::GetPurgeType() const
{
    if (optPurgeType[0]->isChecked())
        return 0;
    if (optPurgeType[1]->isChecked())
        return 1;
    return 2;
}

int frmTypeOfPurge::GetNumberOfPasses() const
{
    // Entry 0 stands for intMinNumPasses: with a minimum of 1, index 5 means 6 passes.
    return intMinNumPasses + cboNumberOfPasses[GetPurgeType()]->currentIndex();
}

int frmTypeOfPurge::GetNumOverwrites() const
{
    return GetNumberOfPasses() * OverwritesPerPass(GetPurgeType());
}

void frmTypeOfPurge::SelectPurgeType(int purgeType)
{
    optPurgeType[purgeType]->setChecked(true);
}

void frmTypeOfPurge::SetNumberOfPasses(int purgeType, int passes)
{
    // The inverse of GetNumberOfPasses: 9 passes select index 8. The number must lie within the
    // minimum and maximum, as the lists have no other entries.
    cboNumberOfPasses[purgeType]->setCurrentIndex(passes - intMinNumPasses);
}

QString frmTypeOfPurge::OptionCaption(int purgeType) const
{
    return optPurgeType[purgeType]->text();
}

void frmTypeOfPurge::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt already counts the dialog as visible during its show event, so the EnablePassesList call
    // below gets past its isVisible() test.
    intPurgeTypeOnEntry = GetPurgeType();
    EnablePassesList();
    cmdAccept->setFocus();
}

void frmTypeOfPurge::EnablePassesList()
{
    // Initialization checks an option while the dialog is still hidden; showEvent catches up on
    // the enabling later.
    if (!isVisible())
        return;
    const int selected = GetPurgeType();
    for (int t = 0; t < kNumPurgeTypes; ++t)
        cboNumberOfPasses[t]->setEnabled(t == selected);
    cmdAccept->setFocus();
}

void frmTypeOfPurge::Accept()
{
    // The question states the total number of overwrites, passes times overwrites per pass. Any
    // answer but Yes leaves the dialog open with the choice unchanged.
    const MsgAnswer answer = MsgBox(PurgeTypeQuestion(GetNumOverwrites()),
                                    QStringLiteral("Confirm purge type"), MsgIcon::None,
                                    MsgButtons::YesNo, MsgAnswer::Yes);
    if (answer == MsgAnswer::Yes)
        hide();
}

void frmTypeOfPurge::Cancel()
{
    // Restored while still visible, so the toggled signal also enables the matching pass list
    // again.
    SelectPurgeType(intPurgeTypeOnEntry);
    hide();
}

void frmTypeOfPurge::reject()
{
    // Escape and the window's close button arrive here; QDialog's own reject() would hide the
    // dialog without restoring the type.
    Cancel();
}
