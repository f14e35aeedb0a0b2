/*
 * Checks the yearly AU defect statistics exported for the guild: 39 CSV tables in a fixed key
 * order followed by a text file with the control number, all in one zip. Tests insert AUs through
 * AddAU or load a fixture, run Export and compare each entry byte for byte with text built by
 * V33Text from the column sets and expected counts. The shared kKeys table fixes both the entry
 * order and each table's columns, so an entry's index in the zip is also its index there. Cases
 * that share one database delete their AUs before the next case, since the export counts the whole
 * year.
 */
#include "ExportInnungAU.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "DbTestSupport.h"
#include "Encoding.h"
#include "ExportInnungArchive.h"
#include "FileSystem.h"
#include "GuildExportTestSupport.h"
#include "ReportTablesTestSupport.h"
#include "Tcompany.h"
#include "Tdbtoolkit_old.h"
#include "Tvumoconfiguration.h"

namespace {

// The guild's column sets after the title cell, one line per family.
const char* const UKat =
    "UKat_Keine;UKat_Zuendzeitpunkt;UKat_Schlieswinkel;UKat_Leerlaufdrehzahl;UKat_CO_bei_Leerlaufdrehzahl;"
    "UKat_Anzahl_Fahrzeuge;UKat_Bestanden_oder_nach_Reparatur_bestanden;UKat_Nicht_bestanden";
// The capital B in GKat_CO_Bei_Leerlaufdrehzahl is part of the expected heading; the other
// families write "bei". Headings are compared exactly, so the spelling must not be evened out.
const char* const GKatOtto =
    "GKat_Keine;GKat_Zuendzeitpunkt;GKat_Leerlaufdrehzahl;GKat_CO_Bei_Leerlaufdrehzahl;"
    "GKat_CO_bei_erhoehter_Leerlaufdrehzahl;GKat_L_bei_erhoehter_Leerlaufdrehzahl;GKat_Regelkreispruefung;"
    "GKat_Anzahl_Fahrzeuge;GKat_Bestanden_oder_nach_Reparatur_bestanden;GKat_Nicht_bestanden";
// The columns of GKatOtto under another prefix, plus the visual check of the warning lamp.
const char* const GkatDefectOBD =
    "GkatDefectOBD_Keine;GkatDefectOBD_Sichtpruefung_Kontrollleuchte;GkatDefectOBD_Zuendzeitpunkt;"
    "GkatDefectOBD_Leerlaufdrehzahl;GkatDefectOBD_CO_bei_Leerlaufdrehzahl;"
    "GkatDefectOBD_CO_bei_erhoehter_Leerlaufdrehzahl;GkatDefectOBD_L_bei_erhoehter_Leerlaufdrehzahl;"
    "GkatDefectOBD_Regelkreispruefung;GkatDefectOBD_Anzahl_Fahrzeuge;"
    "GkatDefectOBD_Bestanden_oder_nach_Reparatur_bestanden;GkatDefectOBD_Nicht_bestanden";
// Has no column for CO at idle speed, only for CO at raised idle speed, but adds the
// communication, readiness and fault memory columns.
const char* const GkatOBD =
    "GkatOBD_Keine;GkatOBD_kein_Kommunikationsaufbau;GkatOBD_Pruefbereitschaft;GkatOBD_Fehlerspeicher;"
    "GkatOBD_Sichtpruefung_Kontrollleuchte;GkatOBD_Status_Kontrollleuchte;GkatOBD_Ansteuerung_"
    "Kontrollleuchte;"
    "GkatOBD_Signal_Regelsonde;GkatOBD_Leerlaufdrehzahl;GkatOBD_CO_bei_erhoehter_Leerlaufdrehzahl;"
    "GkatOBD_L_bei_erhoehter_Leerlaufdrehzahl;GkatOBD_Anzahl_Fahrzeuge;"
    "GkatOBD_Bestanden_oder_nach_Reparatur_bestanden;GkatOBD_Nicht_bestanden";
const char* const NoOBD =
    "NoOBD_Keine;NoOBD_Leerlaufdrehzahl;NoOBD_Abregeldrehzahl;NoOBD_Truebungswert;NoOBD_Beschleunigungszeit;"
    "NoOBD_Anzahl_Fahrzeuge;NoOBD_Bestanden_oder_nach_Reparatur_bestanden;NoOBD_Nicht_bestanden";
// The columns of NoOBD plus the visual check of the warning lamp.
const char* const DefectOBD =
    "DefectOBD_Keine;DefectOBD_Sichtpruefung_Kontrollleuchte;DefectOBD_Leerlaufdrehzahl;"
    "DefectOBD_Abregeldrehzahl;DefectOBD_Truebungswert;DefectOBD_Beschleunigungszeit;"
    "DefectOBD_Anzahl_Fahrzeuge;DefectOBD_Bestanden_oder_nach_Reparatur_bestanden;DefectOBD_Nicht_bestanden";
const char* const OBD =
    "OBD_Keine;OBD_kein_Kommunikationsaufbau;OBD_Pruefbereitschaft;OBD_Fehlerspeicher;"
    "OBD_Sichtpruefung_Kontrollleuchte;OBD_Status_Kontrollleuchte;OBD_Ansteuerung_Kontrollleuchte;"
    "OBD_Leerlaufdrehzahl;OBD_Abregeldrehzahl;OBD_Truebungswert;OBD_Beschleunigungszeit;OBD_Anzahl_Fahrzeuge;"
    "OBD_Bestanden_oder_nach_Reparatur_bestanden;OBD_Nicht_bestanden";
const char* const NoGKat =
    "NoGKat_Keine;NoGKat_Leerlaufdrehzahl;NoGKat_CO_bei_Leerlaufdrehzahl;NoGKat_Anzahl_Fahrzeuge;"
    "NoGKat_Bestanden_oder_nach_Reparatur_bestanden;NoGKat_Nicht_bestanden";
// Shares the prefix GKat_ with GKatOtto but has other columns, so the prefix alone does not
// identify a family. The spelling "erhoehete" is compared as it stands.
const char* const GKatKrad =
    "GKat_Keine;GKat_erhoehete_Leerlaufdrehzahl;GKat_CO_bei_erhoehter_Leerlaufdrehzahl;GKat_Anzahl_Fahrzeuge;"
    "GKat_Bestanden_oder_nach_Reparatur_bestanden;GKat_Nicht_bestanden";
// The only set without a prefix and without a "Keine" column, because this table counts vehicles
// and results but no defects.
const char* const Totals = "Anzahl_Fahrzeuge;Bestanden_oder_nach_Reparatur_bestanden;Nicht_bestanden";

// The 39 keys in the guild's order with their column sets.
const std::pair<const char*, const char*> kKeys[] = {
    {"1", UKat},
    {"2", GKatOtto},
    {"2_E4_OFO", GkatDefectOBD},
    {"3_E4", GkatOBD},
    {"2_E5_OFO", GkatDefectOBD},
    {"3_E5", GkatOBD},
    {"2_E6_OFO", GkatDefectOBD},
    {"3_E6", GkatOBD},
    {"4_E4_NFZ", NoOBD},
    {"4_E4_NFZ_OFO", DefectOBD},
    {"4_E4_PKW", NoOBD},
    {"4_E4_PKW_OFO", DefectOBD},
    {"4_E5_NFZ_OFO", DefectOBD},
    {"4_E5_PKW_OFO", DefectOBD},
    {"4_E6_NFZ_OFO", DefectOBD},
    {"4_E6_PKW_OFO", DefectOBD},
    {"5_E4_NFZ", NoOBD},
    {"5_E4_NFZ_OFO", DefectOBD},
    {"5_E4_PKW", NoOBD},
    {"5_E4_PKW_OFO", DefectOBD},
    {"5_E5_NFZ_OFO", DefectOBD},
    {"5_E5_PKW_OFO", DefectOBD},
    {"5_E6_NFZ_OFO", DefectOBD},
    {"5_E6_PKW_OFO", DefectOBD},
    {"6_E4_NFZ", OBD},
    {"6_E4_PKW", OBD},
    {"6_E5_NFZ", OBD},
    {"6_E5_PKW", OBD},
    {"6_E6_NFZ", OBD},
    {"6_E6_PKW", OBD},
    {"7_E4_NFZ", OBD},
    {"7_E4_PKW", OBD},
    {"7_E5_NFZ", OBD},
    {"7_E5_PKW", OBD},
    {"7_E6_NFZ", OBD},
    {"7_E6_PKW", OBD},
    {"8", NoGKat},
    {"9", GKatKrad},
    {"A", Totals},
};

// Text ending in the separator yields no empty last part, and empty text yields no parts at all.
// Split at '\n', the lines of an exported table keep their '\r'.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// month -> column -> count
using TCounts = std::map<int, std::map<std::string, int>>;

// The V33 text of a table: title and columns, 12 month rows, the sums.
std::string V33Text(const std::string& title, const std::string& columns, const TCounts& counts) {
  // Works the expected text out from the counts alone, so a test has to name only the cells that
  // are not zero. Counts under a name that is not in columns are ignored, and so would not show up
  // as a difference.
  const std::vector<std::string> names = Split(columns, ';');
  std::string text = title + ";" + columns + "\r\n";
  std::map<std::string, int> sums;
  for (int month = 1; month <= 12; ++month) {
    text += std::to_string(month);
    for (const std::string& name : names) {
      const auto row = counts.find(month);
      // A month or column that is not listed counts as 0. Both are tested before at(), which would
      // throw for a missing column.
      const int n = row == counts.end() || !row->second.count(name) ? 0 : row->second.at(name);
      // Adding even a zero creates the entry, so the sum row has a value for each column.
      sums[name] += n;
      text += ";" + std::to_string(n);
    }
    text += "\r\n";
  }
  text += "Summe";
  for (const std::string& name : names) text += ";" + std::to_string(sums[name]);
  // The sum row ends with a bare line feed, while the heading and month rows end with CR LF.
  return text + "\n";
}

// The first column's name without "Keine": the family's prefix.
std::string PrefixOf(const std::string& columns) {
  // "UKat_Keine" has 10 characters and loses the last 5, leaving "UKat_". The totals start with
  // "Anzahl_Fahrzeuge" and give an empty prefix. The columns must not be empty, since front()
  // needs at least one part.
  const std::string first = Split(columns, ';').front();
  return first.size() > 5 && first.ends_with("Keine") ? first.substr(0, first.size() - 5) : "";
}

// Sets the global program version for each test, because the export writes it into each table's
// title: 5, 8, 38, 0 appears as {VUMO-5.8.38}. TearDown puts the default version back so that
// later tests are not affected.
class GuildAUTest : public ::testing::Test {
 protected:
  void SetUp() override { ProgramVersion = qvt::QVVersion(5, 8, 38, 0); }
  void TearDown() override { ProgramVersion = qvt::QVVersion(); }

