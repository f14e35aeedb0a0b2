/*
 * Runs the modal dialog that books a badge movement of one colour, with or without a receipt of
 * glue seals. The constructor adds the colour list and the seal fields to the controls of the
 * booking base form; FormShow then loads the pictures, fills the lists and creates the movement
 * record, and FormClose releases pictures and record again. The seal fields follow both the check
 * box and the kind of booking through ApplyGlueState. OK validates the input, prepares the seals
 * if wanted and hands both records to the database toolkit in one call; the dialog closes with
 * mrOk only when that succeeds.
 */
#include "ParticleBadgesForm.h"

#include "FailureCause.h"
#include "GlueBadgesForm.h"
#include "Strings.h"
#include "Tbitoolkit.h"

#include <QApplication>

TfrmParticleBadges* frmParticleBadges = nullptr;

// A negative index leaves the form's own DefaultColorIndex untouched; FormShow turns its initial
// -1 into entry 0.
int OpenParticleBadgesDialog(QWidget* owner, int defaultColorIndex) {
  return ShowModalForm(
      frmParticleBadges, [owner] { return new TfrmParticleBadges(owner); },
      [defaultColorIndex](TfrmParticleBadges& form) {
        if (defaultColorIndex >= 0) form.DefaultColorIndex = defaultColorIndex;
      });
}

TfrmParticleBadges::TfrmParticleBadges(QWidget* owner)
    : TBadgeBookingForm(
          owner, {"frmParticleBadges", "Feinstaubplaketten", "Label1", 540, 330, true, mtInformation}) {
  lblColor = NewLabel(this, "lblColor", "Farbe:", 16, 61, 90);
  cbBadgeColor = new TComboBox(this);
  cbBadgeColor->setObjectName("cbBadgeColor");
  cbBadgeColor->setGeometry(110, 58, 100, 21);
  lblBadgeCount->move(16, 89);
  edtBadgeCount->move(110, 86);
  iBadge->setGeometry(320, 30, 204, 110);

  gbKlebesiegel = new QGroupBox("KFZ-Klebesiegel Verwaltung", this);
  gbKlebesiegel->setObjectName("gbKlebesiegel");
  gbKlebesiegel->setGeometry(304, 146, 228, 140);
  // The check box sits on the group box, outside pnlGlue, so it stays usable while the panel is
  // disabled.
  cbxGlue = NewCheckBox(gbKlebesiegel, "cbxGlue", "KFZ-Klebesiegel auf Feinstaubplakette", 8, 20, 214);
  pnlGlue = new TPanel(gbKlebesiegel);
  pnlGlue->setObjectName("pnlGlue");
  pnlGlue->setGeometry(4, 40, 220, 96);
  pnlGlueLetters = new TPanel(pnlGlue);
  pnlGlueLetters->setObjectName("pnlGlueLetters");
  pnlGlueLetters->setGeometry(0, 0, 220, 52);
  lblManLicense = NewLabel(pnlGlueLetters, "lblManLicense", "Hersteller- Kennzeichen:", 4, 4, 130);
  edtNumberPre1 = NewEdit(pnlGlueLetters, "edtNumberPre1", 140, 0, 30);
  edtNumberPre1->setMaxLength(1);
  lblPrefix = NewLabel(pnlGlueLetters, "lblPrefix", "vorrangestellte(r)        Ordnungsbuchstabe(n):", 4, 24,
                       130, 28);
  lblPrefix->setWordWrap(true);
  edtNumberPre2 = NewEdit(pnlGlueLetters, "edtNumberPre2", 140, 27, 40);
  edtNumberPre2->setMaxLength(2);
  pnlGlueNumbers = new TPanel(pnlGlue);
  pnlGlueNumbers->setObjectName("pnlGlueNumbers");
  pnlGlueNumbers->setGeometry(0, 52, 220, 44);
  Label2 = NewLabel(pnlGlueNumbers, "Label2", "Erste Siegelnummer:", 4, 4, 130);
  edtNumberPre3 = NewEdit(pnlGlueNumbers, "edtNumberPre3", 140, 0, 70);
  edtNumberPre3->setMaxLength(6);
  Label3 = NewLabel(pnlGlueNumbers, "Label3", "Letzte Siegelnummer:", 4, 26, 130);
  edtNumberPreLast = NewEdit(pnlGlueNumbers, "edtNumberPreLast", 140, 22, 70);
  edtNumberPreLast->setMaxLength(6);
  // The user cannot type here, and without focus the field is passed over by tabbing; it is handed
  // to CheckFirstSealNumber together with the count and the first number.
  edtNumberPreLast->setReadOnly(true);
  edtNumberPreLast->setFocusPolicy(Qt::NoFocus);

  ConnectHandler(cbBadgeColor, &TComboBox::OnChange, this, &TfrmParticleBadges::cbBadgeColorChange);
  ConnectHandler(cbxGlue, &TCheckBox::OnClick, this, &TfrmParticleBadges::cbxGlueClick);
  edtNumberPre3->OnKeyPress = [this](char16_t& key) { edtNumberPre3KeyPress(key); };
  ConnectExit(edtNumberPre3, [this] { edtNumberPre3Exit(); });
  SetEnterStaysIn({memBadgeComment, cbBadgeReason, cbBadgeColor});
  // Each call puts its second control right after its first, so the calls form one chain and a new
  // control has to be linked in at its place.
  setTabOrder(rbZugang, rbAbgang);
  setTabOrder(rbAbgang, cbBadgeColor);
  setTabOrder(cbBadgeColor, edtBadgeCount);
  setTabOrder(edtBadgeCount, dtpBadgeDate);
  setTabOrder(dtpBadgeDate, cbBadgeReason);
  setTabOrder(cbBadgeReason, memBadgeComment);
  setTabOrder(memBadgeComment, cbxGlue);
  setTabOrder(cbxGlue, edtNumberPre1);
  setTabOrder(edtNumberPre1, edtNumberPre2);
  setTabOrder(edtNumberPre2, edtNumberPre3);
  setTabOrder(edtNumberPre3, btnOk);
  setTabOrder(btnOk, btnAbbrechen);
}

