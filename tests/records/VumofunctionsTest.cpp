/*
 * Checks the rules for AU due dates and guidelines by direct calls, without a fixture or stored
 * data. A vehicle group sets the interval in years, which the next due date then applies.
 * Guideline texts are turned into enum values and back, and the support checks have to agree with
 * that conversion. Most rules stand as tables of cases, whose failure messages print the input.
 */
#include "Vumofunctions.h"

#include <gtest/gtest.h>

namespace {

TEST(AURulesTest, DueIntervalYears) {
  for (uint32_t group : {5u, 7u}) EXPECT_EQ(DueIntervalYears(group), 1) << group;
  for (uint32_t group : {1u, 2u, 3u, 4u, 6u, 8u, 100u, 101u}) EXPECT_EQ(DueIntervalYears(group), 2) << group;
}

// A passed inspection moves the date on by the group's interval, a failed one leaves year and
// month alone; both end on the first of the month. For 17 March 2019, group 4 gives 1 March 2021
// when passed and 1 March 2019 when failed.
TEST(AURulesTest, NextDueDate) {
  struct Case {
    uint32_t group;
    bool passed;
    TDateTime date;
    TDateTime expected;
  };
  // 29 February 2020 has no counterpart in 2022, so the result must not depend on the day. Adding
  // 0.5 makes it noon, and the time of day must not reach the result.
  const Case cases[] = {
      {4, true, EncodeDate(2019, 3, 17), EncodeDate(2021, 3, 1)},
      {7, true, EncodeDate(2019, 3, 17), EncodeDate(2020, 3, 1)},
      {5, true, EncodeDate(2019, 12, 31), EncodeDate(2020, 12, 1)},
      {101, true, EncodeDate(2019, 3, 17), EncodeDate(2021, 3, 1)},
      {4, false, EncodeDate(2019, 3, 17), EncodeDate(2019, 3, 1)},
      {7, false, EncodeDate(2019, 3, 17), EncodeDate(2019, 3, 1)},
      {4, true, EncodeDate(2020, 2, 29), EncodeDate(2022, 2, 1)},
      {4, true, EncodeDate(2020, 2, 29) + 0.5, EncodeDate(2022, 2, 1)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NextDueDate(c.group, c.passed, c.date), c.expected)
        << c.group << " " << c.passed << " " << c.date;
}

TEST(AURulesTest, GuidelineTexts) {
  struct Case {
    const char* text;
    ESupportedGuideLines value;
  };
  // Texts match exactly, with no trimming and no reading as a number: 5.0 is not 5. The texts 1 to
  // 4 share one value, so 1 converted there and back comes out as 4.
  const Case cases[] = {
      {"1", Guideline4},
      {"2", Guideline4},
      {"3", Guideline4},
      {"4", Guideline4},
      {"5", Guideline5},
      {"5.01", Guideline501},
      {"5.0", GuidelineUnsupported},
      {"5.1", GuidelineUnsupported},
      {"6", GuidelineUnsupported},
      {" 5", GuidelineUnsupported},
      {"", GuidelineUnsupported},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GuidelineFromText(c.text), c.value) << c.text;
    EXPECT_EQ(IsGuidelineSupported(c.text), c.value != GuidelineUnsupported) << c.text;
  }

  EXPECT_EQ(GuidelineToText(Guideline501), qvt::QVStringA("5.01"));
  EXPECT_EQ(GuidelineToText(Guideline4), qvt::QVStringA("4"));
  EXPECT_EQ(GuidelineToText(Guideline5), qvt::QVStringA("5"));
  EXPECT_TRUE(GuidelineToText(GuidelineUnsupported).IsEmpty());
  EXPECT_TRUE(GuidelineToText(static_cast<ESupportedGuideLines>(6)).IsEmpty());
  EXPECT_TRUE(IsGuidelineValueSupported(Guideline501));
  EXPECT_FALSE(IsGuidelineValueSupported(static_cast<ESupportedGuideLines>(2147483647)));

  // The map holds one entry per supported value, in ascending order, so the texts 1 to 3 are
  // accepted as input but have no entry here.
  std::vector<int32_t> order;
  for (const auto& entry : GetGuidelineTextMap()) order.push_back(entry.first);
  EXPECT_EQ(order, (std::vector<int32_t>{4, 5, 501}));
}

TEST(AURulesTest, Guideline5AndStartsWith) {
  EXPECT_TRUE(IsGuideline5Text("5.01"));
  EXPECT_TRUE(IsGuideline5Text("5"));
  EXPECT_FALSE(IsGuideline5Text(""));
  EXPECT_FALSE(IsGuideline5Text("4"));
  EXPECT_FALSE(IsGuideline5Text("1"));
  EXPECT_TRUE(IsGuideline5Value(Guideline5));
  EXPECT_TRUE(IsGuideline5Value(Guideline501));
  EXPECT_FALSE(IsGuideline5Value(Guideline4));
  EXPECT_FALSE(IsGuideline5Value(GuidelineUnsupported));

  // An empty text starts with nothing, not even an empty prefix, whereas a non-empty text does
  // start with the empty prefix.
  EXPECT_FALSE(StartsWith("", ""));
  EXPECT_TRUE(StartsWith("a", ""));
  EXPECT_TRUE(StartsWith("5.01", "5."));
  EXPECT_FALSE(StartsWith("5", "5.01"));
}

}  // namespace
