// A button of the main window's command column. It acts only when a mouse
// button pressed on it is released over it, and tells which button that was
// (the right one asks for help instead of running the command); a keyboard
// click does nothing. Moving the mouse over it takes the keyboard focus,
// unless takesFocusOnHover says no.
#pragma once

#include <QPushButton>
#include <functional>

class CommandButton : public QPushButton {
    Q_OBJECT

public:
    explicit CommandButton(const QString &caption, QWidget *parent = nullptr);

    // Asked at each mouse movement; by default the button always takes the
    // focus ("Report window" does not while its window is shown).
    std::function<bool()> takesFocusOnHover;

signals:
    void released(Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    Qt::MouseButton m_pressed = Qt::NoButton;
};

// Setup panel buttons act on an ordinary click but share the focus rule.
class PanelButton : public QPushButton {
    Q_OBJECT

public:
    explicit PanelButton(const QString &caption, QWidget *parent = nullptr);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
};
