/*
 * Checks which of six key lists takes a given key, that no key belongs to two of them, and how a
 * list is built and searched. A list keeps two sets, both in upper case: entries with '?' as
 * patterns, where each '?' stands for one character, and all others as exact keys. Contains asks
 * both sets, and FindPattern is the search for one pattern within a text. Most checks run over
 * tables of cases, so a further key needs only another row.
 */
#include "Esnlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ListGetter = const ESNList& (*)();

struct NamedList {
  const char* name;
  ListGetter list;
};

// Holds the getters and not the lists, so no list is fetched while this table is set up before
// main. The tests for overlaps see only the lists entered here.
const NamedList kLists[] = {
    {"PKWEu4", &ESNListPKWEu4}, {"LKWEu4", &ESNListLKWEu4}, {"PKWEu5", &ESNListPKWEu5},
    {"LKWEu5", &ESNListLKWEu5}, {"PKWEu6", &ESNListPKWEu6}, {"LKWEu6", &ESNListLKWEu6},
};

struct MembershipCase {
  const char* name;
  const char* key;
  const char* list;  // the one list that holds the key; "" for none
};

// The names become test names, so each must be unique and made of letters and digits. In the row
// with "35Ä1" the umlaut takes more than one byte in UTF-8 but still fills a single '?'. Blanks
// are not trimmed: "0400" is found, "0400 " is not.
const MembershipCase kMembershipCases[] = {
    {"FirstArrayStart", "0400", "PKWEu4"},
    {"FirstArrayBeforeGap", "0446", "PKWEu4"},
    {"SecondArrayStart", "0447", "PKWEu4"},
    {"SecondArrayEnd", "0470", "PKWEu4"},
    {"FirstArrayAfterGap", "0471", "PKWEu4"},
    {"GapAt0476", "0476", ""},
    {"Single0477", "0477", "PKWEu4"},
    {"Last9992", "9992", "PKWEu4"},
    {"After9992", "9993", ""},
    {"TruckSecondArray0635", "0635", "LKWEu4"},
    {"TruckGap0636", "0636", ""},
    {"TruckSecondArray0680", "0680", "LKWEu4"},
    {"TruckSecondArray0681", "0681", "LKWEu4"},
    {"TruckGap0682", "0682", ""},
    {"Truck0698", "0698", "LKWEu4"},
    {"PatternFourCharacters", "35AB", "PKWEu5"},
    {"PatternThreeCharacters", "35A", ""},
    {"PatternFiveCharacters", "35ABC", ""},
    {"PatternCountsCharactersNotBytes", "35Ä1", "PKWEu5"},
    {"TruckEu5Digit", "0690", "LKWEu5"},
    {"TruckEu5LetterO", "O690", "LKWEu5"},
    {"TruckEu5LetterOAtTheEnd", "069O", "LKWEu5"},
    {"TruckEu5Gap", "0692", ""},
    {"CarEu6Digit", "30ZX", "PKWEu6"},
    {"CarEu6LetterO", "3OZX", "PKWEu6"},
    {"LowerCaseFolds", "3ozx", "PKWEu6"},
    {"LowerCasePattern", "37ab", "PKWEu6"},
    {"TruckEu6Pattern", "68Z9", "LKWEu6"},
    {"TrailingBlank", "0400 ", ""},
    {"LeadingBlank", " 0400", ""},
    {"EmptyKey", "", ""},
};

class ESNListMembershipTest : public ::testing::TestWithParam<MembershipCase> {};

