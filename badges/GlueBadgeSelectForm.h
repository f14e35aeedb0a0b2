#pragma once
// "KFZ-Klebesiegel": the one free glue seal that goes with an AU or a
// particulate badge about to be saved. OK ends with mrOk and the ticked seal
// in SelectedGlueBadgeID; Esc and the close box end without one. The picker
// books nothing: the caller issues the seal in the transaction that stores
// its record, so no box waits while a transaction is open.
#include "Controls.h"
#include "Forms.h"

#include <QPushButton>

#include <cstdint>

class TfrmGlueBadgeSelect : public TVumoForm {
  Q_OBJECT

 public:
  explicit TfrmGlueBadgeSelect(QWidget* owner);

  void btnOKClick();
  void CheckListBox1MouseDown();
  void CheckListBox1KeyDown(uint16_t& key);

  TCheckListBox* CheckListBox1 = nullptr;
  QPushButton* btnOK = nullptr;

  int32_t SelectedGlueBadgeID = 0;

 protected:
  void FormShow() override;
  void FormKeyPress(char16_t& key) override;

 private:
  void ClearTicks();
};

extern TfrmGlueBadgeSelect* frmGlueBadgeSelect;

// Opens the picker modally with owner as owner (the window pattern) and
// returns its modal result: mrOk with the ticked seal's row ID in chosenSeal,
// mrNone when the picker could not be created (after the error box), else
// mrCancel; chosenSeal is 0 but for mrOk.
int OpenGlueBadgeSelect(QWidget* owner, int32_t& chosenSeal);
