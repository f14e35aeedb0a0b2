/*
 * Checks date arithmetic, formatting and parsing on a number whose whole part counts days from
 * 1899-12-30 and whose fraction is the time of day. The functions depend on two process-wide
 * states, FormatSettings and the clock, which the fixture sets before a test and puts back after
 * it. Many tests walk a table of cases, turn the result back into year, month and day, and compare
 * those. Where parsing fails, the output variable must keep the value it had before, so it is
 * preset to a number that the case would not produce.
 */
#include "DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>

#include "Exceptions.h"
#include "FormatSettings.h"

namespace {

// Year, month and day in the order of the arguments to EncodeDate, so that the tables below can
// write dates as plain braces.
struct Ymd {
  int y, m, d;
};

Ymd YmdOf(TDateTime v) {
  Ymd r{};
  DecodeDate(v, r.y, r.m, r.d);
  return r;
}

// Each test starts from the program's own settings and a fixed clock.
class DateTimeTest : public ::testing::Test {
 protected:
  // The settings are saved before they are changed. With '-' as the separator, the slashes in the
  // short format stand for hyphens, so dates are read and written like 2019-03-06.
  void SetUp() override {
    saved_ = FormatSettings;
    FormatSettings.DateSeparator = '-';
    FormatSettings.ShortDateFormat = "yyyy/mm/dd";
    SetClock([] { return EncodeDate(2019, 3, 6) + EncodeTime(13, 17, 44, 0); });
  }
  void TearDown() override {
    // A null clock brings back the system time. Without this, later tests in the same process
    // would go on living in March 2019.
    SetClock(nullptr);
    FormatSettings = saved_;
  }
  TFormatSettings saved_;
};

TEST_F(DateTimeTest, DayNumbersCountFromTheZeroDate) {
  struct Case {
    int y, m, d;
    double days;
  };
  // Day 0 is 30 December, so 1 January 1900 is day 2. Adding 31 and 28 days gives 61 for 1 March,
  // which holds because 1900 was no leap year. Negative numbers reach back to the first day of
  // year 1.
  const Case cases[] = {
      {1899, 12, 30, 0},   {1899, 12, 29, -1},  {1900, 1, 1, 2},      {1900, 3, 1, 61},
      {2000, 1, 1, 36526}, {2019, 3, 6, 43530}, {2020, 2, 29, 43890}, {1, 1, 1, -693593},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.days) << c.y << "-" << c.m << "-" << c.d;
    const Ymd back = YmdOf(c.days);
    EXPECT_EQ(back.y, c.y);
    EXPECT_EQ(back.m, c.m);
    EXPECT_EQ(back.d, c.d);
  }
}

// The sign belongs to the whole day, not to the time. In -1.25 the whole part is -1, the 29th, and
// the fraction .25 is 06:00. In -0.5 the whole part is 0, so it is noon on the 30th and not on the
// day before.
TEST_F(DateTimeTest, ZeroDateIsWrittenAs18991230) {
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", 0), "1899-12-30");
  EXPECT_EQ(YearOf(0), 1899);
  EXPECT_EQ(MonthOf(0), 12);
  EXPECT_EQ(DayOf(0), 30);
  // Before day 0 the fraction still adds time of day.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", -1.25), "1899-12-29 06:00");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", -0.5), "1899-12-30 12:00");
  // Shown, it is no date; a day next to it is one.
  EXPECT_EQ(FormatDate("dd.mm.yyyy", 0), "");
  EXPECT_EQ(FormatDate("dd.mm.yyyy", 0.75), "");
  EXPECT_EQ(FormatDate("dd.mm.yyyy", 1), "31.12.1899");
  EXPECT_EQ(FormatDate("dd.mm.yyyy", -1), "29.12.1899");
}

