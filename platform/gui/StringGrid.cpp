/*
 * Builds a string grid with fixed rows and columns on top of QTableView. The texts live in rows_,
 * and the Qt model only reads them; when there is a header row, the column header draws grid row 0
 * and model rows start below it. Painting from the header and the table body meets in PaintCell,
 * and their mouse input in HandleMouse, both in client coordinates counted from the contents
 * rectangle. current_ and anchor_ are the two ends of the selection. MoveCurrent asks SelectCell
 * first, then closes the in-place editor, which writes its text back, before the current cell
 * changes.
 */
#include "StringGrid.h"

#include "DialogService.h"
#include "Exceptions.h"
#include "Forms.h"

#include <QAbstractItemDelegate>
#include <QAbstractTableModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

#include <algorithm>
#include <exception>

namespace {

// Cells returns a reference, so its empty answer needs an object that outlives the call.
const std::string kEmptyText;

QString ToQString(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The row-select cursor: an arrow pointing right, its hot spot at the tip.
const QCursor& RowSelectCursor() {
  // Built on first use, not at program start: a QPixmap needs the running QGuiApplication.
  static const QCursor cursor = [] {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath arrow;
    arrow.moveTo(27, 16);
    arrow.lineTo(17, 8);
    arrow.lineTo(17, 13);
    arrow.lineTo(4, 13);
    arrow.lineTo(4, 19);
    arrow.lineTo(17, 19);
    arrow.lineTo(17, 24);
    arrow.closeSubpath();
    painter.fillPath(arrow, Qt::black);
    painter.setPen(Qt::white);
    painter.drawPath(arrow);
    painter.end();
    return QCursor(pixmap, 27, 16);
  }();
  return cursor;
}

// Shows an exception thrown while painting once the paint is over; a modal
// box inside a paint event would paint recursively.
void ShowLater(QObject* context, std::exception_ptr error) {
  // The grid as context ties the queued call to its life: if it is destroyed first, Qt drops the
  // call. The exception pointer keeps the exception alive until then.
  QMetaObject::invokeMethod(
      context,
      [error] {
        // Thrown again so that the handler runs inside a catch block, with this exception as the
        // current one.
        try {
          std::rethrow_exception(error);
        } catch (...) {
          HandleCurrentException();
        }
      },
      Qt::QueuedConnection);
}

}  // namespace

// ---------------------------------------------------------------------------
// The model: a view of the grid's rows for Qt; the texts live in the grid.

class TStringGridModel : public QAbstractTableModel {
 public:
  explicit TStringGridModel(TStringGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    // A table has no child rows, so a valid parent gives 0. The header row is not counted: 5 grid
    // rows with a header are 4 model rows, and grid row 3 is model row 2.
    return parent.isValid() ? 0 : std::max(0, grid_->rowCount_ - grid_->HeaderRows());
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : grid_->colCount_;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return ToQString(grid_->Cells(index.column(), index.row() + grid_->HeaderRows()));
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || grid_->HeaderRows() == 0) return {};
    return ToQString(grid_->Cells(section, 0));
  }

  // The base class's reset calls are protected; the grid brackets changes of its counts with these
  // two through BeginUpdate and EndUpdate.
  void BeginReset() { beginResetModel(); }
  void EndReset() { endResetModel(); }
  void CellChanged(int col, int modelRow) {
    const QModelIndex cell = index(modelRow, col);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
  }
  void HeaderChanged(int col) { emit headerDataChanged(Qt::Horizontal, col, col); }

 private:
  TStringGrid* grid_;
};

// Paints every data cell through the grid, in client coordinates.
class TGridDelegate : public QAbstractItemDelegate {
 public:
  explicit TGridDelegate(TStringGrid* grid) : QAbstractItemDelegate(grid), grid_(grid) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Qt hands over viewport coordinates while PaintCell works in client ones. With a header 21
    // pixels high, a cell at viewport y 0 is passed as y 21 and the painter is shifted by -21, so
    // it still lands in the same place.
    const QPoint origin = grid_->ViewportOrigin();
    painter->save();
    painter->translate(-origin);
    grid_->PaintCell(painter, index.column(), index.row() + grid_->HeaderRows(),
                     TRect::FromQRect(option.rect.translated(origin)));
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    // One pixel more than the cell in each direction, for the grid line.
    return {grid_->DefaultColWidth() + 1, grid_->DefaultRowHeight() + 1};
  }

 private:
  TStringGrid* grid_;
};

// The column header shows row 0. Its mouse input goes to the grid's mouse
// handling, except on a section border with goColSizing.
class TGridHeader : public QHeaderView {
 public:
  explicit TGridHeader(TStringGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {
    setSectionsClickable(false);
    setHighlightSections(false);
    // Lets a column shrink to nothing; the style's minimum would otherwise widen narrow columns.
    setMinimumSectionSize(0);
    setStretchLastSection(false);
    setMouseTracking(true);
    // Moves must arrive with no button held as well, for the grid's mouse handlers and the sizing
    // cursor.
    viewport()->setMouseTracking(true);
  }

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
    if (!rect.isValid()) return;
    // The header's origin is the grid's client origin.
    grid_->PaintCell(painter, logicalIndex, 0, TRect::FromQRect(rect));
  }
  void mousePressEvent(QMouseEvent* event) override {
    // A press on a border starts sizing and is kept from the grid, so it neither selects nor runs
    // OnMouseDown. sizing_ then routes the moves and the release to QHeaderView too.
    if (event->button() == Qt::LeftButton && OnSizingHandle(event->position().toPoint())) {
      sizing_ = true;
      QHeaderView::mousePressEvent(event);
      return;
    }
    grid_->HandleMouse(event, viewport(), QEvent::MouseButtonPress);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // With no button down QHeaderView still sees the move, so that it can change the cursor over a
    // border. The grid gets every move except those of a sizing drag.
    if (sizing_ || (grid_->options_.Contains(goColSizing) && event->buttons() == Qt::NoButton))
      QHeaderView::mouseMoveEvent(event);
    if (!sizing_) grid_->HandleMouse(event, viewport(), QEvent::MouseMove);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (sizing_) {
      sizing_ = false;
      QHeaderView::mouseReleaseEvent(event);
      return;
    }
    grid_->HandleMouse(event, viewport(), QEvent::MouseButtonRelease);
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    grid_->HandleMouse(event, viewport(), QEvent::MouseButtonDblClick);
  }
  bool viewportEvent(QEvent* event) override {
    if (event->type() == QEvent::ToolTip)
      return grid_->HandleToolTip(static_cast<QHelpEvent*>(event), viewport());
    return QHeaderView::viewportEvent(event);
  }

