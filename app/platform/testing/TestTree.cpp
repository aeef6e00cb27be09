/*
 * Files written through file() and fileWith() are recorded in written_ by relative path, and
 * gone() later holds the disk against that record. What sparse(), folder() and link() make is not
 * recorded, so gone() and fileCount() know nothing of it. A failed setup step ends the program
 * through qFatal, so tests need not check for it.
 */
#include "platform/testing/TestTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

const QByteArray TestTree::kMarker = "QUILLON-TREE-MARKER ";

TestTree::TestTree(QByteArray marker)
    : marker_(std::move(marker))
{
}

TestTree::~TestTree()
{
    // QTemporaryDir removes by decoded names, which miss names that are not
    // UTF-8; whatever this leaves, it still tries.
    std::error_code ignored;
    // Runs before dir_ is destroyed; the error_code overload keeps a file system error from
    // throwing out of the destructor.
    std::filesystem::remove_all(QFile::encodeName(dir_.path()).toStdString(), ignored);
}

QString TestTree::root() const
{
    return dir_.path() + QLatin1Char('/');
}

QString TestTree::path(const QString &relative) const
{
    return root() + relative;
}

QString TestTree::file(const QString &relative, mode_t mode, int repeats) const
{
    return fileWith(relative, marker_.repeated(repeats), mode);
}

// The mode is set after writing, so a read-only file can still be filled, and the umask does not
// alter it. Writing the same relative path again replaces its record and counts once.
QString TestTree::fileWith(const QString &relative, const QByteArray &contents, mode_t mode) const
{
    const QString p = path(relative);
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly) || f.write(contents) != contents.size())
        qFatal("cannot write %s", qPrintable(p));
    f.close();
    ::chmod(QFile::encodeName(p).constData(), mode);
    written_[relative] = contents;
    return p;
}

void TestTree::sparse(const QString &relative, qint64 bytes) const
{
    const QString p = path(relative);
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(bytes))
        qFatal("cannot make %s", qPrintable(p));
}

void TestTree::folder(const QString &relative) const
{
    if (!QDir().mkpath(path(relative)))
        qFatal("cannot make %s", qPrintable(path(relative)));
}

void TestTree::link(const QString &target, const QString &relative) const
{
    const QString p = path(relative);
    QDir().mkpath(QFileInfo(p).path());
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(p).constData()) != 0)
        qFatal("cannot link %s", qPrintable(p));
}

// Compares with the marker, not with written_, so repeats must be the number given to file(). A
// missing or unreadable file gives false.
bool TestTree::intact(const QString &relative, int repeats) const
{
    QFile f(path(relative));
    return f.open(QIODevice::ReadOnly) && f.readAll() == marker_.repeated(repeats);
}

bool TestTree::exists(const QString &relative) const
{
    struct stat st;
    // lstat does not follow links, so a link whose target is missing still exists here.
    return ::lstat(QFile::encodeName(path(relative)).constData(), &st) == 0;
}

// The record is left as it was, so gone().size() can be compared with fileCount() to see whether
// everything went. A file still there must be readable and equal to its record: one of the same
// length but zeroed ends the test.
QStringList TestTree::gone() const
{
    QStringList names;
    for (auto it = written_.cbegin(); it != written_.cend(); ++it) {
        QFile f(path(it.key()));
        if (!f.exists())
            names.append(it.key());
        else if (!f.open(QIODevice::ReadOnly) || f.readAll() != it.value())
            qFatal("%s is neither untouched nor gone", qPrintable(it.key()));
    }
    return names;
}

int TestTree::fileCount() const
{
    return int(written_.size());
}
