// Stock proofs of the AU seals, glue seals and particulate badges: the
// carried stock and the months of the worked examples, what counts nowhere,
// the per-column queries as reference, and the printed projects.
#include "DbTestSupport.h"
#include "Exceptions.h"
#include "MonthNames.h"
#include "ReportBuilderTestSupport.h"
#include "Strings.h"
#include "Tdbtoolkit_old.h"
#include "Treportdatasets.h"
#include "Treportqueries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <regex>

namespace {

// A movement: badge type, count, date, Deleted, and its companion row's
// badge year (AU seals) or colour (particulate badges); none: no row.
struct TMove {
  // 2 is an AU seal, 3 a glue seal, 4 a particulate badge and 5 a GAP/GSP seal. The type also
  // decides in Seed which table the companion row goes to.
  int type;
  // Positive for a receipt, negative for an issue. Zero, NULL and odd dates are allowed, since the
  // tests seed movements that must not count.
  TSQLParam count;
  TSQLParam date;
  TSQLParam deleted = 0;
  // Two kinds of nothing: nullopt writes no companion row at all, while TSQLParam() writes one
  // whose badge year or colour is NULL.
  std::optional<TSQLParam> companion = std::nullopt;
};

void Seed(const std::vector<TMove>& moves) {
  TDBTransaction seeding;
  for (const TMove& m : moves) {
    // The companion row refers to the movement by this ID, so the movement has to be added first.
    const int id = AddMovement(m.type, m.count, m.date, m.deleted);
    if (!m.companion) continue;
    // Any type but 4 gets its companion in the AU badge table, so that a glue seal with a badge
    // year can be seeded as a movement that must not count.
    if (m.type == 4)
      AddParticleBadge(id, *m.companion);
    else
      AddAUBadge(id, 0, *m.companion);
  }
  EXPECT_TRUE(seeding.Commit());
}

// Expected months of one column group: the months named, each Zugang,
// Abgang, Bestand; a month not named has no movement and keeps the stock.
struct TColumn {
  // Put before "Zugang", "Abgang" and "Bestand" to form the field names, such as "Jahr1_Bestand";
  // empty for the proofs with a single column group.
  std::string prefix;
  int carried;
  // Keyed by month, 1 to 12. The Bestand is written out by the test and not worked out from the
  // other two values, so a wrong figure here shows up as a difference.
  std::map<int, std::array<int, 3>> months;
};

// The 13 records as the columns expect them: the empty one, "Jan" … "Dez".
std::vector<TRecordTexts> Expected(const std::vector<TColumn>& columns) {
  // Index 0 is the empty record, so index m is month m.
  std::vector<TRecordTexts> records(13);
  for (const TColumn& column : columns) {
    int stock = column.carried;
    for (int m = 1; m <= 12; ++m) {
      // A month without an entry shows no movement and the stock of the month before. With 10
      // carried and only March given as {50, 5, 55}, January and February show 10 and April to
      // December 55.
      std::array<int, 3> values = {0, 0, stock};
      if (column.months.contains(m)) values = column.months.at(m);
      // The Bestand of a listed month becomes the stock of the unlisted months after it.
      stock = values[2];
      TRecordTexts& record = records[m];
      // Every column group writes the same month name into the shared record; the names are
      // indexed from 0.
      record["Monat"] = kMonthNames[m - 1].abbreviated;
      record[column.prefix + "Zugang"] = std::to_string(values[0]);
      record[column.prefix + "Abgang"] = std::to_string(values[1]);
      record[column.prefix + "Bestand"] = std::to_string(values[2]);
    }
  }
  // The first record has all the fields of the others, each as an empty string, since the maps are
  // compared with their keys.
  for (const TColumn& column : columns)
    for (const char* part : {"Zugang", "Abgang", "Bestand"}) records[0][column.prefix + part] = "";
  records[0]["Monat"] = "";
  return records;
}

// A proof filled on a fresh database holding the moves: the out values in
// order, and the records.
struct TProof {
  std::vector<int> out;
  std::vector<TRecordTexts> records;
};

// Sets up a new program folder, seeds the moves, creates the data set and only then runs the fill.
// The records are copied into the result before data set and folder go out of scope.
TProof RunProof(const char* dataSetName, const std::vector<TMove>& moves, int outValues,
                const std::function<bool(TReportManager&, std::vector<int>&)>& fill) {
  TestProgramFolder folder;
  Seed(moves);
  const auto dataSet = CreateReportDataSet(dataSetName);
  // The out values start at -1, so one that the fill left untouched is not mistaken for a stock of
  // 0.
  TProof proof{std::vector<int>(outValues, -1), {}};
  TReportManager manager(dataSet.get());
  EXPECT_TRUE(fill(manager, proof.out));
  proof.records = Records(*dataSet);
  return proof;
}

// The carried stocks in column order, which is also the order in which the fills hand them out.
std::vector<int> Carried(const std::vector<TColumn>& columns) {
  std::vector<int> carried;
  for (const TColumn& column : columns) carried.push_back(column.carried);
  return carried;
}

// The glue seals (3) and the GAP/GSP seals (5) run the same proof.
TEST(StockProof, GlueAndGAPSeals) {
  struct TCase {
    const char* name;
    // The "CountsNowhere" cases put movements that must be left out, such as Deleted 1 or NULL,
    // another type, count 0 or no usable date, next to one that counts, so that an empty result
    // cannot pass.
    std::vector<TMove> moves;
    TColumn expected;
    int type = 3;
  } cases[] = {
      {"NoBookings", {}, {"", 0, {}}},
      {"StartTenMarchAndMay",
       {{3, 10, "2018-06-01"},
        {3, 50, "2019-03-05"},
        {3, -3, "2019-03-10"},
        {3, -2, "2019-03-20"},
        {3, -4, "2019-05-02"}},
       {"",
        10,
        {{1, {0, 0, 10}},
         {2, {0, 0, 10}},
         {3, {50, 5, 55}},
         {4, {0, 0, 55}},
         {5, {0, 4, 51}},
         {6, {0, 0, 51}},
         {12, {0, 0, 51}}}}},
      {"OnlyEarlierYears", {{3, 7, "2017-02-01"}, {3, -2, "2018-08-08"}}, {"", 5, {{12, {0, 0, 5}}}}},
      {"YearEdges",
       {{3, 3, "2018-12-31"}, {3, 2, "2019-01-01"}, {3, 100, "2020-01-01"}},
       {"", 3, {{1, {2, 0, 5}}, {12, {0, 0, 5}}}}},
      {"CountsNowhere",
       {{3, 9, "2019-02-03", 1},
        {3, 9, "2019-02-03", TSQLParam()},
        {2, 9, "2019-02-03"},
        {5, 9, "2018-02-03"},
        {3, 0, "2019-02-03"},
        {3, 9, "kein Datum"},
        {3, 9, ""},
        {3, 9, TSQLParam()},
        {3, 1, "2019-02-28"}},
       {"", 0, {{2, {1, 0, 1}}}}},
      {"IssuesBeyondTheStock", {{3, 2, "2018-01-01"}, {3, -5, "2019-04-30"}}, {"", 2, {{4, {0, 5, -3}}}}},
      {"GAPStartTenMarch",
       {{5, 10, "2018-12-31"}, {5, 50, "2019-03-01"}, {5, -12, "2019-03-31"}, {3, 7, "2019-03-01"}},
       {"", 10, {{2, {0, 0, 10}}, {3, {50, 12, 48}}, {4, {0, 0, 48}}, {12, {0, 0, 48}}}},
       5},
      {"GAPCountsNowhere",
       {{5, 9, "2019-05-01", 1},
        {5, 9, "2019-05-01", TSQLParam()},
        {5, 9, "2020-01-01"},
        {5, 0, "2019-05-01"},
        {5, -3, "2019-06-01"}},
       {"", 0, {{6, {0, 3, -3}}}},
       5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The type picks the data set and the fill method; the checks are the same for both.
    const bool gap = c.type == 5;
    const TProof proof = RunProof(gap ? "VTPlakettenbestandGAPGSP" : "VTPlakettenbestandKFZKlebesiegel",
                                  c.moves, 1, [&](TReportManager& m, auto& out) {
                                    return gap ? m.FillPlakettenbestandGAPGSP(2019, out[0])
                                               : m.FillPlakettenbestandKFZKlebesiegel(2019, out[0]);
                                  });
    EXPECT_EQ(proof.out, Carried({c.expected}));
    EXPECT_EQ(proof.records, Expected({c.expected}));
  }
}

// The column groups are the badge years before, of and after the report year. Badge years up to
// 2010 share one group: in 2011 the carried 9 are 5 seals of 2010 and 4 with badge year 0, and the
// 2 received for 2008 make 11. The 2010 report therefore has two groups and the 2005 report one,
// whose 4 carried and 8 received for 2010 make 12.
TEST(StockProof, AUSealsByBadgeYear) {
  struct TCase {
    const char* name;
    int year;
    std::vector<TMove> moves;
    // The badge years the fill reports for its three groups; 0 marks a group that is not used, and
    // its column stays at zero.
    std::array<int, 3> badgeYears;
    std::vector<TColumn> expected;
  } cases[] = {
      {"2019CarriedReceivedIssued",
       2019,
       {{2, 30, "2018-11-01", 0, 2019}, {2, 100, "2019-03-15", 0, 2020}, {2, -1, "2019-04-02", 0, 2019}},
       {2018, 2019, 2020},
       {{"Jahr0_", 0, {}},
        {"Jahr1_", 30, {{3, {0, 0, 30}}, {4, {0, 1, 29}}, {12, {0, 0, 29}}}},
        {"Jahr2_", 0, {{2, {0, 0, 0}}, {3, {100, 0, 100}}, {12, {0, 0, 100}}}}}},
      {"2011OlderBadgeYearsCountTogether",
       2011,
       {{2, 5, "2010-05-01", 0, 2010},
        {2, 4, "2009-01-01", 0, 0},
        {2, 2, "2011-02-01", 0, 2008},
        {2, 6, "2011-03-01", 0, 2012},
        {2, -1, "2011-03-02", 0, 2011}},
       {2010, 2011, 2012},
       {{"Jahr0_", 9, {{2, {2, 0, 11}}}}, {"Jahr1_", 0, {{3, {0, 1, -1}}}}, {"Jahr2_", 0, {{3, {6, 0, 6}}}}}},
      {"2010TwoGroups",
       2010,
       {{2, 7, "2010-06-01", 0, 2009}, {2, 3, "2010-06-02", 0, 2011}, {2, 8, "2010-06-03", 0, 2012}},
       {2010, 2011, 0},
       {{"Jahr0_", 0, {{6, {7, 0, 7}}}}, {"Jahr1_", 0, {{6, {3, 0, 3}}}}, {"Jahr2_", 0, {}}}},
      {"2005OneGroupUpTo2010",
       2005,
       {{2, 8, "2005-02-01", 0, 2010}, {2, 1, "2005-02-02", 0, 2011}, {2, 4, "2004-02-02", 0, 2005}},
       {2005, 0, 0},
       {{"Jahr0_", 4, {{2, {8, 0, 12}}}}, {"Jahr1_", 0, {}}, {"Jahr2_", 0, {}}}},
      {"2019CountsNowhere",
       2019,
       {{2, 9, "2019-02-01", 1, 2019},
        {2, 9, "2019-02-01", TSQLParam(), 2019},
        {3, 9, "2019-02-01", 0, 2019},
        {2, 0, "2019-02-01", 0, 2019},
        {2, 9, "kein Datum", 0, 2019},
        {2, 9, "2019-02-01"},
        {2, 9, "2020-01-01", 0, 2019},
        {2, 9, "2019-02-01", 0, 2012},
        {2, 9, "2019-02-01", 0, TSQLParam()},
        {2, TSQLParam(), "2019-02-01", 0, 2019},
        {2, 1, "2019-01-31", 0, 2019}},
       {2018, 2019, 2020},
       {{"Jahr0_", 0, {}}, {"Jahr1_", 0, {{1, {1, 0, 1}}}}, {"Jahr2_", 0, {}}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TProof proof =
        RunProof("VTPlakettenbestandNachweissiegel", c.moves, 6, [&](TReportManager& m, auto& out) {
          // Six out values: the three carried stocks, then the three badge years.
          return m.FillPlakettenbestandNachweissiegel(c.year, out[0], out[1], out[2], out[3], out[4], out[5]);
        });
    // Joined in that same order, stocks first, so that one comparison covers all six.
    std::vector<int> out = Carried(c.expected);
    out.insert(out.end(), c.badgeYears.begin(), c.badgeYears.end());
    EXPECT_EQ(proof.out, out);
    EXPECT_EQ(proof.records, Expected(c.expected));
  }
}

// Each colour, 2 to 4, has its own column group and its own stock. Yellow, 3, carries 20 and
// receives 100, giving 120; green, 4, carries 5 and issues 1, giving 4. A badge with colour 5, a
// NULL colour or no colour row counts in none of them.
TEST(StockProof, ParticulateBadgesByColour) {
  struct TCase {
    const char* name;
    std::vector<TMove> moves;
    std::vector<TColumn> expected;
  } cases[] = {
      {"YellowReceiptGreenIssue",
       {{4, 20, "2018-05-01", 0, 3},
        {4, 5, "2018-06-01", 0, 4},
        {4, 100, "2019-02-10", 0, 3},
        {4, -1, "2019-02-11", 0, 4}},
       {{"Typ2_", 0, {}},
        {"Typ3_", 20, {{1, {0, 0, 20}}, {2, {100, 0, 120}}, {12, {0, 0, 120}}}},
        {"Typ4_", 5, {{1, {0, 0, 5}}, {2, {0, 1, 4}}, {12, {0, 0, 4}}}}}},
      {"CountsNowhere",
       {{4, 9, "2019-03-01"},
        {4, 9, "2019-03-01", 0, 5},
        {4, 9, "2019-03-01", 1, 2},
        {3, 9, "2019-03-01", 0, 2},
        {4, 9, "2020-03-01", 0, 2},
        {4, 9, "2019-03-01", 0, TSQLParam()},
        {4, TSQLParam(), "2019-03-01", 0, 2},
        {4, 2, "2019-01-05", 0, 2},
        {4, -3, "2017-01-05", 0, 4}},
       {{"Typ2_", 0, {{1, {2, 0, 2}}}}, {"Typ3_", 0, {}}, {"Typ4_", -3, {}}}},
      {"NoBookings", {}, {{"Typ2_", 0, {}}, {"Typ3_", 0, {}}, {"Typ4_", 0, {}}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TProof proof =
        RunProof("VTPlakettenbestandFeinstaub", c.moves, 3, [](TReportManager& m, auto& out) {
          // The out values are the carried stocks of colours 2, 3 and 4.
          return m.FillPlakettenbestandFeinstaub(2019, out[0], out[1], out[2]);
        });
    EXPECT_EQ(proof.out, Carried(c.expected));
    EXPECT_EQ(proof.records, Expected(c.expected));
  }
}

// The proofs' own statements, one per column and sum: the carried stock,
// then per month the receipts and the issues.
struct TReferenceColumn {
  // Issues are held as positive numbers, because the reference statements multiply their sum by
  // -1; index 0 is January.
  int carried = 0;
  std::array<int, 12> receipts{}, issues{};
};

// Run by the test itself, so that they are no statements of the program's.
TDBRowList ReferenceRows(const std::string& sql) {
  TDBRowList rows;
  // A result below zero is taken as a failed statement, and the statement is printed with it.
  // Without the check a broken reference query would look like an empty stock.
  EXPECT_GE(TDBToolkit().Query(sql, rows), 0) << sql;
  return rows;
}

TReferenceColumn ReferenceColumn(const std::string& carried, const std::string& receipts,
                                 const std::string& issues) {
  TReferenceColumn column;
  const TDBRowList stock = ReferenceRows(carried);
  // SUM over no rows still gives one row, holding NULL, so both that row and an empty list have to
  // end as 0.
  column.carried = stock.empty() ? 0 : StrToIntDef(stock[0].at("NumPlaketten"), 0);
  // Pairs each statement with the array it fills, so receipts and issues run through the same
  // loop.
  for (const auto& [sql, target] : {std::pair{receipts, &column.receipts}, std::pair{issues, &column.issues}})
    for (const AnsiStringHash& row : ReferenceRows(sql)) {
      const int month = StrToIntDef(row.at("Monat"), 0);
      // Keeps the index inside the array: a month that is no number becomes 0 and is skipped.
      if (month >= 1 && month <= 12) (*target)[month - 1] = StrToInt(row.at("NumPlaketten"));
    }
  return column;
}

// Turns the monthly sums into the form Expected takes. All twelve months are listed, so the stock
// is added up here: 10 carried, 50 received and 5 issued give 55.
TColumn AsExpected(const std::string& prefix, const TReferenceColumn& reference) {
  TColumn column{prefix, reference.carried, {}};
  int stock = reference.carried;
  for (int m = 1; m <= 12; ++m) {
    stock += reference.receipts[m - 1] - reference.issues[m - 1];
    column.months[m] = {reference.receipts[m - 1], reference.issues[m - 1], stock};
  }
  return column;
}

// Four percent signs because the patterns built with it pass through FormatSqlPattern twice:
// "%%%%m" becomes "%%m" and then "%m", which strftime needs.
const char* const kMonthSelect = "SELECT strftime('%%%%m', bi.BadgeDate) AS Monat, ";

// Seeds one stock book with random movements and fills the glue seal, AU seal and particulate
// proofs from it for four years. Each column is then checked against three plain statements of its
// own: carried stock, receipts and issues.
TEST(StockProof, EveryColumnEqualsItsOwnQueries) {
  TestProgramFolder folder;
  std::mt19937 random(815);
  std::vector<TMove> moves;
  // Days on both sides of the year edges, times whose offset moves them into another year, a 30
  // February, a date without leading zeros, a text, a bare number and NULL.
  const TSQLParam dates[] = {"2009-12-31",
                             "2010-01-01",
                             "2010-07-15",
                             "2011-03-03",
                             "2018-12-31",
                             "2019-01-01",
                             "2019-01-01 00:30+01:00",
                             "2019-02-30",
                             "2019-06-30",
                             "2019-12-31",
                             "2019-12-31 23:30-01:00",
                             "2020-01-01",
                             "2020-01-01 00:30+01:00",
                             "2019-7-4",
                             "kein Datum",
                             2458000,
                             TSQLParam()};
  // Badge years and colours share one list, so a movement may well get a companion value that
  // means nothing for its type, or no companion row.
  const std::optional<TSQLParam> companions[] = {0,    2005, 2009, 2010, 2011, 2012,        2018,        2019,
                                                 2020, 2,    3,    4,    5,    TSQLParam(), std::nullopt};
  // Types run from 2 to 5 and counts from -20 to 20, zero included. About one count in 25 is NULL,
  // about one movement in nine is deleted, and some of the rest have Deleted NULL.
  for (int i = 0; i < 600; ++i)
    moves.push_back({2 + int(random() % 4),
                     random() % 25 == 0 ? TSQLParam() : TSQLParam(int(random() % 41) - 20),
                     dates[random() % std::size(dates)],
                     random() % 9 == 0    ? TSQLParam(1)
                     : random() % 17 == 0 ? TSQLParam()
                                          : TSQLParam(0),
                     companions[random() % std::size(companions)]});
  Seed(moves);

  // The years stand for the different layouts of the AU seal groups: one group in 2005, two in
  // 2010, three with a gathered first one in 2011, and three single badge years in 2019.
  for (int year : {2005, 2010, 2011, 2019}) {
    SCOPED_TRACE(year);
    {
      const auto dataSet = CreateReportDataSet("VTPlakettenbestandKFZKlebesiegel");
      int carried = 0;
      TReportManager(dataSet.get()).FillPlakettenbestandKFZKlebesiegel(year, carried);
      // Formatted only once, so two percent signs are enough here, unlike in the patterns of the
      // other two proofs.
      const std::string where =
          "FROM BadgesInventory bi WHERE bi.BadgeTypeID = 3 AND strftime('%%Y', bi.BadgeDate) ";
      // "Deleted != 1" also drops movements whose Deleted is NULL, because the comparison with
      // NULL is not true.
      const TReferenceColumn reference = ReferenceColumn(
          FormatSqlPattern("SELECT SUM(bi.Count) AS NumPlaketten " + where + "< '%d' AND bi.Deleted != 1",
                           {year}),
          FormatSqlPattern(
              "SELECT strftime('%%m', bi.BadgeDate) AS Monat, SUM(bi.Count) AS NumPlaketten " + where +
                  "= '%d' AND bi.Count > 0 AND bi.Deleted != 1 GROUP BY strftime('%%m', bi.BadgeDate)",
              {year}),
          FormatSqlPattern(
              "SELECT strftime('%%m', bi.BadgeDate) AS Monat, SUM(bi.Count)*-1 AS NumPlaketten " + where +
                  "= '%d' AND bi.Count < 0 AND bi.Deleted != 1 GROUP BY strftime('%%m', bi.BadgeDate)",
              {year}));
      EXPECT_EQ(carried, reference.carried);
      EXPECT_EQ(Records(*dataSet), Expected({AsExpected("", reference)}));
    }
    {
      const auto dataSet = CreateReportDataSet("VTPlakettenbestandNachweissiegel");
      std::array<int, 6> out{};
      TReportManager(dataSet.get())
          .FillPlakettenbestandNachweissiegel(year, out[0], out[1], out[2], out[3], out[4], out[5]);
      // The type stands in the join condition, so a badge row of another type's movement gets NULL
      // for all columns of bi; the condition on the date then removes it.
      const std::string from =
          "FROM AUBadge ib LEFT JOIN BadgesInventory bi ON bi.ID = ib.BIID AND bi.BadgeTypeID = 2 WHERE "
          "strftime('%%%%Y', bi.BadgeDate) ";
      // Takes the badge year twice. For a year after 2010 only the first comparison can hold; for
      // one up to 2010 the second lets in all badge years up to 2010.
      const std::string ofYear =
          " AND (ib.BadgeYear = %%d OR (%%d <= 2010 AND ib.BadgeYear <= 2010)) AND bi.Deleted != 1";
      std::vector<TColumn> expected;
      for (int j = 0; j < 3; ++j) {
        // Taken from what the proof reports, so the reference asks for the group the proof claims
        // to show.
        const int badgeYear = out[3 + j];
        TReferenceColumn reference;
        // An unused group must not be queried: with badge year 0 the condition "0 <= 2010 AND
        // BadgeYear <= 2010" would count all the old seals. The reference stays at zero instead.
        if (badgeYear != 0) {
          const auto pass = [&](const std::string& pattern) {
            // The first formatting has no arguments and only takes one layer of percent signs off,
            // turning "%%d" into "%d"; the second puts in the year and the badge year twice.
            return FormatSqlPattern(FormatSqlPattern(pattern, {}), {year, badgeYear, badgeYear});
          };
          reference = ReferenceColumn(
              pass("SELECT SUM(bi.Count) AS NumPlaketten " + from + "< '%%d'" + ofYear),
              pass(kMonthSelect + std::string("SUM(bi.Count) AS NumPlaketten ") + from +
                   "= '%%d' AND bi.Count > 0" + ofYear + " GROUP BY strftime('%%%%m', bi.BadgeDate)"),
              pass(kMonthSelect + std::string("SUM(bi.Count)*-1 AS NumPlaketten ") + from +
                   "= '%%d' AND bi.Count < 0" + ofYear + " GROUP BY strftime('%%%%m', bi.BadgeDate)"));
        }
        EXPECT_EQ(out[j], reference.carried) << j;
        expected.push_back(AsExpected("Jahr" + std::to_string(j) + "_", reference));
      }
      EXPECT_EQ(Records(*dataSet), Expected(expected));
    }
    {
      const auto dataSet = CreateReportDataSet("VTPlakettenbestandFeinstaub");
      std::array<int, 3> out{};
      TReportManager(dataSet.get()).FillPlakettenbestandFeinstaub(year, out[0], out[1], out[2]);
      // The LEFT JOIN keeps badges without a colour row, but the colour condition added below
      // drops them again.
      const std::string from =
          "FROM BadgesInventory bi LEFT JOIN ParticleBadge pb ON pb.BIID = bi.ID WHERE bi.BadgeTypeID = 4 "
          "AND "
          "strftime('%%%%Y', bi.BadgeDate) ";
      std::vector<TColumn> expected;
      for (int colour = 2; colour <= 4; ++colour) {
        const auto pass = [&](const std::string& pattern) {
          // Here the two steps fill different places: "%d" takes the year in the first, and "%%d",
          // by then "%d", takes the colour in the second.
          return FormatSqlPattern(FormatSqlPattern(pattern, {year}), {colour});
        };
        const std::string rest = " AND pb.Color = %%d AND bi.Deleted != 1";
        const TReferenceColumn reference = ReferenceColumn(
            pass("SELECT SUM(bi.Count) AS NumPlaketten " + from + "< '%d'" + rest),
            pass(kMonthSelect + std::string("SUM(bi.Count) AS NumPlaketten ") + from +
                 "= '%d' AND bi.Count > 0" + rest + " GROUP BY strftime('%%%%m', bi.BadgeDate)"),
            pass(kMonthSelect + std::string("SUM(bi.Count)*-1 AS NumPlaketten ") + from +
                 "= '%d' AND bi.Count < 0" + rest + " GROUP BY strftime('%%%%m', bi.BadgeDate)"));
        // Colour 2 is the first out value, hence the offset.
        EXPECT_EQ(out[colour - 2], reference.carried) << colour;
        expected.push_back(AsExpected("Typ" + std::to_string(colour) + "_", reference));
      }
      EXPECT_EQ(Records(*dataSet), Expected(expected));
    }
  }
}

// The edges of the year as the proofs' per-column statements draw them: a
// time counts on the day it falls on in UTC, a text that is no day nowhere.
TEST(StockProof, EveryProofCountsTheDaysOfItsYearFromTheFirstToTheLast) {
  // The receipts that count are different powers of two, so a wrong sum tells which movement was
  // counted or missed. Those that must not count are larger than the whole expected stock or carry
  // 512.
  const struct {
    int count;
    const char* date;
  } edges[] = {
      {1, "2018-12-31"},  // the years before
      {2, "2018-12-31 23:59:59"},
      {4, "2019-01-01 00:30+01:00"},
      {8, "2019-01-01"},  // the year
      {16, "2019-02-30"},
      {-5, "2019-06-30T23:59"},
      {32, "2019-12-31 23:59:59.999"},
      {64, "2020-01-01 00:30+01:00"},
      {128, "2019-12-31 23:30-01:00"},  // after it
      {256, "2020-01-01"},
      {512, "2019-7-4"},  // no days
      {512, "10.05.2019"},
      {512, "2019-13-01"},
      {512, ""},
      {512, " 2019-05-05"},
  };
  // Carried are 1 + 2 + 4 = 7, the 4 because 00:30 at +01:00 is still 2018 in UTC. January adds 8
  // for 15, February 16 for 31, June issues 5 for 26, and December adds 32 + 64 = 96 for 122.
  const std::map<int, std::array<int, 3>> months = {
      {1, {8, 0, 15}}, {2, {16, 0, 31}}, {6, {0, 5, 26}}, {12, {96, 0, 122}}};
  struct TCase {
    const char* name;
    int type;
    // Given to each edge movement, so that all of them belong to the same column group.
    std::optional<TSQLParam> companion;  // badge year or colour
    const char* dataSet;
    std::vector<std::string> prefixes;
    // An index into prefixes; the other column groups must stay at zero.
    std::size_t counted;            // the column the movements count in
    std::vector<int> badgeYears{};  // the further out values
    std::function<bool(TReportManager&, std::vector<int>&)> fill;
  } cases[] = {
      {"GlueSeals",
       3,
       std::nullopt,
       "VTPlakettenbestandKFZKlebesiegel",
       {""},
       0,
       {},
       [](TReportManager& m, auto& out) { return m.FillPlakettenbestandKFZKlebesiegel(2019, out[0]); }},
      {"GAPSeals",
       5,
       std::nullopt,
       "VTPlakettenbestandGAPGSP",
       {""},
       0,
       {},
       [](TReportManager& m, auto& out) { return m.FillPlakettenbestandGAPGSP(2019, out[0]); }},
      {"YellowParticulateBadges",
       4,
       3,
       "VTPlakettenbestandFeinstaub",
       {"Typ2_", "Typ3_", "Typ4_"},
       1,
       {},
       [](TReportManager& m, auto& out) {
         return m.FillPlakettenbestandFeinstaub(2019, out[0], out[1], out[2]);
       }},
      {"AUSealsOfTheYear",
       2,
       2019,
       "VTPlakettenbestandNachweissiegel",
       {"Jahr0_", "Jahr1_", "Jahr2_"},
       1,
       {2018, 2019, 2020},
       [](TReportManager& m, auto& out) {
         return m.FillPlakettenbestandNachweissiegel(2019, out[0], out[1], out[2], out[3], out[4], out[5]);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TMove> moves;
    // The same edges are seeded for each badge type, so all the proofs must draw the year in the
    // same way.
    for (const auto& edge : edges) moves.push_back({c.type, edge.count, edge.date, 0, c.companion});
    std::vector<TColumn> expected;
    for (std::size_t k = 0; k < c.prefixes.size(); ++k)
      expected.push_back(k == c.counted ? TColumn{c.prefixes[k], 7, months} : TColumn{c.prefixes[k], 0, {}});
    std::vector<int> out = Carried(expected);
    out.insert(out.end(), c.badgeYears.begin(), c.badgeYears.end());
    // The number of expected out values also sets how many RunProof provides: one, three or six.
    const TProof proof = RunProof(c.dataSet, moves, int(out.size()), c.fill);
    EXPECT_EQ(proof.out, out);
    EXPECT_EQ(proof.records, Expected(expected));
  }
}

// With the start's indexes and statistics each proof reads its year, and
// the years before it, through an index whose key holds the dates (for the
// AU seals before the year: the groups' badge years, summed in their
// order), never a table whole:
// what it reads grows with its years, not with the history. The particulate
// badges before the year are read so too, with each one's colour looked up,
// not by the colours' index: a colour's badges lie spread over the whole
// stock book, and fetching their movements one by one reads more of it.
// The movements not dated in a plain day come through their own index.
TEST(CensusStockProofPlan, EachProofReadsItsPeriodsThroughTheKeyOfAnIndex) {
  TestProgramFolder folder;
  // Both bounds on BadgeDate are part of the index search, so only the entries of the year are
  // visited; "COVERING" means the table itself is not read for them.
  const std::string stock =
      "SEARCH bi USING COVERING INDEX vumo_idx_BadgesInventory_Stock (BadgeTypeID=? AND BadgeDate>? AND "
      "BadgeDate<?)";
  const std::string stockBefore =
      "SEARCH bi USING COVERING INDEX vumo_idx_BadgesInventory_Stock (BadgeTypeID=? AND BadgeDate<?)";
  // SQLite reports this step when it has to collect the groups in a temporary tree because the
  // rows do not arrive in group order.
  const std::string grouped = "USE TEMP B-TREE FOR GROUP BY";
  const std::string colour = "SEARCH pb USING INDEX vumo_idx_ParticleBadge_BIID (BIID=?) LEFT-JOIN";
  const std::string odd = "SEARCH bi USING INDEX vumo_idx_BadgesInventory_OddDays (BadgeTypeID=?)";
  const std::string movement = "SEARCH bi USING INTEGER PRIMARY KEY (rowid=?)";
  const std::string seal = "SEARCH ib USING INDEX AUBadge_BIID (BIID=?)";
  // Only the bounds on the badge year differ between the reports. 2019 shows three single years
  // and has a lower and an upper bound; 2011 and 2005 include the group of all years up to 2010
  // and so have no lower bound.
  const auto sealsBefore = [](const char* key) {
    return "SEARCH ib USING COVERING INDEX vumo_idx_AUBadge_BadgeYear (" + std::string(key) + ")";
  };
  // Places for the out values, which this test does not look at; the fills below capture them by
  // reference.
  int a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
  const struct {
    const char* name;
    const char* dataSet;
    std::function<void(TReportManager&)> fill;
    // the years before, the year, then the movements of no plain day
    std::vector<std::vector<std::string>> plans;
  } cases[] = {
      {"GlueSeals",
       "VTPlakettenbestandKFZKlebesiegel",
       [&](TReportManager& m) { m.FillPlakettenbestandKFZKlebesiegel(2019, a); },
       {{stockBefore}, {stock, grouped}, {odd, grouped}}},
      {"GAPSeals",
       "VTPlakettenbestandGAPGSP",
       [&](TReportManager& m) { m.FillPlakettenbestandGAPGSP(2019, a); },
       {{stockBefore}, {stock, grouped}, {odd, grouped}}},
      {"ParticulateBadges",
       "VTPlakettenbestandFeinstaub",
       [&](TReportManager& m) { m.FillPlakettenbestandFeinstaub(2019, a, b, c); },
       {{stockBefore, colour, grouped}, {stock, colour, grouped}, {odd, colour, grouped}}},
      {"AUSeals2019",
       "VTPlakettenbestandNachweissiegel",
       [&](TReportManager& m) { m.FillPlakettenbestandNachweissiegel(2019, a, b, c, d, e, f); },
       {{sealsBefore("BadgeYear>? AND BadgeYear<?"), movement},
        {stock, seal, grouped},
        {odd, seal, grouped}}},
      {"AUSeals2011",
       "VTPlakettenbestandNachweissiegel",
       [&](TReportManager& m) { m.FillPlakettenbestandNachweissiegel(2011, a, b, c, d, e, f); },
       {{sealsBefore("BadgeYear<?"), movement}, {stock, seal, grouped}, {odd, seal, grouped}}},
      {"AUSeals2005",
       "VTPlakettenbestandNachweissiegel",
       [&](TReportManager& m) { m.FillPlakettenbestandNachweissiegel(2005, a, b, c, d, e, f); },
       {{sealsBefore("BadgeYear<?"), movement}, {stock, seal, grouped}, {odd, seal, grouped}}},
  };
  for (const auto& proof : cases) {
    SCOPED_TRACE(proof.name);
    const auto dataSet = CreateReportDataSet(proof.dataSet);
    // The manager is created and used inside the call, so the statements caught are those of this
    // one fill.
    const std::vector<std::string> statements = StatementsRunBy([&] {
      TReportManager manager(dataSet.get());
      proof.fill(manager);
    });
    // Fatal, because the loop uses the same index for statements and plans. Each proof has to run
    // exactly three statements, whatever the number of its columns.
    ASSERT_EQ(statements.size(), proof.plans.size());
    // The second argument is the number of parameters, found by counting the question marks in the
    // statement; a question mark inside a literal would be counted too.
    for (std::size_t k = 0; k < statements.size(); ++k)
      EXPECT_EQ(QueryPlanWithLookupIndexes(
                    statements[k], std::size_t(std::count(statements[k].begin(), statements[k].end(), '?'))),
                proof.plans[k])
          << statements[k];
  }
}

// Goes on after a missing word, so one run names all of them; the return value lets the caller
// print the whole text once.
bool Holds(const std::string& text, const std::vector<std::string>& words) {
  bool all = true;
  for (const std::string& word : words)
    if (text.find(word) == std::string::npos) {
      ADD_FAILURE() << "missing " << word;
      all = false;
    }
  return all;
}

// One stock book serves all the projects; each block fills its proof, hands the out values over as
// print variables and looks for figures in the printed text. Since the types are kept apart by the
// proofs, the movements do not disturb each other.
TEST(StockProof, PrintsTheProofsWithTheWindowsVariables) {
  TestProgramFolder folder;
  Seed({{2, 30, "2018-11-01", 0, 2019},
        {2, 100, "2019-03-15", 0, 2020},
        {2, -1, "2019-04-02", 0, 2019},
        {3, 10, "2018-06-01"},
        {3, 50, "2019-03-05"},
        {3, -3, "2019-03-10"},
        {3, -2, "2019-03-20"},
        {3, -4, "2019-05-02"},
        {4, 20, "2018-05-01", 0, 3},
        {4, 5, "2018-06-01", 0, 4},
        {4, 100, "2019-02-10", 0, 3},
        {4, -1, "2019-02-11", 0, 4},
        {5, 10, "2018-01-01"},
        {5, 50, "2019-03-01"},
        {5, -12, "2019-03-02"}});
  {
    const auto dataSet = CreateReportDataSet("VTPlakettenbestandNachweissiegel");
    int s0, s1, s2, y0, y1, y2;
    TReportManager(dataSet.get()).FillPlakettenbestandNachweissiegel(2019, s0, s1, s2, y0, y1, y2);
    // The carried stocks and the badge years are not fields of the records, so the project gets
    // them as variables by name.
    const std::string text = PrintedText("PlakettenbestandNachweissiegel.lst", *dataSet, 2019,
                                         {{"Plakettenbestand.Bestand_Vorjahr0", std::to_string(s0)},
                                          {"Plakettenbestand.Bestand_Vorjahr1", std::to_string(s1)},
                                          {"Plakettenbestand.Bestand_Vorjahr2", std::to_string(s2)},
                                          {"Globals.Jahreszahl_Jahr0", std::to_string(y0)},
                                          {"Globals.Jahreszahl_Jahr1", std::to_string(y1)},
                                          {"Globals.Jahreszahl_Jahr2", std::to_string(y2)}},
                                         folder.Dir());
    // 29 is what remains of the 30 carried after the April issue, and 100 is the stock of badge
    // year 2020 after March.
    EXPECT_TRUE(Holds(text, {"Bestandsnachweis AU-Nachweissiegel 2019", "AU-4711", "Nachweissiegel 2018",
                             "Nachweissiegel 2019", "Nachweissiegel 2020", "Bestand 2019: 30", "Jan", "Mär",
                             "Dez", " 29", " 100", "Seite 1 von 1"}))
        << text;
  }
  // The group of a badge year up to 2010 holds every seal up to 2010, and says so.
  const struct {
    int year;
    // The hidden words guard the headings: a gathered group must not show its single year, and an
    // unused group, whose badge year is 0, must not print "Nachweissiegel 0".
    std::vector<std::string> shown, hidden;
  } gathered[] = {
      {2009, {"Nachweissiegel bis 2010", "Bestand bis 2010: 0"}, {"Bestand 2009", "Nachweissiegel 0"}},
      {2011,
       {"Nachweissiegel bis 2010", "Nachweissiegel 2011", "Nachweissiegel 2012", "Bestand bis 2010: 0"},
       {"Nachweissiegel 2010", "Bestand 2010"}}};
  for (const auto& g : gathered) {
    SCOPED_TRACE(g.year);
    const auto dataSet = CreateReportDataSet("VTPlakettenbestandNachweissiegel");
    int s0, s1, s2, y0, y1, y2;
    TReportManager(dataSet.get()).FillPlakettenbestandNachweissiegel(g.year, s0, s1, s2, y0, y1, y2);
    // The stocks can be given as "0" because no AU seal is seeded before November 2018; the badge
    // years come from the fill.
    const std::string text = PrintedText("PlakettenbestandNachweissiegel.lst", *dataSet, g.year,
                                         {{"Plakettenbestand.Bestand_Vorjahr0", "0"},
                                          {"Plakettenbestand.Bestand_Vorjahr1", "0"},
                                          {"Plakettenbestand.Bestand_Vorjahr2", "0"},
                                          {"Globals.Jahreszahl_Jahr0", std::to_string(y0)},
                                          {"Globals.Jahreszahl_Jahr1", std::to_string(y1)},
                                          {"Globals.Jahreszahl_Jahr2", std::to_string(y2)}},
                                         folder.Dir());
    EXPECT_TRUE(Holds(text, g.shown)) << text;
    // The whole text is searched, so a hidden word may not occur anywhere on the page.
    for (const std::string& hidden : g.hidden)
      EXPECT_EQ(text.find(hidden), std::string::npos) << hidden << " in\n" << text;
  }
  {
    const auto dataSet = CreateReportDataSet("VTPlakettenbestandKFZKlebesiegel");
    int carried;
    TReportManager(dataSet.get()).FillPlakettenbestandKFZKlebesiegel(2019, carried);
    const std::string text =
        PrintedText("PlakettenbestandKFZKlebesiegel.lst", *dataSet, 2019,
                    {{"Plakettenbestand.Bestand_Vorjahr", std::to_string(carried)}}, folder.Dir());
    // 50 received in March, 55 left after its issues of 5, and 51 left after May.
    EXPECT_TRUE(Holds(text, {"Bestandsnachweis KFZ-Klebesiegel 2019", "Bestand am 1. Januar: 10", "Mär",
                             " 50", " 55", " 51"}))
        << text;
  }
  {
    const auto dataSet = CreateReportDataSet("VTPlakettenbestandFeinstaub");
    int red, yellow, green;
    TReportManager(dataSet.get()).FillPlakettenbestandFeinstaub(2019, red, yellow, green);
    const std::string text = PrintedText("PlakettenbestandFeinstaub.lst", *dataSet, 2019,
                                         {{"Plakettenbestand.Bestand2", std::to_string(red)},
                                          {"Plakettenbestand.Bestand3", std::to_string(yellow)},
                                          {"Plakettenbestand.Bestand4", std::to_string(green)}},
                                         folder.Dir());
    // 120 is yellow's 20 carried plus 100 received, and 4 is green's 5 less the one issued.
    EXPECT_TRUE(Holds(text, {"Bestandsnachweis Feinstaubplaketten 2019", "rot", "gelb", "grün",
                             "Bestand gelb: 20", "Bestand grün: 5", " 120", " 4"}))
        << text;
  }
  {
    const auto dataSet = CreateReportDataSet("VTPlakettenbestandGAPGSP");
    int carried;
    TReportManager(dataSet.get()).FillPlakettenbestandGAPGSP(2019, carried);
    const std::string text =
        PrintedText("PlakettenbestandGAPGSP.lst", *dataSet, 2019,
                    {{"Plakettenbestand.Bestand_Vorjahr", std::to_string(carried)}}, folder.Dir());
    EXPECT_TRUE(
        Holds(text, {"Bestandsnachweis GAP/GSP-Plaketten 2019", "GAP-0815", "Bestand am 1. Januar: 10"}))
        << text;
    // Receipts, issues and stock must stand next to each other on the March line: 10 carried + 50
    // - 12 = 48. The pattern allows any number of spaces, so column widths do not matter.
    EXPECT_TRUE(std::regex_search(text, std::regex("Mär +50 +12 +48"))) << text;
  }
}

TEST(StockProof, ARefusedStatementRaisesAndAppendsNothing) {
  TestProgramFolder folder;
  // Fatal if it fails: with the table still there the fills would succeed and the checks below
  // would say nothing.
  ASSERT_TRUE(TDBToolkit().Exec("DROP TABLE BadgesInventory"));
  const auto glue = CreateReportDataSet("VTPlakettenbestandKFZKlebesiegel");
  const auto seals = CreateReportDataSet("VTPlakettenbestandNachweissiegel");
  const auto particulate = CreateReportDataSet("VTPlakettenbestandFeinstaub");
  int a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
  EXPECT_THROW(TReportManager(glue.get()).FillPlakettenbestandKFZKlebesiegel(2019, a), EDatabaseError);
  EXPECT_THROW(TReportManager(seals.get()).FillPlakettenbestandNachweissiegel(2019, a, b, c, d, e, f),
               EDatabaseError);
  EXPECT_THROW(TReportManager(particulate.get()).FillPlakettenbestandFeinstaub(2019, a, b, c),
               EDatabaseError);
  const auto gap = CreateReportDataSet("VTPlakettenbestandGAPGSP");
  EXPECT_THROW(TReportManager(gap.get()).FillPlakettenbestandGAPGSP(2019, a), EDatabaseError);
  // The sum is zero only if each of the four data sets is empty; not even the empty first record
  // may have been appended before the error.
  EXPECT_EQ(glue->RecordCount() + seals->RecordCount() + particulate->RecordCount() + gap->RecordCount(), 0);
}

}  // namespace
