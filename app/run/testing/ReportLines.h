// Reports as tests compare them: without the lines that differ from one run
// or one machine to the next.
#pragma once

#include <QString>
#include <QStringList>

// The report without its closing date and time line. lineBreak: "\n" for
// what the terminal shows. A report that does not end with that line comes
// back marked, so that no comparison with it passes.
QString WithoutClosingLine(const QString &report, const QString &lineBreak = QStringLiteral("\r\n"));

// A purge's report lines without those that tell of this machine: the notes
// on what its storage keeps, and the trim of its free space with the blank
// line after it (they depend on the disk the test runs on, and on whether it
// runs as root).
QStringList WithoutThisMachinesLines(QStringList lines);
