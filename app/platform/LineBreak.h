// The line break of every text the program writes for people: reports,
// messages and what is saved from them. CR LF, as the reports have always
// been written; where a text goes to a terminal, its host turns it into
// the terminal's own.
#pragma once

#include <QString>

inline const QString kCrLf = QStringLiteral("\r\n");
