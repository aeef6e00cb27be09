// The font of the text boxes whose columns must line up (the help text, the
// scrambled strings). Which font the system calls fixed differs by machine,
// and not every font that is fixed in fact says so (Noto Sans Mono reports
// no fixed pitch) while a "monospace" alias may lead to a proportional font
// on a machine without one. So the font is chosen by what the user would
// see: every character one width, measured.
#pragma once

#include <QFont>

QFont FixedWidthFont();

// Whether 'i', 'W' and '.' take the same width in font.
bool HasEqualAdvances(const QFont &font);
