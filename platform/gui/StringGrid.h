#pragma once
// The string grid of the list windows: a table of text cells with fixed
// header rows and columns, an object slot per cell, column widths where -1
// hides a column, a current cell, owner-drawn cells and an in-place editor.
//
// Coordinates are the grid's client coordinates (inside the frame, header row
// at the top, as the windows' mouse handlers and painting code expect). Row 0
// is shown in the column header when FixedRows is 1 or more; further fixed
// rows and the fixed columns are painted as fixed cells but scroll with the
// data. Every column and row is one pixel wider and higher than its width or
// height for the grid line, so column c spans [left, left + ColWidths(c))
// followed by one line pixel.
#include "Canvas.h"
#include "GuiTypes.h"

#include <QEvent>
#include <QLineEdit>
#include <QTableView>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

enum TGridOption {
  goFixedVertLine,
  goFixedHorzLine,
  goVertLine,
  goHorzLine,
  goRangeSelect,
  goDrawFocusSelected,
  goRowSizing,
  goColSizing,
  goRowMoving,
  goColMoving,
  goEditing,
  goTabs,
  goRowSelect,
  goAlwaysShowEditor,
  goThumbTracking
};
using TGridOptions = TEnumSet<TGridOption>;

enum TGridDrawStateItem { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TEnumSet<TGridDrawStateItem>;

struct TGridCoord {
  int X = 0, Y = 0;
  friend constexpr bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

struct TGridRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend constexpr bool operator==(const TGridRect&, const TGridRect&) = default;
};

// What the grid is about to show as its hint; HintShow may change it.
struct THintInfo {
  TPoint CursorPos;  // client coordinates
  TRect CursorRect;  // the hint goes away when the mouse leaves it
  std::string HintStr;
  int ReshowTimeout = 0;  // ms before the next hint may show
  int HideTimeout = 10000;
};

enum TGridCursor { crGridDefault, crGridHandPoint, crGridRowSelect };

// The in-place editor. A hook set with SetWindowProc sees every event after
// the editor has handled it.
class TInplaceEdit : public QLineEdit {
 public:
  using TWndProc = std::function<void(QEvent* event)>;
  explicit TInplaceEdit(QWidget* parent);
  TWndProc WindowProc() const { return hook_; }
  void SetWindowProc(TWndProc hook) { hook_ = std::move(hook); }

 protected:
  bool event(QEvent* event) override;

 private:
  TWndProc hook_;
};

class TStringGridModel;
class TGridHeader;

class TStringGrid : public QTableView {
  Q_OBJECT

 public:
  explicit TStringGrid(QWidget* owner = nullptr);
  ~TStringGrid() override;

  int ColCount() const { return colCount_; }
  void SetColCount(int count);
  int RowCount() const { return rowCount_; }
  void SetRowCount(int count);
  int FixedCols() const { return fixedCols_; }
  void SetFixedCols(int count);
  int FixedRows() const { return fixedRows_; }
  void SetFixedRows(int count);

  // Reading outside the grid gives the empty text and 0; writing there is
  // ignored.
  const std::string& Cells(int col, int row) const;
  void SetCells(int col, int row, std::string text);
  intptr_t Objects(int col, int row) const;
  void SetObjects(int col, int row, intptr_t object);
  // Empties the texts and objects of one row.
  void ClearRow(int row);

  // Many changes as one: the views are told once at the outermost EndUpdate.
  void BeginUpdate();
  void EndUpdate();

  int DefaultColWidth() const { return defaultColWidth_; }
  void SetDefaultColWidth(int width);  // resets every column
  int DefaultRowHeight() const { return defaultRowHeight_; }
  void SetDefaultRowHeight(int height);  // resets every row
  int ColWidths(int col) const;          // -1 for a hidden column
  void SetColWidths(int col, int width);
  int RowHeights(int row) const;
  void SetRowHeights(int row, int height);

