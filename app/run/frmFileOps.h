// The sensitive-extension table of a purge run and the test that decides,
// file by file, whether the purge walk may go on towards purging. The run
// holds one, calls SetSensitiveFileExtensions when it starts, asks
// ExcludedFile for each matching file, and records the user's answer to the
// "Purge query" with SetValueForPurgeFilesWithExtension; the decisions end
// with the run.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>

// What the table says of one file before anything else is asked.
enum class SafetyDecision {
    NoObjection,         // go on towards purging
    OwnProgramFile,      // the running program or the engine it loads: never purged
    SensitiveNotAsked,   // a sensitive extension not yet decided in this run
    SensitiveRefused,    // a sensitive extension the user refused in this run
};

class frmFileOps {
public:
    // Fills the table afresh, forgetting every permission and refusal.
    void SetSensitiveFileExtensions();

    // value: 1 allowed, -1 refused, 0 not asked. An extension that is not in
    // the table is ignored.
    void SetValueForPurgeFilesWithExtension(const QString &extension, int value);

    SafetyDecision ExcludedFile(const QString &filePath) const;
    // The same for a walk's file: reachablePath (bytes) leads to it, name is
    // its name (or path) as text, for the extension.
    SafetyDecision ExcludedFile(const QByteArray &reachablePath, const QString &name) const;
    // The same for the file name (bytes; nameText its text) in the folder
    // held by folderFd.
    SafetyDecision ExcludedFileIn(int folderFd, const QByteArray &name, const QString &nameText) const;

    // The table's decision for the extension of name, for a file that is
    // not one of the program's own.
    SafetyDecision ExtensionDecision(const QString &name) const;

    int intNumSensitiveExtns = 0;
    std::array<QString, 21> strExt;   // positions 1..20 used
    std::array<int, 21> intVal{};     // 0 not asked, 1 allowed, -1 refused
};

// What a file's report line says when the table kept it from being purged
// (OwnProgramFile, or a sensitive extension that was refused). extension is
// the file's extension as FileExtension gives it.
QString SafetyOutcomeText(SafetyDecision decision, const QString &extension);

// True for the file types that anti-virus programs watch while they are
// written (three-letter extensions only).
bool AntiVirusWatchedFile(const QString &filePath);
