// The GAP/GSP entry's vehicle section: the fields of a loaded or picked
// vehicle, the catalogue look-ups by key number and the finding or storing
// of the vehicle on OK.
#include "NewGAPDataForm.h"

#include "AUVehicleSelectForm.h"
#include "DateConvert.h"
#include "DateTime.h"
#include "FormatSettings.h"
#include "Strings.h"
#include "Tdbobject.h"

namespace {

// These prompts are put last in their list with ID 0 by FillCatalogueList. The two drop-down
// handlers recognise them by this exact text and take them out again.
const char* const kChooseManufacturer = "bitte wählen Sie einen Hersteller";
const char* const kChooseType = "bitte wählen Sie einen Fahrzeugtyp";

// The key number without blanks, "0" put in front up to width.
std::string PaddedKey(const std::string& typed, size_t width) {
  std::string key = Trim(typed);
  // With width 4, "12" becomes "0012" and a blank field becomes "0000"; a key already longer than
  // width is left as it is.
  if (key.size() < width) key.insert(0, width - key.size(), '0');
  return key;
}

// Removes the entries of an editable list and keeps the text it shows.
void ClearEntries(QComboBox* box) {
  // The text is read before clear(), because emptying an editable combo box can empty its edit
  // line too.
  const QString text = box->currentText();
  box->clear();
  box->setEditText(text);
}

}  // namespace

using namespace gapentry;

// The order matters: the stored names are put in first, so that they stay visible when a look-up
// finds no entry, and the KBA2 look-up runs before the KBA3 one, which reads the KBA2 field. The
// exit handlers are meant to run here while Initialized is false; otherwise they would return
// early on keys equal to the record's.
void TfrmNewGAPDataForm::FillVehicleSection() {
  const TVehicle& vehicle = Info.Vehicle;
  edtLicensePlate->setText(QString::fromStdString(vehicle.LicensePlate));
  edtVin->setText(QString::fromStdString(vehicle.VINs.At(0).vin));
  ShowFirstRegistration(vehicle);
  edtKBA2->setText(QString::fromStdString(vehicle.KBA2));
  edtKBA3->setText(QString::fromStdString(vehicle.KBA3));
  edtKBA1->setText(QString::fromStdString(vehicle.ExtInfo.KBA1));
  cbVehicleMan->setEditText(QString::fromStdString(Info.GAP.VehicleManufacturerText));
  cbVehicleType->setEditText(QString::fromStdString(Info.GAP.VehicleTypeText));
  edtKBA2Exit();
  edtKBA3Exit();
  edtKBA1Exit();
  (vehicle.ExtInfo.GASMode == 1 ? rbLPG : rbCNG)->setChecked(true);
}

void TfrmNewGAPDataForm::FillCatalogueList(TComboBox* list, const std::map<int32_t, std::string>& entries,
                                           int32_t storedId, const char* prompt) {
  for (const auto& [id, name] : entries) list->addItem(QString::fromStdString(name), id);
  // No match leaves the list without entries and the shown text untouched.
  if (list->count() == 0) return;
  // Several matches after user input need a decision, so the focus moves to the list and the
  // prompt is selected. While the form is still loading, the stored choice is selected instead.
  if (Initialized && list->count() > 1) {
    list->setFocus();
    list->addItem(QString::fromUtf8(prompt), 0);
    list->setCurrentIndex(list->count() - 1);
    return;
  }
  // For entries 12, 17 and 30 a stored ID of 17 selects index 1. A stored ID that is not in the
  // list, such as 99, gives -1 from findData and so falls back to the first entry.
  const int stored = list->findData(storedId);
  list->setCurrentIndex(stored >= 0 ? stored : 0);
}

void TfrmNewGAPDataForm::edtKBA1Exit() {
  SetLabelState(lblKBA1, edtKBA1->text().size() >= 3);
  cbVehicleMode->clear();
  Info.Vehicle.ExtInfo.KBA1 = Text(edtKBA1);
  bool failed = false;
  const std::string mode = Info.Vehicle.LookupMode(Text(edtKBA1), &failed);
  if (failed) NoteReadFailure();
  // The mode list holds at most the one entry found for the key, and it stays disabled when there
  // is none.
  if (mode.empty()) {
    cbVehicleMode->setEnabled(false);
    return;
  }
  cbVehicleMode->addItem(QString::fromStdString(mode), 1);
  cbVehicleMode->setCurrentIndex(0);
  cbVehicleMode->setEnabled(true);
}

