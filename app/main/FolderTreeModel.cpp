/*
 * Narrows a QFileSystemModel to one volume by filtering its rows, and changes how the remaining
 * folders are named and drawn. SetVolume stores the mount point and filters again; the row filter
 * then accepts that folder, what lies below it and the folders leading to it. IndexOf and PathOf
 * translate between paths and this model's indexes through the source model. SetOpenFolder records
 * the path that data compares with to choose the bold font.
 */
#include "main/FolderTreeModel.h"

#include <QApplication>
#include "platform/NameBytes.h"

#include <QFileInfo>
#include <QIcon>
#include <QStyle>
#include <QFont>
#include <QFileSystemModel>

namespace {

bool IsBelow(const QString &path, const QString &folder)
{
    // Adding a slash to "/" would give "//", which an ordinary absolute path does not start with,
    // so the root is handled apart.
    if (folder == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/')) && path != folder;
    // The added slash keeps /home2 from counting as a folder below /home.
    return path.startsWith(folder + QLatin1Char('/'));
}

}  // namespace

FolderTreeModel::FolderTreeModel(QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_folders(new QFileSystemModel(this))
{
    // Hidden folders are folders a purge walks like any other.
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    m_folders->setReadOnly(true);
    setSourceModel(m_folders);
    // A row shows only when its parents are accepted too, which is why filterAcceptsRow also lets
    // the folders above the volume through.
    setRecursiveFilteringEnabled(false);
}

void FolderTreeModel::SetVolume(const QString &mountPoint)
{
    m_volume = mountPoint.isEmpty() ? QStringLiteral("/") : mountPoint;
    // "/home/" becomes "/home", the form filePath gives and the comparisons with m_volume rely on;
    // "/" stays whole.
    if (m_volume.size() > 1 && m_volume.endsWith(QLatin1Char('/')))
        m_volume.chop(1);
    m_folders->setRootPath(m_volume);
    invalidateFilter();
}

QModelIndex FolderTreeModel::RootIndex() const
{
    return IndexOf(m_volume).parent();
}

QModelIndex FolderTreeModel::IndexOf(const QString &path) const
{
    return mapFromSource(m_folders->index(path));
}

QString FolderTreeModel::PathOf(const QModelIndex &index) const
{
    return m_folders->filePath(mapToSource(index));
}

bool FolderTreeModel::IsLink(const QModelIndex &index) const
{
    return m_folders->fileInfo(mapToSource(index)).isSymLink();
}

void FolderTreeModel::SetOpenFolder(const QString &path)
{
    const QModelIndex before = IndexOf(m_openFolder);
    m_openFolder = path;
    const QModelIndex after = IndexOf(m_openFolder);
    // The old folder has to lose its bold font and the new one gain it. An index is invalid for an
    // empty path or a folder outside the volume, and is then passed over.
    for (const QModelIndex &index : {before, after}) {
        if (index.isValid())
            emit dataChanged(index, index, {Qt::FontRole});
    }
}

QVariant FolderTreeModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::FontRole && !m_openFolder.isEmpty() && PathOf(index) == m_openFolder) {
        QFont font = QSortFilterProxyModel::data(index, role).value<QFont>();
        font.setBold(true);
        return font;
    }
    if (role == Qt::DecorationRole) {
        // Without an icon theme the file system model gives no icon at all.
        const QVariant icon = QSortFilterProxyModel::data(index, role);
        if (!icon.value<QIcon>().isNull())
            return icon;
        const bool link = m_folders->fileInfo(mapToSource(index)).isSymLink();
        return QApplication::style()->standardIcon(link ? QStyle::SP_DirLinkIcon : QStyle::SP_DirIcon);
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QSortFilterProxyModel::data(index, role);
    const QFileInfo info = m_folders->fileInfo(mapToSource(index));
    const QString path = info.filePath();
    // The mount point shows its whole path, since the file name of "/" is empty.
    QString text = path == m_volume ? path : info.fileName();
    if (info.isSymLink())
        text += QStringLiteral("  \u2192 ") + info.symLinkTarget();
    else if (role == Qt::ToolTipRole)
        text = path;
    // A folder's name must not hide a character or pass for another name.
    return ShownText(text);
}

bool FolderTreeModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_volume.isEmpty())
        return true;
    // With the volume /mnt/usb, the rows /, /mnt, /mnt/usb and /mnt/usb/a are accepted, and /home
    // is not.
    const QString path = m_folders->filePath(m_folders->index(sourceRow, 0, sourceParent));
    // The volume's folders, and the folders above it that lead there.
    return path == m_volume || IsBelow(path, m_volume) || IsBelow(m_volume, path);
}

bool FolderTreeModel::filterAcceptsColumn(int sourceColumn, const QModelIndex &) const
{
    return sourceColumn == 0;
}
