/*
 * Books receipts and issues of numbered glue seals from a modal dialog. The chosen reason decides
 * the path: from kFirstReceiptReason on, a typed count and first number describe a new range;
 * below it, the ticked seals are collected when the list is left and their number becomes the
 * count. OK hands the field texts to BookGlueBadges, which has PrepareGlueBadges turn them into a
 * TGlueBadge before the toolkit is asked to store anything. The result code then picks the message
 * and the field to focus, or closes the dialog.
 */
#include "GlueBadgesForm.h"

#include "FailureCause.h"
#include "Strings.h"
#include "Tbitoolkit.h"
#include "Tgluebadge.h"

#include <QApplication>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

TfrmGlueBadge* frmGlueBadge = nullptr;

int OpenGlueBadgeDialog(QWidget* owner) {
  return ShowModalForm(frmGlueBadge, [owner] { return new TfrmGlueBadge(owner); });
}

// Works out the last number as first plus count minus one: first 100 with count 5 shows 104. The
// count has to be there already, so without one the first number is cleared and the focus goes
// back to the count.
bool CheckFirstSealNumber(TEdit* count, TEdit* first, TEdit* last) {
  if (count->text().isEmpty()) {
    MessageDlg(kMsgCountFirst, mtWarning, mbOK);
    first->clear();
    count->setFocus();
    return false;
  }
  // A blank first number passes and leaves the last number as it was; a receipt without one is
  // turned down later by PrepareGlueBadges.
  if (first->text().isEmpty()) return true;
  int number = 0;
  if (!TryStrToInt(first->text().toStdString(), number)) {
    MessageDlg(kMsgCorrectSealNumber, mtWarning, mbOK);
    first->clear();
    first->setFocus();
    return false;
  }
  if (number < 1) {
    number = 1;
    first->setText("1");
  }
  // Added as long long, because a first number near the int limit plus a count would overflow an
  // int.
  const long long lastNumber = (long long)number + StrToIntDef(Trim(count->text().toStdString()), 0) - 1;
  last->setText(QString::number(lastNumber));
  return true;
}

TfrmGlueBadge::TfrmGlueBadge(QWidget* owner)
    : TBadgeBookingForm(owner,
                        {"frmGlueBadge", "KFZ Klebenachweissiegel", "Label3", 520, 400, true, mtWarning}) {
  lblManLicense = NewLabel(this, "lblManLicense", "Hersteller- Kennzeichen:", 16, 89, 130);
  edtNumberPre1 = NewEdit(this, "edtNumberPre1", 150, 86, 30);
  edtNumberPre1->setMaxLength(1);
  lblPrefix =
      NewLabel(this, "lblPrefix", "vorrangestellte(r)        Ordnungsbuchstabe(n):", 16, 112, 130, 28);
  lblPrefix->setWordWrap(true);
  edtNumberPre2 = NewEdit(this, "edtNumberPre2", 150, 114, 40);
  edtNumberPre2->setMaxLength(2);
  Label1 = NewLabel(this, "Label1", "Erste Siegelnummer:", 16, 149, 130);
  edtNumberPre3 = NewEdit(this, "edtNumberPre3", 150, 146, 70);
  edtNumberPre3->setMaxLength(6);
  Label2 = NewLabel(this, "Label2", "Letzte Siegelnummer:", 16, 177, 130);
  edtNumberPreLast = NewEdit(this, "edtNumberPreLast", 150, 174, 70);
  // Computed: shown whole, however many digits first number and count give.
  edtNumberPreLast->setEnabled(false);
  edtNumberPreLast->setReadOnly(true);
  edtNumberPreLast->setFocusPolicy(Qt::NoFocus);

  // The pattern's rows below the seal numbers.
  lblBadgeDate->move(16, 211);
  dtpBadgeDate->move(150, 208);
  lblBadgeReason->move(16, 239);
  cbBadgeReason->setGeometry(150, 236, 140, 21);
  lblBadgeComment->move(16, 266);
  memBadgeComment->setGeometry(16, 282, 274, 70);
  edtBadgeCount->move(150, 58);
  iBadge->setGeometry(310, 30, 194, 120);
  CheckListBox1 = new TCheckListBox(this);
  CheckListBox1->setObjectName("CheckListBox1");
  CheckListBox1->setGeometry(310, 158, 194, 194);

  edtNumberPre3->OnKeyPress = [this](char16_t& key) { edtNumberPre3KeyPress(key); };
  ConnectExit(edtNumberPre3, [this] { edtNumberPre3Exit(); });
  ConnectExit(CheckListBox1, [this] { CheckListBox1Exit(); });
  SetEnterStaysIn({memBadgeComment, cbBadgeReason});
  // Each call puts its second control directly after its first, so the calls form a chain and have
  // to follow the wanted order from start to end.
  setTabOrder(rbZugang, rbAbgang);
  setTabOrder(rbAbgang, edtBadgeCount);
  setTabOrder(edtBadgeCount, edtNumberPre1);
  setTabOrder(edtNumberPre1, edtNumberPre2);
  setTabOrder(edtNumberPre2, edtNumberPre3);
  setTabOrder(edtNumberPre3, dtpBadgeDate);
  setTabOrder(dtpBadgeDate, cbBadgeReason);
  setTabOrder(cbBadgeReason, memBadgeComment);
  setTabOrder(memBadgeComment, CheckListBox1);
  setTabOrder(CheckListBox1, btnOk);
  setTabOrder(btnOk, btnAbbrechen);
}

