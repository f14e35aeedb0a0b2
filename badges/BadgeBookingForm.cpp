/*
 * Supplies the common body of the stock booking dialogs: controls, input checks, reason list and
 * the booking itself. CheckBadgeCount, RequireCount and RequireReason show their own message and
 * return false, so a caller simply stops. FillReasons stores each reason's ID as item data,
 * ChosenReasonID reads it back, and FillMovement derives the sign of the count from it. The count
 * has to be checked before FillMovement or BookMovement runs, because it is converted there
 * without a further test.
 */
#include "BadgeBookingForm.h"

#include "AppPaths.h"
#include "DateConvert.h"
#include "FailureCause.h"
#include "Strings.h"
#include "Tbitoolkit.h"

#include <QApplication>

int32_t SignedBadgeCount(int32_t count, int32_t reasonID) {
  // A count of 5 is booked as 5 with reason 11 and as -5 with reason 10.
  return reasonID >= kFirstReceiptReason ? count : -count;
}

void AddParticleColours(TComboBox* combo) {
  for (const TCodeText& row : CodeTexts())
    if (row.of == TCode::ParticleColour) combo->addItem(QString::fromStdString(row.text), StrToInt(row.code));
}

void TReasonComboList::Clear() { combo_->clear(); }

void TReasonComboList::AddItem(const std::string& text, int32_t reasonID) {
  combo_->addItem(QString::fromStdString(text), reasonID);
}

void TReasonComboList::SetItemIndex(int32_t index) { combo_->setCurrentIndex(index); }

TBadgeBookingForm::TBadgeBookingForm(QWidget* owner, const TSetup& setup)
    : TVumoForm(owner), inputKind_(setup.inputKind) {
  setObjectName(setup.objectName);
  setWindowTitle(QString::fromUtf8(setup.caption));
  setWindowFlags(kFixedDialogFlags);
  setFixedSize(setup.width, setup.height);
  setKeyPreview(true);

  lblHeading = NewLabel(this, setup.headingName, "Zu- und Sonderabgänge:", 8, 8, 250, 16);
  QFont bold = lblHeading->font();
  bold.setBold(true);
  lblHeading->setFont(bold);

  // Without receiptOrIssue both radio buttons stay null, so the connections below are made only
  // when rbZugang exists, and a dialog set up that way must not use either of them.
  if (setup.receiptOrIssue) {
    rbZugang = new TRadioButton("Zugang", this);
    rbZugang->setObjectName("rbZugang");
    rbZugang->setGeometry(16, 30, 80, 17);
    rbZugang->setChecked(true);
    rbAbgang = new TRadioButton("Abgang", this);
    rbAbgang->setObjectName("rbAbgang");
    rbAbgang->setGeometry(110, 30, 80, 17);
  }
  lblBadgeCount = NewLabel(this, "lblBadgeCount", "Anzahl:", 16, 61, 90);
  edtBadgeCount = NewEdit(this, "edtBadgeCount", 110, 58, 80);
  lblBadgeDate = NewLabel(this, "lblBadgeDate", "Datum Zugang:", 16, 117, 90);
  dtpBadgeDate = new TDateTimePicker(this);
  dtpBadgeDate->setObjectName("dtpBadgeDate");
  dtpBadgeDate->setGeometry(110, 114, 110, 21);
  lblBadgeReason = NewLabel(this, "lblBadgeReason", "Grund:", 16, 145, 90);
  cbBadgeReason = new TComboBox(this);
  cbBadgeReason->setObjectName("cbBadgeReason");
  cbBadgeReason->setGeometry(110, 142, 170, 21);
  lblBadgeComment = NewLabel(this, "lblBadgeComment", "Erläuterung", 16, 172, 200);
  memBadgeComment = new TMemo(this);
  memBadgeComment->setObjectName("memBadgeComment");
  memBadgeComment->setGeometry(16, 188, 264, 70);
  memBadgeComment->SetMaxLength(128);
  iBadge = new TImage(this);
  iBadge->setObjectName("iBadge");
  // The picture hangs on the right edge: at a width of 440 it starts at 290, ten pixels beyond the
  // end of the reason box at 280.
  iBadge->setGeometry(setup.width - 150, 30, 134, 134);

  btnOk = new QPushButton("&Ok", this);
  btnOk->setObjectName("btnOk");
  btnOk->setGeometry(setup.width - 180, setup.height - 35, 75, 25);
  btnAbbrechen = new QPushButton("&Abbrechen", this);
  btnAbbrechen->setObjectName("btnAbbrechen");
  btnAbbrechen->setGeometry(setup.width - 95, setup.height - 35, 75, 25);
  // Enter is the window's own key handling, never a default button's.
  for (QPushButton* button : {btnOk, btnAbbrechen}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }

  // btnOkClick is virtual, so a click reaches the derived dialog's version although the connection
  // is made here.
  ConnectHandler(btnOk, &QPushButton::clicked, this, &TBadgeBookingForm::btnOkClick);
  ConnectHandler(btnAbbrechen, &QPushButton::clicked, this,
                 [](TBadgeBookingForm* form) { form->setModalResult(mrCancel); });
  if (rbZugang) {
    ConnectHandler(rbZugang, &TRadioButton::OnClick, this, &TBadgeBookingForm::rbZugangClick);
    ConnectHandler(rbAbgang, &TRadioButton::OnClick, this, &TBadgeBookingForm::rbAbgangClick);
  }
  ConnectHandler(cbBadgeReason, &TComboBox::OnChange, this, &TBadgeBookingForm::cbBadgeReasonChange);
  edtBadgeCount->OnKeyPress = [this](char16_t& key) { edtBadgeCountKeyPress(key); };
  ConnectExit(edtBadgeCount, [this] { edtBadgeCountExit(); });
}