// The pictures are loaded before one is shown, and the colour list is filled before an entry is
// chosen. When the reasons cannot be filled, the method ends without creating Badge, which
// btnOkClick makes up for.
void TfrmParticleBadges::FormShow() {
  SetBookingDate(Date());
  pictures[0] = LoadBadgePicture("\\Icons\\Plaketten\\feinstaub_rot_klein.bmp");
  pictures[1] = LoadBadgePicture("\\Icons\\Plaketten\\feinstaub_gelb_klein.bmp");
  pictures[2] = LoadBadgePicture("\\Icons\\Plaketten\\feinstaub_gruen_klein.bmp");
  cbBadgeColor->clear();
  AddParticleColours(cbBadgeColor);
  const int index = DefaultColorIndex < 0 ? 0 : DefaultColorIndex;
  cbBadgeColor->setCurrentIndex(index);
  // This goes by the position in the list, whereas ShowColourPicture goes by the colour code. A
  // position above 1 shows the green picture, which keeps the index inside the array of three.
  iBadge->SetPicture(pictures[size_t(index == 0 ? 0 : index == 1 ? 1 : 2)].get());
  if (!FillReasons(EReasons::Receipt)) return;
  Badge = std::make_unique<TParticleBadge>();
  SetControlsEnabled(pnlGlue, false);
}

// iBadge was given raw pointers to pixmaps owned by pictures, so it is cleared before they are
// deleted.
void TfrmParticleBadges::FormClose() {
  iBadge->SetPicture(nullptr);
  for (auto& picture : pictures) picture.reset();
  Badge.reset();
}

// Qt enables a parent's children along with it, except those disabled explicitly. As this method
// disables the controls in a panel one by one, enabling has to visit them one by one too. It goes
// down through TPanel only; another kind of widget is switched without a visit to its children.
void TfrmParticleBadges::SetControlsEnabled(QWidget* control, bool enabled) {
  control->setEnabled(enabled);
  if (!qobject_cast<TPanel*>(control)) return;
  for (QObject* child : control->children())
    if (auto* widget = qobject_cast<QWidget*>(child)) SetControlsEnabled(widget, enabled);
}

