/*
 * Converts between calendar dates, texts and TDateTime values. The calendar arithmetic counts days
 * from 1970-01-01, and kEpochOffset shifts that count to day 0 of TDateTime. Decoding, formatting
 * and month arithmetic take a value apart with Split, and Compose joins day and time again. The
 * parsers move a shared position forward through the text and report failure as false; the
 * throwing variants are thin layers above them. Now reads a replaceable clock, which StrToDate and
 * its relatives also ask for the current year when a typed year is short.
 */
#include "DateTime.h"

#include <cmath>
#include <cstdint>
#include <ctime>
#include <utility>

#include "Exceptions.h"
#include "FormatSettings.h"

namespace {

constexpr long long kMsPerDay = 86400000LL;

// Days since 1970-01-01 of a proleptic Gregorian date.
constexpr long long DaysFromCivil(long long y, int m, int d) {
  // Years are counted from 1 March here, so January and February belong to the year before and a
  // leap day is the last day of its year.
  y -= m <= 2;
  // An era is 400 years or 146097 days. The -399 makes the division round down for negative years,
  // which keeps yoe within 0 to 399.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  // (153 * n + 2) / 5 gives the days before the nth month after March: 0, 31, 61, 92 and so on.
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil, with the same years starting in March.
void CivilFromDays(long long z, int& year, int& month, int& day) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. Day 1460 is the leap day that ends year 3:
  // (1460 - 1) / 365 = 3, where 1460 / 365 would already give 4.
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February go back to the following calendar year.
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// Equals -25569. Subtracting it turns a count from 1970-01-01 into a TDateTime day, adding it
// turns the day back.
constexpr long long kEpochOffset = DaysFromCivil(1899, 12, 30);

int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

// Whole-day number and milliseconds of the time of day.
void Split(TDateTime value, long long& day, long long& ms) {
  // Truncation and the absolute fraction follow the sign rule of TDateTime: -1.25 is day -1 at
  // 06:00, not day -2 at 18:00.
  const double whole = std::trunc(value);
  day = static_cast<long long>(whole);
  ms = std::llround(std::fabs(value - whole) * kMsPerDay);
  // A fraction just below one can round up to a full 86400000 ms. The carry keeps ms below a day,
  // so DecodeTime cannot give hour 24.
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    day += value < 0 ? -1 : 1;
  }
}

// Counterpart of Split: before day 0 the time is subtracted, so day -1 with time 0.25 gives -1.25.
// A plain sum would give -0.75, which Split reads as day 0.
TDateTime Compose(long long day, double time) {
  return day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
}

// The static lives inside the function so that it is constructed on first use, even if that
// happens while other globals are still being initialized.
std::function<TDateTime()>& Clock() {
  static std::function<TDateTime()> clock;
  return clock;
}

TDateTime SystemNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  const long long day = DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) - kEpochOffset;
  const int sec = local.tm_sec > 59 ? 59 : local.tm_sec;  // leap second
  // Nanoseconds are cut, not rounded, so the sum stays below one day.
  const long long ms = ((local.tm_hour * 60LL + local.tm_min) * 60 + sec) * 1000 + ts.tv_nsec / 1000000;
  return Compose(day, static_cast<double>(ms) / kMsPerDay);
}

// Pads with zeros after the sign and never shortens: 7 with width 2 gives "07", 123 stays "123".
void AppendNumber(std::string& out, long long value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (value < 0) out += '-';
  if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
  out += digits;
}

// Order of day, month and year in ShortDateFormat, as the letters 'd', 'm', 'y'.
std::string DateOrder() {
  // Only the first occurrence of each letter counts, so "yyyy-mm-dd" gives "ymd".
  std::string order;
  for (char c : FormatSettings.ShortDateFormat) {
    const char lc = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if ((lc == 'd' || lc == 'm' || lc == 'y') && order.find(lc) == std::string::npos) order += lc;
  }
  // Letters the format lacks are added at the end. The result has exactly three letters, which
  // ParseDate relies on when it indexes it.
  for (char lc : {'d', 'm', 'y'}) {
    if (order.find(lc) == std::string::npos) order += lc;
  }
  return order;
}

bool ReadNumber(std::string_view s, size_t& pos, int maxDigits, int& value, int& digits) {
  value = 0;
  digits = 0;
  while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
    // A digit too many fails the whole number instead of being left for the next step. The limit,
    // at most 4 here, also keeps value from overflowing.
    if (++digits > maxDigits) return false;
    value = value * 10 + (s[pos++] - '0');
  }
  return digits > 0;
}

// The year of two digits nearest to the current year.
int WindowYear(int twoDigits, int current) {
  // Starts in the current century and moves by 100 years if that is too far off. With 2024 as the
  // current year, 73 stays 2073, while 74 gives 2074, beyond 2073, and becomes 1974.
  int year = current - current % 100 + twoDigits;
  if (year > current + 49)
    year -= 100;
  else if (year <= current - 50)
    year += 100;
  return year;
}

