/*
 * Checks the companion printout as data, part by part, without rendering it, and holds its figures
 * against the archive made from the same AUs. Tests put vehicles and AUs into the database, let
 * BuildBegleitausdruck fill a ReportPrinter, then read its parts, tables, variables and globals.
 * The order of the parts matters throughout: they draw on one vehicle list, a vehicle taken by an
 * earlier part is gone for the later ones, and the expectations are matched by index. The
 * comparison with the archive seeds a varied year, exports it, reads the zip back and adds up its
 * category files by the part that should print them.
 */
#include "ExportInnungCompanion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "DbTestSupport.h"
#include "ExportInnungAU.h"
#include "ExportInnungArchive.h"
#include "GuildExportTestSupport.h"
#include "ReportTablesTestSupport.h"
#include "Tcompany.h"
#include "Tdbtoolkit_old.h"
#include "Tvumoconfiguration.h"

namespace {

// The fixed properties one part must carry. Rows are compared with the printer's parts by
// position, so a new part needs its row at the same place here as in the printout.
struct TExpectedPart {
  const char* exportName;
  const char* project;
  const char* statisticsName;
  const char* vehicleType;  // nullptr: none
};

// Several parts share one project file and differ in their variables and in the vehicles they
// count: B, C and D all print through OttoOBD.lst. The texts are compared exactly, so note that
// the statistics name writes "3,5 t" with a comma and the vehicle type "3.5 t" with a point.
const TExpectedPart kExpected[] = {
    {"A_Yearly_OTTO_NoOBD", "OttoNoOBD.lst", "Ottomotor ohne OBD (bis Euro 4/IV)", nullptr},
    {"B_OTTO_OBD_EU4", "OttoOBD.lst", "Ottomotor mit OBD (bis Euro 4/IV)", "Otto"},
    {"C_OTTO_OBD_EU5", "OttoOBD.lst", "Ottomotor mit OBD (bis Euro 5/V)", "Otto"},
    {"D_OTTO_OBD_EU6", "OttoOBD.lst", "Ottomotor mit OBD (bis Euro 6/VI)", "Otto"},
    {"E_Yearly_Diesel_Eu4", "DieselEU4.lst", "Diesel bis 3,5 t (PKW; bis Euro 4)", "Diesel bis 3.5 t"},
    {"F_Yearly_Diesel_Eu5", "DieselEU56.lst", "Diesel bis 3,5 t (PKW; bis Euro 5)", "Diesel bis 3.5 t"},
    {"G_Yearly_Diesel_Eu6", "DieselEU56.lst", "Diesel bis 3,5 t (PKW; bis Euro 6)", "Diesel bis 3.5 t"},
    {"H_Yearly_Diesel_GT35_Eu4", "DieselEU4.lst", "Diesel über 3,5 t (PKW; bis Euro 4)", "Diesel über 3.5 t"},
    {"I_Yearly_Diesel_GT35_Eu5", "DieselEU56.lst", "Diesel über 3,5 t (PKW; bis Euro 5)",
     "Diesel über 3.5 t"},
    {"J_Yearly_Diesel_GT35_Eu6", "DieselEU56.lst", "Diesel über 3,5 t (PKW; bis Euro 6)",
     "Diesel über 3.5 t"},
    {"K_Yearly_Diesel_LKW_Eu4", "DieselEU4.lst", "Diesel bis 3,5 t (LKW und Busse; bis Euro IV)",
     "Diesel bis 3.5 t"},
    {"L_Yearly_Diesel_LKW_Eu5", "DieselEU56.lst", "Diesel bis 3,5 t (LKW und Busse; bis Euro V)",
     "Diesel bis 3.5 t"},
    {"M_Yearly_Diesel_LKW_Eu6", "DieselEU56.lst", "Diesel bis 3,5 t (LKW und Busse; bis Euro VI)",
     "Diesel bis 3.5 t"},
    {"N_Yearly_Diesel_LKW_GT35_Eu4", "DieselEU4.lst", "Diesel über 3,5 t (LKW und Busse; bis Euro IV)",
     "Diesel über 3.5 t"},
    {"O_Yearly_Diesel_LKW_GT35_Eu5", "DieselEU56.lst", "Diesel über 3,5 t (LKW und Busse; bis Euro V)",
     "Diesel über 3.5 t"},
    {"P_Yearly_Diesel_LKW_GT35_Eu6", "DieselEU56.lst", "Diesel über 3,5 t (LKW und Busse; bis Euro VI)",
     "Diesel über 3.5 t"},
    {"Q_Yearly_Krad", "Kraftrad.lst", "Kraftrad", "Diesel über 3.5 t"},
};

// Builds printouts on a database the test fills itself. ProgramVersion is global state, so it is
// set before each test and put back afterwards; otherwise a later test in the same process would
// see this version.
class CompanionTest : public ::testing::Test {
 protected:
  void SetUp() override { ProgramVersion = qvt::QVVersion(5, 8, 38, 0); }
  void TearDown() override { ProgramVersion = qvt::QVVersion(); }

