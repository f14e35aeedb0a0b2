/*
 * Checks what report tables hold after counting, writing and defining columns, mostly by comparing
 * their CSV text. One set of cases runs an action on a fresh monthly, yearly or bare table and
 * compares answers, row count and CSV. Another sends vehicles through FillReportTable, where
 * EvidenceProxy accepts, counts and names the columns while a TestRecordTable keeps one row for
 * each vehicle taken. The last tests drive that table by hand in the order it needs: BeforeVehicle
 * opens a row, Count marks it, VehicleRejected drops it, and AddColumn completes the columns at
 * the end.
 */
#include "Reporttable.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MonthNames.h"
#include "ReportTablesTestSupport.h"
#include "Reporttablebuilders.h"
#include "Vehiclereportproxy.h"

namespace {

using MakeTable = std::function<std::unique_ptr<AbstractReportTable>()>;

// Twelve rows with the month names in a first column headed "Month".
std::unique_ptr<AbstractReportTable> MonthTable() { return std::make_unique<AUReportTable>(12, true); }
std::unique_ptr<AbstractReportTable> YearTable() { return std::make_unique<YearlyStatisticsTable>(); }
// No rows and no columns, so whatever such a table shows was made by the case itself.
std::unique_ptr<AbstractReportTable> BareTable() { return std::make_unique<AUReportTable>(0, false); }

// The twelve month lines of a table with the month column and one column
// more: its cell per month, "0" where counts does not name the month.
std::string MonthLines(const std::map<int, std::string>& counts, bool oneColumnMore = true) {
  // With {{3, "2"}} the March line ends in ";2" and the other eleven in ";0". Without the further
  // column a line is the month name alone, with no separator behind it.
  std::string lines;
  for (int month = 1; month <= 12; ++month) {
    // Months count from 1, the array of names from 0.
    lines += kMonthNames[month - 1].full;
    if (oneColumnMore) lines += ";" + (counts.count(month) ? counts.at(month) : std::string("0"));
    lines += "\r\n";
  }
  return lines;
}

std::string Flag(bool value) { return value ? "true" : "false"; }

// One action on a new table and the state it has to leave. Several answers are strung together, so
// two successful counts read "truetrue". rows can exceed the lines in csv, because empty rows are
// counted but not written.
struct TableCase {
  const char* name;
  // A factory instead of a table, so that no case sees what another one did.
  MakeTable make;
  // Acts on the table and gives the answers of the calls that answer.
  std::function<std::string(AbstractReportTable&)> act;
  std::string answers;
  std::uint32_t rows;
  std::string csv;  // ToCSV(";", "\r\n") afterwards
};

// Shared by the cases that need nothing but month 3; counting must leave it unchanged.
const auto kMarch = MakeVehicle({.month = 3});

const TableCase kTableCases[] = {
    {"NewMonthTable", MonthTable, [](AbstractReportTable&) { return std::string(); }, "", 12,
     "Month\r\n" + MonthLines({}, false)},
    {"NewYearlyTable", YearTable, [](AbstractReportTable&) { return std::string(); }, "", 1, "\r\n"},
    {"YearlyTableAfterBeginProxy", YearTable,
     [](AbstractReportTable& t) {
       // BeginProxy alone has to bring the three total columns with zeros, before any vehicle is
       // counted. The proxy is gone when the CSV is read, so the columns must live in the table.
       TotalTable proxy(&t);
       t.BeginProxy(&proxy);
       return std::string();
     },
     "", 1, "Anzahl_Fahrzeuge;Bestanden_oder_nach_Reparatur_bestanden;Nicht_bestanden\r\n0;0;0\r\n"},
    {"YearlyTableCountsEveryMonthInItsRow", YearTable,
     [](AbstractReportTable& t) {
       // The single row stands for the whole year, so the month is not looked at: 3 and 13 both
       // count and the cell reads 2. A monthly table refuses 13.
       return Flag(t.Count("X", MakeVehicle({.month = 3}))) + Flag(t.Count("X", MakeVehicle({.month = 13})));
     },
     "truetrue", 1, "X\r\n2\r\n"},
    {"MonthThreeTwice", MonthTable,
     [](AbstractReportTable& t) { return Flag(t.Count("X", kMarch)) + Flag(t.Count("X", kMarch)); },
     "truetrue", 12, "Month;X\r\n" + MonthLines({{3, "2"}})},
    {"MonthThirteenAddsTheColumnOnly", MonthTable,
     [](AbstractReportTable& t) { return Flag(t.Count("X", MakeVehicle({.month = 13}))); }, "false", 12,
     "Month;X\r\n" + MonthLines({})},
    {"MonthZero", MonthTable,
     [](AbstractReportTable& t) { return Flag(t.Count("X", MakeVehicle({.month = 0}))); }, "false", 12,
     "Month;X\r\n" + MonthLines({})},
    {"NoVehicleTouchesNothing", MonthTable,
     [](AbstractReportTable& t) { return Flag(t.Count("X", QVSharedPtr<Vehicle>())); }, "false", 12,
     "Month\r\n" + MonthLines({}, false)},
    {"AddColumnTwiceKeepsTheCounts", MonthTable,
     [](AbstractReportTable& t) {
       t.Count("X", kMarch);
       // With false, defining a column again leaves cells that hold a value alone, so the 1 stays.
       t.AddColumn("X", false);
       return std::string();
     },
     "", 12, "Month;X\r\n" + MonthLines({{3, "1"}})},
    {"AddColumnOverwriting", MonthTable,
     [](AbstractReportTable& t) {
       t.Count("X", kMarch);
       // With true the cells are written anew, and the 1 goes back to 0.
       t.AddColumn("X", true);
       return std::string();
     },
     "", 12, "Month;X\r\n" + MonthLines({})},
    {"AddColumnLeavesACellThatWasRead", BareTable,
     [](AbstractReportTable& t) {
       t.AddRow();
       t.AddRow();
       t.AddColumnIfMissing("A");
       // Reading creates an empty cell in row 0. AddColumn then fills only rows without a cell, so
       // row 1 gets "0" while row 0 stays empty and is left out of the CSV: two rows, one line.
       t.CellByName(0, "A");
       t.AddColumn("A", false);
       return std::string();
     },
     "", 2, "A\r\n0\r\n"},
    {"NotANumberCountsAsZero", MonthTable,
     [](AbstractReportTable& t) {
       // SetCell takes a row counted from 0, IncrementCell a month counted from 1, so row 2 is
       // month 3. 41 becomes 42, and "zwei" counts as 0 and becomes 1.
       t.SetCell(2, "X", "41");
       t.SetCell(3, "X", "zwei");
       return Flag(t.IncrementCell("X", 3)) + Flag(t.IncrementCell("X", 4));
     },
     "truetrue", 12, "Month;X\r\n" + MonthLines({{3, "42"}, {4, "1"}})},
    {"CountsGoOnPastAReadAndAWrittenText", MonthTable,
     [](AbstractReportTable& t) {
       t.Count("X", kMarch);
       t.Count("X", kMarch);
       // A read between two counts must not freeze the number, and a written text becomes the new
       // starting point: 2 is read, the third count gives 3, and the written 10 goes on to 11.
       const std::string read = t.CellText(2, 1).StdStr();
       t.Count("X", kMarch);
       const std::string written = t.CellByName(2, "X").StdStr();
       t.SetCell(2, "X", "10");
       t.Count("X", kMarch);
       return read + "|" + written;
     },
     "2|3", 12, "Month;X\r\n" + MonthLines({{3, "11"}})},
    {"TheLargestCountGoesOnAsItsThirtyTwoBitText", MonthTable,
     [](AbstractReportTable& t) {
       // One below the largest 32-bit value. The three steps give 2147483647, then -2147483648,
       // then -2147483647; each of them still answers true.
       t.SetCell(2, "X", "2147483646");
       std::string answers;
       for (int i = 0; i < 3; ++i) answers += Flag(t.IncrementCell("X", 3));
       return answers;
     },
     "truetruetrue", 12, "Month;X\r\n" + MonthLines({{3, "-2147483647"}})},
    {"SetCellOnRowFiveOfAnEmptyTable", BareTable,
     [](AbstractReportTable& t) {
       // Writing to row 5 creates rows 0 to 5, hence a count of 6; the five empty ones do not
       // appear in the CSV.
       t.SetCell(5, "A", "v");
       return std::string();
     },
     "", 6, "A\r\nv\r\n"},
    {"CsvKeepsAnEmptyCellInTheMiddle", BareTable,
     [](AbstractReportTable& t) {
       t.SetCell(0, "A", "1");
       // An empty cell between filled ones has to keep its separator, or the 3 would move under
       // column B.
       t.SetCell(0, "B", "");
       t.SetCell(0, "C", "3");
       return std::string();
     },
     "", 1, "A;B;C\r\n1;;3\r\n"},
    {"CsvDropsTrailingEmptyCellsAndEmptyRows", BareTable,
     [](AbstractReportTable& t) {
       t.SetCell(0, "A", "1");
       // Row 1 holds only an empty cell, so it counts as a row but writes no line. Row 0 has
       // nothing in B and ends after the 1, without a separator.
       t.SetCell(1, "B", "");
       return std::string();
     },
     "", 2, "A;B\r\n1\r\n"},
    {"CsvOfATableWithoutColumns", BareTable,
     [](AbstractReportTable& t) {
       // Without columns only the heading line is left, and it is empty; the three rows add
       // nothing.
       for (int i = 0; i < 3; ++i) t.AddRow();
       return std::string();
     },
     "", 3, "\r\n"},
    {"CsvTrimsBlanksOfTheLastCellOnly", BareTable,
     [](AbstractReportTable& t) {
       // Blanks are cut at the end of a line only: "x  " keeps them because B follows, while "y  "
       // and "z  " lose theirs. In row 1 the last filled cell is A.
       t.SetCell(0, "A", "x  ");
       t.SetCell(0, "B", "y  ");
       t.SetCell(1, "A", "z  ");
       return std::string();
     },
     "", 2, "A;B\r\nx  ;y\r\nz\r\n"},
};

class ReportTableCaseTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(ReportTableCaseTest, AnswersRowsAndText) {
  const TableCase& c = GetParam();
  auto table = c.make();
  // Has to come first: the row count and CSV below describe the table after the action.
  EXPECT_EQ(c.act(*table), c.answers);
  EXPECT_EQ(table->RowCount(), c.rows);
  EXPECT_EQ(table->ToCSV(";", "\r\n").StdStr(), c.csv);
}

INSTANTIATE_TEST_SUITE_P(Tables, ReportTableCaseTest, ::testing::ValuesIn(kTableCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReportTableTest, OutsideTheTableIsTheEmptyCellOfNoTable) {
  AUReportTable table(2, false);
  table.SetCell(0, "A", "1");
  // The table has rows 0 and 1 only, so this reference belongs to no cell. The text written
  // through it must not turn up in later lookups.
  QVStringA& outside = table.Cell(5, 0);
  outside = "written";
  // Compares addresses: an unknown column name gives the shared empty cell, and looking it up must
  // not create column "B".
  EXPECT_EQ(&table.CellByName(0, "B"), &table.EmptyCell());
  EXPECT_TRUE(table.EmptyCell().IsEmpty());
  EXPECT_TRUE(table.Cell(0, 1).IsEmpty());
  EXPECT_EQ(table.GetContents().columns.size(), 1u);
  EXPECT_EQ(table.ToCSV(";", "\n").StdStr(), "A\n1\n");
}

TEST(ReportTableTest, SetCellWithItsOwnTextAndReadingForTheCsvCreateNothing) {
  AUReportTable table(3, false);
  table.SetCell(1, "A", "7");
  // The source is a reference to the very cell being written, so the text must survive even though
  // the target is its own source.
  table.SetCell(1, "A", table.CellByName(1, "A"));
  EXPECT_EQ(table.CellByName(1, "A"), "7");
  // Called for its side effects, of which there must be none. Had it created empty cells in rows 0
  // and 2, the AddColumn below would leave them empty and the CSV would read "A\n7\n".
  table.ToCSV(";", "\n");
  // Rows 0 and 2 hold no cell yet, so a second definition fills them.
  table.AddColumn("A", false);
  EXPECT_EQ(table.ToCSV(";", "\n").StdStr(), "A\n0\n7\n0\n");
  // Starts at a value that is no index here, so the 0 below must come from FindColumn.
  std::uint32_t index = 9;
  EXPECT_TRUE(table.FindColumn("A", index));
  EXPECT_EQ(index, 0u);
  // Column names are matched with their case: "a" is not "A".
  EXPECT_FALSE(table.FindColumn("a", index));
}

// An evidence category for the tests: refuses group 9, and refuses a
// vehicle of the substitute procedure only after counting its defects.
class EvidenceProxy : public AbstractVehicleReportProxy {
 public:
  using AbstractVehicleReportProxy::AbstractVehicleReportProxy;
  bool CountDefects(const QVSharedPtr<Vehicle>& vehicle) override {
    // A mask of 0 stands for a vehicle without defects: one with 0x2 is marked under "Lambda" and
    // not here.
    CountDefect(vehicle, 0, "Keine");
    CountDefect(vehicle, 0x1, "Leerlauf");
    CountDefect(vehicle, 0x2, "Lambda");
    return !vehicle->ersatzverfahren;
  }
  bool Accepts(const QVSharedPtr<Vehicle>& vehicle) const override { return vehicle->vehicleGroup != 9; }
  // Put in front of the proxy's column names, so "Keine" appears in the table as "T_Keine".
  QVStringA GetPrefix() const override { return "T_"; }
  void DefineDefectColumns() override {
    AddColumn("Keine");
    AddColumn("Leerlauf");
    AddColumn("Lambda");
    // CountDefects has no line for this one. It shows that a defined column appears in the table
    // even if no vehicle is marked in it.
    AddColumn("Zuendung");
  }
};

using Strings = std::vector<std::string>;
// The cells of a row that are not empty.
using Marks = std::map<std::string, std::string>;

// A list of vehicles and the table it has to give. rows names only the filled cells of each
// vehicle taken, in list order; the test itself checks that the other cells exist and are empty.
struct TestRecordCase {
  const char* name;
  std::vector<TestVehicle> vehicles;
  Strings columns;
  std::vector<Marks> rows;
  Strings left;  // plates the builder leaves in the list
};

// Created with the first row, ahead of the counted columns; a month without vehicles therefore
// lacks them.
const Strings kFixed = {"plateAssigned", "LicencePlate", "VINid"};
// The proxy's four defect columns followed by the three totals, in the order they take when
// nothing was counted before.
const Strings kDefinition = {
    "T_Keine",          "T_Leerlauf",         "T_Lambda",
    "T_Zuendung",       "T_Anzahl_Fahrzeuge", "T_Bestanden_oder_nach_Reparatur_bestanden",
    "T_Nicht_bestanden"};

Strings Join(const std::vector<Strings>& parts) {
  Strings all;
  for (const Strings& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// VINid holds the last seven characters: "WVWZZZ1JZXW000123" gives "W000123", "ABC1234" is just
// long enough and stays whole, and "ABC123" with six gives an empty cell. plateAssigned is marked
// for 1 and 2 but not for 0. A column stands where it was first counted, so in the second case
// T_Lambda comes before T_Leerlauf because V2 was counted before V3, although V2's own row is
// dropped.
const TestRecordCase kTestRecordCases[] = {
    {"VinEndsAndBadgeMarks",
     {{.plate = "HH-A 17", .vin = "WVWZZZ1JZXW000123", .plateAssigned = 1},
      {.plate = "HH-A 7", .vin = "ABC1234", .plateAssigned = 2},
      {.plate = "HH-A 6", .vin = "ABC123"},
      {.plate = "HH-A 0", .vin = ""}},
     Join({kFixed,
           {"T_Keine", "T_Anzahl_Fahrzeuge", "T_Bestanden_oder_nach_Reparatur_bestanden", "T_Leerlauf",
            "T_Lambda", "T_Zuendung", "T_Nicht_bestanden"}}),
     {{{"plateAssigned", "X"},
       {"LicencePlate", "HH-A 17"},
       {"VINid", "W000123"},
       {"T_Keine", "X"},
       {"T_Anzahl_Fahrzeuge", "X"},
       {"T_Bestanden_oder_nach_Reparatur_bestanden", "X"}},
      {{"plateAssigned", "X"},
       {"LicencePlate", "HH-A 7"},
       {"VINid", "ABC1234"},
       {"T_Keine", "X"},
       {"T_Anzahl_Fahrzeuge", "X"},
       {"T_Bestanden_oder_nach_Reparatur_bestanden", "X"}},
      {{"LicencePlate", "HH-A 6"},
       {"T_Keine", "X"},
       {"T_Anzahl_Fahrzeuge", "X"},
       {"T_Bestanden_oder_nach_Reparatur_bestanden", "X"}},
      {{"LicencePlate", "HH-A 0"},
       {"T_Keine", "X"},
       {"T_Anzahl_Fahrzeuge", "X"},
       {"T_Bestanden_oder_nach_Reparatur_bestanden", "X"}}},
     {}},
    // The refused vehicle's row goes; the column it was counted in stays.
    {"TakenRejectedTaken",
     {{.plate = "V1", .vin = "VIN0000001"},
      {.plate = "V2", .defects = 0x2, .ersatzverfahren = true, .vin = "VIN0000002", .plateAssigned = 1},
      {.plate = "V3", .defects = 0x1, .passed = 0}},
     Join({kFixed,
           {"T_Keine", "T_Anzahl_Fahrzeuge", "T_Bestanden_oder_nach_Reparatur_bestanden", "T_Lambda",
            "T_Leerlauf", "T_Nicht_bestanden", "T_Zuendung"}}),
     {{{"LicencePlate", "V1"},
       {"VINid", "0000001"},
       {"T_Keine", "X"},
       {"T_Anzahl_Fahrzeuge", "X"},
       {"T_Bestanden_oder_nach_Reparatur_bestanden", "X"}},
      {{"LicencePlate", "V3"}, {"T_Leerlauf", "X"}, {"T_Anzahl_Fahrzeuge", "X"}, {"T_Nicht_bestanden", "X"}}},
     {"V2"}},
    // Columns: the fixed three, then as first counted, then the rest of the
    // definition in its order.
    {"ColumnCountedForTheSecondOnly",
     {{.plate = "V1", .defects = 0x2}, {.plate = "V2", .group = 9}, {.plate = "V3"}},
     Join({kFixed,
           {"T_Lambda", "T_Anzahl_Fahrzeuge", "T_Bestanden_oder_nach_Reparatur_bestanden", "T_Keine",
            "T_Leerlauf", "T_Zuendung", "T_Nicht_bestanden"}}),
     {{{"LicencePlate", "V1"},
       {"T_Lambda", "X"},
       {"T_Anzahl_Fahrzeuge", "X"},
       {"T_Bestanden_oder_nach_Reparatur_bestanden", "X"}},
      {{"LicencePlate", "V3"},
       {"T_Keine", "X"},
       {"T_Anzahl_Fahrzeuge", "X"},
       {"T_Bestanden_oder_nach_Reparatur_bestanden", "X"}}},
     {"V2"}},
    {"MonthWithoutVehicles", {}, kDefinition, {}, {}},
    // Refused vehicles still leave the fixed columns behind.
    {"OnlyRefusedVehicles", {{.plate = "V1", .group = 9}}, Join({kFixed, kDefinition}), {}, {"V1"}},
};

class TestRecordTableCaseTest : public ::testing::TestWithParam<TestRecordCase> {};

TEST_P(TestRecordTableCaseTest, ListsTheTakenVehiclesWithTheirMarks) {
  const TestRecordCase& c = GetParam();
  VehicleList list;
  for (const TestVehicle& v : c.vehicles) list.push_back(MakeVehicle(v));
  TestRecordTable table;
  // Takes the accepted vehicles out of the list, so afterwards the list holds only the refused
  // ones.
  FillReportTable<EvidenceProxy>(&table, list);

  const TableContents& contents = table.GetContents();
  EXPECT_EQ(Columns(table), c.columns);
  // Ends the test on a mismatch, because the loop uses the same index for the expected rows.
  ASSERT_EQ(table.RowCount(), c.rows.size());
  for (std::uint32_t row = 0; row < table.RowCount(); ++row) {
    // Every row holds a cell in every column, empty where it has no mark.
    EXPECT_EQ(contents.rows[row].size(), contents.columns.size()) << row;
    // Comparing whole maps finds a mark too many as well as one missing.
    Marks marks;
    for (std::uint32_t column = 0; column < contents.columns.size(); ++column)
      if (!table.CellText(row, column).IsEmpty())
        marks[contents.columns[column].StdStr()] = table.CellText(row, column).StdStr();
    EXPECT_EQ(marks, c.rows[row]) << row;
  }
  Strings left;
  for (const auto& v : list) left.push_back(v->LicensePlate.StdStr());
  EXPECT_EQ(left, c.left);
}

INSTANTIATE_TEST_SUITE_P(Evidence, TestRecordTableCaseTest, ::testing::ValuesIn(kTestRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TestRecordTableTest, CountWithoutRowsWritesNothingAndRejectingNothingIsHarmless) {
  TestRecordTable table;
  table.VehicleRejected();
  // The vehicle may be null here: the mark goes to the row opened last, whichever vehicle is
  // passed. Without a row only the column is created, and the answer is still true.
  EXPECT_TRUE(table.Count("T_Keine", QVSharedPtr<Vehicle>()));
  EXPECT_EQ(table.RowCount(), 0u);
  ASSERT_EQ(table.GetContents().columns.size(), 1u);
  // A VIN's end counts characters, not bytes.
  table.BeforeVehicle(MakeVehicle({.vin = "WDB1234ÄÖÜ5678"}));
  // Three umlauts and four digits make seven characters but ten bytes in UTF-8; cutting seven
  // bytes off the end would split the "Ö".
  EXPECT_EQ(table.CellByName(0, "VINid"), "ÄÖÜ5678");
}

// Each fill starts where the last one of its column ended; a row that
// takes the place of a rejected one still gets its empty cells.
TEST(TestRecordTableTest, EveryRowGetsTheCellsOfTheColumnsCountedBeforeAndAfterIt) {
  TestRecordTable table;
  table.BeforeVehicle(MakeVehicle({.plate = "A"}));
  EXPECT_TRUE(table.Count("T_Keine", QVSharedPtr<Vehicle>()));
  table.BeforeVehicle(MakeVehicle({.plate = "B"}));
  // Drops row 1, so C takes index 1 and D index 2.
  table.VehicleRejected();
  table.BeforeVehicle(MakeVehicle({.plate = "C"}));
  EXPECT_TRUE(table.Count("T_Leerlauf", QVSharedPtr<Vehicle>()));
  table.BeforeVehicle(MakeVehicle({.plate = "D"}));
  EXPECT_TRUE(table.Count("T_Keine", QVSharedPtr<Vehicle>()));
  // D was never counted here and has no cell in this column yet. The cell it gets is empty, not
  // "0" as in a monthly table, or the last CSV line would end in ";0".
  table.AddColumn("T_Leerlauf", false);  // as the proxy's columns are defined at the end
  const TableContents& contents = table.GetContents();
  ASSERT_EQ(contents.rows.size(), 3u);
  // The CSV leaves out empty cells at the end of a line, so a missing cell would not show there;
  // the sizes have to be compared on their own.
  for (std::size_t row = 0; row < contents.rows.size(); ++row)
    EXPECT_EQ(contents.rows[row].size(), contents.columns.size()) << row;
  EXPECT_EQ(table.ToCSV(";", "|").StdStr(),
            "plateAssigned;LicencePlate;VINid;T_Keine;T_Leerlauf|;A;;X|;C;;;X|;D;;X|");
}

// A row in the place of a rejected one shows nothing of the rejected
// vehicle: no mark, no VIN, no count.
TEST(TestRecordTableTest, ARowInThePlaceOfARejectedOneKeepsNoneOfItsTexts) {
  TestRecordTable table;
  // Fills all three fixed columns, so that anything left behind would show: an "X" and the VIN end
  // "2345678".
  table.BeforeVehicle(MakeVehicle({.plate = "A", .vin = "WDB12345678", .plateAssigned = 1}));
  EXPECT_TRUE(table.Count("T_Keine", QVSharedPtr<Vehicle>()));
  table.VehicleRejected();
  table.BeforeVehicle(MakeVehicle({.plate = "B"}));
  EXPECT_TRUE(table.Count("T_Leerlauf", QVSharedPtr<Vehicle>()));
  // Row 0 must get an empty cell in this column although the rejected row at the same index
  // already had one.
  table.AddColumn("T_Keine", false);  // as the proxy's columns are defined at the end
  const TableContents& contents = table.GetContents();
  ASSERT_EQ(contents.rows.size(), 1u);
  EXPECT_EQ(contents.rows[0].size(), contents.columns.size());
  // The column T_Keine outlives the rejected vehicle that brought it in, but its "X" does not: B
  // has an empty cell there and its only mark under T_Leerlauf.
  EXPECT_EQ(table.ToCSV(";", "|").StdStr(), "plateAssigned;LicencePlate;VINid;T_Keine;T_Leerlauf|;B;;;X|");
}

}  // namespace
