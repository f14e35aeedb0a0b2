// The category families' columns and counting, the yearly statistics' column
// groups, and one year of the fixture database through the guild's 38
// categories and the seventeen yearly statistics in either order.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "ReportTablesTestSupport.h"
#include "Reporttablebuilders.h"
#include "Tdbtoolkit_old.h"
#include "Vehicleproxyyearly.h"

namespace {

using Strings = std::vector<std::string>;

// An empty list is enough, since the columns are defined even when no vehicle is offered.
template <class P>
Strings ColumnsOf() {
  YearlyStatisticsTable table;
  VehicleList none;
  FillReportTable<P>(&table, none);
  return Columns(table);
}

// The cells the vehicle made non-zero, as "column=count", in column order.
template <class P>
Strings CountsOf(const TestVehicle& fields) {
  YearlyStatisticsTable table;
  VehicleList list;
  list.push_back(MakeVehicle(fields));
  FillReportTable<P>(&table, list);
  Strings counts;
  // A refused vehicle stays in the list. The extra entry makes the comparison fail with a readable
  // reason instead of just an empty result.
  if (!list.empty()) counts.push_back("not taken");
  const auto& columns = table.GetContents().columns;
  // Starts at column 0, because the yearly table has no month column in front, and reads row 0,
  // where it keeps its counts.
  for (std::uint32_t c = 0; c < columns.size(); ++c)
    if (table.CellText(0, c) != "0")
      counts.push_back(columns[c].StdStr() + "=" + table.CellText(0, c).StdStr());
  return counts;
}

// Takes the fields by value and prefixes them in place, then appends the three result columns.
// "UKat_" with "Keine" gives UKat_Keine, UKat_Anzahl_Fahrzeuge and so on. Nicht_bestanden must
// stay last, because the tests cut the prefix out of the last name.
Strings WithResults(const std::string& prefix, Strings fields) {
  for (auto& f : fields) f = prefix + f;
  for (const char* r : {"Anzahl_Fahrzeuge", "Bestanden_oder_nach_Reparatur_bestanden", "Nicht_bestanden"})
    fields.push_back(prefix + r);
  return fields;
}

// Function pointers hide the category type, so different instantiations of ColumnsOf and CountsOf
// fit into one table of cases.
struct FamilyCase {
  const char* name;
  Strings (*columns)();
  Strings (*counts)(const TestVehicle&);
  TestVehicle taken;  // a vehicle the category takes
  Strings expected;
};

// The names are compared exactly, including case and spelling, and in column order. Groups 2 and 4
// each occur twice: the two cases differ only in the registration, which the Eu4 categories need
// to take the vehicle. Without it the DieselDefectOBD vehicle would be the same as the one for
// DieselNoOBD.
const FamilyCase kFamilies[] = {
    {"KradNoGKat",
     &ColumnsOf<VehicleProxyKradNoGKat>,
     &CountsOf<VehicleProxyKradNoGKat>,
     {.group = 100},
     WithResults("NoGKat_", {"Keine", "Leerlaufdrehzahl", "CO_bei_Leerlaufdrehzahl"})},
    {"KradGKat",
     &ColumnsOf<VehicleProxyKradGKat>,
     &CountsOf<VehicleProxyKradGKat>,
     {.group = 101},
     WithResults("GKat_", {"Keine", "erhoehete_Leerlaufdrehzahl", "CO_bei_erhoehter_Leerlaufdrehzahl"})},
    {"OttoUKat",
     &ColumnsOf<VehicleProxyOttoUKat>,
     &CountsOf<VehicleProxyOttoUKat>,
     {.group = 1},
     WithResults("UKat_", {"Keine", "Zuendzeitpunkt", "Schlieswinkel", "Leerlaufdrehzahl",
                           "CO_bei_Leerlaufdrehzahl"})},
    {"OttoGKatNoOBD",
     &ColumnsOf<VehicleProxyOttoGKatNoOBD>,
     &CountsOf<VehicleProxyOttoGKatNoOBD>,
     {.group = 2},
     WithResults("GKat_", {"Keine", "Zuendzeitpunkt", "Leerlaufdrehzahl", "CO_Bei_Leerlaufdrehzahl",
                           "CO_bei_erhoehter_Leerlaufdrehzahl", "L_bei_erhoehter_Leerlaufdrehzahl",
                           "Regelkreispruefung"})},
    {"OttoGKatDefectOBD",
     &ColumnsOf<VehicleProxyOttoGKatDefectOBDEu4>,
     &CountsOf<VehicleProxyOttoGKatDefectOBDEu4>,
     {.group = 2, .registration = 1200000000},
     WithResults("GkatDefectOBD_",
                 {"Keine", "Sichtpruefung_Kontrollleuchte", "Zuendzeitpunkt", "Leerlaufdrehzahl",
                  "CO_bei_Leerlaufdrehzahl", "CO_bei_erhoehter_Leerlaufdrehzahl",
                  "L_bei_erhoehter_Leerlaufdrehzahl", "Regelkreispruefung"})},
    {"OttoGKatOBD",
     &ColumnsOf<VehicleProxyOttoGKatOBDEu4>,
     &CountsOf<VehicleProxyOttoGKatOBDEu4>,
     {.group = 3, .registration = 1200000000},
     WithResults("GkatOBD_", {"Keine", "kein_Kommunikationsaufbau", "Pruefbereitschaft", "Fehlerspeicher",
                              "Sichtpruefung_Kontrollleuchte", "Status_Kontrollleuchte",
                              "Ansteuerung_Kontrollleuchte", "Signal_Regelsonde", "Leerlaufdrehzahl",
                              "CO_bei_erhoehter_Leerlaufdrehzahl", "L_bei_erhoehter_Leerlaufdrehzahl"})},
    {"DieselNoOBD",
     &ColumnsOf<VehicleProxyDieselPKWNoOBD>,
     &CountsOf<VehicleProxyDieselPKWNoOBD>,
     {.group = 4},
     WithResults("NoOBD_",
                 {"Keine", "Leerlaufdrehzahl", "Abregeldrehzahl", "Truebungswert", "Beschleunigungszeit"})},
    {"DieselDefectOBD",
     &ColumnsOf<VehicleProxyDieselPKWDefectOBDEu4>,
     &CountsOf<VehicleProxyDieselPKWDefectOBDEu4>,
     {.group = 4, .registration = 1200000000},
     WithResults("DefectOBD_", {"Keine", "Sichtpruefung_Kontrollleuchte", "Leerlaufdrehzahl",
                                "Abregeldrehzahl", "Truebungswert", "Beschleunigungszeit"})},
    {"DieselOBD",
     &ColumnsOf<VehicleProxyDieselPKWOBDEu4>,
     &CountsOf<VehicleProxyDieselPKWOBDEu4>,
     {.group = 6, .registration = 1200000000},
     WithResults("OBD_",
                 {"Keine", "kein_Kommunikationsaufbau", "Pruefbereitschaft", "Fehlerspeicher",
                  "Sichtpruefung_Kontrollleuchte", "Status_Kontrollleuchte", "Ansteuerung_Kontrollleuchte",
                  "Leerlaufdrehzahl", "Abregeldrehzahl", "Truebungswert", "Beschleunigungszeit"})},
};

class FamilyTest : public ::testing::TestWithParam<FamilyCase> {};

// Checks the columns with an empty list first, then the counts of one vehicle. Zero cells are left
// out of the counts, so the expected list also proves that nothing else was counted.
TEST_P(FamilyTest, ColumnsInOrderAndAVehicleWithoutDefectsCountsKeine) {
  const FamilyCase& c = GetParam();
  EXPECT_EQ(c.columns(), c.expected);
  // The last name ends in "Nicht_bestanden", which has 15 characters: "UKat_Nicht_bestanden" has
  // 20, which leaves "UKat_".
  const std::string prefix = c.expected.back().substr(0, c.expected.back().size() - 15);
  TestVehicle vehicle = c.taken;
  vehicle.defects = 0;
  EXPECT_EQ(c.counts(vehicle), (Strings{prefix + "Keine=1", prefix + "Anzahl_Fahrzeuge=1",
                                        prefix + "Bestanden_oder_nach_Reparatur_bestanden=1"}));
}

// GoogleTest builds the test names from these, so they must be unique and free of spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Families, FamilyTest, ::testing::ValuesIn(kFamilies),
                         [](const auto& info) { return std::string(info.param.name); });

