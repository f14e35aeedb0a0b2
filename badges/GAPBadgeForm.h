#pragma once
// "GAP- / GSP-Nachweissiegel": receipts and special issues of GAP/GSP seals.
#include "BadgeBookingForm.h"
#include "Tgapbadge.h"

class TfrmGAPBadge : public TBadgeBookingForm {
  Q_OBJECT

 public:
  explicit TfrmGAPBadge(QWidget* owner = nullptr);

  void btnOkClick() override;

  std::unique_ptr<TGAPBadge> Badge;

 protected:
  void FormShow() override;
  void FormClose() override;

 private:
  std::unique_ptr<QPixmap> picture;
};

extern TfrmGAPBadge* frmGAPBadge;

// Opens the dialog modally with owner as owner; the modal result, mrNone
// when it was not shown.
int OpenGAPBadgeDialog(QWidget* owner);
