/*
 * Checks the grid helper that fills rows, colours them, finds columns and draws cells and sort
 * arrows, and the function that shares a width among columns. FillGrid() stores each row's colour
 * as the object of its cells, and DrawCell() later paints from there, so the filling tests read
 * Objects() and the painting tests look at pixels. Pixel positions rest on the sizes Layout()
 * sets, with a grid line of one pixel after each column. FitLastColumn() is called after a fill,
 * because the number of rows decides whether the scroll bar is there.
 */
#include "Tcustomizedgrid.h"

#include "MultiStringGrid.h"
#include "platform/gui/GridTestSupport.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The person list's header: the ID under the empty caption.
std::vector<std::string> PersonColumns() { return {"", "Name", "Vorname"}; }

// No fixed columns and one header row. With the default width column 0 takes x 0 to 49, its line
// lies at 50 and column 1 begins at 51.
void Layout(TStringGrid& grid, int cols, int colWidth = 50) {
  grid.SetColCount(cols);
  grid.SetFixedCols(0);
  grid.SetFixedRows(1);
  grid.SetDefaultColWidth(colWidth);
  grid.SetDefaultRowHeight(17);
}

TEST(TCustomizedGrid, FillsHeaderAndRowsInCaptionOrderWithRowColours) {
  TMultiStringGrid grid;
  Layout(grid, 3);
  // Each row holds its cells and then the text that picks its colour. The third row has only two
  // cells; its last cell must become empty and still get the colour.
  const std::vector<TGridRow> rows = {
      {{"7", "Zeller", "Anna"}, "3"}, {{"8", "Adam", "Bernd"}, ""}, {{"9", "Özal"}, "1"},  // a cell short
  };
  TCustomizedGrid filler;
  EXPECT_TRUE(filler.FillGrid(PersonColumns(), rows, &grid));
  // Three rows and the header.
  EXPECT_EQ(grid.RowCount(), 4);
  EXPECT_EQ(grid.FixedRows(), 1);
  EXPECT_EQ(grid.Cells(0, 0), "");
  EXPECT_EQ(grid.Cells(1, 0), "Name");
  EXPECT_EQ(grid.Cells(2, 0), "Vorname");
  const char* expected[3][3] = {{"7", "Zeller", "Anna"}, {"8", "Adam", "Bernd"}, {"9", "Özal", ""}};
  const TColor colours[3] = {0xDBDFE3, 0xFFFFFF, 0xAAAAFF};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(grid.Cells(c, r + 1), expected[r][c]) << c << "," << r + 1;
      EXPECT_EQ(grid.Objects(c, r + 1), colours[r]) << c << "," << r + 1;
    }
  }

  // The windows hide the ID column; it still holds the IDs.
  grid.SetColWidths(0, -1);
  EXPECT_EQ(grid.ColWidths(0), -1);
  EXPECT_EQ(grid.Cells(0, 2), "8");
  // The hidden column takes no room, so x = 10 already lies in column 1.
  EXPECT_EQ(filler.ColumnAtX(10, &grid), 1);
}

TEST(TCustomizedGrid, EmptyResultLeavesOneClearedRowUnderTheHeader) {
  TMultiStringGrid grid;
  Layout(grid, 3);
  TCustomizedGrid filler;
  ASSERT_TRUE(filler.FillGrid(PersonColumns(), {{{"1", "A"}, ""}, {{"2"}, ""}, {{"3"}, ""}}, &grid));
  // Taking the fixed row away first shows that an empty fill sets up the header again by itself.
  // The result false means there were no rows, and the rows of the first fill must be gone.
  grid.SetFixedRows(0);
  EXPECT_FALSE(filler.FillGrid(PersonColumns(), {}, &grid));
  EXPECT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.FixedRows(), 1);
  EXPECT_EQ(grid.Cells(1, 0), "Name");
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(grid.Cells(c, 1), "") << c;
    EXPECT_EQ(grid.Objects(c, 1), 0) << c;
  }
  // The cleared cells hold 0, which as a colour would be black; CellColor() must take it as no
  // colour and give the grid's own.
  EXPECT_EQ(TCustomizedGrid::CellColor(&grid, 1, 1), grid.Color()) << "the cleared row is not painted black";
}

TEST(TCustomizedGrid, RowColourFollowsTheExactDeletedText) {
  // The text is compared as it stands, not as a number: \"01\" and \"1 \" get the white of an
  // unmarked row, although both would read as 1.
  const struct {
    const char* deleted;
    TColor colour;
  } cases[] = {{"1", 0xAAAAFF}, {"2", 0xAAFFFF},  {"3", 0xDBDFE3},  {"4", 0xFFE8E3},
               {"0", 0xFFFFFF}, {"01", 0xFFFFFF}, {"1 ", 0xFFFFFF}, {"", 0xFFFFFF}};
  for (const auto& c : cases) {
    EXPECT_EQ(TCustomizedGrid::RowColor(c.deleted), c.colour) << '"' << c.deleted << '"';
    TStringGrid grid;
    Layout(grid, 3);
    TCustomizedGrid filler;
    // The row has one cell, but the colour is read from column 2, so it must reach the full width
    // of the row.
    filler.FillGrid(PersonColumns(), {{{"1"}, c.deleted}}, &grid);
    EXPECT_EQ(grid.Objects(2, 1), c.colour) << '"' << c.deleted << '"';
  }
}