// Returns a reference into the constant table, which stays valid for the whole run.
const FamilyCase& Family(const std::string& name) {
  for (const FamilyCase& f : kFamilies)
    if (name == f.name) return f;
  // A mistyped family name in a count case ends that test with an exception that names it.
  throw std::runtime_error("no family " + name);
}

// Describes only what differs from the family's sample vehicle; group and registration come from
// FamilyCase::taken.
struct CountCase {
  const char* name;
  const char* family;
  std::uint32_t defects;
  Strings counted;  // defect cells; the vehicle also counts once in its result columns
};

// Each mask is a sum of single bits: 0x5 is 0x4 + 0x1 and counts in two columns. A bit without a
// column in the family, such as 0x80 for OttoUKat, leaves only the results and does not count as
// "Keine". Readiness is special in the OBD families: 0x100 counts in Pruefbereitschaft and in
// Keine too, and so does 0x110 with its foreign bit, while 0x300 adds a fault the family knows and
// drops Keine.
const CountCase kCountCases[] = {
    {"TwoBitsOnceEach", "OttoUKat", 0x5, {"UKat_Zuendzeitpunkt=1", "UKat_Leerlaufdrehzahl=1"}},
    {"BitOutsideTheFamily", "OttoUKat", 0x80, {}},
    {"DieselTwoBits", "DieselNoOBD", 0x801, {"NoOBD_Leerlaufdrehzahl=1", "NoOBD_Truebungswert=1"}},
    {"DieselBitOutsideTheFamily", "DieselNoOBD", 0x2000, {}},
    {"OttoReadinessAloneCountsKeine",
     "OttoGKatOBD",
     0x100,
     {"GkatOBD_Keine=1", "GkatOBD_Pruefbereitschaft=1"}},
    {"OttoReadinessAndFaultMemory",
     "OttoGKatOBD",
     0x300,
     {"GkatOBD_Pruefbereitschaft=1", "GkatOBD_Fehlerspeicher=1"}},
    {"OttoReadinessAndAForeignBit", "OttoGKatOBD", 0x110, {"GkatOBD_Keine=1", "GkatOBD_Pruefbereitschaft=1"}},
    {"DieselReadinessAloneCountsKeine", "DieselOBD", 0x100, {"OBD_Keine=1", "OBD_Pruefbereitschaft=1"}},
    {"DieselReadinessAndFaultMemory",
     "DieselOBD",
     0x300,
     {"OBD_Pruefbereitschaft=1", "OBD_Fehlerspeicher=1"}},
    {"DieselReadinessAndAForeignBit", "DieselOBD", 0x110, {"OBD_Keine=1", "OBD_Pruefbereitschaft=1"}},
    {"OttoDefectOBDHasNoReadiness", "OttoGKatDefectOBD", 0x100, {}},
    {"DieselDefectOBDHasNoReadiness", "DieselDefectOBD", 0x100, {}},
    {"LampCheck",
     "DieselDefectOBD",
     0x20001,
     {"DefectOBD_Sichtpruefung_Kontrollleuchte=1", "DefectOBD_Leerlaufdrehzahl=1"}},
};

class CountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountTest, EveryFieldWhoseBitIsSetAndTheResult) {
  const CountCase& c = GetParam();
  const FamilyCase& family = Family(c.family);
  const std::string prefix = family.expected.back().substr(0, family.expected.back().size() - 15);
  TestVehicle vehicle = family.taken;
  vehicle.defects = c.defects;
  // The failed result makes this the counterpart to FamilyTest, whose vehicle counts as passed.
  vehicle.passed = 0;
  // Cells come in column order: the defect columns, then the results.
  Strings expected;
  // Walks the family's columns outside and the case's cells inside, so a case may list its cells
  // in any order. The part before "=" is compared as a whole, because one column name may be
  // contained in another.
  for (const std::string& column : family.expected)
    for (const std::string& cell : c.counted)
      if (cell.substr(0, cell.find('=')) == column) expected.push_back(cell);
  expected.push_back(prefix + "Anzahl_Fahrzeuge=1");
  expected.push_back(prefix + "Nicht_bestanden=1");
  EXPECT_EQ(family.counts(vehicle), expected);
}

INSTANTIATE_TEST_SUITE_P(Defects, CountTest, ::testing::ValuesIn(kCountCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs of one prefix in the columns, with their lengths.
std::string ColumnGroups(const Strings& columns) {
  // No entry is the beginning of another, as the match is case-sensitive, so the order of the list
  // does not affect which one is found.
  static const char* const prefixes[] = {"GkatDefectOBD_", "GkatOBD_", "DefectOBD_", "NoGKat_",
                                         "NoOBD_",         "GKat_",    "UKat_",      "OBD_"};
  std::string groups;
  std::string last;
  int run = 0;
  // Appends the finished run, with a blank between groups. The first prefix change calls it with
  // run still 0, which must add nothing.
  auto flush = [&] {
    if (run) groups += (groups.empty() ? "" : " ") + last + std::to_string(run);
  };
  for (const std::string& column : columns) {
    std::string prefix = "?";
    for (const char* p : prefixes)
      if (column.rfind(p, 0) == 0) {
        prefix = p;
        break;
      }
    // Only neighbours form a run. Ten GKat_ columns followed by eight UKat_ columns give "GKat_10
    // UKat_8", and a prefix that came back later would open a new group.
    if (prefix != last) {
      flush();
      last = prefix;
      run = 0;
    }
    ++run;
  }
  // The last run has no following prefix change to close it.
  flush();
  return groups;
}

// Each number is the family's defect columns plus three result columns: A has 7 + 3 for GKat_ and
// 5 + 3 for UKat_.
TEST(YearlyStatisticsTest, ColumnGroupsOfTheSeventeen) {
  const std::map<std::string, std::string> expected = {
      {"A", "GKat_10 UKat_8"},
      {"B", "GkatDefectOBD_11 GkatOBD_14"},
      {"C", "GkatDefectOBD_11 GkatOBD_14"},
      {"D", "GkatDefectOBD_11 GkatOBD_14"},
      {"E", "NoOBD_8 DefectOBD_9 OBD_14"},
      {"F", "OBD_14 DefectOBD_9"},
      {"G", "OBD_14 DefectOBD_9"},
      {"H", "NoOBD_8 DefectOBD_9 OBD_14"},
      {"I", "OBD_14 DefectOBD_9"},
      {"J", "OBD_14 DefectOBD_9"},
      {"K", "NoOBD_8 DefectOBD_9 OBD_14"},
      {"L", "OBD_14 DefectOBD_9"},
      {"M", "OBD_14 DefectOBD_9"},
      {"N", "NoOBD_8 DefectOBD_9 OBD_14"},
      {"O", "OBD_14 DefectOBD_9"},
      {"P", "OBD_14 DefectOBD_9"},
      {"Q", "NoGKat_6 GKat_6"},
  };
  // One map serves both orders. They exchange H, I, J with K, L, M, but those pairs have the same
  // column groups, so this test cannot tell them apart; the sums over the fixture year can.
  for (const auto order : {YearlyStatisticsOfCompanion(), YearlyStatisticsOfStatisticsWindow()}) {
    std::string letters;
    for (const YearlyStatistic& statistic : order) {
      letters += statistic.letter;
      YearlyStatisticsTable table;
      VehicleList none;
      statistic.fill(&table, none);
      EXPECT_EQ(ColumnGroups(Columns(table)), expected.at(statistic.letter)) << statistic.letter;
    }
    EXPECT_EQ(letters, "ABCDEFGHIJKLMNOPQ");
  }
}

TEST(V33CategoriesTest, TheGuildsKeysInOrder) {
  std::string keys;
  // A blank follows each key, the last one included, which is why the expected text ends with one.
  for (const V33Category& category : V33Categories()) keys += std::string(category.key) + " ";
  EXPECT_EQ(keys,
            "1 2 2_E4_OFO 3_E4 2_E5_OFO 3_E5 2_E6_OFO 3_E6 4_E4_NFZ 4_E4_NFZ_OFO 4_E4_PKW "
            "4_E4_PKW_OFO 4_E5_NFZ_OFO 4_E5_PKW_OFO 4_E6_NFZ_OFO 4_E6_PKW_OFO 5_E4_NFZ 5_E4_NFZ_OFO "
            "5_E4_PKW 5_E4_PKW_OFO 5_E5_NFZ_OFO 5_E5_PKW_OFO 5_E6_NFZ_OFO 5_E6_PKW_OFO 6_E4_NFZ "
            "6_E4_PKW 6_E5_NFZ 6_E5_PKW 6_E6_NFZ 6_E6_PKW 7_E4_NFZ 7_E4_PKW 7_E5_NFZ 7_E5_PKW "
            "7_E6_NFZ 7_E6_PKW 8 9 A ");
}

// A month table that notes which vehicle counted in which column.
class NotingTable : public AUReportTable {
 public:
  NotingTable() : AUReportTable(12, true) {}
  bool Count(const QVStringA& column, const QVSharedPtr<Vehicle>& vehicle) override {
    // Notes the column before passing the call on, so the real counting still takes place. The set
    // keeps a column once per vehicle and does not show repeated counts.
    noted[vehicle->LicensePlate.StdStr()].insert(column.StdStr());
    return AUReportTable::Count(column, vehicle);
  }
  std::map<std::string, std::set<std::string>> noted;
};

// What the fixture database says about one vehicle, read from the comment of its AU.
struct Expectation {
  // The V33 key of the category that should take the vehicle, or "-" if none should.
  std::string key;
  std::set<std::string> columns;  // defect and result columns
};

class FixtureYearTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadDatabaseFixture("vehicle-categories.sql");
    TDBRowList rows;
    // A failed query ends SetUp, and GoogleTest then skips the test body, so no test runs against
    // an empty expectation.
    ASSERT_TRUE(
        TDBToolkit().Select("SELECT v.LicensePlate AS plate, a.Comment AS comment, a.AUResult AS result "
                            "FROM AUs a JOIN Vehicle v ON v.ID = a.VehicleID",
                            rows));
    for (auto& row : rows) {
      const std::string comment = row["comment"];
      // The comment is the key, a blank and the column names separated by commas.
      const std::string key = comment.substr(0, comment.find(' '));
      Expectation expectation{key, {}};
      // Without a blank, find gives npos, and npos + 1 wraps to 0: the fields are then the whole
      // comment again. For a lone "-" this does no harm, because the columns of such vehicles are
      // not read.
      std::string fields = comment.substr(comment.find(' ') + 1);
      for (size_t start = 0; start < fields.size();) {
        // The last field has no comma, so the end falls back to the length. For "K1,K2" the ends
        // are 2 and 5, and start becomes 6, which stops the loop.
        const size_t end = std::min(fields.find(',', start), fields.size());
        expectation.columns.insert(fields.substr(start, end - start));
        start = end + 1;
      }
      // Keyed by plate, so the tests rely on each plate having one AU in the fixture.
      expected[row["plate"]] = expectation;
    }
  }

  TestProgramFolder folder;
  std::map<std::string, Expectation> expected;
};

