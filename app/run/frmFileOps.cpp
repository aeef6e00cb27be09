/*
 * Keeps, for one run, which sensitive extensions the user has allowed or refused, and tells for
 * each file whether to go on, ask first or leave it alone. The ExcludedFile forms first test for
 * the program's own files and then consult the extension table; they differ in how they reach the
 * file. SetSensitiveFileExtensions must run before them, as an unfilled table matches no
 * extension. Answers stored by the setter steer the decisions that follow.
 */
#include "run/frmFileOps.h"

#include "run/OwnProgramFiles.h"
#include "util/PathText.h"

#include <QFile>
#include <QStringList>

void frmFileOps::SetSensitiveFileExtensions()
{
    static const char *const sensitive[] = {"bat", "bin", "com", "dll", "drv", "exe",
                                            "ini", "ovl", "pif", "swp", "sys"};
    intNumSensitiveExtns = 0;
    for (const char *ext : sensitive) {
        // Counted up first, so the entries take positions 1 to 11 and position 0 stays unused; the
        // arrays have room for 20.
        ++intNumSensitiveExtns;
        strExt[intNumSensitiveExtns] = QString::fromLatin1(ext);
        intVal[intNumSensitiveExtns] = 0;
    }
}

void frmFileOps::SetValueForPurgeFilesWithExtension(const QString &extension, int value)
{
    // The comparison is exact and the table is lower case, so "EXE" finds no entry and changes
    // nothing.
    for (int i = 1; i <= intNumSensitiveExtns; ++i) {
        if (strExt[i] == extension) {
            intVal[i] = value;
            return;
        }
    }
}

SafetyDecision frmFileOps::ExcludedFile(const QString &filePath) const
{
    return ExcludedFile(QFile::encodeName(filePath), filePath);
}

SafetyDecision frmFileOps::ExcludedFile(const QByteArray &reachablePath, const QString &name) const
{
    // Comes before the table, so that allowing "exe" for the run does not release the running
    // program.
    if (IsOwnProgramFile(reachablePath))
        return SafetyDecision::OwnProgramFile;
    return ExtensionDecision(name);
}

SafetyDecision frmFileOps::ExcludedFileIn(int folderFd, const QByteArray &name, const QString &nameText) const
{
    if (IsOwnProgramFileIn(folderFd, name))
        return SafetyDecision::OwnProgramFile;
    return ExtensionDecision(nameText);
}

SafetyDecision frmFileOps::ExtensionDecision(const QString &name) const
{
    const QString ext = FileExtension(name);
    if (ext.isEmpty())
        return SafetyDecision::NoObjection;
    for (int i = 1; i <= intNumSensitiveExtns; ++i) {
        if (strExt[i] == ext) {
            if (intVal[i] == -1)
                return SafetyDecision::SensitiveRefused;
            if (intVal[i] == 0)
                return SafetyDecision::SensitiveNotAsked;
            return SafetyDecision::NoObjection;
        }
    }
    return SafetyDecision::NoObjection;
}

QString SafetyOutcomeText(SafetyDecision decision, const QString &extension)
{
    if (decision == SafetyDecision::OwnProgramFile)
        return QStringLiteral(": current executable, not purged.");
    return QStringLiteral(": \"") + extension + QStringLiteral("\" files are not purged.");
}

bool AntiVirusWatchedFile(const QString &filePath)
{
    static const QStringList watched = {
        QStringLiteral("INI"), QStringLiteral("SYS"), QStringLiteral("SHS"), QStringLiteral("SCR"),
        QStringLiteral("RTF"), QStringLiteral("PPT"), QStringLiteral("MSO"), QStringLiteral("MDB"),
        QStringLiteral("EXE"), QStringLiteral("DRV"), QStringLiteral("DOT"), QStringLiteral("DOC"),
        QStringLiteral("DLL"), QStringLiteral("CPL"), QStringLiteral("COM"), QStringLiteral("CLA"),
        QStringLiteral("CBT"), QStringLiteral("BIN"), QStringLiteral("ADT"), QStringLiteral("386")};
    // Only the file name counts: a dot in a folder name says nothing about
    // the file's type.
    const QString name = filePath.mid(filePath.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    // Upper case to match the list: report.doc is looked up as DOC.
    const QString ext = name.mid(dot + 1).toUpper();
    // Also keeps the prefix tests below to three letters: XLS and OVR pass, XLSX and OV do not.
    if (ext.size() != 3)
        return false;
    return ext.startsWith(QLatin1String("XL")) || ext.startsWith(QLatin1String("OV"))
        || watched.contains(ext);
}