  // What one export run left behind. The zip is read in any case, so a test must check ok before
  // it relies on the entries; written tells whether the file exists, apart from what the export
  // reported.
  struct TExport {
    bool ok = false;
    std::string reason;
    TZipRead zip;
    bool written = false;
  };

  // The AU part of the year for the control number, committed when it succeeded.
  TExport Export(int year, const std::string& number) {
    TCompany company;
    // Only the control number is filled in; the rest of the company keeps its defaults.
    company.AUControlNumber = number;
    TGuildArchive archive;
    TExport result;
    result.ok = ExportAUMaengelstatistik(year, archive, company, result.reason);
    // The path is the same for each call within a test. A successful export leaves its file there,
    // so written means something after a failure only if no earlier call succeeded.
    const std::string path = folder.Dir() + "/Export.zip";
    // The export only fills the archive, and the file appears with Commit. That is why a refused
    // export must leave no file.
    if (result.ok) {
      EXPECT_TRUE(archive.Commit(path)) << archive.Reason();
    }
    result.written = FileExists(path);
    result.zip = ReadZip(path);
    return result;
  }

  // A missing entry is reported as a failure of its own, and the empty text returned then makes
  // the caller's comparison fail too, without ending the test.
  static std::string Entry(const TZipRead& zip, const std::string& name) {
    for (const auto& e : zip.entries)
      if (e.name == name) return e.content;
    ADD_FAILURE() << "no entry " << name;
    return "";
  }

