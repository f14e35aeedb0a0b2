/*
 * Lists the devices in a grid and lets the user show, add, delete and confirm them. fillDeviceList
 * puts each device's ID into grid column 0, and the actions on a selected device read it back from
 * there. Changes go to the database first, and the list is then read again instead of being
 * patched in the grid. Both confirm buttons share confirmSelected and differ only in the date
 * members they set.
 */
#include "DeviceDataForm.h"

#include "FailureCause.h"
#include "Lists.h"
#include "NewDeviceDataForm.h"
#include "Strings.h"
#include "Tdbtoolkit_old.h"
#include "Tdevice.h"

TfrmDeviceData* frmDeviceData = nullptr;

// Adds months to the current month and returns the first day of the result, so a day such as 31
// cannot fall outside a shorter month. For 15 November 2024 and 3 months, k is 2024 * 12 + 10 + 3
// = 24301, the year 24301 / 12 = 2025 and the month 24301 - 24300 + 1 = 2: 1 February 2025.
TDateTime ConfirmedNextDate(TDateTime today, int months) {
  // Months counted from January of year 0 keep the arithmetic whole.
  const int k = YearOf(today) * 12 + MonthOf(today) - 1 + months;
  // C++ division rounds towards zero, so a negative k needs the shift to round down: k = -1 gives
  // year -1 and month 12.
  const int year = k >= 0 ? k / 12 : (k - 11) / 12;
  return EncodeDate(year, k - year * 12 + 1, 1);
}

void OpenDeviceDataWindow(QWidget* owner) {
  ShowModalForm(frmDeviceData, [owner] { return new TfrmDeviceData(owner); });
}

TfrmDeviceData::TfrmDeviceData(QWidget* owner) : TVumoForm(owner) {
  createComponents();
  using F = TfrmDeviceData;
  ConnectHandler(btnAendern, &QPushButton::clicked, this, &F::btnAendernClick);
  ConnectHandler(btnNeu, &QPushButton::clicked, this, &F::btnNeuClick);
  ConnectHandler(btnLoeschen, &QPushButton::clicked, this, &F::btnLoeschenClick);
  ConnectHandler(btnWartBestaetigen, &QPushButton::clicked, this, &F::btnWartBestaetigenClick);
  ConnectHandler(btnEichBestaetigen, &QPushButton::clicked, this, &F::btnEichBestaetigenClick);
  ConnectHandler(btnSchliessen, &QPushButton::clicked, this, [](F* form) { form->setModalResult(mrCancel); });
  sgDevice->OnDblClick = [this] { RunGuarded([this] { sgDeviceDblClick(); }); };
  sgDevice->OnKeyPress = [this](char16_t& key) { RunGuarded([&] { sgDeviceKeyPress(key); }); };
  sgDevice->OnDrawCell = [this](int col, int row, const TRect& rect, TGridDrawState state) {
    sgDeviceDrawCell(col, row, rect, state);
  };
}

void TfrmDeviceData::createComponents() {
  setObjectName("frmDeviceData");
  setWindowTitle("Gerätedaten");
  setWindowFlags(kFixedDialogFlags);
  setFixedSize(737, 364);
  setKeyPreview(true);

  sgDevice = new TMultiStringGrid(this);
  sgDevice->setObjectName("sgDevice");
  sgDevice->setGeometry(0, 0, 737, 330);
  sgDevice->SetColCount(8);
  sgDevice->SetRowCount(2);
  sgDevice->SetFixedRows(1);
  sgDevice->SetFixedCols(0);
  sgDevice->SetDefaultColWidth(5);
  sgDevice->SetDefaultRowHeight(20);
  sgDevice->SetOptions(TBGridOptions{bgoRowSelectByClick, bgoVertLine, bgoHorzLine, bgoHighlightActiveRows});
  sgDevice->SetAlternatingRowColor(clWhite);
  sgDevice->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sgDevice->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->setGeometry(0, 330, 737, 34);
  struct ButtonDef {
    QPushButton*& button;
    const char* name;
    const char* caption;
  };
  const ButtonDef buttons[] = {{btnAendern, "btnAendern", "&Anzeigen"},
                               {btnNeu, "btnNeu", "&Neu"},
                               {btnLoeschen, "btnLoeschen", "&Löschen"},
                               {btnWartBestaetigen, "btnWartBestaetigen", "&Wart. bestätigen"},
                               {btnEichBestaetigen, "btnEichBestaetigen", "&Eich. bestätigen"},
                               {btnSchliessen, "btnSchliessen", "S&chließen"}};
  int left = 8;
  QWidget* previous = sgDevice;
  for (const ButtonDef& def : buttons) {
    def.button = new QPushButton(def.caption, Panel1);
    def.button->setObjectName(def.name);
    def.button->setGeometry(left, 5, 112, 25);
    def.button->setAutoDefault(false);
    setTabOrder(previous, def.button);
    previous = def.button;
    left += 120;
  }
}

void TfrmDeviceData::FormShow() {
  sgDevice->SetColWidths(0, -1);
  fillDeviceList();
}

