// The GAP/GSP inspection entry: the window, its opening, the inspection and
// change-proposal sections and the OK that stores the inspection.
#include "NewGAPDataForm.h"

#include "DateConvert.h"
#include "DateTime.h"
#include "FailureCause.h"
#include "Strings.h"
#include "Tperson.h"

// Runs the modal dialog that enters or changes one gas inspection. OpenNewGAPData sets GAPID
// before the showing. FormShow then fills the lists and, for a GAPID other than 0, loads the
// stored record into Info and copies it to the controls. While the user types, exit handlers
// colour the labels of missing fields, and the radio buttons decide whether the change proposal
// can be edited. btnOkClick checks the fields, has saveVehicle take the vehicle part, copies the
// rest into Info.GAP and stores everything through GAPToolkit. Info is the state shared by all
// these steps, so a failed save puts it back to its earlier content.
TfrmNewGAPDataForm* frmNewGAPDataForm = nullptr;

namespace {

// An editable box takes free text of up to 100 characters. NoInsert keeps Enter from adding that
// text to the list as an entry without an id. The line edit exists only after setEditable(true),
// so its length limit has to stay inside the branch.
TComboBox* Combo(QWidget* parent, const char* name, int left, int top, int width, bool editable) {
  TComboBox* box = NewComboBox(parent, name, left, top, width);
  box->setEditable(editable);
  if (editable) {
    box->setInsertPolicy(QComboBox::NoInsert);
    box->lineEdit()->setMaxLength(100);
  }
  return box;
}

// A container of its own, so that its radio buttons exclude each other.
QWidget* RadioGroup(QWidget* parent, int left, int top, int width, int height) {
  // Qt makes radio buttons exclusive among the children of one parent. The plain widget serves
  // only as that parent and is itself owned by the section it lies in.
  auto* group = new QWidget(parent);
  group->setGeometry(left, top, width, height);
  return group;
}

// A pair "i. O." / "n. i. O." with the remark of one check, at row top.
void CheckRow(QWidget* parent, int top, QLabel*& label, const char* labelName, const char* caption,
              TRadioButton*& ok, const char* okName, TRadioButton*& notOk, const char* notOkName,
              QLabel*& commentLabel, const char* commentLabelName, TEdit*& comment, const char* commentName) {
  // The control pointers come in by reference, because this helper creates the controls and fills
  // the form's members with them. Positions inside the group are relative to it: the second button
  // at 70 stands at 206 in the section.
  label = NewLabel(parent, labelName, QString::fromUtf8(caption), 12, top + 2, 120);
  QWidget* group = RadioGroup(parent, 136, top, 150, 19);
  ok = NewRadioButton(group, okName, "i. O.", 0, 1, 60);
  notOk = NewRadioButton(group, notOkName, "n. i. O.", 70, 1, 70);
  // A new entry starts with the check passed. FillInspection overrides this for a stored one.
  ok->setChecked(true);
  commentLabel = NewLabel(parent, commentLabelName, "Anmerkung:", 300, top + 2, 70);
  comment = NewEdit(parent, commentName, 374, top - 1, 296);
  comment->SetMaxLength(50);
}

}  // namespace

namespace gapentry {
std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }
// Gives the text as shown, so an editable box also returns typed text that matches no entry of its
// list.
std::string Text(const QComboBox* box) { return box->currentText().toStdString(); }
// Reads the id that was added as the item's data. No selection gives 0 rather than the data of
// some entry.
int32_t SelectedId(const QComboBox* box) { return box->currentIndex() < 0 ? 0 : box->currentData().toInt(); }
// Red marks a missing entry, and the normal window colour takes the mark away again once the field
// is filled.
void SetLabelState(QLabel* label, bool valid) { SetFontColor(label, valid ? clWindowText : clRed); }
}  // namespace gapentry

using namespace gapentry;

// A gapId of 0 opens an empty entry, any other value the stored inspection. The second lambda
// hands it over on the created form, since FormShow decides by GAPID what to load.
int OpenNewGAPData(QWidget* owner, int32_t gapId) {
  return ShowModalForm(
      frmNewGAPDataForm, [owner] { return new TfrmNewGAPDataForm(owner); },
      [gapId](TfrmNewGAPDataForm& form) { form.GAPID = gapId; });
}

TfrmNewGAPDataForm::TfrmNewGAPDataForm(QWidget* owner) : TVumoForm(owner) {
  // The controls must exist before connectHandlers uses their pointers. The default choices made
  // while creating them also run no handler this way.
  createComponents();
  connectHandlers();
}

TfrmNewGAPDataForm::~TfrmNewGAPDataForm() = default;

