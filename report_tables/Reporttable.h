#pragma once
// The tables the AU statistics are counted into: named columns, rows of text
// cells, counts as decimal texts. A report proxy defines the columns and
// counts each vehicle it takes; the table kind decides when the columns are
// defined, how a new column is filled and into which row a count lands.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Qvptr.h"
#include "Qvstring.h"

class AbstractVehicleReportProxy;
class Vehicle;

using qvt::QVSharedPtr;
using qvt::QVStringA;

// A row's cells by column index: only the cells written or read so far. A
// count is held as a number until its text is asked for, so counting does
// not write and parse a text each time.
class TableRow {
 public:
  // The cells the row holds.
  std::size_t size() const { return held_; }
  // The cell's text, null when the row holds none of the column.
  const QVStringA* Find(std::uint32_t column) const;
  // The cell, created empty when missing; true when it was created.
  std::pair<QVStringA*, bool> Emplace(std::uint32_t column);
  // Raises the number the cell's text reads as (0 for none) by one, as the
  // 32-bit text of the sum; creates the cell when missing.
  void Increment(std::uint32_t column);
  // Holds no cell again, keeping the room it had.
  void Clear();

 private:
  enum class TState : std::uint8_t { None, Text, Count };
  struct TCell {
    QVStringA text;
    std::uint32_t count = 0;
    TState state = TState::None;
  };
  // The text of a held count is written when it is read.
  static void WriteCount(TCell& cell);

  mutable std::vector<TCell> cells_;
  std::size_t held_ = 0;
};

// The cell store. A column's index is its place in columns; columns are only
// appended.
struct TableContents {
  std::vector<QVStringA> columns;
  std::vector<TableRow> rows;
};

class AbstractReportTable : protected TableContents {
 public:
  AbstractReportTable() = default;
  AbstractReportTable(const AbstractReportTable&) = delete;
  AbstractReportTable& operator=(const AbstractReportTable&) = delete;
  virtual ~AbstractReportTable() = default;

  // Called once before the proxy sees the first vehicle.
  virtual void BeginProxy(AbstractVehicleReportProxy* proxy) = 0;
  // Called once after the last vehicle.
  virtual void EndProxy(AbstractVehicleReportProxy* proxy) = 0;
  virtual void AddColumn(const QVStringA& name, bool overwrite) = 0;
  virtual bool Count(const QVStringA& column, const QVSharedPtr<Vehicle>& vehicle) = 0;
  // The vehicle about to be offered to the proxy.
  virtual void BeforeVehicle(const QVSharedPtr<Vehicle>& vehicle) = 0;
  // The proxy did not take the vehicle of the last BeforeVehicle.
  virtual void VehicleRejected() = 0;

  const TableContents& GetContents() const { return *this; }
  bool FindColumn(const QVStringA& name, std::uint32_t& index) const;
  // True when the column was appended; writes no cell.
  bool AddColumnIfMissing(const QVStringA& name);
  // The column's index, appended first when it is missing; writes no cell.
  std::uint32_t ColumnIndex(const QVStringA& name);
  std::uint32_t RowCount() const { return static_cast<std::uint32_t>(rows.size()); }
  void AddRow();

  // The cell, created empty when the row has none yet; outside the table
  // EmptyCell().
  QVStringA& Cell(std::uint32_t row, std::uint32_t column);
  QVStringA& CellByName(std::uint32_t row, const QVStringA& name);
  // An empty text of no table; what is written to it is gone at the next call.
  QVStringA& EmptyCell();
  // Reads without creating a cell: the text, or the empty text.
  const QVStringA& CellText(std::uint32_t row, std::uint32_t column) const;

