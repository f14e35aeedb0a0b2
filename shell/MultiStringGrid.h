#pragma once
// The list grid of the record windows: a string grid with its own selection
// model (any set of cells, by click, Ctrl-click, Shift-click, dragging and
// keys; SelectedRows lists the rows holding selected cells), its selection
// colours, and hooks for incremental search, header clicks with a sort state
// per column, cell hints and the in-place editor.
#include "StringGrid.h"

#include <QTimer>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

enum TBGridOption {
  bgoColSizing,
  bgoRowSizing,
  bgoDrawFocusSelected,
  bgoEditing,
  bgoRangeSelect,
  bgoRangeSelectAndEdit,
  bgoRowSelectByClick,
  bgoBindCaretToColOnRangeSelect,
  bgoDiscardEditText,
  bgoHighlightTextOfActiveCells,
  bgoAlwaysThrowSelectEvent,
  bgoVertLine,
  bgoHorzLine,
  bgoHighlightActiveRows,
  bgoAlternatingRowColors
};
using TBGridOptions = TEnumSet<TBGridOption>;

// 0: ask whether the key is up; 1: whether it is down.
using TMyKeyInfo = int;

// A column's sort state. The grid knows only cssNotSorted; the other values
// belong to the window's column-click handler.
enum TColSortState : int { cssNotSorted = 0 };

// The selection state of every cell, and of each row as a whole, one byte
// a cell: a long list holds no object per row or cell.
class TGridData {
 public:
  TGridData(int rows, int columns);
  int Count() const { return rows_; }
  int Columns() const { return columns_; }
  // Cut or grown, the rows kept keep their state; new rows are not selected.
  void Resize(int rows);
  bool CellSelected(int row, int col) const { return cells_[Index(row, col)] != 0; }
  // Clearing a cell also clears its row's whole-row flag.
  void SetCellSelected(int row, int col, bool value);
  bool RowSelected(int row) const { return wholeRows_[size_t(row)] != 0; }
  bool HasSelectedCell(int row) const;
  // Every cell of the row, and the row as a whole.
  void SelectAllCells(int row, bool value);
  void SelectAll(bool value);
  // The rows that may hold a selected cell: a selection of a few rows in a
  // long list is cleared, and its rows found, without a look at the others.
  int FirstMarkedRow() const { return firstMarked_; }
  int LastMarkedRow() const { return std::min(lastMarked_, rows_ - 1); }

 private:
  size_t Index(int row, int col) const { return size_t(row) * size_t(columns_) + size_t(col); }
  void Mark(int row) {
    firstMarked_ = std::min(firstMarked_, row);
    lastMarked_ = std::max(lastMarked_, row);
  }
  int rows_ = 0;
  int columns_ = 0;
  int firstMarked_ = std::numeric_limits<int>::max();
  int lastMarked_ = -1;
  std::vector<unsigned char> cells_;
  std::vector<unsigned char> wholeRows_;
};

// Indexes of the rows that hold a selected cell, ascending.
using TSelectedRows = std::vector<int>;

class TMultiStringGrid;
using TIncrementalSearchEvent = std::function<void(TMultiStringGrid* Sender, int nCol, int nRow,
                                                   const std::string& sSearchStr, bool& rbFound)>;
using TGridNotifyEvent = std::function<void(TMultiStringGrid* Sender)>;
using TColumnClickEvent = std::function<void(TMultiStringGrid* Sender, TMouseButton Button, TShiftState Shift,
                                             int nCol, TColSortState& rColSortState)>;
using TCellHintEvent = std::function<void(TMultiStringGrid* Sender, int nCol, int nRow, const TRect& Rect,
                                          std::string& sHintText)>;

class TMultiStringGrid : public TStringGrid {
  Q_OBJECT

 public:
  explicit TMultiStringGrid(QWidget* owner = nullptr);
  ~TMultiStringGrid() override;

  TBGridOptions Options() const { return FOptions; }
  void SetOption(TBGridOptions options);
  void SetOptions(TBGridOptions options) { SetOption(options); }
  TColor AlternatingRowColor() const { return FAlternatingRowColor; }
  void SetAlternatingRowColor(TColor color);

