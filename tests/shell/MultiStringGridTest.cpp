/*
 * Drives TMultiStringGrid with synthetic Qt mouse, key, help and enter/leave events, then checks
 * the selection, current cell, painted colours, search text, sort states and editor hooks. A
 * typical test fills a fresh grid with Layout, shows it and works on it with ClickCell or
 * keyClick. The steps inside a test build on each other, because anchor, current cell and
 * selection carry over from one click to the next, so inserting a click changes the later
 * expectations. The search tests share a fixture whose handler also logs the rows it was asked
 * about.
 */
#include "MultiStringGrid.h"

#include "Exceptions.h"
#include "platform/gui/GridTestSupport.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<int>;

// A list grid as the windows lay theirs out: one header row, data rows 1 to
// rows - 1.
void Layout(TMultiStringGrid& grid, int cols, int rows, int fixedCols, TBGridOptions options) {
  grid.SetColCount(cols);
  grid.SetRowCount(rows);
  grid.SetFixedCols(fixedCols);
  grid.SetFixedRows(1);
  grid.SetDefaultColWidth(60);
  grid.SetOptions(options);
  // The paint test later replaces this white with a colour of its own, since white could pass for
  // an ordinary cell background.
  grid.SetAlternatingRowColor(clWhite);
  // Starts at row 1, so the header row gets no text here. A data cell reads column:row, for
  // example "1:2" in column 1, row 2.
  for (int r = 1; r < rows; ++r)
    for (int c = 0; c < cols; ++c) grid.SetCells(c, r, std::to_string(c) + ":" + std::to_string(r));
}

// Differs from kAuditListOptions only by bgoRangeSelect, so the same gesture run with both sets
// shows what that option changes.
const TBGridOptions kAUListOptions = {bgoRangeSelect, bgoRowSelectByClick, bgoVertLine, bgoHorzLine,
                                      bgoHighlightActiveRows};
// Without bgoRangeSelect a drag ends in a single row, yet Shift on a row header still selects a
// range, as the row header test shows.
const TBGridOptions kAuditListOptions = {bgoRowSelectByClick, bgoVertLine, bgoHorzLine,
                                         bgoHighlightActiveRows};

// SelectedRows lists a row as soon as one of its cells is selected. The CellSelected checks are
// needed to see which columns took part.
TEST(TMultiStringGrid, ClickShiftClickAndCtrlClickSelectCells) {
  TMultiStringGrid grid;
  Layout(grid, 3, 6, 0, kAUListOptions);
  ShowGrid(grid);
  ClickCell(grid, 1, 2);
  EXPECT_EQ(grid.SelectedRows, (Rows{2}));
  ClickCell(grid, 1, 4, Qt::ShiftModifier);
  EXPECT_EQ(grid.SelectedRows, (Rows{2, 3, 4}));
  EXPECT_TRUE(grid.CellSelected(1, 3));
  EXPECT_FALSE(grid.CellSelected(0, 3));
  // Ctrl on a selected cell takes it out, so {2, 3, 4} becomes {2, 4}. The clicked row still
  // becomes current: Row() may name an unselected row.
  ClickCell(grid, 1, 3, Qt::ControlModifier);
  EXPECT_EQ(grid.SelectedRows, (Rows{2, 4}));
  EXPECT_EQ(grid.Row(), 3);
  // Shift counts as another key: Ctrl+Shift is a range step from the anchor.
  ClickCell(grid, 2, 5, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(grid.SelectedRows, (Rows{2, 3, 4, 5}));
  // Proves that the Ctrl click on row 3 did not move the anchor. The rectangle runs from (1, 2) to
  // (2, 5); from an anchor at (1, 3) it would not reach cell (2, 2).
  EXPECT_TRUE(grid.CellSelected(2, 2));
  EXPECT_TRUE(grid.CellSelected(1, 5));
  EXPECT_FALSE(grid.CellSelected(0, 4));
}

TEST(TMultiStringGrid, DraggingSelectsARangeOnlyWithRangeSelect) {
  const struct {
    const char* name;
    TBGridOptions options;
    Rows selected;
  } cases[] = {{"range select", kAUListOptions, {2, 3, 4}}, {"without", kAuditListOptions, {4}}};
  for (const auto& c : cases) {
    TMultiStringGrid grid;
    Layout(grid, 3, 6, 0, c.options);
    ShowGrid(grid);
    // CellCenter sets target to the widget that has to receive the mouse events, and the points
    // are in that widget's coordinates.
    QWidget* target = nullptr;
    const QPoint from = CellCenter(grid, 1, 2, target);
    const QPoint to = CellCenter(grid, 1, 4, target);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, from);
    // The halfway point lies in row 3, so the grid sees the pointer pass through the rows between
    // instead of jumping from 2 to 4.
    QTest::mouseMove(target, (from + to) / 2);
    QTest::mouseMove(target, to);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(grid.SelectedRows, c.selected) << c.name;
    // The current row follows the pointer with either option set; only the selection differs.
    EXPECT_EQ(grid.Row(), 4) << c.name;
  }
}