 private:
  bool OnSizingHandle(QPoint pos) const {
    if (!grid_->options_.Contains(goColSizing)) return false;
    // A point is on a border when the sections 3 pixels to each side differ. With a border at x
    // 81, a press at 79 compares 76 and 82, columns 0 and 1, and counts. Right of the last column
    // logicalIndexAt gives -1, so the last border can be dragged as well.
    constexpr int grip = 3;
    const int left = logicalIndexAt(pos.x() - grip);
    const int right = logicalIndexAt(pos.x() + grip);
    return left >= 0 && left != right;
  }

  TStringGrid* grid_;
  bool sizing_ = false;
};

// ---------------------------------------------------------------------------

TInplaceEdit::TInplaceEdit(QWidget* parent) : QLineEdit(parent) { setFrame(false); }

bool TInplaceEdit::event(QEvent* event) {
  const bool result = QLineEdit::event(event);
  // The hook runs after the edit has handled the event, so it sees the updated text and cannot
  // stop the event.
  if (hook_) hook_(event);
  return result;
}

// Makes the shift state, key and buttons of the event being handled available to InputShiftState,
// IsInputKeyDown and LeftButtonDown. The former state is put back at the end of the scope, also
// after an exception, so events handled inside one another each see their own.
class TStringGrid::TInputScope {
 public:
  TInputScope(TStringGrid* grid, TShiftState shift, uint16_t key, Qt::MouseButtons buttons)
      : grid_(grid), saved_(grid->input_) {
    grid_->input_ = TInputState{true, shift, key, buttons};
  }
  ~TInputScope() { grid_->input_ = saved_; }
  TInputScope(const TInputScope&) = delete;
  TInputScope& operator=(const TInputScope&) = delete;

 private:
  TStringGrid* grid_;
  TInputState saved_;
};

TStringGrid::TStringGrid(QWidget* owner) : QTableView(owner), canvas_(this) {
  model_ = new TStringGridModel(this);
  header_ = new TGridHeader(this);
  setHorizontalHeader(header_);
  header_->setDefaultSectionSize(defaultColWidth_ + 1);
  QHeaderView* rows = verticalHeader();
  rows->hide();
  rows->setMinimumSectionSize(0);
  // Sections here are one pixel larger than the sizes the grid reports; the extra pixel carries
  // the grid line. A row height of 20 is a section of 21.
  rows->setDefaultSectionSize(defaultRowHeight_ + 1);
  rows->setSectionResizeMode(QHeaderView::Fixed);
  setItemDelegate(new TGridDelegate(this));
  setShowGrid(false);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);
  setCornerButtonEnabled(false);
  setWordWrap(false);
  setAutoScroll(false);
  // Per item, so the scroll bar's value is a row number, which SetTopRow relies on.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  // Fires for widths changed from code as well as for those dragged by the user.
  connect(header_, &QHeaderView::sectionResized, this,
          [this](int, int, int) { RunGuarded([this] { ColWidthsChanged(); }); });

  options_ = {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
  colCount_ = 5;
  rowCount_ = 5;
  fixedCols_ = 1;
  fixedRows_ = 1;
  rows_.resize(size_t(rowCount_));
  current_ = anchor_ = {1, 1};
  headerHeight_ = defaultRowHeight_;
  // Only now, because the model reads the counts and rows set just above.
  setModel(model_);
  ApplyHeaderHeight();
  ApplySectionModes();
}

TStringGrid::~TStringGrid() {
  // The editor is a child widget and is destroyed by the base class after this body. Without its
  // hook, its last events no longer call out to code that belongs to the grid.
  if (editor_) editor_->SetWindowProc(nullptr);
  editorShown_ = false;
}

// --- size -------------------------------------------------------------------

void TStringGrid::SetColCount(int count) { ChangeSize(std::max(count, 1), rowCount_); }
void TStringGrid::SetRowCount(int count) { ChangeSize(colCount_, std::max(count, 1)); }

// Every change of the counts comes through here. Fixed counts and both ends of the selection are
// pulled inside the new size, and at least one column and one row stay unfixed. Cutting 5 rows to
// 1 takes fixedRows_ to 0, and adding rows later does not bring it back.
void TStringGrid::ChangeSize(int cols, int rows) {
  if (cols == colCount_ && rows == rowCount_) return;
  const int oldCols = colCount_;
  const int oldRows = rowCount_;
  // Before the cut, as the editor's text is stored into a cell that may be about to go.
  CloseEditor(true, false);
  BeginUpdate();
  colCount_ = cols;
  rowCount_ = rows;
  // Cut, the rows' room goes with them.
  rows_.resize(size_t(rows));
  if (cols < oldCols) {
    for (TRowData& row : rows_) {
      // Rows hold only as many entries as were needed, so shorter ones are left alone. Cutting the
      // others keeps old texts from coming back when columns are added again.
      if (row.cells.size() > size_t(cols)) row.cells.resize(size_t(cols));
      if (row.objects.size() > size_t(cols)) row.objects.resize(size_t(cols));
    }
  }
  fixedCols_ = std::min(fixedCols_, cols - 1);
  fixedRows_ = std::min(fixedRows_, rows - 1);
  current_.X = std::min(current_.X, cols - 1);
  current_.Y = std::min(current_.Y, rows - 1);
  anchor_.X = std::min(anchor_.X, cols - 1);
  anchor_.Y = std::min(anchor_.Y, rows - 1);
  EndUpdate();
  ApplyHeaderHeight();
  // Comes last, when counts, model and header agree again, with the old counts for comparison.
  SizeChanged(oldCols, oldRows);
}

void TStringGrid::SetFixedCols(int count) {
  // Keeps fixedCols_ below colCount_. KeyDown clamps between these two, and std::clamp needs them
  // in order.
  count = std::clamp(count, 0, colCount_ - 1);
  if (count == fixedCols_) return;
  fixedCols_ = count;
  current_.X = std::max(current_.X, fixedCols_);
  anchor_.X = std::max(anchor_.X, fixedCols_);
  InvalidateGrid();
}

void TStringGrid::SetFixedRows(int count) {
  count = std::clamp(count, 0, rowCount_ - 1);
  if (count == fixedRows_) return;
  // Gaining or losing the header row shifts each model row by one, which Qt must learn through a
  // reset. Going from 1 to 2 fixed rows leaves the model as it is.
  const bool headerChanges = (count > 0) != (fixedRows_ > 0);
  if (headerChanges) BeginUpdate();
  fixedRows_ = count;
  current_.Y = std::max(current_.Y, fixedRows_);
  anchor_.Y = std::max(anchor_.Y, fixedRows_);
  if (headerChanges) EndUpdate();
  ApplyHeaderHeight();
  InvalidateGrid();
}

