// Texts of the type-of-purge choice: the captions and descriptions of the
// three purge types, the question asked on Accept and the line that the main
// window shows in lblTypeOfPurge. Pure text work, shared by frmTypeOfPurge,
// frmMain and their tests.
#pragma once

#include <QString>

inline constexpr int kNumPurgeTypes = 3;

QString PurgeTypeCaption(int purgeType);      // "1. Random bytes", ...
QString PurgeTypeDescription(int purgeType);  // what the passes of a type write
QString DodText();                            // the text of lblDOD

// Overwrites of one pass: 1, 4 or 6 for purge types 0, 1 and 2.
int OverwritesPerPass(int purgeType);

// The question of Accept, for the overwrite count of the choice.
QString PurgeTypeQuestion(int overwrites);

// "Alternate bit patterns plus random bytes, 3 times (= 18 overwrites)":
// the option caption from its fourth character on, the passes in words or
// digits, and the overwrite count with the noun, plural when above one.
QString PurgeTypeLabelText(const QString &optionCaption, int passes, int overwrites,
                           const QString &noun);
