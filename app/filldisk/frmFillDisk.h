// "Fill disk": the window shown while the dummy file is written. The write
// runs on a worker thread; this window keeps painting its label, a progress
// bar and the time left, both told by the volume's free space (what the
// volume has taken, not what was written to it), and blocks every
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
    // hides the window again. freeBytes is the free space the user
    // confirmed; the window measures from it only when drive's free space
    // cannot be read again.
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
    void ReadFreeSpace(const QString &drive, const FillDiskSystem &system);
    void ShowProgress(qint64 elapsedMs, bool flushing, bool done);

    bool writing_ = false;
    qint64 freeAtStart_ = 0;
    qint64 freeNow_ = 0;
};
