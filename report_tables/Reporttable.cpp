/*
 * Keeps tables of named columns and text cells and counts vehicles into them. A table is driven by
 * BeginProxy, then BeforeVehicle for each vehicle, with VehicleRejected after a refusal, and
 * EndProxy at the end. Count ends in a cell, which in the counting tables stays a number until its
 * text is read. Name lookups share lastFound_ and columnIndex_, and fills share filledRows_, so
 * columns and rows must change through the methods here or those records go stale. Month tables
 * fill new columns with "0", the evidence list with empty texts.
 */
#include "Reporttable.h"

#include <algorithm>

#include "MonthNames.h"
#include "Qvformat.h"
#include "Vehiclefilterproxys.h"
#include "Vehiclereportproxy.h"

namespace {

const QVStringA& NoText() { return QVStringA::Empty(); }

constexpr std::size_t VinEndLength = 7;

// The last count characters of a UTF-8 text; empty when it has fewer.
QVStringA LastCharacters(const QVStringA& text, std::size_t count) {
  // Walks back from the end, one character per round; "AB123456789" with count 7 gives "3456789".
  const std::string_view bytes(text.CStr(), text.Length());
  std::size_t start = bytes.size();
  for (std::size_t found = 0; found < count; ++found) {
    if (start == 0) return QVStringA();
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the step goes on to its first
    // byte: with count 1 the bytes 41 C3 A9 give C3 A9, not half a character.
    do --start;
    while (start > 0 && (static_cast<unsigned char>(bytes[start]) & 0xC0) == 0x80);
  }
  return QVStringA(bytes.data() + start, bytes.size() - start);
}

}  // namespace

const QVStringA* TableRow::Find(std::uint32_t column) const {
  if (column >= cells_.size() || cells_[column].state == TState::None) return nullptr;
  WriteCount(cells_[column]);
  return &cells_[column].text;
}

// The pointer lasts until the row grows: with 4 cells, asking for column 4 makes room for 8 and
// moves the texts.
std::pair<QVStringA*, bool> TableRow::Emplace(std::uint32_t column) {
  // A table's columns come one by one: room for more than the next.
  if (column >= cells_.size()) cells_.resize(std::max<std::size_t>(column + 1, 2 * cells_.size()));
  TCell& cell = cells_[column];
  const bool created = cell.state == TState::None;
  if (created) {
    cell.state = TState::Text;
    ++held_;
  }
  // Whoever holds the text may change it.
  WriteCount(cell);
  return {&cell.text, created};
}

void TableRow::Increment(std::uint32_t column) {
  // A held count's text reads back as the count, so the count goes on; past
  // the largest 32-bit number it wraps as its text would.
  if (column < cells_.size() && cells_[column].state == TState::Count) {
    ++cells_[column].count;
    return;
  }
  // Only the first count since the text was last read parses it: "41" becomes the count 42, an
  // empty text 1. From then on the text is out of date until WriteCount renews it.
  const QVStringA& text = *Emplace(column).first;
  const char* end = nullptr;
  int error = 0;
  std::uint32_t value = qvt::StrToUL(text.CStr(), &end, 10, 0, &error);
  if (end == text.CStr() || error != 0) value = 0;
  cells_[column].count = value + 1;
  cells_[column].state = TState::Count;
}

void TableRow::Clear() {
  for (TCell& cell : cells_) {
    cell.text.Resize(0);
    // The slot stays but counts as missing. Its old number does no harm, because Increment sets
    // count before the state becomes Count again.
    cell.state = TState::None;
  }
  held_ = 0;
}

void TableRow::WriteCount(TCell& cell) {
  if (cell.state != TState::Count) return;
  // The cast shows counts above 2147483647 as negative: 2147483648 is written as "-2147483648".
  cell.text = qvt::Int64ToString(static_cast<std::int32_t>(cell.count));
  cell.state = TState::Text;
}

bool AbstractReportTable::FindColumn(const QVStringA& name, std::uint32_t& index) const {
  // A count asks for the column it just defined: that one is tried first.
  if (lastFound_ < columns.size() && columns[lastFound_] == name) {
    index = lastFound_;
    return true;
  }
  const auto it = columnIndex_.find(name.View());
  // For an unknown name index keeps the caller's value.
  if (it == columnIndex_.end()) return false;
  index = lastFound_ = it->second;
  return true;
}