TEST(TMultiStringGrid, KeysStepPlainlyOrAsRange) {
  TMultiStringGrid grid;
  Layout(grid, 3, 8, 0, kAUListOptions);
  ShowGrid(grid);
  ClickCell(grid, 1, 2);
  // The click left the anchor in row 2, so two steps with Shift stretch the selection to row 4.
  QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(grid.SelectedRows, (Rows{2, 3, 4}));
  QTest::keyClick(&grid, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(grid.Row(), 5);
  EXPECT_EQ(grid.SelectedRows, (Rows{5})) << "Ctrl with a cursor key moves plainly";
  QTest::keyClick(&grid, Qt::Key_Down);
  EXPECT_EQ(grid.SelectedRows, (Rows{6}));
}

TEST(TMultiStringGrid, RowHeaderClickSelectsWholeRows) {
  TMultiStringGrid grid;
  Layout(grid, 4, 7, 1, kAuditListOptions);
  ShowGrid(grid);
  // Makes row 1 current first, so that the header click on row 3 lands on a different row. A
  // header click on the current row behaves differently, as shown below.
  ClickCell(grid, 2, 1);
  ClickCell(grid, 0, 3);
  EXPECT_EQ(grid.SelectedRows, (Rows{3}));
  EXPECT_TRUE(grid.RowSelectedAsWhole(3));
  // The loop includes column 0: a row selected as a whole counts its fixed header cell too.
  for (int c = 0; c < 4; ++c) EXPECT_TRUE(grid.CellSelected(c, 3)) << c;

  ClickCell(grid, 2, 1);
  ClickCell(grid, 0, 1);
  EXPECT_FALSE(grid.RowSelectedAsWhole(1)) << "the current row stays as it is";
  EXPECT_EQ(grid.SelectedRows, (Rows{1}));

  ClickCell(grid, 0, 3, Qt::ControlModifier);
  EXPECT_EQ(grid.SelectedRows, (Rows{1, 3}));
  EXPECT_TRUE(grid.RowSelectedAsWhole(3));
  EXPECT_TRUE(grid.CellSelected(2, 1)) << "Ctrl keeps the other cells";

  // Row 2 in the result shows that the range starts at row 1. The Ctrl click on the header of row
  // 3 did not become the new anchor, or row 2 would be missing.
  ClickCell(grid, 0, 4, Qt::ShiftModifier);
  EXPECT_EQ(grid.SelectedRows, (Rows{1, 2, 3, 4}));
  EXPECT_TRUE(grid.RowSelectedAsWhole(2));

  grid.SetOptions(kAuditListOptions + TBGridOptions{bgoAlwaysThrowSelectEvent});
  // Row 5 becomes current before its header is clicked, which repeats the situation that left row
  // 1 unchanged without bgoAlwaysThrowSelectEvent.
  ClickCell(grid, 2, 5);
  ClickCell(grid, 0, 5);
  EXPECT_TRUE(grid.RowSelectedAsWhole(5)) << "the current row too with bgoAlwaysThrowSelectEvent";
}

TEST(TMultiStringGrid, RightClickMovesOnlyOutsideTheSelection) {
  TMultiStringGrid grid;
  Layout(grid, 3, 7, 0, kAUListOptions);
  ShowGrid(grid);
  ClickCell(grid, 1, 2);
  ClickCell(grid, 1, 3, Qt::ShiftModifier);
  // A plain left click here would reduce the selection to row 3. The right button leaves a
  // selection alone when it hits a cell inside it.
  ClickCell(grid, 1, 3, Qt::NoModifier, Qt::RightButton);
  EXPECT_EQ(grid.SelectedRows, (Rows{2, 3}));
  ClickCell(grid, 2, 5, Qt::NoModifier, Qt::RightButton);
  EXPECT_EQ(grid.Row(), 5);
  EXPECT_EQ(grid.Col(), 2);
  EXPECT_EQ(grid.SelectedRows, (Rows{5}));
}

TEST(TMultiStringGrid, CtrlSpaceTurnsRowsWhole) {
  TMultiStringGrid grid;
  Layout(grid, 4, 7, 1, kAuditListOptions);
  ShowGrid(grid);
  // Sets up a mixed selection: row 4 whole through its header, row 2 with a single cell. The
  // asserts pin this down, since the key's effect is judged against it.
  ClickCell(grid, 0, 4);
  ClickCell(grid, 2, 2, Qt::ControlModifier);
  ASSERT_EQ(grid.SelectedRows, (Rows{2, 4}));
  ASSERT_TRUE(grid.RowSelectedAsWhole(4));
  ASSERT_FALSE(grid.RowSelectedAsWhole(2));
  // The partly selected row 2 becomes whole, while row 4, which was whole, ends up unselected.
  QTest::keyClick(&grid, Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(grid.SelectedRows, (Rows{2}));
  EXPECT_TRUE(grid.RowSelectedAsWhole(2));
  EXPECT_FALSE(grid.CellSelected(1, 4));
}

TEST(TMultiStringGrid, SizeChangeAndSetSelectionReset) {
  TMultiStringGrid grid;
  Layout(grid, 3, 6, 0, kAUListOptions);
  ShowGrid(grid);
  ClickCell(grid, 1, 2);
  ClickCell(grid, 1, 4, Qt::ShiftModifier);
  grid.SetRowCount(9);
  // The expected row is read from the grid, so the test does not prescribe where the current row
  // lands, only that nothing but the current cell stays selected.
  EXPECT_EQ(grid.SelectedRows, (Rows{grid.Row()}));
  EXPECT_TRUE(grid.CellSelected(grid.Col(), grid.Row()));
  EXPECT_FALSE(grid.CellSelected(1, 2));
  // Rows cut and grown again come back unselected.
  ClickCell(grid, 1, 2);
  ClickCell(grid, 1, 7, Qt::ShiftModifier);
  // Row 7 was selected and disappears with the cut to four rows. If its mark survived, it would
  // show again once the grid has nine rows.
  grid.SetRowCount(4);
  grid.SetRowCount(9);
  EXPECT_EQ(grid.SelectedRows, (Rows{grid.Row()}));
  EXPECT_FALSE(grid.CellSelected(1, 7));

  ClickCell(grid, 2, 3);
  ClickCell(grid, 2, 5, Qt::ShiftModifier);
  grid.SetSelection({1, 1, 1, 1});
  EXPECT_EQ(grid.SelectedRows, (Rows{1}));
  EXPECT_TRUE(grid.CellSelected(1, 1));
  // The anchor was at (2, 3) before SetSelection. Had it stayed there, this click would select row
  // 3 alone instead of rows 1 to 3.
  ClickCell(grid, 1, 3, Qt::ShiftModifier);
  EXPECT_EQ(grid.SelectedRows, (Rows{1, 2, 3})) << "the anchor is the rectangle's top-left cell";
}

TEST(TMultiStringGrid, PaintsSelectedCellsAndActiveRows) {
  TMultiStringGrid grid;
  Layout(grid, 3, 6, 0, kAUListOptions);
  ShowGrid(grid);
  ClickCell(grid, 1, 2);
  // Three levels of colour: the selected cell, the other cells of its row, which
  // bgoHighlightActiveRows tints, and a row without any selection.
  EXPECT_EQ(PaintedColor(grid, 1, 2), ColorToQColor(clHighlight));
  EXPECT_EQ(PaintedColor(grid, 0, 2), ColorToQColor(clSkyBlue));
  EXPECT_EQ(PaintedColor(grid, 0, 3), ColorToQColor(clWhite));

  grid.SetOptions({bgoVertLine, bgoHorzLine, bgoAlternatingRowColors});
  // The colour value holds red in its lowest byte, then green, then blue. 0x00FFFF therefore means
  // red 255, green 255, blue 0, which is the yellow expected below.
  grid.SetAlternatingRowColor(0x00FFFF);
  EXPECT_EQ(PaintedColor(grid, 0, 4), QColor(255, 255, 0));
  EXPECT_EQ(PaintedColor(grid, 0, 3), ColorToQColor(clWindow));
}

// Names in column 1: rows 3, 5 and 8 start with "M", the header does not.
class IncrementalSearch : public ::testing::Test {
 protected:
  // The options leave out bgoEditing, so a typed letter goes to the search and does not open an
  // editor.
  void SetUp() override {
    Layout(grid, 2, 10, 0, {bgoVertLine, bgoHorzLine});
    const char* names[] = {"Name",  "Abel", "Berg",  "Maier",  "Otto",
                           "Meyer", "Roth", "Storm", "Müller", "Zahn"};
    // Starts at row 0 and replaces the texts that Layout wrote into column 1, giving the header a
    // name as well.
    for (int r = 0; r < 10; ++r) grid.SetCells(1, r, names[r]);
    grid.OnIncrementalSearch = [this](TMultiStringGrid*, int col, int row, const std::string& text,
                                      bool& found) {
      asked.push_back({row, text});
      const QString cell = QString::fromStdString(grid.Cells(col, row));
      // An empty search text is a prefix of any cell, so the handler then reports a match for the
      // first row it is asked about.
      found = cell.startsWith(QString::fromStdString(text), Qt::CaseInsensitive);
    };
    ShowGrid(grid);
    // The names stand in column 1; column 0 still holds texts such as "0:3", so the current column
    // has to be moved before typing.
    grid.SetCol(1);
  }
  void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&grid, key, modifiers);
  }

  TMultiStringGrid grid;
  std::vector<std::pair<int, std::string>> asked;
};

