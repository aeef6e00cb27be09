// A temporary tree of real files for tests: each file holds a marker line a
// number of times, so a test can tell a file left intact from one that was
// overwritten, and whether anything is left at a path at all (a link or a
// FIFO counts). The tree remembers what it wrote, so that a test can ask
// which files a run removed and be told of one it left half overwritten.
// The tree is removed with the object, names that are not UTF-8 included.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

class TestTree {
public:
    static const QByteArray kMarker;

    // marker: the line file() writes; its length sets the sizes reports show.
    explicit TestTree(QByteArray marker = kMarker);
    ~TestTree();
    TestTree(const TestTree &) = delete;
    TestTree &operator=(const TestTree &) = delete;

    // root() ends with "/".
    QString root() const;
    QString path(const QString &relative) const;

    // Writes the marker repeats times (folders made as needed), then sets
    // mode. Returns the file's path.
    QString file(const QString &relative, mode_t mode = 0644, int repeats = 3) const;
    // The same with contents of the test's own instead of the marker.
    QString fileWith(const QString &relative, const QByteArray &contents, mode_t mode = 0644) const;
    // A file of bytes zero bytes that takes no disk: sizes of megabytes are free.
    void sparse(const QString &relative, qint64 bytes) const;
    void folder(const QString &relative) const;
    // A symbolic link at relative that holds target as it is.
    void link(const QString &target, const QString &relative) const;
    bool intact(const QString &relative, int repeats = 3) const;
    bool exists(const QString &relative) const;

    // The files file() and fileWith() wrote that are gone, in name order. A
    // purge leaves a file whole or removes it: one that is there but changed
    // ends the test.
    QStringList gone() const;
    int fileCount() const;

private:
    QByteArray marker_;
    QTemporaryDir dir_;
    mutable QMap<QString, QByteArray> written_;
};