void TfrmGlueBadge::FormShow() {
  SetBookingDate(Date());
  // When the reasons cannot be filled, neither the picture nor the seal list is loaded.
  if (!FillReasons(EReasons::Receipt)) return;
  picture = LoadBadgePicture("\\Icons\\Plaketten\\kfz_klebesiegel.bmp");
  iBadge->SetPicture(picture.get());
  FillFreeGlueBadges();
}

void TfrmGlueBadge::FormClose() {
  // The image was given a bare pointer to the pixmap owned by picture, so it lets go of it before
  // the pixmap is destroyed.
  iBadge->SetPicture(nullptr);
  picture.reset();
}

bool FillFreeGlueBadgeList(TCheckListBox* list) {
  // Rows are gathered here first and reach the list in one go after a complete read; a read that
  // breaks off halfway leaves the list as it was.
  std::vector<std::pair<std::string, intptr_t>> items;
  int32_t read = 0;
  {
    const TWaitCursor wait;
    read = TBIToolkit().EachFreeGlueBadge(
        false, [&items](int32_t id, const std::string& prefix, const std::string& number) {
          items.emplace_back(GlueBadgeNumberText(prefix, number), id);
        });
  }
  if (read < 0) return false;  // a list broken off is no list
  list->AddItems(std::move(items));
  return true;
}

void TfrmGlueBadge::FillFreeGlueBadges() {
  // No seal listed would read as none in stock.
  if (FillFreeGlueBadgeList(CheckListBox1)) return;
  NoteReadFailure();
  CloseAfterFailedLoad(kMsgFreeSealsUnreadable);
}

// Also runs through KindChanged when receipt and issue are switched. A receipt opens the count and
// number fields; an issue locks them, since its count comes from the ticks. The count is cleared
// either way, so a typed count never turns into an issue's count or the reverse.
void TfrmGlueBadge::cbBadgeReasonChange() {
  const bool receipt = ChosenReasonID() >= kFirstReceiptReason;
  const TColor colour = receipt ? clWindow : cl3DLight;
  edtBadgeCount->setEnabled(receipt);
  edtBadgeCount->clear();
  for (TEdit* edit : {edtBadgeCount, edtNumberPre1, edtNumberPre2, edtNumberPre3, edtNumberPreLast})
    SetControlColor(edit, colour);
  for (TEdit* edit : {edtNumberPre1, edtNumberPre2, edtNumberPre3}) edit->setEnabled(receipt);
  if (!receipt)
    for (int i = 0; i < CheckListBox1->Count(); ++i)
      if (CheckListBox1->Checked(i)) CheckListBox1->SetChecked(i, false);
}

void TfrmGlueBadge::CheckListBox1Exit() {
  // On a receipt the count is typed, and writing the number of ticks here would overwrite it.
  if (ChosenReasonID() >= kFirstReceiptReason) return;
  // Rebuilt from nothing, so leaving the list twice does not enter a seal twice. Three ticks put
  // "3" into the count field, which PrepareGlueBadges later turns into -3.
  SelectedGlueBadges.clear();
  for (int i = 0; i < CheckListBox1->Count(); ++i)
    if (CheckListBox1->Checked(i))
      SelectedGlueBadges.push_back(static_cast<int32_t>(CheckListBox1->Objects(i)));
  edtBadgeCount->setText(QString::number(SelectedGlueBadges.size()));
}

void TfrmGlueBadge::edtNumberPre3KeyPress(char16_t& key) { DigitsOnly(key); }

void TfrmGlueBadge::edtNumberPre3Exit() {
  // The result is not needed on exit, as the check has already shown its message and moved the
  // focus; btnOkClick uses it to stop the booking.
  CheckFirstSealNumber(edtBadgeCount, edtNumberPre3, edtNumberPreLast);
}

