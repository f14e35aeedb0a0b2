/*
 * Checks the CSV entry that ExportMaengelstatistikCSV adds to a TGuildArchive against a text built
 * here on its own. The fixture's Export stores the control number, runs the export on a data set
 * that already holds an old row, commits the archive to a zip in the test folder and reads that
 * back with ReadZip. V2Text lays the expected counts out as 13 lines by 17 columns. The failure
 * test calls the export directly, because it has to look at the archive afterwards.
 */
#include "ExportInnungGAP.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "DbTestSupport.h"
#include "Encoding.h"
#include "ExportInnungArchive.h"
#include "GuildExportTestSupport.h"
#include "Tdbtoolkit_old.h"
#include "Treportdatasets.h"
#include "VirtualTable.h"

namespace {

// A column number in the tests is an index into this array: 0 to 6 are GSP, 7 to 12 GAP, 13 and 14
// the sums, 15 and 16 the gas system. A heading added in the middle shifts the numbers used below.
const char* const kHeadings[] = {"GSP: keine",
                                 "GSP: Sichtprüfung",
                                 "GSP: Funktionsprüfung",
                                 "GSP: Dichtheitsprüfung",
                                 "GSP: Bestanden",
                                 "GSP: Nicht bestanden",
                                 "GSP: ECE-Teileg. liegt vor",
                                 "GAP: keine",
                                 "GAP: Sichtprüfung",
                                 "GAP: Funktionsprüfung",
                                 "GAP: Dichtheitsprüfung",
                                 "GAP: Bestanden",
                                 "GAP: Nicht bestanden",
                                 "Summe: Anzahl Fahrzeuge",
                                 "Summe: Bestanden",
                                 "Art der Gasanlage: LPG",
                                 "Art der Gasanlage: CNG"};
const char* const kLines[] = {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun",  "Jul",
                              "Aug", "Sep", "Okt", "Nov", "Dez", "Summe"};

// The entry's text from its first cell and counts: counts[line][column - 2].
std::string V2Text(const std::string& number, const std::vector<std::vector<int>>& counts) {
  std::string text = number + ";";
  for (const char* heading : kHeadings) text += std::string(heading) + ";";
  text += "\r\n";
  for (std::size_t line = 0; line < std::size(kLines); ++line) {
    text += std::string(kLines[line]) + ";";
    // Empty counts stand for zeros throughout; otherwise the table must have the full 13 by 17
    // cells, as nothing checks the indexes.
    for (std::size_t column = 0; column < std::size(kHeadings); ++column)
      text += std::to_string(counts.empty() ? 0 : counts[line][column]) + ";";
    text += "\r\n";
  }
  return Utf8ToCp1252(text);
}

class GuildGAPTest : public ::testing::Test {
 protected:
  struct TResult {
    bool ok = false;
    std::string reason;
    TZipRead zip;
  };

  TResult Export(const std::string& stored, const std::string& normalised) {
    if (!stored.empty()) {
      EXPECT_TRUE(TDBToolkit().Exec(
          "INSERT OR REPLACE INTO CompanyData (ID, Name, GAPControlNumber) VALUES (1, 'W', ?)", {stored}));
    }
    // No expected text contains "alt", so the comparison fails if this old row reaches the entry.
    auto table = CreateReportDataSet("VTMaengelstatistik");
    table->Append();
    table->FieldByName("Mangel")->SetAsString("alt");
    table->Post();
    TGuildArchive archive;
    TResult result;
    // The stored number shows up in the first cell, the normalised one in the entry's name: g-77
    // against V2_g77_2019.csv.
    result.ok = ExportMaengelstatistikCSV(archive, *table, normalised, 2019, -2, kGAPGSPMaengelstatistik,
                                          result.reason);
    const std::string path = folder.Dir() + "/Export.zip";
    if (result.ok) {
      EXPECT_TRUE(archive.Commit(path)) << archive.Reason();
      result.zip = ReadZip(path);
    }
    return result;
  }