// The matches are rows 3, 5 and 8. A single letter searches from the row after the current one, so
// the three passes go from 3 to 5, 5 to 8, and around the end back to 3.
TEST_F(IncrementalSearch, OneLetterAtATimeMovesToTheNextMatch) {
  grid.SetRow(3);
  Type(Qt::Key_M);
  EXPECT_EQ(grid.Row(), 5);
  // Called by hand in place of waiting. It empties the search text; without it the next key would
  // extend the text to "mm" instead of starting a new search.
  grid.OnIncrementalSearchTrigger();  // 250 ms without a key
  Type(Qt::Key_M);
  EXPECT_EQ(grid.Row(), 8);
  grid.OnIncrementalSearchTrigger();
  Type(Qt::Key_M);
  EXPECT_EQ(grid.Row(), 3) << "the second pass starts at row 0";
}

TEST_F(IncrementalSearch, AnUnmatchedRepeatEmptiesTheText) {
  grid.SetRow(5);
  Type(Qt::Key_M);
  // No trigger in between, so the text becomes "mm", which no name starts with. It is emptied and
  // the search for the empty text stops at row 0, the header.
  Type(Qt::Key_M);
  EXPECT_EQ(grid.SearchText(), "");
  EXPECT_EQ(grid.Row(), 0) << "the empty text matches the first row asked";
  Type(Qt::Key_M);
  EXPECT_EQ(grid.SearchText(), "m");
}

