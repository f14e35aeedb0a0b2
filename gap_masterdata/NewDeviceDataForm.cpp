/*
 * Edits one test device, new or stored, with two cycles of the same shape: service and
 * calibration. ShowDeviceDialog hands in the ID, FormShow fills the fields from it, and btnOKClick
 * checks them and writes the record. The date handlers of both cycles share lastDateChange,
 * lastDateExit and nextDateExit, which get their widgets and messages as a TCycle. DeviceID 0
 * stands for a new device and has to be set before the form is shown.
 */
#include "NewDeviceDataForm.h"

#include "DateConvert.h"
#include "DateTime.h"
#include "DialogService.h"
#include "FailureCause.h"
#include "Strings.h"

#include <iterator>

TfrmNewDeviceDataForm* frmNewDeviceDataForm = nullptr;

namespace {

// Also the upper limit in SelectInterval, so the box and the check for a valid interval cannot
// drift apart.
constexpr int kIntervalItems = 24;

TComboBox* IntervalBox(QWidget* parent, const char* name, int left, int top) {
  TComboBox* box = NewComboBox(parent, name, left, top, 190);
  for (int months = 1; months <= kIntervalItems; ++months) box->addItem(QString::number(months));
  return box;
}

// The interval the box shows; false when it shows none (a stored interval
// outside 1 to 24 leaves the box without a selection).
bool IntervalMonths(const TComboBox& box, int& months) {
  return TryStrToInt(box.currentText().toStdString(), months);
}

void SelectInterval(TComboBox& box, int32_t months) {
  // The entries start at 1 month while the index starts at 0: 12 months select index 11, and 0 or
  // 30 months select nothing (-1).
  box.setCurrentIndex(months >= 1 && months <= kIntervalItems ? months - 1 : -1);
}

}  // namespace

// True means the dialog was shown, not that something was saved: cancelling is also different from
// mrNone. The ID is set in the callback because FormShow reads it.
bool ShowDeviceDialog(QWidget* owner, int32_t deviceID) {
  return ShowModalForm(
             frmNewDeviceDataForm, [owner] { return new TfrmNewDeviceDataForm(owner); },
             [deviceID](TfrmNewDeviceDataForm& form) { form.DeviceID = deviceID; }) != mrNone;
}

TfrmNewDeviceDataForm::TfrmNewDeviceDataForm(QWidget* owner) : TVumoForm(owner) {
  // The handlers are connected to widgets that exist only after this call.
  createComponents();
  connectHandlers();
}

