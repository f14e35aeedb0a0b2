#pragma once
// A table of text cells addressed by 1-based column and row, given as one CSV
// text: every cell followed by the separator, lines ended by CR LF. Cells are
// written as they are, without quoting.
#include <string>
#include <vector>

// Columns of cells, one cell per row; UTF-8 text.
using TCsvDaten = std::vector<std::vector<std::string>>;

class TCSVWriter {
 public:
  TCSVWriter() = default;
  ~TCSVWriter();

  // False, changing nothing, for a column or row below 1; the table grows to
  // hold the cell, new cells empty.
  bool SetValue(const std::string& value, int column, int row);

  // The table in Windows-1252 bytes; lines that come out empty are left out.
  std::string GetCSV(const std::string& separator) const;

  int ColumnCount() const { return columnCount_; }
  int RowCount() const { return rowCount_; }

 private:
  TCsvDaten columns_;
  int rowCount_ = 0;
  int columnCount_ = 0;
};