TEST_F(IncrementalSearch, LongerTextIncludesTheCurrentRow) {
  grid.SetCells(1, 5, "Mertens");
  grid.SetRow(3);
  Type(Qt::Key_M);
  ASSERT_EQ(grid.Row(), 5);
  // Drops the questions asked for "m", so that the front entry below belongs to the longer text.
  asked.clear();
  Type(Qt::Key_E);
  EXPECT_EQ(grid.SearchText(), "me");
  EXPECT_EQ(grid.Row(), 5);
  ASSERT_FALSE(asked.empty());
  // The row alone would prove nothing: no other name starts with "me", so a search beginning after
  // row 5 would also come round to it. The first row asked shows where it began.
  EXPECT_EQ(asked.front(), (std::pair<int, std::string>{5, "me"}));
  grid.OnIncrementalSearchTrigger();
  EXPECT_EQ(grid.SearchText(), "");
}

TEST_F(IncrementalSearch, ShiftForACapitalMakesARangeStep) {
  grid.SetRow(3);
  // Shift is still held when the search moves the current row, so the move counts as a range step
  // from row 3 to the match in row 5.
  Type(Qt::Key_M, Qt::ShiftModifier);
  EXPECT_EQ(grid.Row(), 5);
  EXPECT_EQ(grid.SelectedRows, (Rows{3, 4, 5}));
}

