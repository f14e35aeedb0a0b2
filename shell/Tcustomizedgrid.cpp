/*
 * Fills and paints string grids with rows coloured by status, marks the sorted column and fits
 * column widths to the room available. FillGrid stores the row's colour in the object slot of its
 * cells and DrawCell reads it back, so both must keep to that convention. TFittedColumns remembers
 * the width each column wants; Fit shares the room out again through ShareColumnWidths when a
 * wider text or a changed client width turns up.
 */
#include "Tcustomizedgrid.h"

#include "AppPaths.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <utility>

namespace {

// A picture from the program folder, its bottom-left pixel's colour made
// transparent; a small drawn arrow when the file is missing or unreadable.
QImage LoadArrow(const std::string& path, bool up) {
  QImage image;
  if (image.load(QString::fromStdString(path))) {
    // This format gives each pixel one QRgb, which the scan line cast below relies on, and an
    // alpha channel for the transparent pixels.
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x)
        if (line[x] == transparent) line[x] = qRgba(0, 0, 0, 0);
    }
    return image;
  }
  QImage drawn(9, 5, QImage::Format_ARGB32);
  drawn.fill(Qt::transparent);
  const QRgb colour = ColorToQColor(clGray).rgba();
  for (int y = 0; y < 5; ++y) {
    // For the up arrow, row 0 paints just x = 4 and row 4 paints x = 0 to 8; the down arrow is the
    // mirror image.
    const int half = up ? y : 4 - y;  // the tip is one pixel wide
    for (int x = 4 - half; x <= 4 + half; ++x) drawn.setPixel(x, y, colour);
  }
  return drawn;
}

}  // namespace

// TColor holds red in the lowest byte, so 0xAAAAFF is a light red and 0xAAFFFF a light yellow. An
// empty or unlisted status gives white.
TColor TCustomizedGrid::RowColor(const std::string& deleted) {
  if (deleted == "1") return 0xAAAAFF;
  if (deleted == "2") return 0xAAFFFF;
  if (deleted == "3") return 0xDBDFE3;
  if (deleted == "4") return 0xFFE8E3;
  return 0xFFFFFF;
}

TColor TCustomizedGrid::CellColor(TStringGrid* grid, int col, int row) {
  // 0 means that no colour was stored; RowColor never returns 0, so the two cannot be confused.
  const intptr_t object = grid->Objects(col, row);
  return object == 0 ? grid->Color() : static_cast<TColor>(object);
}

bool TCustomizedGrid::FillGrid(const std::vector<std::string>& captions, const std::vector<TGridRow>& rows,
                               TStringGrid* grid) {
  grid->BeginUpdate();
  // Ending the update in a destructor balances BeginUpdate on the early return and on an exception
  // too.
  struct TEnd {
    TStringGrid* grid;
    ~TEnd() { grid->EndUpdate(); }
  } end{grid};

  for (size_t k = 0; k < captions.size(); ++k) grid->SetCells(int(k), 0, captions[k]);

  // An empty list leaves the header and one cleared row, and false tells the caller that this row
  // is not data. The row count is set first so that a row exists beyond the fixed one.
  if (rows.empty()) {
    grid->ClearRow(1);
    grid->SetRowCount(2);
    grid->SetFixedRows(1);
    return false;
  }

  grid->SetRowCount(int(rows.size()) + 1);
  for (size_t i = 0; i < rows.size(); ++i) {
    const TGridRow& row = rows[i];
    const int gridRow = int(i) + 1;
    const TColor colour = RowColor(row.status);
    for (size_t k = 0; k < captions.size(); ++k) {
      // A row with fewer cells than captions is padded with blanks, so no text of an earlier
      // filling remains; surplus cells are ignored.
      grid->SetCells(int(k), gridRow, k < row.cells.size() ? row.cells[k] : std::string());
      grid->SetObjects(int(k), gridRow, colour);
    }
  }
  return true;
}