TEST_F(DateTimeTest, ImpossibleDatesAreRefused) {
  // The last two rows mark the range of years, which runs from 1 to 9999.
  const Ymd bad[] = {{2019, 2, 29}, {2020, 2, 30}, {2019, 4, 31}, {2019, 13, 1},
                     {2019, 0, 1},  {0, 1, 1},     {10000, 1, 1}};
  for (const auto& c : bad) {
    EXPECT_THROW(EncodeDate(c.y, c.m, c.d), EConvertError) << c.y << "-" << c.m << "-" << c.d;
    // The 7 must survive the refused call; a caller may keep its old value in the variable.
    TDateTime v = 7;
    EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d, v));
    EXPECT_EQ(v, 7);
  }
  // Hour 24 is refused as well; midnight is hour 0 of the next day.
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
}

TEST_F(DateTimeTest, TimeOfDayRoundTrips) {
  // One millisecond before midnight. The fraction is a rounded binary number, so decoding must
  // neither lose the last millisecond nor carry over into the 7th.
  const TDateTime v = EncodeDate(2019, 3, 6) + EncodeTime(23, 59, 59, 999);
  int h, n, s, ms;
  DecodeTime(v, h, n, s, ms);
  EXPECT_EQ(h, 23);
  EXPECT_EQ(n, 59);
  EXPECT_EQ(s, 59);
  EXPECT_EQ(ms, 999);
  EXPECT_EQ(YmdOf(v).d, 6);
}

TEST_F(DateTimeTest, FormatsThePatternsInUse) {
  const TDateTime v = EncodeDate(2019, 3, 6) + EncodeTime(13, 17, 44, 5);
  struct Case {
    char sep;
    const char* format;
    const char* expected;
  };
  // Minutes are nn, because mm is the month. Quoted text is copied as it stands, in either kind of
  // quotes, and pattern letters work in both cases.
  const Case cases[] = {
      {'-', "yyyy-mm-dd", "2019-03-06"},
      {'-', "yyyy-mm-dd-hh-nn-ss", "2019-03-06-13-17-44"},
      {'-', "dd.mm.yyyy", "06.03.2019"},
      {'-', "mm.yyyy", "03.2019"},
      {'-', "yyyy-mm", "2019-03"},
      {'-', "yyyy", "2019"},
      {'-', "d.m.yy", "6.3.19"},
      {'-', "yyyy/mm/dd", "2019-03-06"},  // '/' is the date separator
      {'.', "dd/mm/yyyy", "06.03.2019"},
      {'-', "hh:nn:ss.zzz", "13:17:44.005"},
      {'-', "'Stand' dd.mm.", "Stand 06.03."},
      {'-', "\"yyyy\" yyyy", "yyyy 2019"},
      {'-', "YYYY-MM-DD", "2019-03-06"},
  };
  for (const auto& c : cases) {
    FormatSettings.DateSeparator = c.sep;
    EXPECT_EQ(FormatDateTime(c.format, v), c.expected) << c.format;
  }
}

