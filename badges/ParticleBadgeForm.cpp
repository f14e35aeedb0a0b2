/*
 * Issues particulate badges to vehicles on one page and lists the issued ones for deletion on
 * another. Vehicle kind, engine, key and registration date go to ProposeBadgeColour, whose answer
 * preselects a colour that the user may still change. Saving checks the required fields, settles
 * on a stored vehicle or describes a new one, fills CurrentBadge, asks for a glue seal where one
 * is needed and then has the toolkit store it all together. VehicleEdited and PickedVehicle tell
 * whether the fields still stand for the picked vehicle. Deleting takes its IDs from the first two
 * grid columns.
 */
#include "ParticleBadgeForm.h"

#include "FailureCause.h"
#include "Lists.h"

#include "AUVehicleSelectForm.h"
#include "AppPaths.h"
#include "BadgeBookingForm.h"
#include "Canvas.h"
#include "DateConvert.h"
#include "GlueBadgeSelectForm.h"
#include "Lists.h"
#include "Strings.h"
#include "Tautoolkit.h"
#include "Tbitoolkit.h"
#include "Tvumoconfiguration.h"

#include <algorithm>

TfrmParticleBadge* frmParticleBadge = nullptr;

namespace {

constexpr int kSealColumn = 5;

// A frame for a group of radio buttons, without a caption of its own.
QGroupBox* NewRadioGroup(QWidget* parent, const char* name, int left, int top, int width, int height) {
  QGroupBox* group = NewGroupBox(parent, name, QString(), left, top, width, height);
  group->setFlat(true);
  return group;
}

// Looks at the lowest bit alone, so a setting of 1 or 3 turns the seals on while 0, 2 or
// unreadable text leaves them off.
bool GlueSealsInUse() { return StrToIntDef(Trim(GetConfigValue("EnableGlueBadge")), 0) & 1; }

bool WholeNumber(const std::string& text, int& value) { return TryStrToInt(Trim(text), value); }

}  // namespace

void OpenParticleBadgeWindow(QWidget* owner) {
  ShowModalForm(frmParticleBadge, [owner] { return new TfrmParticleBadge(owner); });
}

TfrmParticleBadge::TfrmParticleBadge(QWidget* owner) : TVumoForm(owner) {
  // The controls have to exist before anything is connected to them, and the defaults checked
  // while creating them run no handler yet.
  createComponents();
  ConnectHandler(BitBtn1, &QToolButton::clicked, this, &TfrmParticleBadge::BitBtn1Click);
  ConnectHandler(BitBtn2, &QToolButton::clicked, this, &TfrmParticleBadge::BitBtn1Click);
  for (TRadioButton* radio : {rbCountryIn, rbCountryAus})
    ConnectHandler(radio, &TRadioButton::OnClick, this, &TfrmParticleBadge::rbCountryInClick);
  for (TRadioButton* radio : {rbPKW, rbLKW, rbOtto, rbDiesel1, rbDiesel2, rbElectric})
    ConnectHandler(radio, &TRadioButton::OnClick, this, &TfrmParticleBadge::rbPKWClick);
  ConnectHandler(dtpRegistration, &TDateTimePicker::OnChange, this,
                 &TfrmParticleBadge::dtpRegistrationChange);
  // Plate and VIN share one handler, as a change to either means the fields may no longer describe
  // the picked vehicle.
  ConnectHandler(edtLicensePlate, &TEdit::OnChange, this, &TfrmParticleBadge::edtLicensePlateChange);
  ConnectHandler(edtVin, &TEdit::OnChange, this, &TfrmParticleBadge::edtLicensePlateChange);
  ConnectExit(edtLicensePlate, [this] { edtLicensePlateExit(); });
  ConnectExit(edtVin, [this] { edtVinExit(); });
  edtKBA1->OnKeyPress = [this](char16_t& key) { edtKBA1KeyPress(key); };
  ConnectKeyUp(edtKBA1, [this](uint16_t key) { edtKBA1KeyUp(key); });
  ConnectHandler(cbBadgeColor, &TComboBox::OnChange, this, &TfrmParticleBadge::cbBadgeColorChange);
  ConnectHandler(btnSaveAndClose, &QPushButton::clicked, this, &TfrmParticleBadge::btnSaveAndCloseClick);
  ConnectHandler(btnSaveAndNew, &QPushButton::clicked, this, &TfrmParticleBadge::btnSaveAndNewClick);
  ConnectHandler(Button1, &QPushButton::clicked, this,
                 [](TfrmParticleBadge* f) { f->setModalResult(mrCancel); });
  ConnectHandler(btnDelete, &QPushButton::clicked, this, &TfrmParticleBadge::btnDeleteClick);
  ConnectHandler(btnClose, &QPushButton::clicked, this,
                 [](TfrmParticleBadge* f) { f->setModalResult(mrCancel); });
  sgBadge->OnDrawCell = [this](int col, int row, const TRect& rect, TGridDrawState state) {
    RunGuarded([&] { sgBadgeDrawCell(col, row, rect, state); });
  };
  sgBadge->SetShowHint(true);
  sgBadge->OnCellHint = [](TMultiStringGrid* grid, int col, int row, const TRect&, std::string& text) {
    text = TFittedColumns::CutText(grid, col, row);
  };
}

