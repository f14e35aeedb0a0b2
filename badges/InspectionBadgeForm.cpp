/*
 * Books a number of inspection badges for one badge year. Showing the form writes the preset year
 * into its field, loads the six colour pictures and creates the movement object; leaving the year
 * field or clicking the spinner then swaps the picture. OK checks count and reason, takes over the
 * year and closes the dialog once BookMovement succeeds. Closing drops the movement and the
 * pictures, and the next showing makes them anew.
 */
#include "InspectionBadgeForm.h"

#include "Strings.h"

TfrmInspectionBadge* frmInspectionBadge = nullptr;

namespace {

// These limits serve the spinner. meBadgeYearExit holds the same two years as text, so both places
// have to change together.
constexpr int kFirstBadgeYear = 1900;
constexpr int kLastBadgeYear = 2012;

// By year modulo 6.
const char* const kColourPictures[6] = {
    "\\Icons\\Plaketten\\Plakette_braun.bmp", "\\Icons\\Plaketten\\Plakette_pink.bmp",
    "\\Icons\\Plaketten\\Plakette_gruen.bmp", "\\Icons\\Plaketten\\Plakette_orange.bmp",
    "\\Icons\\Plaketten\\Plakette_blau.bmp",  "\\Icons\\Plaketten\\Plakette_gelb.bmp",
};

}  // namespace

TfrmInspectionBadge::TfrmInspectionBadge(QWidget* owner)
    : TBadgeBookingForm(owner,
                        {"frmInspectionBadge", "Prüfplaketten", "Label1", 480, 330, false, mtWarning}) {
  lblInfo = NewLabel(this, "lblInfo", "Ab 01.01.2010 dürfen keine Prüfplaketten mehr verklebt werden.", 16,
                     28, 400);
  QFont bold = lblInfo->font();
  bold.setBold(true);
  lblInfo->setFont(bold);
  lblBadgeYear = NewLabel(this, "lblBadgeYear", "Plakettenjahr:", 16, 89, 90);
  meBadgeYear = new TMaskEdit(this);
  meBadgeYear->setObjectName("meBadgeYear");
  meBadgeYear->SetEditMask("9999;1;_");
  meBadgeYear->setGeometry(110, 86, 50, 21);
  UpDown1 = new TUpDown(this);
  UpDown1->setObjectName("UpDown1");
  UpDown1->setGeometry(160, 86, 16, 21);
  UpDown1->Min = kFirstBadgeYear;
  UpDown1->Max = kLastBadgeYear;
  UpDown1->Wrap = true;
  UpDown1->SetAssociate([this] { return meBadgeYear->Text(); },
                        [this](const std::string& text) { meBadgeYear->SetText(text); });
  lblBadgeDate->setText("Datum:");
  lblReason = NewLabel(this, "lblReason", "Zugang", 288, 145, 60);
  // The picture sits right of the reason's label.
  iBadge->setGeometry(330, 30, 134, 134);

  ConnectHandler(UpDown1, &TUpDown::OnClick, this, &TfrmInspectionBadge::UpDown1Click);
  ConnectExit(meBadgeYear, [this] { meBadgeYearExit(); });
  SetEnterStaysIn({memBadgeComment, cbBadgeReason, meBadgeYear});
  setTabOrder(edtBadgeCount, meBadgeYear);
  setTabOrder(meBadgeYear, dtpBadgeDate);
  setTabOrder(dtpBadgeDate, cbBadgeReason);
  setTabOrder(cbBadgeReason, memBadgeComment);
  setTabOrder(memBadgeComment, btnOk);
  setTabOrder(btnOk, btnAbbrechen);

  // Set on construction and not in FormShow, where they would overwrite a year that a caller set
  // before showing.
  SetBookingDate(Date());
  BadgeYear = static_cast<uint16_t>(YearOf(Date()));
}

void TfrmInspectionBadge::FormShow() {
  meBadgeYear->SetText(std::to_string(BadgeYear));
  for (size_t i = 0; i < BadgePictures.size(); ++i) BadgePictures[i] = LoadBadgePicture(kColourPictures[i]);
  ShowYearPicture(FieldYear());
  if (!FillReasons(EReasons::All)) return;
  // Preselects the sixth reason; with fewer than six in the list nothing is selected and
  // RequireReason has to be satisfied by hand.
  cbBadgeReason->setCurrentIndex(cbBadgeReason->count() >= 6 ? 5 : -1);
  Badge = std::make_unique<TInspectionBadge>();
}

void TfrmInspectionBadge::FormClose() {
  Badge.reset();
  iBadge->SetPicture(nullptr);
  for (auto& picture : BadgePictures) picture.reset();
}

// Text that is no number falls back to BadgeYear, so the picture and the booking still have a year
// to work with.
int TfrmInspectionBadge::FieldYear() const { return StrToIntDef(Trim(meBadgeYear->Text()), BadgeYear); }

void TfrmInspectionBadge::ShowYearPicture(int year) {
  // The second modulo keeps the index from 0 to 5 even for a negative year. 2012 leaves 2, the
  // green picture.
  const int index = ((year % 6) + 6) % 6;
  iBadge->SetPicture(BadgePictures[size_t(index)].get());
}

void TfrmInspectionBadge::meBadgeYearExit() {
  if (Trim(meBadgeYear->Text()).size() < 4) meBadgeYear->SetText(std::to_string(BadgeYear));
  const std::string text = meBadgeYear->Text();
  // Comparing as text works because four-digit years sort the same way as their numbers.
  if (text < "1900")
    meBadgeYear->SetText("1900");
  else if (text > "2012")
    meBadgeYear->SetText("2012");
  ShowYearPicture(FieldYear());
}

void TfrmInspectionBadge::UpDown1Click(int) {
  // With the focus in the year field, leaving it later runs meBadgeYearExit on the year the
  // spinner set.
  meBadgeYear->setFocus();
  ShowYearPicture(FieldYear());
}

void TfrmInspectionBadge::cbBadgeReasonChange() {
  lblReason->setText(ChosenReasonID() >= kFirstReceiptReason ? "Zugang" : "Abgang");
}

void TfrmInspectionBadge::btnOkClick() {
  if (!CheckBadgeCount() || !RequireCount()) return;
  int32_t reason = 0;
  if (!RequireReason(reason)) return;
  // FormShow returns before creating the movement when the reasons cannot be filled.
  if (!Badge) Badge = std::make_unique<TInspectionBadge>();
  Badge->BadgeYear = FieldYear();
  if (BookMovement(*Badge, reason)) setModalResult(mrOk);
}
