/*
 * Checks that version text is parsed into four numbers, that these are printed back at a chosen
 * length, and that versions compare number by number. Parsing and comparing are tested together,
 * since a version built from text must equal one filled by Parse.
 */
#include "Qvversion.h"

#include <gtest/gtest.h>

#include <map>

using qvt::QVStringA;
using qvt::QVVersion;

TEST(QVVersion, ParsesDottedText) {
  struct Case {
    const char* text;
    bool ok;
    std::uint32_t major, minor, release, build;
  };
  const Case cases[] = {
      {"5.8.38.0", true, 5, 8, 38, 0},
      {"5.8", true, 5, 8, 0, 0},
      {"5", true, 5, 0, 0, 0},
      {"5.8a", true, 5, 8, 0, 0},  // reading stops at a character that is no "."
      {"4.9.0.12 beta", true, 4, 9, 0, 12},
      {"5.8.38.0.1", false, 0, 0, 0, 0},  // too many components
      {"5..8", false, 0, 0, 0, 0},
      {"5.8.", false, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0},
      {"v5.8", false, 0, 0, 0, 0},
      {" 5.8", false, 0, 0, 0, 0},
      {"5.-8", false, 0, 0, 0, 0},
      {"5.99999999999", true, 5, 0xFFFFFFFFu, 0, 0},  // the parser's overflow value
  };
  for (const auto& c : cases) {
    // Filled with nines so that the checks below prove a failed Parse sets all four components to
    // 0 and does not keep old values.
    QVVersion v(9, 9, 9, 9);
    EXPECT_EQ(v.Parse(QVStringA(c.text)), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(v.Major(), c.major) << c.text;
    EXPECT_EQ(v.Minor(), c.minor) << c.text;
    EXPECT_EQ(v.Release(), c.release) << c.text;
    EXPECT_EQ(v.Build(), c.build) << c.text;
    EXPECT_EQ(v.IsValid(), c.ok) << c.text;
    // The constructor takes the same bad texts without throwing; IsValid is how a caller learns of
    // the failure.
    EXPECT_NO_THROW(QVVersion{QVStringA(c.text)}) << c.text;
    EXPECT_TRUE(QVVersion(QVStringA(c.text)) == v) << c.text;
  }
}

TEST(QVVersion, ToStringByCount) {
  const QVVersion v(5, 8, 38, 0);
  // The index is the count passed in: 0 still prints one component, and 5 is cut down to four.
  const char* expected[] = {"5", "5", "5.8", "5.8.38", "5.8.38.0", "5.8.38.0"};
  for (unsigned count = 0; count < 6; ++count)
    EXPECT_EQ(v.ToString(count).StdStr(), expected[count]) << count;
  EXPECT_EQ(v.FormatText().StdStr(), "5.8.38.0");
}

TEST(QVVersion, OrdersComponentsAsNumbers) {
  // 5.10 stands after 5.8, which a comparison as text would reverse.
  const QVVersion ascending[] = {{0, 0, 0, 0}, {5, 8, 0, 0},  {5, 8, 0, 1},
                                 {5, 8, 1, 0}, {5, 10, 0, 0}, {6, 0, 0, 0}};
  const size_t n = std::size(ascending);
  // Compares each version with all six, itself included, so equality and both directions are
  // covered.
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) {
      EXPECT_EQ(ascending[i] < ascending[j], i < j) << i << " < " << j;
      EXPECT_EQ(ascending[i] > ascending[j], i > j) << i << " > " << j;
      EXPECT_EQ(ascending[i] == ascending[j], i == j) << i << " == " << j;
      EXPECT_EQ(ascending[i] != ascending[j], i != j) << i << " != " << j;
    }
}

TEST(QVVersion, ComparesByMajorAndMinorAfterClearingTheRest) {
  QVVersion db(QVStringA("5.8.38.0"));
  db.SetRelease(0);
  db.SetBuild(0);
  EXPECT_TRUE(db == QVVersion(5, 8, 0, 0));
  EXPECT_EQ(db.ToString(2).StdStr(), "5.8");
}

TEST(QVVersion, KeysAnOrderedMap) {
  std::map<QVVersion, const char*> steps{
      {QVVersion(5, 10, 0, 0), "c"}, {QVVersion(5, 2, 0, 0), "a"}, {QVVersion(5, 8, 1, 0), "b"}};
  std::string order;
  // The map iterates in ascending key order, so the entries inserted as c, a, b are read as a, b,
  // c.
  for (const auto& [version, name] : steps) order += name;
  EXPECT_EQ(order, "abc");
}
