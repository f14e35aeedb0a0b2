/*
 * The form edits its own list, Entries, and the grid is only a view of it: each cell is painted by
 * lbFINEntrysDrawCell, which asks CellText for the text at that moment. Grid row 0 is the header
 * and row r shows entry r - 1, so handlers convert the selected row before touching the list.
 * After a change they adjust the row count where needed and invalidate the grid. Buttons and keys
 * share the same handlers, and edits take effect in Entries at once, not on closing.
 */
#include "TFrmMultiFin.h"

#include "Canvas.h"

#include <QKeyEvent>

TfrmMultiFIN* frmMultiFIN = nullptr;

TfrmMultiFIN::TfrmMultiFIN(const VINList& list, QWidget* owner) : TVumoForm(owner), Entries(list) {
  // Must come first: the control pointers have no value until this call, and all connections below
  // use them.
  createComponents();
  // One header row plus one row per entry, but never below two, so an empty list still shows a
  // blank line: 0 entries give 2 rows, 1 gives 2, 3 give 4.
  lbFINEntrys->SetRowCount(Entries.IsEmpty() ? 2 : static_cast<int>(Entries.Count()) + 1);
  lbFINEntrys->InvalidateGrid();

  ConnectHandler(btnAdd, &QPushButton::clicked, this, &TfrmMultiFIN::btnAddClick);
  ConnectHandler(edtNewFIN, &TEdit::OnChange, this, &TfrmMultiFIN::edtNewFINChange);
  ConnectKeyUp(edtNewFIN, [this](uint16_t key) { edtNewFINKeyUp(key); });
  ConnectKeyUp(lbFINEntrys, [this](uint16_t key) { lbFINEntrysKeyUp(key); });
  ConnectHandler(btnRemove, &QPushButton::clicked, this, &TfrmMultiFIN::btnRemoveClick);
  ConnectHandler(btnMoveEntryUp, &QToolButton::clicked, this, &TfrmMultiFIN::btnMoveEntryUpClick);
  ConnectHandler(btnMoveEntryDown, &QToolButton::clicked, this, &TfrmMultiFIN::btnMoveEntryDownClick);
  ConnectHandler(btnClose, &QPushButton::clicked, this, &TfrmMultiFIN::btnCloseClick);
  lbFINEntrys->OnDrawCell = [this](int c, int r, const TRect& rect, TGridDrawState state) {
    lbFINEntrysDrawCell(c, r, rect, state);
  };
}

