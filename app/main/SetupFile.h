// The seven-line setup file: its values, how they are written and read, and
// the fallback setup that replaces a file which cannot be read or applied.
// frmMain turns its setup into SetupValues to save, and applies whatever a
// load hands back; nothing here knows a window.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QIODevice;

struct SetupValues {
    QString strVersion;
    // Codes as stored: 1 for a flag that was true. The loader applies them
    // inverted, because the start-up toggles invert them once more.
    qint64 intSubfoldersCode = 0;
    qint64 intConfirmFilesCode = 0;
    QString strDirpath;
    QString strFilespec;
    qint64 intPurgeType = 2;
    qint64 intNumPasses = 3;

    bool operator==(const SetupValues &) const = default;
};

// What a load hands back: the values to apply (the file's, or the fallback
// ones) and whether all seven lines could be read.
struct SetupLoad {
    SetupValues values;
    bool blnDone = false;
};

SetupValues FallbackSetupValues();

// True when every code and count is one the setup can take: both flag codes
// 0 or 1, purge type 0 to 2, passes 1 to 9.
bool SetupValuesApplicable(const SetupValues &values);

// Seven lines, each ended by CR LF, in UTF-8; numbers without blanks.
QByteArray FormatSetupFile(const SetupValues &values);

// Reads seven lines from the device. A missing line, a line that is not a
// number where one is expected, or a line longer than any setup can hold
// gives the fallback values and blnDone false; values that were read but
// cannot be applied give the fallback values with blnDone true. LF-only line
// ends are accepted as well as CR LF.
SetupLoad ReadSetup(QIODevice &device);

// Opens and reads a setup file; anything that is not a readable regular file
// loads as the fallback with blnDone false.
SetupLoad ReadSetupFile(const QString &path);

// Writes the file beside the old one and replaces it only once complete, so
// a failed save leaves the previous file as it was. False when a text holds
// a line break (it would shift every later line) or writing fails.
bool WriteSetupFile(const QString &path, const SetupValues &values);

// The setup loaded at every start: quillon/qn.usr in the user's
// configuration folder ($XDG_CONFIG_HOME, by default ~/.config). Empty when
// there is no such folder.
QString NextRunSetupPath();

// Longest line a setup file may hold; paths are far shorter on Linux.
inline constexpr qint64 kMaxSetupLineBytes = 64 * 1024;
