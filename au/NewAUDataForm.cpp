// The AU entry dialog: its controls, the loading of an AU, the vehicle fields
// and the inspector list.
#include "NewAUDataForm.h"

#include "AUVehicleSelectForm.h"
#include "DateConvert.h"
#include "DateTime.h"
#include "Strings.h"
#include "TFrmMultiFin.h"
#include "Tperson.h"
#include "Tvumoconfiguration.h"
#include "Vumofunctions.h"

#include <QMouseEvent>

// Builds the AU entry dialog in code, fills it for a new or a stored AU and reacts to edits of the
// vehicle fields. The constructor creates the controls, then connects their handlers. FormShow
// does the loading according to EditAUID, which therefore has to be set before the dialog is
// shown. Fields filled by code run the same change handlers as typing, so the order in which they
// are set matters throughout. VINEntries holds the real VIN list behind the read-only VIN field,
// and DataChanged tells whether the vehicle fields were touched since a vehicle was picked.
TfrmNewAUDataForm* frmNewAUDataForm = nullptr;

// The function-local static is built on the first call, so the openers can be installed regardless
// of the order in which other globals are initialised. The returned reference is the one shared
// object; until it is set, SelectGlueBadge is an empty function.
TAUEntryOpeners& AUEntryOpeners() {
  static TAUEntryOpeners openers;
  return openers;
}

namespace {

// Runs handler on a double-click into control (the read-only VIN field).
class TDblClickFilter : public QObject {
 public:
  // The filter is a child of the control it watches, so Qt deletes both together. That is why
  // connectHandlers can create one with new and keep no pointer.
  TDblClickFilter(QWidget* control, std::function<void()> handler)
      : QObject(control), handler_(std::move(handler)) {
    control->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonDblClick) {
      RunGuarded(handler_);
      // Returning true swallows the double-click, so the edit does not also handle it as a word
      // selection. Other events pass through unchanged.
      return true;
    }
    return false;
  }

 private:
  std::function<void()> handler_;
};

}  // namespace

// The handlers can be connected only once the controls exist, and the default choices made in
// createComponents run no handler because nothing is connected yet. Each guideline item carries
// its number as item data, which SelectGuideline searches; the first entry is the default.
TfrmNewAUDataForm::TfrmNewAUDataForm(QWidget* owner) : TVumoForm(owner) {
  createComponents();
  connectHandlers();
  cbGuideline->clear();
  for (const auto& [value, text] : GetGuidelineTextMap())
    cbGuideline->addItem(QString::fromStdString(text.CStr()), static_cast<int>(value));
  cbGuideline->setCurrentIndex(0);
}

TfrmNewAUDataForm::~TfrmNewAUDataForm() = default;

