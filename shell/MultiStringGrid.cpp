/*
 * Extends the string grid with its own selection of cells and whole rows, a search by typing, sort
 * states for header clicks and notices about the in-place editor. SelectCell is the centre: it
 * reads the keys and the two mode flags for ranges and whole rows, changes the marks in TGridData,
 * and has GetSelectedRows derive the public row list from them. Mouse and keyboard handlers set
 * those flags around a move of the focus, and DrawCell colours cells from the same marks.
 * SizeChanged clears the selection and the sort states, so both last only until the grid's size
 * changes.
 */
#include "MultiStringGrid.h"

#include "Exceptions.h"

#include <QString>
#include <QToolTip>

#include <algorithm>
#include <cstdio>

namespace {

std::string CharToUtf8(char16_t ch) { return QString(QChar(ch)).toStdString(); }

// Counts characters, not bytes, by leaving out UTF-8 continuation bytes, whose top bits are 10. An
// ä is stored as C3 A4: C3 counts, A4 does not, giving 1. KeyPress needs this to tell one typed
// letter from a longer text.
size_t Utf8Length(const std::string& text) {
  return size_t(std::count_if(text.begin(), text.end(),
                              [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string OutOfRange(int col) {
  // The longest 32-bit number, -2147483648, makes 33 characters with the words, so the buffer has
  // room to spare.
  char text[48];
  std::snprintf(text, sizeof text, "index %d is out of range", col);
  return text;
}

// Sets flag for the life of the object, clears it afterwards.
class TFlagScope {
 public:
  // The flag ends as false whatever it was before, so a second scope on the same flag inside the
  // first would switch it off too early.
  explicit TFlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~TFlagScope() { flag_ = false; }
  // A copy would clear the flag in its own destructor while the first object still needs it set.
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

// --- selection state ------------------------------------------------------------

TGridData::TGridData(int rows, int columns)
    : rows_(std::max(rows, 0)),
      columns_(std::max(columns, 0)),
      cells_(size_t(rows_) * size_t(columns_)),
      wholeRows_(size_t(rows_)) {}

// Each row's cells lie next to each other and the column count stays as it is, so surviving rows
// keep their bytes when rows are added or cut at the end. Added rows start unselected.
void TGridData::Resize(int rows) {
  rows_ = std::max(rows, 0);
  cells_.resize(size_t(rows_) * size_t(columns_));
  wholeRows_.resize(size_t(rows_));
  // Keeps the marked span inside the grid: with rows up to 7 marked, a cut to 4 rows lowers the
  // last marked row to 3.
  lastMarked_ = std::min(lastMarked_, rows_ - 1);
}

// Clearing one cell also ends the row's state as a whole row, but setting the cells one by one
// never makes it whole; that takes SelectAllCells or SelectAll. Row and column must be in range,
// as nothing is checked here.
void TGridData::SetCellSelected(int row, int col, bool value) {
  // Clearing and listing visit only the rows of the marked span, so a row has to be noted there
  // before one of its cells is set.
  if (value) Mark(row);
  if (!value) wholeRows_[size_t(row)] = 0;
  cells_[Index(row, col)] = value ? 1 : 0;
}

// Looks through the row's cells up to the first selected one. With no columns the range is empty
// and the answer is false.
bool TGridData::HasSelectedCell(int row) const {
  const auto first = cells_.begin() + std::ptrdiff_t(Index(row, 0));
  return std::find(first, first + columns_, 1) != first + columns_;
}

// Cells and whole-row flag change together, so a row flagged as whole has all its cells selected.
void TGridData::SelectAllCells(int row, bool value) {
  if (value) Mark(row);
  const auto first = cells_.begin() + std::ptrdiff_t(Index(row, 0));
  std::fill(first, first + columns_, value ? 1 : 0);
  wholeRows_[size_t(row)] = value ? 1 : 0;
}

void TGridData::SelectAll(bool value) {
  if (value) {
    std::fill(cells_.begin(), cells_.end(), 1);
    std::fill(wholeRows_.begin(), wholeRows_.end(), 1);
    firstMarked_ = 0;
    // With no rows this is -1, below the first marked row, and loops over the span do nothing.
    lastMarked_ = rows_ - 1;
    return;
  }
  // Only the marked span is cleared, not the whole grid. In a list of 100000 rows with rows 10 to
  // 12 marked, three rows are touched, which matters because each plain click comes through here.
  for (int row = firstMarked_; row <= LastMarkedRow(); ++row) SelectAllCells(row, false);
  // First above last stands for an empty span, so loops from one to the other end at once.
  firstMarked_ = std::numeric_limits<int>::max();
  lastMarked_ = -1;
}

// --- the grid -------------------------------------------------------------------

TMultiStringGrid::TMultiStringGrid(QWidget* owner) : TStringGrid(owner) {
  SetDefaultRowHeight(17);
  // The grid selects ranges itself.
  TGridOptions base = TStringGrid::Options();
  base.Include(goThumbTracking).Exclude(goRangeSelect);
  TStringGrid::SetOptions(base);
  FOptions = {bgoVertLine, bgoHorzLine};
  // Called by hand to create the selection data and the sort states for the size the grid starts
  // with.
  SizeChanged(ColCount(), RowCount());
  FSearchTimer = new QTimer(this);
  // The pause that ends a search text: KeyPress restarts the timer with each searching key, and
  // when it runs out the collected letters are dropped.
  FSearchTimer->setInterval(250);
  connect(FSearchTimer, &QTimer::timeout, this, [this] { OnIncrementalSearchTrigger(); });
  // Starts as the grid's own colour, so alternating rows look no different until another colour is
  // set.
  FAlternatingRowColor = Color();
}

// The hook's function holds a pointer to this object, so the editor gets its old one back before
// this part of the grid is gone.
TMultiStringGrid::~TMultiStringGrid() { UninstallInplaceEditorHook(); }

// Keeps the full set for the checks in this class and passes on the six options the base grid
// knows as well. Range selection is not among them, so it stays off in the base as the constructor
// left it.
void TMultiStringGrid::SetOption(TBGridOptions options) {
  FOptions = options;
  TGridOptions base = TStringGrid::Options();
  base.Set(goEditing, options.Contains(bgoEditing))
      .Set(goColSizing, options.Contains(bgoColSizing))
      .Set(goRowSizing, options.Contains(bgoRowSizing))
      .Set(goDrawFocusSelected, options.Contains(bgoDrawFocusSelected))
      .Set(goVertLine, options.Contains(bgoVertLine))
      .Set(goHorzLine, options.Contains(bgoHorzLine));
  TStringGrid::SetOptions(base);
}

void TMultiStringGrid::SetAlternatingRowColor(TColor color) {
  FAlternatingRowColor = color;
  InvalidateGrid();
}

// Setting the current column again does nothing unless bgoAlwaysThrowSelectEvent asks for the
// selection to run each time. SetRow follows the same rule.
void TMultiStringGrid::SetCol(int col) {
  if (FOptions.Contains(bgoAlwaysThrowSelectEvent) || col != Col()) FocusCell(col, Row(), true);
}

void TMultiStringGrid::SetRow(int row) {
  if (FOptions.Contains(bgoAlwaysThrowSelectEvent) || row != Row()) FocusCell(Col(), row, true);
}

void TMultiStringGrid::SetSelection(const TGridRect& rect) {
  TStringGrid::SetSelection(rect);
  SelectCell(rect.Left, rect.Top);
  // Set only for the second call. The first places the anchor at the top left as a plain selection
  // does, and the second extends from there: left 1, top 2, right 3, bottom 4 marks columns 1 to 3
  // in rows 2 to 4.
  TFlagScope range(FRangeSelecting);
  SelectCell(rect.Right, rect.Bottom);
}

// Rebuilds the list from the marks in ascending order; one selected cell is enough for a row to be
// in it. The span may include rows cleared since, hence the test of each row. During a batch the
// old list stays.
void TMultiStringGrid::GetSelectedRows() {
  if (FBatchSelect) return;
  SelectedRows.clear();
  if (!FGridData) return;
  for (int r = FGridData->FirstMarkedRow(); r <= FGridData->LastMarkedRow(); ++r)
    if (FGridData->HasSelectedCell(r)) SelectedRows.push_back(r);
}

// A plain flag, not a count: the first EndSelectRows ends the batch and rebuilds the list, however
// often this was called.
void TMultiStringGrid::BeginSelectRows() { FBatchSelect = true; }

void TMultiStringGrid::EndSelectRows() {
  FBatchSelect = false;
  GetSelectedRows();
}

// An info of 1 asks whether the key is down and 0 whether it is up; other values give false.
bool TMultiStringGrid::MyKeyState(uint16_t vk, TMyKeyInfo info) const {
  const bool down = IsInputKeyDown(vk);
  switch (info) {
    case 0:
      return !down;
    case 1:
      return down;
    default:
      return false;
  }
}

// True for Ctrl without Shift or Alt, and only with no key, Space or Ctrl itself as the current
// key. Ctrl with an arrow key is therefore an ordinary move and does not toggle cells.
bool TMultiStringGrid::IsControlOperation() const {
  const TShiftState shift = InputShiftState();
  if (!shift.Contains(ssCtrl) || shift.Contains(ssShift) || shift.Contains(ssAlt)) return false;
  const uint16_t key = InputKey();
  return key == 0 || key == VK_SPACE || key == VK_CONTROL || key == VK_LCONTROL || key == VK_RCONTROL;
}

// Joins the rectangles of the row's cells into one. Cells with an empty rectangle are skipped, and
// false means that none was left and there is nothing to repaint.
bool TMultiStringGrid::MyRowRect(int row, TRect& rect, bool withFixedCols) const {
  rect = {};
  for (int c = withFixedCols ? 0 : FixedCols(); c < ColCount(); ++c) {
    const TRect cell = CellRect(c, row);
    if (cell.IsEmpty()) continue;
    if (rect.IsEmpty()) {
      rect = cell;
    } else {
      rect.Left = std::min(rect.Left, cell.Left);
      rect.Top = std::min(rect.Top, cell.Top);
      rect.Right = std::max(rect.Right, cell.Right);
      rect.Bottom = std::max(rect.Bottom, cell.Bottom);
    }
  }
  return !rect.IsEmpty();
}

void TMultiStringGrid::MyRepaintRow(int row, bool withFixedCols) {
  TRect rect;
  if (!MyRowRect(row, rect, withFixedCols)) return;
  // With the grid line below and right of the cells.
  ++rect.Right;
  ++rect.Bottom;
  InvalidateClientRect(rect);
}

// Takes column before row, while the grid data takes row before column. Positions outside the data
// count as not selected, so callers need no check of their own.
bool TMultiStringGrid::CellSelected(int col, int row) const {
  if (!FGridData || row < 0 || row >= FGridData->Count()) return false;
  return col >= 0 && col < FGridData->Columns() && FGridData->CellSelected(row, col);
}

bool TMultiStringGrid::RowSelectedAsWhole(int row) const {
  return FGridData && row >= 0 && row < FGridData->Count() && FGridData->RowSelected(row);
}

// Changes the selection after the base has accepted the cell, in one of three ways: Ctrl toggles,
// Shift or a running range extends from the anchor, and anything else starts afresh. A cell
// outside the data is accepted without touching the marks.
bool TMultiStringGrid::SelectCell(int ACol, int ARow) {
  if (!TStringGrid::SelectCell(ACol, ARow)) return false;
  if (!FGridData || ARow < 0 || ARow >= FGridData->Count() || ACol < 0 || ACol >= FGridData->Columns())
    return true;
  TGridData& data = *FGridData;
  if (IsControlOperation()) {
    if (FWholeRowSelect) {
      // A whole row is cleared; a row with some or no selected cells becomes whole.
      data.SelectAllCells(ARow, !data.RowSelected(ARow));
      // When the focused row has just been cleared, its focused cell is selected again so that the
      // row does not end up without any mark, and the anchor moves there.
      if (!data.RowSelected(ARow) && ARow == Row()) {
        data.SetCellSelected(ARow, ACol, true);
        FAnchorCol = ACol;
        FAnchorRow = ARow;
      }
    } else {
      data.SetCellSelected(ARow, ACol, !data.CellSelected(ARow, ACol));
    }
    MyRepaintRow(ARow, false);
  } else if (MyKeyState(VK_SHIFT, 1) || FRangeSelecting) {
    // The old range goes first because the new one is spanned again from the same anchor, which
    // stays put. With the anchor at column 1, row 2, a Shift click on column 3, row 5 marks 12
    // cells, and a later one on row 3 shrinks that to 6.
    data.SelectAll(false);
    InvalidateGrid();
    // Using the anchor's column for the target keeps the range one column wide, however far
    // sideways the pointer goes.
    if (FOptions.Contains(bgoBindCaretToColOnRangeSelect)) ACol = FAnchorCol;
    const int top = std::min(ARow, FAnchorRow);
    // The upper ends are cut to the data's size, since the anchor is a remembered position and not
    // checked against it here.
    const int bottom = std::min(std::max(ARow, FAnchorRow), data.Count() - 1);
    if (FWholeRowSelect) {
      for (int r = top; r <= bottom; ++r) data.SelectAllCells(r, true);
    } else {
      const int left = std::min(ACol, FAnchorCol);
      for (int r = top; r <= bottom; ++r) {
        const int right = std::min(std::max(ACol, FAnchorCol), data.Columns() - 1);
        for (int c = left; c <= right; ++c) data.SetCellSelected(r, c, true);
        MyRepaintRow(r, false);
      }
    }
  } else {
    // The plain case drops everything selected before and makes this cell the anchor for later
    // ranges.
    data.SelectAll(false);
    if (FWholeRowSelect)
      data.SelectAllCells(ARow, true);
    else
      data.SetCellSelected(ARow, ACol, true);
    InvalidateGrid();
    FAnchorCol = ACol;
    FAnchorRow = ARow;
  }
  FLastCol = ACol;
  FLastRow = ARow;
  if (!FBatchSelect) GetSelectedRows();
  return true;
}

void TMultiStringGrid::SizeChanged(int OldColCount, int OldRowCount) {
  // A change of size clears the selection; a list that only grows or is
  // cut keeps its bytes, and clears the rows that were selected alone.
  if (FGridData && FGridData->Columns() == ColCount()) {
    // Clearing comes before the resize, while the marked span still matches the rows it was
    // recorded for.
    FGridData->SelectAll(false);
    FGridData->Resize(RowCount());
  } else {
    // With another column count each row would start at a different byte, so the old marks could
    // not be carried over.
    FGridData = std::make_unique<TGridData>(RowCount(), ColCount());
  }
  // Happens on a change of rows alone too: code that refills a sorted list with another number of
  // rows has to set the sort state again afterwards.
  FColSortStates.assign(size_t(ColCount()), cssNotSorted);
  // Gives the focused cell its mark back after the clearing. In a grid without data cells
  // SelectCell leaves the marks alone.
  SelectCell(Col(), Row());
  TStringGrid::SizeChanged(OldColCount, OldRowCount);
}

void TMultiStringGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  if (ACol >= FixedCols() && ARow >= FixedRows() && FGridData && ARow < FGridData->Count()) {
    TCanvas* canvas = Canvas();
    bool coloured = false;
    // Colours go from weak to strong: the row tint comes first, a selected cell replaces it with
    // the highlight colour, and the alternating colour is used only where neither applied.
    if (FOptions.Contains(bgoHighlightActiveRows) && FGridData->HasSelectedCell(ARow)) {
      canvas->Brush.Color = clSkyBlue;
      coloured = true;
    }
    if (ACol < FGridData->Columns() && FGridData->CellSelected(ARow, ACol)) {
      coloured = true;
      canvas->Brush.Color = clHighlight;
      // Put simply, the cell the base reports as selected gets the highlight text colour. Other
      // selected cells get it only with bgoHighlightTextOfActiveCells set and bgoDrawFocusSelected
      // not set.
      if (!(FOptions.Contains(bgoDrawFocusSelected) && !AState.Contains(gdSelected)) &&
          (AState.Contains(gdSelected) || FOptions.Contains(bgoHighlightTextOfActiveCells)))
        canvas->Font.Color = clHighlightText;
    }
    if (!coloured && FOptions.Contains(bgoAlternatingRowColors) && AState.Empty() && ARow % 2 == 0)
      canvas->Brush.Color = FAlternatingRowColor;
  }
  // The base draws last, with the brush and font colours prepared above.
  TStringGrid::DrawCell(ACol, ARow, ARect, AState);
}

// --- mouse ------------------------------------------------------------------------

void TMultiStringGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbRight && FGridData) {
    // A context menu acts on the clicked row unless it is part of the selection.
    const TGridCoord cell = MouseCoord(X, Y);
    if (cell.X >= FixedCols() && cell.Y >= FixedRows() && cell.Y < FGridData->Count() &&
        !FGridData->HasSelectedCell(cell.Y))
      FocusCell(cell.X, cell.Y, true);
  }
  TStringGrid::MouseDown(Button, Shift, X, Y);
}

void TMultiStringGrid::MouseMove(TShiftState Shift, int X, int Y) {
  const TGridCoord cell = MouseCoord(X, Y);
  if (Shift.Contains(ssLeft)) {
    if (cell.X >= 0 && cell.Y >= 0 && FOptions.Contains(bgoRangeSelectAndEdit)) {
      SetRow(cell.Y);
      SetCol(cell.X);
    }
    // Makes the SelectCell calls of a drag extend the range instead of starting a new one. The
    // first move without the left button ends this.
    FRangeSelecting = FOptions.Contains(bgoRangeSelect);
  } else {
    FRangeSelecting = false;
  }
  const TPoint pos{X, Y};
  // A move event at an unchanged position does not count, so it cannot turn a click into a drag;
  // MouseUp acts on header and row clicks only while this is false.
  if (Shift.Contains(ssLeft) && pos != FLastMousePos) FMouseMoved = true;
  FLastMousePos = pos;

  if (cell.Y == 0 && FOnColumnClick)
    SetGridCursor(crGridHandPoint);
  else if (FOptions.Contains(bgoRowSelectByClick) && cell.X >= 0 && cell.X < FixedCols() && cell.Y > 0)
    SetGridCursor(crGridRowSelect);
  else
    SetGridCursor(crGridDefault);

  if (OnCellHint && cell.X >= 0 && cell.Y >= 0 && (cell.X != FHintCol || cell.Y != FHintRow)) {
    // Let the platform ask again for the new cell's hint.
    QToolTip::hideText();
    FHintCol = cell.X;
    FHintRow = cell.Y;
  }

  TStringGrid::MouseMove(Shift, X, Y);
  // The base may have moved the focus sideways during the drag; this brings it back to the
  // anchor's column.
  if (FOptions.Contains(bgoBindCaretToColOnRangeSelect)) SetCol(FAnchorCol);
}

void TMultiStringGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!FMouseMoved) {
    const TGridCoord cell = MouseCoord(X, Y);
    if (cell.Y == 0 && cell.X >= 0 && FOnColumnClick) {
      ColumnClick(Button, Shift, cell.X);
    } else if (FOptions.Contains(bgoRowSelectByClick) && cell.X >= 0 && cell.X < FixedCols() && cell.Y > 0) {
      if (Button != mbLeft) return;
      // Set while the row is changed, so that SelectCell marks the whole row and not just one
      // cell.
      TFlagScope wholeRow(FWholeRowSelect);
      SetRow(cell.Y);
    }
  }
  FMouseMoved = false;
  TStringGrid::MouseUp(Button, Shift, X, Y);
}

// The column clicked before loses its sort state, while a repeated click on the same column hands
// its present state to the handler. MouseUp calls this only with a handler set, which is called
// here without a further test.
void TMultiStringGrid::ColumnClick(TMouseButton button, TShiftState shift, int col) {
  if (FLastClickedCol != col && FLastClickedCol >= 0 && FLastClickedCol < int(FColSortStates.size()))
    FColSortStates[size_t(FLastClickedCol)] = cssNotSorted;
  if (col < int(FColSortStates.size())) FOnColumnClick(this, button, shift, col, FColSortStates[size_t(col)]);
  FLastClickedCol = col;
  MyRepaintRow(0, true);
}

// --- keyboard ---------------------------------------------------------------------

void TMultiStringGrid::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (MyKeyState(VK_CONTROL, 1) && MyKeyState(VK_SPACE, 1)) {
    // Rows with a selected cell become whole rows, whole rows are cleared.
    TFlagScope wholeRow(FWholeRowSelect);
    // Without the batch the row list would be rebuilt after each row of the loop; now it is done
    // once at the end.
    BeginSelectRows();
    const TSelectedRows rows = SelectedRows;
    for (int row : rows) SelectCell(Col(), row);
    EndSelectRows();
    // Tells KeyPress to swallow the space that follows this key press, which would otherwise reach
    // the base and the search.
    FCtrlSpaceHandled = true;
  } else {
    FCtrlSpaceHandled = false;
  }
  TStringGrid::KeyDown(Key, Shift);
  if (FOptions.Contains(bgoBindCaretToColOnRangeSelect)) SetCol(FAnchorCol);
}

