/*
 * Runs a modal dialog in which four exclusive options decide which files of a folder a run takes,
 * and turns the choice into one file specification. Each showing clears the text boxes, picks a
 * starting option from intNumFiles and reads the folder anew, so the folder, colours, strOperation
 * and blnBold have to be set before it. From then on the checked option decides which input is
 * enabled. The Accept button, Enter in an input and a double-click in the list all lead to
 * cmdAccept_Click, which checks the choice, sets blnAccept and hides the dialog; ChosenFilespec
 * then reads the still filled widgets.
 */
#include "main/frmSpecifyFiles.h"

#include "main/TargetChoice.h"
#include "platform/HeldFolder.h"
#include "platform/NameBytes.h"
#include "run/FolderReading.h"
#include "ui/Seams.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr int kWidthTwips = 6000;
constexpr int kHeightTwips = 5200;
constexpr int kIndentTwips = 300;

QRadioButton *NewOption(QWidget *parent, const char *name)
{
    auto *option = new QRadioButton(parent);
    option->setObjectName(QString::fromLatin1(name));
    return option;
}

QLineEdit *NewTextBox(QWidget *parent, const char *name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    // eventFilter gives a box the focus on mere hovering, which needs move events while no mouse
    // button is pressed.
    box->setMouseTracking(true);
    return box;
}

bool IsEnter(const QEvent *event)
{
    // The type is tested first because only a key event may be cast to QKeyEvent. Key_Return is
    // the main key, Key_Enter the one on the keypad.
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

frmSpecifyFiles::frmSpecifyFiles(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSpecifyFiles"));
    setWindowTitle(QStringLiteral("Specify files"));
    setModal(true);

    optSingleFile = NewOption(this, "optSingleFile");
    File = new QListWidget(this);
    File->setObjectName(QStringLiteral("File"));
    File->setSelectionMode(QAbstractItemView::SingleSelection);
    File->setAccessibleName(QStringLiteral("Files"));
    File->installEventFilter(this);
    optAllFiles = NewOption(this, "optAllFiles");
    optExtension = NewOption(this, "optExtension");
    txbExtension = NewTextBox(this, "txbExtension");
    optMultipleFiles = NewOption(this, "optMultipleFiles");
    txbFilespec = NewTextBox(this, "txbFilespec");
    txbExtension->setAccessibleName(QStringLiteral("Extension"));
    txbFilespec->setAccessibleName(QStringLiteral("File specification"));
    for (QLineEdit *box : {txbExtension, txbFilespec})
        box->installEventFilter(this);

    auto *options = new QButtonGroup(this);
    for (QRadioButton *option : {optSingleFile, optAllFiles, optExtension, optMultipleFiles}) {
        options->addButton(option);
        // toggled also fires for the option being switched off; acting on the switched-on one
        // alone runs OptionSelected once per change.
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                OptionSelected();
        });
    }
    // The first click of the pair has already selected the item, so cmdAccept_Click finds it
    // through SelectedName.
    connect(File, &QListWidget::itemDoubleClicked, this, &frmSpecifyFiles::cmdAccept_Click);

    cmdAccept = new QPushButton(QStringLiteral("Accept"), this);
    cmdAccept->setObjectName(QStringLiteral("cmdAccept"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton *b : {cmdAccept, cmdCancel})
        b->setMinimumWidth(TwipsToPixelsX(1200));
    cmdAccept->setDefault(true);
    connect(cmdAccept, &QPushButton::clicked, this, &frmSpecifyFiles::cmdAccept_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSpecifyFiles::cmdCancel_Click);

    const int indent = TwipsToPixelsX(kIndentTwips);
    auto *grid = new QGridLayout;
    // Column 0 is only an indent: options span both columns, while their inputs sit in column 1
    // and so appear set in below them.
    grid->setColumnMinimumWidth(0, indent);
    grid->addWidget(optSingleFile, 0, 0, 1, 2);
    grid->addWidget(File, 1, 1);
    grid->addWidget(optAllFiles, 2, 0, 1, 2);
    grid->addWidget(optExtension, 3, 0, 1, 2);
    grid->addWidget(txbExtension, 4, 1, Qt::AlignLeft);
    grid->addWidget(optMultipleFiles, 5, 0, 1, 2);
    grid->addWidget(txbFilespec, 6, 1, Qt::AlignLeft);
    grid->setRowStretch(1, 1);
    txbExtension->setFixedWidth(TwipsToPixelsX(1500));
    txbFilespec->setFixedWidth(TwipsToPixelsX(3000));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdAccept);
    buttons->addStretch(1);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 7, 0, 1, 2);
    setLayout(grid);

    strOperation = QStringLiteral("purge");
    SetOptionCaptions();
    resize(TwipsToPixelsX(kWidthTwips), TwipsToPixelsY(kHeightTwips));
}