TEST_F(DateTimeTest, ParsesUnderTheProcessSettings) {
  struct Case {
    char sep;
    const char* format;
    const char* text;
    std::optional<Ymd> expected;
  };
  // Digits may be fewer than the pattern shows, as in 2019-3-6, but not more, as in 2019-003-06.
  // For two-digit years 68 becomes 2068, 49 years ahead of the fixed clock, and 70 becomes 1970,
  // 49 years back.
  const Case cases[] = {
      // The program's settings: stored dates.
      {'-', "yyyy/mm/dd", "2019-03-06", Ymd{2019, 3, 6}},
      {'-', "yyyy/mm/dd", "2019-3-6", Ymd{2019, 3, 6}},
      {'-', "yyyy/mm/dd", " 2019-03-06 ", Ymd{2019, 3, 6}},
      {'-', "yyyy/mm/dd", "1899-12-30", Ymd{1899, 12, 30}},
      {'-', "yyyy/mm/dd", "2020-02-29", Ymd{2020, 2, 29}},
      {'-', "yyyy/mm/dd", "2019-02-29", std::nullopt},
      {'-', "yyyy/mm/dd", "06.03.2019", std::nullopt},
      {'-', "yyyy/mm/dd", "2019-03-06 10:00", std::nullopt},
      {'-', "yyyy/mm/dd", "2019-03", std::nullopt},
      {'-', "yyyy/mm/dd", "2019-003-06", std::nullopt},
      {'-', "yyyy/mm/dd", "NULL", std::nullopt},
      {'-', "yyyy/mm/dd", "", std::nullopt},
      // The result files' settings.
      {'.', "dd/mm/yyyy", "31.12.2009", Ymd{2009, 12, 31}},
      {'.', "dd/mm/yyyy", "1.6.2013", Ymd{2013, 6, 1}},
      {'.', "dd/mm/yyyy", "2009-12-31", std::nullopt},
      {'.', "dd/mm/yyyy", "31.06.2013", std::nullopt},
      // Two-digit years fall within 50 years of today (2019).
      {'.', "dd/mm/yyyy", "06.03.19", Ymd{2019, 3, 6}},
      {'.', "dd/mm/yyyy", "06.03.68", Ymd{2068, 3, 6}},
      {'.', "dd/mm/yyyy", "06.03.70", Ymd{1970, 3, 6}},
  };
  for (const auto& c : cases) {
    FormatSettings.DateSeparator = c.sep;
    FormatSettings.ShortDateFormat = c.format;
    // Zero would not do as the preset value, since 1899-12-30 is a valid case here and reads as 0.
    TDateTime v = -5;
    const bool ok = TryStrToDate(c.text, v);
    EXPECT_EQ(ok, c.expected.has_value()) << c.text << " under " << c.format;
    if (c.expected && ok) {
      const Ymd got = YmdOf(v);
      EXPECT_EQ(got.y, c.expected->y) << c.text;
      EXPECT_EQ(got.m, c.expected->m) << c.text;
      EXPECT_EQ(got.d, c.expected->d) << c.text;
      EXPECT_EQ(v, std::trunc(v)) << c.text;
    } else {
      EXPECT_EQ(v, -5) << "untouched: " << c.text;
      // The three ways to parse must agree on a bad text: one returns false, one throws, one gives
      // the default.
      EXPECT_THROW(StrToDate(c.text), EConvertError) << c.text;
      EXPECT_EQ(StrToDateDef(c.text, 0), 0) << c.text;
    }
  }
}

struct TTypedCase {
  const char* text;
  std::optional<Ymd> expected;  // none: no date
};

// Each text read on 16.12.2026, the parts not typed taken from partsFrom.
template <size_t N>
void ExpectTypedDates(const TTypedCase (&cases)[N], TDateTime partsFrom) {
  for (const TTypedCase& c : cases) {
    TDateTime v = -5;
    const bool ok = TryReadTypedDate(c.text, EncodeDate(2026, 12, 16), v, partsFrom);
    // An assertion that stops, because the code below reads c.expected, which must hold a date by
    // then. It leaves this helper and not the calling test.
    ASSERT_EQ(ok, c.expected.has_value()) << c.text;
    if (!ok) {
      EXPECT_EQ(v, -5) << "untouched: " << c.text;
      continue;
    }
    const Ymd got = YmdOf(v);
    EXPECT_EQ(got.y, c.expected->y) << c.text;
    EXPECT_EQ(got.m, c.expected->m) << c.text;
    EXPECT_EQ(got.d, c.expected->d) << c.text;
  }
}

