#pragma once
// "Prüfplaketten": receipts and special issues of inspection badges, each
// with its badge year, whose colour the picture shows.
#include "BadgeBookingForm.h"
#include "MaskEdit.h"
#include "Tinspectionbadge.h"

#include <array>
#include <cstdint>

class TfrmInspectionBadge : public TBadgeBookingForm {
  Q_OBJECT

 public:
  // Today as the booking date, this year as the badge year.
  explicit TfrmInspectionBadge(QWidget* owner = nullptr);

  void btnOkClick() override;
  void cbBadgeReasonChange() override;
  void meBadgeYearExit();
  void UpDown1Click(int button);

  QLabel* lblInfo = nullptr;
  QLabel* lblReason = nullptr;
  QLabel* lblBadgeYear = nullptr;
  TMaskEdit* meBadgeYear = nullptr;
  TUpDown* UpDown1 = nullptr;

  // The year the field shows when the dialog opens; callers may set it
  // before showing.
  uint16_t BadgeYear = 0;
  std::unique_ptr<TInspectionBadge> Badge;
  // The six badge colours, by year modulo 6.
  std::array<std::unique_ptr<QPixmap>, 6> BadgePictures;

 protected:
  void FormShow() override;
  void FormClose() override;

 private:
  void ShowYearPicture(int year);
  int FieldYear() const;
};

extern TfrmInspectionBadge* frmInspectionBadge;