TfrmParticleBadge::~TfrmParticleBadge() = default;

void TfrmParticleBadge::createComponents() {
  setObjectName("frmParticleBadge");
  setWindowTitle("Feinstaubplaketten");
  setWindowFlags(kFixedDialogFlags);
  setFixedSize(480, 470);
  setKeyPreview(true);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  PageControl1->setGeometry(4, 4, 472, 462);
  PageControl1->setDocumentMode(true);
  // Created without a parent; addTab hands the page to the tab widget, which then owns it.
  TabSheet1 = new QWidget;
  TabSheet1->setObjectName("TabSheet1");
  TabSheet2 = new QWidget;
  TabSheet2->setObjectName("TabSheet2");
  PageControl1->addTab(TabSheet1, "Erfassen");
  PageControl1->addTab(TabSheet2, "Detail");
  createEntryPage();
  createListPage();
}

void TfrmParticleBadge::createEntryPage() {
  gbVehilceData = new QGroupBox("Fahrzeugdaten", TabSheet1);
  gbVehilceData->setObjectName("gbVehilceData");
  gbVehilceData->setGeometry(8, 8, 452, 362);
  QWidget* g = gbVehilceData;

  lblLicensePlate = NewLabel(g, "lblLicensePlate", "Amtliches Kennzeichen:", 12, 28, 150);
  edtLicensePlate = NewEdit(g, "edtLicensePlate", 170, 24, 180);
  edtLicensePlate->SetUpperCase();
  edtLicensePlate->SetMaxLength(12);
  BitBtn1 = NewToolButton(g, "BitBtn1", "...", 354, 24);
  lblVIN = NewLabel(g, "lblVIN", "Fahrzeug Ident.-Nr.:", 12, 56, 150);
  edtVin = NewEdit(g, "edtVin", 170, 52, 180);
  edtVin->SetUpperCase();
  edtVin->SetMaxLength(17);
  BitBtn2 = NewToolButton(g, "BitBtn2", "...", 354, 52);
  lblBadgeDate = NewLabel(g, "lblBadgeDate", "Datum der Ausgabe:", 12, 84, 150);
  dtpBadgeDate = NewDatePicker(g, "dtpBadgeDate", 170, 80, 110);

  lblRegistration = NewLabel(g, "lblRegistration", "Zulassung im:", 12, 116, 150);
  // Qt makes radio buttons under one parent exclude each other, so country, vehicle kind and
  // engine each need a frame of their own.
  gbCountry = NewRadioGroup(g, "gbCountry", 170, 108, 170, 30);
  rbCountryIn = NewRadioButton(gbCountry, "rbCountryIn", "Inland", 8, 7, 70);
  rbCountryAus = NewRadioButton(gbCountry, "rbCountryAus", "Ausland", 86, 7, 76);
  rbCountryIn->setChecked(true);

  lblVehicleGroupe = NewLabel(g, "lblVehicleGroupe", "Fahrzeugart:", 12, 148, 150);
  gbVehicleType = NewRadioGroup(g, "gbVehicleType", 170, 140, 170, 30);
  rbPKW = NewRadioButton(gbVehicleType, "rbPKW", "PKW", 8, 7, 70);
  rbLKW = NewRadioButton(gbVehicleType, "rbLKW", "LKW", 86, 7, 76);
  rbPKW->setChecked(true);

  lblMotorType = NewLabel(g, "lblMotorType", "Antriebsart:", 12, 180, 150);
  gbEngineType = NewRadioGroup(g, "gbEngineType", 170, 172, 170, 114);
  rbOtto = NewRadioButton(gbEngineType, "rbOtto", "Otto", 8, 7, 139);
  rbDiesel1 = NewRadioButton(gbEngineType, "rbDiesel1", "Diesel ohne Partikelfilter", 8, 29, 139);
  rbDiesel2 = NewRadioButton(gbEngineType, "rbDiesel2", "Diesel mit Partikelfilter", 8, 51, 139);
  rbElectric = NewRadioButton(gbEngineType, "rbElectric", "Elektrofahrzeuge", 8, 73, 139);
  lblElectric = NewLabel(gbEngineType, "lblElectric", "(ohne Verbrennungsmotor)", 26, 92, 139);
  rbOtto->setChecked(true);

  lblKBA1 = NewLabel(g, "lblKBA1", "letzte 2 Stellen der Schlüssel Nr. zu 1 bzw. 14.1:", 12, 300, 270);
  edtKBA1 = NewEdit(g, "edtKBA1", 290, 296, 40);
  edtKBA1->SetUpperCase();
  edtKBA1->SetMaxLength(2);
  lblRegistrationDate = NewLabel(g, "lblRegistrationDate", "Datum der Erstzulassung:", 12, 300, 270);
  dtpRegistration = NewDatePicker(g, "dtpRegistration", 290, 296, 110);
  // The key row and the date row share the same place. The date starts hidden to match the Inland
  // default, and rbCountryInClick swaps the two.
  lblRegistrationDate->hide();
  dtpRegistration->hide();

  lblBadge = NewLabel(g, "lblBadge", "Plakette:", 12, 332, 150);
  cbBadgeColor = new TComboBox(g);
  cbBadgeColor->setObjectName("cbBadgeColor");
  cbBadgeColor->setGeometry(170, 328, 110, 21);
  iBadge = new TImage(g);
  iBadge->setObjectName("iBadge");
  iBadge->setGeometry(350, 300, 48, 48);  // beside the key field, clear of it
  iBadge->hide();

  btnSaveAndNew = NewButton(TabSheet1, "btnSaveAndNew", "Speichern und &Neu", 8, 382, 140);
  btnSaveAndClose = NewButton(TabSheet1, "btnSaveAndClose", "&Speichern und Schließen", 156, 382, 160);
  Button1 = NewButton(TabSheet1, "Button1", "S&chließen", 360, 382, 100);
  // Tab follows the reading order, the order in which the controls are made.
}

