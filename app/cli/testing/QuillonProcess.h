// The real quillon program in a process of its own, as a script runs it:
// no display, no terminal (standard input, output and error are pipes), a
// pinned locale. For tests of the command line.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct QuillonOutcome {
    int status = -1;      // the exit status; -1 when it did not end normally
    QString out;
    QString err;
};

// The program beside the test's own executable.
QString QuillonProgram();

// wrapper: a program and its arguments that start quillon in turn, such as
// {"prlimit", "--nofile=64"}; none starts it directly.
QuillonOutcome RunQuillon(const QStringList &arguments, const QByteArray &input = {},
                          const QString &workingFolder = {}, const QStringList &wrapper = {});