  // Adds one vehicle and one AU for it. Each call makes a new vehicle although the plate is the
  // same, so two calls count as two vehicles. A failed ASSERT leaves just this helper, not the
  // calling test.
  void AddAU(int group, const char* date) {
    ASSERT_TRUE(TDBToolkit().Exec("INSERT INTO Vehicle (LicensePlate, VehicleGroupID) VALUES ('B-QA 1', ?)",
                                  {group}));
    // The AU is tied to its vehicle through the highest ID, so this must follow the insert above
    // with no other vehicle added in between.
    ASSERT_TRUE(
        TDBToolkit().Exec("INSERT INTO AUs (VehicleID, AUDate, AUResult, AUResultBitMask, Deleted) VALUES "
                          "((SELECT MAX(ID) FROM Vehicle), "
                          "?, 1, 0, 0)",
                          {date}));
  }

  // The count of the part's column, "" when the part has no such column.
  static std::string Count(const ReportPrinter::ReportData& part, const char* column) {
    // Set by FindColumn and used after it reports success. The "" for an absent column differs
    // from the "0" of a column that counted nothing, so a misspelt name fails the comparison
    // instead of passing as zero.
    std::uint32_t index = 0;
    if (!part.table->FindColumn(column, index)) return "";
    return part.table->CellText(0, index).StdStr();
  }

