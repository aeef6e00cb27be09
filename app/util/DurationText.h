// Turns a number of seconds or minutes into words ("1 hour and 5 minutes")
// or letters ("1h 5m"), for the purge-time estimate of a listing and the
// Fill disk messages. Counts are 64-bit: a 20 TB disk at 1 MB/s is about
// 240 days of seconds, far past what 16-bit minutes could hold.
#pragma once

#include <QString>
#include <QtGlobal>

// Days, hours and minutes of the seconds, then the remaining seconds. The long
// form joins its parts with " and "; the short form is "1d 2h 3m 4s". A
// negative count is taken as 0.
QString DurationText(qint64 seconds, bool longForm);

// Days, hours and minutes of the minutes; "0 minutes" (or "0m") for none.
QString MinutesText(qint64 minutes, bool longForm);