void TBadgeBookingForm::DigitsOnly(char16_t& key) {
  if (key != 8 && (key < u'0' || key > u'9')) key = 0;
}

void TBadgeBookingForm::edtBadgeCountKeyPress(char16_t& key) { DigitsOnly(key); }

void TBadgeBookingForm::edtBadgeCountExit() { CheckBadgeCount(); }

bool TBadgeBookingForm::CheckBadgeCount() {
  const std::string text = edtBadgeCount->text().toStdString();
  // An empty field passes, so the user can leave it without a message; RequireCount asks for the
  // entry at OK.
  if (text.empty()) return true;
  int count = 0;
  // Text that is no integer and counts above kMaxBookingCount are cleared, and the focus returns
  // for a new entry. A count equal to the limit passes.
  if (!TryStrToInt(text, count) || count > TBIToolkit::kMaxBookingCount) {
    InputMessage(kMsgCorrectCount);
    edtBadgeCount->clear();
    edtBadgeCount->setFocus();
    return false;
  }
  // Zero is corrected rather than refused: "0" turns into "1" and the check succeeds.
  if (count < 1) edtBadgeCount->setText("1");
  return true;
}

bool TBadgeBookingForm::RequireCount() {
  // CountText trims, so a field holding nothing but spaces counts as empty.
  if (!CountText().empty()) return true;
  InputMessage(kMsgEnterCount);
  edtBadgeCount->setFocus();
  return false;
}

bool TBadgeBookingForm::RequireReason(int32_t& reason) {
  // 0 stands for no choice, so it cannot serve as the ID of a real reason. The caller's variable
  // is written on failure too.
  reason = ChosenReasonID();
  if (reason != 0) return true;
  InputMessage(kMsgFillAllFields);
  cbBadgeReason->setFocus();
  return false;
}

void TBadgeBookingForm::FillMovement(TBadgesBase& badge, int32_t reason) const {
  badge.BadgeReasonID = reason;
  badge.Comment = memBadgeComment->Text();
  badge.BadgeDate = BookingDate();
  // StrToInt is given no fallback value here, so the text must already have passed CheckBadgeCount
  // and RequireCount.
  badge.Count = SignedBadgeCount(StrToInt(CountText()), reason);
}

bool TBadgeBookingForm::BookMovement(TBadgesBase& badge, int32_t reason) {
  FillMovement(badge, reason);
  bool booked = false;
  {
    // The wait cursor lives in this block alone and is gone before the failure box opens.
    const TWaitCursor wait;
    booked = TBIToolkit().BookBadges(badge);
  }
  if (booked) return true;
  MessageDlg(WithFailureCause(kMsgBookingFailed), mtError, mbOK);
  return false;
}

void TBadgeBookingForm::rbZugangClick() {
  // On failure the message has been shown and the dialog is closing, so neither the label nor
  // KindChanged follows.
  if (!FillReasons(EReasons::Receipt)) return;
  lblBadgeDate->setText("Datum Zugang:");
  KindChanged();
}

void TBadgeBookingForm::rbAbgangClick() {
  if (!FillReasons(EReasons::Issue)) return;
  lblBadgeDate->setText("Datum Abgang:");
  KindChanged();
}

bool TBadgeBookingForm::FillReasons(EReasons kind) {
  TLoadResult read = TLoadResult::Absent;
  const TBadgeReasons reasons = kind == EReasons::Receipt ? TBadgesBase::GetReceiptReasons(&read)
                                : kind == EReasons::Issue ? TBadgesBase::GetIssueReasons(&read)
                                                          : TBadgesBase::GetAllReasons(&read);
  // The adapter lets the record layer fill the combo box through IBadgeReasonList without touching
  // the widget itself.
  TReasonComboList list(cbBadgeReason);
  TBadgesBase::FillReasonList(reasons, &list);
  if (!read.IsFailed()) return true;
  // An empty list would only say "fill in all fields" at OK.
  NoteReadFailure(read.Cause());
  // The cause is noted first, because this call receives nothing but the message text.
  CloseAfterFailedLoad(kMsgReasonsUnreadable);
  return false;
}

int32_t TBadgeBookingForm::ChosenReasonID() const {
  if (cbBadgeReason->currentIndex() < 0) return 0;
  return cbBadgeReason->currentData().toInt();
}

std::string TBadgeBookingForm::CountText() const { return Trim(edtBadgeCount->text().toStdString()); }

TDateTime TBadgeBookingForm::BookingDate() const { return QDateToDate(dtpBadgeDate->date()); }

void TBadgeBookingForm::SetBookingDate(TDateTime date) { dtpBadgeDate->setDate(DateToQDate(date)); }

void TBadgeBookingForm::InputMessage(const std::string& text) const { MessageDlg(text, inputKind_, mbOK); }

std::unique_ptr<QPixmap> TBadgeBookingForm::LoadBadgePicture(const char* relativePath) {
  return LoadPicture(JoinPath(GetAppDir(), relativePath));
}

void TBadgeBookingForm::FormKeyPress(char16_t& key) {
  if (key == 27) {
    key = 0;
    btnAbbrechen->click();
  } else if (key == 13) {
    // In the listed controls the key is left as it is, so a memo still gets its line break.
    QWidget* focused = QApplication::focusWidget();
    for (QWidget* control : enterStaysIn_)
      if (focused == control) return;
    key = 0;
    // click() does not move the focus, so Enter pressed inside the count field arrives here before
    // the field's exit check has run.
    btnOk->click();
  }
}