  // Its Dir() is the root the expected project paths are built on.
  TestProgramFolder folder;
};

// Runs on a year without AUs, which shows that empty parts are still added: the printout has its
// full set of parts whatever the data.
TEST_F(CompanionTest, SeventeenPartsWithTheirProjectsNamesAndVariables) {
  TCompany company;
  company.AUControlNumber = " ab-12 34 ";
  ReportPrinter printer;
  BuildBegleitausdruck(printer, 2019, company);
  // Stops the test on a wrong number of parts, since the loop indexes both lists with the same i.
  ASSERT_EQ(printer.Parts().size(), std::size(kExpected));
  for (std::size_t i = 0; i < std::size(kExpected); ++i) {
    const ReportPrinter::ReportData& part = printer.Parts()[i];
    const TExpectedPart& expected = kExpected[i];
    EXPECT_EQ(part.exportFileName, expected.exportName);
    EXPECT_EQ(part.projectFile, folder.Dir() + "/Reports/Jahresstatistik/" + expected.project);
    // The whole map is compared, so a part whose vehicleType is nullptr must have no "VehicleType"
    // entry at all; an empty one would fail too.
    ReportPrinter::VariableMap variables = {{"StatisticsName", expected.statisticsName}};
    if (expected.vehicleType) variables["VehicleType"] = expected.vehicleType;
    EXPECT_EQ(part.variables, variables) << expected.exportName;
    // A year without AUs: one row, every column "0".
    ASSERT_EQ(part.table->RowCount(), 1u) << expected.exportName;
    const std::vector<std::string> columns = Columns(*part.table);
    // Without this a table with no columns would pass, because the loop below would check nothing.
    ASSERT_FALSE(columns.empty()) << expected.exportName;
    for (std::uint32_t c = 0; c < columns.size(); ++c)
      EXPECT_EQ(part.table->CellText(0, c).StdStr(), "0") << expected.exportName << " " << columns[c];
  }
}

// The two AUs of group 1 lie in January and December and must add up to 2 in the first part, while
// group 100 goes to the last. The 2018 AU would make the first count 3 if the year were not
// respected.
TEST_F(CompanionTest, EachVehicleCountsInTheFirstPartThatTakesItWhateverTheMonth) {
  AddAU(1, "2019-01-10");
  AddAU(1, "2019-12-10");
  AddAU(100, "2019-06-01");
  AddAU(1, "2018-06-01");  // another year
  TCompany company;
  ReportPrinter printer;
  BuildBegleitausdruck(printer, 2019, company);
  ASSERT_EQ(printer.Parts().size(), 17u);
  EXPECT_EQ(Count(printer.Parts()[0], "UKat_Anzahl_Fahrzeuge"), "2");
  EXPECT_EQ(Count(printer.Parts()[16], "NoGKat_Anzahl_Fahrzeuge"), "1");
  // The fifteen parts between the first and the last must be zero in each column, which shows that
  // a vehicle already taken is not counted a second time further on.
  for (std::size_t i = 1; i < 16; ++i)
    for (const std::string& column : Columns(*printer.Parts()[i].table))
      EXPECT_EQ(Count(printer.Parts()[i], column.c_str()), "0") << i << " " << column;
}

// Calls AddYearlyStatisticsReport directly to watch the shared list shrink. The fill function
// takes its vehicles out of the list even when the part itself is not added, so a missing project
// cannot push its vehicles into another part's figures.
TEST_F(CompanionTest, APartWithoutProjectIsLeftOutButItsVehiclesAreGone) {
  AddAU(1, "2019-05-10");
  AddAU(100, "2019-05-11");
  VehicleList vehicles(2019, -1);
  ASSERT_EQ(vehicles.size(), 2u);
  const auto parts = YearlyStatisticsOfCompanion();
  ReportPrinter printer;
  // The empty project name is what makes the call return false. The list still goes from two
  // vehicles to one.
  EXPECT_FALSE(
      AddYearlyStatisticsReport(printer, "", "A_Yearly_OTTO_NoOBD", parts.front().fill, vehicles, {}, false));
  EXPECT_TRUE(printer.Parts().empty());
  EXPECT_EQ(vehicles.size(), 1u);  // the motorcycle is left for its own part
  // A later part that would take the first vehicle no longer sees it.
  EXPECT_TRUE(AddYearlyStatisticsReport(printer, "A.lst", "A", parts.front().fill, vehicles, {}, false));
  // The same fill function that took the group 1 vehicle before now finds the motorcycle alone, so
  // the part is added and its count is 0.
  ASSERT_EQ(printer.Parts().size(), 1u);
  EXPECT_EQ(Count(printer.Parts()[0], "UKat_Anzahl_Fahrzeuge"), "0");
}

// The printout shows the control number as stored, blanks and lower case included, unlike the
// archive's file names, where "AB-1" becomes "AB1".
TEST_F(CompanionTest, GlobalsCarryTheStoredNumberTheVersionAndTheYear) {
  TCompany company;
  company.AUControlNumber = " ab-12 34 ";
  ReportPrinter printer;
  BuildBegleitausdruck(printer, 2019, company);
  const ReportPrinter::VariableMap expected = {
      {"Jahr", "2019"}, {"Kontrollnummer", " ab-12 34 "}, {"VUMOVersion", "5.8.38"}};
  EXPECT_EQ(printer.Globals(), expected);
}

// The AU part and the companion printout each read the year once, and read
// no VIN: their tables show none.
TEST_F(CompanionTest, TheAUPartAndThePrintoutReadTheYearOnceWithoutVINs) {
  AddAU(1, "2019-03-12");
  TCompany company;
  company.AUControlNumber = "AB-1";
  // Each run is wrapped in a function so that StatementsRunBy can execute it and return the SQL it
  // issued. Both runs then pass through the same checks.
  const std::pair<const char*, std::function<void()>> runs[] = {
      {"AU part",
       [&] {
         TGuildArchive archive;
         std::string reason;
         EXPECT_TRUE(ExportAUMaengelstatistik(2019, archive, company, reason)) << reason;
       }},
      {"companion printout",
       [&] {
         ReportPrinter printer;
         BuildBegleitausdruck(printer, 2019, company);
       }},
  };
  for (const auto& [name, run] : runs) {
    SCOPED_TRACE(name);
    std::vector<std::string> ofAUs;
    // The VIN check covers all statements of the run, the count below just those that read from
    // AUs.
    for (const std::string& sql : StatementsRunBy(run)) {
      EXPECT_EQ(sql.find("VINs"), std::string::npos) << sql;
      if (sql.find("FROM AUs") != std::string::npos) ofAUs.push_back(sql);
    }
    // More than one statement would mean that the year is read again, for instance once per part;
    // none would mean that nothing was read from AUs.
    ASSERT_EQ(ofAUs.size(), 1u);
    EXPECT_EQ(ofAUs.front(), VehicleList::QueryText(TVehicleVins::Skipped));
  }
}

// The archive's category keys each companion part counts, by letter: every
// key but the totals "A" in exactly one part.
const std::pair<const char*, std::vector<const char*>> kPartKeys[] = {
    {"A", {"1", "2"}},
    {"B", {"2_E4_OFO", "3_E4"}},
    {"C", {"2_E5_OFO", "3_E5"}},
    {"D", {"2_E6_OFO", "3_E6"}},
    {"E", {"4_E4_PKW", "4_E4_PKW_OFO", "6_E4_PKW"}},
    {"F", {"4_E5_PKW_OFO", "6_E5_PKW"}},
    {"G", {"4_E6_PKW_OFO", "6_E6_PKW"}},
    {"H", {"5_E4_PKW", "5_E4_PKW_OFO", "7_E4_PKW"}},
    {"I", {"5_E5_PKW_OFO", "7_E5_PKW"}},
    {"J", {"5_E6_PKW_OFO", "7_E6_PKW"}},
    {"K", {"4_E4_NFZ", "4_E4_NFZ_OFO", "6_E4_NFZ"}},
    {"L", {"4_E5_NFZ_OFO", "6_E5_NFZ"}},
    {"M", {"4_E6_NFZ_OFO", "6_E6_NFZ"}},
    {"N", {"5_E4_NFZ", "5_E4_NFZ_OFO", "7_E4_NFZ"}},
    {"O", {"5_E5_NFZ_OFO", "7_E5_NFZ"}},
    {"P", {"5_E6_NFZ_OFO", "7_E6_NFZ"}},
    {"Q", {"8", "9"}},
};

// An archive table's yearly sums by column, from its header and "Summe" line.
std::map<std::string, long> SumsOfEntry(const std::string& csv) {
  // Lines are split at the newline and a carriage return left at the end is dropped, as it would
  // otherwise stick to the last column's name and to the last total.
  std::vector<std::string> lines;
  std::istringstream in(csv);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line);
  auto cells = [](const std::string& line) {
    std::vector<std::string> parts;
    std::istringstream cellsIn(line);
    for (std::string cell; std::getline(cellsIn, cell, ';');) parts.push_back(cell);
    return parts;
  };
  // Stays empty when the text does not have the expected layout, so callers can tell an unreadable
  // entry from one whose sums are all zero.
  std::map<std::string, long> sums;
  // Fourteen lines are the header, twelve lines of figures and the "Summe" line.
  if (lines.size() != 14) return sums;
  const std::vector<std::string> names = cells(lines.front());
  const std::vector<std::string> totals = cells(lines.back());
  if (totals.empty() || totals.front() != "Summe" || totals.size() != names.size()) return sums;
  // Starts at 1 because column 0 holds the label "Summe", which std::stol could not convert.
  for (std::size_t c = 1; c < names.size(); ++c) sums[names[c]] = std::stol(totals[c]);
  return sums;
}

