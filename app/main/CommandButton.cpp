#include "CommandButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <utility>

CommandButton::CommandButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
    setMouseTracking(true);
    setAutoDefault(false);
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
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select) {
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void CommandButton::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) {
        event->accept();
        return;
    }
    QPushButton::keyReleaseEvent(event);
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
