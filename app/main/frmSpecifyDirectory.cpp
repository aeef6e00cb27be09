/*
 * Lets the user pick one folder from a volume list, a text field or a tree, and keeps the choice
 * in a single string, m_dirPath. SetStartPlace checks the folder, fills the list and opens the
 * folder; after that a new current row, a chosen volume or a typed path replaces m_dirPath, and
 * the field and the model's open folder are set from it. Rows reach the tree late, so queued
 * signals call KeepSelectedInView again until the user scrolls. Closing hides the dialog and
 * leaves the outcome in blnAccept.
 */
#include "main/frmSpecifyDirectory.h"

#include "main/FolderTreeModel.h"
#include "main/TargetChoice.h"
#include "platform/FolderEntries.h"
#include "platform/NameBytes.h"
#include "ui/Seams.h"
#include "util/FileProc.h"

#include <QComboBox>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

constexpr int kWidthTwips = 5400;
constexpr int kHeightTwips = 5600;

// Turns "/a/b//" into "/a/b" but keeps a lone "/". Chosen paths are compared as plain strings
// here, so "/a" and "/a/" would otherwise pass for two folders.
QString WithoutFinalSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool IsEnter(const QEvent *event)
{
    // The type has to be tested before the cast, which is valid for key events only.
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

frmSpecifyDirectory::frmSpecifyDirectory(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSpecifyDirectory"));
    setWindowTitle(QStringLiteral("Specify folder"));
    setModal(true);

    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(128, 0, 0));
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    setAutoFillBackground(true);

    Drive = new QComboBox(this);
    Drive->setObjectName(QStringLiteral("Drive"));
    Drive->setAccessibleName(QStringLiteral("Drive"));
    // A long mount point must not widen the dialog once it has been placed.
    Drive->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Drive->setMinimumContentsLength(16);
    // activated comes from a choice by the user, not from setCurrentIndex, so ShowVolume can move
    // the selection without ending up in Drive_Activated.
    connect(Drive, &QComboBox::activated, this, &frmSpecifyDirectory::Drive_Activated);

    lblDirPath = new QLabel(QStringLiteral("&Folder:"), this);
    lblDirPath->setObjectName(QStringLiteral("lblDirPath"));
    txbDirPath = new QLineEdit(this);
    txbDirPath->setObjectName(QStringLiteral("txbDirPath"));
    txbDirPath->setAccessibleName(QStringLiteral("Folder"));
    // The filter sees Enter first; left alone, the key would reach QDialog, which presses its
    // default button whatever was typed.
    txbDirPath->installEventFilter(this);
    lblDirPath->setBuddy(txbDirPath);

    m_model = new FolderTreeModel(this);
    Dir = new QTreeView(this);
    Dir->setObjectName(QStringLiteral("Dir"));
    Dir->setAccessibleName(QStringLiteral("Folders"));
    Dir->setModel(m_model);
    Dir->setHeaderHidden(true);
    Dir->setSelectionMode(QAbstractItemView::SingleSelection);
    Dir->setUniformRowHeights(true);
    Dir->installEventFilter(this);
    // Mouse and wheel events go to the viewport and key events to the view itself, so both are
    // watched.
    Dir->viewport()->installEventFilter(this);
    // The dialog's white-on-red writing would draw the tree's expanders
    // white on the tree's white ground.
    QPalette treeColours = Dir->palette();
    treeColours.setColor(QPalette::WindowText, treeColours.color(QPalette::Text));
    Dir->setPalette(treeColours);
    // setModel gives the view a new selection model, so this connection must come after it.
    connect(Dir->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { Dir_CurrentChanged(current); });
    // Fires for scrolling done through the bar, not for the setValue that scrollTo causes, so
    // following the row does not switch itself off.
    connect(Dir->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_following = false; });
    // Rows arrive and are sorted after the folder was selected.
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { KeepSelectedInView(); },
            Qt::QueuedConnection);
    // Queued, so the tree is scrolled only after the model has finished inserting and the view has
    // taken in the rows.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { KeepSelectedInView(); },
            Qt::QueuedConnection);
    connect(m_model->Folders(), &QFileSystemModel::directoryLoaded, this, [this] { KeepSelectedInView(); },
            Qt::QueuedConnection);

    cmdAccept = new QPushButton(QStringLiteral("Accept"), this);
    cmdAccept->setObjectName(QStringLiteral("cmdAccept"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton *b : {cmdAccept, cmdCancel})
        b->setMinimumWidth(TwipsToPixelsX(1200));
    connect(cmdAccept, &QPushButton::clicked, this, &frmSpecifyDirectory::cmdAccept_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSpecifyDirectory::cmdCancel_Click);

    auto *path = new QHBoxLayout;
    path->addWidget(lblDirPath);
    path->addWidget(txbDirPath, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdAccept);
    buttons->addStretch(1);
    buttons->addWidget(cmdCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Drive);
    layout->addLayout(path);
    layout->addWidget(Dir, 1);
    layout->addLayout(buttons);

    setTabOrder(Drive, txbDirPath);
    setTabOrder(txbDirPath, Dir);
    setTabOrder(Dir, cmdAccept);
    setTabOrder(cmdAccept, cmdCancel);

    resize(TwipsToPixelsX(kWidthTwips), TwipsToPixelsY(kHeightTwips));
}

