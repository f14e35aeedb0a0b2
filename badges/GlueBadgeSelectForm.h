#pragma once
// "KFZ-Klebesiegel": the one free glue seal that goes with an AU or a
// particulate badge just saved. OK books it as issued to that record (−1,
// reason 6, on the given date) and ends with mrOk; Esc and the close box
// book nothing.
#include "Controls.h"
#include "DateTime.h"
#include "Forms.h"
#include "Tgluebadge.h"

#include <QPushButton>

#include <cstdint>
#include <memory>

class TfrmGlueBadgeSelect : public TVumoForm {
  Q_OBJECT

 public:
  // targetIsAU: targetID is an AU's ID, otherwise a particulate badge's.
  TfrmGlueBadgeSelect(QWidget* owner, int32_t targetID, TDateTime issueDate, bool targetIsAU);

  void btnOKClick();
  void CheckListBox1MouseDown();
  void CheckListBox1KeyDown(uint16_t& key);

  TCheckListBox* CheckListBox1 = nullptr;
  QPushButton* btnOK = nullptr;

  int32_t TargetAUID = 0;
  int32_t TargetParticleBadgeID = 0;
  TDateTime IssueDate = 0;
  int32_t SelectedGlueBadgeID = 0;
  std::unique_ptr<TGlueBadge> Badge;

 protected:
  void FormShow() override;
  void FormClose() override;
  void FormKeyPress(char16_t& key) override;

 private:
  void ClearTicks();
};

extern TfrmGlueBadgeSelect* frmGlueBadgeSelect;

// Opens the picker modally with owner as owner (the window pattern) and
// returns its modal result: mrOk when the seal was booked, mrNone when the
// picker could not be created (after the error box), else mrCancel.
int OpenGlueBadgeSelect(QWidget* owner, int32_t targetID, TDateTime issueDate, bool targetIsAU);