void TfrmNewGAPDataForm::createComponents() {
  setObjectName("frmNewGAPDataForm");
  setWindowTitle("GAP- / GSP-Erfassung");
  setWindowFlags(kFixedDialogFlags);
  setFixedSize(702, 667);
  setKeyPreview(true);
  const QFont fixedFont("Liberation Mono", 9);

  // Fahrzeugdaten: left the plate, VIN and catalogue texts, right the date
  // and the key numbers.
  gbVehicleData = new QGroupBox("Fahrzeugdaten", this);
  gbVehicleData->setObjectName("gbVehicleData");
  gbVehicleData->setGeometry(8, 8, 686, 160);
  lblLicensePlate = NewLabel(gbVehicleData, "lblLicensePlate", "Kennzeichen:", 12, 26, 110);
  edtLicensePlate = NewEdit(gbVehicleData, "edtLicensePlate", 126, 22, 170);
  edtLicensePlate->SetUpperCase();
  edtLicensePlate->SetMaxLength(10);
  edtLicensePlate->setFont(fixedFont);
  BitBtn1 = new QToolButton(gbVehicleData);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setText("...");
  BitBtn1->setToolTip("Fahrzeugauswahl");
  BitBtn1->setGeometry(300, 22, 23, 21);
  lblInitialregistration = NewLabel(gbVehicleData, "lblInitialregistration", "Erstzulassung:", 346, 26, 180);
  dtpInitialregistration = new TDateTimePicker(gbVehicleData);
  dtpInitialregistration->setObjectName("dtpInitialregistration");
  dtpInitialregistration->setGeometry(530, 22, 140, 21);
  dtpInitialregistration->SetNoDateAllowed(true);

  lblVin = NewLabel(gbVehicleData, "lblVin", "KFZ-Identnummer:", 12, 56, 110);
  edtVin = NewEdit(gbVehicleData, "edtVin", 126, 52, 170);
  edtVin->SetUpperCase();
  edtVin->SetMaxLength(17);
  edtVin->setFont(fixedFont);
  BitBtn2 = new QToolButton(gbVehicleData);
  BitBtn2->setObjectName("BitBtn2");
  BitBtn2->setText("...");
  BitBtn2->setToolTip("Fahrzeugauswahl");
  BitBtn2->setGeometry(300, 52, 23, 21);

  lblVehicleMode = NewLabel(gbVehicleData, "lblVehicleMode", "Fahrzeugart:", 12, 86, 110);
  cbVehicleMode = Combo(gbVehicleData, "cbVehicleMode", 126, 82, 197, false);
  cbVehicleMode->setEnabled(false);
  // With ClickFocus the Tab key passes over the box. The manufacturer and type boxes are set the
  // same way, and the tab chain below leaves out all three.
  cbVehicleMode->setFocusPolicy(Qt::ClickFocus);
  lblKBA1 = NewLabel(gbVehicleData, "lblKBA1", "Schlüssel-Nr zu 1 / Feld J und 4: ", 346, 86, 180);
  edtKBA1 = NewEdit(gbVehicleData, "edtKBA1", 530, 82, 80);
  edtKBA1->SetMaxLength(8);

  lblVehicleMan = NewLabel(gbVehicleData, "lblVehicleMan", "Fahrzeug-Hersteller:", 12, 106 + 10, 110);
  cbVehicleMan = Combo(gbVehicleData, "cbVehicleMan", 126, 112, 197, true);
  cbVehicleMan->setFocusPolicy(Qt::ClickFocus);
  lblKBA2 = NewLabel(gbVehicleData, "lblKBA2", "Schlüssel-Nr zu 2 / Feld 2.1:", 346, 116, 180);
  edtKBA2 = NewEdit(gbVehicleData, "edtKBA2", 530, 112, 50);
  edtKBA2->SetMaxLength(4);

  lblVehicleType = NewLabel(gbVehicleData, "lblVehicleType", "Fahrzeug-Typ:", 12, 140, 110);
  cbVehicleType = Combo(gbVehicleData, "cbVehicleType", 126, 135, 197, true);
  cbVehicleType->setGeometry(126, 136, 197, 21);
  cbVehicleType->setFocusPolicy(Qt::ClickFocus);
  lblKBA3 = NewLabel(gbVehicleData, "lblKBA3", "Schlüssel-Nr zu 3 / Feld 2.2:", 346, 140, 180);
  edtKBA3 = NewEdit(gbVehicleData, "edtKBA3", 530, 136, 50);
  edtKBA3->SetMaxLength(3);
  // Replaces the height of 160 set at creation. The section now ends at 176, six pixels above the
  // next one at 182; the change section keeps the same gap, 452 to 458. Moving one section means
  // moving those below it.
  gbVehicleData->setGeometry(8, 8, 686, 168);

  // Prüfung.
  gbExamination = new QGroupBox("Prüfung", this);
  gbExamination->setObjectName("gbExamination");
  gbExamination->setGeometry(8, 182, 686, 270);
  lblGSP = NewLabel(gbExamination, "lblGSP", "Gassystemeinbauprüfung: (GSP)", 12, 22, 330);
  QWidget* gspGroup = RadioGroup(gbExamination, 20, 38, 380, 40);
  rbGasSystemAssEx1 =
      NewRadioButton(gspGroup, "rbGasSystemAssEx1",
                     "zur Vorlage bei der Zulassungsstelle - Änderung der Fahrzeugpapiere", 0, 2, 380);
  rbGasSystemAssEx2 = NewRadioButton(gspGroup, "rbGasSystemAssEx2",
                                     "zur Vorlage beim amtlich anerkannten Sachverständigen", 0, 21, 380);
  // This default goes with the disabled change section at the end of the setup: only
  // rbGasSystemAssEx1 opens that section.
  rbGasSystemAssEx2->setChecked(true);
  lblGAP = NewLabel(gbExamination, "lblGAP", "Gasanlagenprüfung: (GAP)", 12, 84, 330);
  // Being in a container of its own, rbGasSystemEx1 is not exclusive with the two buttons above as
  // far as Qt is concerned. rbGasSystemAssEx1Click makes the three act as one choice.
  QWidget* gapGroup = RadioGroup(gbExamination, 20, 100, 380, 20);
  rbGasSystemEx1 =
      NewRadioButton(gapGroup, "rbGasSystemEx1", "zur Vorlage bei der Hauptuntersuchung", 0, 2, 380);

  lblExaminationDate = NewLabel(gbExamination, "lblExaminationDate", "Prüfdatum:", 410, 24, 130);
  dtpExaminationDate = new TDateTimePicker(gbExamination);
  dtpExaminationDate->setObjectName("dtpExaminationDate");
  dtpExaminationDate->setGeometry(540, 20, 130, 21);
  lblPerson = NewLabel(gbExamination, "lblPerson", "Verantwortliche Person:", 410, 54, 130);
  cbPerson = Combo(gbExamination, "cbPerson", 540, 50, 130, false);
  lblGasKind = NewLabel(gbExamination, "lblGasKind", "Art der Gasanlage:", 410, 84, 130);
  QWidget* gasGroup = RadioGroup(gbExamination, 540, 82, 130, 19);
  rbCNG = NewRadioButton(gasGroup, "rbCNG", "CNG", 0, 1, 55);
  rbLPG = NewRadioButton(gasGroup, "rbLPG", "LPG", 65, 1, 55);
  rbLPG->setChecked(true);

  CheckRow(gbExamination, 136, lblVisualCheck, "lblVisualCheck", "Sichtprüfung:", rbVisualCheckiO,
           "rbVisualCheckiO", rbVisualCheckniO, "rbVisualCheckniO", lblVisualCheckComment,
           "lblVisualCheckComment", edtVisualCheck, "edtVisualCheck");
  CheckRow(gbExamination, 166, lblFunctionalCheck, "lblFunctionalCheck",
           "Funktionsprüfung:", rbFunctionalCheckiO, "rbFunctionalCheckiO", rbFunctionalCheckniO,
           "rbFunctionalCheckniO", lblFunktionalCheckComment, "lblFunktionalCheckComment", edtFunctionalCheck,
           "edtFunctionalCheck");
  CheckRow(gbExamination, 196, lblTightnessCheck, "lblTightnessCheck",
           "Dichtheitsprüfung:", rbTightnessCheckiO, "rbTightnessCheckiO", rbTightnessCheckniO,
           "rbTightnessCheckniO", lblTightnessCheckComment, "lblTightnessCheckComment", edtTightnessCheck,
           "edtTightnessCheck");

  lblResult = NewLabel(gbExamination, "lblResult", "Gesamtergebnis Gasanlagenprüfung:", 12, 238, 200);
  QWidget* resultGroup = RadioGroup(gbExamination, 214, 236, 210, 19);
  rbResultDontPassed = NewRadioButton(resultGroup, "rbResultDontPassed", "nicht bestanden", 0, 1, 110);
  rbResultPassed = NewRadioButton(resultGroup, "rbResultPassed", "bestanden", 118, 1, 90);
  rbResultPassed->setChecked(true);
  lblPlateAssigned = NewLabel(gbExamination, "lblPlateAssigned", "Plakette zugeteilt:", 440, 238, 110);
  QWidget* plateGroup = RadioGroup(gbExamination, 552, 236, 120, 19);
  rbPlateAssignedYes = NewRadioButton(plateGroup, "rbPlateAssignedYes", "Ja", 0, 1, 50);
  rbPlateAssignedNo = NewRadioButton(plateGroup, "rbPlateAssignedNo", "Nein", 56, 1, 60);
  rbPlateAssignedYes->setChecked(true);

  // Vorschlag zur Änderung der Angaben in den Fahrzeugpapieren.
  gbChange = new QGroupBox("Vorschlag zur Änderung der Angaben in den Fahrzeugpapieren", this);
  gbChange->setObjectName("gbChange");
  gbChange->setGeometry(8, 458, 686, 162);
  lblSign = NewLabel(gbChange, "lblSign", "Genehmigungszeichen E", 12, 30, 135);
  edtSign1 = NewEdit(gbChange, "edtSign1", 150, 26, 40);
  edtSign1->SetMaxLength(3);
  cbSign = Combo(gbChange, "cbSign", 196, 26, 45, false);
  // The order matters: FillInspection selects "*" as index 0 and "#" as index 1, and the shown
  // text becomes part of the stored sign.
  cbSign->addItem("*");
  cbSign->addItem("#");
  // Qt selects the first item added to an empty box. Taking the selection back makes the user
  // choose a marker, which checkRequiredFields tests by an index below 0.
  cbSign->setCurrentIndex(-1);
  lblSign2 = NewLabel(gbChange, "lblSign2", "115R-", 248, 30, 36);
  edtSign2 = NewEdit(gbChange, "edtSign2", 286, 26, 130);
  edtSign2->SetMaxLength(13);
  lblCode = NewLabel(gbChange, "lblCode", "Code zu Feld (10)", 12, 64, 135);
  edtCode = NewEdit(gbChange, "edtCode", 150, 60, 60);
  edtCode->SetMaxLength(4);
  edtCode->SetDigitsOnly();
  lblPropulsion = NewLabel(gbChange, "lblPropulsion", "Feld P.3", 12, 98, 135);
  cbPropulsion = Combo(gbChange, "cbPropulsion", 150, 94, 266, false);
  cbMoreChanges = NewCheckBox(gbChange, "cbMoreChanges", "weitere Änderungen gemäß Anlage", 150, 128, 266);
  EnableChangeSection(false);

  btnAbbrechen = new QPushButton("&Abbrechen", this);
  btnAbbrechen->setObjectName("btnAbbrechen");
  btnAbbrechen->setGeometry(538, 632, 75, 25);
  // Keeps Qt from making the button the one that Enter presses, so Enter in a field neither
  // cancels nor stores the entry.
  btnAbbrechen->setAutoDefault(false);
  btnOk = new QPushButton("&Ok", this);
  btnOk->setObjectName("btnOk");
  btnOk->setGeometry(619, 632, 75, 25);
  btnOk->setAutoDefault(false);

  // Each call places its second control right behind its first, so the calls form one chain and
  // must stay in this order. A new control has to be linked in at both ends. Of each radio group
  // the chain names one button only.
  setTabOrder(edtLicensePlate, BitBtn1);
  setTabOrder(BitBtn1, dtpInitialregistration);
  setTabOrder(dtpInitialregistration, edtVin);
  setTabOrder(edtVin, BitBtn2);
  setTabOrder(BitBtn2, edtKBA1);
  setTabOrder(edtKBA1, edtKBA2);
  setTabOrder(edtKBA2, edtKBA3);
  setTabOrder(edtKBA3, rbGasSystemAssEx1);
  setTabOrder(rbGasSystemAssEx1, rbGasSystemEx1);
  setTabOrder(rbGasSystemEx1, dtpExaminationDate);
  setTabOrder(dtpExaminationDate, cbPerson);
  setTabOrder(cbPerson, rbCNG);
  setTabOrder(rbCNG, rbVisualCheckiO);
  setTabOrder(rbVisualCheckiO, edtVisualCheck);
  setTabOrder(edtVisualCheck, rbFunctionalCheckiO);
  setTabOrder(rbFunctionalCheckiO, edtFunctionalCheck);
  setTabOrder(edtFunctionalCheck, rbTightnessCheckiO);
  setTabOrder(rbTightnessCheckiO, edtTightnessCheck);
  setTabOrder(edtTightnessCheck, rbResultDontPassed);
  setTabOrder(rbResultDontPassed, rbPlateAssignedYes);
  setTabOrder(rbPlateAssignedYes, edtSign1);
  setTabOrder(edtSign1, cbSign);
  setTabOrder(cbSign, edtSign2);
  setTabOrder(edtSign2, edtCode);
  setTabOrder(edtCode, cbPropulsion);
  setTabOrder(cbPropulsion, cbMoreChanges);
  setTabOrder(cbMoreChanges, btnAbbrechen);
  setTabOrder(btnAbbrechen, btnOk);
}

