/*
 * Shows the persons in a modal grid and runs adding, changing and deleting from it. The grid is
 * the only link between list and commands: column 0 carries the person ID as text, and the
 * commands read it back from the selected row. After the person dialog or a successful deletion
 * the list is read from the database again. Closing passes FormCloseQuery, which keeps the window
 * open or ends the program while there is no default inspector.
 */
#include "PersonDataForm.h"

#include "Controls.h"
#include "FailureCause.h"
#include "Lists.h"
#include "MainForm.h"
#include "NewPersonDataForm.h"
#include "Strings.h"
#include "Tdbtoolkit_old.h"
#include "Tperson.h"
#include "Vumoenvironment.h"

TfrmPersons* frmPersons = nullptr;

void OpenPersonsWindow(QWidget* owner) {
  ShowModalForm(frmPersons, [owner] { return new TfrmPersons(owner); });
}

TfrmPersons::TfrmPersons(QWidget* owner) : TVumoForm(owner) {
  createComponents();
  ConnectHandler(btnNeu, &QPushButton::clicked, this, &TfrmPersons::btnNeuClick);
  ConnectHandler(btnAnzeigen, &QPushButton::clicked, this, &TfrmPersons::btnAnzeigenClick);
  ConnectHandler(btnLoeschen, &QPushButton::clicked, this, &TfrmPersons::btnLoeschenClick);
  // The button's modal result: it closes the window, through the close check.
  ConnectHandler(btnSchliessen, &QPushButton::clicked, this,
                 [](TfrmPersons* form) { form->setModalResult(mrCancel); });
  // The grid reports through plain callbacks, not signals, so its double-click and key handlers
  // are put into RunGuarded here. The key travels by reference, so a handler that sets it to 0
  // changes the grid's own variable.
  sgPersons->OnDblClick = [this] { RunGuarded([this] { sgPersonsDblClick(); }); };
  sgPersons->OnKeyPress = [this](char16_t& key) { RunGuarded([&] { sgPersonsKeyPress(key); }); };
  sgPersons->OnDrawCell = [this](int col, int row, const TRect& rect, TGridDrawState state) {
    sgPersonsDrawCell(col, row, rect, state);
  };
}

void TfrmPersons::createComponents() {
  setObjectName("frmPersons");
  setWindowTitle("Personal- und Schulungsdaten");
  setWindowFlags(kFixedDialogFlags);
  setFixedSize(268, 365);
  setKeyPreview(true);

  sgPersons = new TStringGrid(this);
  sgPersons->setObjectName("sgPersons");
  sgPersons->setGeometry(0, 0, 267, 297);
  sgPersons->SetColCount(4);
  sgPersons->SetRowCount(2);
  sgPersons->SetFixedRows(1);
  sgPersons->SetFixedCols(0);
  sgPersons->SetDefaultColWidth(87);
  sgPersons->SetDefaultRowHeight(15);
  // The two name columns take 132 + 132 = 264 of the grid's 267 pixels. The 2 pixels of column 0
  // last only until FormShow.
  const int widths[4] = {2, 132, 132, 87};
  for (int col = 0; col < 4; ++col) sgPersons->SetColWidths(col, widths[col]);
  sgPersons->SetFixedColor(clActiveBorder);
  sgPersons->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine,
                                     goDrawFocusSelected, goRowSelect});
  // With default drawing off, cells get their content from the OnDrawCell handler,
  // sgPersonsDrawCell.
  sgPersons->SetDefaultDrawing(false);
  sgPersons->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sgPersons->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

  btnNeu = NewButton(this, "btnNeu", "&Neu", 52, 303);
  btnAnzeigen = NewButton(this, "btnAnzeigen", "&Ändern", 141, 303);
  btnLoeschen = NewButton(this, "btnLoeschen", "&Löschen", 52, 334);
  btnSchliessen = NewButton(this, "btnSchliessen", "S&chließen", 141, 334);

  setTabOrder(sgPersons, btnNeu);
  setTabOrder(btnNeu, btnAnzeigen);
  setTabOrder(btnAnzeigen, btnLoeschen);
  setTabOrder(btnLoeschen, btnSchliessen);
}

// The leading :: reaches the free function. Without it the member would call itself without end.
bool TfrmPersons::hasDefaultInspector() { return ::hasDefaultInspector(); }

void TfrmPersons::FormShow() {
  // Column 0 holds the ID for selectedPersonID and is no use to the reader, so it gets the width
  // -1. Its cells keep their text.
  sgPersons->SetColWidths(0, -1);
  fillPersonList();
}