bool AbstractReportTable::AddColumnIfMissing(const QVStringA& name) {
  const std::size_t before = columns.size();
  ColumnIndex(name);
  return columns.size() > before;
}

std::uint32_t AbstractReportTable::ColumnIndex(const QVStringA& name) {
  if (lastFound_ < columns.size() && columns[lastFound_] == name) return lastFound_;
  if (const auto it = columnIndex_.find(name.View()); it != columnIndex_.end())
    return lastFound_ = it->second;
  // The new index is the size before the append, so the fourth column gets 3. Map and vector must
  // grow together, since lookups rely on the map's index.
  const auto index = static_cast<std::uint32_t>(columns.size());
  columnIndex_.emplace(name.StdStr(), index);
  columns.push_back(name);
  return lastFound_ = index;
}

void AbstractReportTable::AddRow() {
  rows.push_back(std::move(spareRow_));
  // Without a fresh row here the next AddRow would depend on what the move left behind.
  spareRow_ = TableRow();
}

QVStringA& AbstractReportTable::Cell(std::uint32_t row, std::uint32_t column) {
  if (column >= columns.size() || row >= rows.size()) return EmptyCell();
  return *rows[row].Emplace(column).first;
}

QVStringA& AbstractReportTable::CellByName(std::uint32_t row, const QVStringA& name) {
  std::uint32_t column = 0;
  if (!FindColumn(name, column)) return EmptyCell();
  return Cell(row, column);
}

QVStringA& AbstractReportTable::EmptyCell() {
  emptyCell_.Clear();
  return emptyCell_;
}

const QVStringA& AbstractReportTable::CellText(std::uint32_t row, std::uint32_t column) const {
  if (row >= rows.size()) return NoText();
  const QVStringA* cell = rows[row].Find(column);
  return cell ? *cell : NoText();
}

void AbstractReportTable::SetCell(std::uint32_t row, const QVStringA& name, const QVStringA& text) {
  // The text may be a cell of the row, which grows under it.
  const QVStringA value = text;
  // Column and rows must exist before CellByName runs, which would otherwise hand out the scratch
  // text and lose the value. A column added this way puts no cell into the other rows.
  AddColumnIfMissing(name);
  while (row >= rows.size()) AddRow();
  CellByName(row, name) = value;
}

void AbstractReportTable::InitRows(std::uint32_t count, bool withMonthColumn) {
  while (rows.size() < count) AddRow();
  if (withMonthColumn) WriteMonthNames("Month");
}

void AbstractReportTable::WriteMonthNames(const QVStringA& name) {
  // SetCell adds missing rows, so a table set up with 1 row and the month column still ends with
  // 12.
  for (std::uint32_t i = 0; i < 12; ++i) SetCell(i, name, kMonthNames[i].full);
}

bool AbstractReportTable::IncrementCell(const QVStringA& name, std::int32_t rowNumber) {
  // Row numbers count from 1: in a 12-row table 3 raises rows[2], while 0 and 13 count nothing,
  // though the column is still added.
  const bool valid = rowNumber >= 1 && static_cast<std::uint32_t>(rowNumber) <= rows.size();
  AddColumn(name, false);
  if (!valid) return false;
  rows[static_cast<std::uint32_t>(rowNumber - 1)].Increment(ColumnIndex(name));
  return true;
}

void AbstractReportTable::FillColumn(const QVStringA& name, bool overwrite, const char* fill) {
  FillColumnAt(ColumnIndex(name), overwrite, fill);
}

void AbstractReportTable::FillColumnAt(std::uint32_t column, bool overwrite, const char* fill) {
  if (filledRows_.size() <= column) filledRows_.resize(column + 1, 0);
  // With 3 rows filled and 5 present, only rows 3 and 4 are visited.
  const std::uint32_t from = overwrite ? 0 : std::min(filledRows_[column], RowCount());
  for (std::uint32_t row = from; row < RowCount(); ++row) {
    auto [cell, created] = rows[row].Emplace(column);
    // A cell that was set or counted before its column's first fill keeps its value unless
    // overwrite is set.
    if (created || overwrite) *cell = fill;
  }
  filledRows_[column] = RowCount();
}

// Hands the row's storage to spareRow_ for the next AddRow and lowers the fill marks: after 5
// filled rows the mark drops to 4, so that a new row 4 is not skipped by the next fill.
void AbstractReportTable::DropLastRow() {
  if (rows.empty()) return;
  spareRow_ = std::move(rows.back());
  spareRow_.Clear();
  rows.pop_back();
  // A row added later in its place holds no cell yet.
  for (std::uint32_t& filled : filledRows_) filled = std::min(filled, RowCount());
}

