#include "filldisk/frmFillDisk.h"

#include "filldisk/FillDiskTexts.h"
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
// A rate measured over less time than this says more about the page cache
// than about the disk.
constexpr qint64 kFirstEstimateMs = 2000;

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
    ShowProgress(0, freeBytes, 0, false);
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
        ShowProgress(progress.bytesWritten.load(std::memory_order_relaxed), freeBytes, clock.elapsed(),
                     progress.flushing.load(std::memory_order_relaxed));
    });
    tick.start();
    {
        std::jthread worker([&] {
            outcome = system.writeDummyBlocks(dummyPath, &progress);
            QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
        });
        loop.exec();
        // The loop ends early only when the program quits; the write
        // cannot be cut short, so it is waited for here.
    }
    tick.stop();
    ShowProgress(outcome.bytesWritten, freeBytes, clock.elapsed(), false);

    if (outcome.error != 0)
        MsgBox(FillErrorMessage(outcome.error), QStringLiteral("Error"), MsgIcon::Warning);
    writing_ = false;
    hide();
    return outcome;
}

void frmFillDisk::ShowProgress(qint64 written, qint64 freeBytes, qint64 elapsedMs, bool flushing)
{
    // Root may write into the blocks kept back from users, past the free
    // space that was announced.
    const qint64 shown = std::clamp<qint64>(written, 0, freeBytes);
    prgFill->setValue(freeBytes > 0 ? int(double(shown) / double(freeBytes) * kBarSteps) : 0);
    qint64 secondsLeft = -1;
    if (written > 0 && elapsedMs >= kFirstEstimateMs)
        secondsLeft = qint64(double(freeBytes - shown) * double(elapsedMs) / double(written) / 1000.0 + 0.5);
    lblProgress->setText(FillProgressLine(written, freeBytes, secondsLeft, flushing));
}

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
