/*
 * Checks the path helpers against tables that mix drive-letter and POSIX rows, so both readings of
 * similar text stand side by side. The _data slots fill the tables, mostly through AddTextColumns
 * and AddRow, and the matching slots turn the windows flag into a style with StyleOf before
 * calling the helper. ShortenPath needs a length as well and builds its own columns. One last test
 * has no table and leaves the style argument out, to pin the default.
 */
#include "util/PathText.h"

#include <QTest>

// Each row names its style: drive-letter paths ("C:\...", names in lower
// case) or native POSIX paths (names keep their case).
class PathTextTest : public QObject {
    Q_OBJECT

private slots:
    void fileExtension_data();
    void fileExtension();
    void fileNameOfPath_data();
    void fileNameOfPath();
    void folderOfPath_data();
    void folderOfPath();
    void formatPathCase_data();
    void formatPathCase();
    void shortenPath_data();
    void shortenPath();
    void nativeStyleIsPosix();
};

namespace {

// The reference stays valid because both styles are constants at namespace scope. With a bool in
// the table, PathStyle needs no meta-type declaration here.
const PathStyle &StyleOf(bool windows)
{
    return windows ? WindowsPathStyle : PosixPathStyle;
}

// Must run before the first AddRow of a table. The column order here is the order in which AddRow
// streams its values, and the names are those QFETCH asks for.
void AddTextColumns()
{
    QTest::addColumn<bool>("windows");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
}

void AddRow(const char *name, bool windows, const QString &path, const QString &expected)
{
    QTest::newRow(name) << windows << path << expected;
}

} // namespace

// "C:\my.dir\readme" has its last dot at index 5, before the file name starts at 10, so it has no
// extension. With no dot at all the index is -1, which the same comparison catches. A trailing dot
// also gives empty text, as nothing follows it.
void PathTextTest::fileExtension_data()
{
    AddTextColumns();
    AddRow("win: lower-cased", true, "Report.DOC", "doc");
    AddRow("win: last dot only", true, "archive.tar.gz", "gz");
    AddRow("win: dot file", true, ".profile", "profile");
    AddRow("win: none", true, "README", "");
    AddRow("win: of a path", true, "C:\\My Files\\A.TXT", "txt");
    AddRow("win: dot in a folder only", true, "C:\\my.dir\\readme", "");
    AddRow("posix: lower-cased too", false, "/home/u/Report.DOC", "doc");
    AddRow("posix: dot in a folder only", false, "/home/u/v1.2/README", "");
    AddRow("posix: trailing dot", false, "/home/u/notes.", "");
    AddRow("posix: backslash is part of a name", false, "/tmp/a.b\\c", "b\\c");
}

void PathTextTest::fileExtension()
{
    QFETCH(bool, windows);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(FileExtension(path, StyleOf(windows)), expected);
}

// Empty text has two causes here: no separator at all, as in "a.txt", or a separator at the very
// end, as in "C:\data\". QCOMPARE treats a null and an empty QString as equal, so the rows do not
// tell them apart.
void PathTextTest::fileNameOfPath_data()
{
    AddTextColumns();
    AddRow("win: lower-cased", true, "C:\\My Files\\A.TXT", "a.txt");
    AddRow("win: bare name", true, "a.txt", "");
    AddRow("win: folder path", true, "C:\\data\\", "");
    AddRow("posix: keeps case", false, "/home/u/A.TXT", "A.TXT");
    AddRow("posix: in the root", false, "/Makefile", "Makefile");
    AddRow("posix: bare name", false, "a.txt", "");
    AddRow("posix: backslash is no separator", false, "C:\\My Files\\A.TXT", "");
}

void PathTextTest::fileNameOfPath()
{
    QFETCH(bool, windows);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(FileNameOfPath(path, StyleOf(windows)), expected);
}

// The result keeps its final separator, so a file in the root gives "/" and not empty text. The
// network path keeps its capitals because its second character is no colon.
void PathTextTest::folderOfPath_data()
{
    AddTextColumns();
    AddRow("win: drive and case", true, "c:\\My Files\\A.TXT", "C:\\my files\\");
    AddRow("win: bare name", true, "a.txt", "");
    AddRow("win: network path unchanged", true, "\\\\Server\\Share\\A.TXT", "\\\\Server\\Share\\");
    AddRow("posix: keeps case", false, "/home/User/A.TXT", "/home/User/");
    AddRow("posix: root", false, "/a.txt", "/");
    AddRow("posix: bare name", false, "a.txt", "");
    AddRow("posix: no drive rule", false, "c:/My Files/A.TXT", "c:/My Files/");
}

void PathTextTest::folderOfPath()
{
    QFETCH(bool, windows);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(FolderOfPath(path, StyleOf(windows)), expected);
}