// The ID has to stay the first column, because selectedDeviceID and adjustColumnWidth address it
// as column 0.
void TfrmDeviceData::fillDeviceList() {
  // In the byte order of the captions.
  static const std::vector<TGridColumn<TDeviceRow>> columns = {
      {"", [](const TDeviceRow& r) { return std::to_string(r.id); }},
      {"Hersteller", [](const TDeviceRow& r) { return r.manufacturer; }},
      {"Interner Name", [](const TDeviceRow& r) { return r.internalName; }},
      {"Letzte Eichung", [](const TDeviceRow& r) { return r.lastCalibrate; }},
      {"Letzte Wartung", [](const TDeviceRow& r) { return r.lastService; }},
      {"Name", [](const TDeviceRow& r) { return r.name; }},
      {"Nächste Eichung", [](const TDeviceRow& r) { return r.nextCalibrate; }},
      {"Nächste Wartung", [](const TDeviceRow& r) { return r.nextService; }}};
  std::vector<TDeviceRow> rows;
  if (!LoadDeviceList(TDBToolkit(), rows))
    MessageDlg(WithFailureCause("Die Geräteliste konnte nicht gelesen werden."), mtError, mbOK);
  customizedGrid.FillGrid(GridCaptions(columns), GridRowsOf(rows, columns), sgDevice);
}

int32_t TfrmDeviceData::selectedDeviceID() const {
  return StrToIntDef(Trim(sgDevice->Cells(0, sgDevice->GetRow())), 0);
}

// ID 0 must not count as selected: btnNeuClick passes 0 to ShowDeviceDialog for a new device, so a
// row without an ID would otherwise open that dialog.
bool TfrmDeviceData::isDeviceSelected() const {
  return !sgDevice->Cells(0, sgDevice->GetRow()).empty() && selectedDeviceID() != 0;
}

void TfrmDeviceData::editSelectedDevice() {
  if (!isDeviceSelected()) return;
  ShowDeviceDialog(this, selectedDeviceID());
  fillDeviceList();
}

void TfrmDeviceData::btnNeuClick() {
  ShowDeviceDialog(this, 0);
  fillDeviceList();
}

void TfrmDeviceData::btnAendernClick() { editSelectedDevice(); }
void TfrmDeviceData::sgDeviceDblClick() { editSelectedDevice(); }

void TfrmDeviceData::sgDeviceKeyPress(char16_t& key) {
  if (key == 13) {
    key = 0;
    editSelectedDevice();
  }
}

// Loads the selected device, lets apply change its dates and writes it back. apply is a plain
// function pointer, so the lambdas passed in cannot capture anything and get what they need as
// arguments.
void TfrmDeviceData::confirmSelected(void (*apply)(TDevice& device, TDateTime today)) {
  if (!isDeviceSelected()) return;
  TDevice device;
  device.ID = selectedDeviceID();
  // Only a device read whole is written back: members of a failed read would
  // overwrite the row with empty texts.
  if (!device.Load()) {
    MessageDlg(WithFailureCause("Aktualisierung der Gerätedaten fehlgeschlagen."), mtError, mbOK);
    return;
  }
  // The date is read once, so both members set by apply rest on the same day.
  apply(device, Date());
  if (!device.UpdateRecord()) {
    MessageDlg(WithFailureCause("Aktualisierung der Gerätedaten fehlgeschlagen."), mtError, mbOK);
    return;
  }
  fillDeviceList();
}

// An interval of 12 confirmed on 15 March 2024 stores that day as LastService and 1 March 2025 as
// NextService.
void TfrmDeviceData::btnWartBestaetigenClick() {
  confirmSelected([](TDevice& device, TDateTime today) {
    device.LastService = today;
    device.NextService = ConfirmedNextDate(today, device.IntervalService);
  });
}

void TfrmDeviceData::btnEichBestaetigenClick() {
  confirmSelected([](TDevice& device, TDateTime today) {
    device.LastCalibrate = today;
    device.NextCalibrate = ConfirmedNextDate(today, device.IntervalCalibrate);
  });
}

void TfrmDeviceData::btnLoeschenClick() {
  if (!isDeviceSelected()) return;
  if (MessageDlg("Gerät wirklich löschen?", mtWarning, mbOKCancel) != mrOk) return;
  TDevice device;
  device.ID = selectedDeviceID();
  if (!device.DeleteRecord()) {
    MessageDlg(WithFailureCause("Gerät konnte nicht gelöscht werden."), mtError, mbOK);
    return;
  }
  // FormShow refills the list and also sets the width of column 0 again.
  FormShow();
}

// Widths only grow: a text 60 wide wants 70 and widens a column of 5, and a shorter text later
// leaves it at 70. As this runs while cells are drawn, the test also avoids setting a width again
// when nothing has to grow.
void TfrmDeviceData::adjustColumnWidth(int column, const std::string& text) {
  if (column == 0) {
    sgDevice->SetColWidths(0, -1);
    return;
  }
  const unsigned wanted = unsigned(sgDevice->Canvas()->TextWidth(text) + 10);
  if (wanted > unsigned(sgDevice->ColWidths(column))) sgDevice->SetColWidths(column, int(wanted));
}

// Called for a cell being drawn, so a column fits the texts drawn so far, not those still out of
// view.
void TfrmDeviceData::sgDeviceDrawCell(int ACol, int ARow, const TRect&, TGridDrawState) {
  adjustColumnWidth(ACol, sgDevice->Cells(ACol, ARow));
}

void TfrmDeviceData::FormKeyPress(char16_t& key) {
  // Goes through the button, so Escape and a click close the window by the same handler.
  if (key == 27) {
    key = 0;
    btnSchliessen->click();
  }
}