  // Stores a new vehicle and one AU for it. The mask holds the defects as bits; passed is 0 for
  // failed, 1 for passed and 2 for passed after repair. Without a registration argument the date
  // is stored as NULL. A failed insert ends only this helper.
  void AddAU(int group, const char* date, int mask, int passed, const char* esn = "",
             TSQLParam registration = TSQLParam()) {
    ASSERT_TRUE(
        TDBToolkit().Exec("INSERT INTO Vehicle (LicensePlate, VehicleGroupID, InitialRegistration, "
                          "EmissionCode) VALUES (?, ?, ?, ?)",
                          {"B-QA 1", group, registration, esn}));
    // MAX(ID) picks the vehicle inserted just above, so vehicles left over from earlier cases do
    // no harm.
    ASSERT_TRUE(
        TDBToolkit().Exec("INSERT INTO AUs (VehicleID, AUDate, AUResult, AUResultBitMask, Deleted) "
                          "VALUES ((SELECT MAX(ID) FROM Vehicle), ?, ?, ?, 0)",
                          {date, passed, mask}));
  }

  // Provides the folder that receives Export.zip. As a member of the fixture it is new for each
  // test and lasts until after TearDown.
  TestProgramFolder folder;
};

TEST_F(GuildAUTest, AFixtureYearGivesEveryKeysTableInOrderAndTheTotals) {
  LoadDatabaseFixture("guild-year.sql");
  const TExport out = Export(2018, "AB-1-23-4567-89");
  ASSERT_TRUE(out.ok) << out.reason;
  // 39 tables plus the text file. The size is asserted because the loop below indexes the entries
  // directly.
  ASSERT_EQ(out.zip.entries.size(), 40u);
  EXPECT_EQ(OutsideZipCheck(folder.Dir() + "/Export.zip"), "");

  const std::string title = "AB-1-23-4567-89 {VUMO-5.8.38}";
  TCounts totals;
  for (std::size_t i = 0; i < std::size(kKeys); ++i) {
    const auto& [key, columns] = kKeys[i];
    const TZipEntryRead& entry = out.zip.entries[i];
    // The file name carries the number without hyphens, while the title cell inside keeps them.
    EXPECT_EQ(entry.name, std::string("V33_AB123456789_2018_") + key + ".csv");
    if (std::string(key) == "A") continue;  // checked below, once every key has counted
    // The fixture's n-th AU belongs to the n-th key: month (n - 1) % 12 + 1,
    // every third failed, no defect.
    const int n = static_cast<int>(i) + 1;
    // Months wrap after twelve: the 12th AU falls in December, the 13th in January again. With n =
    // 3 the AU lies in March and counts as failed.
    const int month = (n - 1) % 12 + 1;
    const bool passed = n % 3 != 0;
    const std::string prefix = PrefixOf(columns);
    const std::string result = passed ? "Bestanden_oder_nach_Reparatur_bestanden" : "Nicht_bestanden";
    const TCounts counts = {
        {month, {{prefix + "Keine", 1}, {prefix + "Anzahl_Fahrzeuge", 1}, {prefix + result, 1}}}};
    EXPECT_EQ(entry.content, V33Text(title, columns, counts)) << key;
    // The totals are gathered from the same AUs as the tables, without a prefix, so they need no
    // list of their own.
    ++totals[month]["Anzahl_Fahrzeuge"];
    ++totals[month][result];
  }
  // The vehicle of no category is counted only in the totals.
  ++totals[6]["Anzahl_Fahrzeuge"];
  ++totals[6]["Bestanden_oder_nach_Reparatur_bestanden"];
  EXPECT_EQ(out.zip.entries[38].content, V33Text(title, Totals, totals));
  // The 38 keys before the totals hold one AU each, of which 12 failed (n = 3, 6 and so on to 36)
  // and 26 passed. The vehicle without a category passed too, which makes 39, 27 and 12.
  EXPECT_TRUE(out.zip.entries[38].content.ends_with("Summe;39;27;12\n"));
  EXPECT_EQ(out.zip.entries[39].name, "V33_AB123456789_2018.txt");
  EXPECT_EQ(out.zip.entries[39].content, "AB-1-23-4567-89");
}

TEST_F(GuildAUTest, GoldenTotalsAndAKeyWithoutCounts) {
  AddAU(1, "2018-01-10", 0, 1);
  AddAU(1, "2018-03-20", 0, 0);
  const TExport out = Export(2018, "AB-1-23-4567-89");
  ASSERT_TRUE(out.ok) << out.reason;
  // Written out in full instead of built by V33Text, so that a mistake in that helper cannot hide
  // the same mistake in the export.
  EXPECT_EQ(Entry(out.zip, "V33_AB123456789_2018_A.csv"),
            "AB-1-23-4567-89 {VUMO-5.8.38};Anzahl_Fahrzeuge;Bestanden_oder_nach_Reparatur_bestanden;"
            "Nicht_bestanden\r\n"
            "1;1;1;0\r\n2;0;0;0\r\n3;1;0;1\r\n4;0;0;0\r\n5;0;0;0\r\n6;0;0;0\r\n7;0;0;0\r\n8;0;0;0\r\n"
            "9;0;0;0\r\n10;0;0;0\r\n11;0;0;0\r\n12;0;0;0\r\nSumme;2;1;1\n");
  // Nothing was counted for this key, yet its table still has the heading, all twelve months and
  // the sum row.
  EXPECT_EQ(Entry(out.zip, "V33_AB123456789_2018_9.csv"),
            "AB-1-23-4567-89 {VUMO-5.8.38};GKat_Keine;GKat_erhoehete_Leerlaufdrehzahl;"
            "GKat_CO_bei_erhoehter_Leerlaufdrehzahl;GKat_Anzahl_Fahrzeuge;"
            "GKat_Bestanden_oder_nach_Reparatur_bestanden;GKat_Nicht_bestanden\r\n"
            "1;0;0;0;0;0;0\r\n2;0;0;0;0;0;0\r\n3;0;0;0;0;0;0\r\n4;0;0;0;0;0;0\r\n5;0;0;0;0;0;0\r\n"
            "6;0;0;0;0;0;0\r\n7;0;0;0;0;0;0\r\n8;0;0;0;0;0;0\r\n9;0;0;0;0;0;0\r\n10;0;0;0;0;0;0\r\n"
            "11;0;0;0;0;0;0\r\n12;0;0;0;0;0;0\r\nSumme;0;0;0;0;0;0\n");
}

TEST_F(GuildAUTest, AYearWithoutAUsGivesFortyEntriesOfZeros) {
  const TExport out = Export(2018, "AB-1");
  ASSERT_TRUE(out.ok) << out.reason;
  ASSERT_EQ(out.zip.entries.size(), 40u);
  // An empty set of counts makes V33Text put 0 in each cell, including the sums.
  for (std::size_t i = 0; i < std::size(kKeys); ++i)
    EXPECT_EQ(out.zip.entries[i].content, V33Text("AB-1 {VUMO-5.8.38}", kKeys[i].second, {}))
        << kKeys[i].first;
}

TEST_F(GuildAUTest, EntryNamesAndTitleFromTheStoredNumber) {
  // The stored number is UTF-8 and the two expected name parts are Windows-1252. The CSV names use
  // the number without hyphens, trimmed and in upper case; the text file's name keeps its case. So
  // " ab-12 34 " becomes "AB12 34" and "ab12 34".
  struct Case {
    const char* name;
    const char* stored;
    const char* csvNumber;
    const char* txtNumber;
  };
  const Case cases[] = {
      {"blanks around, hyphen, inner blank", " ab-12 34 ", "AB12 34", "ab12 34"},
      {"lower case umlaut", "m\xC3\xBC-1",
       "M\xDC"
       "1",
       "m\xFC"
       "1"},
      {"empty", "", "", ""},
  };
  for (const auto& c : cases) {
    AddAU(1, "2018-03-01", 0, 1);
    const TExport out = Export(2018, c.stored);
    ASSERT_TRUE(out.ok) << c.name << ": " << out.reason;
    ASSERT_EQ(out.zip.entries.size(), 40u) << c.name;
    EXPECT_EQ(out.zip.entries[0].name, std::string("V33_") + c.csvNumber + "_2018_1.csv") << c.name;
    EXPECT_EQ(out.zip.entries[38].name, std::string("V33_") + c.csvNumber + "_2018_A.csv") << c.name;
    EXPECT_EQ(out.zip.entries[39].name, std::string("V33_") + c.txtNumber + "_2018.txt") << c.name;
    // Unlike the names, the text file's content and the title cell keep the number as stored,
    // hyphens and outer blanks included, converted only to Windows-1252.
    EXPECT_EQ(out.zip.entries[39].content, Utf8ToCp1252(c.stored)) << c.name;
    const std::vector<std::string> lines = Split(out.zip.entries[0].content, '\n');
    EXPECT_EQ(lines[0],
              Utf8ToCp1252(c.stored) +
                  " {VUMO-5.8.38};UKat_Keine;UKat_Zuendzeitpunkt;"
                  "UKat_Schlieswinkel;UKat_Leerlaufdrehzahl;UKat_CO_bei_Leerlaufdrehzahl;"
                  "UKat_Anzahl_Fahrzeuge;UKat_Bestanden_oder_nach_Reparatur_bestanden;UKat_Nicht_bestanden\r")
        << c.name;
    EXPECT_EQ(lines[3], "3;1;0;0;0;0;1;1;0\r") << c.name;  // March by its number
    // Without this the next case would count two AUs in March.
    ASSERT_TRUE(TDBToolkit().Exec("DELETE FROM AUs"));
  }
}

TEST_F(GuildAUTest, CountsEachKeysColumnsAndNothingElseButTheTotals) {
  // Each case stores a single AU in March and names the one key that must count it, together with
  // the defect columns expected to be 1.
  struct Case {
    const char* name;
    const char* key;
    int group;
    const char* esn;
    const char* registration;  // nullptr: none
    int mask;
    int passed;
    std::vector<const char*> counted;  // besides Anzahl_Fahrzeuge and the result
  };
  // The cases pin down how mask bits reach columns. 0x5 is two bits and counts ignition point and
  // idle speed once each. Readiness alone (0x100) still counts as "Keine", but together with idle
  // speed (0x101) it does not. A bit for which the family has no column, such as 0x10 in key
  // 6_E4_NFZ, counts neither a defect nor "Keine".
  const Case cases[] = {
      {"no defect", "1", 1, "", nullptr, 0x0, 1, {"UKat_Keine"}},
      {"two bits once each", "1", 1, "", nullptr, 0x5, 1, {"UKat_Zuendzeitpunkt", "UKat_Leerlaufdrehzahl"}},
      {"CO with a capital B", "2", 2, "", nullptr, 0x10, 1, {"GKat_CO_Bei_Leerlaufdrehzahl"}},
      {"CO in key 1", "1", 1, "", nullptr, 0x10, 0, {"UKat_CO_bei_Leerlaufdrehzahl"}},
      {"readiness alone", "3_E4", 3, "", nullptr, 0x100, 1, {"GkatOBD_Pruefbereitschaft", "GkatOBD_Keine"}},
      {"readiness and idle",
       "3_E4",
       3,
       "",
       nullptr,
       0x101,
       1,
       {"GkatOBD_Pruefbereitschaft", "GkatOBD_Leerlaufdrehzahl"}},
      {"bit outside the family", "6_E4_NFZ", 6, "0601", nullptr, 0x10, 1, {}},
      {"no readiness without OBD", "4_E4_NFZ_OFO", 4, "0635", "2008-01-01", 0x100, 0, {}},
      {"raised idle of a motorcycle", "9", 101, "", nullptr, 0x20, 1, {"GKat_erhoehete_Leerlaufdrehzahl"}},
      {"raised idle of key 2", "2", 2, "", nullptr, 0x20, 1, {}},
      {"passed after repair", "8", 100, "", nullptr, 0x0, 2, {"NoGKat_Keine"}},
  };
  for (const auto& c : cases) {
    AddAU(c.group, "2018-03-15", c.mask, c.passed, c.esn,
          c.registration ? TSQLParam(c.registration) : TSQLParam());
    const TExport out = Export(2018, "AB-1");
    ASSERT_TRUE(out.ok) << c.name << ": " << out.reason;
    ASSERT_EQ(out.zip.entries.size(), 40u) << c.name;
    // Each table is compared, not just the expected one, so an AU counted under a second key as
    // well makes the test fail.
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
      const auto& [key, columns] = kKeys[i];
      std::map<std::string, int> march;
      const std::string prefix = PrefixOf(columns);
      // The keys are C strings, so one side is turned into std::string to compare the text rather
      // than the pointers.
      if (key == std::string(c.key) || key == std::string("A")) {
        // Defect columns are expected only in the key's own table; the totals get just the vehicle
        // and its result.
        for (const char* column : c.counted)
          if (key == std::string(c.key)) march[column] = 1;
        march[prefix + "Anzahl_Fahrzeuge"] = 1;
        // Any value other than 0 counts as passed, so 2, passed after repair, lands in the same
        // column as 1.
        march[prefix + (c.passed ? "Bestanden_oder_nach_Reparatur_bestanden" : "Nicht_bestanden")] = 1;
      }
      // For the other keys march is empty, so the expected text is all zeros.
      EXPECT_EQ(out.zip.entries[i].content, V33Text("AB-1 {VUMO-5.8.38}", columns, {{3, march}}))
          << c.name << ", key " << key;
    }
    ASSERT_TRUE(TDBToolkit().Exec("DELETE FROM AUs"));
  }
}