void TfrmParticleBadge::createListPage() {
  sgBadge = new TMultiStringGrid(TabSheet2);
  sgBadge->setObjectName("sgBadge");
  sgBadge->setGeometry(4, 4, 456, 366);
  // Has to match the seven columns that FillBadgeList defines and the seven widths it resets.
  sgBadge->SetColCount(7);
  sgBadge->SetRowCount(2);
  sgBadge->SetFixedCols(0);
  sgBadge->SetFixedRows(1);
  sgBadge->SetDefaultRowHeight(20);
  sgBadge->SetDefaultColWidth(64);
  sgBadge->SetOptions(
      {bgoRowSelectByClick, bgoVertLine, bgoHorzLine, bgoHighlightActiveRows, bgoAlternatingRowColors});
  sgBadge->SetAlternatingRowColor(clWhite);
  btnDelete = NewButton(TabSheet2, "btnDelete", "&Löschen", 4, 382, 100);
  btnClose = NewButton(TabSheet2, "btnClose", "S&chließen", 360, 382, 100);
}

void TfrmParticleBadge::FormShow() {
  // Unread issued badges or seals in stock are not shown as none.
  const bool listRead = FillBadgeList();
  // Starts as true so that it does not count as a failure when the seals are never asked for.
  bool sealsRead = true;
  // The seals are read only if the list could be read and seals are in use; otherwise an empty
  // stock does not matter and nothing is locked.
  const bool noFreeSeal =
      listRead && GlueSealsInUse() && TBIToolkit().GetFreeGlueBadges(true, &sealsRead).empty();
  if (!listRead || !sealsRead) {
    CloseAfterFailedLoad("Die Feinstaubplaketten konnten nicht geladen werden.");
    return;
  }
  if (noFreeSeal) {
    // The window still opens, so issued badges can be viewed and deleted; just the two save
    // buttons are switched off.
    MessageDlg("Es sind keine KFZ-Klebesiegel verfügbar.", mtInformation, mbOK);
    btnSaveAndClose->setEnabled(false);
    btnSaveAndNew->setEnabled(false);
  }
  dtpBadgeDate->setDate(DateToQDate(Date()));
  dtpRegistration->setDate(DateToQDate(Date()));
  const std::string dir = GetAppDir();
  YellowPicture = LoadPicture(JoinPath(dir, "\\Icons\\Plaketten\\feinstaub_gelb_klein.bmp"));
  GreenPicture = LoadPicture(JoinPath(dir, "\\Icons\\Plaketten\\feinstaub_gruen_klein.bmp"));
  RedPicture = LoadPicture(JoinPath(dir, "\\Icons\\Plaketten\\feinstaub_rot_klein.bmp"));
  // Emptied first, so showing the window again does not add the colours a second time.
  cbBadgeColor->clear();
  // "keine" has to stay at index 0: the key handler resets to that index, SaveBadge reads it as no
  // badge, and UpdateBadgeColor uses the proposed choice directly as an index.
  cbBadgeColor->addItem("keine", pcNone);
  AddParticleColours(cbBadgeColor);
  cbBadgeColor->setCurrentIndex(0);
  // DeleteSelectedBadge writes into this object without a check, so it has to exist before the
  // list can be used, even if nothing is saved.
  CurrentBadge = std::make_unique<TParticleBadge>();
  GlueSeal = std::make_unique<TGlueBadge>();
  edtLicensePlate->setFocus();
}

