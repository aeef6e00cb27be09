#include "CommandButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <utility>

CommandButton::CommandButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
    setMouseTracking(true);
    setAutoDefault(false);
    // The mouse handlers below never let QAbstractButton see a click, so
    // clicked comes only from Space, the mnemonic and the accessible press
    // action (animateClick): all of them mean the command itself.
    connect(this, &QAbstractButton::clicked, this, [this] { emit released(Qt::LeftButton); });
    connect(this, &QAbstractButton::toggled, this, [this] {
        if (!m_settingState)
            emit released(Qt::LeftButton);
    });
}

void CommandButton::SetState(bool on)
{
    m_settingState = true;
    setChecked(on);
    m_settingState = false;
}

void CommandButton::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button();
    setDown(true);
    event->accept();
}

void CommandButton::mouseReleaseEvent(QMouseEvent *event)
{
    const Qt::MouseButton pressed = std::exchange(m_pressed, Qt::NoButton);
    setDown(false);
    event->accept();
    if (pressed == Qt::NoButton || pressed != event->button() || !rect().contains(event->position().toPoint()))
        return;
    emit released(pressed);
}

void CommandButton::mouseMoveEvent(QMouseEvent *event)
{
    if (!takesFocusOnHover || takesFocusOnHover())
        setFocus(Qt::MouseFocusReason);
    if (m_pressed != Qt::NoButton)
        setDown(rect().contains(event->position().toPoint()));
    event->accept();
}

void CommandButton::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat()
        && event->modifiers() == Qt::NoModifier) {
        // A command button is never a default button, so QPushButton would
        // leave Enter to the window; here it runs the focused command.
        event->accept();
        click();
        return;
    }
    if (key == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        event->accept();
        emit released(Qt::RightButton);
        return;
    }
    // Space: pressed here, run on its release (QAbstractButton).
    QPushButton::keyPressEvent(event);
}

PanelButton::PanelButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
    setMouseTracking(true);
    setAutoDefault(false);
}

void PanelButton::mouseMoveEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    QPushButton::mouseMoveEvent(event);
}