  int GetCol() const { return Col(); }
  int GetRow() const { return Row(); }
  // Move the current cell (a selection step and OnClick); the same value
  // again only with bgoAlwaysThrowSelectEvent.
  void SetCol(int col) override;
  void SetRow(int row) override;
  TGridRect GetSelection() const { return Selection(); }
  // Leaves exactly the rectangle's cells selected, the anchor at its
  // top-left cell (with no selection key held).
  void SetSelection(const TGridRect& rect) override;

  void GetSelectedRows();
  void BeginSelectRows();
  void EndSelectRows();
  bool MyKeyState(uint16_t vk, TMyKeyInfo info) const;
  // Ctrl down and no other key (mouse buttons and the space bar excepted).
  bool IsControlOperation() const;
  bool MyRowRect(int row, TRect& rect, bool withFixedCols) const;
  void MyRepaintRow(int row, bool withFixedCols);
  TInplaceEdit* GetInplaceEdit() const { return InplaceEditor(); }

  bool CellSelected(int col, int row) const;
  bool RowSelectedAsWhole(int row) const;

  // Throw ERangeError "index %d is out of range" for a column outside the grid.
  TColSortState GetColSortState(int col) const;
  void SetColSortState(int col, TColSortState state);

  // Refused with an exception while FixedRows is 0.
  void SetColumnClickEvent(TColumnClickEvent handler);
  const TColumnClickEvent& OnColumnClick() const { return FOnColumnClick; }

  // The search timer's tick: the search text is over.
  void OnIncrementalSearchTrigger();
  const std::string& SearchText() const { return FSearchText; }

  TSelectedRows SelectedRows;

  TIncrementalSearchEvent OnIncrementalSearch;
  TGridNotifyEvent OnMouseEnter;
  TGridNotifyEvent OnMouseLeave;
  TCellHintEvent OnCellHint;
  TGridNotifyEvent OnColWidthsChanged;
  TGridNotifyEvent OnEditorShow;
  TGridNotifyEvent OnEditorHide;

 protected:
  bool CanEditShow() override;
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
  bool SelectCell(int ACol, int ARow) override;
  void SizeChanged(int OldColCount, int OldRowCount) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  std::string GetEditText(int ACol, int ARow) override;
  void SetEditText(int ACol, int ARow, const std::string& Value) override;
  void ColWidthsChanged() override;
  void MouseEntered() override { OnMouseEnterMsg(); }
  void MouseLeft() override { OnMouseLeaveMsg(); }
  void HintShow(THintInfo& info) override { OnHintShowMsg(info); }

  virtual void OnMouseEnterMsg();
  virtual void OnMouseLeaveMsg();
  virtual void OnHintShowMsg(THintInfo& info);

  void InstallInplaceEditorHook();
  void UninstallInplaceEditorHook();
  void InplaceEditorWndProc(QEvent* event);
  void DoNotifyShowEdit();
  void DoNotifyHideEdit();

 private:
  void ColumnClick(TMouseButton button, TShiftState shift, int col);

  std::unique_ptr<TGridData> FGridData;
  TBGridOptions FOptions;
  TColor FAlternatingRowColor = clWindow;
  bool FBatchSelect = false;
  bool FRangeSelecting = false;
  bool FWholeRowSelect = false;
  bool FCtrlSpaceHandled = false;
  int FAnchorCol = 0;
  int FAnchorRow = 0;
  int FLastCol = 0;
  int FLastRow = 0;
  QTimer* FSearchTimer = nullptr;
  std::string FSearchText;
  std::vector<TColSortState> FColSortStates;
  TPoint FLastMousePos;
  bool FMouseMoved = false;
  int FLastClickedCol = 0;
  TInplaceEdit::TWndProc FOldEditorWndProc;
  bool FEditorHooked = false;
  int FHintCol = -1;
  int FHintRow = -1;
  TColumnClickEvent FOnColumnClick;
};