void TfrmParticleBadge::FormKeyPress(char16_t& key) {
  // 27 is Escape, which closes the window by way of the list page's close button and so ends with
  // mrCancel.
  if (key == 27) btnClose->click();
}

// The vehicle.

void TfrmParticleBadge::BitBtn1Click() {
  edtLicensePlate->setFocus();
  // A cancelled picker leaves the fields and VehicleEdited as they were.
  if (!PickVehicle(this, PickedVehicle, vsmCars)) return;
  if (PickedVehicle.ID == 0) return;
  edtLicensePlate->setText(QString::fromStdString(PickedVehicle.LicensePlate));
  edtVin->setText(QString::fromStdString(PickedVehicle.VINs.At(0).vin));
  // Group IDs 1 to 3 select Otto and 4 to 7 diesel without a filter, so a vehicle of group 5 gets
  // rbDiesel1. A higher ID leaves the engine as it was set.
  if (PickedVehicle.VehicleGroupID < 4)
    rbOtto->setChecked(true);
  else if (PickedVehicle.VehicleGroupID <= 7)
    rbDiesel1->setChecked(true);
  // A vehicle stored without its first registration shows none; no date
  // stands in for it.
  if (PickedVehicle.HasFirstRegistration())
    dtpRegistration->setDate(DateToQDate(PickedVehicle.InitialRegistration));
  else
    dtpRegistration->SetNoDate();
  // Has to come last, because filling plate, VIN and date above can run the change handlers, which
  // set it to 1.
  VehicleEdited = 0;
}

// From now on SaveBadge searches with the typed text instead of taking PickedVehicle as it is.
void TfrmParticleBadge::edtLicensePlateChange() { VehicleEdited = 1; }

void TfrmParticleBadge::dtpRegistrationChange() {
  UpdateBadgeColor();
  // The date is part of the vehicle search for foreign registrations, so changing it counts as an
  // edit like plate and VIN.
  VehicleEdited = 1;
}

