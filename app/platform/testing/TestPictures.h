// Pictures for tests that look for a purged file's contents on a raw disk
// image: each is 64 KiB of bytes that do not repeat, led by its own marker,
// so a stretch of it found anywhere in the image means its contents are
// still there (as a carving tool would find them).
#pragma once

#include <QByteArray>
#include <QString>

// Picture number n, always the same bytes.
QByteArray TestPicture(int n);

// Pictures 0 .. count-1 written into folder as p0.jpg, p1.jpg, ...; false
// when one could not be written in full.
bool WriteTestPictures(const QString &folder, int count);

// How many of pictures 0 .. count-1 the file at image still holds (a
// stretch of 64 bytes from each, past its marker, found anywhere); -1 when
// it cannot be read.
int TestPicturesIn(const QString &image, int count);
