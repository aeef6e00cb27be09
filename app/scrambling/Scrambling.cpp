#include "scrambling/Scrambling.h"

#include "scrambling/ScrambledTexts.h"

#include <QRandomGenerator>

namespace {

// ScrambleBlock puts the character of position BlockOrder[i] at position i;
// no character stays where it was.
constexpr int BlockOrder[5] = {3, 0, 4, 1, 2};
constexpr int InverseBlockOrder[5] = {1, 3, 4, 0, 2};

QString Permute(QStringView block, const int (&order)[5])
{
    QString result;
    result.reserve(5);
    for (int from : order) {
        if (from < block.size())
            result += block.at(from);
    }
    return result;
}

// Only the blank itself is trimmed: a length character or a substitute in
// the upper half of the 8-bit range must survive, whatever it looks like.
QString TrimSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString ScrambleBlock(QStringView block)
{
    return Permute(block, BlockOrder);
}

QString UnscrambleBlock(QStringView block)
{
    return Permute(block, InverseBlockOrder);
}

QString Unscramble(const QString &scrambled)
{
    QString text = TrimSpaces(scrambled);
    if (text.isEmpty())
        return QString();

    const qsizetype length = text.at(0).unicode() - ScrambleOffset;
    text.replace(QuoteSubstitute, u'"');
    text.replace(SpaceSubstitute, u' ');
    text.remove(0, 1);

    // Whole blocks, rounded to the nearest: a damaged text that lost a few
    // characters still yields its last block, as far as it goes.
    const qsizetype blocks = (text.size() + 2) / 5;
    QString plain;
    plain.reserve(blocks * 5);
    const QStringView body(text);
    for (qsizetype b = 0; b < blocks; ++b)
        plain += UnscrambleBlock(body.mid(b * 5, qMin<qsizetype>(5, body.size() - b * 5)));

    if (length <= 0)
        return QString();
    plain.truncate(length);
    return plain;
}

ScrambleOutcome Scramble(const QString &text, const LineBreakQuestion &askLineBreaks,
                         std::optional<quint32> seed)
{
    ScrambleOutcome outcome;
    QString plain = TrimSpaces(text);
    if (plain.isEmpty())
        return outcome;

    const QString lineBreak = QStringLiteral("\r\n");
    if (plain.contains(lineBreak)) {
        const LineBreakAnswer answer = askLineBreaks ? askLineBreaks() : LineBreakAnswer::Keep;
        if (answer == LineBreakAnswer::Cancel)
            return outcome;
        if (answer == LineBreakAnswer::Replace) {
            plain = TrimSpaces(plain.replace(lineBreak, QStringLiteral(" ")));
            outcome.lineBreaksReplaced = true;
        }
    }

    outcome.plain = plain;
    outcome.plainLength = plain.size();
    if (plain.size() > MaxScrambleLength) {
        outcome.text = Unscramble(strScrambledTooLongNotice);
        return outcome;
    }

    QRandomGenerator random(seed ? *seed : QRandomGenerator::system()->generate());
    QString filled = plain;
    while (filled.size() % 5 != 0)
        filled += QChar(u'a' + random.bounded(26));

    QString body;
    body.reserve(filled.size());
    const QStringView blocks(filled);
    for (qsizetype b = 0; b < blocks.size(); b += 5)
        body += ScrambleBlock(blocks.mid(b, 5));
    body.replace(u' ', SpaceSubstitute);
    body.replace(u'"', QuoteSubstitute);

    outcome.text = QChar(char16_t(plain.size() + ScrambleOffset)) + body;
    outcome.scrambledLength = outcome.text.size();
    return outcome;
}
