// Whether a window can open at all. Without a display (a session over SSH,
// a service) Qt's window-system plugins cannot start and Qt aborts with a
// hint to reinstall the program; the programs ask first and tell the user
// what happened and what works without a display.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// True when Qt would look for X11 or Wayland and neither DISPLAY nor
// WAYLAND_DISPLAY names a display. A platform chosen by QT_QPA_PLATFORM or
// a -platform argument (offscreen, vnc, eglfs) is the user's choice, left to
// Qt. The variables are passed in, as read from the environment.
bool NoDisplayFound(const QByteArray &qpaPlatform, const QByteArray &display, const QByteArray &waylandDisplay,
                     const QStringList &arguments);
bool NoDisplayFound(const QStringList &arguments);

// The lines a program prints before it exits with status 2.
QString NoDisplayMessage(const QString &program);
