// The lines of the month statistics: AddMonthRow and the count patterns,
// counted on a seeded database, also with SQLite's double-quoted strings off.
#include "DbTestSupport.h"
#include "Exceptions.h"
#include "MonthNames.h"
#include "ReportBuilderTestSupport.h"
#include "Tdbtoolkit_old.h"
#include "Treportdatasets.h"
#include "Treportqueries.h"

#include <gtest/gtest.h>

#include <source_location>

#include <array>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

using TMonths = std::map<int, int>;  // month -> count; the others 0

// Checks how a statement text becomes one line of twelve months. FormatSqlPattern fills
// placeholders, SqlAUStatistik, SqlMaengelByBit and SqlGAPStatistik give the count statements, and
// AddMonthRow runs such a text and writes months, sum and labels. The AU patterns get the year
// first and group, badge year or mask in a second pass, while the GAP statements run as they come.
// MonthRows holds the data set, CountPatterns adds the seeded rows, and the expected maps name
// just the months with a count.
std::array<std::string, 12> MonthTexts(const TMonths& counts) {
  std::array<std::string, 12> texts;
  for (int m = 1; m <= 12; ++m) texts[m - 1] = std::to_string(counts.contains(m) ? counts.at(m) : 0);
  return texts;
}

// Brings a record into the same form as the expected counts, so an empty month text differs from a
// 0.
std::array<std::string, 12> MonthTexts(const TRecordTexts& record) {
  std::array<std::string, 12> texts;
  for (std::size_t m = 0; m < 12; ++m) texts[m] = record.at(kMonthNames[m].abbreviated);
  return texts;
}

TEST(FormatSqlPattern, PassesOfPrintfWithIntegersAndTheProgramsNames) {
  // Each pass halves the percent signs: %%%%m becomes %%m, which the next pass turns into %m, and
  // %%d becomes %d, a placeholder for the next pass.
  EXPECT_EQ(FormatSqlPattern("strftime('%%%%m') %s '%d' %i %02d %%d", {"AUs", 2019, -4, 3}),
            "strftime('%%m') AUs '2019' -4 03 %d");
  EXPECT_EQ(FormatSqlPattern("strftime('%%m')", {}), "strftime('%m')");
  EXPECT_EQ(FormatSqlPattern("%d", {1, 2}), "1") << "an argument left over is ignored";
  // A missing argument, a number for %s, an unsupported conversion or width and a lone percent
  // sign raise instead of giving a wrong statement.
  for (const char* bad : {"%d %d", "%s", "%x", "%5d", "%"})
    EXPECT_THROW(FormatSqlPattern(bad, {7}), std::invalid_argument) << bad;
  EXPECT_THROW(FormatSqlPattern("%d", {"AUs"}), std::invalid_argument);
}

class MonthRows : public ::testing::Test {
 protected:
  MonthRows() : dataSet(CreateReportDataSet("VTMaengelstatistik")) {}

  TestProgramFolder folder;
  std::unique_ptr<TVirtualTable> dataSet;
};