void TfrmParticleBadge::edtLicensePlateExit() {
  // Same limit as in CheckRequiredFields: "AB" turns the label red, "ABC" is enough.
  SetFontColor(lblLicensePlate, edtLicensePlate->text().size() > 2 ? clWindowText : clRed);
}

void TfrmParticleBadge::edtVinExit() {
  // Seven characters are enough here and in CheckRequiredFields, so a shortened VIN can be
  // entered.
  SetFontColor(lblVIN, edtVin->text().size() >= 7 ? clWindowText : clRed);
}

// Country, kind, engine and key.

void TfrmParticleBadge::rbCountryInClick() {
  if (rbCountryAus->isChecked()) {
    lblKBA1->hide();
    edtKBA1->hide();
    lblRegistrationDate->show();
    dtpRegistration->show();
    rbDiesel2->hide();
    rbDiesel1->setText("Diesel");
    // At this height the frame shows the rows at 7 and 29 and clips those at 51 and 73, which
    // takes the electric choice out of view without hiding it separately.
    gbEngineType->resize(170, 50);
    rbDiesel1->resize(50, rbDiesel1->height());
    // The diesel with filter may have been chosen before it was hidden, and UpdateBadgeColor would
    // still read it. Going back to Otto leaves a choice that can be seen.
    rbOtto->setChecked(true);
    SetFontColor(lblKBA1, clWindowText);
    UpdateBadgeColor();
  } else {
    lblRegistrationDate->hide();
    dtpRegistration->hide();
    lblKBA1->show();
    edtKBA1->show();
    rbDiesel2->show();
    rbDiesel1->setText("Diesel ohne Partikelfilter");
    gbEngineType->resize(170, 114);
    rbDiesel1->resize(139, rbDiesel1->height());
  }
  // Back on Inland the colour depends on the key, so a new proposal is made only if one has been
  // entered.
  if (!edtKBA1->text().isEmpty()) UpdateBadgeColor();
}

void TfrmParticleBadge::rbPKWClick() { UpdateBadgeColor(); }

void TfrmParticleBadge::edtKBA1KeyPress(char16_t& key) {
  const bool letter = (key >= u'A' && key <= u'Z') || (key >= u'a' && key <= u'z');
  const bool digit = key >= u'0' && key <= u'9';
  // Lets through backspace, which is 8, and plain letters and digits; a blank or an umlaut is
  // replaced by 0.
  if (key != 8 && !letter && !digit) key = 0;
}

void TfrmParticleBadge::edtKBA1KeyUp(uint16_t) {
  // A key counts once both characters are there. With one character left the colour goes back to
  // "keine", so no proposal from an earlier key stays behind.
  if (edtKBA1->text().size() == 2) {
    UpdateBadgeColor();
  } else {
    cbBadgeColor->setCurrentIndex(0);
    ShowBadgePicture();
  }
}

void TfrmParticleBadge::cbBadgeColorChange() { ShowBadgePicture(); }

int32_t TfrmParticleBadge::SelectedColour() const {
  const QVariant colour = cbBadgeColor->currentData();
  // Without a selected entry the combo box returns an invalid value, which is read as no badge.
  return colour.isValid() ? colour.toInt() : pcNone;
}

void TfrmParticleBadge::UpdateBadgeColor() {
  ColourRuleInput input;
  input.Foreign = !rbCountryIn->isChecked();
  input.VehicleType = rbLKW->isChecked() ? bvtTruck : bvtCar;
  // Otto is the fallback when none of the other three engines is checked.
  input.Engine = rbDiesel1->isChecked()    ? beDiesel
                 : rbDiesel2->isChecked()  ? beDieselFilter
                 : rbElectric->isChecked() ? beElectric
                                           : beOtto;
  input.KeyText = edtKBA1->text().toStdString();
  input.RegistrationDate = dtpRegistration->DateValue();
  const BadgeColourChoice choice = ProposeBadgeColour(input);
  // Unchanged keeps the colour that is selected now. Any other choice is used as a combo box
  // index, so the order of its values has to match the order of the entries.
  if (choice != BadgeColourChoice::Unchanged) cbBadgeColor->setCurrentIndex(static_cast<int>(choice));
  ShowBadgePicture();
}