// A year that reaches every category: each group with every kind of emission
// key, first registrations on both sides of each limit, with and without the
// substitute procedure, defects, results and months varying.
void SeedYear(int year) {
  // The nested loops combine 9 groups, 8 keys, 6 registrations and 2 values of the substitute
  // procedure into 864 vehicles with one AU each. Removing a value from a list can leave a
  // category empty, which the comparing test reports as "counted nothing".
  const int groups[] = {1, 2, 3, 4, 5, 6, 7, 100, 101};
  const char* const keys[] = {"", "0400", "0601", "3501", "0683", "36AB", "66AA", "9999"};
  const char* const registrations[] = {nullptr,      "2003-05-01", "2008-05-01",
                                       "2012-05-01", "2014-06-01", "2016-05-01"};
  const std::uint32_t masks[] = {0x0, 0x1, 0x100, 0x101, 0x30, 0x20000, 0x40C, 0x1802, 0x480000, 0x200040};
  TDBTransaction transaction;
  int n = 0;
  for (const int group : groups)
    for (const char* key : keys)
      for (const char* registration : registrations)
        for (const int ersatzverfahren : {0, 1}) {
          // One running number gives each vehicle its plate and, through remainders, varies month,
          // day, result, defect mask and deletion without any random choice, so the figures are
          // the same on each run.
          ++n;
          ASSERT_TRUE(TDBToolkit().Exec(
              "INSERT INTO Vehicle (LicensePlate, VehicleGroupID, InitialRegistration, EmissionCode) "
              "VALUES (?, ?, ?, ?)",
              {"B-QA " + std::to_string(n), group, registration ? TSQLParam(registration) : TSQLParam(),
               key}));
          char date[16];
          // Days stay within 1 to 28 and are thus valid in any month, February included. For n =
          // 12 the date is the 13th of January: 1 + 12 % 12 = 1 and 1 + 12 % 28 = 13.
          std::snprintf(date, sizeof date, "%d-%02d-%02d", year, 1 + n % 12, 1 + n % 28);
          // Each fourth AU gets result 0, the others 2 for odd n and 1 for even n. Each 29th is
          // marked deleted: 29 of the 864, which leaves 835 to be counted.
          ASSERT_TRUE(TDBToolkit().Exec(
              "INSERT INTO AUs (VehicleID, AUDate, AUResult, AUResultBitMask, UsingErsatzverfahren, Deleted) "
              "VALUES ((SELECT MAX(ID) FROM Vehicle), ?, ?, ?, ?, ?)",
              {date, n % 4 == 0 ? 0 : 1 + n % 2, static_cast<int>(masks[n % std::size(masks)]),
               ersatzverfahren, n % 29 == 0 ? 1 : 0}));
        }
  ASSERT_TRUE(transaction.Commit());
}