void TMultiStringGrid::KeyPress(char16_t& Key) {
  if (FCtrlSpaceHandled) {
    Key = 0;
    return;
  }
  // Kept before the base call, which may set Key to 0 to show that it has used the key.
  const char16_t typed = Key;
  TStringGrid::KeyPress(Key);
  // A key the base or the window swallowed does not search.
  if (!OnIncrementalSearch || Key == 0 || EditorMode()) return;

  const int start = Row();
  const std::string ch = CharToUtf8(typed);
  // Letters typed in quick succession form one text: m and then a within 250 ms look for "ma",
  // while after a longer pause the a starts a new search.
  if (FSearchTimer->isActive()) {
    FSearchTimer->stop();
    FSearchText += ch;
  } else {
    FSearchText = ch;
  }
  FSearchTimer->start();

  auto pass = [this](int from) {
    for (int r = from; r < RowCount(); ++r) {
      bool found = false;
      OnIncrementalSearch(this, Col(), r, FSearchText, found);
      if (!found) continue;
      // Repeating one letter moves on to the next match.
      if (Utf8Length(FSearchText) == 1 && r == Row()) continue;
      return r;
    }
    return -1;
  };
  int found = pass(start);
  // Nothing from the current row down, so the search goes on from the top. A single letter whose
  // only match is the current row finds nothing here either, and the focus stays.
  if (found < 0) {
    if (Utf8Length(FSearchText) > 1 && FSearchText.compare(0, ch.size(), ch) == 0) FSearchText.clear();
    found = pass(0);
  }
  if (found >= 0) SetRow(found);
}

