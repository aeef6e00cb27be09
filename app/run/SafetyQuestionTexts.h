// The texts of the two safety questions asked before a file is first
// overwritten: whether antivirus software is active, and the advice shown
// when it is. The report window's dialogs and the terminal ask the same
// questions, so the texts live with the run rather than with either host.
#pragma once

#include <QString>

QString AntiVirusQuestionText();
// filePath as the host shows it (the caller escapes what needs escaping).
QString PurgeWarningAdviceText(const QString &filePath);