void TfrmNewGAPDataForm::connectHandlers() {
  // The three buttons share one handler that needs to know which was clicked. The lambda captures
  // the pointer by value, since the loop variable is gone when the click comes.
  for (TRadioButton* kind : {rbGasSystemAssEx1, rbGasSystemAssEx2, rbGasSystemEx1})
    ConnectHandler(kind, &TRadioButton::OnClick, this,
                   [kind](TfrmNewGAPDataForm* form) { form->rbGasSystemAssEx1Click(kind); });
  ConnectHandler(rbResultDontPassed, &TRadioButton::OnClick, this, &TfrmNewGAPDataForm::rbResultPassedClick);
  ConnectHandler(rbResultPassed, &TRadioButton::OnClick, this, &TfrmNewGAPDataForm::rbResultPassedClick);
  // Only "Ja" needs a handler, because refusing the badge is allowed with either result.
  ConnectHandler(rbPlateAssignedYes, &TRadioButton::OnClick, this,
                 &TfrmNewGAPDataForm::rbPlateAssignedYesClick);
  ConnectHandler(btnOk, &QPushButton::clicked, this, &TfrmNewGAPDataForm::btnOkClick);
  ConnectHandler(btnAbbrechen, &QPushButton::clicked, this,
                 [](TfrmNewGAPDataForm* form) { form->setModalResult(mrCancel); });
  ConnectHandler(BitBtn1, &QToolButton::clicked, this, &TfrmNewGAPDataForm::BitBtn1Click);
  ConnectHandler(BitBtn2, &QToolButton::clicked, this, &TfrmNewGAPDataForm::BitBtn1Click);

  ConnectExit(edtSign1, [this] { edtSign1Exit(); });
  // The marker box shares the label lblSign with edtSign1, so leaving either of them judges both
  // together.
  ConnectExit(cbSign, [this] { edtSign1Exit(); });
  ConnectExit(edtSign2, [this] { edtSign2Exit(); });
  ConnectExit(edtCode, [this] { edtCodeExit(); });
  ConnectExit(cbPropulsion, [this] { cbPropulsionExit(); });
  ConnectExit(edtLicensePlate, [this] { edtLicensePlateExit(); });
  ConnectExit(edtVin, [this] { edtVinExit(); });
  ConnectExit(edtKBA1, [this] { edtKBA1Exit(); });
  ConnectExit(edtKBA2, [this] { edtKBA2Exit(); });
  ConnectExit(edtKBA3, [this] { edtKBA3Exit(); });
  cbVehicleMan->OnDropDown = [this] { cbVehicleManDropDown(); };
  cbVehicleType->OnDropDown = [this] { cbVehicleTypeDropDown(); };

  edtCode->OnKeyPress = [this](char16_t& key) { edtCodeKeyPress(key); };
  edtSign1->OnKeyPress = [this](char16_t& key) { edtSign1KeyPress(key); };
  edtSign2->OnKeyPress = [this](char16_t& key) { edtSign2KeyPress(key); };
  // Pasted text loses its markers too, so a stored sign holds exactly one.
  for (TEdit* sign : {edtSign1, edtSign2})
    connect(sign, &QLineEdit::textEdited, sign, [sign](const QString& text) {
      // The key filters see typed characters only, pasted text arrives here. setText does not emit
      // textEdited, so the correction does not call this handler again, and text set by
      // FillInspection does not pass through it.
      QString clean = text;
      clean.remove('*').remove('#');
      if (clean != text) sign->setText(clean);
    });
}

