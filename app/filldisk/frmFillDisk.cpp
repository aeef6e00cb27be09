/*
 * Runs the fill on a worker thread while a nested event loop keeps the window alive. A timer reads
 * the volume's free space into freeNow_, and ShowProgress sets it against freeAtStart_ for the bar
 * and the line below. The worker ends the loop when it is done; the last figures are then shown,
 * an error is reported and the window hides. writing_ spans all of this, the error message
 * included, and keeps the window from being closed.
 */
#include "filldisk/frmFillDisk.h"

#include "filldisk/FillDiskTexts.h"
#include "filldisk/FillProgress.h"
#include "ui/Seams.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <thread>

namespace {

constexpr int kBarSteps = 1000;

} // namespace

frmFillDisk::frmFillDisk(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFillDisk"));
    setWindowTitle(FillDiskTitle());
    setWindowModality(Qt::ApplicationModal);

    lblLabel = new QLabel(this);
    lblLabel->setObjectName(QStringLiteral("lblLabel"));
    lblLabel->setTextFormat(Qt::PlainText);   // a path is never markup
    lblLabel->setWordWrap(true);
    prgFill = new QProgressBar(this);
    prgFill->setObjectName(QStringLiteral("prgFill"));
    prgFill->setRange(0, kBarSteps);
    prgFill->setAccessibleName(QStringLiteral("Dummy file written"));
    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProgress->setWordWrap(true);

    // Across the window's width; a long path wraps, and the window grows
    // downwards to show it whole.
    for (QWidget *w : {static_cast<QWidget *>(lblLabel), static_cast<QWidget *>(prgFill),
                       static_cast<QWidget *>(lblProgress)})
        w->setFixedWidth(TwipsToPixelsX(6600));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblLabel);
    layout->addWidget(prgFill);
    layout->addWidget(lblProgress);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

DummyFileOutcome frmFillDisk::WriteDummyFile(const QString &dummyPath, const QString &drive, qint64 freeBytes,
                                             const FillDiskSystem &system)
{
    lblLabel->setText(FillLabel(dummyPath, drive));
    // The start is read again here: the confirmation may have waited a while.
    const qint64 freeNow = system.availableSpaceOf(drive);
    // A negative figure is a failed query. 0 is a valid reading and is kept; FillProgressOf then
    // leaves the bar at 0.
    freeAtStart_ = freeNow >= 0 ? freeNow : freeBytes;
    freeNow_ = freeAtStart_;
    // Done before show(), so the window never appears with the figures of an earlier fill.
    ShowProgress(0, false, false);
    writing_ = true;
    show();
    raise();
    activateWindow();

    DummyFileProgress progress;
    DummyFileOutcome outcome;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.setInterval(100);
    connect(&tick, &QTimer::timeout, this, [&] {
        ReadFreeSpace(drive, system);
        ShowProgress(clock.elapsed(), progress.flushing.load(std::memory_order_relaxed), false);
    });
    tick.start();
    {
        // The worker writes outcome without a lock. It is read only after the closing brace, where
        // the jthread's destructor has joined the thread.
        std::jthread worker([&] {
            outcome = system.writeDummyBlocks(dummyPath, &progress);
            // Queued because the loop belongs to the window's thread; a quit posted before exec()
            // starts waits in the event queue instead of being lost.
            QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
        });
        loop.exec();
        // The loop ends early only when the program quits; the write
        // cannot be cut short, so it is waited for here.
    }
    tick.stop();
    ReadFreeSpace(drive, system);
    ShowProgress(clock.elapsed(), false, true);

    if (outcome.error != 0)
        MsgBox(FillErrorMessage(outcome.error), QStringLiteral("Error"), MsgIcon::Warning);
    writing_ = false;
    hide();
    return outcome;
}

void frmFillDisk::ReadFreeSpace(const QString &drive, const FillDiskSystem &system)
{
    // A failed query keeps the last figure: the bar never jumps back.
    const qint64 now = system.availableSpaceOf(drive);
    if (now >= 0)
        freeNow_ = now;
}

void frmFillDisk::ShowProgress(qint64 elapsedMs, bool flushing, bool done)
{
    const FillProgress progress = FillProgressOf(freeAtStart_, freeNow_, elapsedMs);
    prgFill->setValue(progress.permille * kBarSteps / 1000);
    // Once done, -1 stands for the time left, the value FillProgress uses when none can be told.
    lblProgress->setText(
        FillProgressLine(progress.taken, freeAtStart_, done ? -1 : progress.secondsLeft, flushing));
}

// Left empty on purpose: QDialog's own reject() would hide the window on Escape while the worker
// goes on writing.
void frmFillDisk::reject()
{
}

void frmFillDisk::closeEvent(QCloseEvent *event)
{
    if (writing_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}