// What a German user types into a date field, read on a fixed day whatever
// the process settings (the program's own are set by the fixture).
TEST_F(DateTimeTest, TypedDatesAreReadAsGermanUsersTypeThem) {
  // One separator at the end is allowed, two are not. Without separators, six or eight digits are
  // read as day, month and year. In 2026 the years 76 to 99 fall in the 1900s: 1976 is 50 years
  // back and still taken, while 75 becomes 2075, 49 years ahead.
  const TTypedCase cases[] = {
      {"05.11.2026", Ymd{2026, 11, 5}},
      {"5.11.2026", Ymd{2026, 11, 5}},
      {"5.1.2026", Ymd{2026, 1, 5}},
      {"05,11,2026", Ymd{2026, 11, 5}},
      {"5.3,2026", Ymd{2026, 3, 5}},
      {"05112026", Ymd{2026, 11, 5}},
      {"05.11.2026.", Ymd{2026, 11, 5}},
      {"05.11.2026,", Ymd{2026, 11, 5}},
      {"5,11,26,", Ymd{2026, 11, 5}},
      {"  5.11.2026 ", Ymd{2026, 11, 5}},
      // Two-digit years: the century nearest to today.
      {"5.3.24", Ymd{2024, 3, 5}},
      {"1.7.27", Ymd{2027, 7, 1}},
      {"1.2.19", Ymd{2019, 2, 1}},
      {"1.2.80", Ymd{1980, 2, 1}},
      {"1.2.00", Ymd{2000, 2, 1}},
      {"010325", Ymd{2025, 3, 1}},
      {"31.12.76", Ymd{1976, 12, 31}},
      {"31.12.75", Ymd{2075, 12, 31}},
      // One or three digits of a year, or parts missing, make no date.
      {"5.3.2", std::nullopt},
      {"5.3.202", std::nullopt},
      {"5.3.20245", std::nullopt},
      {"53202", std::nullopt},
      {"0503202", std::nullopt},
      {"050320245", std::nullopt},
      {"5.3", std::nullopt},
      {"5.3.", std::nullopt},
      {"5.3,", std::nullopt},
      {"5.11.2026,,", std::nullopt},
      {"5.11.2026.,", std::nullopt},
      {"5..2026", std::nullopt},
      {"005.3.2026", std::nullopt},
      {"5.3.2026.1", std::nullopt},
      {"5. 3.2026", std::nullopt},
      {"2026-03-05", std::nullopt},
      {"31.02.2026", std::nullopt},
      {"29.02.2025", std::nullopt},
      {"29.02.24", Ymd{2024, 2, 29}},
      {"00.03.2026", std::nullopt},
      {"", std::nullopt},
  };
  // With 0 there is no date to take missing parts from, so "5.3" is refused here, whereas the next
  // test completes "7.2".
  ExpectTypedDates(cases, 0);
  // The century follows the day given, not the clock.
  TDateTime v = 0;
  // Seen from 2031, 2080 is 49 years ahead and 1980 is 51 years back. The fixture's clock in 2019
  // would give 1980 instead.
  ASSERT_TRUE(TryReadTypedDate("1.2.80", EncodeDate(2031, 1, 1), v));
  EXPECT_EQ(YearOf(v), 2080);
}

// A day alone, or a day and month, take the other parts from the date given
// (14.03.2025).
TEST_F(DateTimeTest, TypedPartsTakeTheRestFromTheDateGiven) {
  // The completed date must exist: 31 fits March, but 30.2 becomes 30 February 2025 and is
  // refused. Four digits are day and month, three are nothing. A year that is typed but too short,
  // as in 7.2.1, is not replaced by the given one.
  const TTypedCase cases[] = {
      {"7", Ymd{2025, 3, 7}},    {"07", Ymd{2025, 3, 7}},   {"7.", Ymd{2025, 3, 7}},
      {"7.2", Ymd{2025, 2, 7}},  {"7,2.", Ymd{2025, 2, 7}}, {"7,", Ymd{2025, 3, 7}},
      {"7.2,", Ymd{2025, 2, 7}}, {"0702", Ymd{2025, 2, 7}}, {"31", Ymd{2025, 3, 31}},
      {"30.2", std::nullopt},    {"123", std::nullopt},     {"7.2.1", std::nullopt},
      {".7", std::nullopt},      {"", std::nullopt},        {"5.3.24", Ymd{2024, 3, 5}},
  };
  ExpectTypedDates(cases, EncodeDate(2025, 3, 14));
}

TEST_F(DateTimeTest, ConversionErrorNamesTheText) {
  try {
    StrToDate("31.02.x");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    // The message quotes the text just as it was passed in, and what() must return the same words.
    EXPECT_EQ(e.Message(), "'31.02.x' ist kein gültiges Datum");
    EXPECT_STREQ(e.what(), e.Message().c_str());
  }
}