void TfrmPersons::fillPersonList() {
  // The order here is the order of the grid columns. The ID has to stay first, because
  // selectedPersonID and isPersonSelected read column 0.
  static const std::vector<TGridColumn<TPersonRow>> columns = {
      {"", [](const TPersonRow& r) { return std::to_string(r.id); }},
      {"Name", [](const TPersonRow& r) { return r.lastname; }},
      {"Vorname", [](const TPersonRow& r) { return r.surname; }}};
  std::vector<TPersonRow> rows;
  // A failed read is reported but does not return: the grid is still filled, with whatever rows
  // holds then.
  if (!LoadPersonList(TDBToolkit(), rows))
    MessageDlg(WithFailureCause("Die Personenliste konnte nicht gelesen werden."), mtError, mbOK);
  customizedGrid.FillGrid(GridCaptions(columns), GridRowsOf(rows, columns), sgPersons);
}

// Text that is no number gives 0, the same value that stands for no person.
int32_t TfrmPersons::selectedPersonID() const {
  return StrToIntDef(Trim(sgPersons->Cells(0, sgPersons->Row())), 0);
}

// The grid is set up with one row below the heading, so a row can be selected that holds no
// person. Its empty ID cell makes this false.
bool TfrmPersons::isPersonSelected() const {
  return !sgPersons->Cells(0, sgPersons->Row()).empty() && selectedPersonID() != 0;
}

void TfrmPersons::btnNeuClick() {
  ShowPersonDialog(this, 0);
  fillPersonList();
}

void TfrmPersons::editSelectedPerson() {
  // Without this check an empty row would pass ID 0 to ShowPersonDialog, which opens it for a new
  // person.
  if (!isPersonSelected()) return;
  ShowPersonDialog(this, selectedPersonID());
  fillPersonList();
}

void TfrmPersons::btnAnzeigenClick() { editSelectedPerson(); }
void TfrmPersons::sgPersonsDblClick() { editSelectedPerson(); }

void TfrmPersons::sgPersonsKeyPress(char16_t& key) {
  // Enter acts like a double-click; the key is set to 0 so that it counts as used up.
  if (key == 13) {
    key = 0;
    editSelectedPerson();
  }
}

void TfrmPersons::btnLoeschenClick() {
  if (!isPersonSelected()) return;
  if (MessageDlg("Person wirklich löschen?", mtWarning, mbOKCancel) != mrOk) return;
  TPerson person;
  // Only the ID is set; the person is not loaded before it is marked.
  person.ID = selectedPersonID();
  if (!person.MarkDeleted()) {
    MessageDlg(WithFailureCause("Person konnte nicht gelöscht werden."), mtInformation, mbOK);
    return;
  }
  // Reads the list again, so the deleted person's row is not left selectable. Whether a default
  // inspector remains is asked only on closing.
  FormShow();
}

void TfrmPersons::sgPersonsDrawCell(int ACol, int ARow, const TRect& Rect, TGridDrawState State) {
  customizedGrid.DrawCell(ACol, ARow, Rect, State, sgPersons);
}

void TfrmPersons::FormKeyPress(char16_t& key) {
  // Escape presses the close button instead of closing directly, so it takes the same way through
  // mrCancel and the close check.
  if (key == 27) {
    key = 0;
    btnSchliessen->click();
  }
}

bool TfrmPersons::askEditPersonsNow() {
  return MessageBox(
             "Bevor Sie VUMO verwenden können, muss ein Standardprüfer angegeben werden. Der Standardprüfer "
             "muss "
             "ein AU-Verantwortlicher sein.\nMöchten Sie die Personaldaten jetzt bearbeiten?",
             "Kein Standardprüfer", mbOKCancel, this, mtWarning) == mrOk;
}

void TfrmPersons::FormCloseQuery(bool& canClose) {
  // The flag comes first: during the close with mrAbort there is still no default inspector, and
  // the question would come up a second time.
  if (endingProgram || hasDefaultInspector()) return;
  if (askEditPersonsNow()) {
    canClose = false;
    return;
  }
  // The window closes with mrAbort in place of the result that started the
  // close, then the main window follows, which ends the program.
  canClose = false;
  // The flag must be set before done, whose close check then passes at once, and is cleared
  // afterwards so that a later close asks again.
  endingProgram = true;
  done(mrAbort);
  endingProgram = false;
  if (frmMain)
    QMetaObject::invokeMethod(
        frmMain,
        [] {
          if (frmMain) frmMain->close();
        },
        Qt::QueuedConnection);
}
