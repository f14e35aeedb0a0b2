/*
 * Runs the booking dialog for AU badges: FormShow fills the year list and the receipt reasons and
 * creates an empty record, and btnOkClick checks the entries one after another before that record
 * is booked. The count, reason and booking steps come from the base form; the year and its
 * comparison with the booking date are added here. The year travels as the data of the combo item.
 */
#include "AUBadgeForm.h"

TfrmAUBadge* frmAUBadge = nullptr;

std::vector<std::pair<std::string, int>> AUBadgeYearEntries(int currentYear) {
  std::vector<std::pair<std::string, int>> entries;
  auto year = [&](int y) { entries.emplace_back(std::to_string(y), y); };
  if (currentYear == 2009) {
    year(2010);
  } else if (currentYear == 2010) {
    entries.emplace_back("ohne Jahreszahl", 0);
    year(2010);
    year(2011);
  } else {
    // Five years centred on the current one: 2024 offers 2022 to 2026.
    for (int y = currentYear - 2; y <= currentYear + 2; ++y) year(y);
  }
  return entries;
}

int OpenAUBadgeDialog(QWidget* owner) {
  return ShowModalForm(frmAUBadge, [owner] { return new TfrmAUBadge(owner); });
}

TfrmAUBadge::TfrmAUBadge(QWidget* owner)
    : TBadgeBookingForm(owner, {"frmAUBadge", "AU-Nachweissiegel", "Label1", 440, 305, true, mtInformation}) {
  lblBadgeYear = NewLabel(this, "lblBadgeYear", "Siegeljahr:", 16, 89, 90);
  cbBadgeYear = new TComboBox(this);
  cbBadgeYear->setObjectName("cbBadgeYear");
  cbBadgeYear->setGeometry(110, 86, 120, 21);
  SetEnterStaysIn({memBadgeComment, cbBadgeReason, cbBadgeYear});
  setTabOrder(rbZugang, rbAbgang);
  setTabOrder(rbAbgang, edtBadgeCount);
  setTabOrder(edtBadgeCount, cbBadgeYear);
  setTabOrder(cbBadgeYear, dtpBadgeDate);
  setTabOrder(dtpBadgeDate, cbBadgeReason);
  setTabOrder(cbBadgeReason, memBadgeComment);
  setTabOrder(memBadgeComment, btnOk);
  setTabOrder(btnOk, btnAbbrechen);
}

void TfrmAUBadge::FormShow() {
  cbBadgeYear->clear();
  for (const auto& [text, year] : AUBadgeYearEntries(YearOf(Date())))
    cbBadgeYear->addItem(QString::fromStdString(text), year);
  cbBadgeYear->setCurrentIndex(-1);
  if (!FillReasons(EReasons::Receipt)) return;
  SetBookingDate(Date());
  Badge = std::make_unique<TAUBadge>();
  picture = LoadBadgePicture("\\Icons\\Plaketten\\AU_Nachweis.bmp");
  iBadge->SetPicture(picture.get());
}

void TfrmAUBadge::FormClose() {
  Badge.reset();
  // The image lets go of the picture before the pixmap is freed.
  iBadge->SetPicture(nullptr);
  picture.reset();
}

void TfrmAUBadge::btnOkClick() {
  // Enter may reach OK while the count still has the focus.
  if (!CheckBadgeCount()) return;
  if (cbBadgeYear->currentIndex() < 0) {
    InputMessage("Bitte wählen Sie ein Jahr aus.");
    cbBadgeYear->setFocus();
    return;
  }
  // CheckBadgeCount lets an empty field pass, so an entry is demanded separately.
  if (!RequireCount()) return;
  const int badgeYear = cbBadgeYear->currentData().toInt();
  // Badges without a year carry none to compare.
  if (rbZugang->isChecked() && badgeYear != 0 && badgeYear < YearOf(BookingDate())) {
    InputMessage("Das Zugangsdatum darf nicht größer als das Siegeldatum sein");
    dtpBadgeDate->setFocus();
    return;
  }
  int32_t reason = 0;
  if (!RequireReason(reason)) return;
  if (!Badge) Badge = std::make_unique<TAUBadge>();
  Badge->BadgeYear = badgeYear;
  if (BookMovement(*Badge, reason)) setModalResult(mrOk);
}