// The result columns carry the prefix of the defect columns.
void AddResults(Expectation& e, const std::string& prefix, bool passed) {
  // The vehicle count applies to passed and failed vehicles alike; exactly one of the two outcomes
  // joins it.
  e.columns.insert(prefix + "Anzahl_Fahrzeuge");
  e.columns.insert(prefix + (passed ? "Bestanden_oder_nach_Reparatur_bestanden" : "Nicht_bestanden"));
}

TEST_F(FixtureYearTest, EveryVehicleInItsKeysTableAndTheRestInTheTotals) {
  VehicleList list(2018, -1);
  // Plates are the keys below. Equal sizes rule out an AU that was not loaded or two AUs that fell
  // together under one plate.
  ASSERT_EQ(list.size(), expected.size());
  std::map<std::string, bool> passed;
  // Saved now, because the categories erase the vehicles they take and the result is needed after
  // that.
  for (const auto& v : list) passed[v->LicensePlate.StdStr()] = v->auPassed != 0;

  std::map<std::string, std::map<std::string, std::set<std::string>>> byKey;
  const auto categories = V33Categories();
  // Leaves out the totals in last place, which would take whatever is left and hide vehicles
  // without a category.
  for (const V33Category& category : categories.first(38)) {
    NotingTable table;
    category.fill(&table, list);
    byKey[category.key] = table.noted;
  }
  std::set<std::string> left;
  for (const auto& v : list) left.insert(v->LicensePlate.StdStr());

  // Copies each entry, since the expectation is extended with the result columns below.
  for (auto [plate, e] : expected) {
    SCOPED_TRACE(plate + " " + e.key);
    if (e.key == "-") {
      EXPECT_TRUE(left.count(plate));
      continue;
    }
    EXPECT_FALSE(left.count(plate));
    const auto& noted = byKey[e.key];
    ASSERT_TRUE(noted.count(plate));
    // The comment names no result columns, so their prefix is taken from the vehicle's own count
    // column. "Anzahl_Fahrzeuge" has 16 characters: "UKat_Anzahl_Fahrzeuge" leaves "UKat_". If
    // none is found, "?" makes the comparison fail.
    std::string prefix = "?";
    for (const std::string& column : noted.at(plate))
      if (column.size() > 16 && column.compare(column.size() - 16, 16, "Anzahl_Fahrzeuge") == 0)
        prefix = column.substr(0, column.size() - 16);
    // An empty field in the comment leaves an empty name in the set, which no table would count.
    e.columns.erase("");
    AddResults(e, prefix, passed[plate]);
    EXPECT_EQ(noted.at(plate), e.columns);
    int tables = 0;
    for (const auto& [key, counted] : byKey) tables += counted.count(plate) ? 1 : 0;
    // The right table alone is not enough: a vehicle counted under a second key would be counted
    // twice for the guild.
    EXPECT_EQ(tables, 1);
  }

  NotingTable totals;
  // The list now holds only what the 38 categories refused. The totals take it completely, and
  // their columns have no prefix, hence the empty one below.
  categories.back().fill(&totals, list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(totals.noted.size(), left.size());
  for (const auto& [plate, columns] : totals.noted) {
    Expectation e;
    AddResults(e, "", passed[plate]);
    EXPECT_EQ(columns, e.columns) << plate;
  }
}

// The guild export offers each category only the AUs of its group, so a
// category must never take a vehicle of another group, even from a list of
// the whole year.
TEST_F(FixtureYearTest, EachCategoryTakesOnlyVehiclesOfItsGroup) {
  const VehicleList year(2018, -1);
  std::map<std::string, std::int32_t> groupOf;
  for (const auto& v : year) groupOf[v->LicensePlate.StdStr()] = v->vehicleGroup;
  const auto categories = V33Categories();
  std::size_t taken = 0;
  for (const V33Category& category : categories.first(38)) {
    // A fresh copy for each category. On a shared list an earlier category could already have
    // removed the vehicle that a later one would take wrongly.
    VehicleList list(year);
    NotingTable table;
    category.fill(&table, list);
    taken += table.noted.size();
    for (const auto& [plate, columns] : table.noted)
      EXPECT_EQ(groupOf.at(plate), category.group) << category.key;
  }
  std::size_t ofSomeKey = 0;
  for (const auto& [plate, e] : expected) ofSomeKey += e.key != "-";
  // Keeps the test from passing when nothing is taken. It is a lower bound, because on separate
  // copies several categories may take the same vehicle.
  EXPECT_GE(taken, ofSomeKey);
  EXPECT_EQ(categories.back().group, AnyVehicleGroup);
}

// Split by group, the year fills every V33 table and every yearly statistic
// as the one shared list of the year does.
TEST_F(FixtureYearTest, TablesFromTheGroupsAreThoseFromTheOneList) {
  const VehicleList year(2018, -1);
  {
    // Both sources start from the same year and shrink side by side, so each comparison also
    // depends on what the categories before it took.
    VehicleList list(year);
    VehiclesByGroup byGroup(year);
    for (const V33Category& category : V33Categories().first(38)) {
      AUReportTable shared(12, true), grouped(12, true);
      category.fill(&shared, list);
      // A pointer and the length 1 make a range of the single group, read in place from the
      // category.
      byGroup.Fill(category.fill, &grouped, {&category.group, 1});
      EXPECT_EQ(grouped.ToCSV(";", "\n"), shared.ToCSV(";", "\n")) << category.key;
    }
  }
  for (const auto order : {YearlyStatisticsOfCompanion(), YearlyStatisticsOfStatisticsWindow()}) {
    // Built anew for each order, since the first pass has already taken its vehicles out.
    VehicleList list(year);
    VehiclesByGroup byGroup(year);
    for (const YearlyStatistic& statistic : order) {
      YearlyStatisticsTable shared, grouped;
      statistic.fill(&shared, list);
      byGroup.Fill(statistic.fill, &grouped, statistic.groups);
      EXPECT_EQ(grouped.ToCSV(";", "\n"), shared.ToCSV(";", "\n")) << statistic.letter;
    }
  }
}

// The member categories of each letter by their V33 keys, in member order.
const std::map<std::string, Strings> kCompanionMembers = {
    {"A", {"2", "1"}},
    {"B", {"2_E4_OFO", "3_E4"}},
    {"C", {"2_E5_OFO", "3_E5"}},
    {"D", {"2_E6_OFO", "3_E6"}},
    {"E", {"4_E4_PKW", "4_E4_PKW_OFO", "6_E4_PKW"}},
    {"F", {"6_E5_PKW", "4_E5_PKW_OFO"}},
    {"G", {"6_E6_PKW", "4_E6_PKW_OFO"}},
    {"H", {"5_E4_PKW", "5_E4_PKW_OFO", "7_E4_PKW"}},
    {"I", {"7_E5_PKW", "5_E5_PKW_OFO"}},
    {"J", {"7_E6_PKW", "5_E6_PKW_OFO"}},
    {"K", {"4_E4_NFZ", "4_E4_NFZ_OFO", "6_E4_NFZ"}},
    {"L", {"6_E5_NFZ", "4_E5_NFZ_OFO"}},
    {"M", {"6_E6_NFZ", "4_E6_NFZ_OFO"}},
    {"N", {"5_E4_NFZ", "5_E4_NFZ_OFO", "7_E4_NFZ"}},
    {"O", {"7_E5_NFZ", "5_E5_NFZ_OFO"}},
    {"P", {"7_E6_NFZ", "5_E6_NFZ_OFO"}},
    {"Q", {"8", "9"}},
};

// Exchanges H, I, J with K, L, M. The lookups go to the unchanged constant: reading from the copy
// would give K the members that H had just received from K.
std::map<std::string, Strings> WindowMembers() {
  std::map<std::string, Strings> members = kCompanionMembers;
  for (const auto& [window, companion] :
       {std::pair{"H", "K"}, {"I", "L"}, {"J", "M"}, {"K", "H"}, {"L", "I"}, {"M", "J"}})
    members[window] = kCompanionMembers.at(companion);
  return members;
}

// Compares two independent routes: month tables filled in V33 order, and yearly tables filled in
// letter order, each from its own list of the year.
TEST_F(FixtureYearTest, EachYearlyStatisticCountsTheSumOfItsMembers) {
  // The guild's month tables, each category on the one shared list.
  std::map<std::string, std::unique_ptr<AUReportTable>> months;
  {
    VehicleList list(2018, -1);
    for (const V33Category& category : V33Categories().first(38)) {
      auto table = std::make_unique<AUReportTable>(12, true);
      category.fill(table.get(), list);
      months[category.key] = std::move(table);
    }
  }
  const std::pair<std::span<const YearlyStatistic>, std::map<std::string, Strings>> orders[] = {
      {YearlyStatisticsOfCompanion(), kCompanionMembers},
      {YearlyStatisticsOfStatisticsWindow(), WindowMembers()}};
  for (const auto& [order, members] : orders) {
    VehicleList list(2018, -1);
    int counted = 0;
    for (const YearlyStatistic& statistic : order) {
      SCOPED_TRACE(statistic.letter);
      YearlyStatisticsTable table;
      statistic.fill(&table, list);
      Strings columns, sums;
      for (const std::string& key : members.at(statistic.letter)) {
        const AUReportTable& month = *months.at(key);
        const auto& names = month.GetContents().columns;
        // Skips the month column of the month table, which the yearly table does not have.
        for (std::uint32_t c = 1; c < names.size(); ++c) {
          columns.push_back(names[c].StdStr());
          std::uint32_t sum = 0;
          // The yearly table keeps one row for the year, so the twelve months are added up first.
          // Three vehicles in March and two in May must appear there as 5.
          for (std::uint32_t row = 0; row < 12; ++row) sum += std::stoul(month.CellText(row, c).StdStr());
          sums.push_back(std::to_string(sum));
        }
      }
      // Has to hold before the cells are compared, because they are matched by position alone.
      ASSERT_EQ(Columns(table), columns);
      Strings cells;
      for (std::uint32_t c = 0; c < columns.size(); ++c) cells.push_back(table.CellText(0, c).StdStr());
      EXPECT_EQ(cells, sums);
      // Adds up only the vehicle counts, as one vehicle can appear in several defect columns.
      for (std::uint32_t c = 0; c < columns.size(); ++c)
        if (columns[c].ends_with("Anzahl_Fahrzeuge")) counted += std::stoi(cells[c]);
    }
    // Only the vehicles of no category are left.
    std::set<std::string> left, none;
    for (const auto& v : list) left.insert(v->LicensePlate.StdStr());
    for (const auto& [plate, e] : expected)
      if (e.key == "-") none.insert(plate);
    EXPECT_EQ(left, none);
    // Counted vehicles and those of no category must make up the whole year, so none was lost or
    // counted under two letters.
    EXPECT_EQ(counted + static_cast<int>(none.size()), static_cast<int>(expected.size()));
  }
}

}  // namespace
