#pragma once
// The date-time value and its routines. Dates parse and format under the
// process-wide FormatSettings (DateSeparator, ShortDateFormat).
#include <functional>
#include <string>
#include <string_view>

// Days since 1899-12-30 (day 0, the zero date); the fraction is the time of
// day. Before day 0 the whole part counts back and the fraction still adds time.
using TDateTime = double;

// Day value of a calendar date; throws EConvertError for an impossible date
// or a year outside 1 to 9999.
TDateTime EncodeDate(int year, int month, int day);

// EncodeDate's rule; false (value untouched) instead of the exception.
bool TryEncodeDate(int year, int month, int day, TDateTime& value);

// Fraction of a day; throws EConvertError outside 0:00:00.000 to 23:59:59.999.
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);

// Year, month and day of the value's whole-day part (truncated toward zero).
void DecodeDate(TDateTime value, int& year, int& month, int& day);

// Hour, minute, second and millisecond of the value's time of day.
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond);

int YearOf(TDateTime value);   // year of DecodeDate
int MonthOf(TDateTime value);  // month of DecodeDate, 1 to 12
int DayOf(TDateTime value);    // day of the month of DecodeDate

// ISO 8601 day of the week of the value's whole-day part: 1 Monday to 7
// Sunday.
int DayOfTheWeek(TDateTime value);
// ISO 8601 week of the value's whole-day part, 1 to 53: week 1 is the week
// of the year's first Thursday, so 31 December may lie in week 1 of the next
// year and 1 January in the last week of the year before.
int WeekOfTheYear(TDateTime value);
// Whether the year has a 29 February.
bool IsLeapYear(int year);

// Adds months (negative: back); a day beyond the new month's end becomes its
// last day (31 January + 1 month = 28 or 29 February). Keeps the time of day.
TDateTime IncMonth(TDateTime value, int months = 1);

// Local date and time from the clock.
TDateTime Now();

// Today: Now() without its time of day.
TDateTime Date();

// Replaces the clock behind Now() and Date() (tests fix the day); an empty
// function puts the system's local clock back.
void SetClock(std::function<TDateTime()> clock);

// Formats with the letters yyyy, yy, mm, m, dd, d (date), hh, h, nn, n, ss,
// s, zzz (time); '/' writes DateSeparator, ':' TimeSeparator, text in single
// or double quotes is written as it is, other characters as they are.
// ("yyyy-mm-dd", "dd.mm.yyyy", "yyyy-mm-dd-hh-nn-ss" …)
std::string FormatDateTime(std::string_view format, TDateTime value);

// FormatDateTime for a date that is set; "" for the zero date (whole-day
// part 0), which shows and prints as no date.
std::string FormatDate(std::string_view format, TDateTime value);

// FormatDateTime with ShortDateFormat.
std::string DateToStr(TDateTime value);

// Parses day, month and year joined by DateSeparator in the order that
// ShortDateFormat gives (surrounding blanks ignored; a year of one or two
// digits falls within 50 years of today). Throws EConvertError.
TDateTime StrToDate(std::string_view text);

// StrToDate's rule; false (value untouched) instead of the exception.
bool TryStrToDate(std::string_view text, TDateTime& value);

// StrToDate's rule; defaultValue instead of the exception (records read dates
// with StrToDateDef(text, 0): an unreadable date is the zero date).
TDateTime StrToDateDef(std::string_view text, TDateTime defaultValue);

// A date as a German user types it, whatever the process settings: day,
// month and year joined by "." or "," (day and month of one or two digits,
// a separator after the last part allowed), or the digits alone as ddmmyy or
// ddmmyyyy; blanks around are ignored. A year of two digits is the one
// nearest to today's year (within 50 years, as StrToDate reads it); one of
// one or three digits makes no date. With partsFrom a date (not 0), a day
// alone ("7", "07") or a day and month ("7.2", "0702") take the missing
// parts from it. False (value untouched) for any other text or an impossible
// date.
bool TryReadTypedDate(std::string_view text, TDateTime today, TDateTime& value, TDateTime partsFrom = 0);

// A date as StrToDate reads it, optionally followed by blanks and a time
// h:n[:s[.zzz]] with TimeSeparator. Throws EConvertError.
TDateTime StrToDateTime(std::string_view text);

// StrToDateTime's rule; false (value untouched) instead of the exception.
bool TryStrToDateTime(std::string_view text, TDateTime& value);

// A date written exactly "yyyy-mm-dd" (the form of SQLite's date functions),
// whatever the process settings; false (value untouched) for any other text
// or an impossible date.
bool TryISODateToDate(std::string_view text, TDateTime& value);