TEST_F(IncrementalSearch, WithoutHandlerTypingSearchesNothing) {
  grid.OnIncrementalSearch = nullptr;
  grid.SetRow(3);
  Type(Qt::Key_M);
  EXPECT_EQ(grid.Row(), 3);
  EXPECT_EQ(grid.SearchText(), "");
}

TEST(TMultiStringGrid, HeaderClicksCycleSortStates) {
  TMultiStringGrid grid;
  Layout(grid, 7, 4, 0, kAUListOptions);
  // Seven columns of 40 pixels take 280 pixels plus lines, which leaves the headers up to column 6
  // within the 500 pixel window and clickable.
  grid.SetDefaultColWidth(40);
  ShowGrid(grid, 500, 200);
  std::vector<int> statesSeenOfColumn5;
  grid.SetColumnClickEvent(
      [&](TMultiStringGrid* sender, TMouseButton, TShiftState, int, TColSortState& state) {
        // Logs the state of column 5 as it is while the handler runs, which shows whether a reset
        // happens before or after the call.
        statesSeenOfColumn5.push_back(sender->GetColSortState(5));
        // state comes in with the column's current value and goes out with the new one: 0 gives 1,
        // 1 gives 2, and 2 gives 1 again.
        state = state == TColSortState(1) ? TColSortState(2) : TColSortState(1);
      });
  const int expected[] = {1, 2, 1};
  for (int state : expected) {
    ClickCell(grid, 2, 0);
    EXPECT_EQ(grid.GetColSortState(2), state);
  }
  ClickCell(grid, 5, 0);
  EXPECT_EQ(grid.GetColSortState(5), 1);
  ClickCell(grid, 2, 0);
  EXPECT_EQ(statesSeenOfColumn5.back(), 0) << "the last clicked column is reset first";
  // Column 2 stood at 1 before column 5 was clicked. Without the reset to 0 the handler would have
  // turned that 1 into 2.
  EXPECT_EQ(grid.GetColSortState(2), 1) << "column 2 was reset by the click on column 5";

  EXPECT_EQ(grid.GetColSortState(6), 0);
  try {
    // Seven columns make 6 the last valid index, so 7 is the first one out of range.
    grid.GetColSortState(7);
    ADD_FAILURE() << "no range error";
  } catch (const ERangeError& e) {
    EXPECT_EQ(e.Message(), "index 7 is out of range");
  }
  EXPECT_THROW(grid.SetColSortState(-1, TColSortState(1)), ERangeError);
  grid.SetRowCount(6);
  EXPECT_EQ(grid.GetColSortState(2), 0) << "a size change resets the states";
}

