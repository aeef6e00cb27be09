// Every text that the program stores scrambled, each made by Scramble and
// read with Unscramble when it is used, e.g.
//     setWindowTitle(Unscramble(strScrambledProductName) + ...);
// To change a wording, scramble the new text in the scrambler window, paste
// it here as escapes, and update the wording in ScrambledTexts_test.cpp.
#pragma once

#include <QLatin1StringView>

extern const QLatin1StringView strScrambledProductName;       // window title
extern const QLatin1StringView strScrambledNotSpecified;      // target rows with no folder or files
extern const QLatin1StringView strScrambledFillDiskReference; // folder label naming no folder (Fill disk)
extern const QLatin1StringView strScrambledOverwriteNoun;     // "(= 18 ...s)" of the type-of-purge label
extern const QLatin1StringView strScrambledProgressWord;      // report line while a file is purged
extern const QLatin1StringView strScrambledAntiVirusCancelTitle;
extern const QLatin1StringView strScrambledAntiVirusCancelNotice;
extern const QLatin1StringView strScrambledScramblerCaption;
extern const QLatin1StringView strScrambledLineBreakQuestion;
extern const QLatin1StringView strScrambledTooLongNotice;
extern const QLatin1StringView strScrambledCheckMessage;
extern const QLatin1StringView strScrambledCheckTitle;
