// The GAP/GSP lists: test overview, defect statistics and test records, and
// their projects printed.
#include "DbTestSupport.h"
#include "Exceptions.h"
#include "MonthNames.h"
#include "ReportBuilderTestSupport.h"
#include "Strings.h"
#include "Tdbtoolkit_old.h"
#include "Treportdatasets.h"
#include "Treportqueries.h"

#include <gtest/gtest.h>

#include <source_location>

#include <map>
#include <memory>

namespace {

using TRows = std::vector<std::vector<std::string>>;

// Seeds GAP tests with their vehicles, VINs, persons and gas modes, lets TReportManager fill one
// of the GAP/GSP data sets and compares the records as texts. The seeding is committed before the
// fill that has to see it. A fill puts an empty record before its data, so the checks start at the
// second record. Overview and test records append nothing when no test is found, while the
// statistics write their 17 lines even for a year without tests.
class GAP : public ::testing::Test {
 protected:
  TestProgramFolder folder;
};

// The months are an inclusive range, and a reversed one finds nothing. Deleted tests and those of
// another year drop out, but missing parts do not drop a test: a vehicle without VIN, the unseeded
// vehicle 999 and person 0 leave blank texts in a line that is still listed.
TEST_F(GAP, TestOverviewOfTheMonths) {
  TDBTransaction seeding;
  const int three = AddVehicle("HH-G 3");
  for (const char* vin : {"VIN-A", "VIN-C", "VIN-B"}) AddVIN(three, vin);
  const int none = AddVehicle("HH-G 0");
  const int person = AddPerson("Anna", "Adler");
  AddGAP({"2019-03-10", three, 2, 1, 1, 1, 1, 1, 0, person, "2019-03-11"});
  AddGAP({"2019-04-01", none, 1, 1, 1, 1, 0, 1, 0, 0});
  // Tests are listed with the assigned value 1; 0, 2 and NULL are not, so April 2nd is missing
  // from the expected lines.
  for (TSQLParam assigned : {TSQLParam(0), TSQLParam(2), TSQLParam()})
    AddGAP({"2019-04-02", three, 2, 1, 1, 1, 1, assigned});
  AddGAP({"2019-04-03", three, 2, 1, 1, 1, 1, 1, 1});
  AddGAP({"2019-06-01", 999, 0, 1, 1, 1, 1, 1, 0, person});
  AddGAP({"2018-04-01", three});
  EXPECT_TRUE(seeding.Commit());

  const std::vector<std::string> fields = {"Pruefungsdatum", "Druckdatum", "Kennzeichen", "VIN",
                                           "VerantwortlichePerson"};
  struct TCase {
    int first, last;
    TRows rows;
  } cases[] = {
      {3,
       5,
       {{"10.03.2019", "11.03.2019", "HH-G 3", "VIN-A", "Adler, Anna"},
        {"01.04.2019", "nie gedruckt", "HH-G 0", "", ", "}}},
      {6, 6, {{"01.06.2019", "nie gedruckt", "", "", "Adler, Anna"}}},
      {5, 3, {}},
      {7, 12, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + "-" + std::to_string(c.last));
    const auto dataSet = CreateReportDataSet("VTPruefuebersichtGAPGSP");
    EXPECT_EQ(TReportManager(dataSet.get()).FillGAPGSPPruefuebersicht(2019, c.first, c.last),
              !c.rows.empty());
    // Two lines give three records because of the empty one in front. Without lines that one is
    // missing too, and the count is 0.
    EXPECT_EQ(dataSet->RecordCount(), c.rows.empty() ? 0 : int(c.rows.size()) + 1);
    EXPECT_EQ(DataRows(*dataSet, fields), c.rows);
  }
}

// The lines of the statistics as (AddData, Mangel) with their months.
using TLines = std::vector<std::tuple<std::string, std::string, std::map<int, int>>>;

// Starts after the empty first record and keeps just the months with a count, so the expectations
// can leave out the zeros. On the way it checks that Summe equals the twelve months added up.
TLines Lines(TDataSet& dataSet) {
  TLines lines;
  const std::vector<TRecordTexts> records = Records(dataSet);
  for (std::size_t r = 1; r < records.size(); ++r) {
    std::map<int, int> months;
    int sum = 0;
    for (int m = 1; m <= 12; ++m) {
      const int count = std::stoi(records[r].at(kMonthNames[m - 1].abbreviated));
      sum += count;
      if (count != 0) months[m] = count;
    }
    EXPECT_EQ(records[r].at("Summe"), std::to_string(sum));
    lines.emplace_back(records[r].at("AddData"), records[r].at("Mangel"), months);
  }
  return lines;
}

// Pairs the labels in report order with the counts at the same index. Counts missing at the end
// become empty maps, so Labels({}) is the whole list with zeros, but a gap in the middle needs its
// own {}.
TLines Labels(const std::vector<std::map<int, int>>& counts) {
  static const std::pair<const char*, const char*> labels[] = {{"GSP", "keine"},
                                                               {"GSP", "Sichtprüfung"},
                                                               {"GSP", "Funktionsprüfung"},
                                                               {"GSP", "Dichtheitsprüfung"},
                                                               {"GSP", "Bestanden"},
                                                               {"GSP", "Nicht bestanden"},
                                                               {"GSP", "ECE-Teileg. liegt vor"},
                                                               {"GAP", "keine"},
                                                               {"GAP", "Sichtprüfung"},
                                                               {"GAP", "Funktionsprüfung"},
                                                               {"GAP", "Dichtheitsprüfung"},
                                                               {"GAP", "Bestanden"},
                                                               {"GAP", "Nicht bestanden"},
                                                               {"Summe", "Anzahl Fahrzeuge"},
                                                               {"Summe", "Bestanden"},
                                                               {"Art der Gasanlage", "LPG"},
                                                               {"Art der Gasanlage", "CNG"}};
  TLines lines;
  for (std::size_t i = 0; i < std::size(labels); ++i)
    lines.emplace_back(labels[i].first, labels[i].second,
                       i < counts.size() ? counts[i] : std::map<int, int>{});
  return lines;
}

// GasCheck 2 belongs to the GAP block, 0 and 1 to the GSP block, and 0 also to the ECE line. The
// test of January 15th has GasCheck 1 with visual, tightness and result 0: it counts under GSP
// Sichtprüfung, Dichtheitsprüfung and Nicht bestanden, among the vehicles and, through gas mode 0,
// as CNG.
TEST_F(GAP, DefectStatisticsOverBothBlocks) {
  for (const char* name : {"VTMaengelstatistikGAPGSP", "VTMaengelstatistik"}) {
    const auto dataSet = CreateReportDataSet(name);
    TReportManager(dataSet.get()).FillMaengelstatistikGAPGSP(2019);
    EXPECT_EQ(dataSet->RecordCount(), 18);
    EXPECT_EQ(Lines(*dataSet), Labels({})) << "a year without tests";
  }
  TDBTransaction seeding;
  const int lpg = AddVehicle("HH-L 1"), cng = AddVehicle("HH-C 1"), plain = AddVehicle("HH-P 1"),
            odd = AddVehicle("HH-O 1");
  AddExtInfo(lpg, 1);
  AddExtInfo(cng, 0);
  AddExtInfo(odd, 5);
  AddGAP({"2019-12-31", lpg, 0, 1, 1, 1, 1});
  AddGAP({"2019-01-15", cng, 1, 0, 1, 0, 0});
  AddGAP({"2019-01-20", plain, 2, 1, 0, 1, 1});
  // A NULL check is neither passed nor failed: this test counts under GAP Bestanden, but not under
  // keine or Sichtprüfung.
  AddGAP({"2019-02-01", lpg, 2, TSQLParam(), 1, 1, 1});
  AddGAP({"2019-02-02", lpg, 2, 1, 1, 1, 1, 1, 1});
  AddGAP({"2020-01-01", cng, 1, 1, 1, 1, 1});
  // GasCheck 7 fits neither block and gas mode 5 neither gas line, so March appears just once, in
  // the number of vehicles.
  AddGAP({"2019-03-01", odd, 7, 1, 1, 1, 0});
  EXPECT_TRUE(seeding.Commit());

  const auto dataSet = CreateReportDataSet("VTMaengelstatistik");
  TReportManager(dataSet.get()).FillMaengelstatistikGAPGSP(2019);
  EXPECT_EQ(Lines(*dataSet), Labels({{{12, 1}},
                                     {{1, 1}},
                                     {},
                                     {{1, 1}},
                                     {{12, 1}},
                                     {{1, 1}},
                                     {{12, 1}},
                                     {},
                                     {},
                                     {{1, 1}},
                                     {},
                                     {{1, 1}, {2, 1}},
                                     {},
                                     {{1, 2}, {2, 1}, {3, 1}, {12, 1}},
                                     {{1, 1}, {2, 1}, {12, 1}},
                                     {{2, 1}, {12, 1}},
                                     {{1, 1}}}));
  for (const TRecordTexts& record : Records(*dataSet))
    if (!record.at("Mangel").empty()) {
      // VTMaengelstatistik has this field, VTMaengelstatistikGAPGSP lacks it. The empty first
      // record has no Mangel and is skipped.
      EXPECT_EQ(record.at("FahrzeugGruppenID"), "0");
    }
}

// Compares each filled line with what SqlGAPStatistik counts for that line alone, so the fill and
// the single queries can't drift apart unnoticed. A changed counting rule has to be changed in
// both.
TEST_F(GAP, DefectStatisticsFromOneReadAreWhatEachLinesOwnQueryCounts) {
  // Checks, results and kinds with NULLs and odd values, gas modes with none
  // and an odd one, deleted tests and tests of other years.
  const TSQLParam values[] = {TSQLParam(), 0, 1, 2, 7};
  TDBTransaction seeding;
  // Every combination once: the digits of i in a mixed radix.
  for (int i = 0; i < 720; ++i) {
    const int vehicle = AddVehicle("HH-S " + std::to_string(i));
    // The remainder by 6 picks the gas mode: 0 and 2 give 0, 1 gives 1, 3 gives 5, 4 gives NULL,
    // and 5 leaves the extra info out.
    if (i % 6 != 5) AddExtInfo(vehicle, i % 6 == 4 ? TSQLParam() : TSQLParam(i % 6 == 3 ? 5 : i % 2));
    // Adding 101 and dropping the first digit gives two digits: i = 1 gives 106 and so 06, i = 7
    // gives 112 and so 12. The step 5 shares no factor with 12, so all months are reached.
    const std::string month = std::to_string(101 + (i * 5) % 12).substr(1);
    // Each divisor is the product of the value counts of the columns before it, and 5 * 3 * 4 * 3
    // * 4 = 720. For i = 187 this gives GasCheck 1, visual 1, functional NULL, tightness 0 and
    // result 0. The + 1 skips NULL for visual and tightness. Every eleventh test lies in 2018,
    // every thirteenth is deleted.
    AddGAP({(i % 11 == 0 ? "2018-" : "2019-") + month + "-0" + std::to_string(1 + i % 9), vehicle,
            values[i % 5], values[(i / 5) % 3 + 1], values[(i / 15) % 4], values[(i / 60) % 3 + 1],
            values[(i / 180) % 4], 1, i % 13 == 0 ? 1 : 0});
  }
  EXPECT_TRUE(seeding.Commit());

  const auto dataSet = CreateReportDataSet("VTMaengelstatistik");
  TReportManager(dataSet.get()).FillMaengelstatistikGAPGSP(2019);
  const std::vector<TRecordTexts> records = Records(*dataSet);
  // The lines' kinds and blocks in line order.
  const std::pair<int, int> lines[] = {{1, 0}, {2, 0},  {3, 0},  {4, 0}, {5, 0}, {6, 0},
                                       {7, 0}, {1, 1},  {2, 1},  {3, 1}, {4, 1}, {5, 1},
                                       {6, 1}, {10, 0}, {11, 0}, {8, 0}, {9, 0}};
  ASSERT_EQ(records.size(), std::size(lines) + 1);
  for (std::size_t i = 0; i < std::size(lines); ++i) {
    SCOPED_TRACE(i);
    int counted = 0;
    std::map<std::string, std::string> own;
    const TStatementCaller reference(std::source_location::current());  // the test's own count
    for (AnsiStringHash& row :
         SelectReportRows(TReportManager::SqlGAPStatistik(2019, lines[i].first, lines[i].second)))
      own[row["Month"]] = row["NumAUs"];
    for (int m = 1; m <= 12; ++m) {
      // The query's months are two-digit texts, so 3 becomes 103 and then 03. A month without a
      // row is expected as 0.
      const std::string key = std::to_string(100 + m).substr(1);
      const std::string expected = own.count(key) ? own[key] : "0";
      EXPECT_EQ(records[i + 1].at(kMonthNames[m - 1].abbreviated), expected) << m;
      counted += StrToIntDef(expected, 0);
    }
    // Two sides that both count nothing would agree, so a line without a single test fails here.
    EXPECT_GT(counted, 0) << "the seed reaches every line";
  }
}

// Marks as "LPG CNG|GSP keine sicht funktion dicht bestanden nicht ECE|GAP …".
std::string Marks(const TRecordTexts& r) {
  // For example 01|0001011|000000 is a CNG vehicle whose GSP test failed for tightness, with the
  // ECE mark set and no GAP mark.
  std::string marks = r.at("Gasanlage_LPG") + r.at("Gasanlage_CNG") + "|";
  for (const char* field :
       {"GSP_Mangel_Keine", "GSP_Mangel_Sichtpruefung", "GSP_Mangel_Funktionspruefung",
        "GSP_Mangel_Dichtheitspruefung", "GSP_Ergebnis_Bestanden", "GSP_Ergebnis_Nicht_Bestanden", "GSP_ECE"})
    marks += r.at(field);
  marks += "|";
  for (const char* field :
       {"GAP_Mangel_Keine", "GAP_Mangel_Sichtpruefung", "GAP_Mangel_Funktionspruefung",
        "GAP_Mangel_Dichtheitspruefung", "GAP_Ergebnis_Bestanden", "GAP_Ergebnis_Nicht_Bestanden"})
    marks += r.at(field);
  return marks;
}

// GasCheck decides which block is marked. NULL marks neither, so the failed checks of January 14th
// leave no trace, while the gas mode LPG stays. On January 13th the visual check, the functional
// check and the result are 0, which gives 011001 in the GAP block.
TEST_F(GAP, TestRecordsMarkEachTest) {
  TDBTransaction seeding;
  const auto vehicle = [](const char* plate, TSQLParam gasMode, bool withVIN = true,
                          bool withExtInfo = true) {
    const int id = AddVehicle(plate);
    InsertRow("UPDATE Vehicle SET KBA2 = ? WHERE ID = ?", {"0603", id});
    if (withVIN) {
      // W is added before A, so the expected W shows that the first VIN added counts and not the
      // alphabet.
      AddVIN(id, std::string("W-") + plate);
      AddVIN(id, std::string("A-") + plate);
    }
    if (withExtInfo) AddExtInfo(id, gasMode);
    return id;
  };
  const int lpg = vehicle("HH-L 1", 1), cng = vehicle("HH-C 1", 0), unknown = vehicle("HH-N 1", TSQLParam());
  AddGAP({"2019-01-10", lpg, 2, 1, 1, 1, 1});
  AddGAP({"2019-01-11", cng, 0, 1, 1, 0, 0});
  AddGAP({"2019-01-12", cng, 1, 1, 1, 1, 1});
  AddGAP({"2019-01-13", unknown, 2, 0, 0, 1, 0});
  AddGAP({"2019-01-14", lpg, TSQLParam(), 0, 0, 0, 0});
  // Here and on the 16th AddGAP's defaults apply; the expected 100010 shows that they are passed
  // checks and a passed result.
  AddGAP({"2019-01-15", vehicle("HH-X 1", 1, false), 2});
  AddGAP({"2019-01-16", vehicle("HH-X 2", 1, true, false), 2});
  AddGAP({"2019-01-17", lpg, 2, 1, 1, 1, 1, 1, 1});
  AddGAP({"2018-01-17", lpg, 2});
  EXPECT_TRUE(seeding.Commit());

  const auto dataSet = CreateReportDataSet("VTPruefnachweiseGAPGSP");
  ASSERT_TRUE(TReportManager(dataSet.get()).FillPruefnachweiseGAPGSP(2019));
  std::vector<std::vector<std::string>> found;
  const std::vector<TRecordTexts> records = Records(*dataSet);
  for (const auto& [field, value] : records.at(0)) EXPECT_EQ(value, "") << "first record, " << field;
  for (std::size_t r = 1; r < records.size(); ++r)
    found.push_back({records[r].at("Pruefungsdatum"), records[r].at("Kennzeichen"), records[r].at("VIN"),
                     records[r].at("SchluesselNr2"), Marks(records[r])});
  // Every test of the year, as the overview lists it: also those whose
  // vehicle has no VIN or no extra info.
  EXPECT_EQ(found, (TRows{{"10.01.2019", "HH-L 1", "W-HH-L 1", "0603", "10|0000000|100010"},
                          {"11.01.2019", "HH-C 1", "W-HH-C 1", "0603", "01|0001011|000000"},
                          {"12.01.2019", "HH-C 1", "W-HH-C 1", "0603", "01|1000100|000000"},
                          {"13.01.2019", "HH-N 1", "W-HH-N 1", "0603", "00|0000000|011001"},
                          {"14.01.2019", "HH-L 1", "W-HH-L 1", "0603", "10|0000000|000000"},
                          {"15.01.2019", "HH-X 1", "", "0603", "10|0000000|100010"},
                          {"16.01.2019", "HH-X 2", "W-HH-X 2", "0603", "00|0000000|100010"}}));

  // Emptied first, so that the count of 0 shows that a year without tests appends nothing at all.
  dataSet->Clear();
  EXPECT_FALSE(TReportManager(dataSet.get()).FillPruefnachweiseGAPGSP(2017));
  EXPECT_EQ(dataSet->RecordCount(), 0);
}

// Without the table a fill has to raise instead of passing for an empty year, and no record may be
// left behind, not even the empty one. Counts can't be negative, so the sum is 0 just when all
// three are 0.
TEST_F(GAP, ARefusedStatementRaisesAndAppendsNothing) {
  ASSERT_TRUE(TDBToolkit().Exec("DROP TABLE GAP"));
  const auto overview = CreateReportDataSet("VTPruefuebersichtGAPGSP");
  const auto statistics = CreateReportDataSet("VTMaengelstatistikGAPGSP");
  const auto records = CreateReportDataSet("VTPruefnachweiseGAPGSP");
  EXPECT_THROW(TReportManager(overview.get()).FillGAPGSPPruefuebersicht(2019, 1, 12), EDatabaseError);
  EXPECT_THROW(TReportManager(statistics.get()).FillMaengelstatistikGAPGSP(2019), EDatabaseError);
  EXPECT_THROW(TReportManager(records.get()).FillPruefnachweiseGAPGSP(2019), EDatabaseError);
  EXPECT_EQ(overview->RecordCount() + statistics->RecordCount() + records->RecordCount(), 0);
}

TEST_F(GAP, PrintsTheLists) {
  TDBTransaction seeding;
  const int lpg = AddVehicle("HH-L 1");
  AddVIN(lpg, "WVWZZZ1");
  AddExtInfo(lpg, 1);
  const int person = AddPerson("Anna", "Adler");
  AddGAP({"2019-03-10", lpg, 2, 1, 1, 1, 1, 1, 0, person});
  AddGAP({"2019-03-11", lpg, 0, 1, 1, 0, 0, 1, 0, person, "2019-03-12"});
  EXPECT_TRUE(seeding.Commit());
  const auto overview = CreateReportDataSet("VTPruefuebersichtGAPGSP");
  ASSERT_TRUE(TReportManager(overview.get()).FillGAPGSPPruefuebersicht(2019, 1, 12));
  const auto statistics = CreateReportDataSet("VTMaengelstatistikGAPGSP");
  TReportManager(statistics.get()).FillMaengelstatistikGAPGSP(2019);
  const auto records = CreateReportDataSet("VTPruefnachweiseGAPGSP");
  ASSERT_TRUE(TReportManager(records.get()).FillPruefnachweiseGAPGSP(2019));
  // prints and words are read with the same index, so a new list needs an entry at the same place
  // in both.
  const std::pair<const char*, TDataSet*> prints[] = {{"GAPGSPPruefuebersicht.lst", overview.get()},
                                                      {"MaengelStatistikGAPGSP.lst", statistics.get()},
                                                      {"PruefnachweiseGAPGSP.lst", records.get()}};
  const std::vector<std::vector<const char*>> words = {
      {"Prüfungsübersicht GAP/GSP 2019", "GAP-0815", "10.03.2019", "nie gedruckt", "12.03.2019", "HH-L 1",
       "WVWZZZ1", "Adler, Anna"},
      {"Mängelstatistik GAP/GSP 2019", "GSP", "GAP", "Art der Gasanlage", "ECE-Teileg. liegt vor",
       "Dichtheitsprüfung", "LPG", "Mär", "Summe"},
      {"Prüfnachweise GAP/GSP 2019", "Prüfdatum", "10.03.2019", "HH-L 1", "WVWZZZ1", "X", "Dichtheitsprüfung",
       "Gasanlage"}};
  for (std::size_t i = 0; i < std::size(prints); ++i) {
    SCOPED_TRACE(prints[i].first);
    const std::string text = PrintedText(prints[i].first, *prints[i].second, 2019, {}, folder.Dir());
    // This proves that the words are printed, not where or in which order they stand.
    for (const char* word : words[i]) EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
  }
}

}  // namespace
