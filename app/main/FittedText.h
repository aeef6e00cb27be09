// Puts a name into a label of fixed width: a name the label cannot show
// whole loses its middle to an ellipsis, so that its start and its end (the
// file name) stay readable and nothing runs past the window's edge.
#pragma once

#include <QString>

class QLabel;

void SetFittedText(QLabel *label, const QString &text);
