/*
 * Checks how texts are put together and numbers converted. Format replaces %1, %2 and so on by the
 * argument of that number, given either as an array of IFormatable pointers or directly as values
 * of mixed types. FmtNumberBasic is such an argument with a layout of its own. StrToUL and
 * Int64ToChars are tested alone, with the end position, error value and length they report.
 */
#include "Qvformat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "Qvversion.h"

using qvt::QVStringA;

namespace {

// Runs the array form with plain text arguments.
std::string FormatTexts(const char* pattern, const std::vector<const char*>& texts) {
  std::vector<qvt::format_base::FormatableArgBasic> args(texts.begin(), texts.end());
  // Format gets pointers into args, so args is complete before the first address is taken and
  // lives until the call is over.
  std::vector<const qvt::IFormatable*> pointers;
  for (const auto& a : args) pointers.push_back(&a);
  return qvt::Format(QVStringA(pattern), pointers.data(), static_cast<unsigned>(pointers.size())).StdStr();
}

}  // namespace

TEST(QVFormat, PlaceholderRules) {
  struct Case {
    const char* name;
    const char* pattern;
    std::vector<const char*> args;
    const char* expected;
  };
  const std::vector<const char*> ten = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "J"};
  // With nine arguments "%10" must stay as it is and not become "%1" followed by a 0, which would
  // give "a0".
  const std::vector<const char*> nine(ten.begin(), ten.begin() + 9);
  // A number without an argument leaves its placeholder in the text. "%%" is used up first, so in
  // "%%1" the 1 is plain text. A blank or plus before the number is skipped, but a minus keeps the
  // placeholder. The percent at the end of "50%" stays, while the one after the kept "%3" goes.
  const Case cases[] = {
      {"in order", "Export_%1_%2.zip", {"AB1", "2019"}, "Export_AB1_2019.zip"},
      {"any order", "%2 %1", {"a", "b"}, "b a"},
      {"repeated", "%1%1", {"x"}, "xx"},
      {"unused argument", "%2", {"a", "b"}, "b"},
      {"double percent", "100%%", {}, "100%"},
      {"escaped placeholder", "%%1", {"a"}, "%1"},
      {"missing argument", "%3", {"a", "b"}, "%3"},
      {"zero", "%0", {"a"}, "%0"},
      {"percent at the end", "50%", {"a"}, "50%"},
      {"percent before a letter", "%s und %Y", {"a"}, "%s und %Y"},
      {"percent after a kept one is dropped", "%3%", {"a", "b"}, "%3"},
      {"placeholder ten", "%10", ten, "J"},
      {"placeholder ten missing", "%10", nine, "%10"},
      {"blank before the number", "% 1", {"a"}, "a"},
      {"plus sign", "%+1", {"a"}, "a"},
      {"minus one stays", "%-1", {"a"}, "%-1"},
      {"empty pattern", "", {"a"}, ""},
      {"no placeholder", "UPDATE x SET y", {"a"}, "UPDATE x SET y"},
      {"argument text is not rescanned", "%1", {"%1%2"}, "%1%2"},
      {"umlauts pass", "Prüfer %1", {"Müller"}, "Prüfer Müller"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatTexts(c.pattern, c.args), c.expected) << c.name;
}

TEST(QVFormat, ArgumentsOfEveryKind) {
  const QVStringA table("VUMOConfiguration");
  const qvt::QVVersion version(5, 8, 0, 0);
  EXPECT_EQ(qvt::Format("UPDATE %1 SET DBVersion = \"%2\"; ", table, version).StdStr(),
            "UPDATE VUMOConfiguration SET DBVersion = \"5.8.0.0\"; ");
  EXPECT_EQ(
      qvt::Format("%1|%2|%3|%4|%5", -305, 42u, std::int64_t(-9000000000), "txt", std::string("std")).StdStr(),
      "-305|42|-9000000000|txt|std");
  // The largest unsigned value would come out as -1 if it passed through a signed type.
  EXPECT_EQ(qvt::Format("%1", std::uint64_t(18446744073709551615ull)).StdStr(), "18446744073709551615");
  EXPECT_EQ(qvt::Format("(%1)", 1).StdStr(), "(1)");
  EXPECT_EQ(qvt::Format("nur Text").StdStr(), "nur Text");
}

TEST(QVFormat, ArgumentErrorPassesThrough) {
  struct Failing : qvt::IFormatable {
    // Format asks the argument for its text, and what is thrown there must reach the caller.
    QVStringA FormatText() const override { throw std::runtime_error("boom"); }
  };
  EXPECT_THROW(qvt::Format("%1", Failing()), std::runtime_error);
}

