// The folder dialog "Specify folder": a drive list of the mounted volumes
// (by mount point), a field that names the chosen folder, where a path can
// also be typed or pasted, and a tree of the chosen volume's folders. The
// folder the user sees selected is the folder Accept takes: a click selects
// a row (drawn highlighted and bold, and named in the field), Accept or Enter
// take it. In a shredder the target must never be some other folder than
// the one that looks chosen. Created once by the main window, which sets the
// starting place before each showing and reads blnAccept and DirPath()
// afterwards.
#pragma once

#include <QDialog>
#include <QString>

class FolderTreeModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

class frmSpecifyDirectory : public QDialog {
    Q_OBJECT

public:
    explicit frmSpecifyDirectory(QWidget *parent = nullptr);

    bool blnAccept = false;

    // Offers the volumes, selects drive (the mount point of the volume to
    // show) and selects folder in it. 0 when done; otherwise the errno that
    // reading folder gave, and nothing has changed.
    int SetStartPlace(const QString &drive, const QString &folder);

    // The selected folder, as the tree reached it (a link stays a link).
    QString DirPath() const { return m_dirPath; }

    // Selects the folder at path, on its own volume, and brings it into view.
    void OpenFolder(const QString &path);

    FolderTreeModel *Model() const { return m_model; }

    QComboBox *Drive = nullptr;
    QLabel *lblDirPath = nullptr;
    QLineEdit *txbDirPath = nullptr;
    QTreeView *Dir = nullptr;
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
    void Dir_CurrentChanged(const QModelIndex &current);
    // The folder typed in txbDirPath, selected; false after a message when
    // it names no folder that can be read.
    bool GoToTypedFolder();
    void KeepSelectedInView();
    void cmdAccept_Click();
    void cmdCancel_Click();

    FolderTreeModel *m_model = nullptr;
    QString m_dirPath;
    QString m_drive;
    // The tree reads folders in the background and sorts the rows that
    // arrive, which moves the selected row; the view follows it until the
    // user takes over the scrolling.
    bool m_following = false;
};
