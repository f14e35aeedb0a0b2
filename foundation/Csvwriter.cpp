/*
 * Keeps a table rectangular as cells arrive, then joins it row by row into Windows-1252 text.
 * GetCSV indexes without a check, relying on SetValue to hold every column at rowCount_ cells.
 */
#include "Csvwriter.h"

#include "Encoding.h"

TCSVWriter::~TCSVWriter() {
  rowCount_ = 0;
  columnCount_ = 0;
  columns_.clear();
}

bool TCSVWriter::SetValue(const std::string& value, int column, int row) {
  if (column < 1 || row < 1) return false;
  if (column > columnCount_) {
    columnCount_ = column;
    columns_.resize(static_cast<size_t>(columnCount_));
    // Brings new columns to the current height; for column 3, row 2 of an empty table that is
    // zero, and the row step makes it two.
    for (auto& cells : columns_) cells.resize(static_cast<size_t>(rowCount_));
  }
  if (row > rowCount_) {
    rowCount_ = row;
    for (auto& cells : columns_) cells.resize(static_cast<size_t>(rowCount_));
  }
  columns_[static_cast<size_t>(column - 1)][static_cast<size_t>(row - 1)] = value;
  return true;
}

std::string TCSVWriter::GetCSV(const std::string& separator) const {
  std::vector<std::string> lines;
  for (int row = 0; row < rowCount_; ++row) {
    std::string line;
    for (const auto& cells : columns_) line += cells[static_cast<size_t>(row)] + separator;
    // A blank row is dropped only when the separator is empty too.
    if (!line.empty()) lines.push_back(std::move(line));
  }
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return Utf8ToCp1252(text);
}