// The export as OK runs it: the archive's 39 tables counted on the year it
// read, the companion printout built on that same list.
TEST_F(CompanionTest, ThePrintoutCountsWhatTheArchiveCounted) {
  SeedYear(2019);
  TCompany company;
  company.AUControlNumber = "AB-1";
  TGuildArchive archive;
  std::string reason;
  // Filled by the export and handed to BuildBegleitausdruck below, so the printout must come after
  // a successful export.
  VehicleList yearVehicles;
  ASSERT_TRUE(ExportAUMaengelstatistik(2019, archive, company, reason, yearVehicles)) << reason;
  const std::string path = folder.Dir() + "/Export.zip";
  ASSERT_TRUE(archive.Commit(path)) << archive.Reason();
  const TZipRead zip = ReadZip(path);
  ASSERT_EQ(zip.entries.size(), 40u);
  std::map<std::string, std::map<std::string, long>> archiveSums;  // key -> column -> sum
  for (const TZipEntryRead& entry : zip.entries) {
    const std::string prefix = "V33_AB1_2019_";
    if (!entry.name.starts_with(prefix) || !entry.name.ends_with(".csv")) continue;
    // Cuts the category key out of the name: for "V33_AB1_2019_2_E4_OFO.csv" the 13 characters of
    // the prefix and the 4 of ".csv" go, and "2_E4_OFO" remains.
    const std::string key = entry.name.substr(prefix.size(), entry.name.size() - prefix.size() - 4);
    archiveSums[key] = SumsOfEntry(entry.content);
    ASSERT_FALSE(archiveSums[key].empty()) << entry.name;
  }
  // The 38 keys of kPartKeys and the totals "A". The fortieth entry of the zip is no .csv and was
  // skipped above.
  ASSERT_EQ(archiveSums.size(), 39u);

  ReportPrinter printer;
  BuildBegleitausdruck(printer, 2019, company, yearVehicles);
  ASSERT_EQ(printer.Parts().size(), std::size(kPartKeys));
  long printedVehicles = 0;
  std::size_t keysSeen = 0;
  for (std::size_t i = 0; i < std::size(kPartKeys); ++i) {
    const auto& [letter, keys] = kPartKeys[i];
    const AbstractReportTable& table = *printer.Parts()[i].table;
    std::map<std::string, long> expected;
    for (const char* key : keys) {
      ASSERT_TRUE(archiveSums.count(key)) << key;
      // The seed reaches every category, so no comparison is of zeros alone.
      const auto& sums = archiveSums.at(key);
      // The vehicle count has a different prefix by category, such as GKat_ or UKat_, so it is
      // found by the end of its name.
      const auto vehicles = std::find_if(sums.begin(), sums.end(),
                                         [](const auto& c) { return c.first.ends_with("Anzahl_Fahrzeuge"); });
      ASSERT_NE(vehicles, sums.end()) << key;
      EXPECT_GT(vehicles->second, 0) << "key " << key << " counted nothing";
      for (const auto& [column, sum] : sums) {
        // The keys of a part fill separate columns of its one row. If two shared a column, the
        // assignment below would overwrite the first sum and hide it.
        EXPECT_FALSE(expected.count(column)) << letter << ": two keys count " << column;
        expected[column] = sum;
      }
      ++keysSeen;
    }
    std::map<std::string, long> printed;
    const std::vector<std::string> columns = Columns(table);
    for (std::uint32_t c = 0; c < columns.size(); ++c) {
      printed[columns[c]] = std::stol(table.CellText(0, c).StdStr());
      // A part can hold several vehicle counts, one for each category it covers, and all of them
      // go into the total.
      if (columns[c].ends_with("Anzahl_Fahrzeuge")) printedVehicles += printed[columns[c]];
    }
    // Comparing the maps also catches a column that exists on one side only, not just differing
    // numbers.
    EXPECT_EQ(printed, expected) << "part " << letter;
  }
  EXPECT_EQ(keysSeen, 38u);
  // What no part took is in the archive's totals only.
  long uncounted = archiveSums.at("A").at("Anzahl_Fahrzeuge") - printedVehicles;
  // A negative remainder would mean that the parts print more vehicles than the archive's total,
  // so some vehicle was counted twice.
  EXPECT_GE(uncounted, 0);
  TDBRowList rows;
  // An independent count straight from the table, without VehicleList, so that an AU lost while
  // reading the year does not go unnoticed on both sides.
  ASSERT_TRUE(TDBToolkit().Select(
      "SELECT COUNT(*) AS n FROM AUs WHERE Deleted = 0 AND strftime('%Y', AUDate) = '2019'", rows));
  EXPECT_EQ(archiveSums.at("A").at("Anzahl_Fahrzeuge"), std::stol(rows[0]["n"]));
}

