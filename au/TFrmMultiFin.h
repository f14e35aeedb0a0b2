#pragma once
// "KFZ - Identnummern": edits the VINs of the vehicle in the AU entry: adds a
// hand-entered VIN, removes one and moves entries under the rule that a
// hand-entered VIN and one read over OBD never trade the first place.
#include "Controls.h"
#include "Forms.h"
#include "StringGrid.h"
#include "Tvehicle.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <string>

class TfrmMultiFIN : public TVumoForm {
  Q_OBJECT

 public:
  TfrmMultiFIN(const VINList& list, QWidget* owner = nullptr);

  // The list as it stands now; the caller takes it however the window closed.
  VINList GetVINList() const { return Entries; }
  // Appends text as a hand-entered VIN.
  void AddVIN(const std::string& text);
  // Exchanges the entries a and b; false (with the warning where the rule
  // refuses it) when they cannot be exchanged.
  bool SwapEntries(int a, int b);
  // The text the grid shows in a cell.
  std::string CellText(int col, int row) const;

  void btnAddClick();
  void edtNewFINKeyUp(uint16_t key);
  void edtNewFINChange();
  void btnRemoveClick();
  void lbFINEntrysKeyUp(uint16_t key);
  void btnMoveEntryUpClick();
  void btnMoveEntryDownClick();
  void btnCloseClick();
  void lbFINEntrysDrawCell(int ACol, int ARow, const TRect& Rect, TGridDrawState State);

  QLabel* Label1;
  TStringGrid* lbFINEntrys;
  QPushButton* btnRemove;
  QToolButton* btnMoveEntryUp;
  QToolButton* btnMoveEntryDown;
  QLabel* Label2;
  TEdit* edtNewFIN;
  QPushButton* btnAdd;
  QLabel* static_lbl_hint;
  QPushButton* btnClose;

  VINList Entries;

 protected:
  // Opens with the focus on the new entry; Escape closes as "Schließen".
  void FormShow() override;
  void FormKeyPress(char16_t& key) override;

 private:
  void createComponents();
  void SelectRow(int row);
};

extern TfrmMultiFIN* frmMultiFIN;
