// The AU entry dialog's AU date, badge and plate fields: what the AU date
// sets, the badge month and year, the validity in years under guideline 5
// and the plate rule for a failed AU before 2010.
#include "NewAUDataForm.h"

#include "DateConvert.h"
#include "DateTime.h"
#include "Strings.h"
#include "Vumofunctions.h"

namespace {

// The two limits are compared differently: 31.3.2006 itself still falls under the old caption (>),
// while 1.1.2010 already falls under the new rule (>=).
const TDateTime k20060331 = EncodeDate(2006, 3, 31);
const TDateTime k2010 = EncodeDate(2010, 1, 1);

bool IsDigit(char16_t key) { return key >= u'0' && key <= u'9'; }

}  // namespace

// Derives the badge fields, captions and visual check choice from the AU date. Calling it again
// overwrites a badge month or year changed by hand.
void TfrmNewAUDataForm::ApplyAUDate() {
  const TDateTime today = Date();
  if (QDateToDate(dtpAUDate->date()) > today) {
    MessageDlg("Das Datum der AU darf nicht in der Zukunft liegen.", mtInformation, mbOK);
    dtpAUDate->setDate(DateToQDate(today));
    dtpAUDate->setFocus();
    // A stored AU keeps its badge fields when a future date is refused; a new entry goes on and is
    // filled from today's date.
    if (EditAUID != 0) return;
  }
  const TDateTime auDate = QDateToDate(dtpAUDate->date());
  FillBadgeYears(YearOf(auDate));
  edtBadgeMonth->setText(QString::number(MonthOf(auDate)));
  const int groupIndex = cbVehicleGroup->currentIndex();
  cbBadgeYear->setCurrentIndex(groupIndex == 4 || groupIndex == 6 ? 1 : 2);
  gb_VC_KFZ_OBD->setTitle(auDate > k20060331 ? "Funktionsprüfung Kontrollleuchte" : "Sichtkontrolle");
  if (auDate >= k2010) {
    gb_VC_Standard->setTitle("");
    ShowVisualCheckChoice(false);
    rbPlateAssignedStVA->hide();
    lblPlateAssigned->setText("AU-Nachweissiegel zugeteilt:");
    lblPlateUntil->setText("Ablauf Frist für nächste AU:");
  } else {
    ShowVisualCheckChoice(true);
    rbPlateAssignedStVA->show();
    lblPlateAssigned->setText("Plakette zugeteilt:");
    lblPlateUntil->setText("Plakette gültig bis:");
  }
}

void TfrmNewAUDataForm::dtpAUDateExit() {
  // The int casts drop the time of day, so a different calendar day is needed. The comparison is
  // with the loaded date, so the question returns whenever the field is left with a differing
  // date.
  if (rbKFZ->isChecked() && int(QDateToDate(dtpAUDate->date())) != int(LoadedAU.AU.AUDate)) {
    if (EditAUID != 0 &&
        MessageDlg(
            "Sie haben das Datum der AU geändert. Soll das Plakettenjahr, \nder Änderung entsprechend, "
            "angepasst werden?",
            mtInformation, mbYesNo) != mrYes)
      return;
    ApplyAUDate();
  }
  noPlateAssignmentHandlingUpTo2010();
}

void TfrmNewAUDataForm::noPlateAssignmentHandlingUpTo2010() {
  if (rbDontPassed->isChecked() && QDateToDate(dtpAUDate->date()) < k2010)
    rbPlateAssignedNo->setChecked(true);
}

// Counterpart of rbPassedClick, which shows the validity years again for a car.
void TfrmNewAUDataForm::rbDontPassedClick() {
  noPlateAssignmentHandlingUpTo2010();
  if (IsGuideline5()) ShowValidityYears(false);
}

void TfrmNewAUDataForm::ShowBadgeValidity(bool show) {
  for (QWidget* control : std::initializer_list<QWidget*>{edtBadgeMonth, UpDown1, cbBadgeYear, lblPlateUntil})
    control->setVisible(show);
}

void TfrmNewAUDataForm::ShowValidityYears(bool show) {
  // The years stand where month and year of the badge are: shown together,
  // their captions would print over each other.
  if (show) ShowBadgeValidity(false);
  pnlAuTimeLf5->setVisible(show);
  // Without a selected group there is no interval to look up, so the field is emptied, as it is on
  // hiding.
  if (show && cbVehicleGroup->currentIndex() >= 0)
    edtAuTimeLf5->setText(QString::number(DueIntervalYears(SelectedGroupID())));
  else
    edtAuTimeLf5->setText(QString());
}

void TfrmNewAUDataForm::edtAuTimeLf5Change() {
  lblAuTimeLf5_2->setText(StrToIntDef(edtAuTimeLf5->text().toStdString(), 0) == 1 ? "Jahr" : "Jahre");
}

// Setting the key to 0 swallows it. Enter (13) and Backspace (8) still pass.
void TfrmNewAUDataForm::edtAuTimeLf5KeyPress(char16_t& key) {
  if (!IsDigit(key) && key != 13 && key != 8) key = 0;
}

void TfrmNewAUDataForm::edtBadgeMonthKeyPress(char16_t& key) {
  if (!IsDigit(key) && key != 8) key = 0;
}

// Leaving the field turns an empty month into 1 and 13 into 12. A 0 stays as typed and is refused
// by BadgeValidityReadable on OK.
void TfrmNewAUDataForm::edtBadgeMonthExit() {
  const std::string text = edtBadgeMonth->text().toStdString();
  if (text.empty())
    edtBadgeMonth->setText("1");
  else if (StrToIntDef(text, 0) > 12)
    edtBadgeMonth->setText("12");
}

// Takes back the red that ValidateEntries gave the caption.
void TfrmNewAUDataForm::edtBadgeMonthChange() { SetLabelColor(lblPlateUntil, clWindowText); }

void TfrmNewAUDataForm::cbBadgeYearChange() { SetLabelColor(lblPlateUntil, clWindowText); }
