#pragma once
// "Feinstaubplaketten": receipts and special issues of particulate badges of
// one colour; a receipt may bring one glue seal per badge, booked with it.
#include "BadgeBookingForm.h"
#include "Tparticlebadge.h"

#include <QGroupBox>

#include <array>

class TfrmParticleBadges : public TBadgeBookingForm {
  Q_OBJECT

 public:
  explicit TfrmParticleBadges(QWidget* owner = nullptr);

  // Enables or disables control and, for a panel, every control inside it.
  void SetControlsEnabled(QWidget* control, bool enabled);

  void btnOkClick() override;
  void cbBadgeColorChange();
  void cbxGlueClick();
  void edtNumberPre3KeyPress(char16_t& key);
  void edtNumberPre3Exit();

  QLabel* lblColor = nullptr;
  TComboBox* cbBadgeColor = nullptr;
  QGroupBox* gbKlebesiegel = nullptr;
  TCheckBox* cbxGlue = nullptr;
  TPanel* pnlGlue = nullptr;
  TPanel* pnlGlueLetters = nullptr;
  TPanel* pnlGlueNumbers = nullptr;
  QLabel* lblManLicense = nullptr;
  TEdit* edtNumberPre1 = nullptr;
  QLabel* lblPrefix = nullptr;
  TEdit* edtNumberPre2 = nullptr;
  QLabel* Label2 = nullptr;
  TEdit* edtNumberPre3 = nullptr;
  QLabel* Label3 = nullptr;
  TEdit* edtNumberPreLast = nullptr;

  // The colour entry chosen at opening: 0 "Rot", 1 "Gelb", 2 "Grün"; below
  // 0 the first.
  int DefaultColorIndex = -1;
  std::unique_ptr<TParticleBadge> Badge;

 protected:
  void FormShow() override;
  void FormClose() override;
  void KindChanged() override { ApplyGlueState(); }

 private:
  void ApplyGlueState();
  void ShowColourPicture(int colour);

  // Red, yellow, green.
  std::array<std::unique_ptr<QPixmap>, 3> pictures;
};

extern TfrmParticleBadges* frmParticleBadges;

// Opens the dialog modally with owner as owner, the colour entry
// defaultColorIndex chosen (below 0: the first); the modal result, mrNone
// when it was not shown.
int OpenParticleBadgesDialog(QWidget* owner, int defaultColorIndex = -1);
