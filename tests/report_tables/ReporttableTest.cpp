#include "Reporttable.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ReportTablesTestSupport.h"
#include "Vehiclereportproxy.h"

namespace {

using MakeTable = std::function<std::unique_ptr<AbstractReportTable>()>;

std::unique_ptr<AbstractReportTable> MonthTable() { return std::make_unique<AUReportTable>(12, true); }
std::unique_ptr<AbstractReportTable> YearTable() { return std::make_unique<YearlyStatisticsTable>(); }
std::unique_ptr<AbstractReportTable> BareTable() { return std::make_unique<AUReportTable>(0, false); }

// The twelve month lines of a table with the month column and one column
// more: its cell per month, "0" where counts does not name the month.
std::string MonthLines(const std::map<int, std::string>& counts, bool oneColumnMore = true) {
  std::string lines;
  for (int month = 1; month <= 12; ++month) {
    lines += ReportMonthNames[month - 1];
    if (oneColumnMore) lines += ";" + (counts.count(month) ? counts.at(month) : std::string("0"));
    lines += "\r\n";
  }
  return lines;
}

std::string Flag(bool value) { return value ? "true" : "false"; }

struct TableCase {
  const char* name;
  MakeTable make;
  // Acts on the table and gives the answers of the calls that answer.
  std::function<std::string(AbstractReportTable&)> act;
  std::string answers;
  std::uint32_t rows;
  std::string csv;  // ToCSV(";", "\r\n") afterwards
};

const auto kMarch = MakeVehicle({.month = 3});

const TableCase kTableCases[] = {
    {"NewMonthTable", MonthTable, [](AbstractReportTable&) { return std::string(); }, "", 12,
     "Month\r\n" + MonthLines({}, false)},
    {"NewYearlyTable", YearTable, [](AbstractReportTable&) { return std::string(); }, "", 1, "\r\n"},
    {"YearlyTableAfterBeginProxy", YearTable,
     [](AbstractReportTable& t) {
       TotalTable proxy(&t);
       t.BeginProxy(&proxy);
       return std::string();
     },
     "", 1,
     "Anzahl_Fahrzeuge;Bestanden_oder_nach_Reparatur_bestanden;Nicht_bestanden\r\n0;0;0\r\n"},
    {"YearlyTableCountsEveryMonthInItsRow", YearTable,
     [](AbstractReportTable& t) {
       return Flag(t.Count("X", MakeVehicle({.month = 3}))) +
              Flag(t.Count("X", MakeVehicle({.month = 13})));
     },
     "truetrue", 1, "X\r\n2\r\n"},
    {"MonthThreeTwice", MonthTable,
     [](AbstractReportTable& t) { return Flag(t.Count("X", kMarch)) + Flag(t.Count("X", kMarch)); },
     "truetrue", 12, "Month;X\r\n" + MonthLines({{3, "2"}})},
    {"MonthThirteenAddsTheColumnOnly", MonthTable,
     [](AbstractReportTable& t) { return Flag(t.Count("X", MakeVehicle({.month = 13}))); }, "false",
     12, "Month;X\r\n" + MonthLines({})},
    {"MonthZero", MonthTable,
     [](AbstractReportTable& t) { return Flag(t.Count("X", MakeVehicle({.month = 0}))); }, "false",
     12, "Month;X\r\n" + MonthLines({})},
    {"NoVehicleTouchesNothing", MonthTable,
     [](AbstractReportTable& t) { return Flag(t.Count("X", QVSharedPtr<Vehicle>())); }, "false", 12,
     "Month\r\n" + MonthLines({}, false)},
    {"AddColumnTwiceKeepsTheCounts", MonthTable,
     [](AbstractReportTable& t) {
       t.Count("X", kMarch);
       t.AddColumn("X", false);
       return std::string();
     },
     "", 12, "Month;X\r\n" + MonthLines({{3, "1"}})},
    {"AddColumnOverwriting", MonthTable,
     [](AbstractReportTable& t) {
       t.Count("X", kMarch);
       t.AddColumn("X", true);
       return std::string();
     },
     "", 12, "Month;X\r\n" + MonthLines({})},
    {"AddColumnLeavesACellThatWasRead", BareTable,
     [](AbstractReportTable& t) {
       t.AddRow();
       t.AddRow();
       t.AddColumnIfMissing("A");
       t.CellByName(0, "A");
       t.AddColumn("A", false);
       return std::string();
     },
     "", 2, "A\r\n0\r\n"},
    {"NotANumberCountsAsZero", MonthTable,
     [](AbstractReportTable& t) {
       t.SetCell(2, "X", "41");
       t.SetCell(3, "X", "zwei");
       return Flag(t.IncrementCell("X", 3)) + Flag(t.IncrementCell("X", 4));
     },
     "truetrue", 12, "Month;X\r\n" + MonthLines({{3, "42"}, {4, "1"}})},
    {"SetCellOnRowFiveOfAnEmptyTable", BareTable,
     [](AbstractReportTable& t) {
       t.SetCell(5, "A", "v");
       return std::string();
     },
     "", 6, "A\r\nv\r\n"},
    {"CsvKeepsAnEmptyCellInTheMiddle", BareTable,
     [](AbstractReportTable& t) {
       t.SetCell(0, "A", "1");
       t.SetCell(0, "B", "");
       t.SetCell(0, "C", "3");
       return std::string();
     },
     "", 1, "A;B;C\r\n1;;3\r\n"},
    {"CsvDropsTrailingEmptyCellsAndEmptyRows", BareTable,
     [](AbstractReportTable& t) {
       t.SetCell(0, "A", "1");
       t.SetCell(1, "B", "");
       return std::string();
     },
     "", 2, "A;B\r\n1\r\n"},
    {"CsvOfATableWithoutColumns", BareTable,
     [](AbstractReportTable& t) {
       for (int i = 0; i < 3; ++i) t.AddRow();
       return std::string();
     },
     "", 3, "\r\n"},
    {"CsvTrimsBlanksOfTheLastCellOnly", BareTable,
     [](AbstractReportTable& t) {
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
  EXPECT_EQ(c.act(*table), c.answers);
  EXPECT_EQ(table->RowCount(), c.rows);
  EXPECT_EQ(table->ToCSV(";", "\r\n").StdStr(), c.csv);
}

INSTANTIATE_TEST_SUITE_P(Tables, ReportTableCaseTest, ::testing::ValuesIn(kTableCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReportTableTest, OutsideTheTableIsTheEmptyCellOfNoTable) {
  AUReportTable table(2, false);
  table.SetCell(0, "A", "1");
  QVStringA& outside = table.Cell(5, 0);
  outside = "written";
  EXPECT_EQ(&table.CellByName(0, "B"), &table.EmptyCell());
  EXPECT_TRUE(table.EmptyCell().IsEmpty());
  EXPECT_TRUE(table.Cell(0, 1).IsEmpty());
  EXPECT_EQ(table.GetContents().columns.size(), 1u);
  EXPECT_EQ(table.ToCSV(";", "\n").StdStr(), "A\n1\n");
}

TEST(ReportTableTest, SetCellWithItsOwnTextAndReadingForTheCsvCreateNothing) {
  AUReportTable table(3, false);
  table.SetCell(1, "A", "7");
  table.SetCell(1, "A", table.CellByName(1, "A"));
  EXPECT_EQ(table.CellByName(1, "A"), "7");
  table.ToCSV(";", "\n");
  // Rows 0 and 2 hold no cell yet, so a second definition fills them.
  table.AddColumn("A", false);
  EXPECT_EQ(table.ToCSV(";", "\n").StdStr(), "A\n0\n7\n0\n");
  std::uint32_t index = 9;
  EXPECT_TRUE(table.FindColumn("A", index));
  EXPECT_EQ(index, 0u);
  EXPECT_FALSE(table.FindColumn("a", index));
}

}  // namespace
