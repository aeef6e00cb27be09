/*
 * Decides from the environment and the arguments whether starting a window is hopeless, and words
 * the message for that case.
 */
#include "platform/DisplayPresence.h"

bool NoDisplayFound(const QByteArray &qpaPlatform, const QByteArray &display, const QByteArray &waylandDisplay,
                     const QStringList &arguments)
{
    if (!qpaPlatform.isEmpty() || !display.isEmpty() || !waylandDisplay.isEmpty())
        return false;
    // Only the presence of the option counts, with its value attached by "=" or in the next
    // argument; Qt judges the value itself.
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform")
            || argument.startsWith(QLatin1String("-platform=")) || argument.startsWith(QLatin1String("--platform=")))
            return false;
    }
    return true;
}

bool NoDisplayFound(const QStringList &arguments)
{
    // An unset variable and an empty one both read as empty here, so DISPLAY="" counts as no
    // display.
    return NoDisplayFound(qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"), arguments);
}

QString NoDisplayMessage(const QString &program)
{
    return program
        + QStringLiteral(": no display was found (neither DISPLAY nor WAYLAND_DISPLAY is set), "
                         "so the window cannot open.\n")
        + QStringLiteral("quillon --list and quillon --purge work without a display; "
                         "quillon --help tells how.\n");
}
