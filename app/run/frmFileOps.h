// The sensitive-extension table of a purge run and the test that decides,
// file by file, whether the purge walk may go on towards purging. The walk
// calls SetSensitiveFileExtensions once at the start of every purge run, asks
// ExcludedFile for each matching file, and records the user's answer to the
// "Purge query" with SetValueForPurgeFilesWithExtension. A holder of state,
// never shown: one instance lives as long as the program.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>

class frmFileOps {
public:
    // Codes of ExcludedFile.
    static constexpr int NoObjection = 0;
    static constexpr int OwnProgramFile = 1;
    static constexpr int SensitiveNotAsked = 7;
    static constexpr int SensitiveRefused = 8;

    static frmFileOps &Instance();

    // Fills the table afresh, forgetting every permission and refusal.
    void SetSensitiveFileExtensions();

    // value: 1 allowed, -1 refused, 0 not asked. An extension that is not in
    // the table is ignored.
    void SetValueForPurgeFilesWithExtension(const QString &extension, int value);

    // 1 for the running program or the engine library it loads, 7 for a
    // sensitive extension not yet decided in this run, 8 for one refused in
    // this run, 0 otherwise.
    int ExcludedFile(const QString &filePath) const;
    // The same for a walk's file: reachablePath (bytes) leads to it, name is
    // its name (or path) as text, for the extension.
    int ExcludedFile(const QByteArray &reachablePath, const QString &name) const;

    int intNumSensitiveExtns = 0;
    std::array<QString, 21> strExt;   // positions 1..20 used
    std::array<int, 21> intVal{};     // 0 not asked, 1 allowed, -1 refused
};

// True for the file types that anti-virus programs watch while they are
// written (three-letter extensions only).
bool AntiVirusWatchedFile(const QString &filePath);