TEST(TCustomizedGrid, ColumnAtXCountsStrictlyInsideWithGridLines) {
  TStringGrid grid;
  Layout(grid, 2);
  TCustomizedGrid filler;
  // Both edges of a column are outside it: 0 and 50 miss column 0, 51 misses column 1 and 52 is
  // its first hit. 200 lies behind the last column.
  const struct {
    int x;
    int column;
  } cases[] = {{0, -1}, {25, 0}, {50, -1}, {51, -1}, {52, 1}, {200, -1}};
  for (const auto& c : cases) EXPECT_EQ(filler.ColumnAtX(c.x, &grid), c.column) << "X = " << c.x;
}

TEST(TCustomizedGrid, SortArrowPicturesLoadOnceWithADrawnArrowForAMissingFile) {
  TStringGrid grid;
  Layout(grid, 2);
  // Column 1 ends at 51 + 50 = 101, and the arrow starts 12 pixels left of that, at 89.
  EXPECT_EQ(TCustomizedGrid::SortArrowPosition(1, &grid), (TPoint{89, 7}));
  QTemporaryDir folder;
  TCustomizedGrid filler;
  // The folder is empty, so neither picture file exists. The call must still succeed and leave two
  // usable pictures.
  EXPECT_TRUE(filler.DrawSortArrow(1, 2, &grid, qvt::QVStringA(folder.path().toStdString())));
  ASSERT_TRUE(filler.SortArrows[0] && filler.SortArrows[1]) << "both pictures load at the first call";
  EXPECT_FALSE(filler.SortArrows[0]->isNull());
  EXPECT_FALSE(filler.SortArrows[1]->isNull());
}

TEST(TCustomizedGrid, DrawsTheArrowFileIntoTheHeader) {
  QTemporaryDir folder;
  ASSERT_TRUE(QDir(folder.path()).mkdir("Icons"));
  // A plain blue picture, so that a single pixel in the header is enough to recognise it, with one
  // odd corner to test the transparency.
  QImage up(9, 6, QImage::Format_RGB32);
  up.fill(QColor(0, 0, 255));
  up.setPixelColor(0, 5, Qt::white);  // the bottom-left colour becomes transparent
  ASSERT_TRUE(up.save(folder.path() + "/Icons/sort_arrow_up.bmp", "BMP"));
  ASSERT_TRUE(up.save(folder.path() + "/Icons/sort_arrow_down.bmp", "BMP"));

  TMultiStringGrid grid;
  Layout(grid, 2);
  TCustomizedGrid filler;
  // The arrow has to be drawn during the grid's own painting, and only for the header row.
  grid.OnDrawCell = [&](int, int row, const TRect&, TGridDrawState) {
    if (row == 0) filler.DrawSortArrow(1, 0, &grid, qvt::QVStringA(folder.path().toStdString()));
  };
  ShowGrid(grid);
  const QImage shot = grid.grab().toImage();
  // The grab includes the frame around the grid, so cell positions are counted from the contents'
  // corner.
  const QPoint origin = grid.contentsRect().topLeft();
  // The picture's corner lies at (89, 7); the sample is 4 right and 2 down from it, inside the
  // blue and away from the transparent corner.
  EXPECT_EQ(shot.pixelColor(origin + QPoint(89 + 4, 7 + 2)), QColor(0, 0, 255));
  ASSERT_TRUE(filler.SortArrows[0]);
  EXPECT_EQ(filler.SortArrows[0]->size(), QSize(9, 6));
  EXPECT_EQ(filler.SortArrows[0]->pixelColor(0, 5).alpha(), 0);
}