// Reads a date at pos and leaves pos behind it; what may follow is for the caller to check.
bool ParseDate(std::string_view s, size_t& pos, TDateTime& value) {
  const std::string order = DateOrder();
  int year = 0, month = 0, day = 0, yearDigits = 0;
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      if (pos >= s.size() || s[pos] != FormatSettings.DateSeparator) return false;
      ++pos;
    }
    int n = 0, digits = 0;
    if (!ReadNumber(s, pos, order[k] == 'y' ? 4 : 2, n, digits)) return false;
    if (order[k] == 'y') {
      year = n;
      yearDigits = digits;
    } else if (order[k] == 'm')
      month = n;
    else
      day = n;
  }
  // The number of digits decides, not the value: "24" is placed near the current year, "0024"
  // stays the year 24.
  if (yearDigits <= 2) year = WindowYear(year, YearOf(Now()));
  return TryEncodeDate(year, month, day, value);
}

// Day, month and year of the parts of a typed date; false for a year of
// one or three digits.
bool TypedDateOf(std::string_view day, std::string_view month, std::string_view year, int currentYear,
                 TDateTime& value) {
  const auto number = [](std::string_view digits, size_t most, int& n) {
    if (digits.empty() || digits.size() > most) return false;
    n = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + (c - '0');
    }
    return true;
  };
  int d = 0, m = 0, y = 0;
  if (!number(day, 2, d) || !number(month, 2, m) || !number(year, 4, y)) return false;
  if (year.size() == 2)
    y = WindowYear(y, currentYear);
  else if (year.size() != 4)
    return false;
  return TryEncodeDate(y, m, d, value);
}

bool ParseTime(std::string_view s, size_t& pos, double& time) {
  int h = 0, n = 0, sec = 0, ms = 0, digits = 0;
  if (!ReadNumber(s, pos, 2, h, digits)) return false;
  if (pos >= s.size() || s[pos] != FormatSettings.TimeSeparator) return false;
  ++pos;
  if (!ReadNumber(s, pos, 2, n, digits)) return false;
  if (pos < s.size() && s[pos] == FormatSettings.TimeSeparator) {
    ++pos;
    if (!ReadNumber(s, pos, 2, sec, digits)) return false;
    if (pos < s.size() && s[pos] == '.') {
      ++pos;
      if (!ReadNumber(s, pos, 3, ms, digits)) return false;
      // The digits are a decimal fraction of a second, so ".5" becomes 500 ms and ".05" becomes 50
      // ms.
      for (; digits < 3; ++digits) ms *= 10;
    }
  }
  // Milliseconds need no check, as three digits cannot exceed 999.
  if (h > 23 || n > 59 || sec > 59) return false;
  time = static_cast<double>(((h * 60LL + n) * 60 + sec) * 1000 + ms) / kMsPerDay;
  return true;
}

// Bytes compare as unsigned; as signed chars, the bytes of a UTF-8 umlaut would be negative and be
// trimmed as blanks.
std::string_view TrimView(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
  return s;
}

bool ParseDateOnly(std::string_view text, TDateTime& value) {
  const std::string_view s = TrimView(text);
  size_t pos = 0;
  TDateTime v = 0;
  // Text left over after the date makes it invalid. The result goes through v, so value changes
  // only on full success.
  if (!ParseDate(s, pos, v) || pos != s.size()) return false;
  value = v;
  return true;
}

bool ParseDateTime(std::string_view text, TDateTime& value) {
  const std::string_view s = TrimView(text);
  size_t pos = 0;
  TDateTime date = 0;
  if (!ParseDate(s, pos, date)) return false;
  double time = 0;
  if (pos < s.size()) {
    if (s[pos] != ' ') return false;
    while (pos < s.size() && s[pos] == ' ') ++pos;
    // The text is already trimmed, so blanks after the date promise a time, and nothing may follow
    // it.
    if (!ParseTime(s, pos, time) || pos != s.size()) return false;
  }
  value = Compose(static_cast<long long>(date), time);
  return true;
}