void TfrmParticleBadge::ShowBadgePicture() {
  const int32_t colour = SelectedColour();
  // No badge means no picture. Of the rest, green and yellow are tested by name and any other
  // colour shows the red one.
  if (colour == pcNone) {
    iBadge->hide();
    return;
  }
  iBadge->SetPicture(colour == pcGreen    ? GreenPicture.get()
                     : colour == pcYellow ? YellowPicture.get()
                                          : RedPicture.get());
  iBadge->show();
}

// Saving.

bool TfrmParticleBadge::CheckRequiredFields() {
  // The fields are checked from the bottom up. Each finding takes the focus, so it ends in the
  // topmost field that is missing, while the labels of all the missing ones are red.
  int findings = 0;
  // Foreign vehicles have no key here; their key field is hidden and must not block saving.
  if (rbCountryIn->isChecked() && edtKBA1->text().isEmpty()) {
    edtKBA1->setFocus();
    SetFontColor(lblKBA1, clRed);
    ++findings;
  }
  if (edtVin->text().size() < 7) {
    edtVin->setFocus();
    SetFontColor(lblVIN, clRed);
    ++findings;
  }
  if (edtLicensePlate->text().size() <= 2) {
    edtLicensePlate->setFocus();
    SetFontColor(lblLicensePlate, clRed);
    ++findings;
  }
  return findings == 0;
}

int32_t TfrmParticleBadge::ChooseVehicle() {
  // A single match is taken without asking. The caller makes sure that there is at least one.
  if (FoundVehicles.size() == 1) return FoundVehicles[0].ID;
  if (VehicleEdited == 1) {
    std::vector<int32_t> ids;
    for (const TVehicle& vehicle : FoundVehicles) ids.push_back(vehicle.ID);
    // The picker offers just the vehicles the search found. Cancelling returns 0 without a
    // message, and SaveBadge then stops before storing anything.
    if (!PickVehicleAmong(this, PickedVehicle, ids)) return 0;
    if (PickedVehicle.ID != 0) VehicleEdited = 0;  // the pick stands for the next save
  }
  if (PickedVehicle.ID == 0) MessageDlg("Bitte wählen Sie ein Fahrzeug aus.", mtInformation, mbOK);
  return PickedVehicle.ID;
}

bool TfrmParticleBadge::BookCurrentBadge(int32_t glueSealID) {
  // The new vehicle, the badge and its seal are stored together or not at all.
  TVehicle* newVehicle = nullptr;
  // No match means the vehicle is not stored yet. Otherwise newVehicle stays null and the badge
  // refers to the vehicle by the ID that SaveBadge put into CurrentBadge.
  if (FoundVehicles.empty()) {
    // Reset first, so nothing from a vehicle entered for an earlier save is carried over.
    NewVehicle = TVehicle();
    NewVehicle.LicensePlate = edtLicensePlate->text().toStdString();
    // A typed plate is a registration; this window has no emission key.
    NewVehicle.HasNoRegistration = Trim(NewVehicle.LicensePlate).empty();
    NewVehicle.VINs.Add({edtVin->text().toStdString(), 1});
    // The date field is hidden for Inland and may show a date nobody chose, so 0 is stored there
    // instead.
    NewVehicle.InitialRegistration = rbCountryAus->isChecked() ? dtpRegistration->DateValue() : 0;
    // Otto becomes group 1, electric 8 and both kinds of diesel 4, which fits the ranges
    // BitBtn1Click reads back.
    NewVehicle.VehicleGroupID = rbOtto->isChecked() ? 1 : rbElectric->isChecked() ? 8 : 4;
    newVehicle = &NewVehicle;
  }
  if (TBIToolkit().IssueParticleBadge(*CurrentBadge, newVehicle, glueSealID)) return true;
  MessageDlg(WithFailureCause("Eintragen der Plaketten fehlgeschlagen."), mtError, mbOK);
  return false;
}

