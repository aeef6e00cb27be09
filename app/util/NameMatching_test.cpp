/*
 * Pins the answers of MatchesFilespec, LeftForItsDot and RemoveChars with tables of inputs and
 * expected results. Qt Test calls a slot ending in _data first to fill the table, then runs the
 * slot of the same name without that ending once per row. Both rule sets for MatchesFilespec,
 * drive-letter and POSIX, feed one table, so a row carries its own case flag and path style. The
 * test for LeftForItsDot also asks MatchesFilespec, to keep the two functions from contradicting
 * each other.
 */
#include "util/NameMatching.h"

#include <QTest>

// Registers PathStyle with Qt's meta-type system, through which a test table stores its cells. It
// must stand at file scope, ahead of the first addColumn<PathStyle>.
Q_DECLARE_METATYPE(PathStyle)

class NameMatchingTest : public QObject {
    Q_OBJECT

private slots:
    void matchesFilespec_data();
    void matchesFilespec();
    void leftForItsDot_data();
    void leftForItsDot();
    void removeChars_data();
    void removeChars();
};

void NameMatchingTest::matchesFilespec_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filespec");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<bool>("matches");

    struct Row {
        const char *name;
        const char *filespec;
        bool matches;
    };

    // The rules as the program has always applied them to drive-letter paths,
    // case ignored.
    const Row ignoringCase[] = {
        {"a.txt", "*.*", true},
        {"README", "*.*", true},
        {".profile", "*.*", true},
        {"a.txt", "*", false},
        {"README", "*", true},
        {"README", "*.", true},
        {"a.txt", "*.", false},
        {"a.TXT", "*.txt", true},
        {"a.txt.bak", "*.txt", false},
        {"README", "*.txt", false},
        {"Report.Doc", "report.doc", true},
        {"report.doc", "report.do", false},
        {"a.tar.gz", "a.*", false},
        {"a.b.c", "a*.c", true},
        {"abab.txt", "a*b.*", false},
        {"aaa.txt", "*a.*", false},
        {"abcdc.txt", "a*c.*", false},
        {"abc.txt", "*?c.*", false},
        {"a.txt", "a*??.*", true},
        {"ab.txt", "ab?*.*", false},
        {"xy.txt", "x?.*", true},
        {"x.txt", "x?.*", false},
        {".profile", "a*.*", false},
        {".profile", "*.profile", true},
        {"abc", "abc.*", true},
        {"abc", "abc.t*", false},
        {"x.txt", ".txt", false},
        {"c:x.txt", "*.*", false},
        // Beyond the classic table.
        {"dir\\a.txt", "*.*", false},
        {"a?.txt", "*.*", false},
        {"a*.txt", "*.*", false},
        {".profile", "?.*", false},
        {"README", "*.**", true},
        {"a.txt", "*.t?t", true},
        {"a.txt", "*.t??t", false},
        {"report.doc", "*rt.doc", false}, // the star stops at the first r
        {"", "*.*", true},
        {"", "", true},
        {"a", "", false},
        {"\u00c4rger.TXT", "\u00e4rger.txt", true},
    };
    // The label prefix keeps the two tables apart, since pairs such as "README" and "*.*" stand in
    // both.
    for (const Row &row : ignoringCase) {
        QTest::addRow("ignore case: %s vs %s", row.name, row.filespec)
            << QString::fromUtf8(row.name) << QString::fromUtf8(row.filespec) << false
            << WindowsPathStyle << row.matches;
    }

    // POSIX: a name keeps its case, so only an exact-case pattern selects it.
    const Row keepingCase[] = {
        {"a.TXT", "*.txt", false},
        {"a.txt", "*.txt", true},
        {"A.txt", "a*.*", false},
        {"Report.Doc", "report.doc", false},
        {"Report.Doc", "Report.Doc", true},
        {"README", "readme", false},
        {"README", "*.*", true},
        {"Makefile", "M*", true},
        {"abab.txt", "a*b.*", false},
        {"\u00c4rger.TXT", "\u00e4rger.txt", false},
        // ':' and '\' are ordinary characters of a POSIX name.
        {"minutes: 2024.txt", "*.txt", true},
        {"c:x.txt", "*.*", true},
        {"back\\slash.txt", "*.txt", true},
        // So are '*' and '?': the wildcards take them like any character.
        {"a?.txt", "*.*", true},
        {"a*.txt", "*.txt", true},
        {"star*.txt", "*.*", true},
        {"what?.txt", "*.txt", true},
        {"star*.txt", "star?.txt", true},
        {"star*.txt", "star*.txt", true},
        {"star*.txt", "s*r*.txt", true},
        {"a*b.txt", "a?c.txt", false},
        {"*", "*", true},
        {"?.?", "*.?", true},
    };
    // "c:x.txt" against "*.*" is true here and false in the table above: the colon bars a name
    // only in a style with drive letters.
    for (const Row &row : keepingCase) {
        QTest::addRow("keep case: %s vs %s", row.name, row.filespec)
            << QString::fromUtf8(row.name) << QString::fromUtf8(row.filespec) << true
            << PosixPathStyle << row.matches;
    }
}