TEST_P(ESNListMembershipTest, TheKeyIsInItsOneListOnly) {
  const MembershipCase& c = GetParam();
  for (const NamedList& list : kLists) {
    SCOPED_TRACE(list.name);
    // True is expected for the named list alone. An empty name equals none of the six, so every
    // list has to refuse the key.
    EXPECT_EQ(list.list().Contains(c.key), std::string(c.list) == list.name);
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, ESNListMembershipTest, ::testing::ValuesIn(kMembershipCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ESNListTest, EntryCounts) {
  struct Count {
    ListGetter list;
    std::size_t exact;
    std::size_t patterns;
  };
  // Both numbers are sizes of sets, so an entry given twice, or in two spellings that differ only
  // in case, counts once.
  const Count counts[] = {{&ESNListPKWEu4, 81, 0}, {&ESNListLKWEu4, 35, 0}, {&ESNListPKWEu5, 0, 1},
                          {&ESNListLKWEu5, 10, 0}, {&ESNListPKWEu6, 12, 3}, {&ESNListLKWEu6, 0, 3}};
  for (const Count& c : counts) {
    EXPECT_EQ(c.list().exactKeys.size(), c.exact);
    EXPECT_EQ(c.list().patterns.size(), c.patterns);
  }
}

TEST(ESNListTest, NoKeyIsInTwoLists) {
  for (const NamedList& owner : kLists) {
    std::vector<QVStringA> keys(owner.list().exactKeys.begin(), owner.list().exactKeys.end());
    for (QVStringA pattern : owner.list().patterns) {
      for (char fill : {'0', 'Z'}) {
        QVStringA key = pattern;
        // The lengths are passed because &fill points to a single character with no terminating
        // zero.
        key.Replace("?", 1, &fill, 1);
        keys.push_back(key);
      }
    }
    for (const QVStringA& key : keys) {
      int holders = 0;
      for (const NamedList& list : kLists) holders += list.list().Contains(key) ? 1 : 0;
      // Exactly one also means that the owner must find its own key, not just that no other list
      // does.
      EXPECT_EQ(holders, 1) << owner.name << " " << key.StdStr();
    }
  }
}

TEST(ESNListTest, EntriesAreUpperCasedAndKeptOnce) {
  // The five entries end as two exact keys and one pattern, since spellings that differ only in
  // case fall together. "a*c" has no '?' and is therefore an exact key.
  const char* const entries[] = {"ab1", "AB1", "x?z", "X?Z", "a*c", nullptr};
  const ESNList list(entries);
  EXPECT_EQ(list.exactKeys, (std::set<QVStringA>{"AB1", "A*C"}));
  EXPECT_EQ(list.patterns, (std::set<QVStringA>{"X?Z"}));
  EXPECT_TRUE(list.Contains("xQz"));
  EXPECT_TRUE(list.Contains("a*c"));
  EXPECT_FALSE(list.Contains("aBc"));  // '*' is no wildcard of an exact key
}

// start is where the search begins and expected the position of the match, counted from the start
// of the key and not from start.
struct PatternCase {
  const char* name;
  const char* key;
  const char* pattern;
  QVStringA::size_type start;
  QVStringA::size_type expected;
};

constexpr auto npos = QVStringA::npos;

// Here '*' does stand for a run of characters: A*C matches ABXYC, with '*' covering BXY, and A*
// matches AB.
const PatternCase kPatternCases[] = {
    {"AtTheStart", "35AB", "35??", 0, 0},           {"FurtherOn", "XX35AB", "35??", 0, 2},
    {"NotBeforeTheStart", "35AB", "35??", 1, npos}, {"TooShort", "35A", "35??", 0, npos},
    {"StarTakesTheRest", "ABXYC", "A*C", 0, 0},     {"StarAtTheEnd", "AB", "A*", 0, 0},
    {"StarWithoutTheRest", "ABXY", "A*C", 0, npos}, {"QuestionMarkIsOneCharacter", "AÄC", "A?C", 0, 0},
};

class FindPatternTest : public ::testing::TestWithParam<PatternCase> {};

// The match may lie further on, as 2 for "XX35AB" shows. Contains is stricter and wants the whole
// key to fit, so it refuses "35ABC".
TEST_P(FindPatternTest, PositionOfTheFirstMatch) {
  const PatternCase& c = GetParam();
  EXPECT_EQ(ESNList::FindPattern(c.key, c.pattern, c.start), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Patterns, FindPatternTest, ::testing::ValuesIn(kPatternCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