void TfrmNewDeviceDataForm::createComponents() {
  setObjectName("frmNewDeviceDataForm");
  setWindowTitle("Gerätedaten");
  setWindowFlags(kFixedDialogFlags);
  setFixedSize(451, 434);
  setKeyPreview(true);

  gbGeraetedaten = new QGroupBox("Gerätedaten", this);
  gbGeraetedaten->setObjectName("gbGeraetedaten");
  gbGeraetedaten->setGeometry(8, 8, 435, 156);
  lblGeraeteName = NewLabel(gbGeraetedaten, "lblGeraeteName", "Gerätename:", 12, 22, 200);
  edtGeraeteName = NewEdit(gbGeraetedaten, "edtGeraeteName", 12, 38, 200);
  lblHersteller = NewLabel(gbGeraetedaten, "lblHersteller", "Hersteller:", 12, 66, 200);
  edtHersteller = NewEdit(gbGeraetedaten, "edtHersteller", 12, 82, 200);
  lblInternerName = NewLabel(gbGeraetedaten, "lblInternerName", "Interner Name:", 12, 110, 200);
  edtInternerName = NewEdit(gbGeraetedaten, "edtInternerName", 12, 126, 200);
  lblBeschreibung = NewLabel(gbGeraetedaten, "lblBeschreibung", "Beschreibung:", 224, 22, 199);
  // Tab moves on as in the other controls; Enter breaks the line.
  mBeschreibung = new TMemo(gbGeraetedaten);
  mBeschreibung->setObjectName("mBeschreibung");
  mBeschreibung->setGeometry(224, 38, 199, 109);

  // Both groups are built by one loop. The fields are references to the form's pointer members, so
  // an assignment through them sets the member itself.
  struct TCycleGroup {
    QGroupBox*& group;
    QLabel*& intervalLabel;
    TComboBox*& interval;
    QLabel*& lastLabel;
    TDateTimePicker*& last;
    QLabel*& nextLabel;
    TDateTimePicker*& next;
    const char* names[7];
    const char* captions[4];
    int left;
  };
  // The order inside names and captions counts: the loop picks them by index. names follows the
  // seven widgets above it, while captions holds the group title and then the three labels.
  const TCycleGroup groups[] = {
      {gbWartung,
       lblWartung,
       cbWartung,
       lblLetzteWartung,
       dtpLetzteWartung,
       lblNaechsteWartung,
       dtpNaechsteWartung,
       {"gbWartung", "lblWartung", "cbWartung", "lblLetzteWartung", "dtpLetzteWartung", "lblNaechsteWartung",
        "dtpNaechsteWartung"},
       {"Prüfung / Wartung", "Wartungsintervall [Monate]:", "Letzte Wartung:", "Nächste Wartung:"},
       8},
      {gbEichung,
       lblEichung,
       cbEichung,
       lblLetzteEichung,
       dtpLetzteEichung,
       lblNaechsteEichung,
       dtpNaechsteEichung,
       {"gbEichung", "lblEichung", "cbEichung", "lblLetzteEichung", "dtpLetzteEichung", "lblNaechsteEichung",
        "dtpNaechsteEichung"},
       {"Kalibrierung / Eichung", "Eichungsintervall [Monate]:", "Letzte Eichung:", "Nächste Eichung:"},
       229},
  };
  // g is const, but the pointers it refers to are not, so they can still be assigned here. Each
  // group box has to be created first, as the parent of the others.
  for (const TCycleGroup& g : groups) {
    g.group = new QGroupBox(g.captions[0], this);
    g.group->setObjectName(g.names[0]);
    g.group->setGeometry(g.left, 172, 214, 196);
    g.intervalLabel = NewLabel(g.group, g.names[1], g.captions[1], 12, 24, 190);
    g.interval = IntervalBox(g.group, g.names[2], 12, 40);
    g.lastLabel = NewLabel(g.group, g.names[3], g.captions[2], 12, 82, 190);
    g.last = NewDatePicker(g.group, g.names[4], 12, 98, 190);
    g.nextLabel = NewLabel(g.group, g.names[5], g.captions[3], 12, 140, 190);
    g.next = NewDatePicker(g.group, g.names[6], 12, 156, 190);
  }

  btnOK = new QPushButton("&OK", this);
  btnOK->setObjectName("btnOK");
  btnOK->setGeometry(142, 392, 75, 25);
  btnAbbrechen = new QPushButton("&Abbrechen", this);
  btnAbbrechen->setObjectName("btnAbbrechen");
  btnAbbrechen->setGeometry(234, 392, 75, 25);
  // Otherwise Enter in an input field could press one of the buttons.
  for (QPushButton* button : {btnOK, btnAbbrechen}) button->setAutoDefault(false);

  QWidget* const order[] = {
      edtGeraeteName,     edtHersteller, edtInternerName,  mBeschreibung,      cbWartung, dtpLetzteWartung,
      dtpNaechsteWartung, cbEichung,     dtpLetzteEichung, dtpNaechsteEichung, btnOK,     btnAbbrechen};
  // setTabOrder links two widgets at a time, so the chain is built from neighbouring pairs,
  // starting with the second entry.
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void TfrmNewDeviceDataForm::connectHandlers() {
  using F = TfrmNewDeviceDataForm;
  ConnectHandler(btnOK, &QPushButton::clicked, this, &F::btnOKClick);
  ConnectHandler(btnAbbrechen, &QPushButton::clicked, this, [](F* form) { form->setModalResult(mrCancel); });
  ConnectHandler(dtpLetzteWartung, &TDateTimePicker::OnChange, this, &F::dtpLetzteWartungChange);
  ConnectHandler(dtpLetzteEichung, &TDateTimePicker::OnChange, this, &F::dtpLetzteEichungChange);
  ConnectExit(dtpLetzteWartung, [this] { dtpLetzteWartungExit(); });
  ConnectExit(dtpLetzteEichung, [this] { dtpLetzteEichungExit(); });
  ConnectExit(dtpNaechsteWartung, [this] { dtpNaechsteWartungExit(); });
  ConnectExit(dtpNaechsteEichung, [this] { dtpNaechsteEichungExit(); });
}

// Bundles what differs between the two cycles. It copies the widget pointers, so it can be used
// only after createComponents.
TfrmNewDeviceDataForm::TCycle TfrmNewDeviceDataForm::service() const {
  return {cbWartung, dtpLetzteWartung, dtpNaechsteWartung,
          "Der Termin der letzten Wartung darf nicht in der Zukunft liegen.",
          "Der Termin für die nächste Wartung darf nicht vor dem Termin der letzten Wartung liegen."};
}

TfrmNewDeviceDataForm::TCycle TfrmNewDeviceDataForm::calibration() const {
  return {cbEichung, dtpLetzteEichung, dtpNaechsteEichung,
          "Der Termin der letzten Eichung darf niocht in der Zukunft liegen.",
          "Der Termin für die nächste Eichung darf nicht vor dem Termin der letzten Eichung liegen."};
}

void TfrmNewDeviceDataForm::FormShow() {
  // Index 5 is 6 months. A new device starts with this interval in both cycles and with today in
  // all four date fields.
  cbWartung->setCurrentIndex(5);
  cbEichung->setCurrentIndex(5);
  // Set before the early return for new devices, because btnOKClick loads by this ID in both
  // cases.
  Device.ID = DeviceID;
  const QDate today = DateToQDate(Date());
  for (TDateTimePicker* picker : {dtpLetzteWartung, dtpNaechsteWartung, dtpLetzteEichung, dtpNaechsteEichung})
    picker->setDate(today);
  if (DeviceID == 0) return;
  // A read error and a record that no longer exists both close the dialog, so no empty form is
  // offered for a stored device.
  if (!Device.Load()) {
    CloseAfterFailedLoad("Die Gerätedaten konnten nicht geladen werden.");
    return;
  }

  edtGeraeteName->setText(QString::fromStdString(Device.DevName));
  edtHersteller->setText(QString::fromStdString(Device.Manufacturer));
  edtInternerName->setText(QString::fromStdString(Device.InternalName));
  mBeschreibung->setPlainText(QString::fromStdString(Device.Description));
  SelectInterval(*cbWartung, Device.IntervalService);
  SelectInterval(*cbEichung, Device.IntervalCalibrate);
  // In both cycles the last date is set before the next one. Should setting the last date trigger
  // a recalculation, the stored next date still wins.
  dtpLetzteEichung->setDate(DateToQDate(Device.LastCalibrate));
  dtpNaechsteEichung->setDate(DateToQDate(Device.NextCalibrate));
  dtpLetzteWartung->setDate(DateToQDate(Device.LastService));
  dtpNaechsteWartung->setDate(DateToQDate(Device.NextService));
}

void TfrmNewDeviceDataForm::lastDateChange(const TCycle& cycle) {
  int months = 0;
  // Without an interval there is nothing to count on from.
  if (!IntervalMonths(*cycle.interval, months)) return;
  // The next date is always counted from the last one, which replaces a next date entered by hand.
  // With 15 March and an interval of 6 months it becomes 15 September.
  cycle.next->setDate(DateToQDate(IncMonth(QDateToDate(cycle.last->date()), months)));
}

void TfrmNewDeviceDataForm::lastDateExit(const TCycle& cycle) {
  const QDate today = DateToQDate(Date());
  // Today itself is allowed. The test runs on leaving the field, so a date may be in the future
  // while it is being typed.
  if (cycle.last->date() <= today) return;
  MessageDlg(cycle.futureMessage, mtInformation, mbOK);
  cycle.last->setDate(today);
  // The next date was counted from the rejected date, so it is worked out again from today.
  // Without an interval it stays as it is.
  lastDateChange(cycle);
  cycle.last->setFocus();
}

void TfrmNewDeviceDataForm::nextDateExit(const TCycle& cycle) {
  // The same day is accepted. An earlier one is moved to the day after the last date: last 10 May
  // and next 8 May give 11 May.
  if (cycle.next->date() >= cycle.last->date()) return;
  MessageDlg(cycle.beforeLastMessage, mtInformation, mbOK);
  cycle.next->setDate(cycle.last->date().addDays(1));
  cycle.next->setFocus();
}

void TfrmNewDeviceDataForm::dtpLetzteWartungChange() { lastDateChange(service()); }
void TfrmNewDeviceDataForm::dtpLetzteEichungChange() { lastDateChange(calibration()); }
void TfrmNewDeviceDataForm::dtpLetzteWartungExit() { lastDateExit(service()); }
void TfrmNewDeviceDataForm::dtpLetzteEichungExit() { lastDateExit(calibration()); }
void TfrmNewDeviceDataForm::dtpNaechsteWartungExit() { nextDateExit(service()); }
void TfrmNewDeviceDataForm::dtpNaechsteEichungExit() { nextDateExit(calibration()); }

void TfrmNewDeviceDataForm::btnOKClick() {
  // Trimmed only for this test, so that blanks do not pass as a name; the text is stored as typed.
  if (Trim(edtGeraeteName->text().toStdString()).empty() ||
      Trim(edtHersteller->text().toStdString()).empty()) {
    MessageDlg("Bitte einen Gerätenamen und Hersteller angeben.", mtInformation, mbOK);
    return;
  }
  // A stored interval outside 1 to 24 shows no choice; it is asked for
  // rather than stored as a guess.
  int intervalService = 0, intervalCalibrate = 0;
  if (!IntervalMonths(*cbWartung, intervalService)) {
    MessageDlg("Bitte wählen Sie ein Wartungsintervall aus.", mtInformation, mbOK);
    cbWartung->setFocus();
    return;
  }
  if (!IntervalMonths(*cbEichung, intervalCalibrate)) {
    MessageDlg("Bitte wählen Sie ein Eichungsintervall aus.", mtInformation, mbOK);
    cbEichung->setFocus();
    return;
  }

  // An unread stored row is neither new nor known: no second row of it.
  const TLoadResult stored = Device.Load();
  if (stored.IsFailed()) {
    MessageDlg(WithFailureCause(Device.ID != 0 ? "Aktualisierung der Gerätedaten fehlgeschlagen."
                                               : "Eintragen der Gerätedaten fehlgeschlagen."),
               mtError, mbOK);
    return;
  }
  const bool found = static_cast<bool>(stored);
  Device.DevName = edtGeraeteName->text().toStdString();
  Device.Manufacturer = edtHersteller->text().toStdString();
  Device.InternalName = edtInternerName->text().toStdString();
  Device.Description = mBeschreibung->toPlainText().toStdString();
  Device.IntervalService = intervalService;
  Device.IntervalCalibrate = intervalCalibrate;
  Device.LastCalibrate = QDateToDate(dtpLetzteEichung->date());
  Device.NextCalibrate = QDateToDate(dtpNaechsteEichung->date());
  Device.LastService = QDateToDate(dtpLetzteWartung->date());
  Device.NextService = QDateToDate(dtpNaechsteWartung->date());

  // Whether the row was found decides, not DeviceID: a device whose row has gone since the dialog
  // opened is inserted again.
  if (found ? !Device.UpdateRecord() : !Device.InsertRecord()) {
    MessageDlg(WithFailureCause(found ? "Aktualisierung der Gerätedaten fehlgeschlagen."
                                      : "Eintragen der Gerätedaten fehlgeschlagen."),
               mtError, mbOK);
    // The dialog stays open with the input, so saving can be tried again.
    return;
  }
  close();
}

void TfrmNewDeviceDataForm::FormKeyPress(char16_t& key) {
  if (key == 27) {
    key = 0;
    // Escape goes through the button and so takes the same path as a click on it.
    btnAbbrechen->click();
  }
}