void frmSpecifyFiles::SetColours(const QColor &back, const QColor &fore)
{
    // Kept because the options get their colours later, in ApplyOptionColours at each showing;
    // only the dialog's own palette changes here.
    m_back = back;
    m_fore = fore;
    QPalette colours = palette();
    colours.setColor(QPalette::Window, back);
    colours.setColor(QPalette::WindowText, fore);
    setPalette(colours);
    setAutoFillBackground(true);
}

void frmSpecifyFiles::SetFolder(const QString &folder)
{
    m_folder = folder;
}

void frmSpecifyFiles::RefreshFileList()
{
    // Both are emptied before the early return, so without a folder no earlier names remain.
    // cmdAccept_Click checks the selection against m_names, so list and names must come from the
    // same reading.
    File->clear();
    m_names.clear();
    if (m_folder.isEmpty())
        return;
    // Read as a run reads it: a name that is not text in any character set
    // is still a file a run would purge.
    const FolderReading reading = ReadFolder(HeldFolder::Open(NameBytes(m_folder), FolderLink::Follow));
    m_names = reading.files;
    for (const QByteArray &name : m_names) {
        // The constructor appends the item to File, which owns it, so the clear() above deletes
        // it.
        auto *item = new QListWidgetItem(ShownName(name), File);
        item->setData(Qt::UserRole, NameText(name));
    }
}

QString frmSpecifyFiles::SelectedName() const
{
    // UserRole holds the name a specification is built from; the visible text may be escaped. No
    // selection gives an empty string, which cmdAccept_Click takes as no choice.
    const QList<QListWidgetItem *> selected = File->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->data(Qt::UserRole).toString();
}

void frmSpecifyFiles::ApplyOptionColours()
{
    for (QRadioButton *option : {optSingleFile, optAllFiles, optExtension, optMultipleFiles}) {
        QPalette colours = option->palette();
        // A default-constructed QColor is invalid, so until SetColours is called the options keep
        // their own colours.
        if (m_back.isValid())
            colours.setColor(QPalette::Window, m_back);
        if (m_fore.isValid())
            colours.setColor(QPalette::WindowText, m_fore);
        option->setPalette(colours);
        QFont font = option->font();
        font.setBold(blnBold);
        option->setFont(font);
    }
}

void frmSpecifyFiles::SetOptionCaptions()
{
    const QString lower = strOperation.toLower();
    // "PURGE" is first lowered to "purge", then joined from "P" and "urge".
    const QString verb = lower.left(1).toUpper() + lower.mid(1);
    optSingleFile->setText(verb + QStringLiteral(" a single file:"));
    optAllFiles->setText(verb + QStringLiteral(" all files (*.*)"));
    optExtension->setText(verb + QStringLiteral(" all files with a particular extension, ")
                          + QStringLiteral("e.g., txt or doc:"));
    optMultipleFiles->setText(verb + QStringLiteral(" all files satisfying a file specification, ")
                              + QStringLiteral("e.g., a*.d*:"));
}

