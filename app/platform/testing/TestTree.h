// A temporary tree of real files for tests: each file holds a marker line a
// number of times, so a test can tell a file left intact from one that was
// overwritten, and whether anything is left at a path at all (a link or a
// FIFO counts). The tree is removed with the object.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

class TestTree {
public:
    static const QByteArray kMarker;

    // root() ends with "/".
    QString root() const;
    QString path(const QString &relative) const;

    // Writes the marker repeats times (folders made as needed), then sets mode.
    void file(const QString &relative, mode_t mode = 0644, int repeats = 3) const;
    void folder(const QString &relative) const;
    // A symbolic link at relative that holds target as it is.
    void link(const QString &target, const QString &relative) const;
    bool intact(const QString &relative, int repeats = 3) const;
    bool exists(const QString &relative) const;

private:
    QTemporaryDir dir_;
};