void TfrmNewAUDataForm::createComponents() {
  setObjectName("frmNewAUDataForm");
  setWindowTitle("AU-Erfassung");
  setWindowFlags(kFixedDialogFlags);
  setFixedSize(910, 454);
  // Needed for FormKeyPress to see Escape while a child control has the focus.
  setKeyPreview(true);

  gbVehicle = new QGroupBox("Fahrzeugdaten", this);
  gbVehicle->setObjectName("gbVehicle");
  gbVehicle->setGeometry(8, 8, 438, 306);
  gbVehicleType = new QGroupBox("Fahrzeugtyp", gbVehicle);
  gbVehicleType->setObjectName("gbVehicleType");
  gbVehicleType->setGeometry(10, 18, 200, 44);
  rbKFZ = NewRadioButton(gbVehicleType, "rbKFZ", "KFZ", 10, 18, 60);
  rbMotorCycle = NewRadioButton(gbVehicleType, "rbMotorCycle", "Kraftrad", 90, 18, 100);
  rbKFZ->setChecked(true);
  gbGuideline = new QGroupBox("Leitfaden", gbVehicle);
  gbGuideline->setObjectName("gbGuideline");
  gbGuideline->setGeometry(220, 18, 200, 44);
  cbGuideline = NewComboBox(gbGuideline, "cbGuideline", 10, 19, 80);

  lblLicensePlate = NewLabel(gbVehicle, "lblLicensePlate", "Kennzeichen:", 10, 76, 136);
  edtLicensePlate = NewEdit(gbVehicle, "edtLicensePlate", 150, 72, 150);
  edtLicensePlate->SetUpperCase();
  edtLicensePlate->SetMaxLength(10);
  BitBtn1 = NewToolButton(gbVehicle, "BitBtn1", "...", 304, 72);
  BitBtn1->setToolTip("Fahrzeugauswahl");
  cbxNoRegistration = NewCheckBox(gbVehicle, "cbxNoRegistration", "keine Zulassung", 332, 74, 104);

  lblVin = NewLabel(gbVehicle, "lblVin", "KFZ - Identnummer:", 10, 104, 136);
  edtVin = NewEdit(gbVehicle, "edtVin", 150, 100, 150);
  // Read-only because the text is just a summary of VINEntries; changes go through
  // btnMultiVINClick, by button or double-click.
  edtVin->setReadOnly(true);
  edtVin->SetUpperCase();
  edtVin->SetMaxLength(17);
  btnMultiVIN = NewToolButton(gbVehicle, "btnMultiVIN", "...", 304, 100);
  btnMultiVIN->setToolTip("FIN Bearbeitung");
  BitBtn2 = NewToolButton(gbVehicle, "BitBtn2", "?", 330, 100);
  BitBtn2->setToolTip("Fahrzeugauswahl");

  lblVehicleGroup = NewLabel(gbVehicle, "lblVehicleGroup", "Fahrzeuggruppe:", 10, 132, 136);
  cbVehicleGroup = NewComboBox(gbVehicle, "cbVehicleGroup", 150, 128, 200);
  lblInitialRegistration = NewLabel(gbVehicle, "lblInitialRegistration", "Erstzulassung:", 10, 160, 136);
  dtpInitialRegistration = NewDatePicker(gbVehicle, "dtpInitialRegistration", 150, 156, 100);
  // Lets FormShow and ShowVehicleFields leave the field empty instead of showing a made-up date.
  dtpInitialRegistration->SetNoDateAllowed(true);
  lblAUDate = NewLabel(gbVehicle, "lblAUDate", "Datum der AU:", 10, 188, 136);
  dtpAUDate = NewDatePicker(gbVehicle, "dtpAUDate", 150, 184, 100);
  lblKBA2 = NewLabel(gbVehicle, "lblKBA2", "Schlüssel-Nr zu 2 / 2.1:", 10, 216, 136);
  edtKBA2 = NewEdit(gbVehicle, "edtKBA2", 150, 212, 50);
  edtKBA2->SetUpperCase();
  edtKBA2->SetMaxLength(4);
  lblKBA3 = NewLabel(gbVehicle, "lblKBA3", "Schlüssel-Nr zu 3 / 2.2:", 10, 244, 136);
  edtKBA3 = NewEdit(gbVehicle, "edtKBA3", 150, 240, 50);
  edtKBA3->SetUpperCase();
  edtKBA3->SetMaxLength(3);
  lblEmissionCode =
      NewLabel(gbVehicle, "lblEmissionCode", "Emissionsschlüssel: (Schlüssel-Nr zu 1 /14.1)", 10, 276, 240);
  cbxNoEmissionCode = NewCheckBox(gbVehicle, "cbxNoEmissionCode", "ohne:", 254, 274, 52);
  edtEmissionCode = NewEdit(gbVehicle, "edtEmissionCode", 306, 272, 50);
  edtEmissionCode->SetUpperCase();
  edtEmissionCode->SetMaxLength(4);

  auto* testPoints = new QWidget(this);
  testPoints->setObjectName("pnlTestPoints");
  testPoints->setGeometry(454, 8, 448, 206);
  createTestPoints(testPoints);
  createResultFields(this);

  lblComment = NewLabel(this, "lblComment", "Erläuterung:", 8, 322, 200);
  memComment = new TMemo(this);
  memComment->setObjectName("memComment");
  memComment->setGeometry(8, 338, 438, 74);
  memComment->setTabChangesFocus(true);

  btnOk = new QPushButton("&OK", this);
  btnOk->setObjectName("btnOk");
  btnOk->setGeometry(724, 422, 85, 25);
  btnAbbrechen = new QPushButton("&Abbrechen", this);
  btnAbbrechen->setObjectName("btnAbbrechen");
  btnAbbrechen->setGeometry(817, 422, 85, 25);
  // Push buttons in a Qt dialog are auto-default, so Enter in an edit field could press one of
  // them. This has to run after the buttons are created, since it reaches just the children that
  // exist by then.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);

  setTabOrder(memComment, btnOk);
  setTabOrder(btnOk, btnAbbrechen);
}