QVStringA AbstractReportTable::ToCSV(const QVStringA& separator, const QVStringA& lineEnd) const {
  QVStringA text;
  auto endLine = [&] {
    text.TrimRight(separator.CStr(), separator.Length());
    text.Append(lineEnd);
  };
  for (const QVStringA& name : columns) text.Append(name).Append(separator);
  endLine();
  for (std::uint32_t row = 0; row < rows.size(); ++row) {
    // A missing cell still gets its separator, so later cells keep their column. The cells "a",
    // "", "b", "" with ";" give "a;;b", the trailing separators being trimmed.
    for (std::uint32_t column = 0; column < columns.size(); ++column)
      text.Append(CellText(row, column)).Append(separator);
    endLine();
  }
  return text;
}

AUReportTable::AUReportTable(std::uint32_t rowCount, bool withMonthColumn) {
  InitRows(rowCount, withMonthColumn);
}

void AUReportTable::BeginProxy(AbstractVehicleReportProxy* proxy) {
  if (proxy) proxy->DefineColumns();
}

void AUReportTable::EndProxy(AbstractVehicleReportProxy*) {}

void AUReportTable::AddColumn(const QVStringA& name, bool overwrite) { FillColumn(name, overwrite, "0"); }

bool AUReportTable::Count(const QVStringA& column, const QVSharedPtr<Vehicle>& vehicle) {
  if (!vehicle.Get()) return false;
  // The month serves as the 1-based row number, so a month without a row gives false.
  return IncrementCell(column, vehicle->Month);
}

void AUReportTable::BeforeVehicle(const QVSharedPtr<Vehicle>&) {}

void AUReportTable::VehicleRejected() {}

YearlyStatisticsTable::YearlyStatisticsTable() : AUReportTable(1, false) {}

bool YearlyStatisticsTable::Count(const QVStringA& column, const QVSharedPtr<Vehicle>& vehicle) {
  if (!vehicle.Get()) return false;
  // Every vehicle lands in the single row, whatever its month.
  return IncrementCell(column, 1);
}

void TestRecordTable::BeginProxy(AbstractVehicleReportProxy*) {}

void TestRecordTable::EndProxy(AbstractVehicleReportProxy* proxy) {
  if (proxy) proxy->DefineColumns();
}

void TestRecordTable::AddColumn(const QVStringA& name, bool overwrite) { FillColumn(name, overwrite, ""); }

// The table is final: its AddColumn is the fill of an empty text, which the
// operations below call by the column's index.
bool TestRecordTable::Count(const QVStringA& column, const QVSharedPtr<Vehicle>&) {
  const std::uint32_t at = ColumnIndex(column);
  // The fill reaches earlier rows too: a column first counted at the third vehicle is empty, not
  // missing, in the first two.
  FillColumnAt(at, false, "");
  if (!rows.empty()) *rows.back().Emplace(at).first = "X";
  return true;
}

void TestRecordTable::BeforeVehicle(const QVSharedPtr<Vehicle>& vehicle) {
  // The row comes first so that the fills below reach it. A null vehicle gets one as well, because
  // VehicleRejected drops a row for each refusal.
  AddRow();
  // Columns are only appended: once there, the fixed ones keep their places.
  if (!fixedColumnsMade_) {
    static const QVStringA names[] = {"plateAssigned", "LicencePlate", "VINid"};
    for (std::size_t i = 0; i < fixedColumns_.size(); ++i) fixedColumns_[i] = ColumnIndex(names[i]);
    fixedColumnsMade_ = true;
  }
  for (const std::uint32_t column : fixedColumns_) FillColumnAt(column, false, "");
  if (!vehicle.Get()) return;
  TableRow& row = rows.back();
  if (vehicle->plateAssigned != 0) *row.Emplace(fixedColumns_[0]).first = "X";
  *row.Emplace(fixedColumns_[1]).first = vehicle->LicensePlate;
  // A VIN of fewer than seven characters leaves the cell empty.
  if (!vehicle->vin.IsEmpty())
    *row.Emplace(fixedColumns_[2]).first = LastCharacters(vehicle->vin, VinEndLength);
}

void TestRecordTable::VehicleRejected() { DropLastRow(); }