TEST_F(DateTimeTest, ScopedFormatIsUndoneAlsoByAnException) {
  try {
    TDateFormatScope awn('.', "dd/mm/yyyy");
    EXPECT_EQ(StrToDate("31.12.2009"), EncodeDate(2009, 12, 31));
    EXPECT_EQ(DateToStr(EncodeDate(2009, 12, 31)), "31.12.2009");
    // Throws on purpose while the scope is still open, so its settings are undone by stack
    // unwinding and not by a normal end of the block.
    StrToDate("kein Datum");
  } catch (const EConvertError&) {
  }
  EXPECT_EQ(FormatSettings.DateSeparator, '-');
  EXPECT_EQ(FormatSettings.ShortDateFormat, "yyyy/mm/dd");
  // The same text that was read inside the scope is now refused, which shows that parsing really
  // uses the restored settings.
  EXPECT_EQ(StrToDateDef("31.12.2009", 0), 0);
  EXPECT_EQ(StrToDate("2009-12-31"), EncodeDate(2009, 12, 31));
  EXPECT_EQ(DateToStr(EncodeDate(2009, 12, 31)), "2009-12-31");
}

TEST_F(DateTimeTest, DateWithOptionalTimeOfDay) {
  // Lives to the end of the test body, so it is undone before TearDown restores the saved
  // settings.
  TDateFormatScope awn('.', "dd/mm/yyyy");
  struct Case {
    const char* text;
    bool ok;
    int h, n, s;
  };
  // A time needs at least hours and minutes; seconds and milliseconds may be left out. The hour
  // may have one digit and be set off by two blanks.
  const Case cases[] = {
      {"14.06.2011 10:32:05", true, 10, 32, 5},
      {"14.06.2011  7:05", true, 7, 5, 0},
      {"14.06.2011", true, 0, 0, 0},
      {"14.06.2011 10:32:05.250", true, 10, 32, 5},
      {"14.06.2011 24:00", false, 0, 0, 0},
      {"14.06.2011 10", false, 0, 0, 0},
      {"14.06.2011x", false, 0, 0, 0},
      {"10:32 14.06.2011", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    TDateTime v = 0;
    ASSERT_EQ(TryStrToDateTime(c.text, v), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_THROW(StrToDateTime(c.text), EConvertError) << c.text;
      continue;
    }
    // The whole part must be exactly the day, with the time held in the fraction alone.
    EXPECT_EQ(std::trunc(v), EncodeDate(2011, 6, 14)) << c.text;
    int h, n, s, ms;
    DecodeTime(v, h, n, s, ms);
    EXPECT_EQ(h, c.h) << c.text;
    EXPECT_EQ(n, c.n) << c.text;
    EXPECT_EQ(s, c.s) << c.text;
  }
}

TEST_F(DateTimeTest, MonthAdditionClampsToTheMonthEnd) {
  struct Case {
    Ymd from;
    int months;
    Ymd to;
  };
  // A day that the target month lacks becomes its last day, so 31 January gives 28 or 29 February.
  // Going back 27 months from March 2019 is three months to December 2018 and two more years to
  // December 2016.
  const Case cases[] = {
      {{2019, 1, 31}, 1, {2019, 2, 28}},  {{2020, 1, 31}, 1, {2020, 2, 29}},
      {{2019, 3, 31}, -1, {2019, 2, 28}}, {{2019, 8, 31}, 1, {2019, 9, 30}},
      {{2019, 12, 15}, 1, {2020, 1, 15}}, {{2019, 1, 15}, -1, {2018, 12, 15}},
      {{2020, 2, 29}, 12, {2021, 2, 28}}, {{2019, 5, 31}, 0, {2019, 5, 31}},
      {{2019, 3, 17}, 24, {2021, 3, 17}}, {{2019, 3, 17}, -27, {2016, 12, 17}},
  };
  for (const auto& c : cases) {
    const TDateTime from = EncodeDate(c.from.y, c.from.m, c.from.d);
    const Ymd got = YmdOf(IncMonth(from, c.months));
    EXPECT_EQ(got.y, c.to.y) << c.from.y << "-" << c.from.m << "-" << c.from.d << " + " << c.months;
    EXPECT_EQ(got.m, c.to.m) << c.from.y << "-" << c.from.m << "-" << c.from.d << " + " << c.months;
    EXPECT_EQ(got.d, c.to.d) << c.from.y << "-" << c.from.m << "-" << c.from.d << " + " << c.months;
  }
  // The time of day must survive even when the day is moved back to the 28th.
  const TDateTime withTime = EncodeDate(2019, 1, 31) + EncodeTime(8, 30, 0, 0);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", IncMonth(withTime)), "2019-02-28 08:30");
}

TEST_F(DateTimeTest, IsoDaysAndWeeksOfTheYear) {
  struct Case {
    Ymd day;
    int dayOfWeek;
    int week;
  };
  // Days run from Monday as 1 to Sunday as 7, and a week belongs to the year that holds its
  // Thursday. 31 December 2018 is a Monday whose Thursday is 3 January 2019, hence week 1. 31
  // December 2020 is itself a Thursday, so week 53 lasts until Sunday, 3 January 2021.
  const Case cases[] = {
      // Day 0; the Monday of the next year's week 1.
      {{1899, 12, 30}, 6, 52},
      {{2018, 12, 31}, 1, 1},
      {{2019, 12, 29}, 7, 52},
      {{2019, 12, 30}, 1, 1},
      // A week 53, whose Sunday lies in the next year.
      {{2020, 12, 31}, 4, 53},
      {{2021, 1, 3}, 7, 53},
      {{2021, 1, 4}, 1, 1},
      {{2021, 12, 26}, 7, 51},
      {{2024, 2, 29}, 4, 9},
      // Before day 0.
      {{1800, 1, 1}, 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.day.y << "-" << c.day.m << "-" << c.day.d);
    const TDateTime day = EncodeDate(c.day.y, c.day.m, c.day.d);
    EXPECT_EQ(DayOfTheWeek(day), c.dayOfWeek);
    EXPECT_EQ(WeekOfTheYear(day), c.week);
    // The time of day counts back before day 0.
    const TDateTime evening = day >= 0 ? day + EncodeTime(23, 59, 0, 0) : day - EncodeTime(23, 59, 0, 0);
    // For 1800 the evening is reached by subtracting. Adding the fraction to a negative day number
    // would change its whole part to that of the following day.
    EXPECT_EQ(DayOfTheWeek(evening), c.dayOfWeek);
    EXPECT_EQ(WeekOfTheYear(evening), c.week);
  }
  // Century years are leap years only when 400 divides them, so 2000 is one while 1900 and 2100
  // are not.
  const std::pair<int, bool> years[] = {
      {2019, false}, {2020, true}, {1900, false}, {2000, true}, {2100, false}};
  for (const auto& [year, leap] : years) EXPECT_EQ(IsLeapYear(year), leap) << year;
}

TEST_F(DateTimeTest, IsoDateTextsReadWhateverTheSettings) {
  // Under this format StrToDate would expect the day first, so a reader that used the settings
  // would fail on the texts below.
  FormatSettings.ShortDateFormat = "dd/mm/yyyy";
  TDateTime value = -1;
  ASSERT_TRUE(TryISODateToDate("2020-02-29", value));
  EXPECT_EQ(value, EncodeDate(2020, 2, 29));
  // The form is strict: four, two and two digits joined by hyphens. "2021-01-1 " and "+021-01-01"
  // have the right length but hold a blank or a sign where a digit belongs.
  for (const char* text : {"2021-02-29", "2021-13-01", "2021-1-01", "2021-01-1 ", "21-01-01", "2021/01/01",
                           "2021-01-0x", "+021-01-01", "0000-01-01", ""}) {
    value = -1;
    EXPECT_FALSE(TryISODateToDate(text, value)) << text;
    EXPECT_EQ(value, -1) << text;
  }
}

TEST_F(DateTimeTest, TodayComesFromTheInjectedClock) {
  EXPECT_EQ(Date(), EncodeDate(2019, 3, 6));
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd-hh-nn-ss", Now()), "2019-03-06-13-17-44");
  // The fraction 0.75 is 18:00, which Date has to drop. A new clock takes effect at once.
  SetClock([] { return EncodeDate(2010, 1, 1) + 0.75; });
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", Date()), "2010-01-01");
  SetClock(nullptr);
  // Fails if the clock from 2010 is still in place.
  EXPECT_GT(Now(), EncodeDate(2020, 1, 1));  // the system clock again
  EXPECT_EQ(Date(), std::trunc(Date()));
}

}  // namespace