void TMultiStringGrid::OnIncrementalSearchTrigger() {
  // The timer would go on ticking by itself. KeyPress also takes a running timer as the sign that
  // a text is being continued.
  FSearchTimer->stop();
  FSearchText.clear();
}

// --- sort states and header clicks -------------------------------------------------

TColSortState TMultiStringGrid::GetColSortState(int col) const {
  // Both the grid's column count and the length of the state table are checked, as the table is
  // sized separately in SizeChanged.
  if (col < 0 || col >= ColCount() || col >= int(FColSortStates.size())) throw ERangeError(OutOfRange(col));
  return FColSortStates[size_t(col)];
}

void TMultiStringGrid::SetColSortState(int col, TColSortState state) {
  if (col < 0 || col >= ColCount() || col >= int(FColSortStates.size())) throw ERangeError(OutOfRange(col));
  FColSortStates[size_t(col)] = state;
  MyRepaintRow(0, true);
}

void TMultiStringGrid::SetColumnClickEvent(TColumnClickEvent handler) {
  // Header clicks are recognised by row 0, so that row has to be a fixed one when the handler is
  // set.
  if (FixedRows() == 0) throw Exception("You can't set OnColumnClick cause FixedRows is set to 0!");
  FOnColumnClick = std::move(handler);
}