void NameMatchingTest::matchesFilespec()
{
    // QFETCH finds a column by the variable's name and expects the type given to addColumn, so
    // change both together.
    QFETCH(QString, name);
    QFETCH(QString, filespec);
    QFETCH(bool, caseSensitive);
    QFETCH(PathStyle, style);
    QFETCH(bool, matches);

    QCOMPARE(MatchesFilespec(name, filespec, caseSensitive, style), matches);
}

void NameMatchingTest::leftForItsDot_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filespec");
    QTest::addColumn<bool>("left");

    QTest::newRow("star, name with a dot") << "notes.txt" << "*" << true;
    QTest::newRow("star, hidden file") << ".profile" << "*" << true;
    QTest::newRow("star, name without a dot: matched") << "README" << "*" << false;
    QTest::newRow("prefix fits") << "a.txt" << "a*" << true;
    QTest::newRow("prefix does not fit") << "b.txt" << "a*" << false;
    QTest::newRow("a name, not a pattern") << "Makefile.bak" << "Makefile" << false;
    QTest::newRow("case counts") << "A.txt" << "a*" << false;
    QTest::newRow("specification with a dot") << "a.txt" << "*.*" << false;
    // The dot is no boundary here: the whole name "a.b" is matched, and a star followed only by
    // wildcards accepts any rest.
    QTest::newRow("star then query") << "a.b" << "*?" << true;
}

// The second check runs only for rows expecting true. A false row proves nothing about
// MatchesFilespec: "README" is selected by "*", while "b.txt" is not selected by "a*".
void NameMatchingTest::leftForItsDot()
{
    QFETCH(QString, name);
    QFETCH(QString, filespec);
    QFETCH(bool, left);

    QCOMPARE(LeftForItsDot(name, filespec, true), left);
    // Never a name the specification matches.
    if (left)
        QVERIFY(!MatchesFilespec(name, filespec, true, PosixPathStyle));
}

void NameMatchingTest::removeChars_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("chars");
    QTest::addColumn<QString>("expected");

    QTest::newRow("stars") << "*a*?*" << "*" << "a?";
    QTest::newRow("stars and queries") << "*a*?*" << "*?" << "a";
    QTest::newRow("exact case") << "aAbB" << "a" << "AbB";
    QTest::newRow("nothing to remove") << "abc" << "*?" << "abc";
}

void NameMatchingTest::removeChars()
{
    QFETCH(QString, text);
    QFETCH(QString, chars);
    QFETCH(QString, expected);

    // RemoveChars edits its argument in place; text is this run's own copy of the cell.
    RemoveChars(text, chars);
    QCOMPARE(text, expected);
}

// The moc include has to follow, because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(NameMatchingTest)
#include "NameMatching_test.moc"
