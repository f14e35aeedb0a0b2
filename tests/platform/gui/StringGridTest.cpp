/*
 * Tests a string grid's cell storage, pixel geometry, mouse and key navigation, custom drawing and
 * in-place editor. Most tests lay out a small grid with one header row, show it, attach handlers
 * and then send real input or grab the painted image. Coordinates for clicks come from CellRect,
 * so the geometry test underpins those that use the mouse. Handlers capture local variables by
 * reference and are set after the grid is shown, so earlier events are not recorded.
 */
#include "StringGrid.h"

#include "platform/gui/GridTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A grid of ColCount x RowCount with one fixed row and no fixed column, the
// way the list windows lay theirs out.
void Layout(TStringGrid& grid, int cols, int rows, int colWidth = 50, int rowHeight = 18) {
  // With one fixed row, row 0 is the header and data rows run from 1 to rows - 1.
  grid.SetColCount(cols);
  grid.SetRowCount(rows);
  grid.SetFixedCols(0);
  grid.SetFixedRows(1);
  grid.SetDefaultColWidth(colWidth);
  grid.SetDefaultRowHeight(rowHeight);
}

TEST(StringGrid, CellsAndObjectsInsideAndOutside) {
  TStringGrid grid;
  Layout(grid, 3, 4);
  grid.SetCells(2, 3, "Müller");
  grid.SetObjects(2, 3, 0xAAAAFF);
  EXPECT_EQ(grid.Cells(2, 3), "Müller");
  EXPECT_EQ(grid.Objects(2, 3), 0xAAAAFF);
  EXPECT_EQ(grid.Cells(1, 3), "");
  EXPECT_EQ(grid.Objects(1, 3), 0);

  // Column 3 and row 4 are one past the end of a 3 x 4 grid. Such writes are ignored and such
  // reads give an empty text, without an exception.
  grid.SetCells(3, 1, "outside");
  grid.SetCells(0, 4, "outside");
  EXPECT_EQ(grid.Cells(3, 1), "");
  EXPECT_EQ(grid.Cells(0, 4), "");
  EXPECT_EQ(grid.Cells(-1, -1), "");

  grid.ClearRow(3);
  EXPECT_EQ(grid.Cells(2, 3), "");
  EXPECT_EQ(grid.Objects(2, 3), 0);

  grid.SetCells(2, 2, "kept");
  grid.SetCells(2, 1, "kept too");
  // Drops row 3 alone; row 2 is now the last and keeps its text.
  grid.SetRowCount(3);
  EXPECT_EQ(grid.Cells(2, 2), "kept");
  // Column 2 is removed and added again, and must come back empty.
  grid.SetColCount(2);
  grid.SetColCount(3);
  EXPECT_EQ(grid.Cells(2, 1), "") << "cells of removed columns are gone";
}

TEST(StringGrid, GeometryHiddenColumnAndHeaderRow) {
  TStringGrid grid;
  Layout(grid, 4, 6);
  ShowGrid(grid);
  // Each column is its width plus one line pixel.
  EXPECT_EQ(grid.CellRect(0, 1).Left, 0);
  EXPECT_EQ(grid.CellRect(0, 1).Width(), 50);
  EXPECT_EQ(grid.CellRect(1, 1).Left, 51);
  EXPECT_EQ(grid.CellRect(0, 0).Top, 0);
  EXPECT_EQ(grid.CellRect(0, 0).Height(), 18);
  EXPECT_EQ(grid.CellRect(0, 1).Top, 19);
  EXPECT_EQ(grid.MouseCoord(25, 5), (TGridCoord{0, 0}));
  // Rows start at 0, 19 and 38, so y 43 lies in row 2; x 52 lies in column 1, which starts at 51.
  EXPECT_EQ(grid.MouseCoord(52, 19 + 19 + 5), (TGridCoord{1, 2}));

  // A width of -1 hides the column along with its line pixel, so column 2 moves to 51, where
  // column 1 began.
  grid.SetColWidths(1, -1);
  EXPECT_EQ(grid.ColWidths(1), -1);
  EXPECT_TRUE(grid.CellRect(1, 1).IsEmpty());
  EXPECT_EQ(grid.CellRect(2, 1).Left, 51);
  EXPECT_EQ(grid.MouseCoord(60, 30).X, 2);
  grid.SetColWidths(1, 30);
  EXPECT_EQ(grid.ColWidths(1), 30);
  // Shown again at 30, the column takes 31 pixels with its line.
  EXPECT_EQ(grid.CellRect(2, 1).Left, 51 + 31);
  // A point to the right of the last column belongs to none and gives -1.
  EXPECT_EQ(grid.MouseCoord(5000, 30).X, -1);
}

TEST(StringGrid, MouseHandlersSeeClientCoordinates) {
  TStringGrid grid;
  Layout(grid, 3, 5);
  ShowGrid(grid);
  std::vector<TPoint> presses;
  grid.OnMouseDown = [&](TMouseButton, TShiftState, int x, int y) { presses.push_back({x, y}); };
  ClickCell(grid, 1, 0);
  ClickCell(grid, 1, 2);
  ASSERT_EQ(presses.size(), 2u);
  // The header row is 18 high, so a click at its centre arrives at y 9.
  EXPECT_LT(presses[0].Y, 16) << "a press in the header row";
  EXPECT_EQ(presses[1].Y, (grid.CellRect(1, 2).Top + grid.CellRect(1, 2).Bottom) / 2);
  EXPECT_EQ(presses[1].X, (grid.CellRect(1, 2).Left + grid.CellRect(1, 2).Right) / 2);
}