// --- editor, widths, hints, mouse enter and leave ---------------------------------

bool TMultiStringGrid::CanEditShow() {
  // Ctrl+Space belongs to the row selection in KeyDown; an editor that is open is closed and none
  // is shown.
  if (FOptions.Contains(bgoEditing) && MyKeyState(VK_CONTROL, 1) && MyKeyState(VK_SPACE, 1)) {
    SetEditorMode(false);
    return false;
  }
  return TStringGrid::CanEditShow();
}

std::string TMultiStringGrid::GetEditText(int ACol, int ARow) {
  // The editor may not exist yet when the grid is built, so the hook is tried each time a cell's
  // text is fetched for editing; repeated calls change nothing.
  InstallInplaceEditorHook();
  return TStringGrid::GetEditText(ACol, ARow);
}

void TMultiStringGrid::SetEditText(int ACol, int ARow, const std::string& Value) {
  // With this option the typed text goes to DoSetEditTextEvent only and the base's SetEditText is
  // not reached.
  if (FOptions.Contains(bgoDiscardEditText))
    DoSetEditTextEvent(ACol, ARow, Value);
  else
    TStringGrid::SetEditText(ACol, ARow, Value);
}

void TMultiStringGrid::InstallInplaceEditorHook() {
  TInplaceEdit* editor = InplaceEditor();
  // Hooking twice would save our own function as the old one, and it would then call itself
  // without end.
  if (!editor || FEditorHooked) return;
  FOldEditorWndProc = editor->WindowProc();
  editor->SetWindowProc([this](QEvent* event) { InplaceEditorWndProc(event); });
  FEditorHooked = true;
}

