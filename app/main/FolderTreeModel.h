// The folder tree of the folder dialog: the folders (only) of one mounted
// volume, with the folder the volume is mounted on as its one top item,
// read through QFileSystemModel as the user opens them. A link to a folder
// is shown as a link, with the place it leads to, so that nobody takes it
// for a folder of its own.
#pragma once

#include <QSortFilterProxyModel>

class QFileSystemModel;

class FolderTreeModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit FolderTreeModel(QObject *parent = nullptr);

    // Shows the volume mounted at mountPoint ("/", "/home", ...).
    void SetVolume(const QString &mountPoint);
    QString Volume() const { return m_volume; }

    // The index a view should take as its root: the parent of the mount
    // point, under which the mount point is the only row.
    QModelIndex RootIndex() const;

    QModelIndex IndexOf(const QString &path) const;
    QString PathOf(const QModelIndex &index) const;
    bool IsLink(const QModelIndex &index) const;

    // The selected folder is drawn in bold as well, so that it still stands
    // out when the tree has lost the focus and its highlight has faded.
    void SetOpenFolder(const QString &path);

    QFileSystemModel *Folders() const { return m_folders; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex &sourceParent) const override;

private:
    QFileSystemModel *m_folders = nullptr;
    QString m_volume;
    QString m_openFolder;
};