int TfrmGlueBadge::PrepareGlueBadges(int32_t reasonID, const std::string& comment, const std::string& date,
                                     const std::string& manufacturer, const std::string& orderLetters,
                                     const std::string& count, const std::string& firstNumber,
                                     TGlueBadge& badge) {
  int number = 0;
  // A blank count passes as 0 and is reported further down as a missing field. Text that is no
  // number, or one above the limit, counts as invalid instead.
  if (!Trim(count).empty() && (!TryStrToInt(Trim(count), number) || number > TBIToolkit::kMaxBookingCount))
    return gbCountInvalid;
  TDateTime bookingDate = 0;
  if (!TryStrToDate(date, bookingDate)) return gbFieldsMissing;
  // From here on badge is being filled, yet a receipt can still fail below, so callers may use it
  // only after gbBooked.
  badge.BadgeReasonID = reasonID;
  badge.Comment = comment;
  badge.BadgeDate = bookingDate;
  if (reasonID >= kFirstReceiptReason) {
    const std::string letter = Trim(manufacturer);
    const std::string letters = Trim(orderLetters);
    int first = 0;
    if (letter.empty() || letters.empty() || Trim(firstNumber).empty() || number <= 0 ||
        !TryStrToInt(Trim(firstNumber), first))
      return gbFieldsMissing;
    // Checked before anything is written: the whole range is valid numbers.
    if (first < 1 || static_cast<int64_t>(first) + number - 1 > std::numeric_limits<int32_t>::max())
      return gbSealNumberInvalid;
    // The range fits by now: first number 2147483647 passes with count 1 and is refused with count
    // 2, the sum being taken in 64 bits.
    badge.Count = number;
    badge.NumberPrefix = letter + "-" + letters;
    badge.BadgeNumber = first;
    return gbBooked;
  }
  if (number <= 0) return gbFieldsMissing;
  // The sign tells the direction of the movement: receipts are stored with a positive count,
  // issues with a negative one.
  badge.Count = -number;
  return gbBooked;
}

int TfrmGlueBadge::BookGlueBadges(int32_t reasonID, const std::string& comment, const std::string& date,
                                  const std::string& manufacturer, const std::string& orderLetters,
                                  const std::string& count, const std::string& firstNumber,
                                  const std::vector<int32_t>* selected) {
  TGlueBadge badge;
  const int prepared =
      PrepareGlueBadges(reasonID, comment, date, manufacturer, orderLetters, count, firstNumber, badge);
  if (prepared != gbBooked) return prepared;
  // btnOkClick passes its selection for receipts too, and that may still hold seals ticked
  // earlier, so it is handed on for an issue only.
  const bool issue = reasonID < kFirstReceiptReason;
  const TWaitCursor wait;
  return TBIToolkit().BookBadges(badge, issue ? selected : nullptr) ? gbBooked : gbBookingFailed;
}

void TfrmGlueBadge::btnOkClick() {
  // Enter may reach OK before the field it was typed in is left.
  QWidget* focused = QApplication::focusWidget();
  if (focused == edtBadgeCount && !CheckBadgeCount()) return;
  if (focused == edtNumberPre3 && !CheckFirstSealNumber(edtBadgeCount, edtNumberPre3, edtNumberPreLast))
    return;
  // A reason of 0 means none is chosen. It has to be caught here, because BookGlueBadges would
  // take it for an issue, being below kFirstReceiptReason.
  const int32_t reason = ChosenReasonID();
  const int result =
      reason == 0 ? gbFieldsMissing
                  : BookGlueBadges(reason, memBadgeComment->Text(), DateToStr(BookingDate()),
                                   edtNumberPre1->text().toStdString(), edtNumberPre2->text().toStdString(),
                                   edtBadgeCount->text().toStdString(), edtNumberPre3->text().toStdString(),
                                   &SelectedGlueBadges);
  if (result == gbFieldsMissing) {
    MessageDlg(kMsgFillAllFields, mtWarning, mbOK);
    CheckListBox1->setFocus();
  } else if (result == gbCountInvalid) {
    MessageDlg(kMsgCorrectCount, mtWarning, mbOK);
    edtBadgeCount->setFocus();
  } else if (result == gbSealNumberInvalid) {
    MessageDlg(kMsgCorrectSealNumber, mtWarning, mbOK);
    edtNumberPre3->setFocus();
  } else if (result == gbBookingFailed) {
    // The dialog stays open with its entries, so the booking can be tried again.
    MessageDlg(WithFailureCause(kMsgBookingFailed), mtError, mbOK);
  } else {
    setModalResult(mrOk);
  }
}
