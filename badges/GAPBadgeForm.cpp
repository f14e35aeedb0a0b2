/*
 * Books receipts and issues of one seal kind through the steps inherited from the booking form.
 * Showing the dialog prepares the badge and picture, OK checks count and reason before booking,
 * and closing drops both.
 */
#include "GAPBadgeForm.h"

TfrmGAPBadge* frmGAPBadge = nullptr;

int OpenGAPBadgeDialog(QWidget* owner) {
  return ShowModalForm(frmGAPBadge, [owner] { return new TfrmGAPBadge(owner); });
}

TfrmGAPBadge::TfrmGAPBadge(QWidget* owner)
    : TBadgeBookingForm(
          owner, {"frmGAPBadge", "GAP- / GSP-Nachweissiegel", "Label1", 440, 305, true, mtInformation}) {
  SetEnterStaysIn({memBadgeComment, cbBadgeReason});
  setTabOrder(rbZugang, rbAbgang);
  setTabOrder(rbAbgang, edtBadgeCount);
  setTabOrder(edtBadgeCount, dtpBadgeDate);
  setTabOrder(dtpBadgeDate, cbBadgeReason);
  setTabOrder(cbBadgeReason, memBadgeComment);
  setTabOrder(memBadgeComment, btnOk);
  setTabOrder(btnOk, btnAbbrechen);
}

void TfrmGAPBadge::FormShow() {
  SetBookingDate(Date());
  if (!FillReasons(EReasons::Receipt)) return;
  Badge = std::make_unique<TGAPBadge>();
  picture = LoadBadgePicture("\\Icons\\Plaketten\\GAS_Nachweis.bmp");
  iBadge->SetPicture(picture.get());
}

// The control was given a bare pointer, so it is cleared before the pixmap behind it is freed.
void TfrmGAPBadge::FormClose() {
  Badge.reset();
  iBadge->SetPicture(nullptr);
  picture.reset();
}

void TfrmGAPBadge::btnOkClick() {
  if (!CheckBadgeCount() || !RequireCount()) return;
  int32_t reason = 0;
  if (!RequireReason(reason)) return;
  // FormShow returns before creating Badge when FillReasons gives false, so it can still be null
  // here.
  if (!Badge) Badge = std::make_unique<TGAPBadge>();
  if (BookMovement(*Badge, reason)) setModalResult(mrOk);
}