bool TfrmParticleBadge::SaveBadge() {
  if (!CheckRequiredFields()) {
    MessageDlg("Bitte füllen Sie alle benötigten Felder aus.", mtInformation, mbOK);
    return false;
  }
  const bool foreign = rbCountryAus->isChecked();
  // Without a first registration the search goes by plate and VIN alone.
  const std::string registration =
      foreign && dtpRegistration->HasDate() ? DBDateText(dtpRegistration->DateValue()) : "";
  // The window can save several badges in a row, and matches left from the last one would be taken
  // for this vehicle.
  FoundVehicles.clear();
  int32_t vehicleId = 0;
  if (VehicleEdited == 0 && PickedVehicle.ID != 0) {
    // Picked and not edited since: that stored car, not one found by the
    // few fields this window shows of it.
    vehicleId = PickedVehicle.ID;
    // BookCurrentBadge creates a new vehicle when this list is empty, so the picked one has to be
    // entered although no search took place.
    FoundVehicles.push_back(PickedVehicle);
  } else {
    // Typed text matches as typed: the VIN is no pattern of the user's.
    TAUToolkit().FindVehiclesByVINPattern(&FoundVehicles, edtLicensePlate->text().toStdString(),
                                          EscapeLikeText(edtVin->text().toStdString()), registration, "", "",
                                          -1, "", -1, "");
    // Without a match vehicleId stays 0 and BookCurrentBadge describes a new vehicle from the
    // fields.
    if (!FoundVehicles.empty()) {
      vehicleId = ChooseVehicle();
      if (vehicleId == 0) return false;
    }
  }

  const int32_t colour = SelectedColour();
  CurrentBadge = std::make_unique<TParticleBadge>();
  CurrentBadge->Color = colour;
  CurrentBadge->VehicleID = vehicleId;
  CurrentBadge->BadgeDate = QDateToDate(dtpBadgeDate->date());
  // An issued badge lowers the stock by one. With "keine" the record is kept under a different
  // reason and the count stays 0, so no stock is used.
  CurrentBadge->Count = colour == pcNone ? 0 : -1;
  CurrentBadge->BadgeReasonID = colour == pcNone ? 7 : 6;
  CurrentBadge->Country = foreign ? 2 : 1;
  // The hidden key field may still hold text typed while Inland was chosen, so it is not read for
  // a foreign vehicle.
  CurrentBadge->KBA1 = foreign ? "0" : edtKBA1->text().toStdString();
  CurrentBadge->VehicleType = rbLKW->isChecked() ? bvtTruck : bvtCar;
  CurrentBadge->EngineType = rbDiesel1->isChecked()    ? beDiesel
                             : rbDiesel2->isChecked()  ? beDieselFilter
                             : rbElectric->isChecked() ? beElectric
                                                       : beOtto;
  // Asked first: the seal is picked before anything is stored and issued
  // with the badge. A picker left without a seal books nothing.
  int32_t glueSealID = 0;
  // No seal is asked for when no badge is given out; glueSealID then goes on as 0.
  if (GlueSealsInUse() && cbBadgeColor->currentIndex() != 0) {
    const int result = OpenGlueBadgeSelect(this, glueSealID);
    if (result == mrNone && frmGlueBadgeSelect)
      MessageDlg("Formular konnte nicht erstellt werden.", mtError, mbOK);
    // Cancelling and confirming without a seal both end the save here, before the toolkit has
    // stored anything.
    if (result != mrOk || glueSealID == 0) return false;
  }
  return BookCurrentBadge(glueSealID);
}

void TfrmParticleBadge::btnSaveAndCloseClick() {
  if (SaveBadge()) setModalResult(mrOk);
}

void TfrmParticleBadge::btnSaveAndNewClick() {
  if (!SaveBadge()) return;
  // Only plate, VIN, key and colour are emptied; the dates, country, vehicle kind and engine stay
  // set for the next vehicle.
  edtLicensePlate->setText("");
  edtVin->setText("");
  edtKBA1->setText("");
  cbBadgeColor->setCurrentIndex(0);
  iBadge->hide();
  // The badge is already stored at this point, so a failed reading is reported and the window
  // stays open.
  if (!FillBadgeList())
    MessageDlg(WithFailureCause("Die Feinstaubplaketten konnten nicht gelesen werden."), mtError, mbOK);
}