void TStringGrid::SizeChanged(int, int) {}

void TStringGrid::BeginUpdate() {
  // Calls nest: only the outermost pair resets the model. While updateDepth_ is above 0, cell
  // writes send no notice of their own, which makes large fills cheap.
  if (updateDepth_++ == 0) model_->BeginReset();
}

void TStringGrid::EndUpdate() {
  // A call without a matching BeginUpdate does nothing.
  if (updateDepth_ == 0 || --updateDepth_ > 0) return;
  model_->EndReset();
  // Scroll ranges now, not at the next layout pass: code that runs right
  // after a fill (scrolling to a row, fitting the last column) needs them.
  updateGeometries();
}

// --- cells --------------------------------------------------------------------

const std::string& TStringGrid::Cells(int col, int row) const {
  // The reference points into rows_. It holds only until the cell is written or the row or the
  // grid changes size, so copy the text if it must last longer.
  if (row < 0 || row >= rowCount_ || col < 0) return kEmptyText;
  const TRowData& data = rows_[size_t(row)];
  return size_t(col) < data.cells.size() ? data.cells[size_t(col)] : kEmptyText;
}

void TStringGrid::SetCells(int col, int row, std::string text) {
  if (row < 0 || row >= rowCount_ || col < 0 || col >= colCount_) return;
  TRowData& data = rows_[size_t(row)];
  // A row gets room for its columns on the first write. After columns were added, a row filled
  // earlier is still shorter and grows here.
  if (data.cells.size() <= size_t(col)) data.cells.resize(size_t(colCount_));
  data.cells[size_t(col)] = std::move(text);
  // The reset at the end of the update makes Qt read the cells anew.
  if (updateDepth_ > 0) return;
  if (row < HeaderRows())
    model_->HeaderChanged(col);
  else
    model_->CellChanged(col, ModelRow(row));
}

intptr_t TStringGrid::Objects(int col, int row) const {
  if (row < 0 || row >= rowCount_ || col < 0) return 0;
  const TRowData& data = rows_[size_t(row)];
  return size_t(col) < data.objects.size() ? data.objects[size_t(col)] : 0;
}

void TStringGrid::SetObjects(int col, int row, intptr_t object) {
  if (row < 0 || row >= rowCount_ || col < 0 || col >= colCount_) return;
  TRowData& data = rows_[size_t(row)];
  // Objects have storage apart from the texts, so a row without any costs nothing extra.
  if (data.objects.size() <= size_t(col)) data.objects.resize(size_t(colCount_));
  data.objects[size_t(col)] = object;
  if (updateDepth_ == 0) InvalidateCell(col, row);
}

void TStringGrid::ClearRow(int row) {
  if (row < 0 || row >= rowCount_) return;
  TRowData& data = rows_[size_t(row)];
  data.cells.clear();
  data.objects.clear();
  if (updateDepth_ > 0) return;
  if (row < HeaderRows())
    model_->HeaderChanged(0);
  else
    InvalidateRow(row);
}

// --- geometry -------------------------------------------------------------------

void TStringGrid::SetDefaultColWidth(int width) {
  defaultColWidth_ = std::max(width, 0);
  header_->setDefaultSectionSize(defaultColWidth_ + 1);
  for (int c = 0; c < header_->count(); ++c) {
    // Columns hidden before are shown again: the new default applies to all of them.
    header_->showSection(c);
    header_->resizeSection(c, defaultColWidth_ + 1);
  }
}

void TStringGrid::SetDefaultRowHeight(int height) {
  defaultRowHeight_ = std::max(height, 0);
  QHeaderView* rows = verticalHeader();
  rows->setDefaultSectionSize(defaultRowHeight_ + 1);
  // Rows already at this height are skipped, which saves the work of a resize for each.
  for (int r = 0; r < rows->count(); ++r)
    if (rows->sectionSize(r) != defaultRowHeight_ + 1) rows->resizeSection(r, defaultRowHeight_ + 1);
  headerHeight_ = defaultRowHeight_;
  ApplyHeaderHeight();
}

// -1 stands for a hidden column, which differs from width 0, where the section still keeps its
// line pixel. SetColWidths takes negative widths in the same sense.
int TStringGrid::ColWidths(int col) const {
  if (col < 0 || col >= header_->count()) return defaultColWidth_;
  if (header_->isSectionHidden(col)) return -1;
  return header_->sectionSize(col) - 1;
}

void TStringGrid::SetColWidths(int col, int width) {
  if (col < 0 || col >= header_->count()) return;
  if (width < 0) {
    header_->hideSection(col);
    return;
  }
  if (header_->isSectionHidden(col)) header_->showSection(col);
  header_->resizeSection(col, width + 1);
}

int TStringGrid::RowHeights(int row) const {
  // Row 0 is drawn by the header and has no section in the vertical header, so its height is kept
  // in headerHeight_.
  if (row == 0 && HeaderRows() > 0) return headerHeight_;
  const int modelRow = ModelRow(row);
  if (modelRow < 0 || modelRow >= verticalHeader()->count()) return defaultRowHeight_;
  return verticalHeader()->sectionSize(modelRow) - 1;
}

void TStringGrid::SetRowHeights(int row, int height) {
  height = std::max(height, 0);
  if (row == 0 && HeaderRows() > 0) {
    headerHeight_ = height;
    ApplyHeaderHeight();
    return;
  }
  const int modelRow = ModelRow(row);
  if (modelRow >= 0 && modelRow < verticalHeader()->count())
    verticalHeader()->resizeSection(modelRow, height + 1);
}

void TStringGrid::ApplyHeaderHeight() {
  header_->setVisible(HeaderRows() > 0);
  header_->setFixedHeight(headerHeight_ + 1);
  // During an update EndUpdate does this, once the model is whole again.
  if (updateDepth_ == 0) updateGeometries();
}

void TStringGrid::ApplySectionModes() {
  header_->setSectionResizeMode(options_.Contains(goColSizing) ? QHeaderView::Interactive
                                                               : QHeaderView::Fixed);
}

QPoint TStringGrid::ViewportOrigin() const {
  // The header's room lies between the contents rectangle and the viewport. This is the offset to
  // add to viewport coordinates to get client ones.
  return viewport()->geometry().topLeft() - contentsRect().topLeft();
}