TEST(StringGrid, ClicksAndKeysMoveTheCurrentCell) {
  TStringGrid grid;
  Layout(grid, 3, 6);
  grid.SetOptions({goVertLine, goHorzLine});
  ShowGrid(grid);
  int clicks = 0;
  grid.OnClick = [&] { ++clicks; };
  ClickCell(grid, 2, 3);
  EXPECT_EQ(grid.Col(), 2);
  EXPECT_EQ(grid.Row(), 3);
  EXPECT_EQ(clicks, 1);
  ClickCell(grid, 1, 0);
  EXPECT_EQ(grid.Row(), 3) << "the header row is not selected by a click";

  QTest::keyClick(&grid, Qt::Key_Down);
  EXPECT_EQ(grid.Row(), 4);
  QTest::keyClick(&grid, Qt::Key_Left);
  EXPECT_EQ(grid.Col(), 1);
  QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(grid.Row(), 5);
  EXPECT_EQ(grid.Col(), 2);
  // One from the click on the data cell and one for each of the three keys, since key moves raise
  // OnClick too. The click on the header adds none.
  EXPECT_EQ(clicks, 4);

  int doubleClicks = 0;
  grid.OnDblClick = [&] { ++doubleClicks; };
  DoubleClickCell(grid, 1, 4);
  EXPECT_EQ(doubleClicks, 1);
  EXPECT_EQ(grid.Row(), 4);

  // Refuses row 2 and allows the others. A refused SetRow returns quietly, whereas row 6, past the
  // last row 5, throws.
  grid.OnSelectCell = [](int, int row, bool& canSelect) { canSelect = row != 2; };
  grid.SetRow(2);
  EXPECT_EQ(grid.Row(), 4) << "a refused cell keeps the current one";
  grid.SetRow(1);
  EXPECT_EQ(grid.Row(), 1);
  EXPECT_THROW(grid.SetRow(6), std::exception);
}

TEST(StringGrid, CellPaintingHandlerRunsAfterTheDefaultDrawing) {
  TStringGrid grid;
  Layout(grid, 3, 4);
  grid.SetOptions({goVertLine, goHorzLine});
  ShowGrid(grid);
  std::vector<TGridDrawState> headerStates;
  grid.OnDrawCell = [&](int col, int row, const TRect& rect, TGridDrawState state) {
    if (row == 0) headerStates.push_back(state);
    if (col == 1 && row == 2) {
      // The lowest byte of the colour value is red, which is why 0x0000FF is expected back as
      // QColor(255, 0, 0).
      grid.Canvas()->Brush.Color = 0x0000FF;  // red
      grid.Canvas()->FillRect(rect);
    }
  };
  // Grabbing the image paints the grid and so runs the handler, which also fills headerStates for
  // the checks below.
  EXPECT_EQ(PaintedColor(grid, 1, 2), QColor(255, 0, 0));
  EXPECT_EQ(PaintedColor(grid, 2, 2), ColorToQColor(clWindow));
  ASSERT_FALSE(headerStates.empty());
  EXPECT_TRUE(headerStates[0].Contains(gdFixed));
}

TEST(StringGrid, InPlaceEditorStoresOrDiscardsTheText) {
  TStringGrid grid;
  Layout(grid, 3, 4);
  grid.SetOptions({goVertLine, goHorzLine, goEditing});
  ShowGrid(grid);
  std::vector<std::string> edits;
  grid.OnSetEditText = [&](int, int, const std::string& value) { edits.push_back(value); };
  grid.SetCells(1, 2, "alt");
  grid.SetCol(1);
  grid.SetRow(2);

  // The first key opens the editor and replaces the old text, so it holds "n" and not "altn".
  QTest::keyClick(&grid, Qt::Key_N);
  ASSERT_TRUE(grid.EditorMode());
  EXPECT_EQ(grid.InplaceEditor()->text(), "n");
  QTest::keyClicks(grid.InplaceEditor(), "eu");
  QTest::keyClick(grid.InplaceEditor(), Qt::Key_Return);
  EXPECT_FALSE(grid.EditorMode());
  EXPECT_EQ(grid.Cells(1, 2), "neu");
  // The handler runs once with the finished text when Return stores it, not once per key.
  EXPECT_EQ(edits, std::vector<std::string>{"neu"});

  // Opened from code, the editor starts with the cell's present text instead of an empty one.
  grid.ShowEditor();
  ASSERT_TRUE(grid.EditorMode());
  EXPECT_EQ(grid.InplaceEditor()->text(), "neu");
  QTest::keyClicks(grid.InplaceEditor(), "xx");
  QTest::keyClick(grid.InplaceEditor(), Qt::Key_Escape);
  EXPECT_FALSE(grid.EditorMode());
  EXPECT_EQ(grid.Cells(1, 2), "neu") << "Escape keeps the cell";
}

}  // namespace