void TfrmNewGAPDataForm::edtKBA2Exit() {
  const std::string kba2 = PaddedKey(Text(edtKBA2), 4);
  edtKBA2->setText(QString::fromStdString(kba2));
  SetLabelState(lblKBA2, true);
  SetLabelState(lblVehicleMan, true);
  // Both sides are compared in padded form, so leaving the field unchanged keeps the manufacturer
  // and type already chosen. During loading the look-up must run even for equal keys.
  if (kba2 == Info.Vehicle.KBA2 && Initialized) return;
  ClearEntries(cbVehicleMan);
  bool failed = false;
  const auto makers = Info.Vehicle.LookupManufacturer(kba2, &failed);
  if (failed) NoteReadFailure();
  FillCatalogueList(cbVehicleMan, makers, Info.Vehicle.ExtInfo.VehicleManufacturerID, kChooseManufacturer);
  if (Initialized) {
    edtKBA3->clear();
    cbVehicleType->clear();
    cbVehicleType->setEditText({});
    // The emptied type belongs to no key pair: the next KBA3 looks it up
    // again, the same number typed anew included.
    Info.Vehicle.KBA3.clear();
  }
  // Remembered as the key the list now belongs to; the next exit compares against it.
  Info.Vehicle.KBA2 = kba2;
}

// Types belong to the pair of both keys, so a change of either one causes a new look-up. A typed
// "7" is shown and searched as "007".
void TfrmNewGAPDataForm::edtKBA3Exit() {
  const std::string kba3 = PaddedKey(Text(edtKBA3), 3);
  edtKBA3->setText(QString::fromStdString(kba3));
  SetLabelState(lblKBA3, true);
  const std::string kba2 = Text(edtKBA2);
  if (kba2 == Info.Vehicle.KBA2 && kba3 == Info.Vehicle.KBA3 && Initialized) return;
  ClearEntries(cbVehicleType);
  bool failed = false;
  const auto types = Info.Vehicle.LookupType(kba2, kba3, &failed);
  if (failed) NoteReadFailure();
  FillCatalogueList(cbVehicleType, types, Info.Vehicle.ExtInfo.VehicleTypeID, kChooseType);
  Info.Vehicle.KBA2 = kba2;
  Info.Vehicle.KBA3 = kba3;
}

// Opening the list removes the prompt, which is the last entry, and selects the first real one.
// Without the prompt showing, the list stays as it is.
void TfrmNewGAPDataForm::cbVehicleManDropDown() {
  if (cbVehicleMan->count() <= 1 || cbVehicleMan->currentText() != QString::fromUtf8(kChooseManufacturer))
    return;
  cbVehicleMan->removeItem(cbVehicleMan->count() - 1);
  cbVehicleMan->setCurrentIndex(0);
  SetLabelState(lblVehicleMan, true);
}

void TfrmNewGAPDataForm::cbVehicleTypeDropDown() {
  if (cbVehicleType->count() <= 1 || cbVehicleType->currentText() != QString::fromUtf8(kChooseType)) return;
  cbVehicleType->removeItem(cbVehicleType->count() - 1);
  cbVehicleType->setCurrentIndex(0);
  SetLabelState(lblVehicleType, true);
}

// The label turns red for fewer than three characters; this handler only colours and rejects
// nothing.
void TfrmNewGAPDataForm::edtLicensePlateExit() {
  SetLabelState(lblLicensePlate, edtLicensePlate->text().size() > 2);
}
void TfrmNewGAPDataForm::edtVinExit() { SetLabelState(lblVin, edtVin->text().size() >= 7); }

void TfrmNewGAPDataForm::BitBtn1Click() {
  TVehicle picked;
  edtLicensePlate->setFocus();
  // A cancelled pick or one without an ID leaves the fields as they were.
  if (!PickVehicle(this, picked, vsmGasSystem) || picked.ID == 0) return;
  edtLicensePlate->setText(QString::fromStdString(picked.LicensePlate));
  edtVin->setText(QString::fromStdString(picked.VINs.At(0).vin));
  edtKBA2->setText(QString::fromStdString(picked.KBA2));
  // This must run before KBA3 is filled in, since a changed KBA2 clears the KBA3 field and the
  // type list.
  edtKBA2Exit();
  edtKBA3->setText(QString::fromStdString(picked.KBA3));
  edtKBA3Exit();
  // Without extended data for the picked vehicle, KBA1 is emptied and LPG preselected. With it, a
  // gas mode other than 0 or 1 leaves the buttons unchanged.
  if (picked.ExtInfo.VehicleID != 0) {
    edtKBA1->setText(QString::fromStdString(picked.ExtInfo.KBA1));
    if (picked.ExtInfo.GASMode == 1)
      rbLPG->setChecked(true);
    else if (picked.ExtInfo.GASMode == 0)
      rbCNG->setChecked(true);
  } else {
    edtKBA1->clear();
    rbLPG->setChecked(true);
  }
  ShowFirstRegistration(picked);
  PickedVehicleID = picked.ID;
  // Taken last, once the exit handlers have padded the keys, so that only later changes make the
  // text differ.
  PickedFields = VehicleFieldsText();
}