// Gives the cell without its grid line, in client coordinates, with Right and Bottom exclusive: a
// column of width 80 at x 0 gives 0 to 80, and the line is pixel 80. The rectangle is empty for an
// invalid or hidden cell and for one scrolled fully out of view. A cell partly in view gets its
// whole rectangle, not the visible part.
TRect TStringGrid::CellRect(int col, int row) const {
  if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_) return {};
  if (col >= header_->count() || header_->isSectionHidden(col)) return {};
  const QPoint origin = ViewportOrigin();
  const int x = header_->sectionViewportPosition(col) + origin.x();
  const int width = header_->sectionSize(col);
  int y = 0;
  int height = 0;
  if (row < HeaderRows()) {
    height = headerHeight_ + 1;
  } else {
    const QHeaderView* rows = verticalHeader();
    const int modelRow = ModelRow(row);
    if (modelRow >= rows->count()) return {};
    y = rows->sectionViewportPosition(modelRow) + origin.y();
    height = rows->sectionSize(modelRow);
    // Scrolled above or below the visible part of the table body.
    if (y + height <= origin.y() || y >= origin.y() + viewport()->height()) return {};
  }
  if (x + width <= origin.x() || x >= origin.x() + viewport()->width()) return {};
  return {x, y, x + width - 1, y + height - 1};
}

// Column and row are found separately, so one can be -1 while the other is valid, as below the
// last row. Callers must test both.
TGridCoord TStringGrid::MouseCoord(int x, int y) const {
  const QPoint origin = ViewportOrigin();
  TGridCoord cell{-1, -1};
  if (x >= origin.x() && x < origin.x() + viewport()->width())
    cell.X = header_->logicalIndexAt(x - origin.x());
  // The header's strip is grid row 0; below it the model row is moved down by the header row.
  if (HeaderRows() > 0 && y >= 0 && y < origin.y()) {
    cell.Y = 0;
  } else if (y >= origin.y() && y < origin.y() + viewport()->height()) {
    const int modelRow = verticalHeader()->logicalIndexAt(y - origin.y());
    cell.Y = modelRow < 0 ? -1 : modelRow + HeaderRows();
  }
  if (cell.X >= colCount_) cell.X = -1;
  if (cell.Y >= rowCount_) cell.Y = -1;
  return cell;
}

void TStringGrid::MouseToCell(int x, int y, int& col, int& row) const {
  const TGridCoord cell = MouseCoord(x, y);
  col = cell.X;
  row = cell.Y;
}

int TStringGrid::HorzScrollOffset() const { return header_->offset(); }

bool TStringGrid::VertScrollBarVisible() const {
  switch (verticalScrollBarPolicy()) {
    case Qt::ScrollBarAlwaysOn:
      return true;
    case Qt::ScrollBarAlwaysOff:
      return false;
    default:
      break;
  }
  // The scroll range may be out of date after a change that has not been laid out yet, so it is
  // worked out before it is read.
  const_cast<TStringGrid*>(this)->updateGeometries();
  return verticalScrollBar()->maximum() > verticalScrollBar()->minimum();
}

int TStringGrid::ClientWidth() const {
  // A grid not shown yet has no laid-out viewport.
  if (isVisible()) return viewport()->width();
  // The width is estimated from the contents rectangle, less the scroll bar if one will be needed.
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
  return contentsRect().width() - (VertScrollBarVisible() ? bar : 0);
}

QWidget* TStringGrid::ClientToWidget(int x, int y, QPoint& local) const {
  const QPoint client = QPoint(x, y) + contentsRect().topLeft();
  // y above the viewport's origin falls on the header, which is a widget of its own.
  QWidget* target = (HeaderRows() > 0 && y < ViewportOrigin().y()) ? header_->viewport() : viewport();
  local = target->mapFrom(this, client);
  return target;
}

int TStringGrid::TopRow() const {
  // Only row 0 is in the header; further fixed rows scroll with the data. With 2 fixed rows and no
  // scrolling, model row 0 is grid row 1, and the result is raised to 2, the first row that is not
  // fixed.
  const int modelRow = verticalHeader()->logicalIndexAt(0);
  return modelRow < 0 ? fixedRows_ : std::max(modelRow + HeaderRows(), fixedRows_);
}

void TStringGrid::SetTopRow(int row) {
  // Brings the scroll bar's range up to date first, since setValue cuts the value to the present
  // maximum.
  updateGeometries();
  verticalScrollBar()->setValue(std::max(0, ModelRow(row)));
}

int TStringGrid::VisibleRowCount() const {
  // Counts by the default height, whatever single rows were set to: a viewport of 210 pixels with
  // a default of 20 gives 10. At least 1, so that Page Up and Page Down always step.
  return std::max(1, viewport()->height() / (defaultRowHeight_ + 1));
}

// --- options and colours ---------------------------------------------------------

void TStringGrid::SetOptions(TGridOptions options) {
  options_ = options;
  // An editor left open would allow typing in a grid that no longer edits. What was typed so far
  // is stored.
  if (!options_.Contains(goEditing)) CloseEditor(true, false);
  ApplySectionModes();
  InvalidateGrid();
}

void TStringGrid::SetDefaultDrawing(bool on) {
  defaultDrawing_ = on;
  InvalidateGrid();
}

void TStringGrid::SetFixedColor(TColor color) {
  fixedColor_ = color;
  InvalidateGrid();
}

void TStringGrid::SetColor(TColor color) {
  color_ = color;
  InvalidateGrid();
}

void TStringGrid::SetFontColor(TColor color) {
  fontColor_ = color;
  InvalidateGrid();
}

// --- current cell and selection --------------------------------------------------

void TStringGrid::SetCol(int col) {
  // Goes the full way of a user's move: SelectCell is asked and OnClick runs, though not when the
  // column is current already.
  if (col != current_.X) FocusCell(col, current_.Y, true);
}

void TStringGrid::SetRow(int row) {
  if (row != current_.Y) FocusCell(current_.X, row, true);
}

TGridRect TStringGrid::Selection() const {
  // The two ends may lie in either order: anchor (3,5) and current (1,2) give Left 1, Top 2, Right
  // 3, Bottom 5.
  TGridRect rect{std::min(anchor_.X, current_.X), std::min(anchor_.Y, current_.Y),
                 std::max(anchor_.X, current_.X), std::max(anchor_.Y, current_.Y)};
  if (options_.Contains(goRowSelect)) {
    // Row selection stretches over all columns that are not fixed, whatever column is current.
    rect.Left = fixedCols_;
    rect.Right = colCount_ - 1;
  }
  return rect;
}

