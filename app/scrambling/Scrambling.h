// The scrambled form in which the program stores a few fixed texts, and the
// operations that make and read it. The program itself only unscrambles
// (ScrambledTexts.h holds the stored texts); the scrambler window uses
// Scramble to prepare new ones.
//
// A scrambled text is one length character (the plain length plus
// ScrambleOffset) followed by the plain text, filled up with random
// lower-case letters to whole blocks of five, each block permuted, and its
// spaces and double quotes replaced by two substitutes from the upper half of
// the 8-bit range. Texts are 8-bit: a QString here holds Latin-1 code points
// (U+0000 to U+00FF), so the substitutes survive copying and source files.
#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <functional>
#include <optional>

// Lengths 1 to 220 give the length characters 33 ('!') to 252: never the
// blank that trimming removes, and the two substitutes lie above the range.
// Any 220 consecutive 8-bit codes cross the controls 127 to 159 and the
// no-break space 160, so stored texts are written as escapes in the source.
inline constexpr int ScrambleOffset = 32;
inline constexpr int MaxScrambleLength = 220;
inline constexpr QChar SpaceSubstitute{u'\u00FE'};
inline constexpr QChar QuoteSubstitute{u'\u00FF'};

// The readable text of a scrambled text. Surrounding spaces are ignored; a
// damaged text gives what its blocks give, cut to the length its first
// character states, and an empty or blank text gives an empty text.
QString Unscramble(const QString &scrambled);

// The fixed permutation of a block of five characters and its inverse. A
// shorter block (only in damaged input) yields the characters of the
// positions that exist.
QString ScrambleBlock(QStringView block);
QString UnscrambleBlock(QStringView block);

// The answer to "replace the line breaks (CR LF) by spaces?".
enum class LineBreakAnswer { Replace, Keep, Cancel };
using LineBreakQuestion = std::function<LineBreakAnswer()>;

struct ScrambleOutcome {
    QString text;                 // the scrambled text, the over-long notice, or empty
    QString plain;                // the text that was scrambled (trimmed, line breaks replaced on request)
    bool lineBreaksReplaced = false;  // plain differs from the input by its line breaks
    qsizetype plainLength = -1;       // length of plain; -1 when the text was blank or the question cancelled
    qsizetype scrambledLength = -1;   // length of the scrambled text; -1 when nothing was scrambled
};

// Scrambles text (1 to 220 characters once its surrounding spaces are gone).
// A text holding CR LF asks askLineBreaks first (no question: the line breaks
// are kept); a longer text gives the over-long notice instead. The filler
// letters come from a generator seeded with seed, or from the system's random
// source when none is given.
ScrambleOutcome Scramble(const QString &text, const LineBreakQuestion &askLineBreaks = {},
                         std::optional<quint32> seed = std::nullopt);