void TMultiStringGrid::UninstallInplaceEditorHook() {
  TInplaceEdit* editor = InplaceEditor();
  if (!editor || !FEditorHooked) return;
  editor->SetWindowProc(FOldEditorWndProc);
  FEditorHooked = false;
}

void TMultiStringGrid::InplaceEditorWndProc(QEvent* event) {
  // The earlier handler runs first, so the editor has dealt with the focus change before the show
  // or hide notice goes out.
  if (FOldEditorWndProc) FOldEditorWndProc(event);
  if (event->type() == QEvent::FocusIn)
    DoNotifyShowEdit();
  else if (event->type() == QEvent::FocusOut)
    DoNotifyHideEdit();
}

void TMultiStringGrid::DoNotifyShowEdit() {
  if (OnEditorShow) OnEditorShow(this);
}

void TMultiStringGrid::DoNotifyHideEdit() {
  if (OnEditorHide) OnEditorHide(this);
}

void TMultiStringGrid::ColWidthsChanged() {
  if (OnColWidthsChanged) OnColWidthsChanged(this);
}

void TMultiStringGrid::OnMouseEnterMsg() {
  if (OnMouseEnter) OnMouseEnter(this);
}

void TMultiStringGrid::OnMouseLeaveMsg() {
  if (OnMouseLeave) OnMouseLeave(this);
}

void TMultiStringGrid::OnHintShowMsg(THintInfo& info) {
  if (!OnCellHint) return;
  const TGridCoord cell = MouseCoord(info.CursorPos.X, info.CursorPos.Y);
  if (cell.X < 0 || cell.Y < 0) return;
  // The hint is asked for again after the same time as it stays visible.
  info.ReshowTimeout = info.HideTimeout;
  const TRect rect = CellRect(cell.X, cell.Y);
  // The hint belongs to this cell only.
  if (!rect.IsEmpty()) info.CursorRect = rect;
  OnCellHint(this, cell.X, cell.Y, rect, info.HintStr);
}