// The check comes before any change, so a refused folder leaves list, tree and choice alone. The
// list must be filled before ShowVolume looks drive up in it. OpenFolder has the last word: if
// folder lies on another volume than drive, it switches to that one.
int frmSpecifyDirectory::SetStartPlace(const QString &drive, const QString &folder)
{
    if (const int error = FolderOpenError(folder))
        return error;
    FillDriveList(drive);
    ShowVolume(drive);
    OpenFolder(folder);
    return 0;
}

void frmSpecifyDirectory::FillDriveList(const QString &drive)
{
    Drive->clear();
    bool listed = false;
    for (const VolumeInfo &volume : ListVolumes()) {
        // The mount point is stored as item data too, which ShowVolume searches and
        // Drive_Activated reads back.
        Drive->addItem(volume.mountPoint, volume.mountPoint);
        Drive->setItemData(Drive->count() - 1, volume.device + QStringLiteral(", ") + volume.fileSystemType,
                           Qt::ToolTipRole);
        listed = listed || volume.mountPoint == drive;
    }
    // A volume the list leaves out (or a table that could not be read)
    // still holds the folder being shown.
    if (!listed && !drive.isEmpty())
        Drive->addItem(drive, drive);
}

// Makes drive the tree's volume, with "/" standing in for an empty name, and adds it to the list
// if it is not there. SetVolume must run before RootIndex and IndexOf are asked, since both answer
// for the model's present volume.
void frmSpecifyDirectory::ShowVolume(const QString &drive)
{
    m_drive = drive.isEmpty() ? QStringLiteral("/") : drive;
    int index = Drive->findData(m_drive);
    if (index < 0) {
        Drive->addItem(m_drive, m_drive);
        index = Drive->count() - 1;
    }
    Drive->setCurrentIndex(index);
    m_model->SetVolume(m_drive);
    Dir->setRootIndex(m_model->RootIndex());
    Dir->expand(m_model->IndexOf(m_drive));
}

void frmSpecifyDirectory::OpenFolder(const QString &path)
{
    const QString folder = WithoutFinalSlash(path);
    const QString drive = DriveOfPath(folder);
    if (!drive.isEmpty() && drive != m_drive)
        ShowVolume(drive);
    // Set before the tree is touched: setCurrentIndex below calls Dir_CurrentChanged, which finds
    // the same path and returns.
    m_dirPath = folder;
    txbDirPath->setText(m_dirPath);
    m_model->SetOpenFolder(m_dirPath);
    const QModelIndex index = m_model->IndexOf(m_dirPath);
    // Without a row the path still counts as chosen; KeepSelectedInView selects the row once
    // IndexOf finds it and m_following is on.
    if (!index.isValid())
        return;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        Dir->expand(up);
    Dir->expand(index);
    Dir->setCurrentIndex(index);
    m_following = true;
    KeepSelectedInView();
}