// A line is written even if the query finds no row; the result false tells that case apart, while
// an empty text gives a line of zeros and true. A refused statement raises and appends nothing.
TEST_F(MonthRows, AddMonthRowWritesOneLineWhateverTheQueryFinds) {
  struct TCase {
    const char* name;
    const char* dataSet;
    std::string query;
    bool result;
    TMonths months;
    bool raises = false;
  } cases[] = {
      {"MarchAndNovember",
       "VTMaengelstatistik",
       "SELECT '03' AS Month, '7' AS NumAUs UNION ALL SELECT '11', '5'",
       true,
       {{3, 7}, {11, 5}}},
      {"LaterRowOfAMonthReplaces",
       "VTMaengelstatistik",
       "SELECT '03' AS Month, 7 AS NumAUs UNION ALL SELECT '03', 2",
       true,
       {{3, 2}}},
      {"MonthOutsideIsNeitherWrittenNorSummed",
       "VTMaengelstatistik",
       "SELECT '13' AS Month, 9 AS NumAUs",
       true,
       {}},
      {"EmptyText", "VTMaengelstatistik", "", true, {}},
      {"NoRows", "VTMaengelstatistik", "SELECT '03' AS Month, 1 AS NumAUs WHERE 0", false, {}},
      {"WithoutGroupField", "VTMaengelstatistikGAPGSP", "SELECT '01' AS Month, 4 AS NumAUs", true, {{1, 4}}},
      {"RefusedStatement", "VTMaengelstatistik", "SELECT Month FROM NoSuchTable", false, {}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto target = CreateReportDataSet(c.dataSet);
    TReportManager manager(target.get());
    if (c.raises) {
      EXPECT_THROW(manager.AddMonthRow(c.query, "Keine", 3, "x"), EDatabaseError);
      EXPECT_EQ(target->RecordCount(), 0);
      continue;
    }
    EXPECT_EQ(manager.AddMonthRow(c.query, "Keine", 3, "x"), c.result);
    const std::vector<TRecordTexts> records = Records(*target);
    // AddMonthRow puts no empty record in front, so its line is record 0.
    ASSERT_EQ(records.size(), 1u);
    const TRecordTexts& line = records[0];
    EXPECT_EQ(MonthTexts(line), MonthTexts(c.months));
    // The sum follows the months left in the line: 7 and then 2 for March give 2 and not 9, and
    // month 13 adds nothing.
    int sum = 0;
    for (const auto& [month, count] : c.months) sum += count;
    EXPECT_EQ(line.at("Summe"), std::to_string(sum));
    EXPECT_EQ(line.at("Mangel"), "Keine");
    EXPECT_EQ(line.at("AddData"), "x");
    // VTMaengelstatistikGAPGSP has no group field, and the rest of the line has to be written all
    // the same.
    EXPECT_EQ(line.contains("FahrzeugGruppenID") ? line.at("FahrzeugGruppenID") : "none",
              std::string(c.dataSet) == "VTMaengelstatistik" ? "3" : "none");
  }
}

// AUs of 2019 that the kinds tell apart, and ones that no kind of 2019
// counts: other years, deleted, without vehicle row.
class CountPatterns : public MonthRows {
 protected:
  // The AUs differ in group, result, assigned value, badge year and defect bits. Results 1 and 2
  // count as passed and 0 as failed; an assigned value other than 1 counts as not assigned, which
  // is why June with its 2 appears there. Several kinds count the same row, so a changed row moves
  // several expectations.
  CountPatterns() {
    TDBTransaction seeding;
    const int otto = AddVehicle("HH-O 3", 3), diesel = AddVehicle("HH-D 4", 4),
              krad = AddVehicle("HH-K 101", 101);
    AddAU({"2019-01-10", otto, 1, 1, "2021-01-31", 0x1});
    AddAU({"2019-01-20", otto, 0, 0, "1899-12-30", 0x100});
    AddAU({"2019-03-05", diesel, 2, 1, "2020-03-31", 0});
    AddAU({"2019-03-06", krad, 1, 1, "2021-03-01", 0x20});
    AddAU({"2019-06-01", otto, 1, 2, "1899-12-30", 0x2});
    // 0x60 holds both 0x20 and 0x40, so this AU is counted for either bit, the one of March 6th
    // just for 0x20.
    AddAU({"2019-12-31", krad, 0, 0, "1899-12-30", 0x60});
    AddAU({"2018-12-31", otto});
    AddAU({"2020-01-01", otto});
    AddAU({"2019-05-05", otto, 1, 0, "1899-12-30", 0, 1});
    AddAU({"2019-07-07", 999});
    // Kind 13 depends on the year: of these pairs it counts just the vehicle of group 101 in 2009,
    // but both in 2010.
    AddAU({"2009-04-01", otto, 1, 1});
    AddAU({"2009-04-02", krad, 1, 1});
    AddAU({"2010-04-01", otto, 1, 1});
    AddAU({"2010-04-02", krad, 1, 1});

    // GAP 2, GSP with ECE 0, other GSP 1; GASMode 1 LPG, 0 CNG.
    const int lpg = AddVehicle("HH-G 1"), cng = AddVehicle("HH-G 2"), none = AddVehicle("HH-G 3");
    AddExtInfo(lpg, 1);
    AddExtInfo(cng, 0);
    // date, vehicle, GasCheck, visual, functional, tightness, result, assigned, deleted
    AddGAP({"2019-02-01", lpg, 2, 1, 1, 1, 1});
    AddGAP({"2019-02-02", cng, 2, 0, 1, 1, 0});
    AddGAP({"2019-04-01", lpg, 0, 1, 0, 1, 0});
    // Checks and result are counted independently: this test is a tightness defect and still a
    // passed one, both in April.
    AddGAP({"2019-04-02", cng, 1, 1, 1, 0, 1});
    // Without extra info the test counts among all tests, but neither as LPG nor as CNG.
    AddGAP({"2019-09-30", none, 1, 1, 1, 1, 1});
    AddGAP({"2019-09-01", lpg, 2, 1, 1, 1, 1, 1, 1});
    AddGAP({"2018-12-31", lpg, 2, 1, 1, 1, 1});
    EXPECT_TRUE(seeding.Commit());
  }

  // The patterns' statements are the test's own, not the program's.
  TMonths Counted(const std::string& query) {
    const TStatementCaller reference(std::source_location::current());
    // The data set is shared by all statements of a test and the line is read back as record 0, so
    // older lines must go.
    dataSet->Clear();
    TReportManager(dataSet.get()).AddMonthRow(query, "", 0, "");
    TMonths counts;
    const std::array<std::string, 12> texts = MonthTexts(Records(*dataSet).at(0));
    for (int m = 1; m <= 12; ++m)
      if (texts[m - 1] != "0") counts[m] = std::stoi(texts[m - 1]);
    return counts;
  }
};

TEST_F(CountPatterns, EachKindCountsItsRowsPerMonth) {
  // The AUs of group 3 have the defect values 0x1, 0x100 and 0x2. The mask contains 0x1 and 0x2
  // but not 0x100, so kind 11 finds just the AU of January 20th.
  const int mask3 = 0x6E0243;
  struct TCase {
    const char* name;
    // AU patterns pass through FormatSqlPattern even without arguments, because their percent
    // signs are still doubled; kind 6 run without that pass counts nothing. Where two arguments
    // are needed, the group comes last.
    std::string query;
    TMonths months;
  } au[] = {
      {"1 group", FormatSqlPattern(TReportManager::SqlAUStatistik(2019, 1), {3}), {{1, 2}, {6, 1}}},
      {"2 passed of group", FormatSqlPattern(TReportManager::SqlAUStatistik(2019, 2), {3}), {{1, 1}, {6, 1}}},
      {"3 failed of group", FormatSqlPattern(TReportManager::SqlAUStatistik(2019, 3), {3}), {{1, 1}}},
      {"4 badge year of group",
       FormatSqlPattern(TReportManager::SqlAUStatistik(2019, 4), {2021, 3}),
       {{1, 1}}},
      {"4 other badge year", FormatSqlPattern(TReportManager::SqlAUStatistik(2019, 4), {2020, 4}), {{3, 1}}},
      {"5 not assigned of group",
       FormatSqlPattern(TReportManager::SqlAUStatistik(2019, 5), {3}),
       {{1, 1}, {6, 1}}},
      {"6 all",
       FormatSqlPattern(TReportManager::SqlAUStatistik(2019, 6), {}),
       {{1, 2}, {3, 2}, {6, 1}, {12, 1}}},
      {"7 passed", FormatSqlPattern(TReportManager::SqlAUStatistik(2019, 7), {}), {{1, 1}, {3, 2}, {6, 1}}},
      {"8 failed", FormatSqlPattern(TReportManager::SqlAUStatistik(2019, 8), {}), {{1, 1}, {12, 1}}},
      {"9 badge year", FormatSqlPattern(TReportManager::SqlAUStatistik(2019, 9), {2021}), {{1, 1}, {3, 1}}},
      {"10 not assigned",
       FormatSqlPattern(TReportManager::SqlAUStatistik(2019, 10), {}),
       {{1, 1}, {6, 1}, {12, 1}}},
      {"11 no bit of the mask",
       FormatSqlPattern(TReportManager::SqlAUStatistik(2019, 11), {mask3, 3}),
       {{1, 1}}},
      {"12 assigned of group", FormatSqlPattern(TReportManager::SqlAUStatistik(2019, 12), {101}), {{3, 1}}},
      {"13 in 2019", FormatSqlPattern(TReportManager::SqlAUStatistik(2019, 13), {}), {{1, 1}, {3, 2}}},
      {"13 in 2009: groups above 100",
       FormatSqlPattern(TReportManager::SqlAUStatistik(2009, 13), {}),
       {{4, 1}}},
      {"13 in 2010: every group", FormatSqlPattern(TReportManager::SqlAUStatistik(2010, 13), {}), {{4, 2}}},
      {"bit 0x20", FormatSqlPattern(TReportManager::SqlMaengelByBit(2019, 0x20), {101}), {{3, 1}, {12, 1}}},
      {"bit 0x40", FormatSqlPattern(TReportManager::SqlMaengelByBit(2019, 0x40), {101}), {{12, 1}}},
      {"6 without its second pass", TReportManager::SqlAUStatistik(2019, 6), {}},
      {"GAP 1 all checks passed", TReportManager::SqlGAPStatistik(2019, 1, 1), {{2, 1}}},
      {"GSP 1 all checks passed", TReportManager::SqlGAPStatistik(2019, 1, 0), {{9, 1}}},
      {"GAP 2 visual", TReportManager::SqlGAPStatistik(2019, 2, 1), {{2, 1}}},
      {"GSP 2 visual", TReportManager::SqlGAPStatistik(2019, 2, 0), {}},
      {"GAP 3 functional", TReportManager::SqlGAPStatistik(2019, 3, 1), {}},
      {"GSP 3 functional", TReportManager::SqlGAPStatistik(2019, 3, 0), {{4, 1}}},
      {"GSP 4 tightness", TReportManager::SqlGAPStatistik(2019, 4, 0), {{4, 1}}},
      {"GAP 5 passed", TReportManager::SqlGAPStatistik(2019, 5, 1), {{2, 1}}},
      {"GSP 5 passed", TReportManager::SqlGAPStatistik(2019, 5, 0), {{4, 1}, {9, 1}}},
      {"GAP 6 failed, any flag", TReportManager::SqlGAPStatistik(2019, 6, 7), {{2, 1}}},
      {"GSP 6 failed", TReportManager::SqlGAPStatistik(2019, 6, 0), {{4, 1}}},
      {"7 GSP with ECE", TReportManager::SqlGAPStatistik(2019, 7, 0), {{4, 1}}},
      {"8 LPG", TReportManager::SqlGAPStatistik(2019, 8, 0), {{2, 1}, {4, 1}}},
      {"9 CNG", TReportManager::SqlGAPStatistik(2019, 9, 0), {{2, 1}, {4, 1}}},
      {"10 all", TReportManager::SqlGAPStatistik(2019, 10, 0), {{2, 2}, {4, 2}, {9, 1}}},
      {"11 passed", TReportManager::SqlGAPStatistik(2019, 11, 0), {{2, 1}, {4, 1}, {9, 1}}},
  };
  // With the switch off SQLite no longer takes a double-quoted word for a text, so a statement
  // that relies on this would fail in the second round.
  for (bool doubleQuotedStrings : {true, false}) {
    ASSERT_TRUE(DBConnection->AllowDoubleQuotedStrings(doubleQuotedStrings));
    for (const TCase& c : au)
      EXPECT_EQ(Counted(c.query), c.months) << c.name << ", double quotes " << doubleQuotedStrings;
  }
}

// AU kinds run from 1 to 13 and GAP kinds from 1 to 11; the numbers tried outside give an empty
// text.
TEST_F(CountPatterns, OtherKindsGiveNoStatementAndTheFlagMattersOnlyToKindsOneToSix) {
  for (int kind : {0, 14, -1}) EXPECT_EQ(TReportManager::SqlAUStatistik(2019, kind), "") << kind;
  for (int kind : {0, 12, -1}) EXPECT_EQ(TReportManager::SqlGAPStatistik(2019, kind, 1), "") << kind;
  for (int kind = 1; kind <= 11; ++kind) {
    // A nonzero flag means GAP, whatever its value, so 1 and 9 give the same statement.
    EXPECT_EQ(TReportManager::SqlGAPStatistik(2019, kind, 1), TReportManager::SqlGAPStatistik(2019, kind, 9))
        << kind;
    // For kinds 1 to 6 the flag picks the block and the texts must differ; from 7 on it must leave
    // the text unchanged.
    EXPECT_EQ(
        TReportManager::SqlGAPStatistik(2019, kind, 0) == TReportManager::SqlGAPStatistik(2019, kind, 1),
        kind >= 7)
        << kind;
  }
  // AddMonthRow turns the empty text into a line of zeros, so an unknown kind does not raise.
  EXPECT_EQ(Counted(TReportManager::SqlAUStatistik(2019, 14)), TMonths{});
}

}  // namespace
