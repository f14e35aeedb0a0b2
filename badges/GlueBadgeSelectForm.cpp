/*
 * Offers the free seals in a tick list and hands one ID back to the caller. The list is filled on
 * show, a mouse press or the space key clears the old tick before the new one is set, and OK reads
 * the ID stored with the ticked row. The opener copies that ID while the form still exists.
 */
#include "GlueBadgeSelectForm.h"

#include "GlueBadgesForm.h"

TfrmGlueBadgeSelect* frmGlueBadgeSelect = nullptr;

int OpenGlueBadgeSelect(QWidget* owner, int32_t& chosenSeal) {
  chosenSeal = 0;
  // The choice is taken when the window ends, before the pattern frees it.
  const int result = ShowModalForm(
      frmGlueBadgeSelect, [&] { return new TfrmGlueBadgeSelect(owner); },
      [&chosenSeal](TfrmGlueBadgeSelect& form) {
        QObject::connect(&form, &QDialog::finished, &form,
                         [&form, &chosenSeal] { chosenSeal = form.SelectedGlueBadgeID; });
      });
  // finished also fires on Esc and the close box, so the copied ID counts only together with mrOk.
  if (result != mrOk) chosenSeal = 0;
  return result;
}

TfrmGlueBadgeSelect::TfrmGlueBadgeSelect(QWidget* owner) : TVumoForm(owner) {
  setObjectName("frmGlueBadgeSelect");
  setWindowTitle("KFZ-Klebesiegel");
  setWindowFlags(kFixedDialogFlags);
  setFixedSize(220, 290);
  // FormKeyPress relies on this to get Esc while the list or the button has the focus.
  setKeyPreview(true);
  CheckListBox1 = new TCheckListBox(this);
  CheckListBox1->setObjectName("CheckListBox1");
  CheckListBox1->setGeometry(8, 8, 204, 240);
  btnOK = new QPushButton("&Ok", this);
  btnOK->setObjectName("btnOK");
  btnOK->setGeometry(73, 256, 75, 25);
  btnOK->setAutoDefault(false);
  ConnectHandler(btnOK, &QPushButton::clicked, this, &TfrmGlueBadgeSelect::btnOKClick);
  CheckListBox1->OnMouseDown = [this] { CheckListBox1MouseDown(); };
  CheckListBox1->OnKeyDown = [this](uint16_t& key) { CheckListBox1KeyDown(key); };
}

void TfrmGlueBadgeSelect::FormShow() {
  // No seal listed would read as none in stock.
  if (FillFreeGlueBadgeList(CheckListBox1)) return;
  NoteReadFailure();
  CloseAfterFailedLoad(kMsgFreeSealsUnreadable);
}

void TfrmGlueBadgeSelect::ClearTicks() {
  // Only the ticked ones: a list of any length stays quick.
  for (int i = 0; i < CheckListBox1->Count(); ++i)
    if (CheckListBox1->Checked(i)) CheckListBox1->SetChecked(i, false);
}

// The list's own handling then ticks what was pressed: one tick at most.
void TfrmGlueBadgeSelect::CheckListBox1MouseDown() { ClearTicks(); }

void TfrmGlueBadgeSelect::CheckListBox1KeyDown(uint16_t& key) {
  // Other keys, such as the arrows, must leave the tick alone, as they only move through the list.
  if (key == VK_SPACE) ClearTicks();
}

void TfrmGlueBadgeSelect::FormKeyPress(char16_t& key) {
  if (key == 27) {
    key = 0;
    setModalResult(mrCancel);
  }
}

// The first ticked row wins: with rows holding 41 and 57 and the second ticked, the loop stops at
// i = 1 and keeps 57. An ID of 0 means no choice, so the window then stays open with mrNone.
void TfrmGlueBadgeSelect::btnOKClick() {
  setModalResult(mrNone);
  SelectedGlueBadgeID = 0;
  for (int i = 0; i < CheckListBox1->Count(); ++i)
    if (CheckListBox1->Checked(i)) {
      SelectedGlueBadgeID = static_cast<int32_t>(CheckListBox1->Objects(i));
      break;
    }
  if (SelectedGlueBadgeID == 0) {
    MessageDlg("Bitte wählen Sie ein KFZ-Klebesiegel aus.", mtInformation, mbOK);
    return;
  }
  setModalResult(mrOk);
}
