// quillon's command line: what the arguments ask for. Paths alone open the
// main window with the target preset; --list and --purge run without any
// window, on the terminal. Parsing touches no file: it only checks that the
// arguments make one sensible request, so that a mistake costs nothing.
#pragma once

#include "run/RunRequest.h"

#include <QString>
#include <QStringList>

// How the program ends.
enum class ExitStatus {
    Done = 0,        // every file was handled as asked
    FilesLeft = 1,   // a file failed or was left alone (or a folder could not be read)
    Usage = 2,       // the command line was wrong; nothing was done
    Cancelled = 3,   // the user cancelled or stopped the run
};

struct CommandLine {
    enum Mode { Window, Terminal, Help, Version, UsageError };
    Mode mode = Window;
    // Window: the target to preset (none, one, or several files).
    // Terminal: the files and folders to work on, each a target of its own.
    QStringList paths;
    QString files0From;       // Terminal: a file of names ended by NUL ("-": standard input), in place of paths
    RunKind kind = RunKind::List;
    QString strFilespec;      // empty: "*.*" for a folder, the file's own name for a file
    bool blnSubdirectories = false;
    bool blnConfirmFiles = false;
    int intPurgeType = 0;     // 0..2 (the user's types 1..3)
    int intNumberOfPasses = 1;
    PurgeOptions options;
    bool blnYes = false;
    bool blnCrossMounts = false;     // enter subfolders on other mounts
    bool blnNoPreserveRoot = false;  // a purge may start at "/"
    bool blnForce = false;    // a sensitive extension is purged without its question
    QString strRecordPath;    // --record: where the purge's record goes (empty: none)
    // After a purge, the free space of each copy-on-write volume it purged
    // on is filled with a dummy file, which is then purged.
    bool blnFillFreeSpace = false;
    QString error;            // UsageError: what is wrong, the user's values as given (shown escaped)
    QString helpText;         // Help
};

// True when the arguments ask for anything but the window: then no display
// may be needed, so the caller must not create a window application.
bool WantsTerminal(const QStringList &arguments);

// arguments: as the program received them, the program's name first.
CommandLine ParseCommandLine(const QStringList &arguments);

// The help's closing part: exit statuses and examples.
QString HelpEpilogue();