void TStringGrid::SetSelection(const TGridRect& rect) {
  const TGridRect old = Selection();
  // Left and Top become the anchor, Right and Bottom the current cell. Neither SelectCell nor
  // OnClick is run, and values outside the grid are pulled to its edge.
  anchor_ = {std::clamp(rect.Left, 0, colCount_ - 1), std::clamp(rect.Top, 0, rowCount_ - 1)};
  current_ = {std::clamp(rect.Right, 0, colCount_ - 1), std::clamp(rect.Bottom, 0, rowCount_ - 1)};
  InvalidateGridRect(old);
  InvalidateGridRect(Selection());
  ClampInView(current_.X, current_.Y);
}

bool TStringGrid::SelectCell(int ACol, int ARow) {
  bool canSelect = true;
  if (OnSelectCell) OnSelectCell(ACol, ARow, canSelect);
  return canSelect;
}

void TStringGrid::FocusCell(int col, int row, bool moveAnchor) {
  // Click follows even when SelectCell refused the move.
  MoveCurrent(col, row, moveAnchor, true);
  Click();
}

bool TStringGrid::MoveCurrent(int col, int row, bool moveAnchor, bool show) {
  // The one check that throws; the mouse and key paths bring their cells into range before they
  // get here.
  if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_)
    throw ERangeError("Grid index out of range");
  // Asked before anything changes, so a refusal leaves the selection and the editor as they were.
  // It is also asked when the cell is the current one already.
  if (!SelectCell(col, row)) return false;
  if (TGridCoord{col, row} != current_) CloseEditor(true, false);
  // The old selection has to be taken before current_ changes, as both the old and the new area
  // need repainting.
  const TGridRect old = Selection();
  current_ = {col, row};
  // Without goRangeSelect the anchor always follows, which keeps the selection at one cell, or at
  // one row with goRowSelect.
  if (moveAnchor || !options_.Contains(goRangeSelect)) anchor_ = current_;
  InvalidateGridRect(old);
  InvalidateGridRect(Selection());
  if (show) ClampInView(col, row);
  return true;
}

// Extends the selection: anchor_ is the end that moves, while current_ stays. From current (1,2),
// Shift+Down three times puts the anchor at (1,5) and selects rows 2 to 5. SelectCell is not asked
// for the cells passed. Without range selection, or with editing on, it is a plain move.
void TStringGrid::MoveAnchor(TGridCoord cell) {
  if (!options_.Contains(goRangeSelect) || options_.Contains(goEditing)) {
    MoveCurrent(cell.X, cell.Y, true, true);
    return;
  }
  const TGridRect old = Selection();
  anchor_ = cell;
  InvalidateGridRect(old);
  InvalidateGridRect(Selection());
  ClampInView(cell.X, cell.Y);
}

void TStringGrid::ClampInView(int col, int row) {
  // Inside an update the model is in the middle of a reset and must not be asked for an index.
  if (updateDepth_ > 0 || colCount_ == 0) return;
  // A hidden column has no place to scroll to. The column at the left edge stands in for it, so
  // that only the row is brought into view.
  if (col >= 0 && col < header_->count() && header_->isSectionHidden(col)) col = columnAt(0);
  if (col < 0) col = 0;
  if (row < HeaderRows()) {
    if (model_->rowCount() == 0) return;
    // A header row is always in view. Taking the topmost model row keeps the vertical position and
    // scrolls sideways only.
    scrollTo(model_->index(verticalHeader()->logicalIndexAt(0) < 0 ? 0 : verticalHeader()->logicalIndexAt(0),
                           col));
    return;
  }
  scrollTo(model_->index(ModelRow(row), col));
}

void TStringGrid::Click() {
  if (OnClick) OnClick();
}

void TStringGrid::DblClick() {
  if (OnDblClick) OnDblClick();
}

// --- painting ---------------------------------------------------------------------

void TStringGrid::InvalidateClientRect(const TRect& rect) {
  if (rect.IsEmpty()) return;
  const QPoint origin = ViewportOrigin();
  // The rectangle may touch both widgets. The header shares the client origin and takes it
  // unchanged; the viewport needs it shifted.
  if (HeaderRows() > 0 && rect.Top < origin.y()) header_->viewport()->update(rect.ToQRect());
  viewport()->update(rect.ToQRect().translated(-origin));
}

void TStringGrid::InvalidateCell(int col, int row) {
  TRect rect = CellRect(col, row);
  if (rect.IsEmpty()) return;
  // CellRect leaves out the grid line, which has to be repainted too.
  ++rect.Right;
  ++rect.Bottom;
  InvalidateClientRect(rect);
}

void TStringGrid::InvalidateRow(int row) {
  if (row < HeaderRows()) {
    header_->viewport()->update();
    return;
  }
  // Any visible cell tells the row's top and bottom, so the first one found is enough to repaint
  // the full width. A row out of view finds none and costs no repaint.
  for (int c = 0; c < colCount_; ++c) {
    const TRect rect = CellRect(c, row);
    if (rect.IsEmpty()) continue;
    InvalidateClientRect({0, rect.Top, ViewportOrigin().x() + viewport()->width(), rect.Bottom + 1});
    return;
  }
}

void TStringGrid::InvalidateGrid() {
  viewport()->update();
  header_->viewport()->update();
}

void TStringGrid::InvalidateGridRect(const TGridRect& rect) {
  // Moving from one row to the next repaints just these two rows; a selection over several rows
  // repaints everything.
  if (rect.Top == rect.Bottom) {
    InvalidateRow(rect.Top);
    return;
  }
  InvalidateGrid();
}