TEST(TCustomizedGrid, DrawCellPaintsByState) {
  TStringGrid grid;
  Layout(grid, 3);
  grid.SetFixedColor(0x00FF00);
  // Only this cell gets a colour, so row 3 shows what is painted for a cell that has none.
  grid.SetObjects(1, 2, 0xAAFFFF);
  // Selection alone gives the highlight. With the focus as well, the cell keeps its own colour
  // unless goDrawFocusSelected is set. A fixed cell takes the grid's fixed colour.
  const struct {
    const char* name;
    int row;
    TGridDrawState state;
    TGridOptions options;
    TColor colour;
  } cases[] = {
      {"fixed", 0, {gdFixed}, {}, 0x00FF00},
      {"selected, not focused", 2, {gdSelected}, {}, clHighlight},
      {"selected and focused", 2, {gdSelected, gdFocused}, {}, 0xAAFFFF},
      {"selected, focused, drawn selected", 2, {gdSelected, gdFocused}, {goDrawFocusSelected}, clHighlight},
      {"plain cell", 2, {}, {}, 0xAAFFFF},
      {"cell without colour", 3, {}, {}, clWindow},
  };
  for (const auto& c : cases) {
    grid.SetOptions(c.options);
    QImage image(60, 20, QImage::Format_RGB32);
    // Black is none of the expected fixed or row colours, so a cell left unpainted there would be
    // noticed.
    image.fill(Qt::black);
    QPainter painter(&image);
    // The canvas borrows this painter between Begin() and End(), so it is released before the
    // painter ends.
    grid.Canvas()->Begin(&painter);
    TCustomizedGrid().DrawCell(1, c.row, {0, 0, 50, 17}, c.state, &grid);
    grid.Canvas()->End();
    painter.end();
    EXPECT_EQ(image.pixelColor(40, 8), ColorToQColor(c.colour)) << c.name;
  }
}

TEST(TCustomizedGrid, FitLastColumnFollowsTheScrollBar) {
  TMultiStringGrid grid;
  Layout(grid, 3);
  grid.SetColWidths(2, 100);
  ShowGrid(grid, 300, 200);
  const int bar = grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid.verticalScrollBar());
  // Some styles report an extent of 0; the expected widths then count with 16.
  const int w = bar == 0 ? 16 : bar;
  TCustomizedGrid filler;
  // Fills first and fits second, with 100 as the full width of the last column.
  auto fill = [&](int count) {
    const std::vector<TGridRow> rows(size_t(count), TGridRow{{"1"}, ""});
    filler.FillGrid(PersonColumns(), rows, &grid);
    filler.FitLastColumn(&grid, 100);
  };
  // The steps build on each other, as the width left by one is the start of the next. Three rows
  // fit into the 200 pixels of height; a hundred do not and bring the bar.
  fill(3);
  EXPECT_EQ(grid.ColWidths(2), 100) << "no bar: the full width stays";
  fill(100);
  EXPECT_EQ(grid.ColWidths(2), 100 - w) << "the bar came";
  // 90 is not the full width, so the fit must not take the bar's width from it.
  grid.SetColWidths(2, 90);
  fill(100);
  EXPECT_EQ(grid.ColWidths(2), 90) << "a width the user chose stays";
  // Sets the narrowed width again, so that the bar's going has something to give back: 100 - w
  // grows to 100.
  grid.SetColWidths(2, 100 - w);
  fill(3);
  EXPECT_EQ(grid.ColWidths(2), 100) << "the bar went";
  grid.SetColWidths(2, 50);
  // The column gets back just the bar's width and is not stretched to 100.
  fill(3);
  EXPECT_EQ(grid.ColWidths(2), 50 + w) << "grows by the bar's width only";
}

}  // namespace

// Columns that fit keep their wanted width, and the wide ones are cut to one common width, but
// none below its floor. A width of -1 marks a hidden column and is passed through.
TEST(ShareColumnWidths, TheWidestGiveWayDownToTheirFloors) {
  struct TCase {
    const char* name;
    std::vector<int> wanted, floors;
    int room;
    std::vector<int> widths;
  };
  // For {40, 300, 200} in 240, the 40 stays and the other two share the remaining 200 as 100 each.
  // With a floor of 150 on the 900, only 90 is left for 60 and 80, so both drop to 45. Two floors
  // of 80 in a room of 100 are kept although they need 160. A floor of 50 over a wish of 20 gives
  // 20, which leaves 80 for the other column.
  const TCase cases[] = {
      {"all fit as wanted", {-1, 60, 80, 100}, {0, 30, 30, 30}, 240, {-1, 60, 80, 100}},
      {"exactly the room", {60, 80, 100}, {30, 30, 30}, 240, {60, 80, 100}},
      {"one long text takes what is left", {60, 80, 900}, {30, 30, 60}, 240, {60, 80, 100}},
      {"two wide ones meet at one width", {40, 300, 200}, {30, 30, 30}, 240, {40, 100, 100}},
      {"never below a caption", {60, 80, 900}, {30, 30, 150}, 240, {45, 45, 150}},
      {"floors over the room stay floors", {100, 100}, {80, 80}, 100, {80, 80}},
      {"a floor above the wish is the wish", {20, 500}, {50, 30}, 100, {20, 80}},
      {"hidden columns take nothing", {-1, -1, 500, 10}, {0, 0, 30, 10}, 100, {-1, -1, 90, 10}},
  };
  for (const TCase& c : cases) EXPECT_EQ(ShareColumnWidths(c.wanted, c.floors, c.room), c.widths) << c.name;
}