// --- opening ----------------------------------------------------------------------

void TfrmNewGAPDataForm::FormShow() {
  // It stands over the main window, not over the list that opened it.
  CentreOverMainWindow(*this);
  // The vehicle's first registration is typed or comes with the vehicle.
  dtpInitialregistration->SetNoDate();
  // Today is the proposal for a new inspection. For a stored one FillInspection puts its own date
  // here.
  dtpExaminationDate->setDate(DateToQDate(Date()));

  // Emptied first, so that showing the form again does not list each entry twice.
  cbPropulsion->clear();
  bool propulsionFailed = false;
  const auto propulsion = TVehicle::GetPropulsionList(&propulsionFailed);
  // Its box comes after the further reads of the showing.
  if (propulsionFailed) NoteReadFailure();
  // The id goes along as item data. FillInspection finds the entry by it and SelectedId reads it
  // back when storing.
  for (const auto& [id, name] : propulsion) cbPropulsion->addItem(QString::fromStdString(name), id);
  // Undoes Qt's selection of the first item. Otherwise a propulsion nobody chose would pass the
  // required-field check.
  cbPropulsion->setCurrentIndex(-1);

  int32_t ownInspector = 0;
  // One way out for each load that leaves nothing to show. Every use returns at once, so the
  // filling below and Initialized are not reached.
  const auto notLoaded = [this] { CloseAfterFailedLoad("Die GAP/GSP-Prüfung konnte nicht geladen werden."); };
  if (GAPID != 0) {
    // An old record may lack its inspector or vehicle row: it shows as far
    // as it loads. Without its own row, or with any read failed, there is
    // nothing to show.
    const TLoadResult loaded = GAPToolkit.LoadGAPInfo(Info, GAPID);
    // The result has three outcomes: loaded, failed to read, and not found. Only a failed read has
    // a cause to note, and it ends the opening here.
    if (loaded.IsFailed()) {
      NoteReadFailure(loaded.Cause());
      return notLoaded();
    }
    // Not found, but no read error: the parts are now loaded one by one. The inspection row is
    // required, while a missing vehicle row is tolerated.
    if (!loaded) {
      Info.GAP.ID = GAPID;
      // The condition holds for a missing row as well as for a failed read. Both close the dialog,
      // but only the failed read is noted with its cause.
      if (const TLoadResult gap = Info.GAP.Load(); !gap) {
        if (gap.IsFailed()) NoteReadFailure(gap.Cause());
        return notLoaded();
      }
      // A vehicle whose id already matches the inspection is kept without a second read.
      if (Info.Vehicle.ID != Info.GAP.VehicleID) {
        Info.Vehicle.ID = Info.GAP.VehicleID;
        const TLoadResult vehicle = Info.Vehicle.Load();
        if (vehicle.IsFailed()) {
          NoteReadFailure(vehicle.Cause());
          return notLoaded();
        }
        // Puts an empty vehicle in place of the one that was not found, so the id set above for
        // the load does not stay behind in a record without data.
        if (!vehicle) Info.Vehicle = TVehicle();
      }
    }
    ownInspector = Info.GAP.InspectorID;
  }

  TDBRowList rows;
  cbPerson->clear();
  const bool inspectorsRead = LoadInspectorChoices(true, ownInspector, rows);
  // Only noted here, because the two branches below react differently: a new entry names the
  // inspector list, a stored one reports that the inspection could not be loaded.
  if (!inspectorsRead) NoteReadFailure();
  for (AnsiStringHash& row : rows)
    cbPerson->addItem(QString::fromStdString(row["Name"]), StrToIntDef(Trim(row["ID"]), 0));
  // findData gives -1 when the stored inspector is not in the list. The box then shows no
  // selection, and btnOkClick leaves the stored id alone.
  cbPerson->setCurrentIndex(cbPerson->findData(Info.GAP.InspectorID));

  if (GAPID == 0) {
    // A list that could not be read is no empty choice.
    if (!inspectorsRead) return CloseAfterFailedLoad(kInspectorChoicesUnreadable);
    // The inspectors were read at this point, so for a new entry a noted failure comes from the
    // propulsion list read above. That is why the text can name it.
    if (ReadFailed()) return CloseAfterFailedLoad("Die Antriebsarten konnten nicht gelesen werden.");
    // An empty list that was read without error is a matter of missing data. The dialog stays
    // open, but without an inspector to choose nothing can be stored, so OK is disabled.
    if (cbPerson->count() == 0) {
      MessageDlg(
          "Es wurden keine Prüfer gefunden oder keine Schulungen geplant.\nBitte legen Sie zuerst mindestens "
          "einen Prüfer an bzw. überarbeiten Sie die Schulungsdaten.",
          mtInformation, mbOK);
      btnOk->setEnabled(false);
    } else {
      cbPerson->setCurrentIndex(0);
    }
  } else {
    // Both fill steps come before the test of ReadFailed, so the test also covers read failures
    // noted while filling.
    FillVehicleSection();
    FillInspection();
    // A list it shows unread would store what it lacks.
    if (ReadFailed()) return notLoaded();
  }
  // Set last: the early returns above leave it as it was, so it tells that the showing ran to its
  // end.
  Initialized = true;
}

