/*
 * Pins down the text CSVExporter makes of a report table: the title in place of the first heading,
 * a line per month with its number instead of its name, and a sum line. Tables are filled through
 * a category or cell by cell, then the whole string is compared, so separators and line ends
 * count: CR LF throughout, but a bare LF after the sum. The export works on the table it is given
 * and must leave it unchanged, which some tests check by comparing ToCSV before and after.
 */
#include "Csvexporter.h"

#include <gtest/gtest.h>

#include <string>

#include "Qvexception.h"
#include "ReportTablesTestSupport.h"
#include "Reporttablebuilders.h"

namespace {

// The twelve count lines of a table: the month number, then the cells.
std::string CountLines(const std::string& cells, int busyMonth = 0, const std::string& busy = "") {
  // Cells come with their leading separator. The default busyMonth 0 matches no month, so all
  // twelve lines are then alike.
  std::string lines;
  for (int month = 1; month <= 12; ++month)
    lines += std::to_string(month) + (month == busyMonth ? busy : cells) + "\r\n";
  return lines;
}

// Starts with the separator because the title fills the first column's heading.
const char* const kTotalsHeader =
    ";Anzahl_Fahrzeuge;Bestanden_oder_nach_Reparatur_bestanden;Nicht_bestanden\r\n";

TEST(CSVExporterTest, TotalsTableOfTheGuild) {
  VehicleList list;
  list.push_back(MakeVehicle({.month = 3, .passed = 1}));
  list.push_back(MakeVehicle({.month = 3, .passed = 0}));
  list.push_back(MakeVehicle({.month = 12, .passed = 2}));
  AUReportTable table(12, true);
  // Relies on the totals being the last category. Results 1 and 2 both count as passed and 0 as
  // not passed, so March gives 2;1;1 and December 1;1;0.
  V33Categories().back().fill(&table, list);

  std::string expected = std::string("DE-0815 {VUMO-5.8.38}") + kTotalsHeader;
  for (int month = 1; month <= 12; ++month)
    expected += std::to_string(month) + (month == 3 ? ";2;1;1" : month == 12 ? ";1;1;0" : ";0;0;0") + "\r\n";
  expected += "Summe;3;2;1\n";
  EXPECT_EQ(CSVExporter().WriteCSV(&table, "DE-0815 {VUMO-5.8.38}"), expected);
}

TEST(CSVExporterTest, ACategoryThatTookNothingSumsToZero) {
  VehicleList list;
  AUReportTable table(12, true);
  // Filling from an empty list still adds the columns, with 0 in each cell.
  FillReportTable<TotalTable>(&table, list);
  EXPECT_EQ(CSVExporter().WriteCSV(&table, "T"),
            "T" + std::string(kTotalsHeader) + CountLines(";0;0;0") + "Summe;0;0;0\n");
}

TEST(CSVExporterTest, TitleOnlyForAMonthOnlyTable) {
  AUReportTable table(12, true);
  EXPECT_EQ(CSVExporter().WriteCSV(&table, "T"), "T\r\n" + CountLines("") + "Summe\n");
}

TEST(CSVExporterTest, EmptyTitleAndATitleHoldingAMonthName) {
  AUReportTable table(12, true);
  table.AddColumn("X", false);
  EXPECT_EQ(CSVExporter().WriteCSV(&table, ""), ";X\r\n" + CountLines(";0") + "Summe;0\n");
  // Month names are replaced in the title too, so "Mai-Werkstatt" comes out as "5-Werkstatt".
  EXPECT_EQ(CSVExporter().WriteCSV(&table, "Mai-Werkstatt"),
            "5-Werkstatt;X\r\n" + CountLines(";0") + "Summe;0\n");
}

TEST(CSVExporterTest, CellsAreReadUpToTheirDigitsAndTheTextIsWindows1252) {
  AUReportTable table(12, true);
  table.AddColumn("Größe", false);
  // Rows count from 0, so this is January. The sum reads 7, 12 and 3, which makes 22, while the
  // cells are written as they were set.
  table.SetCell(0, "Größe", "007");
  table.SetCell(1, "Größe", " 12");
  table.SetCell(2, "Größe", "3x");
  const QVStringA before = table.ToCSV(";", "\r\n");

  std::string expected =
      "Pr\xFC"
      "fstelle;Gr\xF6\xDF"
      "e\r\n1;007\r\n2; 12\r\n3;3x\r\n";
  for (int month = 4; month <= 12; ++month) expected += std::to_string(month) + ";0\r\n";
  expected += "Summe;22\n";
  EXPECT_EQ(CSVExporter().WriteCSV(&table, "Prüfstelle"), expected);
  EXPECT_EQ(table.ToCSV(";", "\r\n"), before);
}

TEST(CSVExporterTest, ASumOverACellWithoutDigitsThrowsAndChangesNothing) {
  // The last value has digits but is 2^32, one more than 32 unsigned bits can hold; it ends in the
  // same exception as text without a leading number.
  for (const char* bad : {"", "x1", "4294967296"}) {
    SCOPED_TRACE(bad);
    AUReportTable table(12, true);
    table.AddColumn("X", false);
    table.SetCell(4, "X", bad);
    const QVStringA before = table.ToCSV(";", "\r\n");
    try {
      CSVExporter().WriteCSV(&table, "T");
      ADD_FAILURE() << "no exception";
    } catch (const qvt::QVEConvertError& e) {
      EXPECT_STREQ(e.what(), "invalid argument in string");
    }
    EXPECT_EQ(table.ToCSV(";", "\r\n"), before);
  }
}

TEST(CSVExporterTest, ANegativeCellWrapsTheSum) {
  AUReportTable table(12, true);
  table.AddColumn("X", false);
  // The sum is unsigned with 32 bits, so -1 becomes 2^32 - 1 = 4294967295, while the cell itself
  // still prints -1.
  table.SetCell(0, "X", "-1");
  EXPECT_EQ(CSVExporter().WriteCSV(&table, "T"),
            "T;X\r\n" + CountLines(";0", 1, ";-1") + "Summe;4294967295\n");
}

}  // namespace