void TfrmMultiFIN::createComponents() {
  setObjectName("frmMultiFIN");
  setWindowTitle("KFZ - Identnummern");
  setWindowFlags(kFixedDialogFlags);
  setFixedSize(452, 282);
  setKeyPreview(true);

  Label1 = NewLabel(this, "Label1", "Fahrzeug Identifikationsnummern:", 8, 8, 300);
  lbFINEntrys = new TStringGrid(this);
  lbFINEntrys->setObjectName("lbFINEntrys");
  lbFINEntrys->setGeometry(8, 26, 400, 140);
  lbFINEntrys->SetColCount(3);
  lbFINEntrys->SetRowCount(2);
  lbFINEntrys->SetFixedRows(1);
  lbFINEntrys->SetFixedCols(0);
  lbFINEntrys->SetDefaultRowHeight(17);
  lbFINEntrys->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect});
  // With default drawing off, cell text appears only through the OnDrawCell handler set in the
  // constructor.
  lbFINEntrys->SetDefaultDrawing(false);
  lbFINEntrys->SetColWidths(0, 50);
  lbFINEntrys->SetColWidths(1, 100);
  // The columns take 50 + 100 + 226 = 376 of the 400 pixels; the rest leaves room for the
  // permanently shown scroll bar and the grid lines.
  lbFINEntrys->SetColWidths(2, 226);
  lbFINEntrys->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  btnMoveEntryUp = new QToolButton(this);
  btnMoveEntryUp->setObjectName("btnMoveEntryUp");
  btnMoveEntryUp->setArrowType(Qt::UpArrow);
  btnMoveEntryUp->setToolTip("nach oben");
  btnMoveEntryUp->setGeometry(416, 26, 28, 28);
  btnMoveEntryDown = new QToolButton(this);
  btnMoveEntryDown->setObjectName("btnMoveEntryDown");
  btnMoveEntryDown->setArrowType(Qt::DownArrow);
  btnMoveEntryDown->setToolTip("nach unten");
  btnMoveEntryDown->setGeometry(416, 58, 28, 28);

  btnRemove = new QPushButton("Entfernen", this);
  btnRemove->setObjectName("btnRemove");
  btnRemove->setGeometry(8, 172, 90, 25);

  Label2 = NewLabel(this, "Label2", "Neuer Eintrag:", 8, 208, 90);
  edtNewFIN = NewEdit(this, "edtNewFIN", 100, 204, 200);
  edtNewFIN->SetUpperCase();
  // Only an upper limit: btnAddClick accepts shorter text as well.
  edtNewFIN->setMaxLength(17);
  btnAdd = new QPushButton("Hinzufügen", this);
  btnAdd->setObjectName("btnAdd");
  btnAdd->setGeometry(308, 202, 100, 25);

  static_lbl_hint =
      NewLabel(this, "static_lbl_hint",
               "Hinweis: Der erste Eintrag muss Feld E der Zulassungsbescheinigung Teil 1 entsprechen", 8,
               234, 436, 13);
  btnClose = new QPushButton("Schließen", this);
  btnClose->setObjectName("btnClose");
  btnClose->setGeometry(354, 252, 90, 25);

  // In a dialog Qt lets Return press an auto-default button. Turning that off leaves Return in
  // edtNewFIN to edtNewFINKeyUp alone.
  for (QPushButton* button : {btnRemove, btnAdd, btnClose}) button->setAutoDefault(false);
  setTabOrder(lbFINEntrys, btnRemove);
  setTabOrder(btnRemove, edtNewFIN);
  setTabOrder(edtNewFIN, btnAdd);
  setTabOrder(btnAdd, btnClose);
}

// Appends without checking length or duplicates and without touching the grid; btnAddClick adjusts
// the rows afterwards. Type 1 marks a hand-entered VIN.
void TfrmMultiFIN::AddVIN(const std::string& text) { Entries.Add(TVIN{text, 1}); }

void TfrmMultiFIN::btnAddClick() {
  const std::string text = edtNewFIN->text().toStdString();
  if (!text.empty()) {
    AddVIN(text);
    edtNewFIN->clear();
    // The first entry fills the blank row that is already there, so the grid grows only from the
    // second on: 0 to 1 entries stays at 2 rows, 1 to 2 goes to 3.
    if (Entries.Count() > 1) lbFINEntrys->SetRowCount(lbFINEntrys->RowCount() + 1);
    lbFINEntrys->InvalidateGrid();
    SetFontColor(edtNewFIN, clBlack);
  } else {
    SetFontColor(edtNewFIN, clRed);
  }
}

void TfrmMultiFIN::edtNewFINKeyUp(uint16_t key) {
  if (key == VK_RETURN) btnAddClick();
}

void TfrmMultiFIN::edtNewFINChange() {
  // The red set by an empty attempt stays until two characters are present.
  if (edtNewFIN->text().size() >= 2) SetFontColor(edtNewFIN, clBlack);
}

void TfrmMultiFIN::btnRemoveClick() {
  const int row = lbFINEntrys->Row();
  // Row 0 is the header, and row 1 exists even with an empty list, so both must be ruled out.
  // Testing row >= 1 first also keeps row - 1 from wrapping in the unsigned cast.
  if (row >= 1 && !Entries.IsEmpty() && static_cast<size_t>(row - 1) < Entries.Count()) {
    Entries.Erase(static_cast<size_t>(row - 1));
    // Removing the last entry keeps its row as the blank line: 3 entries go from 4 rows to 3, 1
    // entry stays at 2.
    if (!Entries.IsEmpty()) lbFINEntrys->SetRowCount(lbFINEntrys->RowCount() - 1);
  }
  lbFINEntrys->InvalidateGrid();
}