// Copies the loaded inspection to the controls, the reverse of the assignments in btnOkClick. For
// the three checks only 0 means failed, while the result and the badge count as positive only with
// exactly 1. The codes 0, 1 and 2 of GasCheck must match those written there.
void TfrmNewGAPDataForm::FillInspection() {
  const TGAP& gap = Info.GAP;
  dtpExaminationDate->setDate(DateToQDate(gap.GAPDate));
  if (gap.GasCheck == 0)
    rbGasSystemAssEx1->setChecked(true);
  else if (gap.GasCheck == 1)
    rbGasSystemAssEx2->setChecked(true);
  else if (gap.GasCheck == 2)
    rbGasSystemEx1->setChecked(true);
  (gap.VisualCheck == 0 ? rbVisualCheckniO : rbVisualCheckiO)->setChecked(true);
  (gap.FunctionalCheck == 0 ? rbFunctionalCheckniO : rbFunctionalCheckiO)->setChecked(true);
  (gap.TightnessCheck == 0 ? rbTightnessCheckniO : rbTightnessCheckiO)->setChecked(true);
  edtVisualCheck->setText(QString::fromStdString(gap.VisualCheckComment));
  edtFunctionalCheck->setText(QString::fromStdString(gap.FunctionalCheckComment));
  edtTightnessCheck->setText(QString::fromStdString(gap.TightnessCheckComment));
  (gap.GAPResult == 1 ? rbResultPassed : rbResultDontPassed)->setChecked(true);
  (gap.PlateAssigned == 1 ? rbPlateAssignedYes : rbPlateAssignedNo)->setChecked(true);
  // The change proposal belongs to GasCheck 0 alone. For another kind, or without a sign, its
  // controls are not filled.
  if (gap.GasCheck != 0 || Info.GAP.Sign.empty()) return;
  const std::string& sign = Info.GAP.Sign;
  // Splits the stored sign at its marker. "4*000123" has "*" at position 1, so edtSign1 gets "4",
  // the box shows "*" and edtSign2 gets "000123". Without a "*" the search goes on for "#". With
  // neither, the whole text goes to edtSign2 and edtSign1 stays empty, which the required-field
  // check then reports.
  size_t marker = sign.find('*');
  cbSign->setCurrentIndex(0);
  if (marker == std::string::npos) {
    marker = sign.find('#');
    cbSign->setCurrentIndex(1);
  }
  edtSign1->setText(
      QString::fromStdString(marker == std::string::npos ? std::string() : sign.substr(0, marker)));
  edtSign2->setText(QString::fromStdString(marker == std::string::npos ? sign : sign.substr(marker + 1)));
  edtCode->setText(QString::number(Info.GAP.Code));
  cbPropulsion->setCurrentIndex(cbPropulsion->findData(Info.GAP.PropulsionID));
  cbMoreChanges->setChecked(Info.GAP.MoreChanges != 0);
}