// A code other than pcRed or pcYellow shows the green picture.
void TfrmParticleBadges::ShowColourPicture(int colour) {
  const size_t index = colour == pcRed ? 0 : colour == pcYellow ? 1 : 2;
  iBadge->SetPicture(pictures[index].get());
}

// Each entry carries its colour code as item data, the same value btnOkClick stores in the
// booking.
void TfrmParticleBadges::cbBadgeColorChange() { ShowColourPicture(cbBadgeColor->currentData().toInt()); }

// Called when the check box is clicked and when the kind of booking changes, since both decide:
// checked with rbAbgang chosen still leaves the fields disabled.
void TfrmParticleBadges::ApplyGlueState() {
  SetControlsEnabled(pnlGlue, cbxGlue->isChecked() && !rbAbgang->isChecked());
}

void TfrmParticleBadges::cbxGlueClick() { ApplyGlueState(); }

void TfrmParticleBadges::edtNumberPre3KeyPress(char16_t& key) { DigitsOnly(key); }

// The result is not used here, so a wrong number does not stop this handler; btnOkClick runs the
// check itself when the focus is still in the field.
void TfrmParticleBadges::edtNumberPre3Exit() {
  CheckFirstSealNumber(edtBadgeCount, edtNumberPre3, edtNumberPreLast);
}

// Each check that fails returns without a modal result, so the dialog stays open with its input.
void TfrmParticleBadges::btnOkClick() {
  // Enter may reach OK before the field it was typed in is left.
  if (!CheckBadgeCount()) return;
  // A check mark left over from a receipt has no effect on an issue, because rbZugang is required
  // as well.
  const bool withSeals = cbxGlue->isChecked() && rbZugang->isChecked();
  if (withSeals && QApplication::focusWidget() == edtNumberPre3 &&
      !CheckFirstSealNumber(edtBadgeCount, edtNumberPre3, edtNumberPreLast))
    return;
  int32_t reason = 0;
  if (!RequireReason(reason)) return;
  // With seals an empty count is one of their missing fields.
  if (!withSeals && !RequireCount()) return;

  // Seals and badges are booked together: a failed badge movement takes the
  // seals back out, so the same input can be booked again.
  TGlueBadge sealReceipt;
  // Without seals gbBooked stands in as the result, so the single test below lets both cases
  // through to the booking. The reason, comment, date and count are the same ones the badges are
  // booked with.
  const int seals =
      withSeals ? TfrmGlueBadge::PrepareGlueBadges(
                      reason, memBadgeComment->Text(), DateToStr(BookingDate()),
                      edtNumberPre1->text().toStdString(), edtNumberPre2->text().toStdString(),
                      edtBadgeCount->text().toStdString(), edtNumberPre3->text().toStdString(), sealReceipt)
                : gbBooked;
  bool booked = false;
  if (seals == gbBooked) {
    // Badge is still empty here if FormShow stopped early.
    if (!Badge) Badge = std::make_unique<TParticleBadge>();
    FillMovement(*Badge, reason);
    Badge->Color = cbBadgeColor->currentData().toInt();
    booked = TBIToolkit().BookParticleBadges(*Badge, withSeals ? &sealReceipt : nullptr);
  }
  // The seal results must be handled before the test of booked: they leave it false too, and would
  // otherwise end in the general error box instead of a hint with the focus on the field
  // concerned.
  if (seals == gbFieldsMissing) {
    MessageDlg(kMsgFillAllFields, mtWarning, mbOK);
    edtNumberPre1->setFocus();
    return;
  }
  if (seals == gbCountInvalid) {
    MessageDlg(kMsgCorrectCount, mtWarning, mbOK);
    edtBadgeCount->setFocus();
    return;
  }
  if (seals == gbSealNumberInvalid) {
    MessageDlg(kMsgCorrectSealNumber, mtWarning, mbOK);
    edtNumberPre3->setFocus();
    return;
  }
  // Reached with booked false when the toolkit refused the booking, or when the seals gave a
  // result not handled above.
  if (!booked) {
    MessageDlg(WithFailureCause(kMsgBookingFailed), mtError, mbOK);
    return;
  }
  setModalResult(mrOk);
}
