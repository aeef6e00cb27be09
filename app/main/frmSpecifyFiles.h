// The files dialog "Specify files": which files of the chosen folder a run
// takes, as one of four choices (one file from the list, all files, all
// files with an extension, or a file specification). Created once by the
// main window, which sets the public fields and the folder before each
// showing and reads blnAccept and ChosenFilespec() afterwards. Names keep
// their case: on Linux "a.txt" and "A.TXT" are two files. The list reads the
// folder as the walks do, as bytes, so a name that is not UTF-8 is listed
// (shown escaped, "caf\xE9.txt") and picked as exactly that file.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QDialog>
#include <QString>

class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class frmSpecifyFiles : public QDialog {
    Q_OBJECT

public:
    explicit frmSpecifyFiles(QWidget *parent = nullptr);

    bool blnBold = false;      // option captions in bold
    bool blnAccept = false;    // accepted with a usable choice
    qint64 intNumFiles = 0;    // 0 disables the single-file choice
    QString strOperation;      // the verb of the captions: "purge"

    void SetColours(const QColor &back, const QColor &fore);
    // The folder whose files the list shows.
    void SetFolder(const QString &folder);
    // The regular files of the folder in the byte order of their names;
    // links, FIFOs, sockets and devices are left out, since no run would
    // purge them. Each item shows the name escaped and keeps its NameText.
    void RefreshFileList();

    void ApplyOptionColours();
    void SetOptionCaptions();

    // The file specification of the accepted choice.
    QString ChosenFilespec() const;

    QRadioButton *optSingleFile = nullptr;
    QListWidget *File = nullptr;
    QRadioButton *optAllFiles = nullptr;
    QRadioButton *optExtension = nullptr;
    QLineEdit *txbExtension = nullptr;
    QRadioButton *optMultipleFiles = nullptr;
    QLineEdit *txbFilespec = nullptr;
    QPushButton *cmdAccept = nullptr;
    QPushButton *cmdCancel = nullptr;

public slots:
    void reject() override;  // Escape and the frame's close button cancel

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OptionSelected();
    void cmdAccept_Click();
    void cmdCancel_Click();

    QString SelectedName() const;

    QString m_folder;
    QList<QByteArray> m_names;  // the files of the last reading
    QColor m_back;
    QColor m_fore;
};