// The list.

bool TfrmParticleBadge::FillBadgeList() {
  std::vector<TParticleBadgeRow> rows;
  const bool read = LoadParticleBadgeList(DB, rows);
  // Built once and used for each filling, which works because the functions depend on nothing but
  // the row they are given. The first two columns hold the badge and movement IDs, and
  // DeleteSelectedBadge relies on that order.
  static const std::vector<TGridColumn<TParticleBadgeRow>> columns = {
      {"", [](const TParticleBadgeRow& r) { return std::to_string(r.id); }},
      {" ", [](const TParticleBadgeRow& r) { return std::to_string(r.movementId); }},
      {"Datum", [](const TParticleBadgeRow& r) { return r.date; }},
      {"Farbe", [](const TParticleBadgeRow& r) { return r.colour; }},
      {"Kennzeichen", [](const TParticleBadgeRow& r) { return r.licensePlate; }},
      {"Nachweissiegelnummer", [](const TParticleBadgeRow& r) { return r.number; }},
      {"Schlüsselnummer zu 1 / 14.1", [](const TParticleBadgeRow& r) { return r.kba1; }}};
  Grid.FillGrid(GridCaptions(columns), GridRowsOf(rows, columns), sgBadge);
  // The five captions need more than the grid's width at the default column
  // width: each column starts at its caption and grows to its texts while
  // all still fit.
  ColumnFit.Reset(sgBadge, {-1, -1, 0, 0, 0, 0, 0});
  // An empty list leaves no badge to delete.
  btnDelete->setEnabled(!rows.empty());
  return read;
}

void TfrmParticleBadge::sgBadgeDrawCell(int ACol, int ARow, const TRect&, TGridDrawState) {
  // Widths are fitted while cells are drawn, so a column grows as its longer texts come into view.
  FitColumnWidth(ACol, sgBadge->Cells(ACol, ARow));
}

void TfrmParticleBadge::FitColumnWidth(int column, const std::string& text) {
  if (column == 0 || column == 1) {
    // The ID columns are kept at -1. The width is set only if it differs, so that drawing does not
    // change the grid again each time.
    if (sgBadge->ColWidths(column) != -1) sgBadge->SetColWidths(column, -1);
    return;
  }
  ColumnFit.Fit(sgBadge, column, text);
}

void TfrmParticleBadge::btnDeleteClick() { DeleteSelectedBadge(); }

bool TfrmParticleBadge::DeleteSelectedBadge() {
  const int row = sgBadge->GetRow();
  const std::string idCell = sgBadge->Cells(0, row);
  const std::string biidCell = sgBadge->Cells(1, row);
  int biid = 0;
  // A row with a blank cell or an unreadable movement ID skips the question and ends in the error
  // message below.
  bool ok = !Trim(idCell).empty() && !Trim(biidCell).empty() && WholeNumber(biidCell, biid);
  if (ok) {
    if (MessageDlg("Möchten Sie diese Plakette löschen?\n\nHinweis! Wurde für diese Plakette ein "
                   "Klebenachweissiegel verklebt, so wird dieses dem Bestand wieder hinzugefügt.",
                   mtConfirmation, mbYesNo) != mrYes)
      return false;
    CurrentBadge->BIID = biid;
    // The movement is marked deleted and its seal goes back to stock together,
    // so a seal still on the vehicle is never in stock as well.
    int badgeId = 0;
    // Deletion needs the movement ID; a badge ID that cannot be read is passed as 0 and does not
    // stop it.
    if (!WholeNumber(idCell, badgeId)) badgeId = 0;
    ok = TBIToolkit().DeleteParticleBadge(*CurrentBadge, badgeId);
  }
  if (!ok) {
    MessageDlg(WithFailureCause("Plakette konnte nicht gelöscht werden."), mtError, mbOK);
    return false;
  }
  // The badge is gone whether or not the list can be read again, so a failed reading is reported
  // and the result stays true.
  if (!FillBadgeList())
    MessageDlg(WithFailureCause("Die Feinstaubplaketten konnten nicht gelesen werden."), mtError, mbOK);
  return true;
}
