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
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

constexpr int kWidthTwips = 5400;
constexpr int kHeightTwips = 5600;

QString WithoutFinalSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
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
    // A long mount point must not widen the dialog once it has been placed.
    Drive->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Drive->setMinimumContentsLength(16);
    connect(Drive, &QComboBox::activated, this, &frmSpecifyDirectory::Drive_Activated);

    m_model = new FolderTreeModel(this);
    Dir = new QTreeView(this);
    Dir->setObjectName(QStringLiteral("Dir"));
    Dir->setModel(m_model);
    Dir->setHeaderHidden(true);
    Dir->setExpandsOnDoubleClick(false);
    Dir->setSelectionMode(QAbstractItemView::SingleSelection);
    Dir->setUniformRowHeights(true);
    Dir->installEventFilter(this);
    connect(Dir, &QTreeView::doubleClicked, this, &frmSpecifyDirectory::Dir_DoubleClicked);
    connect(m_model->Folders(), &QFileSystemModel::directoryLoaded, this, &frmSpecifyDirectory::Folders_Loaded);

    lblDirPath = new QLabel(this);
    lblDirPath->setObjectName(QStringLiteral("lblDirPath"));
    lblDirPath->setTextFormat(Qt::PlainText);
    lblDirPath->setWordWrap(true);

    cmdAccept = new QPushButton(QStringLiteral("Accept"), this);
    cmdAccept->setObjectName(QStringLiteral("cmdAccept"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton *b : {cmdAccept, cmdCancel})
        b->setMinimumWidth(TwipsToPixelsX(1200));
    connect(cmdAccept, &QPushButton::clicked, this, &frmSpecifyDirectory::cmdAccept_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSpecifyDirectory::cmdCancel_Click);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdAccept);
    buttons->addStretch(1);
    buttons->addWidget(cmdCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Drive);
    layout->addWidget(Dir, 1);
    layout->addWidget(lblDirPath);
    layout->addLayout(buttons);

    resize(TwipsToPixelsX(kWidthTwips), TwipsToPixelsY(kHeightTwips));
}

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

void frmSpecifyDirectory::ShowVolume(const QString &drive)
{
    m_drive = drive.isEmpty() ? QStringLiteral("/") : drive;
    const int index = Drive->findData(m_drive);
    if (index >= 0)
        Drive->setCurrentIndex(index);
    m_model->SetVolume(m_drive);
    Dir->setRootIndex(m_model->RootIndex());
    Dir->expand(m_model->IndexOf(m_drive));
}

void frmSpecifyDirectory::OpenFolder(const QString &path)
{
    m_dirPath = WithoutFinalSlash(path);
    lblDirPath->setText(ShownText(m_dirPath));
    m_model->SetOpenFolder(m_dirPath);
    const QModelIndex index = m_model->IndexOf(m_dirPath);
    if (!index.isValid())
        return;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        Dir->expand(up);
    Dir->expand(index);
    Dir->setCurrentIndex(index);
    ScrollToOpenFolder();
}

void frmSpecifyDirectory::ScrollToOpenFolder()
{
    const QModelIndex index = m_model->IndexOf(m_dirPath);
    if (index.isValid())
        Dir->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void frmSpecifyDirectory::Folders_Loaded(const QString &path)
{
    // The folders above the open one are read in the background; each that
    // arrives moves the open folder, so the view follows it.
    const bool above = path == QLatin1String("/") ? m_dirPath != path : m_dirPath.startsWith(path + QLatin1Char('/'));
    if (above)
        ScrollToOpenFolder();
}

void frmSpecifyDirectory::Drive_Activated(int index)
{
    const QString drive = Drive->itemData(index).toString();
    if (drive == m_drive)
        return;
    if (const int error = FolderOpenError(drive)) {
        MsgBox(SystemErrorText(error), QStringLiteral("Error"), MsgIcon::Warning);
        Drive->setCurrentIndex(Drive->findData(m_drive));
        return;
    }
    ShowVolume(drive);
    OpenFolder(drive);
}

void frmSpecifyDirectory::Dir_DoubleClicked(const QModelIndex &index)
{
    if (index.isValid())
        OpenFolder(m_model->PathOf(index));
}

bool frmSpecifyDirectory::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Dir && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Dir_DoubleClicked(Dir->currentIndex());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmSpecifyDirectory::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ScrollToOpenFolder();
    cmdCancel->setFocus();
}

void frmSpecifyDirectory::cmdAccept_Click()
{
    blnAccept = true;
    hide();
}

void frmSpecifyDirectory::cmdCancel_Click()
{
    blnAccept = false;
    hide();
}

void frmSpecifyDirectory::reject()
{
    cmdCancel_Click();
}
