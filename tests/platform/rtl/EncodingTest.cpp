/*
 * Runs text through the conversions between UTF-8, Windows-1252 and UTF-16 in both directions, and
 * pins what happens to characters and bytes that have no counterpart.
 */
#include "Encoding.h"

#include <gtest/gtest.h>

// The byte values Windows-1252 leaves unassigned, such as 0x81, must survive too.
TEST(Encoding, EveryByteSurvivesTheRoundTrip) {
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(byte)), byte) << "byte " << b;
  }
}

TEST(Encoding, KnownCharacters) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string cp1252;
  };
  // Literals are split after an escape when a hex digit follows: "\xDFe" would be read as one
  // escape.
  const Case cases[] = {
      {"umlaut", "März", "M\xE4rz"},
      {"sharp s", "Straße",
       "Stra\xDF"
       "e"},
      {"euro", "5 €", "5 \x80"},
      {"quotes", "„Prüfer“",
       "\x84Pr\xFC"
       "fer\x93"},
      {"ascii", "AU-Plakette", "AU-Plakette"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.name;
    EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8) << c.name;
  }
}

TEST(Encoding, UnmappableBecomesQuestionMark) {
  EXPECT_EQ(Utf8ToCp1252("Ω≠ü"), "??\xFC");
  EXPECT_EQ(Utf8ToCp1252("a\xFF"
                         "b"),
            "a?b");                                  // broken UTF-8
  EXPECT_EQ(Utf8ToCp1252("\xF0\x9F\x98\x80"), "?");  // outside the BMP
}

TEST(Encoding, Utf16BothWays) {
  const std::string text = "Größe € \xF0\x9F\x98\x80";
  const std::u16string wide = Utf8ToUtf16(text);
  // Eight units up to the last space, then two for the emoji.
  EXPECT_EQ(wide.size(), 10u);  // emoji as a surrogate pair
  EXPECT_EQ(Utf16ToUtf8(wide), text);
}