// An AU counts once whatever inspection badge rows it has, in the archive's
// category and totals and in the printout's part alike; a deleted AU with
// its rows counts nothing.
TEST_F(CompanionTest, AnAUCountsOnceWhateverItsBadgeRowsInTheArchiveAndThePrintout) {
  LoadDatabaseFixture("badge-rows.sql");
  TCompany company;
  company.AUControlNumber = "AB-1";
  TGuildArchive archive;
  std::string reason;
  ASSERT_TRUE(ExportAUMaengelstatistik(2019, archive, company, reason)) << reason;
  const std::string path = folder.Dir() + "/Export.zip";
  ASSERT_TRUE(archive.Commit(path)) << archive.Reason();
  std::map<std::string, std::map<std::string, long>> sums;
  // An entry that is no table gives an empty map here, which does no harm because the checks below
  // look up two tables by name.
  for (const TZipEntryRead& entry : ReadZip(path).entries) sums[entry.name] = SumsOfEntry(entry.content);
  // A missing entry or column would be created as 0 by the lookup and then fail against 3.
  EXPECT_EQ(sums["V33_AB1_2019_2.csv"]["GKat_Anzahl_Fahrzeuge"], 3);
  EXPECT_EQ(sums["V33_AB1_2019_A.csv"]["Anzahl_Fahrzeuge"], 3);

  ReportPrinter printer;
  // No list is passed this time, so the printout reads the database itself and must reach the same
  // 3 on its own.
  BuildBegleitausdruck(printer, 2019, company);
  ASSERT_EQ(printer.Parts().size(), 17u);
  EXPECT_EQ(Count(printer.Parts()[0], "GKat_Anzahl_Fahrzeuge"), "3");
}

}  // namespace
