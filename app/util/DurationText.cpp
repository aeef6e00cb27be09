#include "util/DurationText.h"

namespace {

// "1 day", "2 days" in the long form; "1d " in the short form (the trailing
// blank separates it from the next unit and is trimmed at the end).
QString Unit(qint64 count, const char *word, char letter, bool longForm)
{
    const QString number = QString::number(count);
    if (!longForm)
        return number + QLatin1Char(letter) + QLatin1Char(' ');
    return number + QLatin1Char(' ') + QLatin1String(word) + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

QString MinutesText(qint64 minutes, bool longForm)
{
    qint64 m = qMax<qint64>(minutes, 0);
    qint64 days = 0;
    qint64 hours = 0;
    QString text;

    if (m >= 1440) {
        days = m / 1440;
        m %= 1440;
        text += Unit(days, "day", 'd', longForm);
    }
    if (m >= 60) {
        if (longForm && days > 0)
            text += QStringLiteral(" and ");
        hours = m / 60;
        m %= 60;
        text += Unit(hours, "hour", 'h', longForm);
    }
    if (m > 0) {
        if (longForm && (hours > 0 || days > 0))
            text += QStringLiteral(" and ");
        text += Unit(m, "minute", 'm', longForm);
    }
    if (text.isEmpty())
        return longForm ? QStringLiteral("0 minutes") : QStringLiteral("0m");
    return longForm ? text : text.trimmed();
}

QString DurationText(qint64 seconds, bool longForm)
{
    const qint64 s = qMax<qint64>(seconds, 0);
    const qint64 minutes = s / 60;
    const qint64 rest = s % 60;

    QString secondsPart;
    if (longForm)
        secondsPart = QString::number(rest) + (rest == 1 ? QStringLiteral(" second") : QStringLiteral(" seconds"));
    else
        secondsPart = QString::number(rest) + QLatin1Char('s');

    if (minutes == 0)
        return secondsPart;
    QString text = MinutesText(minutes, longForm);
    if (rest > 0)
        text += (longForm ? QStringLiteral(" and ") : QStringLiteral(" ")) + secondsPart;
    return text;
}