void TfrmMultiFIN::lbFINEntrysKeyUp(uint16_t key) {
  if (key == VK_DELETE) btnRemoveClick();
}

void TfrmMultiFIN::SelectRow(int row) {
  // Both calls are needed: the selection spans all columns of the row, while the current row is
  // what Row() returns to the next move or removal.
  lbFINEntrys->SetSelection({0, row, lbFINEntrys->ColCount() - 1, row});
  lbFINEntrys->SetRow(row);
}

void TfrmMultiFIN::btnMoveEntryUpClick() {
  const int row = lbFINEntrys->Row();
  // Row 3 is entry 2 and trades with entry 1. On row 1 the target is -1, which SwapEntries
  // refuses, so the selection stays put.
  if (SwapEntries(row - 1, row - 2)) SelectRow(row - 1);
}

void TfrmMultiFIN::btnMoveEntryDownClick() {
  const int row = lbFINEntrys->Row();
  // With 3 entries, row 3 asks for entries 2 and 3; index 3 is out of range and nothing moves.
  if (SwapEntries(row - 1, row)) SelectRow(row + 1);
}

bool TfrmMultiFIN::SwapEntries(int a, int b) {
  const int count = static_cast<int>(Entries.Count());
  if (a < 0 || b < 0 || a >= count || b >= count || a == b) return false;
  TVIN& first = Entries.At(static_cast<size_t>(a));
  TVIN& second = Entries.At(static_cast<size_t>(b));
  const bool handAndObd = (first.type == 1 && second.type == 2) || (first.type == 2 && second.type == 1);
  // Mixed types are refused only when index 0 is involved, in either direction. Entries 1 and 2
  // may trade whatever their types, and two entries of the same type may trade the first place.
  if ((a == 0 || b == 0) && handAndObd) {
    MessageDlg(
        "Verschieben nicht möglich:\nSind Handeingegebene VINs vorhanden, muss eine Handeingegebene VIN "
        "immer an erster stelle stehen.",
        mtWarning, mbOK);
    return false;
  }
  std::swap(first, second);
  lbFINEntrys->InvalidateGrid();
  return true;
}

void TfrmMultiFIN::btnCloseClick() { setModalResult(mrCancel); }

void TfrmMultiFIN::FormShow() {
  activateWindow();
  edtNewFIN->setFocus();
}

void TfrmMultiFIN::FormKeyPress(char16_t& key) {
  if (key != 27) return;
  // Cleared before closing so that the key counts as consumed for whoever passed it by reference.
  key = 0;
  btnCloseClick();
}

std::string TfrmMultiFIN::CellText(int col, int row) const {
  if (row == 0) {
    static const char* const kHeader[] = {"Nr.", "Eingabeart", "VIN"};
    return col >= 0 && col < 3 ? kHeader[col] : "";
  }
  // Covers the blank row of an empty list, which the grid still asks to have drawn.
  if (row < 1 || Entries.IsEmpty() || static_cast<size_t>(row - 1) >= Entries.Count()) return "";
  const TVIN& entry = Entries.At(static_cast<size_t>(row - 1));
  switch (col) {
    case 0:
      // The first entry has no number and the count starts at the second: row 1 is "VIN", row 2
      // "VIN1", row 3 "VIN2".
      return row == 1 ? "VIN" : "VIN" + std::to_string(row - 1);
    case 1:
      return VINTypeText(entry.type);
    case 2:
      return entry.vin;
    default:
      return "";
  }
}

void TfrmMultiFIN::lbFINEntrysDrawCell(int ACol, int ARow, const TRect& Rect, TGridDrawState State) {
  (void)State;
  TCanvas* canvas = lbFINEntrys->Canvas();
  canvas->FillRect(Rect);
  // Keeps the text off the grid lines: a cell 50 wide and 17 high leaves 46 by 15 for it.
  const TRect inner{Rect.Left + 2, Rect.Top + 1, Rect.Right - 2, Rect.Bottom - 1};
  canvas->DrawText(CellText(ACol, ARow), inner, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}