// The empty and the one-character rows guard the length check that has to come before the second
// character is read.
void PathTextTest::formatPathCase_data()
{
    AddTextColumns();
    AddRow("win: drive path", true, "c:\\Data\\Old", "C:\\data\\old");
    AddRow("win: drive only", true, "d:", "D:");
    AddRow("win: network path unchanged", true, "\\\\Server\\Share\\Old", "\\\\Server\\Share\\Old");
    AddRow("win: empty", true, "", "");
    AddRow("win: one character", true, "c", "c");
    AddRow("posix: unchanged", false, "/Home/User/Old", "/Home/User/Old");
    AddRow("posix: colon second is no drive", false, "c:\\Data\\Old", "c:\\Data\\Old");
}

void PathTextTest::formatPathCase()
{
    QFETCH(bool, windows);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(FormatPathCase(path, StyleOf(windows)), expected);
}

// The expected texts follow from the half length: 70 leaves 35 characters on either side before
// the cuts at separators.
void PathTextTest::shortenPath_data()
{
    QTest::addColumn<bool>("windows");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("expected");

    const QString documents = QStringLiteral(
        "C:\\Documents and Settings\\Owner\\My Documents\\Projects\\2004\\Reports\\Quarterly\\summary.doc");
    // The rows below count on this length, above all the one that just fits. A failure here
    // returns before a row is added.
    QCOMPARE(documents.size(), 88);

    // The left 35 characters end in "My " and are cut back to 32, after "Owner\". The right 35
    // already begin with a backslash and stay whole: 32 + 3 + 35 = 70.
    QTest::newRow("win: cut at folder boundaries") << true << documents << 70
        << "C:\\Documents and Settings\\Owner\\...\\2004\\Reports\\Quarterly\\summary.doc";
    // The last backslash on the left is at index 2, and 2 + 1 does not exceed the root length of
    // 3, so the left half stays uncut.
    QTest::newRow("win: only the drive's backslash on the left") << true
        << "C:\\AVeryLongFolderNameWithoutAnyBackslashesInsideItAtAllReallyLongIndeed\\file.txt" << 70
        << "C:\\AVeryLongFolderNameWithoutAnyBac...\\file.txt";
    QTest::newRow("win: no backslash on the right") << true
        << "C:\\data\\projects\\archive\\AVeryLongFileNameWithoutAnySeparatorsInIt_final.doc" << 70
        << "C:\\data\\projects\\archive\\...eWithoutAnySeparatorsInIt_final.doc";
    QTest::newRow("win: 45 halves to 22") << true << documents << 45
        << "C:\\Documents and Setti...\\Quarterly\\summary.doc";
    // 47 / 2 is 23, which is odd and goes up to 24; 45 / 2 is 22 and stays. The right half loses
    // "ts" and the result has 24 + 3 + 22 = 49 characters, so maxLength is no strict limit.
    QTest::newRow("win: 47 halves to 24") << true << documents << 47
        << "C:\\Documents and Setting...\\Quarterly\\summary.doc";
    QTest::newRow("win: fits") << true << documents << 88 << documents;
    // The right half starts with "Reports/" and drops that folder name, since it may be the tail
    // of a longer one.
    QTest::newRow("posix: cut at folder boundaries") << false
        << "/home/someone/Documents/Projects/2004/Reports/Quarterly/summary-final.doc" << 70
        << "/home/someone/Documents/Projects/.../Quarterly/summary-final.doc";
    QTest::newRow("posix: only the root slash on the left") << false
        << "/AVeryLongFolderNameWithoutAnySlashesInsideItAtAllReallyLongIndeed/file.txt" << 70
        << "/AVeryLongFolderNameWithoutAnySlash.../file.txt";
    // Without a '/' neither half is trimmed; the right one begins at a backslash merely by count.
    QTest::newRow("posix: backslashes are no boundaries") << false << documents << 70
        << "C:\\Documents and Settings\\Owner\\My ...\\2004\\Reports\\Quarterly\\summary.doc";
    QTest::newRow("posix: 70 characters fit") << false << "/" + QString(69, u'x') << 70
        << "/" + QString(69, u'x');
    QTest::newRow("nothing left") << false << "/home/u" << 0 << "...";
}

void PathTextTest::shortenPath()
{
    QFETCH(bool, windows);
    QFETCH(QString, path);
    QFETCH(int, maxLength);
    QFETCH(QString, expected);
    QCOMPARE(ShortenPath(path, maxLength, StyleOf(windows)), expected);
}

// With the drive-letter style as default, the first call would find no separator and return empty
// text, and the second would return "C:\data".
void PathTextTest::nativeStyleIsPosix()
{
    QCOMPARE(FileNameOfPath(QStringLiteral("/home/u/A.TXT")), QStringLiteral("A.TXT"));
    QCOMPARE(FormatPathCase(QStringLiteral("c:\\Data")), QStringLiteral("c:\\Data"));
}

QTEST_MAIN(PathTextTest)
#include "PathText_test.moc"