TEST(TMultiStringGrid, ColumnClickNeedsAFixedRow) {
  TMultiStringGrid grid;
  grid.SetFixedRows(0);
  try {
    grid.SetColumnClickEvent([](TMultiStringGrid*, TMouseButton, TShiftState, int, TColSortState&) {});
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "You can't set OnColumnClick cause FixedRows is set to 0!");
  }
  // The setter throws before it takes the handler over, so none remains installed.
  EXPECT_FALSE(grid.OnColumnClick());
}

TEST(TMultiStringGrid, EditorHookReportsFocusAndDiscardsText) {
  TMultiStringGrid grid;
  Layout(grid, 3, 5, 0, {bgoVertLine, bgoHorzLine, bgoEditing});
  int shown = 0;
  int hidden = 0;
  std::vector<std::string> edits;
  grid.OnEditorShow = [&](TMultiStringGrid*) { ++shown; };
  grid.OnEditorHide = [&](TMultiStringGrid*) { ++hidden; };
  grid.OnSetEditText = [&](int, int, const std::string& value) { edits.push_back(value); };
  ShowGrid(grid);
  // The editor hooks depend on focus, which a window receives only when it is active.
  QApplication::setActiveWindow(&grid);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
  grid.setFocus();
  grid.SetCol(1);
  grid.SetRow(2);

  // One key both opens the editor and becomes its first character, so the old text "1:2" is
  // replaced by "x".
  QTest::keyClick(&grid, Qt::Key_X);
  ASSERT_TRUE(grid.EditorMode());
  EXPECT_EQ(shown, 1);
  // Goes to the editor widget, not the grid, because the editor has the focus while it is open.
  QTest::keyClick(grid.GetInplaceEdit(), Qt::Key_Return);
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(grid.Cells(1, 2), "x");

  // With bgoDiscardEditText the "y" reaches OnSetEditText while the cell keeps "x", so edits grows
  // and the grid content does not.
  grid.SetOptions({bgoVertLine, bgoHorzLine, bgoEditing, bgoDiscardEditText});
  QTest::keyClick(&grid, Qt::Key_Y);
  ASSERT_TRUE(grid.EditorMode());
  QTest::keyClick(grid.GetInplaceEdit(), Qt::Key_Return);
  EXPECT_EQ(grid.Cells(1, 2), "x") << "the typed text goes only to the event";
  EXPECT_EQ(edits, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(hidden, 2);

  QTest::keyClick(&grid, Qt::Key_Space, Qt::ControlModifier);
  EXPECT_FALSE(grid.EditorMode()) << "Ctrl+Space opens no editor";
}

TEST(TMultiStringGrid, CellHintAndMouseNotifications) {
  TMultiStringGrid grid;
  Layout(grid, 3, 5, 0, kAUListOptions);
  grid.SetShowHint(true);
  std::vector<TGridCoord> hinted;
  grid.OnCellHint = [&](TMultiStringGrid*, int col, int row, const TRect&, std::string& text) {
    hinted.push_back({col, row});
    text = "Zelle " + std::to_string(col) + "/" + std::to_string(row);
  };
  int entered = 0;
  int left = 0;
  grid.OnMouseEnter = [&](TMultiStringGrid*) { ++entered; };
  grid.OnMouseLeave = [&](TMultiStringGrid*) { ++left; };
  ShowGrid(grid);

  QWidget* target = nullptr;
  const QPoint at = CellCenter(grid, 2, 3, target);
  // A help event sent directly asks for the hint at once, without the pointer having to rest over
  // the cell.
  QHelpEvent help(QEvent::ToolTip, at, target->mapToGlobal(at));
  QApplication::sendEvent(target, &help);
  ASSERT_EQ(hinted.size(), 1u);
  EXPECT_EQ(hinted[0], (TGridCoord{2, 3}));
  EXPECT_EQ(QToolTip::text(), "Zelle 2/3");
  QToolTip::hideText();

  // Showing the grid may already have caused enter or leave events, so the checks compare against
  // the counts at this point rather than zero.
  const int enteredBefore = entered;
  const int leftBefore = left;
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(&grid, &enter);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&grid, &leave);
  EXPECT_EQ(entered, enteredBefore + 1);
  EXPECT_EQ(left, leftBefore + 1);
}

}  // namespace