// full includes the pixel column and row of the grid line; where is the cell inside it. Brush and
// font colours are set before DrawCell, so an OnDrawCell handler finds them ready and may change
// them.
void TStringGrid::PaintCell(QPainter* painter, int col, int row, const TRect& full) {
  const TRect where{full.Left, full.Top, full.Right - 1, full.Bottom - 1};
  const bool fixed = col < fixedCols_ || row < fixedRows_;
  TGridDrawState state;
  bool focused = false;
  bool selected = false;
  if (fixed) {
    state.Include(gdFixed);
  } else {
    // A fixed cell is neither focused nor selected, even if a selection set from code covers it.
    focused = col == current_.X && row == current_.Y && hasFocus();
    const TGridRect sel = Selection();
    selected = col >= sel.Left && col <= sel.Right && row >= sel.Top && row <= sel.Bottom;
    state.Set(gdFocused, focused).Set(gdSelected, selected);
  }
  painter->save();
  painter->setFont(font());
  canvas_.Begin(painter);
  canvas_.Font.Color = fontColor_;
  if (fixed) {
    canvas_.Brush.Color = fixedColor_;
  } else if (selected &&
             (!focused || options_.Contains(goDrawFocusSelected) || options_.Contains(goRowSelect))) {
    canvas_.Brush.Color = clHighlight;
    canvas_.Font.Color = clHighlightText;
  } else {
    canvas_.Brush.Color = color_;
  }
  try {
    if (defaultDrawing_) canvas_.FillRect(where);
    DrawCell(col, row, where, state);
    if (defaultDrawing_ && fixed) canvas_.Frame3D(where, clBtnHighlight, clBtnShadow);
    if (defaultDrawing_ && focused && !options_.Contains(goRowSelect) && !editorShown_)
      canvas_.DrawFocusRect(where);
  } catch (...) {
    // Only this cell's drawing is cut short; the lines below are still drawn and the canvas and
    // painter are still put in order.
    ShowLater(this, std::current_exception());
  }
  // The grid lines in the last pixel column and row of the cell.
  const bool vertLine = options_.Contains(fixed ? goFixedVertLine : goVertLine);
  const bool horzLine = options_.Contains(fixed ? goFixedHorzLine : goHorzLine);
  const QColor lineColor = ColorToQColor(fixed ? clBlack : clSilver);
  const QColor background = ColorToQColor(color_);
  // A clip set while the cell was drawn would cut off the lines. The restore at the end brings
  // back the painter's own clip.
  painter->setClipping(false);
  // Without a line the pixel is filled with the grid's colour, since the cell's own fill stops
  // short of it.
  painter->fillRect(QRect(full.Right - 1, full.Top, 1, full.Height()), vertLine ? lineColor : background);
  painter->fillRect(QRect(full.Left, full.Bottom - 1, full.Width(), 1), horzLine ? lineColor : background);
  canvas_.End();
  painter->restore();
}

void TStringGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  // OnDrawCell runs afterwards and paints over the text. With default drawing off, the handler
  // finds neither background nor text.
  if (defaultDrawing_) canvas_.TextRect(ARect, ARect.Left + 2, ARect.Top + 2, Cells(ACol, ARow));
  if (OnDrawCell) OnDrawCell(ACol, ARow, ARect, AState);
}

// --- input ------------------------------------------------------------------------------

TShiftState TStringGrid::InputShiftState() const {
  if (input_.active) return input_.shift;
  // Asked of the platform: the state kept from the last event may be stale.
  return ShiftStateFromQt(QGuiApplication::queryKeyboardModifiers(), QGuiApplication::mouseButtons());
}

// Modifier keys are answered from the shift state, left and right Ctrl alike. Any other key counts
// as down only while its own event is being handled.
bool TStringGrid::IsInputKeyDown(uint16_t vk) const {
  const TShiftState shift = InputShiftState();
  switch (vk) {
    case VK_SHIFT:
      return shift.Contains(ssShift);
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
      return shift.Contains(ssCtrl);
    case VK_MENU:
      return shift.Contains(ssAlt);
    default:
      // Mouse events store key 0, which must not match as a key.
      return input_.active && input_.key == vk && vk != 0;
  }
}

bool TStringGrid::LeftButtonDown() const {
  return (input_.active ? input_.buttons : QGuiApplication::mouseButtons()) & Qt::LeftButton;
}

void TStringGrid::SetGridCursor(TGridCursor cursor) {
  // Handlers may call this on every mouse move; an unchanged cursor ends here.
  if (cursor == cursor_) return;
  cursor_ = cursor;
  switch (cursor) {
    case crGridHandPoint:
      // The header has its own viewport and cursor, so both are set in each case.
      viewport()->setCursor(Qt::PointingHandCursor);
      header_->viewport()->setCursor(Qt::PointingHandCursor);
      break;
    case crGridRowSelect:
      viewport()->setCursor(RowSelectCursor());
      header_->viewport()->setCursor(RowSelectCursor());
      break;
    default:
      viewport()->unsetCursor();
      header_->viewport()->unsetCursor();
      break;
  }
}

void TStringGrid::HandleMouse(QMouseEvent* event, QWidget* source, QEvent::Type type) {
  // source is the header's or the table's viewport. Both are mapped to the same client
  // coordinates, so the methods called below need not know where the event came from.
  const QPoint client = source->mapTo(this, event->position().toPoint()) - contentsRect().topLeft();
  TShiftState shift = ShiftStateFromQt(event->modifiers(), event->buttons());
  const TMouseButton button = event->button() == Qt::RightButton    ? mbRight
                              : event->button() == Qt::MiddleButton ? mbMiddle
                                                                    : mbLeft;
  // Opened before any handler runs. On a release, buttons() no longer holds the button let go.
  TInputScope scope(this, shift, 0, event->buttons());
  event->accept();
  RunGuarded([&] {
    switch (type) {
      case QEvent::MouseButtonPress:
        // Comes before MouseDown: taking the focus from an open editor stores its text through
        // eventFilter, so the press then finds the editor closed.
        if (!hasFocus() && focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
        MouseDown(button, shift, client.x(), client.y());
        break;
      case QEvent::MouseButtonDblClick:
        DblClick();
        // The second press of a double click arrives as a press with ssDouble, after DblClick.
        MouseDown(button, shift.Include(ssDouble), client.x(), client.y());
        break;
      case QEvent::MouseMove:
        MouseMove(shift, client.x(), client.y());
        break;
      case QEvent::MouseButtonRelease:
        MouseUp(button, shift, client.x(), client.y());
        break;
      default:
        break;
    }
  });
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
  HandleMouse(event, viewport(), QEvent::MouseButtonPress);
}
void TStringGrid::mouseMoveEvent(QMouseEvent* event) { HandleMouse(event, viewport(), QEvent::MouseMove); }
void TStringGrid::mouseReleaseEvent(QMouseEvent* event) {
  HandleMouse(event, viewport(), QEvent::MouseButtonRelease);
}
void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  HandleMouse(event, viewport(), QEvent::MouseButtonDblClick);
}

void TStringGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && Shift.Contains(ssDouble)) {
    // The first press of a double click has moved there already, unless the
    // platform sent the double click alone.
    const TGridCoord cell = MouseCoord(X, Y);
    if (cell.X >= fixedCols_ && cell.Y >= fixedRows_ && cell != current_)
      MoveCurrent(cell.X, cell.Y, true, true);
  } else if (Button == mbLeft) {
    const TGridCoord cell = MouseCoord(X, Y);
    if (cell.X >= fixedCols_ && cell.Y >= fixedRows_) {
      // The first click on a cell moves there, and a further click on the current cell opens the
      // editor.
      if (options_.Contains(goEditing) && cell == current_ && !editorShown_) {
        ShowEditor();
      } else if (options_.Contains(goRangeSelect) && Shift.Contains(ssShift)) {
        MoveAnchor(cell);
      } else {
        MoveCurrent(cell.X, cell.Y, true, true);
      }
      // Set only for a left press on a cell that is not fixed, so the release runs Click for those
      // alone. The second press of a double click does not set it, and so its release adds no
      // further Click.
      selecting_ = true;
    }
  }
  // The handler runs after the move and sees the new current cell.
  if (OnMouseDown) OnMouseDown(Button, Shift, X, Y);
}