  // Adds the column and the rows the cell needs, then stores the text.
  void SetCell(std::uint32_t row, const QVStringA& name, const QVStringA& text);
  // At least count rows; with the flag the month names in the column "Month".
  void InitRows(std::uint32_t count, bool withMonthColumn);
  void WriteMonthNames(const QVStringA& name);
  // Adds the column (through AddColumn) and raises the number in the row
  // (1-based) by one; false, counting nothing, for a row outside the table.
  bool IncrementCell(const QVStringA& name, std::int32_t rowNumber);

  // Header of the column names, then one line per row; each cell followed by
  // the separator, the text right-trimmed of blanks and separator characters
  // before each line end. Nothing is quoted.
  QVStringA ToCSV(const QVStringA& separator, const QVStringA& lineEnd) const;

 protected:
  // Adds the column and puts fill into every row without a cell of it
  // (into every row with overwrite).
  void FillColumn(const QVStringA& name, bool overwrite, const char* fill);
  // The same for a column the table has.
  void FillColumnAt(std::uint32_t column, bool overwrite, const char* fill);
  // Removes the last row, if any.
  void DropLastRow();

 private:
  QVStringA emptyCell_;
  // Where FindColumn last found a column.
  mutable std::uint32_t lastFound_ = 0;
  // Looked up by the name's characters, without a copy of them.
  struct TNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
  };
  // Every column's index by its name.
  std::unordered_map<std::string, std::uint32_t, TNameHash, std::equal_to<>> columnIndex_;
  // The storage of the last row dropped, for the next row: an evidence list
  // drops most of the rows it adds.
  TableRow spareRow_;
  // Per column: the rows before this one hold a cell of it, so a fill
  // without overwrite starts there instead of walking every row again.
  std::vector<std::uint32_t> filledRows_;
};

// Month rows, the columns defined before the first vehicle, counts in the
// vehicle's month row.
class AUReportTable : public AbstractReportTable {
 public:
  AUReportTable(std::uint32_t rowCount, bool withMonthColumn);

  void BeginProxy(AbstractVehicleReportProxy* proxy) override;
  void EndProxy(AbstractVehicleReportProxy* proxy) override;
  // Fills "0" into every row without a cell of the column (every row with
  // overwrite), so counts already made survive a second definition.
  void AddColumn(const QVStringA& name, bool overwrite) override;
  bool Count(const QVStringA& column, const QVSharedPtr<Vehicle>& vehicle) override;
  void BeforeVehicle(const QVSharedPtr<Vehicle>& vehicle) override;
  void VehicleRejected() override;

 private:
  // "plateAssigned", "LicencePlate", "VINid" where the first vehicle put them.
  std::array<std::uint32_t, 3> fixedColumns_{};
  bool fixedColumnsMade_ = false;
};

// One row of the year's totals, no month column.
class YearlyStatisticsTable : public AUReportTable {
 public:
  YearlyStatisticsTable();
  bool Count(const QVStringA& column, const QVSharedPtr<Vehicle>& vehicle) override;
};

// The evidence list of one month and category: a row per vehicle the proxy
// takes (plate, end of the VIN, a mark for an assigned badge) with "X" in
// every column counted for it. The columns are defined after the vehicles,
// so a month without vehicles has only the proxy's columns.
class TestRecordTable final : public AbstractReportTable {
 public:
  TestRecordTable() = default;

  void BeginProxy(AbstractVehicleReportProxy* proxy) override;
  void EndProxy(AbstractVehicleReportProxy* proxy) override;
  // Empty cells in every row without one (every row with overwrite).
  void AddColumn(const QVStringA& name, bool overwrite) override;
  // "X" in the last row; true, also without a vehicle or a row.
  bool Count(const QVStringA& column, const QVSharedPtr<Vehicle>& vehicle) override;
  void BeforeVehicle(const QVSharedPtr<Vehicle>& vehicle) override;
  void VehicleRejected() override;

 private:
  // "plateAssigned", "LicencePlate", "VINid" where the first vehicle put them.
  std::array<std::uint32_t, 3> fixedColumns_{};
  bool fixedColumnsMade_ = false;
};