void TCustomizedGrid::DrawCell(int ACol, int ARow, const TRect& Rect, TGridDrawState State,
                               TStringGrid* grid) {
  TCanvas* canvas = grid->Canvas();
  // A selected cell that has the focus is highlighted only with goDrawFocusSelected; otherwise it
  // keeps its row colour and gets just the focus rectangle.
  const bool highlighted =
      State.Contains(gdSelected) &&
      (grid->TStringGrid::Options().Contains(goDrawFocusSelected) || !State.Contains(gdFocused));
  if (State.Contains(gdFixed)) {
    canvas->Brush.Color = grid->FixedColor();
    canvas->Font.Color = clBtnText;
    canvas->FillRect(Rect);
    canvas->Frame3D(Rect, clBtnHighlight, clBtnShadow);
  } else if (highlighted) {
    canvas->Brush.Color = clHighlight;
    canvas->Font.Color = clHighlightText;
    canvas->FillRect(Rect);
  } else {
    canvas->Brush.Color = CellColor(grid, ACol, ARow);
    canvas->Font.Color = grid->FontColor();
    canvas->FillRect(Rect);
  }
  if (State.Contains(gdFocused)) canvas->DrawFocusRect(Rect);
  // CutText counts on this left inset of 2 pixels. DT_NOPREFIX makes an ampersand appear as typed.
  const TRect textRect{Rect.Left + 2, Rect.Top + 1, Rect.Right, Rect.Bottom};
  canvas->DrawText(grid->Cells(ACol, ARow), textRect, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
}

// Both comparisons are strict, so edges and grid lines belong to no column. Unscrolled widths of
// 50 and 30 give column 0 for X from 1 to 49, -1 for 50 and 51, and column 1 for 52 to 80.
int TCustomizedGrid::ColumnAtX(int X, TStringGrid* grid) {
  // Counted from the first column, wherever the columns are scrolled to.
  int left = -grid->HorzScrollOffset();
  for (int c = 0; c < grid->ColCount(); ++c) {
    const int width = grid->ColWidths(c);
    if (left < X && X < left + width) return c;
    // The 1 is the grid line; a hidden column's width of -1 cancels it, so it takes no room.
    left += width + 1;
  }
  return -1;
}

TPoint TCustomizedGrid::SortArrowPosition(int column, TStringGrid* grid) {
  int x = -grid->HorzScrollOffset();
  for (int c = 0; c <= column && c < grid->ColCount(); ++c) x += grid->ColWidths(c) + 1;
  // x is now just past the column's grid line. Unscrolled widths of 50 and 30 put column 1's arrow
  // at 51 + 31 - 13 = 69.
  return {x - 13, 7};
}

bool TCustomizedGrid::DrawSortArrow(int column, int direction, TStringGrid* grid, qvt::QVStringA folder) {
  const std::string dir(folder.CStr());
  // Each picture is loaded once, so folder matters only until both are there.
  if (!SortArrows[0])
    SortArrows[0] = std::make_unique<QImage>(LoadArrow(JoinPath(dir, "\\Icons\\sort_arrow_up.bmp"), true));
  if (!SortArrows[1])
    SortArrows[1] = std::make_unique<QImage>(LoadArrow(JoinPath(dir, "\\Icons\\sort_arrow_down.bmp"), false));
  if (direction != 0 && direction != 1) return true;
  TCanvas* canvas = grid->Canvas();
  if (!canvas->Painting()) {
    // Drawn when the header paints next.
    grid->InvalidateRow(0);
    return true;
  }
  const TPoint at = SortArrowPosition(column, grid);
  canvas->Draw(at.X, at.Y, *SortArrows[size_t(direction)]);
  return true;
}

// fullWidth is the last column's width without a scroll bar. With 200 and a bar of 16, the column
// goes to 184 when the bar appears and back to 200 when it goes; repeated calls in either state
// change nothing.
void TCustomizedGrid::FitLastColumn(TStringGrid* grid, int fullWidth) {
  int barWidth = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid->verticalScrollBar());
  if (barWidth == 0) barWidth = 16;
  const int last = grid->ColCount() - 1;
  const int width = grid->ColWidths(last);
  const bool barVisible = grid->VertScrollBarVisible();
  if (barVisible && width == fullWidth)
    grid->SetColWidths(last, fullWidth - barWidth);
  else if (!barVisible && width < fullWidth)
    grid->SetColWidths(last, width + barWidth);
}

