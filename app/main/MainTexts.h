// Texts of the main window's rows and title that follow from the setup
// alone: the version and title, the explanation of a file specification and
// where it goes, and the fixed Yes/No row texts.
#pragma once

#include <QString>
#include <QStringList>

// Major 2 and minor 3 give "2.30".
QString VersionText(int major, int minor);

// The product name, a blank, the version and "d".
QString MainTitle(const QString &productName, const QString &version);

inline constexpr auto kMinimizedTitle = "QN";

struct FilesExplanation {
    QString strText;       // what lblFiles2 shows, empty for none
    bool blnAllFiles = false;  // "(All files.)" sits closer to lblFiles
};

FilesExplanation ExplainFilespec(const QString &filespec);

// How far right of lblFiles' left edge, in twips, lblFiles2 starts, given
// the assumed width of one character.
int FilesExplanationOffsetTwips(const FilesExplanation &explanation, int filespecLength,
                                int charWidthTwips);

// The files row for several files chosen one by one: "3 files: a.txt,
// b.txt, c.txt" (names as shown).
QString SeveralFilesRowText(const QStringList &names);

inline constexpr auto kMultipleFilesHint = "To purge multiple files specify folder and files.";

inline constexpr auto kYes = "Yes";
inline constexpr auto kNo = "No";
inline constexpr auto kSubfoldersYes = "(Operate on all specified files in lower subfolders.)";
inline constexpr auto kSubfoldersNo = "(Do not operate on files in lower subfolders.)";
inline constexpr auto kNoSubfolders = "(The folder has no subfolders.)";
inline constexpr auto kConfirmYes = "(Confirm purge operation for each file.)";
inline constexpr auto kConfirmNo = "(Do not confirm purge operation for each file.)";
