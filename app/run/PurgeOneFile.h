// The program's side of purging one file: the rules checked on the file
// itself (still the file the walk found, a single name, the read-only rule),
// the cluster size for the slack, the engine call, and the words the report
// gives each outcome. PurgeOneFile touches no widget and may run on a worker
// thread; the purge walk calls it once per file that passed every safety
// check, with a path through the folder it holds (see HeldFolder).
#pragma once

#include "platform/HeldFolder.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

// The program's own code for a read-only file it was not allowed to purge.
inline constexpr int ReadOnlyRefused = -53;

// Bytes written so far and bytes to write in all passes; called from the
// thread that runs the engine.
using PurgeProgress = std::function<void(qint64 done, qint64 total)>;

// A file left alone, or a failure, outside the engine's result codes. In
// every case the file is untouched.
struct PurgeFailure {
    enum Kind {
        None,
        FileMode,        // the file's mode could not be read or changed
        EngineMissing,   // the engine library could not be loaded or bound
        HardLink,        // the file has other names, which may lie outside the target
        Replaced,        // the name no longer leads to the file the walk found
        Vanished,        // the file has gone since the walk found it
        Unreachable,     // the file's folder could not be held for the engine
    };
    Kind kind = None;
    QString text;        // the platform's description (FileMode, EngineMissing, Unreachable)
    quint64 otherNames = 0;   // HardLink: the file's names besides this one
    // With kind None: the system's error behind the engine's failure code
    // (errno), 0 when the engine gave none.
    int systemError = 0;
    // With kind None: what the engine's read-back of the last pass found
    // (enum qn_verify_result; not done when it was not asked for or the
    // engine cannot read back).
    int readBack = 0;
    // Whatever the kind: whether the file shared blocks with another file or
    // a snapshot (a reflinked copy, FIEMAP_EXTENT_SHARED) when the engine
    // was called, so its old contents stay there whatever the passes wrote;
    // nullopt when the file system could not tell or was not asked.
    std::optional<bool> sharedBlocks;
};

// Purges one file. Returns true when the engine reported success; resultCode
// receives the engine's code, or ReadOnlyRefused, and failure->systemError
// the system's error behind a failure code. A file that the engine found
// gone when it came to open it is Vanished, like one gone before. path is the file system's
// bytes; a link at its end is never followed. A file with more than one name
// is left alone (HardLink). When expected is given, the file must still be
// the one the walk found (Replaced or Vanished otherwise). A read-only file
// (owner write bit clear) is refused unless readOnlyAllowed, and otherwise
// made writable through a descriptor of the file itself (only the owner write
// bit changes; it is not restored). With purgeSlack the engine gets the
// cluster size of the file's file system, otherwise slack 0 and cluster size
// -1. On a failure outside the engine's codes, returns false with *failure
// set and the file untouched. With verifyLastPass the engine reads the last
// pass back from the device and keeps a file that does not read back as
// written (EngineResult::NotVerified); an engine without the read-back
// purges without it.
// set and the file untouched. Before the engine is called, the file system
// is asked whether the file shares blocks (failure->sharedBlocks).
bool PurgeOneFile(const QByteArray &path, int purgeType, int passes, bool deleteFile,
                  bool readOnlyAllowed, bool purgeSlack, int &resultCode,
                  const PurgeProgress &progress = {}, PurgeFailure *failure = nullptr,
                  const FileIdentity *expected = nullptr, bool verifyLastPass = false);

// The same for the file name in folder (a walk's held folder), which must
// still be the file the walk found: its checks reach it through the
// folder's descriptor, the engine through the folder's /proc path.
bool PurgeOneFileIn(const HeldFolder &folder, const QByteArray &name, const FileIdentity &expected,
                    int purgeType, int passes, bool deleteFile, bool readOnlyAllowed, bool purgeSlack,
                    int &resultCode, const PurgeProgress &progress, PurgeFailure *failure, bool verifyLastPass);

// The same for a path in the program's text form.
bool PurgeOneFile(const QString &path, int purgeType, int passes, bool deleteFile,
                  bool readOnlyAllowed, bool purgeSlack, int &resultCode,
                  const PurgeProgress &progress = {}, PurgeFailure *failure = nullptr);

// What the report appends after a file's name (and size): " purged." when
// purged, else the wording of the engine's code (or ReadOnlyRefused). A
// failure with a system error ends with the system's text instead of the
// full stop: ": unable to open file for writing: Permission denied.".
QString PurgeOutcomeText(bool purged, int code, int systemError = 0);

// What the report appends after the name of a file that was left alone or
// failed outside the engine's codes (failure.kind not None).
QString PurgeFailureText(const PurgeFailure &failure);

// What the report appends after " purged." for a file whose blocks were
// shared (PurgeFailure::sharedBlocks).
QString SharedBlocksText();

// The report's words for a file with otherNames names besides the one
// walked, ending with what was done ("not purged", "passed over").
QString HardLinkText(quint64 otherNames, const QString &done);
