/*
 * Picks a font by measuring it: the system's fixed font if its characters have equal widths, else
 * the first listed family that passes the same test.
 */
#include "ui/FixedFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

bool HasEqualAdvances(const QFont &font)
{
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(QLatin1Char('i'));
    return width > 0 && metrics.horizontalAdvance(QLatin1Char('W')) == width
        && metrics.horizontalAdvance(QLatin1Char('.')) == width;
}

QFont FixedWidthFont()
{
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (HasEqualAdvances(system))
        return system;
    // Families found on most Linux desktops, then whatever fontconfig gives
    // for a typewriter face.
    for (const char *family : {"DejaVu Sans Mono", "Noto Sans Mono", "Noto Mono", "Liberation Mono",
                               "Nimbus Mono PS", "FreeMono", "Courier New", "Monospace"}) {
        QFont candidate(QString::fromLatin1(family));
        // pointSizeF is -1 for a font sized in pixels; 10 points are used then.
        candidate.setPointSizeF(system.pointSizeF() > 0 ? system.pointSizeF() : 10);
        candidate.setStyleHint(QFont::TypeWriter);
        candidate.setFixedPitch(true);
        if (HasEqualAdvances(candidate))
            return candidate;
    }
    // Nothing passed the measurement, so the columns may not line up with this font.
    return system;
}