[[noreturn]] void ThrowNoDate(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' ist kein gültiges Datum");
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
  // The month is checked before DaysInMonth, which uses it as an array index.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
    return false;
  }
  value = static_cast<double>(DaysFromCivil(year, month, day) - kEpochOffset);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime v = 0;
  if (!TryEncodeDate(year, month, day, v)) {
    throw EConvertError("Ungültiges Datum: Jahr " + std::to_string(year) + ", Monat " +
                        std::to_string(month) + ", Tag " + std::to_string(day));
  }
  return v;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999) {
    throw EConvertError("Ungültige Uhrzeit: " + std::to_string(hour) + ":" + std::to_string(minute) + ":" +
                        std::to_string(second) + "." + std::to_string(millisecond));
  }
  return static_cast<double>(((hour * 60LL + minute) * 60 + second) * 1000 + millisecond) / kMsPerDay;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  long long d = 0, ms = 0;
  // DecodeDate and DecodeTime both use Split, so they agree on the day when a time rounds up to
  // midnight.
  Split(value, d, ms);
  CivilFromDays(d + kEpochOffset, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond) {
  long long d = 0, ms = 0;
  Split(value, d, ms);
  // For example, 49530250 ms gives 13:45:30.250.
  millisecond = static_cast<int>(ms % 1000);
  second = static_cast<int>(ms / 1000 % 60);
  minute = static_cast<int>(ms / 60000 % 60);
  hour = static_cast<int>(ms / 3600000);
}

int YearOf(TDateTime value) {
  int y, m, d;
  DecodeDate(value, y, m, d);
  return y;
}

int MonthOf(TDateTime value) {
  int y, m, d;
  DecodeDate(value, y, m, d);
  return m;
}

int DayOf(TDateTime value) {
  int y, m, d;
  DecodeDate(value, y, m, d);
  return d;
}

// Day 0 gives (0 + 5) % 7 = 5 and so 6, Saturday. The extra + 7 is for days before it, where %
// gives a negative remainder: day -6 gives -1, then 6, and so 7, Sunday.
int DayOfTheWeek(TDateTime value) {
  long long day = 0, ms = 0;
  Split(value, day, ms);
  // Day 0, 1899-12-30, was a Saturday.
  const long long fromMonday = ((day + 5) % 7 + 7) % 7;
  return static_cast<int>(fromMonday) + 1;
}

// For Friday 2021-01-01 the Thursday is 2020-12-31, 365 days after the first of its year: 365 / 7
// + 1 = week 53, counted in 2020.
int WeekOfTheYear(TDateTime value) {
  long long day = 0, ms = 0;
  Split(value, day, ms);
  // The week belongs to the year of its Thursday.
  const long long thursday = day - DayOfTheWeek(static_cast<double>(day)) + 4;
  int year, month, dayOfMonth;
  CivilFromDays(thursday + kEpochOffset, year, month, dayOfMonth);
  const long long firstOfYear = DaysFromCivil(year, 1, 1) - kEpochOffset;
  return static_cast<int>((thursday - firstOfYear) / 7 + 1);
}

TDateTime IncMonth(TDateTime value, int months) {
  long long day = 0, ms = 0;
  Split(value, day, ms);
  int y, m, d;
  CivilFromDays(day + kEpochOffset, y, m, d);
  // Counts months from year 0, so that a year change needs no special case: January 2024 less one
  // month is 24287, which splits into 2023 and month 12.
  const long long total = y * 12LL + (m - 1) + months;
  // The -11 rounds down for negative totals, keeping newMonth within 1 to 12. EncodeDate then
  // throws for a year outside 1 to 9999.
  const int newYear = static_cast<int>(total >= 0 ? total / 12 : (total - 11) / 12);
  const int newMonth = static_cast<int>(total - newYear * 12LL) + 1;
  const int newDay = d > DaysInMonth(newYear, newMonth) ? DaysInMonth(newYear, newMonth) : d;
  const TDateTime date = EncodeDate(newYear, newMonth, newDay);
  return Compose(static_cast<long long>(date), static_cast<double>(ms) / kMsPerDay);
}

TDateTime Now() {
  const auto& clock = Clock();
  return clock ? clock() : SystemNow();
}

TDateTime Date() { return std::trunc(Now()); }

void SetClock(std::function<TDateTime()> clock) { Clock() = std::move(clock); }

// The cast drops the fraction, so a value holding only a time of day also gives "".
std::string FormatDate(std::string_view format, TDateTime value) {
  return static_cast<int64_t>(value) == 0 ? std::string() : FormatDateTime(format, value);
}

