#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QtMath>

namespace {

QMargins MarginsBetween(const QRect &frame, const QRect &client)
{
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

bool IsFramedWindow(const QWidget *w)
{
    return w && w->isWindow() && w->isVisible() && !(w->windowFlags() & Qt::FramelessWindowHint)
        && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip;
}

QScreen *ScreenOf(const QWidget *window, const QRect &frame)
{
    if (QScreen *screen = QGuiApplication::screenAt(frame.center()))
        return screen;
    if (QScreen *screen = window->screen())
        return screen;
    return QGuiApplication::primaryScreen();
}

// Watches one window: at each showing and resizing the window is fitted
// again, since its size (a label's text set on showing, a report that
// grows) and its frame are known only then.
class ScreenKeeper : public QObject {
public:
    explicit ScreenKeeper(QWidget *window)
        : QObject(window), window_(window)
    {
        setObjectName(QStringLiteral("ScreenKeeper"));
        window->installEventFilter(this);
    }

    void Fit()
    {
        if (!window_ || fitting_)
            return;
        fitting_ = true;
        FitNow(window_);
        fitting_ = false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window_) {
            if (event->type() == QEvent::Show) {
                Fit();
                // Once the layout has settled and the window system has
                // framed the window.
                QTimer::singleShot(0, this, [this] { Fit(); });
            } else if (event->type() == QEvent::Resize && window_->isVisible()) {
                Fit();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void FitNow(QWidget *window)
    {
        // Before its first showing a window has no size of its own yet (a
        // dialog's layout sizes it as it is shown): it is fitted then.
        if (!window->isVisible())
            return;
        if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
            return;
        const QMargins margins = FrameMarginsOf(window);
        QRect frame = QRect(window->pos(), window->size()).marginsAdded(QMargins(0, 0, margins.left() + margins.right(),
                                                                                  margins.top() + margins.bottom()));
        const QScreen *screen = ScreenOf(window, frame);
        QRect area = screen->availableGeometry();
        // At a fractional scale (1.5) the window system rounds the position
        // in its own pixels; a pixel of room keeps the rounded frame inside.
        const qreal ratio = screen->devicePixelRatio();
        if (ratio != qFloor(ratio))
            area.adjust(0, 0, -1, -1);
        if (frame.width() > area.width() || frame.height() > area.height()) {
            const QSize fits = (area.size() - QSize(margins.left() + margins.right(), margins.top() + margins.bottom()))
                                   .expandedTo(window->minimumSize());
            const QSize wanted = window->size().boundedTo(fits);
            if (wanted != window->size()) {
                window->resize(wanted);
                frame.setSize(wanted + QSize(margins.left() + margins.right(), margins.top() + margins.bottom()));
            }
        }
        const QRect fitted = FittedFrame(frame, area);
        if (fitted.topLeft() != window->pos())
            window->move(fitted.topLeft());
    }

    QPointer<QWidget> window_;
    bool fitting_ = false;
};

} // namespace

QRect FittedFrame(const QRect &frame, const QRect &area)
{
    QRect fitted = frame;
    if (fitted.right() > area.right())
        fitted.moveRight(area.right());
    if (fitted.bottom() > area.bottom())
        fitted.moveBottom(area.bottom());
    // Too large either way: the top-left corner, with the title bar, stays
    // on the screen.
    if (fitted.left() < area.left())
        fitted.moveLeft(area.left());
    if (fitted.top() < area.top())
        fitted.moveTop(area.top());
    return fitted;
}

QMargins FrameMarginsOf(const QWidget *window)
{
    const QMargins own = MarginsBetween(window->frameGeometry(), window->geometry());
    // Unknown before the first showing, and again for a moment after each
    // move while the window system has not yet framed the window anew.
    if (!own.isNull())
        return own;
    const QWidget *parentWindow = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (IsFramedWindow(parentWindow))
        return MarginsBetween(parentWindow->frameGeometry(), parentWindow->geometry());
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other != window && IsFramedWindow(other)) {
            const QMargins margins = MarginsBetween(other->frameGeometry(), other->geometry());
            if (!margins.isNull())
                return margins;
        }
    }
    return own;
}

void PlaceWindow(QWidget *window, const QPoint &frameTopLeft)
{
    if (!window)
        return;
    window->move(frameTopLeft);
    KeepOnScreen(window);
}

void KeepOnScreen(QWidget *window)
{
    if (!window)
        return;
    auto *keeper = static_cast<ScreenKeeper *>(
        window->findChild<QObject *>(QStringLiteral("ScreenKeeper"), Qt::FindDirectChildrenOnly));
    if (!keeper)
        keeper = new ScreenKeeper(window);
    keeper->Fit();
}
