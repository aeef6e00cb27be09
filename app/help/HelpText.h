// The help text: sixteen numbered sections, each a heading, an underline of
// "-" as long as the heading and its paragraphs, then a closing title. The
// text is built once, with CR LF line breaks, and where each section starts
// and how much of it is selected when the help opens there follow from the
// text itself, so that prose can change without a table of numbers going
// stale.
#pragma once

#include <QString>
#include <QStringList>

inline constexpr int kNumHelpSections = 16;

// The heading of section 1..16, spelled as its line in the text: one space
// after the full stop for 1 to 9, two from 10 on.
QString HelpHeading(int section);

// The paragraphs of section 1..16, in order.
QStringList HelpParagraphs(int section);

// Sentences about the user's own storage (what overwriting reaches on each
// volume), added as paragraphs right after the paragraph on what overwriting
// cannot reach in the sections on purging (8) and on filling a disk (10).
// Empty until the program can assess its volumes.
QStringList StorageNoteParagraphs(int section);

inline constexpr auto kHelpClosingTitle = "Quillon software and documentation";
inline constexpr auto kHelpCaption = "Help for Quillon";

// The whole text, CR LF line breaks throughout.
QString BuildHelpText();

// Where the help opens at a section: the first occurrence of its heading,
// and how many characters from there are selected (0: the caret stands
// before the heading). Sections 1, 11, 12 and 14 have no command of their
// own and select nothing; every other section selects its heading and its
// text up to its last word, never into the next heading. start is -1 when
// the heading is not in text.
struct HelpSelection {
    qsizetype start = -1;
    qsizetype length = 0;
};
HelpSelection HelpSelectionOf(const QString &text, int section);