std::string FormatDateTime(std::string_view format, TDateTime value) {
  int year, month, day, hour, minute, second, ms;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, ms);
  std::string out;
  size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c == '"' || c == '\'') {
      // A quote without its partner takes the rest of the format as text.
      const size_t close = format.find(c, i + 1);
      const size_t end = close == std::string_view::npos ? format.size() : close;
      out.append(format.substr(i + 1, end - i - 1));
      i = end == format.size() ? end : end + 1;
      continue;
    }
    const char lc = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    size_t run = 1;
    // Only format letters are gathered into runs, in either case; any other character is handled
    // singly. A longer run adds nothing for months and days: "mmmm" still gives two digits.
    if (lc == 'y' || lc == 'm' || lc == 'd' || lc == 'h' || lc == 'n' || lc == 's' || lc == 'z') {
      while (i + run < format.size() && (format[i + run] | 0x20) == lc) ++run;
    }
    const int width = run >= 2 ? 2 : 1;
    switch (lc) {
      case 'y':
        if (run <= 2)
          AppendNumber(out, year % 100, 2);
        else
          AppendNumber(out, year, 4);
        break;
      case 'm':
        AppendNumber(out, month, width);
        break;
      case 'd':
        AppendNumber(out, day, width);
        break;
      case 'h':
        AppendNumber(out, hour, width);
        break;
      case 'n':
        AppendNumber(out, minute, width);
        break;
      case 's':
        AppendNumber(out, second, width);
        break;
      case 'z':
        AppendNumber(out, ms, run >= 2 ? 3 : 1);
        break;
      case '/':
        out += FormatSettings.DateSeparator;
        break;
      case ':':
        out += FormatSettings.TimeSeparator;
        break;
      default:
        out += c;
        break;
    }
    i += run;
  }
  return out;
}

// Unlike FormatDate, this writes the zero date as an ordinary date.
std::string DateToStr(TDateTime value) { return FormatDateTime(FormatSettings.ShortDateFormat, value); }

TDateTime StrToDate(std::string_view text) {
  TDateTime v = 0;
  if (!ParseDateOnly(text, v)) ThrowNoDate(text);
  return v;
}

bool TryStrToDate(std::string_view text, TDateTime& value) { return ParseDateOnly(text, value); }

TDateTime StrToDateDef(std::string_view text, TDateTime defaultValue) {
  TDateTime v = defaultValue;
  // The result can be ignored because a failed parse leaves v at defaultValue.
  ParseDateOnly(text, v);
  return v;
}

TDateTime StrToDateTime(std::string_view text) {
  TDateTime v = 0;
  if (!ParseDateTime(text, v)) ThrowNoDate(text);
  return v;
}

bool TryStrToDateTime(std::string_view text, TDateTime& value) { return ParseDateTime(text, value); }

// Cuts the text into one to three parts and leaves the check for digits to TypedDateOf.
bool TryReadTypedDate(std::string_view text, TDateTime today, TDateTime& value, TDateTime partsFrom) {
  const std::string_view s = TrimView(text);
  const int currentYear = YearOf(today);
  std::string_view parts[3];
  int count = 0;
  if (s.find_first_of(".,") == std::string_view::npos) {
    // The digits alone: dd, ddmm, ddmmyy or ddmmyyyy.
    if (s.empty() || s.size() == 3 || s.size() == 5 || s.size() == 7 || s.size() > 8) return false;
    parts[count++] = s.substr(0, 2);
    if (s.size() > 2) parts[count++] = s.substr(2, 2);
    if (s.size() > 4) parts[count++] = s.substr(4);
  } else {
    size_t start = 0;
    while (start <= s.size() && count < 3) {
      // The third part takes everything that remains, so a further separator inside it makes the
      // year invalid.
      size_t end = count < 2 ? s.find_first_of(".,", start) : s.size();
      if (end == std::string_view::npos) end = s.size();
      parts[count++] = s.substr(start, end - start);
      start = end + 1;
    }
    if (start <= s.size()) return false;  // more than three parts
    // One separator may follow the last part.
    std::string_view& last = parts[count - 1];
    if (!last.empty() && (last.back() == '.' || last.back() == ',')) last.remove_suffix(1);
    // "7.2." is cut into "7", "2" and an empty part; dropping the last leaves day and month.
    if (count > 1 && last.empty()) --count;
  }
  if (count == 3) return TypedDateOf(parts[0], parts[1], parts[2], currentYear, value);
  if (static_cast<int64_t>(partsFrom) == 0) return false;
  // The parts not typed are those of partsFrom.
  int year = 0, month = 0, day = 0;
  DecodeDate(partsFrom, year, month, day);
  // Kept in named strings because the views passed to TypedDateOf point into them.
  const std::string ownMonth = std::to_string(month);
  const std::string ownYear = std::to_string(year);
  // TypedDateOf would move a two-digit year to another century and refuse one or three digits, so
  // years before 1000 are not filled in.
  if (ownYear.size() != 4) return false;
  return TypedDateOf(parts[0], count > 1 ? parts[1] : std::string_view(ownMonth), ownYear, currentYear,
                     value);
}

bool TryISODateToDate(std::string_view text, TDateTime& value) {
  // No trimming here: a blank on either side already breaks the length of 10.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int fields[3] = {0, 0, 0};
  const std::string_view parts[3] = {text.substr(0, 4), text.substr(5, 2), text.substr(8, 2)};
  for (int i = 0; i < 3; ++i) {
    for (const char c : parts[i]) {
      if (c < '0' || c > '9') return false;
      fields[i] = fields[i] * 10 + (c - '0');
    }
  }
  return TryEncodeDate(fields[0], fields[1], fields[2], value);
}