  TestProgramFolder folder;
};

TEST_F(GuildGAPTest, AYearWithoutInspectionsGivesTheHeadingsAndZeros) {
  const TResult out = Export("g-77", "g77");
  ASSERT_TRUE(out.ok) << out.reason;
  ASSERT_EQ(out.zip.entries.size(), 1u);
  EXPECT_EQ(out.zip.entries[0].name, "V2_g77_2019.csv");
  EXPECT_EQ(out.zip.entries[0].content, V2Text("g-77", {}));
  // V2Text goes through Utf8ToCp1252 itself, so this spells the bytes out independently of it. The
  // literal is split after \xFC because the f that follows is a hex digit and would become part of
  // the escape.
  EXPECT_TRUE(
      out.zip.entries[0].content.starts_with("g-77;GSP: keine;GSP: Sichtpr\xFC"
                                             "fung;"));
}

TEST_F(GuildGAPTest, MonthsBecomeLinesAndTheStatisticsRowsColumns) {
  ASSERT_TRUE(TDBToolkit().Exec("INSERT INTO Vehicle (ID, LicensePlate) VALUES (1, 'B-G 1'), (2, 'B-G 2')"));
  ASSERT_TRUE(TDBToolkit().Exec("INSERT INTO VehicleExtInfo (VehicleID, GASMode) VALUES (1, 1), (2, 0)"));
  // A GSP with part approval passed in March, a GAP failed its visual check in
  // December, one of another year, one deleted.
  ASSERT_TRUE(
      TDBToolkit().Exec("INSERT INTO GAP (VehicleID, GAPDate, GasCheck, VisualCheck, FunctionalCheck, "
                        "TightnessCheck, GAPResult, Deleted) "
                        "VALUES (1, '2019-03-04', 0, 1, 1, 1, 1, 0), (2, '2019-12-31', 2, 0, 1, 1, 0, 0), "
                        "(1, '2018-03-04', 0, 1, 1, 1, 1, 0), (1, '2019-03-05', 0, 1, 1, 1, 1, 1)"));
  std::vector<std::vector<int>> counts(13, std::vector<int>(17, 0));
  for (int line : {2, 12}) {  // March, Summe
    // The March inspection without defects counts under none, passed, part approval, number of
    // vehicles, passed in total and LPG.
    for (int column : {0, 4, 6, 13, 14, 15}) counts[line][column] = 1;
  }
  for (int line : {11, 12}) {  // December, Summe
    for (int column : {8, 12, 16}) counts[line][column] = 1;
    // Column 13 of the sum line already holds March's 1, so December adds to it and gives 2;
    // assigning would lose March.
    counts[line][13] += 1;
  }
  const TResult out = Export("g-77", "g77");
  ASSERT_TRUE(out.ok) << out.reason;
  EXPECT_EQ(out.zip.entries[0].content, V2Text("g-77", counts));
}

TEST_F(GuildGAPTest, NoControlNumberLeavesTheFirstCellEmpty) {
  const TResult out = Export("", "");
  ASSERT_TRUE(out.ok) << out.reason;
  EXPECT_EQ(out.zip.entries[0].name, "V2__2019.csv");
  EXPECT_TRUE(out.zip.entries[0].content.starts_with(";GSP: keine;"));
}

TEST_F(GuildGAPTest, FailuresAddNoEntry) {
  auto table = CreateReportDataSet("VTMaengelstatistik");
  TGuildArchive archive;
  std::string reason;
  EXPECT_FALSE(ExportMaengelstatistikCSV(archive, *table, "g77", 2019, -2, 3, reason));
  EXPECT_NE(reason, "");
  // With its table renamed away the query cannot run, which makes the second failure one of the
  // database and not of the arguments.
  ASSERT_TRUE(TDBToolkit().Exec("ALTER TABLE GAP RENAME TO GAPGone"));
  reason.clear();
  EXPECT_FALSE(ExportMaengelstatistikCSV(archive, *table, "g77", 2019, -2, kGAPGSPMaengelstatistik, reason));
  EXPECT_NE(reason.find("GAP/GSP-Mängelstatistik konnte nicht erstellt werden"), std::string::npos) << reason;
  EXPECT_EQ(archive.EntryCount(), 0u);
}

}  // namespace
