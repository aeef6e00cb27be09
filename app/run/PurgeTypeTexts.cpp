/*
 * Builds the wording for a choice of purge type: caption, description, question and label line.
 * Purge types count from 0 while the captions count from 1, and a value other than 0 or 1 gets the
 * texts and the count of type 2. The label takes passes and overwrites separately and does not
 * check that they agree.
 */
#include "PurgeTypeTexts.h"

QString PurgeTypeCaption(int purgeType)
{
    switch (purgeType) {
    case 0: return QStringLiteral("1. Random bytes");
    case 1: return QStringLiteral("2. Alternate bit patterns");
    default: return QStringLiteral("3. Alternate bit patterns plus random bytes");
    }
}

QString PurgeTypeDescription(int purgeType)
{
    switch (purgeType) {
    case 0:
        return QStringLiteral("Overwrite the data once with random bytes.");
    case 1:
        return QStringLiteral("Overwrite the data four times with bit patterns "
                              "10101010, 01010101, 00001010 and 11110101.");
    default:
        return QStringLiteral("Overwrite the data twice with bit patterns 10101010 and 01010101, "
                              "then with random bytes, then twice with bit patterns 00001010 and 11110101, "
                              "then again with random bytes.");
    }
}

QString DodText()
{
    // The numbers here are the captions' own: type 2 is purgeType 1, so 6 passes make 6 * 4 = 24
    // overwrites; type 3 is purgeType 2, so 3 passes make 3 * 6 = 18.
    return QStringLiteral("Both the type 2 purge (if done 6 times) and the type 3 purge "
                          "(if done 3 times) meet the U.S. DoD 5220.22-M standard for disk sanitization.");
}

int OverwritesPerPass(int purgeType)
{
    switch (purgeType) {
    case 0: return 1;
    case 1: return 4;
    // Two patterns, random bytes, two patterns, random bytes: 2 + 1 + 2 + 1. Must change together
    // with PurgeTypeDescription.
    default: return 6;
    }
}

QString PurgeTypeQuestion(int overwrites)
{
    QString q = QStringLiteral("In the type of purge specified each file ")
        + QStringLiteral("will") + QStringLiteral(" be overwritten ");
    if (overwrites == 1)
        q += QStringLiteral("once.");
    else
        q += QString::number(overwrites) + QStringLiteral(" times.");
    if (overwrites <= 30)
        q += QStringLiteral("  Is this OK?");
    else
        q += QStringLiteral("\r\nThis is a rather large number of overwrites.  "
                            "Are you sure you want to do this?");
    return q;
}

QString PurgeTypeLabelText(const QString &optionCaption, int passes, int overwrites,
                           const QString &noun)
{
    // Drops the caption's number, dot and space: "1. Random bytes" becomes "Random bytes". A
    // two-digit number would leave a leading space.
    QString text = optionCaption.mid(3) + QStringLiteral(", ");
    if (passes == 1)
        text += QStringLiteral("once");
    else if (passes == 2)
        text += QStringLiteral("twice");
    else
        text += QString::number(passes) + QStringLiteral(" times");
    text += QStringLiteral(" (= ") + QString::number(overwrites) + QLatin1Char(' ') + noun;
    if (overwrites > 1)
        text += QLatin1Char('s');
    text += QLatin1Char(')');
    return text;
}