void TfrmNewGAPDataForm::FormKeyPress(char16_t& key) {
  // 27 is Escape. Setting the key to 0 consumes it, and clicking the button gives Escape the same
  // path as a cancel by mouse.
  if (key == 27) {
    key = 0;
    btnAbbrechen->click();
  }
}

// --- inspection and change proposal -----------------------------------------------

void TfrmNewGAPDataForm::EnableChangeSection(bool on) {
  for (QWidget* control :
       std::initializer_list<QWidget*>{lblSign, lblSign2, lblCode, lblPropulsion, edtSign1, edtSign2, cbSign,
                                       edtCode, cbPropulsion, cbMoreChanges})
    control->setEnabled(on);
}

// Joins the two button groups into one choice: a click in one group clears the other. Then the
// change section follows rbGasSystemAssEx1. Leaving that kind discards the proposal, so a user who
// comes back to it has to enter sign, code and propulsion again.
void TfrmNewGAPDataForm::rbGasSystemAssEx1Click(TRadioButton* sender) {
  if (sender != rbGasSystemEx1) {
    rbGasSystemEx1->Uncheck();
  } else {
    // Qt does not let setChecked(false) clear the checked button of an exclusive pair, so these
    // two need Uncheck.
    rbGasSystemAssEx1->Uncheck();
    rbGasSystemAssEx2->Uncheck();
  }
  if (rbGasSystemAssEx1->isChecked()) {
    EnableChangeSection(true);
    return;
  }
  EnableChangeSection(false);
  edtSign1->clear();
  edtSign2->clear();
  edtCode->clear();
  cbSign->setCurrentIndex(-1);
  cbPropulsion->setCurrentIndex(-1);
  // btnOkClick writes the proposal fields only for GasCheck 0. Without this reset a stored
  // inspection changed to another kind would keep its old sign, code and propulsion.
  if (GAPID != 0) {
    Info.GAP.Sign.clear();
    Info.GAP.Code = 0;
    Info.GAP.PropulsionID = 0;
    Info.GAP.MoreChanges = 0;
  }
}

