/*
 * Pins how text becomes numbers and back, and how it is trimmed and upper-cased. Integers are read
 * either strictly, where the whole text must be a number, or leniently, from the leading digits.
 * Floating-point conversion depends on the global FormatSettings.DecimalSeparator, so those tests
 * share a fixture that restores it. The upper-case tests go through the Windows-1252 conversions
 * to check that results stay within that code page.
 */
#include "Strings.h"

#include <gtest/gtest.h>

#include <climits>

#include "Encoding.h"
#include "Exceptions.h"
#include "FormatSettings.h"

namespace {

TEST(Strings, StrictIntegerAcceptsPlainDecimals) {
  struct Case {
    const char* text;
    int value;
  };
  const Case cases[] = {{"0", 0},
                        {"42", 42},
                        {"-17", -17},
                        {"+5", 5},
                        {"007", 7},
                        {"2147483647", INT_MAX},
                        {"-2147483648", INT_MIN},
                        {"-0", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
    EXPECT_EQ(StrToIntDef(c.text, 99), c.value) << c.text;
    // Starts at 99, which no case holds, so a success that never stored its result would show.
    int v = 99;
    EXPECT_TRUE(TryStrToInt(c.text, v)) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(Strings, StrictIntegerRefusesEverythingElse) {
  // 2147483648 and -2147483649 lie one step beyond int, while the twenty nines overflow even 64
  // bits.
  const char* cases[] = {"",     " 1",  "1 ",         "1a",          "a1",
                         "0x10", "$10", "1.0",        "1,0",         "+",
                         "-",    "--1", "2147483648", "-2147483649", "99999999999999999999",
                         "NULL"};
  for (const char* text : cases) {
    EXPECT_THROW(StrToInt(text), EConvertError) << "'" << text << "'";
    EXPECT_EQ(StrToIntDef(text, -7), -7) << "'" << text << "'";
    int v = 99;
    EXPECT_FALSE(TryStrToInt(text, v)) << "'" << text << "'";
    EXPECT_EQ(v, 99) << "untouched: '" << text << "'";
  }
  try {
    StrToInt("1a");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "'1a' ist keine gültige ganze Zahl");
  }
}

TEST(Strings, LeadingDigitsNeverFail) {
  struct Case {
    const char* text;
    int value;
  };
  // Leading whitespace and one sign are skipped, then digits are read up to the first other
  // character. The sign must touch its digit, so "- 5" gives 0, and values beyond int stop at its
  // limits.
  const Case cases[] = {{"", 0},
                        {"abc", 0},
                        {"12abc", 12},
                        {"  -3x", -3},
                        {"+7", 7},
                        {"\t\r\n5", 5},
                        {"- 5", 0},
                        {"3500 kg", 3500},
                        {"1.5", 1},
                        {"99999999999", INT_MAX},
                        {"-99999999999", INT_MIN}};
  for (const auto& c : cases) EXPECT_EQ(StrToIntLeading(c.text), c.value) << "'" << c.text << "'";
}

// The separator is global state: without the restore, a test leaving ',' behind would change the
// results of later tests in the same process.
class FloatText : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = FormatSettings.DecimalSeparator; }
  void TearDown() override { FormatSettings.DecimalSeparator = saved_; }
  char saved_ = '.';
};

TEST_F(FloatText, GeneralFormUnderEitherSeparator) {
  struct Case {
    double value;
    const char* comma;
  };
  // Numbers carry at most 15 significant digits, so 1/3 ends after fifteen threes and the widened
  // 0.1f shows its float error. 123456789012345 just fits without an exponent, and negative zero
  // loses its sign.
  const Case cases[] = {
      {0.5, "0,5"},
      {0, "0"},
      {-0.0, "0"},
      {100, "100"},
      {-2.25, "-2,25"},
      {1.0 / 3, "0,333333333333333"},
      {static_cast<double>(0.1f), "0,100000001490116"},
      {1e20, "1E+20"},
      {1.5e-7, "1,5E-07"},
      {123456789012345.0, "123456789012345"},
  };
  // The round trip compares texts, not doubles: 1/3 cut to 15 digits reads back as a slightly
  // different value, yet must print the same.
  for (const auto& c : cases) {
    FormatSettings.DecimalSeparator = ',';
    EXPECT_EQ(FloatToStr(c.value), c.comma);
    // Reading takes what writing gives.
    EXPECT_EQ(FloatToStr(StrToFloat(c.comma)), c.comma);
    FormatSettings.DecimalSeparator = '.';
    std::string point = c.comma;
    for (char& ch : point)
      if (ch == ',') ch = '.';
    EXPECT_EQ(FloatToStr(c.value), point);
    EXPECT_EQ(FloatToStr(StrToFloat(point)), point);
  }
}

TEST_F(FloatText, StrictReadingFollowsTheSeparator) {
  FormatSettings.DecimalSeparator = ',';
  EXPECT_EQ(StrToFloat("0,5"), 0.5);
  EXPECT_EQ(StrToFloat("-12"), -12);
  EXPECT_EQ(StrToFloat(",25"), 0.25);
  EXPECT_EQ(StrToFloat("1,5E-07"), 1.5e-7);
  EXPECT_EQ(StrToFloat("1E+20"), 1e20);
  // With ',' set, a point is refused even as a thousands separator. A lone separator or an
  // exponent lacking digits on either side is refused too, although ",25" is accepted.
  const char* refused[] = {"", ",", "0.5", "1e", "abc", " 1", "1 ", "1.000,5", "1,5,0", "E5"};
  for (const char* text : refused) EXPECT_THROW(StrToFloat(text), EConvertError) << "'" << text << "'";
  FormatSettings.DecimalSeparator = '.';
  EXPECT_EQ(StrToFloat("0.5"), 0.5);
  EXPECT_THROW(StrToFloat("0,5"), EConvertError);
}

TEST(Strings, TrimRemovesBlanksAndControlCharacters) {
  struct Case {
    const char* text;
    const char* trimmed;
  };
  const Case cases[] = {
      {"  a b  ", "a b"}, {"\t\r\nx\x01", "x"},  {"", ""},
      {"   ", ""},        {"Prüfer ", "Prüfer"}, {"WVWZZZ1JZXW000001\r\n", "WVWZZZ1JZXW000001"}};
  for (const auto& c : cases) EXPECT_EQ(Trim(c.text), c.trimmed) << "'" << c.text << "'";
}

TEST(Strings, UpperCaseCoversTheWindows1252Letters) {
  struct Case {
    const char* text;
    const char* upper;
  };
  // A fixed offset would not do: ÷ lies 0x20 above × just as ä does above Ä, and ÿ (0xFF) pairs
  // with Ÿ (0x9F). The capitals Unicode gives µ and ƒ are outside the code page, so both stay as
  // they are.
  const Case cases[] = {
      {"b-12", "B-12"},
      {"Kein Kommunikationsaufbau möglich", "KEIN KOMMUNIKATIONSAUFBAU MÖGLICH"},
      {"äöü àéîõø þ", "ÄÖÜ ÀÉÎÕØ Þ"},
      {"ÿšœž", "ŸŠŒŽ"},
      {"straße µ ÷ ƒ", "STRAßE µ ÷ ƒ"},
      {"ω", "ω"},  // outside the code page: unchanged
      {"a\xFF"
       "b",
       "A\xFF"
       "B"},  // broken UTF-8 passes through
  };
  for (const auto& c : cases) EXPECT_EQ(AnsiUpperCase(c.text), c.upper) << c.text;
}

TEST(Strings, UpperCaseStaysInsideTheCodePage) {
  for (int b = 0; b < 256; ++b) {
    const std::string utf8 = Cp1252ToUtf8(std::string(1, static_cast<char>(b)));
    const std::string back = Utf8ToCp1252(AnsiUpperCase(utf8));
    // Expanding ß to "SS" would fail here with two bytes.
    ASSERT_EQ(back.size(), 1u) << "byte " << b;
    // A capital outside the code page would come back as "?", which is the right answer only for
    // the question mark itself.
    if (b != '?') {
      EXPECT_NE(back, "?") << "byte " << b;
    }
    EXPECT_EQ(AnsiUpperCase(Cp1252ToUtf8(back)), Cp1252ToUtf8(back)) << "byte " << b;  // idempotent
  }
}

}  // namespace