void TfrmNewAUDataForm::createResultFields(QWidget* area) {
  gbResult = new QGroupBox("Ergebnis", area);
  gbResult->setObjectName("gbResult");
  gbResult->setGeometry(454, 218, 448, 196);
  lblResult = NewLabel(gbResult, "lblResult", "Gesamtergebnis:", 10, 22, 156);
  // Radio buttons exclude each other among those with the same parent. The result and the plate
  // choice therefore each need a panel of their own; placed directly in gbResult they would form
  // one group with a single selection.
  pnlResult = new TPanel(gbResult);
  pnlResult->setObjectName("pnlResult");
  pnlResult->setGeometry(170, 20, 270, 58);
  rbPassed = NewRadioButton(pnlResult, "rbPassed", "bestanden", 0, 0, 200);
  rbDontPassed = NewRadioButton(pnlResult, "rbDontPassed", "nicht bestanden", 0, 19, 200);
  rbPassedAfterRepair =
      NewRadioButton(pnlResult, "rbPassedAfterRepair", "Nach Reparatur bestanden", 0, 38, 200);
  rbPassed->setChecked(true);

  lblPlateAssigned = NewLabel(gbResult, "lblPlateAssigned", "Plakette zugeteilt:", 10, 86, 156);
  pnlPlateAssigned = new TPanel(gbResult);
  pnlPlateAssigned->setObjectName("pnlPlateAssigned");
  pnlPlateAssigned->setGeometry(170, 84, 270, 19);
  rbPlateAssignedYes = NewRadioButton(pnlPlateAssigned, "rbPlateAssignedYes", "Ja", 0, 1, 44);
  rbPlateAssignedNo = NewRadioButton(pnlPlateAssigned, "rbPlateAssignedNo", "Nein", 50, 1, 56);
  rbPlateAssignedStVA = NewRadioButton(pnlPlateAssigned, "rbPlateAssignedStVA", "durch StVA", 112, 1, 110);
  rbPlateAssignedYes->setChecked(true);

  lblPlateUntil = NewLabel(gbResult, "lblPlateUntil", "Plakette gültig bis:", 10, 114, 156);
  edtBadgeMonth = NewEdit(gbResult, "edtBadgeMonth", 170, 110, 30);
  edtBadgeMonth->SetDigitsOnly();
  edtBadgeMonth->SetMaxLength(2);
  edtBadgeMonth->setText("1");
  UpDown1 = new TUpDown(gbResult);
  UpDown1->setObjectName("UpDown1");
  UpDown1->setGeometry(200, 110, 16, 21);
  UpDown1->Min = 1;
  UpDown1->Max = 12;
  // The up-down knows the edit just through these two callbacks: it reads the current text with
  // the first and writes the new month with the second, within 1 to 12.
  UpDown1->SetAssociate(
      [this] { return edtBadgeMonth->text().toStdString(); },
      [this](const std::string& text) { edtBadgeMonth->setText(QString::fromStdString(text)); });
  cbBadgeYear = NewComboBox(gbResult, "cbBadgeYear", 222, 110, 70);

  // This panel lies over the row of the badge month and year, so the two are alternatives for the
  // same spot. It starts hidden, and FormShow decides by guideline which one appears.
  pnlAuTimeLf5 = new TPanel(gbResult);
  pnlAuTimeLf5->setObjectName("pnlAuTimeLf5");
  pnlAuTimeLf5->setGeometry(10, 106, 300, 28);
  lblAuTimeLf5_1 = NewLabel(pnlAuTimeLf5, "lblAuTimeLf5_1", "AU Gültig für: ", 0, 8, 156);
  edtAuTimeLf5 = NewEdit(pnlAuTimeLf5, "edtAuTimeLf5", 160, 4, 30);
  edtAuTimeLf5->SetDigitsOnly();
  edtAuTimeLf5->SetMaxLength(2);
  lblAuTimeLf5_2 = NewLabel(pnlAuTimeLf5, "lblAuTimeLf5_2", "Jahre", 196, 8, 80);
  pnlAuTimeLf5->hide();

  lblPerson = NewLabel(gbResult, "lblPerson", "verantwortliche Person:", 10, 146, 156);
  cbPerson = NewComboBox(gbResult, "cbPerson", 170, 142, 268);
  lblGlueBadge = NewLabel(gbResult, "lblGlueBadge", "KFZ - Klebenachweissiegel", 10, 172, 300);
  SetFontColor(lblGlueBadge, clRed);
  lblGlueBadge->hide();
}

