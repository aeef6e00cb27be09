// The program's side of purging one file: a PurgeJob in, a PurgeOutcome
// out. In between, the rules checked on the file itself (still the file the
// walk found, a single name, the read-only rule), the cluster size for the
// slack and the engine call; and the words the report gives each outcome,
// also of the files the walk leaves alone before any engine call.
// PurgeOneFile touches no widget and may run on a worker thread; the purge
// walk hands it every file that passed every safety check, with a path
// through the folder it holds (see HeldFolder and StartPurgeInBackground).
#pragma once

#include "platform/HeldFolder.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

// Bytes written so far and bytes to write in all passes; called from the
// thread that runs the engine.
using PurgeProgress = std::function<void(qint64 done, qint64 total)>;

// One file to purge, as the request and the walk settle it.
struct PurgeJob {
    // The file system's bytes; a link at its end is never followed. For
    // StartPurgeInBackground: the file's name in the held folder.
    QByteArray path;
    int purgeType = 0;
    int passes = 1;
    bool deleteFile = true;
    // A read-only file (owner write bit clear) is refused unless allowed,
    // and otherwise made writable through a descriptor of the file itself
    // (only the owner write bit changes; it is not restored).
    bool readOnlyAllowed = false;
    // The engine gets the cluster size of the file's file system for the
    // slack; otherwise slack 0 and cluster size -1.
    bool purgeSlack = false;
    // The engine reads the last pass back from the device and keeps a file
    // that does not read back as written; an engine without the read-back
    // purges without it.
    bool verifyLastPass = false;
    // The file the walk found: the name must still lead to it.
    std::optional<FileIdentity> expected;
};

// What became of one file of a purge: the one value that travels from the
// engine call (or from the walk's own checks, for a file never handed over)
// to the file's report line and its record.
struct PurgeOutcome {
    enum Kind {
        Purged,            // the engine reported success
        EngineFailed,      // the engine's failure code, the file as the engine left it
        // Left alone, untouched, before the engine was called:
        ReadOnly,          // read-only, and not allowed to be made writable
        ReadOnlyNotAsked,  // read-only, and nobody could be asked
        FileMode,          // the file's mode could not be read or changed (detail)
        EngineMissing,     // the engine library could not be loaded or bound (detail)
        HardLink,          // the file has other names, which may lie outside the target
        Replaced,          // the name no longer leads to the file the walk found
        Vanished,          // the file has gone since the walk found it
        Unreachable,       // the file's folder could not be held for the engine (detail)
        NotRegular,        // no longer a regular file when the walk came to it
        MountPoint,        // something is mounted on the name itself
        SizeUnreadable,    // its size could not be read (detail)
        Declined,          // the user did not confirm it
    };
    Kind kind = Declined;
    // The engine's result code, when the engine was called (Purged,
    // EngineFailed, and Vanished when the engine found the file gone).
    std::optional<int> engineCode;
    // EngineFailed: the system's error behind the engine's code (errno), 0
    // when the engine gave none.
    int systemError = 0;
    QString detail;           // the platform's description, for the kinds that say so
    quint64 otherNames = 0;   // HardLink: the file's names besides this one
    // What the engine's read-back of the last pass found (enum
    // qn_verify_result; not done when it was not asked for or the engine
    // cannot read back).
    int readBack = 0;
    // Whether the file shared blocks with another file or a snapshot (a
    // reflinked copy, FIEMAP_EXTENT_SHARED) when the engine was called, so
    // its old contents stay there whatever the passes wrote; nullopt when
    // the file system could not tell or was not asked.
    std::optional<bool> sharedBlocks;

    bool IsPurged() const { return kind == Purged; }

    static PurgeOutcome Of(Kind kind, const QString &detail = QString());
    // Purged or EngineFailed, from the engine's code.
    static PurgeOutcome FromEngine(int code, int systemError = 0);
    static PurgeOutcome WithOtherNames(quint64 otherNames);
};

// Purges one file. Only a regular file carries the checks on the file
// itself: a file with more than one name is left alone (HardLink); with
// job.expected the name must still lead to that file (Replaced or Vanished
// otherwise); then the read-only rule. A file that the engine found gone
// when it came to open it is Vanished, like one gone before. Before the
// engine is called, the file system is asked whether the file shares
// blocks. Whatever the outcome other than Purged and EngineFailed, the file
// is untouched.
PurgeOutcome PurgeOneFile(const PurgeJob &job, const PurgeProgress &progress = {});

// The same for job.path taken as a file's name in folder (a walk's held
// folder): the checks reach the file through the folder's descriptor, the
// engine through the folder's /proc path. job.expected must be set.
PurgeOutcome PurgeOneFileIn(const HeldFolder &folder, const PurgeJob &job, const PurgeProgress &progress = {});

// What the report appends after a file's name (and size): " purged." when
// purged, else the words of its outcome. An engine failure with a system
// error ends with the system's text instead of the full stop: ": unable to
// open file for writing: Permission denied.".
QString PurgeOutcomeText(const PurgeOutcome &outcome);

// What the report appends after " purged." for a file whose blocks were
// shared (PurgeOutcome::sharedBlocks).
QString SharedBlocksText();

// The report's words for a file with otherNames names besides the one
// walked, ending with what was done ("not purged", "passed over").
QString HardLinkText(quint64 otherNames, const QString &done);