// Asks the model for the row afresh at each call, because sorting moves it. When the row is not
// there yet it does nothing, and a later signal tries again.
void frmSpecifyDirectory::KeepSelectedInView()
{
    if (!m_following)
        return;
    const QModelIndex index = m_model->IndexOf(m_dirPath);
    if (!index.isValid())
        return;
    if (Dir->currentIndex() != index)
        Dir->setCurrentIndex(index);
    Dir->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void frmSpecifyDirectory::Dir_CurrentChanged(const QModelIndex &current)
{
    // The current index can become invalid when the tree's contents change; the chosen folder must
    // survive that.
    if (!current.isValid())
        return;
    const QString path = m_model->PathOf(current);
    if (path == m_dirPath)
        return;
    m_dirPath = path;
    txbDirPath->setText(m_dirPath);
    m_model->SetOpenFolder(m_dirPath);
}

void frmSpecifyDirectory::Drive_Activated(int index)
{
    const QString drive = Drive->itemData(index).toString();
    // Choosing the volume already shown keeps the selected folder instead of jumping back to the
    // mount point.
    if (drive == m_drive)
        return;
    if (const int error = FolderOpenError(drive)) {
        MsgBox(SystemErrorText(error), QStringLiteral("Error"), MsgIcon::Warning);
        // The box already displays the refused volume by now, so it is put back to the one the
        // tree still shows.
        Drive->setCurrentIndex(Drive->findData(m_drive));
        return;
    }
    ShowVolume(drive);
    OpenFolder(drive);
}

bool frmSpecifyDirectory::GoToTypedFolder()
{
    int error = 0;
    // A relative path starts from the selected folder: with "/x/a" selected, "b" gives "/x/a/b".
    // An empty result means failure, with the reason in error; the typed text then stays for
    // correction.
    const QString folder = TypedFolder(txbDirPath->text(), m_dirPath, &error);
    if (folder.isEmpty()) {
        MsgBox(SystemErrorText(error), QStringLiteral("Error"), MsgIcon::Warning);
        txbDirPath->setFocus();
        return false;
    }
    OpenFolder(folder);
    return true;
}

bool frmSpecifyDirectory::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Dir && IsEnter(event)) {
        cmdAccept_Click();
        return true;
    }
    if (watched == txbDirPath && IsEnter(event)) {
        // Enter works in two steps here. After "b" is typed, the first opens the folder and
        // rewrites the field with its full path; the second finds both equal and accepts.
        if (txbDirPath->text() != m_dirPath)
            GoToTypedFolder();
        else
            cmdAccept_Click();
        return true;
    }
    // Once the user scrolls or picks a row, the view is theirs.
    const QEvent::Type type = event->type();
    if ((watched == Dir || watched == Dir->viewport())
        && (type == QEvent::MouseButtonPress || type == QEvent::Wheel || type == QEvent::KeyPress))
        m_following = false;
    return QDialog::eventFilter(watched, event);
}

void frmSpecifyDirectory::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The same dialog is shown repeatedly, so following, ended by an earlier scroll, must be
    // turned on again.
    m_following = true;
    KeepSelectedInView();
    // Scrolling before the first layout leaves the row where it was.
    QTimer::singleShot(0, this, [this] { KeepSelectedInView(); });
    cmdCancel->setFocus();
}

void frmSpecifyDirectory::cmdAccept_Click()
{
    // A path typed but not yet gone to is what the user sees as chosen.
    if (txbDirPath->text() != m_dirPath && !GoToTypedFolder())
        return;
    blnAccept = true;
    hide();
}

void frmSpecifyDirectory::cmdCancel_Click()
{
    // m_dirPath is not put back, so a caller must look at blnAccept before using DirPath().
    blnAccept = false;
    hide();
}

// QDialog's own reject would hide the dialog but leave blnAccept as it was, possibly still true.
void frmSpecifyDirectory::reject()
{
    cmdCancel_Click();
}