  TGridOptions Options() const { return options_; }
  void SetOptions(TGridOptions options);
  bool DefaultDrawing() const { return defaultDrawing_; }
  void SetDefaultDrawing(bool on);
  TColor FixedColor() const { return fixedColor_; }
  void SetFixedColor(TColor color);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TColor FontColor() const { return fontColor_; }
  void SetFontColor(TColor color);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool on) { showHint_ = on; }
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint) { hint_ = std::move(hint); }

  // The current cell. Setting moves it (SelectCell may refuse), scrolls it
  // into view and raises OnClick; the same value again does nothing.
  int Col() const { return current_.X; }
  virtual void SetCol(int col);
  int Row() const { return current_.Y; }
  virtual void SetRow(int row);
  // The grid's own selection: the rectangle between anchor and current cell
  // (whole rows with goRowSelect). Setting puts the anchor at its top-left and
  // the current cell at its bottom-right, without a selection step.
  TGridRect Selection() const;
  virtual void SetSelection(const TGridRect& rect);
  int TopRow() const;
  void SetTopRow(int row);
  int VisibleRowCount() const;

  // Client rectangle of a cell without its grid line; empty when out of view.
  TRect CellRect(int col, int row) const;
  // The cell at a client position; -1 in a coordinate outside every cell.
  TGridCoord MouseCoord(int x, int y) const;
  void MouseToCell(int x, int y, int& col, int& row) const;
  // How far the columns are scrolled to the left, in pixels.
  int HorzScrollOffset() const;
  bool VertScrollBarVisible() const;
  // The width the columns have in view: inside the frame, less a shown
  // vertical scroll bar.
  int ClientWidth() const;
  // The widget and its local position under a client position (for tests
  // and drag code): the header for row 0, else the viewport.
  QWidget* ClientToWidget(int x, int y, QPoint& local) const;

  // The drawing surface while a cell is painted.
  TCanvas* Canvas() { return &canvas_; }

  void InvalidateCell(int col, int row);
  void InvalidateRow(int row);
  void InvalidateGrid();
  // Repaints the client rectangle (no background erase is implied).
  void InvalidateClientRect(const TRect& rect);

  bool EditorMode() const;
  void SetEditorMode(bool on);
  TInplaceEdit* InplaceEditor() const { return editor_; }
  void ShowEditor();
  void HideEditor();

  // Events. OnDrawCell runs inside DrawCell after the default drawing.
  std::function<void(int ACol, int ARow, const TRect& Rect, TGridDrawState State)> OnDrawCell;
  std::function<void(int ACol, int ARow, bool& CanSelect)> OnSelectCell;
  std::function<void()> OnClick;
  std::function<void()> OnDblClick;
  std::function<void(uint16_t& Key, TShiftState Shift)> OnKeyDown;
  std::function<void(char16_t& Key)> OnKeyPress;
  std::function<void(TMouseButton Button, TShiftState Shift, int X, int Y)> OnMouseDown;
  std::function<void(TShiftState Shift, int X, int Y)> OnMouseMove;
  std::function<void(TMouseButton Button, TShiftState Shift, int X, int Y)> OnMouseUp;
  std::function<void(int ACol, int ARow, std::string& Value)> OnGetEditText;
  std::function<void(int ACol, int ARow, const std::string& Value)> OnSetEditText;

 protected:
  // Asked before every move of the current cell; the base asks OnSelectCell.
  virtual bool SelectCell(int ACol, int ARow);
  // Paints one cell; the brush and font colours are set up for its state
  // (and the cell filled with the brush when DefaultDrawing). The base draws
  // the text when DefaultDrawing and then raises OnDrawCell.
  virtual void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState);
  // Runs after the column or row count changed.
  virtual void SizeChanged(int OldColCount, int OldRowCount);
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void KeyDown(uint16_t& Key, TShiftState Shift);
  virtual void KeyPress(char16_t& Key);
  virtual void Click();
  virtual void DblClick();
  virtual bool CanEditShow();
  virtual std::string GetEditText(int ACol, int ARow);
  // The base stores the text in the cell, then raises OnSetEditText.
  virtual void SetEditText(int ACol, int ARow, const std::string& Value);
  virtual void ColWidthsChanged() {}
  virtual void MouseEntered() {}
  virtual void MouseLeft() {}
  virtual void HintShow(THintInfo& info) { (void)info; }

  // Raises OnSetEditText only.
  void DoSetEditTextEvent(int ACol, int ARow, const std::string& Value);
  // Moves the current cell: SelectCell, anchor, scrolling into view, editor,
  // then OnClick. Out of the grid throws ERangeError.
  void FocusCell(int col, int row, bool moveAnchor);
  bool MoveCurrent(int col, int row, bool moveAnchor, bool show);
  TGridCoord Anchor() const { return anchor_; }
  void SetGridCursor(TGridCursor cursor);

  // The keys and buttons of the input being handled (outside input: the
  // keyboard's modifiers now).
  TShiftState InputShiftState() const;
  // True when the virtual key is down for the input being handled: Shift,
  // Ctrl and Alt from the modifiers, any other key when it is the key of the
  // key event being handled.
  bool IsInputKeyDown(uint16_t vk) const;
  uint16_t InputKey() const { return input_.active ? input_.key : 0; }
  bool LeftButtonDown() const;

  // Qt's side.
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  friend class TGridDelegate;
  friend class TGridHeader;
  friend class TStringGridModel;

  struct TRowData {
    std::vector<std::string> cells;
    std::vector<intptr_t> objects;
  };
  struct TInputState {
    bool active = false;
    TShiftState shift;
    uint16_t key = 0;
    Qt::MouseButtons buttons;
  };
  class TInputScope;

  int HeaderRows() const { return fixedRows_ > 0 ? 1 : 0; }
  int ModelRow(int row) const { return row - HeaderRows(); }
  QPoint ViewportOrigin() const;
  void ApplyHeaderHeight();
  void ApplySectionModes();
  void ChangeSize(int cols, int rows);
  void PaintCell(QPainter* painter, int col, int row, const TRect& fullRect);
  void ClampInView(int col, int row);
  void HandleMouse(QMouseEvent* event, QWidget* source, QEvent::Type type);
  bool HandleToolTip(QHelpEvent* event, QWidget* source);
  void InvalidateGridRect(const TGridRect& rect);
  void MoveAnchor(TGridCoord cell);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void ShowEditorChar(char16_t ch);
  void PlaceEditor();
  void EditorKey(QKeyEvent* event, bool& handled);
  void CloseEditor(bool store, bool refocus);

  TStringGridModel* model_ = nullptr;  // child object
  TGridHeader* header_ = nullptr;
  TCanvas canvas_;
  // A long list grows and shrinks without moving its rows.
  std::deque<TRowData> rows_;
  int colCount_ = 0;
  int rowCount_ = 0;
  int fixedCols_ = 0;
  int fixedRows_ = 0;
  int defaultColWidth_ = 64;
  int defaultRowHeight_ = 24;
  int headerHeight_ = 24;
  int updateDepth_ = 0;
  TGridOptions options_;
  bool defaultDrawing_ = true;
  TColor fixedColor_ = clBtnFace;
  TColor color_ = clWindow;
  TColor fontColor_ = clWindowText;
  bool showHint_ = false;
  std::string hint_;
  TGridCoord current_;
  TGridCoord anchor_;
  bool selecting_ = false;
  TGridCursor cursor_ = crGridDefault;
  TInputState input_;
  TInplaceEdit* editor_ = nullptr;
  bool editorShown_ = false;
  int editCol_ = -1;
  int editRow_ = -1;
};