TEST(QVFormat, NumberLayout) {
  struct Case {
    const char* name;
    qvt::FmtNumberBasic number;
    const char* expected;
  };
  // Takes the number by value, so a plain 7, 12u or 2.345 is converted to FmtNumberBasic on the
  // way in, then changed and returned.
  auto with = [](qvt::FmtNumberBasic n, auto change) {
    change(n);
    return n;
  };
  // For whole numbers precision is the least count of digits: 7 with 2 gives "07", 12 stays "12".
  // For a double it is the places after the point, 2.345 giving "2.35", but 0 does not round 2.5.
  // Width pads with blanks, on the left unless left is set: 255 in hex with width 4 is "  FF".
  const Case cases[] = {
      {"precision 2", with(7, [](auto& n) { n.precision = 2; }), "07"},
      {"month", with(12u, [](auto& n) { n.precision = 2; }), "12"},
      {"hex width 4",
       with(7,
            [](auto& n) {
              n.hex = true;
              n.width = 4;
              n.precision = 0;
            }),
       "   7"},
      {"hex 255",
       with(255,
            [](auto& n) {
              n.hex = true;
              n.width = 4;
              n.precision = 0;
            }),
       "  FF"},
      {"left",
       with(5,
            [](auto& n) {
              n.left = true;
              n.width = 3;
            }),
       "5  "},
      {"plus", with(5, [](auto& n) { n.plus = true; }), "+5"},
      {"default", qvt::FmtNumberBasic(-12), "-12"},
      {"long long", qvt::FmtNumberBasic(-9000000000ll), "-9000000000"},
      {"double with precision", with(2.345, [](auto& n) { n.precision = 2; }), "2.35"},
      {"double general", with(2.5, [](auto& n) { n.precision = 0; }), "2.5"},
      {"preset", qvt::FmtNumberBasic(QVStringA("fertig")), "fertig"},
      {"kind beyond 8", with(1, [](auto& n) { n.kind = 9; }), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.number.FormatText().StdStr(), c.expected) << c.name;
  qvt::FmtNumberBasic month(3u);
  month.precision = 2;
  // The layout travels with the argument, so 3 becomes "03" while 2019 is printed plainly.
  EXPECT_EQ(qvt::Format("%1-%2", 2019, month).StdStr(), "2019-03");
}

TEST(QVFormat, StrToUL) {
  struct Case {
    const char* text;
    int base;
    unsigned flags;
    std::uint32_t value;
    size_t endOffset;
    int error;
  };
  // endOffset counts the characters read, leading blanks included: "  12x" ends at 4. Base 0 goes
  // by the prefix, so "017" is 1*8+7 = 15. In base 2 "1012" stops before the 2, giving 5 and
  // offset 3. "-1" wraps to 0xFFFFFFFF without an error. A value too large gives the same number
  // with error 34, and its digits are still read to the end. A bad base reads nothing and reports
  // no error.
  const Case cases[] = {
      {"0x1A", 0, 0, 26, 4, 0},
      {"017", 0, 0, 15, 3, 0},
      {"42", 0, 0, 42, 2, 0},
      {"abc", 10, 0, 0, 0, 0},  // no digit: end at the start
      {"  12x", 10, 0, 12, 4, 0},
      {"-1", 10, 0, 0xFFFFFFFFu, 2, 0},
      {"+7", 10, 0, 7, 2, 0},
      {"000", 10, 0, 0, 3, 0},
      {"ff", 16, 0, 255, 2, 0},
      {"0XfF", 16, 0, 255, 4, 0},
      {"19", 16, 1, 19, 2, 0},  // no prefix: base 10 with flag bit 0
      {"4294967295", 10, 0, 0xFFFFFFFFu, 10, 0},
      {"4294967296", 10, 0, 0xFFFFFFFFu, 10, 34},
      {"-99999999999", 10, 0, 0xFFFFFFFFu, 12, 34},
      {"12", 1, 0, 0, 0, 0},  // bad base
      {"12", 17, 0, 0, 0, 0},
      {"1012", 2, 0, 5, 3, 0},
  };
  for (const auto& c : cases) {
    const char* end = nullptr;
    // Fresh for each case, so a 34 from an earlier one cannot carry over.
    int error = 0;
    EXPECT_EQ(qvt::StrToUL(c.text, &end, c.base, c.flags, &error), c.value) << c.text;
    EXPECT_EQ(static_cast<size_t>(end - c.text), c.endOffset) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(QVFormat, Int64ToChars) {
  struct Case {
    std::int64_t value;
    int base;
    const char* expected;
  };
  // INT64_MIN is the hard case: its positive counterpart does not fit in 64 signed bits, so the
  // sign cannot simply be turned.
  const Case cases[] = {
      {-305, 10, "-305"},
      {0, 10, "0"},
      {2019, 10, "2019"},
      {INT64_MIN, 10, "-9223372036854775808"},
      {INT64_MAX, 10, "9223372036854775807"},
      {255, 16, "FF"},
  };
  for (const auto& c : cases) {
    // The longest text here, INT64_MIN, takes 20 characters and the closing zero.
    char buffer[66];
    // The returned length counts the sign but not the closing zero: "-305" gives 4.
    EXPECT_EQ(qvt::Int64ToChars(c.value, buffer, c.base), static_cast<int>(std::strlen(c.expected)))
        << c.expected;
    EXPECT_STREQ(buffer, c.expected);
  }
}