void TfrmNewGAPDataForm::rbResultPassedClick() {
  // Works in one direction only: a failed result takes the badge away, but a passed one does not
  // assign it.
  if (rbResultDontPassed->isChecked()) rbPlateAssignedNo->setChecked(true);
}

void TfrmNewGAPDataForm::rbPlateAssignedYesClick() {
  if (!rbResultDontPassed->isChecked()) return;
  MessageDlg("Es ist nicht möglich eine Plakette zu vergeben \nwenn die Prüfung nicht bestanden wurde.",
             mtInformation, mbOK);
  // "Ja" is already checked when the click handler runs, so the choice has to be put back to
  // "Nein" after the message.
  rbPlateAssignedNo->setChecked(true);
}

void TfrmNewGAPDataForm::edtSign1Exit() {
  // The first part and the marker count as one entry here: the label turns normal only when both
  // are present.
  SetLabelState(lblSign, !edtSign1->text().isEmpty() && cbSign->currentIndex() >= 0);
}
void TfrmNewGAPDataForm::edtSign2Exit() { SetLabelState(lblSign2, !edtSign2->text().isEmpty()); }
void TfrmNewGAPDataForm::edtCodeExit() { SetLabelState(lblCode, !edtCode->text().isEmpty()); }
void TfrmNewGAPDataForm::cbPropulsionExit() {
  SetLabelState(lblPropulsion, cbPropulsion->currentIndex() >= 0);
}

void TfrmNewGAPDataForm::edtCodeKeyPress(char16_t& key) {
  // Lets digits and 8, the backspace, through. Setting the key to 0 drops anything else.
  if (!((key >= '0' && key <= '9') || key == 8)) key = 0;
}
// The marker comes from cbSign alone. With "#" chosen and "12*3" in edtSign2, the stored "4#12*3"
// would later be split at the "*", giving "4#12" and "3".
void TfrmNewGAPDataForm::edtSign1KeyPress(char16_t& key) {
  if (key == '*' || key == '#') key = 0;
}
void TfrmNewGAPDataForm::edtSign2KeyPress(char16_t& key) { edtSign1KeyPress(key); }

// Checks from the bottom of the window to the top. Each failure with a control moves the focus, so
// the last one reached, the topmost, keeps it: with code and first sign part missing the cursor
// ends in edtSign1. Labels are only turned red here; turning them back is left to the exit
// handlers.
bool TfrmNewGAPDataForm::checkRequiredFields() {
  int failures = 0;
  auto fail = [&failures](QLabel* label, QWidget* focus) {
    SetFontColor(label, clRed);
    if (focus) focus->setFocus();
  };
  // The prompt text counts as missing only when the list has at least two entries, that is, when
  // there is something to choose from.
  if (cbVehicleMan->count() >= 2 && cbVehicleMan->currentText() == "bitte wählen Sie einen Hersteller") {
    fail(lblVehicleMan, nullptr);
    ++failures;
  }
  if (cbVehicleType->count() >= 2 && cbVehicleType->currentText() == "bitte wählen Sie einen Fahrzeugtyp") {
    fail(lblVehicleType, nullptr);
    ++failures;
  }
  // Only this kind needs the proposal. For the others its controls are disabled and the user could
  // not fill them.
  if (rbGasSystemAssEx1->isChecked()) {
    // The comma joins marking and counting under one condition. The lambda itself does not count,
    // so a new check must raise failures too, or it would turn the label red and still let the
    // entry be stored.
    if (cbPropulsion->currentIndex() < 0) fail(lblPropulsion, cbPropulsion), ++failures;
    if (edtCode->text().isEmpty()) fail(lblCode, edtCode), ++failures;
    if (edtSign2->text().isEmpty()) fail(lblSign2, edtSign2), ++failures;
    if (cbSign->currentIndex() < 0) fail(lblSign, cbSign), ++failures;
    if (edtSign1->text().isEmpty()) fail(lblSign, edtSign1), ++failures;
  }
  // The shortest entries accepted are 3 characters for the plate, 7 for the VIN and 3 for the
  // first key number. "AB" as a plate fails, "AB1" passes. The other two key numbers just must not
  // be empty.
  const bool plateShort = edtLicensePlate->text().size() <= 2;
  const bool vinShort = edtVin->text().size() < 7;
  const bool kba1Short = edtKBA1->text().size() < 3;
  if (plateShort || vinShort || kba1Short || edtKBA2->text().isEmpty() || edtKBA3->text().isEmpty()) {
    // The same bottom-to-top order: a short plate comes last and takes the focus even if the VIN
    // is short too. The whole group counts as one failure, which is enough, since only zero or not
    // zero matters.
    if (edtKBA3->text().isEmpty()) fail(lblKBA3, nullptr);
    if (edtKBA2->text().isEmpty()) fail(lblKBA2, nullptr);
    if (kba1Short) fail(lblKBA1, nullptr);
    if (vinShort) fail(lblVin, edtVin);
    if (plateShort) fail(lblLicensePlate, edtLicensePlate);
    ++failures;
  }
  return failures == 0;
}

