/*
 * Works from its four arguments alone and keeps nothing between calls, so any tick can ask for the
 * line.
 */
#include "run/FileProgressText.h"

#include "util/DurationText.h"

#include <algorithm>

QString FileProgressText(qint64 done, qint64 total, int overwrites, qint64 elapsedMs)
{
    if (total <= 0)
        return QString();
    // The return above leaves total at least 1, so clamp's bounds are in order.
    done = std::clamp<qint64>(done, 0, total);
    overwrites = std::max(overwrites, 1);
    // Every overwrite writes the same length, so the bytes tell which one
    // is under way.
    const int current = int(std::min<qint64>(done * overwrites / total + 1, overwrites));
    const int percent = int(done * 100 / total);
    QString text = QStringLiteral("overwrite %1 of %2, %3%").arg(current).arg(overwrites).arg(percent);
    if (done > 0 && elapsedMs >= 1000 && done < total) {
        // Assumes the average speed so far holds; double, because milliseconds times bytes could
        // overflow qint64.
        const qint64 leftMs = qint64(double(elapsedMs) * double(total - done) / double(done));
        text += QStringLiteral(", about ") + DurationText((leftMs + 999) / 1000, false) + QStringLiteral(" left");
    }
    return text;
}
