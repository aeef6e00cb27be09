// The folder dialog "Specify folder": a drive list of the mounted volumes
// (by mount point) above a tree of the chosen volume's folders. A
// double-click (or Enter) opens a folder; Accept takes the folder that is
// open, which the label under the tree names, so that a folder merely
// clicked is never taken by mistake. Created once by the main window, which
// sets the starting place before each showing and reads blnAccept and
// DirPath() afterwards.
#pragma once

#include <QDialog>
#include <QString>

class FolderTreeModel;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeView;

class frmSpecifyDirectory : public QDialog {
    Q_OBJECT

public:
    explicit frmSpecifyDirectory(QWidget *parent = nullptr);

    bool blnAccept = false;

    // Offers the volumes, selects drive (the mount point of the volume to
    // show) and opens folder in it. 0 when done; otherwise the errno that
    // reading folder gave, and nothing has changed.
    int SetStartPlace(const QString &drive, const QString &folder);

    // The folder that is open, as the tree reached it (a link stays a link).
    QString DirPath() const { return m_dirPath; }

    // What a double-click on the folder's row does.
    void OpenFolder(const QString &path);

    FolderTreeModel *Model() const { return m_model; }

    QComboBox *Drive = nullptr;
    QTreeView *Dir = nullptr;
    QLabel *lblDirPath = nullptr;
    QPushButton *cmdAccept = nullptr;
    QPushButton *cmdCancel = nullptr;

public slots:
    void reject() override;  // Escape and the frame's close button cancel

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillDriveList(const QString &drive);
    void ShowVolume(const QString &drive);
    void Drive_Activated(int index);
    void Dir_DoubleClicked(const QModelIndex &index);
    void ScrollToOpenFolder();
    void Folders_Loaded(const QString &path);
    void cmdAccept_Click();
    void cmdCancel_Click();

    FolderTreeModel *m_model = nullptr;
    QString m_dirPath;
    QString m_drive;
};