void TStringGrid::MouseMove(TShiftState Shift, int X, int Y) {
  // LeftButtonDown is asked as well, in case the release never reached the grid.
  if (selecting_ && LeftButtonDown()) {
    const TGridCoord cell = MouseCoord(X, Y);
    if (cell.X >= fixedCols_ && cell.Y >= fixedRows_) {
      if (options_.Contains(goRangeSelect) && !options_.Contains(goEditing)) {
        // While dragging a range the cell pressed first stays current and the anchor follows the
        // mouse. Otherwise the current cell follows, and SelectCell is asked on the way.
        if (cell != anchor_) MoveAnchor(cell);
      } else if (cell != current_) {
        MoveCurrent(cell.X, cell.Y, true, true);
      }
    }
  }
  if (OnMouseMove) OnMouseMove(Shift, X, Y);
}

void TStringGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (selecting_) {
    // Cleared before Click, so a handler that opens a dialog or throws does not leave the drag
    // running.
    selecting_ = false;
    if (Button == mbLeft) Click();
  }
  if (OnMouseUp) OnMouseUp(Button, Shift, X, Y);
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
  const TShiftState shift = ShiftStateFromQt(event->modifiers());
  const uint16_t vk = VirtualKeyFromQt(event->key());
  TInputScope scope(this, shift, vk, QGuiApplication::mouseButtons());
  RunGuarded([&] {
    // A copy, as OnKeyDown may change it. Setting it to 0 stops KeyDown only; the character still
    // goes to KeyPress. QTableView's own key handling is not called at all.
    uint16_t key = vk;
    if (key != 0) KeyDown(key, shift);
    char16_t ch = KeyChar(*event);
    if (ch != 0) KeyPress(ch);
  });
  // Escape and Tab belong to the window.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
    event->ignore();
  else
    event->accept();
}

void TStringGrid::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(Key, Shift);
  if (Key == 0) return;
  // With Shift the step starts from the anchor, the end that MoveAnchor moves.
  const bool rangeStep = Shift.Contains(ssShift) && options_.Contains(goRangeSelect);
  TGridCoord next = rangeStep ? anchor_ : current_;
  const bool rowSelect = options_.Contains(goRowSelect);
  int step = 0;  // horizontal direction, to step over hidden columns
  switch (Key) {
    case VK_UP:
      --next.Y;
      break;
    case VK_DOWN:
      ++next.Y;
      break;
    case VK_PRIOR:
      next.Y -= VisibleRowCount();
      break;
    case VK_NEXT:
      next.Y += VisibleRowCount();
      break;
    case VK_HOME:
      // With row selection Home and End go to the first and last row and Left and Right do
      // nothing, as there is no single column to move.
      if (Shift.Contains(ssCtrl) || rowSelect) next.Y = fixedRows_;
      if (!rowSelect) next.X = fixedCols_, step = 1;
      break;
    case VK_END:
      if (Shift.Contains(ssCtrl) || rowSelect) next.Y = rowCount_ - 1;
      if (!rowSelect) next.X = colCount_ - 1, step = -1;
      break;
    case VK_LEFT:
      if (!rowSelect) --next.X, step = -1;
      break;
    case VK_RIGHT:
      if (!rowSelect) ++next.X, step = 1;
      break;
    case VK_F2:
      if (options_.Contains(goEditing)) ShowEditor();
      return;
    default:
      return;
  }
  // Page Up from row 3 with 10 visible rows gives -7 and ends on the first row that is not fixed.
  next.X = std::clamp(next.X, fixedCols_, colCount_ - 1);
  next.Y = std::clamp(next.Y, fixedRows_, rowCount_ - 1);
  // ColWidths is -1 for a hidden column. Going left from 4 with 3 hidden, next.X becomes 3 and
  // then 2. If only hidden columns remain up to the edge, the column stays where the step began.
  while (step != 0 && ColWidths(next.X) < 0) {
    const int x = next.X + step;
    if (x < fixedCols_ || x >= colCount_) {
      next.X = rangeStep ? anchor_.X : current_.X;
      break;
    }
    next.X = x;
  }
  if (rangeStep) {
    if (next != anchor_) MoveAnchor(next);
    return;
  }
  // At the edge of the grid next equals current_, so neither SelectCell nor OnClick is run.
  if (next != current_) FocusCell(next.X, next.Y, true);
}

void TStringGrid::KeyPress(char16_t& Key) {
  if (OnKeyPress) OnKeyPress(Key);
  // OnKeyPress sets the character to 0 to drop it.
  if (Key == 0) return;
  // Enter closes an open editor with its text stored, or opens one, and is used up either way.
  if (Key == 13 && !options_.Contains(goAlwaysShowEditor)) {
    if (options_.Contains(goEditing)) {
      if (editorShown_)
        HideEditor();
      else
        ShowEditor();
    }
    Key = 0;
    return;
  }
  // Typing on a cell opens the editor with the typed character in place of the old text; Backspace
  // opens it empty.
  if (options_.Contains(goEditing) && !editorShown_ && (Key == 8 || Key >= 32)) ShowEditorChar(Key);
}

bool TStringGrid::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) return HandleToolTip(static_cast<QHelpEvent*>(event), viewport());
  return QTableView::viewportEvent(event);
}

bool TStringGrid::HandleToolTip(QHelpEvent* event, QWidget* source) {
  if (!showHint_) {
    // Left unaccepted, so that Qt can offer the event to the parent's tool tip.
    event->ignore();
    return true;
  }
  const QPoint client = source->mapTo(this, event->pos()) - contentsRect().topLeft();
  THintInfo info;
  info.CursorPos = {client.x(), client.y()};
  // The hint stays while the mouse is inside this rectangle. It starts as the whole client area,
  // and HintShow may narrow it, for example to one cell.
  info.CursorRect = {0, 0, contentsRect().width(), contentsRect().height()};
  info.HintStr = hint_;
  RunGuarded([&] { HintShow(info); });
  if (info.HintStr.empty()) {
    QToolTip::hideText();
    return true;
  }
  const QRect area = info.CursorRect.ToQRect().translated(contentsRect().topLeft());
  // showText wants the rectangle in the coordinates of the widget it is given, here the header's
  // or the table's viewport.
  const QRect inSource(source->mapFrom(this, area.topLeft()), area.size());
  QToolTip::showText(event->globalPos(), ToQString(info.HintStr), source, inSource, info.HideTimeout);
  return true;
}

