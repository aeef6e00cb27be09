// Where windows open. Each window opens where the program's layout puts it
// (beside the command column, a little below the main window's top, ...)
// as long as that place lies on the screen. On a small screen or at a large
// scale factor such a place can put the lower part of a dialog, with its
// buttons, past the screen's edge; the window is then moved, as little as
// needed, into the available area of its screen (what panels and docks
// leave free). Every place that positions a window goes through here.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;

// Puts the top-left corner of the window's frame at frameTopLeft, then
// keeps the window on the screen (KeepOnScreen).
void PlaceWindow(QWidget *window, const QPoint &frameTopLeft);

// Moves the window inside the available area now and whenever it is shown
// or resized, for windows that keep the place they had or that the window
// system gave them. A window larger than the area is shrunk to it where its
// minimum size allows; what remains too large keeps its top-left corner
// on the screen, so its title bar can still be grabbed.
void KeepOnScreen(QWidget *window);

// The frame moved the least distance that brings it inside area.
QRect FittedFrame(const QRect &frame, const QRect &area);

// The window's frame around its client area: its own when the window system
// has told it, else that of a shown window (frames of one desktop look
// alike); none on a desktop without frames.
QMargins FrameMarginsOf(const QWidget *window);
