#include "platform/testing/TestTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

const QByteArray TestTree::kMarker = "QUILLON-TREE-MARKER ";

QString TestTree::root() const
{
    return dir_.path() + QLatin1Char('/');
}

QString TestTree::path(const QString &relative) const
{
    return root() + relative;
}

void TestTree::file(const QString &relative, mode_t mode, int repeats) const
{
    const QString p = path(relative);
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly) || f.write(kMarker.repeated(repeats)) < 0)
        qFatal("cannot write %s", qPrintable(p));
    f.close();
    ::chmod(QFile::encodeName(p).constData(), mode);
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

bool TestTree::intact(const QString &relative, int repeats) const
{
    QFile f(path(relative));
    return f.open(QIODevice::ReadOnly) && f.readAll() == kMarker.repeated(repeats);
}

bool TestTree::exists(const QString &relative) const
{
    struct stat st;
    return ::lstat(QFile::encodeName(path(relative)).constData(), &st) == 0;
}