// Caps the wide columns at a common level and leaves narrower ones as wanted; negative widths mark
// hidden columns and come back as -1. Wanted 100, 40 and 60 with no floors and room 160 gives
// level 60, since 60 + 40 + 60 fits and level 61 needs 161.
std::vector<int> ShareColumnWidths(const std::vector<int>& wanted, const std::vector<int>& floors, int room) {
  auto at = [&](int level, int& sum) {
    std::vector<int> widths(wanted.size(), -1);
    sum = 0;
    for (size_t c = 0; c < wanted.size(); ++c) {
      if (wanted[c] < 0) continue;
      const int floor = c < floors.size() ? floors[c] : 0;
      widths[c] = std::min(wanted[c], std::max(level, floor));
      sum += widths[c];
    }
    return widths;
  };
  int sum = 0;
  const int widest = wanted.empty() ? 0 : *std::max_element(wanted.begin(), wanted.end());
  std::vector<int> widths = at(widest, sum);
  if (sum <= room) return widths;
  // The highest common width that fits; the floors when none does.
  int low = 0;
  int high = widest;
  while (low < high) {
    // Rounding up keeps the search moving: with low 4 and high 5, rounding down would test 4 again
    // and again once it fits.
    const int level = (low + high + 1) / 2;
    at(level, sum);
    if (sum <= room)
      low = level;
    else
      high = level - 1;
  }
  return at(low, sum);
}

void TFittedColumns::Reset(TStringGrid* grid, std::vector<int> widths) {
  wanted_ = std::move(widths);
  // Columns without a given width get -1 and count as hidden; surplus widths are dropped.
  wanted_.resize(size_t(grid->ColCount()), -1);
  for (size_t c = 0; c < wanted_.size(); ++c) {
    if (wanted_[c] < 0) continue;
    // A column too narrow to be drawn would never be fitted.
    wanted_[c] = std::max(wanted_[c], grid->Canvas()->TextWidth(grid->Cells(int(c), 0)) + 10);
  }
  Share(grid);
}

void TFittedColumns::Fit(TStringGrid* grid, int column, const std::string& text) {
  if (column < 0 || size_t(column) >= wanted_.size() || wanted_[size_t(column)] < 0) return;
  const int width = grid->Canvas()->TextWidth(text) + 10;
  const bool wider = width > wanted_[size_t(column)];
  // Wanted widths only grow here; a shorter text does not shrink the column until Reset sets new
  // ones.
  if (wider) wanted_[size_t(column)] = width;
  // The scroll bar came or went since the last share.
  if (wider || grid->ClientWidth() != room_) Share(grid);
}

std::string TFittedColumns::CutText(TStringGrid* grid, int col, int row) {
  const std::string& text = grid->Cells(col, row);
  // In a column 50 pixels wide, a text of 48 just fits and returns empty, while one of 49 is
  // returned whole.
  const int width = grid->ColWidths(col);
  // Cells draw their text 2 pixels in from the left.
  if (width < 0 || grid->Canvas()->TextWidth(text) + 2 <= width) return {};
  return text;
}

void TFittedColumns::Share(TStringGrid* grid) {
  // Remembered so that Fit can tell when the client width has changed.
  room_ = grid->ClientWidth();
  std::vector<int> floors(wanted_.size(), 0);
  int lines = 0;
  for (size_t c = 0; c < wanted_.size(); ++c) {
    if (wanted_[c] < 0) continue;
    floors[c] = grid->Canvas()->TextWidth(grid->Cells(int(c), 0)) + CaptionPadding;
    ++lines;  // each shown column has one pixel of grid line
  }
  const std::vector<int> widths = ShareColumnWidths(wanted_, floors, room_ - lines);
  // Widths that already match are not set again, so a share without changes leaves the grid
  // untouched.
  for (size_t c = 0; c < widths.size(); ++c)
    if (grid->ColWidths(int(c)) != widths[c]) grid->SetColWidths(int(c), widths[c]);
}