// A vehicle without its first registration shows none: no date stands in.
void TfrmNewGAPDataForm::ShowFirstRegistration(const TVehicle& vehicle) {
  if (vehicle.HasFirstRegistration())
    dtpInitialregistration->setDate(DateToQDate(vehicle.InitialRegistration));
  else
    dtpInitialregistration->SetNoDate();
}

// The line breaks keep "AB" and "C" in neighbouring fields distinct from "A" and "BC".
// Manufacturer and type are left out, so changing those does not undo a pick; saveVehicle takes
// their selected IDs in any case.
std::string TfrmNewGAPDataForm::VehicleFieldsText() const {
  const std::string registration = FormatDateTime("yyyy-mm-dd", dtpInitialregistration->DateValue());
  return Text(edtLicensePlate) + '\n' + Text(edtVin) + '\n' + Text(edtKBA2) + '\n' + Text(edtKBA3) + '\n' +
         Text(edtKBA1) + '\n' + (rbLPG->isChecked() ? "1" : "0") + '\n' + registration;
}

bool TfrmNewGAPDataForm::saveVehicle() {
  FoundVehicles.clear();
  const int32_t gasMode = rbLPG->isChecked() ? 1 : 0;
  const TDateTime registration = dtpInitialregistration->DateValue();
  const std::string registrationText = FormatDateTime("yyyy-mm-dd", registration);
  // The VIN is compared as typed: its "%" and "_" match only themselves.
  const std::string vin = EscapeLikeText(Text(edtVin));
  TVehicle& vehicle = Info.Vehicle;

  // Load works on the ID set just before it, and the values from the controls are written only
  // afterwards so that they end up on top of the loaded record. Of several matches the first is
  // used.
  auto takeFound = [&](bool updateExtInfo) {
    vehicle.ID = FoundVehicles.front().ID;
    if (!vehicle.Load()) return false;
    // Set for a pick and for the wider search, where KBA1 or gas mode may differ from the stored
    // ones; the first search already passed both.
    if (updateExtInfo) {
      vehicle.ExtInfo.KBA1 = Text(edtKBA1);
      vehicle.ExtInfo.GASMode = gasMode;
    }
    vehicle.ExtInfo.VehicleManufacturerID = SelectedId(cbVehicleMan);
    vehicle.ExtInfo.VehicleTypeID = SelectedId(cbVehicleType);
    Info.GAP.VehicleID = vehicle.ID;
    return true;
  };

  // Picked and not edited since: the stored vehicle itself.
  if (PickedVehicleID != 0 && VehicleFieldsText() == PickedFields) {
    FoundVehicles.emplace_back();
    FoundVehicles.front().ID = PickedVehicleID;
    return takeFound(true);
  }
  if (AUToolkit.FindVehiclesByVINPattern(&FoundVehicles, Text(edtLicensePlate), vin, registrationText,
                                         Text(edtKBA2), Text(edtKBA3), -1, Text(edtKBA1), gasMode, "") &&
      !FoundVehicles.empty())
    return takeFound(false);
  // The second search repeats the first with "" for KBA1 and -1 for the gas mode.
  FoundVehicles.clear();
  if (AUToolkit.FindVehiclesByVINPattern(&FoundVehicles, Text(edtLicensePlate), vin, registrationText,
                                         Text(edtKBA2), Text(edtKBA3), -1, "", -1, "") &&
      !FoundVehicles.empty())
    return takeFound(true);

  vehicle.ID = 0;  // stored as a new vehicle
  // A fresh list drops the VINs of the record held before, leaving just the typed one.
  vehicle.VINs = VINList();
  vehicle.VINs.Add({Text(edtVin), 1});
  vehicle.LicensePlate = Text(edtLicensePlate);
  // A typed plate is a registration; the window has no emission key field,
  // so HasNoEmissionCode keeps what the record holds.
  vehicle.HasNoRegistration = Trim(vehicle.LicensePlate).empty();
  vehicle.KBA2 = Text(edtKBA2);
  vehicle.KBA3 = Text(edtKBA3);
  vehicle.InitialRegistration = registration;
  vehicle.VehicleGroupID = 8;
  vehicle.ExtInfo.KBA1 = Text(edtKBA1);
  vehicle.ExtInfo.GASMode = gasMode;
  vehicle.ExtInfo.VehicleManufacturerID = SelectedId(cbVehicleMan);
  vehicle.ExtInfo.VehicleTypeID = SelectedId(cbVehicleType);
  Info.GAP.VehicleID = 0;
  return true;
}
