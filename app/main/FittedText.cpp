/*
 * Measures the text in the label's own font and shortens it only when the label has a width and
 * the text exceeds it.
 */
#include "FittedText.h"

#include <QFontMetrics>
#include <QLabel>

void SetFittedText(QLabel *label, const QString &text)
{
    const QFontMetrics metrics = label->fontMetrics();
    const int room = label->contentsRect().width();
    if (room <= 0 || metrics.horizontalAdvance(text) <= room)
        label->setText(text);
    else
        label->setText(metrics.elidedText(text, Qt::ElideMiddle, room));
}