void TStringGrid::enterEvent(QEnterEvent* event) {
  QTableView::enterEvent(event);
  RunGuarded([this] { MouseEntered(); });
}

void TStringGrid::leaveEvent(QEvent* event) {
  QTableView::leaveEvent(event);
  RunGuarded([this] { MouseLeft(); });
}

void TStringGrid::focusInEvent(QFocusEvent* event) {
  QTableView::focusInEvent(event);
  // Only the current cell looks different with and without the focus, so no more is repainted.
  InvalidateCell(current_.X, current_.Y);
}

void TStringGrid::focusOutEvent(QFocusEvent* event) {
  QTableView::focusOutEvent(event);
  InvalidateCell(current_.X, current_.Y);
}

// --- the in-place editor -------------------------------------------------------------

bool TStringGrid::EditorMode() const { return editorShown_; }

void TStringGrid::SetEditorMode(bool on) {
  if (on)
    ShowEditor();
  else
    HideEditor();
}

bool TStringGrid::CanEditShow() {
  // Row selection rules out editing, and fixed cells cannot be edited.
  return options_.Contains(goEditing) && !options_.Contains(goRowSelect) && current_.X >= fixedCols_ &&
         current_.Y >= fixedRows_;
}

std::string TStringGrid::GetEditText(int ACol, int ARow) {
  std::string value = Cells(ACol, ARow);
  if (OnGetEditText) OnGetEditText(ACol, ARow, value);
  return value;
}

void TStringGrid::SetEditText(int ACol, int ARow, const std::string& Value) {
  // The cell is written only if the text differs, but the event runs each time the editor stores.
  if (Cells(ACol, ARow) != Value) SetCells(ACol, ARow, Value);
  DoSetEditTextEvent(ACol, ARow, Value);
}

void TStringGrid::DoSetEditTextEvent(int ACol, int ARow, const std::string& Value) {
  if (OnSetEditText) OnSetEditText(ACol, ARow, Value);
}

void TStringGrid::ShowEditor() {
  if (editorShown_ || !CanEditShow()) return;
  if (!editor_) {
    // Made on first use and then kept. As a child of the viewport it is clipped to the table body,
    // and the filter lets the grid see its keys and focus changes first.
    editor_ = new TInplaceEdit(viewport());
    editor_->installEventFilter(this);
  }
  // Remembered apart from current_, so that closing writes to the cell the editor was opened on.
  editCol_ = current_.X;
  editRow_ = current_.Y;
  const std::string text = GetEditText(editCol_, editRow_);
  editor_->setText(ToQString(text));
  // The cell must be in view before PlaceEditor, as CellRect is empty for one scrolled away.
  ClampInView(editCol_, editRow_);
  PlaceEditor();
  editorShown_ = true;
  editor_->show();
  editor_->setFocus(Qt::OtherFocusReason);
  // Repaints the cell without its focus rectangle, which is left out while the editor is shown.
  InvalidateCell(editCol_, editRow_);
}

void TStringGrid::ShowEditorChar(char16_t ch) {
  ShowEditor();
  // ShowEditor may have declined, and then there may be no editor object yet.
  if (!editorShown_) return;
  if (ch == 8)
    editor_->clear();
  else
    editor_->setText(QString(QChar(ch)));
  // Puts the cursor behind the character with nothing selected, so the next key adds to it.
  editor_->end(false);
}

void TStringGrid::PlaceEditor() {
  const TRect rect = CellRect(editCol_, editRow_);
  if (rect.IsEmpty()) return;
  editor_->setGeometry(rect.ToQRect().translated(-ViewportOrigin()));
}

void TStringGrid::HideEditor() { CloseEditor(true, true); }

void TStringGrid::CloseEditor(bool store, bool refocus) {
  if (!editorShown_ || !editor_) return;
  // Cleared first, because storing runs handlers and hiding the editor takes its focus away; both
  // can lead back here, and the check above then ends the second call.
  editorShown_ = false;
  const bool hadFocus = editor_->hasFocus();
  const std::string text = editor_->text().toStdString();
  if (store) SetEditText(editCol_, editRow_, text);
  // Before hide, since Qt passes the focus of a hidden widget on to another one by itself.
  if (refocus && hadFocus) setFocus(Qt::OtherFocusReason);
  editor_->hide();
  InvalidateCell(editCol_, editRow_);
}

bool TStringGrid::eventFilter(QObject* watched, QEvent* event) {
  if (editor_ && watched == editor_) {
    if (event->type() == QEvent::KeyPress) {
      auto* keyEvent = static_cast<QKeyEvent*>(event);
      bool handled = false;
      EditorKey(keyEvent, handled);
      // Returning true keeps the key from the editor; all others reach it as usual.
      if (handled) return true;
    } else if (event->type() == QEvent::FocusOut && editorShown_) {
      // Focus elsewhere keeps what was typed.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      // Switching to another window or opening the editor's menu also takes the focus, but the
      // editing goes on afterwards.
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        RunGuarded([this] { CloseEditor(true, false); });
    }
  }
  return QTableView::eventFilter(watched, event);
}

void TStringGrid::EditorKey(QKeyEvent* event, bool& handled) {
  const TShiftState shift = ShiftStateFromQt(event->modifiers());
  const uint16_t vk = VirtualKeyFromQt(event->key());
  TInputScope scope(this, shift, vk, QGuiApplication::mouseButtons());
  switch (vk) {
    case VK_RETURN: {
      handled = true;
      RunGuarded([&] {
        char16_t key = 13;
        // Goes through KeyPress like Enter in the grid, so OnKeyPress sees it and may drop it
        // before the editor is closed.
        KeyPress(key);
      });
      break;
    }
    case VK_ESCAPE:
      handled = true;
      // Discards the typed text: the cell keeps its value and SetEditText is not run.
      RunGuarded([this] { CloseEditor(false, true); });
      break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      handled = true;
      RunGuarded([&] {
        uint16_t key = vk;
        // These keys move the grid's current cell, and MoveCurrent stores the text when the cell
        // changes. Left, Right, Home and End stay with the editor to move its cursor.
        KeyDown(key, shift);
      });
      break;
    }
    default:
      break;
  }
}
