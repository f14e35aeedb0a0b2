#pragma once
// The companion of every list grid: fills a string grid from a list's rows
// (header captions in row 0, the record ID in column 0, every data cell's
// background colour by the row's status in its object slot), paints cells for a grid that draws itself, finds
// the column under a mouse position, draws the sort arrow and fits the last column to the vertical scroll
// bar. It keeps no reference to a grid.
#include "Qvstring.h"
#include "StringGrid.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A row for the grid: its cells in the grid's column order and the status
// its cells are coloured by (RowColor).
struct TGridRow {
  std::vector<std::string> cells;
  std::string status;
};

// A grid column of a list of typed rows: its caption and its cell of a row.
template <class Row>
struct TGridColumn {
  const char* caption;
  std::string (*cell)(const Row&);
};

// The grid helpers below take a TGridColumn or a paged list's
// TListGridColumn: both have a caption and a cell of a row.
template <class Column>
std::vector<std::string> GridCaptions(const std::vector<Column>& columns) {
  std::vector<std::string> captions;
  for (const Column& column : columns) captions.push_back(column.caption);
  return captions;
}

template <class Row, class Column>
TGridRow GridRowOf(const Row& row, const std::vector<Column>& columns, std::string status = {}) {
  TGridRow cells{{}, std::move(status)};
  for (const Column& column : columns) cells.cells.push_back(column.cell(row));
  return cells;
}

template <class Row, class Column>
std::vector<TGridRow> GridRowsOf(const std::vector<Row>& rows, const std::vector<Column>& columns) {
  std::vector<TGridRow> cells;
  for (const Row& row : rows) cells.push_back(GridRowOf(row, columns));
  return cells;
}

// A grid of a paged list's columns (TListGridColumn), each at its starting
// width.
template <class Column>
void SetGridColumns(TStringGrid* grid, const std::vector<Column>& columns) {
  grid->SetColCount(int(columns.size()));
  for (size_t k = 0; k < columns.size(); ++k) grid->SetColWidths(int(k), columns[k].width);
}

class TCustomizedGrid {
 public:
  TCustomizedGrid() = default;
  ~TCustomizedGrid() = default;
  TCustomizedGrid(const TCustomizedGrid&) = delete;
  TCustomizedGrid& operator=(const TCustomizedGrid&) = delete;

  // Grid column k has captions[k] and each row's k-th cell. False (one
  // cleared row under the header) when rows is empty.
  bool FillGrid(const std::vector<std::string>& captions, const std::vector<TGridRow>& rows,
                TStringGrid* grid);
  // Paints one cell completely, from the grid's cell-painting handler.
  void DrawCell(int ACol, int ARow, const TRect& Rect, TGridDrawState State, TStringGrid* grid);
  // The column whose interior holds X (client coordinates), or -1.
  int ColumnAtX(int X, TStringGrid* grid);
  // direction 0 up, 1 down, anything else nothing; folder is the program
  // folder, whose "\Icons\" holds the arrow pictures. Always true.
  bool DrawSortArrow(int column, int direction, TStringGrid* grid, qvt::QVStringA folder);
  // fullWidth: the last column's width while no vertical scroll bar shows.
  void FitLastColumn(TStringGrid* grid, int fullWidth);

  // The background colour FillGrid chooses for a row's status.
  static TColor RowColor(const std::string& deleted);
  // The colour stored in a cell's object slot; the grid's colour for a cell
  // that holds none (the cleared row of an empty list).
  static TColor CellColor(TStringGrid* grid, int col, int row);
  // Top-left corner of the sort arrow of column.
  static TPoint SortArrowPosition(int column, TStringGrid* grid);

  // 0 the up arrow, 1 the down arrow; loaded by the first DrawSortArrow.
  std::array<std::unique_ptr<QImage>, 2> SortArrows;
};

// The widths of columns that want wanted[c] pixels (-1 hidden) when room
// pixels are left for them: as wanted while they fit, else the widest cut
// down to one common width, none below floors[c] (nor above what it wants).
std::vector<int> ShareColumnWidths(const std::vector<int>& wanted, const std::vector<int>& floors, int room);

// Column widths that follow the texts drawn in a grid whose columns must all
// stay in view: a column wants its widest text so far plus 10 pixels (and at
// least its starting width), and the columns share the client width by
// ShareColumnWidths, none narrower than its caption plus CaptionPadding. A
// text cut this way is the cell's hint (CutText).
class TFittedColumns {
 public:
  explicit TFittedColumns(int captionPadding = 4) : CaptionPadding(captionPadding) {}

  // Starts again from widths (-1 hidden), the captions in row 0 whole.
  void Reset(TStringGrid* grid, std::vector<int> widths);
  // A text drawn in column: the column wants room for it.
  void Fit(TStringGrid* grid, int column, const std::string& text);
  // The cell's text when its column cannot show it whole, else "".
  static std::string CutText(TStringGrid* grid, int col, int row);

  int CaptionPadding;

 private:
  void Share(TStringGrid* grid);
  std::vector<int> wanted_;
  int room_ = -1;
};