void frmSpecifyFiles::showEvent(QShowEvent *event)
{
    txbExtension->clear();
    txbFilespec->clear();
    ApplyOptionColours();
    SetOptionCaptions();
    // With no files to pick from, the single-file option and its list are disabled, so the
    // extension option becomes the starting choice.
    if (intNumFiles != 0) {
        optSingleFile->setEnabled(true);
        File->setEnabled(true);
        optAllFiles->setEnabled(true);
        optSingleFile->setChecked(true);
    } else {
        optSingleFile->setEnabled(false);
        File->setEnabled(false);
        optAllFiles->setEnabled(true);
        optExtension->setChecked(true);
    }
    // Called outright, since setChecked emits nothing when that option is still checked from the
    // last showing, and the inputs must match it all the same.
    OptionSelected();
    RefreshFileList();
    QDialog::showEvent(event);
    // Comes after OptionSelected, which may have put the focus in txbExtension.
    cmdCancel->setFocus();
}

void frmSpecifyFiles::OptionSelected()
{
    const bool single = optSingleFile->isChecked();
    const bool extension = optExtension->isChecked();
    const bool filespec = optMultipleFiles->isChecked();
    // Enabling comes before the focus changes below, as a disabled widget refuses the focus. For a
    // single file the focus stays where it is.
    File->setEnabled(single && optSingleFile->isEnabled());
    txbExtension->setEnabled(extension);
    txbFilespec->setEnabled(filespec);
    if (optAllFiles->isChecked())
        cmdAccept->setFocus();
    else if (extension)
        txbExtension->setFocus();
    else if (filespec)
        txbFilespec->setFocus();
}

bool frmSpecifyFiles::eventFilter(QObject *watched, QEvent *event)
{
    const bool textBox = watched == txbExtension || watched == txbFilespec;
    if (textBox && event->type() == QEvent::MouseMove) {
        auto *box = static_cast<QLineEdit *>(watched);
        if (box->isEnabled())
            box->setFocus(Qt::MouseFocusReason);
    } else if ((textBox || watched == File) && IsEnter(event)) {
        // The key is consumed afterwards; passed on, it could reach the dialog and press its
        // default button as well.
        cmdAccept_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Ends in one of three ways: a message leaves the dialog open and blnAccept as it was, a usable
// choice hides it with true, and an empty choice hides it with false and no message.
void frmSpecifyFiles::cmdAccept_Click()
{
    if (optSingleFile->isChecked()) {
        const QString name = SelectedName();
        if (HoldsWildcard(name)) {
            MsgBox(WildcardNameMessage(ShownText(name)), QStringLiteral("Specify files"), MsgIcon::Warning);
            return;
        }
        // A name can match a second file even without wildcards: "end." read as a specification
        // also selects "end".
        const QString other = OtherFileSelectedBy(name, m_names);
        if (!name.isEmpty() && !other.isEmpty()) {
            MsgBox(OtherFileMessage(ShownText(name), ShownText(other)), QStringLiteral("Specify files"),
                   MsgIcon::Warning);
            return;
        }
        blnAccept = !name.isEmpty();
    } else if (optAllFiles->isChecked()) {
        blnAccept = true;
    } else if (optExtension->isChecked()) {
        // The cleaned text goes back into the box because ChosenFilespec reads it there: "  *.TXT
        // " becomes "TXT". A point still left inside, as in "tar.gz", is refused below.
        txbExtension->setText(CleanExtension(txbExtension->text()));
        if (txbExtension->text().contains(QLatin1Char('.'))) {
            MsgBox(QString::fromLatin1(kExtensionPointMessage), QStringLiteral("Error"), MsgIcon::Warning);
            return;
        }
        blnAccept = !txbExtension->text().isEmpty();
    } else {
        txbFilespec->setText(txbFilespec->text().trimmed());
        blnAccept = !txbFilespec->text().isEmpty();
    }
    hide();
}

void frmSpecifyFiles::cmdCancel_Click()
{
    blnAccept = false;
    hide();
}

void frmSpecifyFiles::reject()
{
    // QDialog's own reject() would hide the dialog but leave blnAccept untouched.
    cmdCancel_Click();
}

QString frmSpecifyFiles::ChosenFilespec() const
{
    if (optSingleFile->isChecked())
        return SelectedName();
    if (optAllFiles->isChecked())
        return QStringLiteral("*.*");
    // The box holds the bare extension, so "doc" gives "*.doc" and "d*" gives "*.d*".
    if (optExtension->isChecked())
        return QStringLiteral("*.") + txbExtension->text();
    return txbFilespec->text();
}