TEST_F(GuildAUTest, FailuresWriteNoArchive) {
  // The reason is compared as a part of the message, so only the wording that identifies the cause
  // is fixed.
  struct Case {
    const char* name;
    const char* number;
    const char* breakage;  // SQL run first
    const char* reason;
  };
  // The first case breaks the statistics query by renaming its table. The others use numbers the
  // files cannot carry: a semicolon would split the unquoted title cell, and a slash does not fit
  // into an entry name.
  const Case cases[] = {
      {"statistics query fails", "AB-1", "ALTER TABLE AUs RENAME TO AUsGone",
       "Die AU-Statistik konnte nicht erstellt werden: "},
      {"control number with a semicolon", "AB;1", nullptr, "AU-Kontrollnummer in den Firmendaten"},
      {"control number with a slash", "AB/1", nullptr, "AU-Kontrollnummer in den Firmendaten"},
      {"control number as a formula", "=AB1", nullptr, "AU-Kontrollnummer in den Firmendaten"},
  };
  for (const auto& c : cases) {
    // A countable AU is present in each case, so the refusal cannot come from an empty year.
    AddAU(1, "2018-03-01", 0, 1);
    if (c.breakage) {
      ASSERT_TRUE(TDBToolkit().Exec(c.breakage));
    }
    const TExport out = Export(2018, c.number);
    EXPECT_FALSE(out.ok) << c.name;
    EXPECT_NE(out.reason.find(c.reason), std::string::npos) << c.name << ": " << out.reason;
    EXPECT_FALSE(out.written) << c.name;
    if (c.breakage) {
      // The table must have its name back before the DELETE below and the next case's AddAU use
      // it.
      ASSERT_TRUE(TDBToolkit().Exec("ALTER TABLE AUsGone RENAME TO AUs"));
    }
    ASSERT_TRUE(TDBToolkit().Exec("DELETE FROM AUs"));
  }
}

}  // namespace