void TfrmNewGAPDataForm::btnOkClick() {
  if (!checkRequiredFields()) {
    MessageDlg("Bitte füllen Sie alle benötigten Felder aus.", mtInformation, mbOK);
    return;
  }
  // Asked before anything is stored: no box waits while a transaction is open.
  const bool defects =
      rbFunctionalCheckniO->isChecked() || rbVisualCheckniO->isChecked() || rbTightnessCheckniO->isChecked();
  // Defects do not rule out a pass, but the user has to confirm it. Answering no changes the
  // result to failed and goes on storing.
  if (rbResultPassed->isChecked() && defects &&
      MessageDlg("Sie haben Mängel festgestellt. \nHat das Fahrzeug die Prüfung dennoch bestanden?",
                 mtInformation, mbYesNo) == mrNo)
    rbResultDontPassed->setChecked(true);

  // A failed step leaves the database and the dialog's records as they were.
  const TGAPInfo before = Info;
  auto fail = [&](const char* text) {
    // Restores the records but not the controls: the dialog stays open with the user's entries,
    // and OK can be tried again.
    Info = before;
    MessageDlg(WithFailureCause(text), mtError, mbOK);
  };
  if (!saveVehicle()) {
    fail("Die Fahrzeugdaten konnten nicht gespeichert werden. Die Prüfung wurde nicht gespeichert.");
    return;
  }

  TGAP& gap = Info.GAP;
  // An inspector no longer listed keeps the stored one.
  if (cbPerson->currentIndex() >= 0) gap.InspectorID = SelectedId(cbPerson);
  gap.GAPDate = QDateToDate(dtpExaminationDate->date());
  // The same codes as in FillInspection. 2 is the remaining case, reached when neither of the two
  // upper buttons is checked.
  gap.GasCheck = rbGasSystemAssEx1->isChecked() ? 0 : rbGasSystemAssEx2->isChecked() ? 1 : 2;
  gap.VisualCheckComment = Text(edtVisualCheck);
  gap.FunctionalCheckComment = Text(edtFunctionalCheck);
  gap.TightnessCheckComment = Text(edtTightnessCheck);
  gap.VisualCheck = rbVisualCheckiO->isChecked() ? 1 : 0;
  gap.FunctionalCheck = rbFunctionalCheckiO->isChecked() ? 1 : 0;
  gap.TightnessCheck = rbTightnessCheckiO->isChecked() ? 1 : 0;
  gap.GAPResult = rbResultPassed->isChecked() ? 1 : 0;
  gap.PlateAssigned = rbPlateAssignedYes->isChecked() ? 1 : 0;
  if (rbGasSystemAssEx1->isChecked()) {
    // Joins the parts that FillInspection takes apart: "4", "*" and "000123" become "4*000123".
    // The required-field check has made sure that none of the three is missing.
    gap.Sign = Text(edtSign1) + Text(cbSign) + Text(edtSign2);
    gap.Code = StrToIntDef(Text(edtCode), 0);
    gap.PropulsionID = SelectedId(cbPropulsion);
    gap.MoreChanges = cbMoreChanges->isChecked() ? 1 : 0;
  }
  // Both boxes are editable, so the names are stored as text: a typed name need not have an entry
  // in the list.
  gap.VehicleManufacturerText = Text(cbVehicleMan);
  gap.VehicleTypeText = Text(cbVehicleType);

  // Carries the id the dialog was opened with: 0 for a new inspection, otherwise the record to be
  // changed.
  gap.ID = GAPID;
  const int32_t result = GAPToolkit.SaveGAPInfo(Info);
  if (result == TGAPToolkit::rcVehicleNotSaved) {
    fail("Die Fahrzeugdaten konnten nicht gespeichert werden. Die Prüfung wurde nicht gespeichert.");
    return;
  }
  // Two result codes share one message, since for the user both mean that the badge was not taken
  // from stock.
  if (result == TGAPToolkit::rcBadgeFailed || result == TGAPToolkit::rcBookingFailed) {
    fail("Die Plakette konnte nicht aus dem Bestand gebucht werden. Die Prüfung wurde nicht gespeichert.");
    return;
  }
  // Catches each remaining code, so a result added to the toolkit later is reported as a failure
  // and does not close the dialog as stored.
  if (result != TGAPToolkit::rcOk) {
    fail("Die Prüfung konnte nicht gespeichert werden.");
    return;
  }
  // Reached only after rcOk, so for the caller mrOk means that the inspection is stored.
  setModalResult(mrOk);
}
