// A button of the main window's command column. The mouse acts only when a
// button pressed on it is released over it, and tells which button that was
// (the right one asks for help instead of running the command). The
// keyboard and assistive technology run it too: Space or Enter on the
// focused command, its mnemonic (Alt and the underlined letter) and the
// accessible press action count as the left button; F1 asks for its help.
// Moving the mouse over it takes the keyboard focus, unless
// takesFocusOnHover says no.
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

    // A toggle command (setCheckable) shows its state through this; the
    // accessible toggle action, which flips the state directly, runs the
    // command instead, and the command then sets the state it has.
    void SetState(bool on);

signals:
    // The mouse button released over the command; Qt::LeftButton for the
    // keyboard, the mnemonic and the press action, Qt::RightButton for F1.
    void released(Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // A toggle command's state is set by its action, never by the click.
    void nextCheckState() override {}

private:
    Qt::MouseButton m_pressed = Qt::NoButton;
    bool m_settingState = false;
};

// Setup panel buttons act on an ordinary click but share the focus rule.
class PanelButton : public QPushButton {
    Q_OBJECT

public:
    explicit PanelButton(const QString &caption, QWidget *parent = nullptr);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
};
