/*
 * Cuts from a report the lines that no expected text can foretell.
 */
#include "run/testing/ReportLines.h"

#include <QRegularExpression>

QString WithoutClosingLine(const QString &report, const QString &lineBreak)
{
    // The break is escaped and must end the report: "Total\r\n1 May, 12:34\r\n" comes back as
    // "Total\r\n".
    const QRegularExpression closing(QStringLiteral("[^\\r\\n]+, \\d\\d:\\d\\d") + QRegularExpression::escape(lineBreak)
                                     + QStringLiteral("$"));
    const QRegularExpressionMatch match = closing.match(report);
    return match.hasMatch() ? report.left(match.capturedStart()) : QStringLiteral("no closing line: ") + report;
}

QStringList WithoutThisMachinesLines(QStringList lines)
{
    lines.removeIf([](const QString &line) { return line.startsWith(QLatin1String("Note on ")); });
    // Going backwards, a removal shifts only lines already seen: "Trim of a", "Trim of b", "",
    // "End" leaves "End".
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (lines[i].startsWith(QLatin1String("Trim of "))) {
            const bool blankAfter = i + 1 < lines.size() && lines[i + 1].isEmpty()
                && (i + 2 >= lines.size() || !lines[i + 2].startsWith(QLatin1String("Trim of ")));
            lines.remove(i, blankAfter ? 2 : 1);
        }
    }
    return lines;
}
