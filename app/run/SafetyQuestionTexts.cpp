/*
 * Puts together fixed English wording and returns it as plain strings. It keeps no state and shows
 * nothing itself, so the host decides how and when to ask.
 */
#include "run/SafetyQuestionTexts.h"

QString AntiVirusQuestionText()
{
    return QStringLiteral("Is Norton AntiVirus Auto-Protect, or some other antivirus "
                          "software, currently active on this PC?");
}

QString PurgeWarningAdviceText(const QString &filePath)
{
    // The path goes in exactly as passed, without quotes; an empty line sets the closing advice
    // apart.
    return QStringLiteral("The file ") + filePath + QStringLiteral(" will now be purged.  ")
        + QStringLiteral("If Norton AntiVirus Auto-Protect (or a similar ")
        + QStringLiteral("utility) is active then it may produce a warning message (each time the file ")
        + QStringLiteral(" is to be overwritten).  ")
        + QStringLiteral("If so, do not stop the operation but rather allow it to continue.")
        + QStringLiteral("\r\n\r\n")
        + QStringLiteral("It is better to disable your antivirus software ")
        + QStringLiteral("either before running Quillon or during a run (like now).");
}
