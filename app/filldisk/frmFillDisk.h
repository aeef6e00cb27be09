// "Fill disk": the window shown while the dummy file is written. The write
// runs on a worker thread; this window keeps painting its label, a progress
// bar (bytes written of the free space) and the time left, and blocks every
// other window of the program until the write has ended. It has no Stop:
// the user was told the fill cannot be interrupted, and closing the window
// does nothing while it writes.
#pragma once

#include "filldisk/FillDiskSystem.h"

#include <QDialog>

class QLabel;
class QProgressBar;

class frmFillDisk : public QDialog {
    Q_OBJECT

public:
    explicit frmFillDisk(QWidget *parent = nullptr);

    // Shows the window, writes the dummy file at dummyPath with write on a
    // worker thread, tells the user of any failure but a full disk, and
    // hides the window again.
    DummyFileOutcome WriteDummyFile(const QString &dummyPath, const QString &drive, qint64 freeBytes,
                                    const FillDiskSystem &system);

    QLabel *lblLabel = nullptr;
    QProgressBar *prgFill = nullptr;
    QLabel *lblProgress = nullptr;

public slots:
    void reject() override;   // Escape: nothing to cancel

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void ShowProgress(qint64 written, qint64 freeBytes, qint64 elapsedMs, bool flushing);

    bool writing_ = false;
};
