// Dates of either era between the program and the server: the server writes
// a year before 1 as "0044-03-15 BC" and reads the same form, which the
// calendar routines of the system (years 1 to 9999) know nothing of.
#pragma once

#include "sql/core/sysutils.h"

// The value of a date or moment text of the server in the ISO date style,
// a BC date in the era form, a zone offset dropped: false for a text no
// value holds as it is (infinity, a year past 9999, a fraction the day number
// cannot keep so far from day 0).
bool TryParseServerMoment(const char* text, int length, TDateTime& value);
// The value of a time text ("hh:nn:ss[.f...]", a zero zone offset dropped),
// up to "24:00:00" as a span of one day; false for any other text, a time
// with another offset too.
bool TryParseServerTime(const char* text, int length, TDateTime& value);
