/*
 * Fills a TCSVWriter cell by cell and compares the exact bytes of GetCSV with a literal. Columns
 * and rows count from 1, and the table grows to the farthest cell set. In the expected texts a
 * separator follows each cell, the last one too, and CRLF ends each row.
 */
#include "Csvwriter.h"

#include <gtest/gtest.h>

#include <memory>

#include "Qvptr.h"

namespace {

struct Cell {
  std::string value;
  int column, row;
};

// A refused cell is reported here, but the text is still built and compared.
std::string Csv(const std::vector<Cell>& cells, const std::string& separator) {
  TCSVWriter writer;
  for (const auto& c : cells) EXPECT_TRUE(writer.SetValue(c.value, c.column, c.row));
  return writer.GetCSV(separator);
}

}  // namespace

TEST(TCSVWriter, OutputByteForByte) {
  struct Case {
    const char* name;
    std::vector<Cell> cells;
    std::string separator;
    std::string expected;
  };
  // "x" at column 2, row 3 makes the table 2 wide and 3 high: two rows ";;", then ";x;". UTF-8
  // input comes out as single bytes, the euro sign as 0x80. The literal for "Größe" is split
  // because the "e" after \xDF would be read as a third hex digit.
  const Case cases[] = {
      {"grows to the cell", {{"x", 2, 3}}, ";", ";;\r\n;;\r\n;x;\r\n"},
      {"gap between columns", {{"a", 1, 1}, {"c", 3, 1}}, ";", "a;;c;\r\n"},
      {"umlaut is one byte",
       {{"März", 1, 1}, {"Größe", 2, 1}},
       ";",
       "M\xE4rz;Gr\xF6\xDF"
       "e;\r\n"},
      {"euro sign", {{"5 €", 1, 1}}, ";", "5 \x80;\r\n"},
      {"not in the code page", {{"Ω", 1, 1}}, ";", "?;\r\n"},
      {"set again replaces", {{"alt", 1, 1}, {"neu", 1, 1}}, ";", "neu;\r\n"},
      {"separator in a cell", {{"a;b", 1, 1}, {"c", 2, 1}}, ";", "a;b;c;\r\n"},
      {"line break in a cell", {{"a\r\nb", 1, 1}}, ";", "a\r\nb;\r\n"},
      {"quote in a cell", {{"\"q\"", 1, 1}}, ";", "\"q\";\r\n"},
      {"empty separator skips empty lines", {{"a", 1, 1}, {"b", 1, 3}}, "", "a\r\nb\r\n"},
      {"longer separator", {{"a", 1, 1}, {"b", 2, 1}}, "\t|", "a\t|b\t|\r\n"},
      {"empty table", {}, ";", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Csv(c.cells, c.separator), c.expected) << c.name;
}

TEST(TCSVWriter, RefusesPositionsBelowOne) {
  TCSVWriter writer;
  ASSERT_TRUE(writer.SetValue("a", 1, 1));
  EXPECT_FALSE(writer.SetValue("x", 0, 1));
  EXPECT_FALSE(writer.SetValue("x", 1, 0));
  EXPECT_FALSE(writer.SetValue("x", -1, 5));
  // A refused position must not grow the table either: (-1, 5) would otherwise leave five rows.
  EXPECT_EQ(writer.ColumnCount(), 1);
  EXPECT_EQ(writer.RowCount(), 1);
  EXPECT_EQ(writer.GetCSV(";"), "a;\r\n");
}

TEST(TCSVWriter, NeverShrinks) {
  TCSVWriter writer;
  writer.SetValue("x", 3, 2);
  writer.SetValue("y", 1, 1);
  EXPECT_EQ(writer.ColumnCount(), 3);
  EXPECT_EQ(writer.RowCount(), 2);
  EXPECT_EQ(writer.GetCSV(";"), "y;;;\r\n;;x;\r\n");
}

TEST(TCSVWriter, HeldByAnOwningPointer) {
  qvt::QVUniquePtr<TCSVWriter> writer(new TCSVWriter);
  writer->SetValue("2019", 1, 1);
  EXPECT_EQ(writer->GetCSV(";"), "2019;\r\n");
}