// Handlers are shared widely: both radios of a pair call the same method, so a handler must read
// the state of the controls and cannot tell which one was clicked.
void TfrmNewAUDataForm::connectHandlers() {
  connect(btnAbbrechen, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
  ConnectHandler(btnOk, &QPushButton::clicked, this, &TfrmNewAUDataForm::btnOkClick);
  ConnectHandler(rbKFZ, &TRadioButton::OnClick, this, &TfrmNewAUDataForm::rbKFZClick);
  ConnectHandler(rbMotorCycle, &TRadioButton::OnClick, this, &TfrmNewAUDataForm::rbKFZClick);
  ConnectHandler(cbxNoRegistration, &TCheckBox::OnClick, this, &TfrmNewAUDataForm::cbxNoRegistrationClick);
  ConnectHandler(cbxNoEmissionCode, &TCheckBox::OnClick, this, &TfrmNewAUDataForm::cbxNoEmissionCodeClick);
  // One handler serves four fields and sets DataChanged for each of them. It also runs when code
  // sets their text, which BitBtn1Click has to allow for.
  for (TEdit* edit : {edtLicensePlate, edtVin, edtKBA2, edtKBA3})
    ConnectHandler(edit, &TEdit::OnChange, this, &TfrmNewAUDataForm::edtLicensePlateChange);
  ConnectHandler(dtpInitialRegistration, &TDateTimePicker::OnChange, this,
                 &TfrmNewAUDataForm::dtpInitialRegistrationChange);
  ConnectExit(edtLicensePlate, [this] { edtLicensePlateExit(); });
  ConnectExit(edtVin, [this] { edtVinExit(); });
  ConnectExit(edtKBA2, [this] { edtKBA2Exit(); });
  ConnectExit(edtKBA3, [this] { edtKBA3Exit(); });
  new TDblClickFilter(edtVin, [this] { edtVinDblClick(); });
  ConnectHandler(btnMultiVIN, &QToolButton::clicked, this, &TfrmNewAUDataForm::btnMultiVINClick);
  ConnectHandler(BitBtn1, &QToolButton::clicked, this, &TfrmNewAUDataForm::BitBtn1Click);
  ConnectHandler(BitBtn2, &QToolButton::clicked, this, &TfrmNewAUDataForm::BitBtn1Click);
  ConnectHandler(cbVehicleGroup, &TComboBox::OnChange, this, &TfrmNewAUDataForm::cbVehicleGroupChange);

  // Pairs each radio with a member function pointer, so a new test box needs two more rows here.
  // The three plate radios share the handler of "nicht bestanden".
  const std::pair<TRadioButton*, void (TfrmNewAUDataForm::*)()> boxRadios[] = {
      {rb_FC_IO_MCUK, &TfrmNewAUDataForm::rb_FC_IO_MCUKClick},
      {rb_FC_NIO_MCUK, &TfrmNewAUDataForm::rb_FC_IO_MCUKClick},
      {rb_FC_IO_MCGK, &TfrmNewAUDataForm::rb_FC_IO_MCGKClick},
      {rb_FC_NIO_MCGK, &TfrmNewAUDataForm::rb_FC_IO_MCGKClick},
      {rb_FC_IO_KOUK, &TfrmNewAUDataForm::rb_FC_IO_KOUKClick},
      {rb_FC_NIO_KOUK, &TfrmNewAUDataForm::rb_FC_IO_KOUKClick},
      {rb_FC_IO_KOGK, &TfrmNewAUDataForm::rb_FC_IO_KOGKClick},
      {rb_FC_NIO_KOGK, &TfrmNewAUDataForm::rb_FC_IO_KOGKClick},
      {rb_FC_IO_KOGK_OBD, &TfrmNewAUDataForm::rb_FC_IO_KOGK_OBDClick},
      {rb_FC_NIO_KOGK_OBD, &TfrmNewAUDataForm::rb_FC_IO_KOGK_OBDClick},
      {rb_FC_IO_KD35, &TfrmNewAUDataForm::rb_FC_IO_KD35Click},
      {rb_FC_NIO_KD35, &TfrmNewAUDataForm::rb_FC_IO_KD35Click},
      {rb_FC_IO_KD35_OBD, &TfrmNewAUDataForm::rb_FC_IO_KD35_OBDClick},
      {rb_FC_NIO_KD35_OBD, &TfrmNewAUDataForm::rb_FC_IO_KD35_OBDClick},
      {rb_VC_IO_KOGK_OBD, &TfrmNewAUDataForm::rb_VC_IO_KOGK_OBDClick},
      {rb_VC_NIO_KOGK_OBD, &TfrmNewAUDataForm::rb_VC_IO_KOGK_OBDClick},
      {rbVisualCheckIO, &TfrmNewAUDataForm::rbVisualCheckIOClick},
      {rbVisualCheckNIO, &TfrmNewAUDataForm::rbVisualCheckIOClick},
      {rbPassed, &TfrmNewAUDataForm::rbPassedClick},
      {rbDontPassed, &TfrmNewAUDataForm::rbDontPassedClick},
      {rbPlateAssignedYes, &TfrmNewAUDataForm::rbDontPassedClick},
      {rbPlateAssignedNo, &TfrmNewAUDataForm::rbDontPassedClick},
      {rbPlateAssignedStVA, &TfrmNewAUDataForm::rbDontPassedClick},
  };
  for (const auto& [radio, handler] : boxRadios) ConnectHandler(radio, &TRadioButton::OnClick, this, handler);
  ConnectHandler(cb_FC_CheckReady_KD35_OBD, &TCheckBox::OnClick, this,
                 &TfrmNewAUDataForm::cb_FC_CheckReady_KD35_OBDClick);
  ConnectHandler(cb_FC_ReadyCheck_KOGK_OBD, &TCheckBox::OnClick, this,
                 &TfrmNewAUDataForm::cb_FC_ReadyCheck_KOGK_OBDClick);

  ConnectExit(dtpAUDate, [this] { dtpAUDateExit(); });
  edtBadgeMonth->OnKeyPress = [this](char16_t& key) { edtBadgeMonthKeyPress(key); };
  ConnectExit(edtBadgeMonth, [this] { edtBadgeMonthExit(); });
  ConnectHandler(edtBadgeMonth, &TEdit::OnChange, this, &TfrmNewAUDataForm::edtBadgeMonthChange);
  ConnectHandler(cbBadgeYear, &TComboBox::OnChange, this, &TfrmNewAUDataForm::cbBadgeYearChange);
  edtAuTimeLf5->OnKeyPress = [this](char16_t& key) { edtAuTimeLf5KeyPress(key); };
  ConnectHandler(edtAuTimeLf5, &TEdit::OnChange, this, &TfrmNewAUDataForm::edtAuTimeLf5Change);
}

// Escape takes the same path as a click on the cancel button and so ends with mrCancel. Setting
// key to 0 marks it as used, so it is not processed further.
void TfrmNewAUDataForm::FormKeyPress(char16_t& key) {
  if (key == 27) {
    key = 0;
    btnAbbrechen->click();
  }
}

// --- Helpers ------------------------------------------------------------------

bool TfrmNewAUDataForm::IsGuideline5() const {
  // Goes by the shown text, not by the item data, so the answer depends on the wording that
  // GetGuidelineTextMap supplies.
  return IsGuideline5Text(qvt::QVStringA(cbGuideline->currentText().toStdString().c_str()));
}

// Index 2 gives group 3 for KFZ, and index 1 gives group 101 for Kraftrad. This holds only while
// the list is ordered by group without gaps, the same assumption SelectVehicleType makes in the
// other direction. SelectedGroupID reads the stored ID and does not depend on the order.
int32_t TfrmNewAUDataForm::GroupByIndex() const {
  const int index = cbVehicleGroup->currentIndex();
  if (index < 0) return 0;
  return rbKFZ->isChecked() ? index + 1 : 100 + index;
}

int32_t TfrmNewAUDataForm::SelectedGroupID() const {
  const int index = cbVehicleGroup->currentIndex();
  return index < 0 ? 0 : cbVehicleGroup->itemData(index).toInt();
}

void TfrmNewAUDataForm::SetLabelColor(QLabel* label, TColor color) { SetFontColor(label, color); }

bool TfrmNewAUDataForm::AnyTicked(const std::vector<TCheckBox*>& points) const {
  for (const TCheckBox* point : points)
    if (point->isChecked()) return true;
  return false;
}

// Two or more VINs show the first one followed by "  (Weitere...)"; an empty list gives an empty
// text. The result is for display and cannot be turned back into the list.
std::string TfrmNewAUDataForm::VINListText(const VINList& list) {
  if (list.IsEmpty()) return std::string();
  std::string text = list.At(0).vin;
  if (list.Count() > 1) text += "  (Weitere...)";
  return text;
}

// When no item carries the guideline, the selection stays as it was and the result is false.
bool TfrmNewAUDataForm::SelectGuideline(int32_t guideline) {
  for (int i = 0; i < cbGuideline->count(); ++i) {
    if (cbGuideline->itemData(i).toInt() == guideline) {
      cbGuideline->setCurrentIndex(i);
      return true;
    }
  }
  return false;
}

// Rebuilds the list for the checked vehicle type and leaves nothing selected, so a caller that
// wants a group must select it afterwards. A failed read is only noted here; FormShow checks for
// it later and closes the dialog.
void TfrmNewAUDataForm::FillVehicleGroups() {
  cbVehicleGroup->clear();
  const bool kfz = rbKFZ->isChecked();
  if (kfz || rbMotorCycle->isChecked()) {
    bool failed = false;
    const auto groups = TVehicle::GetVehicleGroupList(&failed);
    // The shown AU depends on the list: its box comes after further reads.
    if (failed) NoteReadFailure();
    // KFZ takes the IDs below 8, Kraftrad those from 100 up. ID 7 lands in the first list, 100 in
    // the second, and 8 to 99 in neither.
    for (const auto& [id, name] : groups)
      if (kfz ? id < 8 : id >= 100) cbVehicleGroup->addItem(QString::fromStdString(name), id);
    // Qt selects the first item added to an empty combo box by itself, so the selection is cleared
    // explicitly.
    cbVehicleGroup->setCurrentIndex(-1);
    ShowVisualCheckChoice(kfz);
  }
  ApplyMILCheckRule();
}

// Offers four consecutive years with the offset 0 to 3 as item data: 2024 gives 2024 to 2027.
// Nothing is selected afterwards, so callers must set the year after this call, not before.
void TfrmNewAUDataForm::FillBadgeYears(int firstYear) {
  cbBadgeYear->clear();
  for (int offset = 0; offset < 4; ++offset)
    cbBadgeYear->addItem(QString::number(firstYear + offset), offset);
  cbBadgeYear->setCurrentIndex(-1);
}

// --- Showing and loading ------------------------------------------------------

void TfrmNewAUDataForm::SelectVehicleType(int32_t vehicleGroup, bool lockType) {
  // Groups below 8 are KFZ, 100 and 101 are Kraftrad; for other values the controls stay as they
  // are. Locking disables the radio of the other type, which FormShow uses for a stored AU, while
  // a picked vehicle leaves both types open.
  if (vehicleGroup < 8) {
    rbKFZ->setChecked(true);
    if (lockType) rbMotorCycle->setEnabled(false);
    FillVehicleGroups();
    // The list is filled before this because filling clears the selection. Group 3 becomes index
    // 2; group 0 becomes -1, which selects nothing.
    cbVehicleGroup->setCurrentIndex(vehicleGroup - 1);
    rbKFZ->setChecked(true);
  } else if (vehicleGroup == 100 || vehicleGroup == 101) {
    rbMotorCycle->setChecked(true);
    if (lockType) rbKFZ->setEnabled(false);
    FillVehicleGroups();
    // Group 100 becomes index 0 and group 101 index 1, the reverse of GroupByIndex.
    cbVehicleGroup->setCurrentIndex(vehicleGroup - 100);
    rbMotorCycle->setChecked(true);
  }
}

void TfrmNewAUDataForm::FormShow() {
  // Runs the set-up once per dialog. A second pass would load the AU again and overwrite what has
  // been entered since.
  if (formShown_) return;
  formShown_ = true;
  const TDateTime today = Date();
  dtpAUDate->setDate(DateToQDate(today));
  // A new AU has no first registration yet: the field stays empty until one
  // is typed or comes with a picked vehicle.
  dtpInitialRegistration->SetNoDate();
  FillVehicleGroups();
  ApplyAUDate();

  int32_t ownInspector = 0;
  if (EditAUID != 0) {
    // An unsuccessful load ends the dialog either way, but its cause is noted only when the read
    // itself failed.
    if (const TLoadResult loaded = AUDB.LoadAUInfo(LoadedAU, EditAUID); !loaded) {
      if (loaded.IsFailed()) NoteReadFailure(loaded.Cause());
      CloseAfterFailedLoad("Die AU konnte nicht geladen werden.");
      return;
    }
    ownInspector = LoadedAU.AU.InspectorID;
  }
  TDBRowList persons;
  const bool inspectorsRead = LoadInspectorChoices(false, ownInspector, persons);
  if (!inspectorsRead) NoteReadFailure();

  // The default validity is the current month two years ahead: in June 2024 the list holds 2024 to
  // 2027, index 2 selects 2026 and the month is 6. For a stored AU these values are replaced
  // further down.
  FillBadgeYears(YearOf(today));
  cbBadgeYear->setCurrentIndex(2);
  edtBadgeMonth->setText(QString::number(MonthOf(today)));

  for (AnsiStringHash& row : persons) {
    const int32_t id = StrToIntDef(row["ID"], 0);
    cbPerson->addItem(QString::fromStdString(row["Name"]), id);
    if (id == LoadedAU.AU.InspectorID) cbPerson->setCurrentIndex(cbPerson->count() - 1);
  }

  if (EditAUID == 0) {
    // A list that could not be read is no empty choice: OK would store
    // without it, or do nothing.
    if (!inspectorsRead) {
      CloseAfterFailedLoad(kInspectorChoicesUnreadable);
      return;
    }
    // The inspector list is checked first because its failure is noted as well. Asked in the other
    // order, this test would blame the vehicle groups for it.
    if (ReadFailed()) {
      CloseAfterFailedLoad("Die Fahrzeuggruppen konnten nicht gelesen werden.");
      return;
    }
    if (cbPerson->count() > 0) cbPerson->setCurrentIndex(0);
    if (cbVehicleGroup->count() > 0) cbVehicleGroup->setCurrentIndex(0);
  } else {
    const TVehicle& vehicle = LoadedAU.Vehicle;
    const TAU& au = LoadedAU.AU;
    // The AU date and comment run no handler, so they may follow the vehicle.
    ShowVehicleFields(vehicle);
    dtpAUDate->setDate(DateToQDate(au.AUDate));
    memComment->setPlainText(QString::fromStdString(au.Comment));
    SelectGuideline(au.Guideline);
    SelectVehicleType(vehicle.VehicleGroupID, true);
    LoadTestPoints();
    cbVehicleGroupChange();
    // 0 is no, 1 yes and 2 through the StVA; another value leaves the radios as they are.
    // ShowIncompleteFields can then mark the label.
    switch (au.PlateAssigned) {
      case 0:
        rbPlateAssignedNo->setChecked(true);
        break;
      case 1:
        rbPlateAssignedYes->setChecked(true);
        break;
      case 2:
        rbPlateAssignedStVA->setChecked(true);
        break;
      default:
        break;
    }
    // 0 is failed, 1 passed and 2 passed after repair; other values change nothing.
    switch (au.AUResult) {
      case 0:
        rbDontPassed->setChecked(true);
        break;
      case 1:
        rbPassed->setChecked(true);
        break;
      case 2:
        rbPassedAfterRepair->setChecked(true);
        break;
      default:
        break;
    }
    ApplyAUDate();
    // The years start from the date of this AU, not from today, so an AU of 2019 offers 2019 to
    // 2022. The list is rebuilt here, which is why the stored year is selected only afterwards.
    FillBadgeYears(YearOf(QDateToDate(dtpAUDate->date())));
    // Day number 0 stands for no validity date. Month and year then stay empty instead of showing
    // the date that 0 would convert to.
    const bool hasPlateUntil = int(au.PlateUntil) != 0;
    if (hasPlateUntil) {
      // A year outside the four offered gives -1, so none is selected.
      const int index = cbBadgeYear->findText(QString::number(YearOf(au.PlateUntil)));
      cbBadgeYear->setCurrentIndex(index);
    }
    edtBadgeMonth->setText(hasPlateUntil ? QString::number(MonthOf(au.PlateUntil)) : QString());
    // A list it shows unread would store what it lacks.
    if (ReadFailed()) {
      CloseAfterFailedLoad("Die AU konnte nicht geladen werden.");
      return;
    }
    ShowIncompleteFields();
  }

  // The list was read but holds nobody. The dialog stays open for viewing, with OK disabled
  // because no inspector could be chosen.
  if (cbPerson->count() == 0) {
    MessageDlg(
        "Es wurden keine Prüfer gefunden oder keine Schulungen geplant.\nBitte legen Sie zuerst mindestens "
        "einen Prüfer an bzw. überarbeiten Sie die Schulungsdaten.",
        mtInformation, mbOK);
    btnOk->setEnabled(false);
  }
  ApplyMILCheckRule();
  ++ShowCount;
  ApplyMILCheckRule();
  // Guideline 5 states the validity in years, the others as month and year of the badge. With
  // guideline 5 and "nicht bestanden" neither is asked for.
  const bool is5 = IsGuideline5();
  ShowBadgeValidity(!is5);
  ShowValidityYears(is5 && !rbDontPassed->isChecked());
}

// Each bit of the stored mask turns one label red, and several can be red at once. Labels whose
// bit is clear are left alone, so marks set earlier by ShowVehicleFields survive.
void TfrmNewAUDataForm::ShowIncompleteFields() {
  const uint32_t mask = LoadedAU.AU.IncompleteMask;
  const std::pair<uint32_t, QLabel*> marks[] = {
      {imNoInspector, lblPerson},
      {imInvalidVIN, lblVin},
      {imUnknownVehicleGroup, lblVehicleGroup},
      {imInvalidInitialRegistration, lblInitialRegistration},
      {imIncompleteKBA2, lblKBA2},
      {imIncompleteKBA3, lblKBA3},
      {imInvalidResult, lblResult},
      {imInvalidPlateAssigned, lblPlateAssigned},
      {imImplausiblePlateUntil, lblPlateUntil},
  };
  for (const auto& [bit, label] : marks)
    if (mask & bit) SetLabelColor(label, clRed);
  // Bit 2 of the setting must be on: 2 or 3 allows the notice, 1 or a missing value does not.
  if ((StrToIntDef(GetConfigValue("EnableGlueBadge"), 0) & 2) && (mask & imGlueBadgeMissing))
    lblGlueBadge->show();
  // Such an AU can be looked at but not saved, since OK is disabled.
  if (mask & imSetAside) {
    MessageDlg("VUMO 4 Daten können nicht verändert werden.", mtInformation, mbOK);
    btnOk->setEnabled(false);
  }
}

// --- Vehicle fields ---------------------------------------------------------------

// The check boxes first: their handlers empty the plate and emission code.
void TfrmNewAUDataForm::ShowVehicleFields(const TVehicle& vehicle) {
  cbxNoRegistration->setChecked(vehicle.HasNoRegistration);
  cbxNoEmissionCode->setChecked(vehicle.HasNoEmissionCode);
  edtLicensePlate->setText(vehicle.HasNoRegistration ? QString()
                                                     : QString::fromStdString(vehicle.LicensePlate));
  // The field gets just the summary; the complete list goes into VINEntries, which the VIN editor
  // starts from.
  edtVin->setText(QString::fromStdString(VINListText(vehicle.VINs)));
  VINEntries = vehicle.VINs;
  edtKBA2->setText(QString::fromStdString(vehicle.KBA2));
  edtKBA3->setText(QString::fromStdString(vehicle.KBA3));
  edtEmissionCode->setText(QString::fromStdString(vehicle.EmissionCode));
  // A vehicle stored without its first registration shows none and is
  // marked as lacking it; no date stands in for it.
  if (vehicle.HasFirstRegistration())
    dtpInitialRegistration->setDate(DateToQDate(vehicle.InitialRegistration));
  else
    dtpInitialRegistration->SetNoDate();
  SetLabelColor(lblInitialRegistration, vehicle.HasFirstRegistration() ? clWindowText : clRed);
}

// Cancelling the picker or returning a vehicle without an ID leaves the form untouched.
void TfrmNewAUDataForm::BitBtn1Click() {
  // With "keine Zulassung" ticked the plate field and its own button are disabled, but the "?"
  // button still leads here, so the focus is moved only if the field can take it.
  if (edtLicensePlate->isEnabled()) edtLicensePlate->setFocus();
  if (!PickVehicle(this, PickedVehicle, rbMotorCycle->isChecked() ? vsmMotorcycles : vsmCars)) return;
  if (PickedVehicle.ID == 0) return;
  ShowVehicleFields(PickedVehicle);
  SelectVehicleType(PickedVehicle.VehicleGroupID, false);
  cbVehicleGroupChange();
  // Must follow the filling above, whose change handlers set DataChanged to 1. Reset here, 0
  // together with VehiclePicked means the fields still show the picked vehicle.
  DataChanged = 0;
  VehiclePicked = true;
}

void TfrmNewAUDataForm::edtLicensePlateChange() {
  DataChanged = 1;
  ApplyMILCheckRule();
  ApplyMILCheckRule();
  // A VIN needs at least 7 characters: 6 is marked, 7 is not. edtVinExit and CheckRequiredFields
  // use the same limit, so change all three together.
  SetLabelColor(lblVin, edtVin->text().size() < 7 ? clRed : clWindowText);
}

// Only clears the red mark once a date is there; emptying the field does not set it.
void TfrmNewAUDataForm::dtpInitialRegistrationChange() {
  edtLicensePlateChange();
  if (dtpInitialRegistration->HasDate()) SetLabelColor(lblInitialRegistration, clWindowText);
}

void TfrmNewAUDataForm::edtLicensePlateExit() {
  // The plate needs three characters unless "keine Zulassung" is ticked, the same limit
  // CheckRequiredFields applies as "at most 2 is missing".
  const bool missing = edtLicensePlate->text().size() < 3 && !cbxNoRegistration->isChecked();
  SetLabelColor(lblLicensePlate, missing ? clRed : clWindowText);
}

void TfrmNewAUDataForm::edtVinExit() {
  SetLabelColor(lblVin, edtVin->text().size() < 7 ? clRed : clWindowText);
}

void TfrmNewAUDataForm::edtVinDblClick() { btnMultiVINClick(); }

void TfrmNewAUDataForm::btnMultiVINClick() {
  // A fresh editor each time; the list is taken however it was closed.
  delete frmMultiFIN;
  frmMultiFIN = nullptr;
  try {
    frmMultiFIN = new TfrmMultiFIN(VINEntries, this);
  } catch (...) {
    frmMultiFIN = nullptr;
  }
  if (!frmMultiFIN) {
    MessageDlg("Formular konnte nicht erstellt werden.", mtError, mbOK);
    return;
  }
  // The modal call runs an event loop in which the global pointer may change. The local copy keeps
  // hold of this editor, and the global is reset only if it still points to it.
  TfrmMultiFIN* editor = frmMultiFIN;
  ExecModal(*editor);
  // The list is taken before the editor is deleted, because the editor holds it until then.
  VINEntries = editor->GetVINList();
  delete editor;
  if (frmMultiFIN == editor) frmMultiFIN = nullptr;
  edtVin->setText(QString::fromStdString(VINListText(VINEntries)));
  // Set explicitly because the shown text may not change: editing just the second VIN leaves the
  // summary as it was.
  DataChanged = 1;
}

namespace {

// Trims the text and fills it up with leading zeros: "12" with length 4 becomes "0012", an empty
// field "0000", and a full-length text stays. The length is counted in QString characters, not
// UTF-8 bytes, so an umlaut counts once.
void PadKeyNumber(TEdit* edit, size_t length) {
  std::string text = Trim(edit->text().toStdString());
  while (QString::fromStdString(text).size() < static_cast<qsizetype>(length)) text = "0" + text;
  edit->setText(QString::fromStdString(text));
}

}  // namespace

void TfrmNewAUDataForm::edtKBA2Exit() {
  PadKeyNumber(edtKBA2, 4);
  SetLabelColor(lblKBA2, clWindowText);
}

void TfrmNewAUDataForm::edtKBA3Exit() {
  PadKeyNumber(edtKBA3, 3);
  SetLabelColor(lblKBA3, clWindowText);
}

// Ticking and unticking both empty the plate, so a plate can be set only after the box has its
// final state.
void TfrmNewAUDataForm::cbxNoRegistrationClick() {
  const bool ticked = cbxNoRegistration->isChecked();
  edtLicensePlate->clear();
  edtLicensePlate->setEnabled(!ticked);
  BitBtn1->setEnabled(!ticked);
  SetLabelColor(lblLicensePlate, clWindowText);
  SetControlColor(edtLicensePlate, ticked ? clSilver : clWhite);
}

// Works like cbxNoRegistrationClick: the code is lost on each change of the box, and the field can
// be edited only while it is unticked.
void TfrmNewAUDataForm::cbxNoEmissionCodeClick() {
  const bool ticked = cbxNoEmissionCode->isChecked();
  edtEmissionCode->clear();
  edtEmissionCode->setEnabled(!ticked);
  SetControlColor(edtEmissionCode, ticked ? clSilver : clWhite);
}

// Checks everything before returning, so all missing fields are marked in one attempt. The focus
// goes to the last one that asks for it: if VIN and plate are both too short, the plate gets it.
bool TfrmNewAUDataForm::CheckRequiredFields() {
  bool ok = true;
  // isHidden asks whether the panel itself was hidden, whereas isVisible would also depend on its
  // parents.
  if (IsGuideline5() && !pnlAuTimeLf5->isHidden()) {
    const int years = StrToIntDef(edtAuTimeLf5->text().toStdString(), 0);
    // Blank or unreadable text counts as 0. While "bestanden" is selected at least 1 year is
    // required.
    if (years < 0 || (years <= 0 && rbPassed->isChecked())) {
      SetLabelColor(lblAuTimeLf5_1, clRed);
      SetLabelColor(lblAuTimeLf5_2, clRed);
      ok = false;
    }
  }
  if (edtKBA3->text().isEmpty()) {
    SetLabelColor(lblKBA3, clRed);
    ok = false;
  }
  if (edtKBA2->text().isEmpty()) {
    SetLabelColor(lblKBA2, clRed);
    ok = false;
  }
  if (edtVin->text().size() < 7) {
    edtVin->setFocus();
    SetLabelColor(lblVin, clRed);
    ok = false;
  }
  if (!cbxNoRegistration->isChecked() && edtLicensePlate->text().size() <= 2) {
    edtLicensePlate->setFocus();
    SetLabelColor(lblLicensePlate, clRed);
    ok = false;
  }
  return ok;
}

// --- Opening ----------------------------------------------------------------------

int OpenAUEntryDialog(QWidget* owner, int32_t auId) {
  // The second function hands over the AU ID separately from construction; it has to reach the
  // form before FormShow, which reads EditAUID once to choose between a new and a stored AU.
  return ShowModalForm(
      frmNewAUDataForm, [owner] { return new TfrmNewAUDataForm(owner); },
      [auId](TfrmNewAUDataForm& form) { form.EditAUID = auId; });
}
