// The AU entry dialog's OK: the checks, the vehicle of the entry found or
// made, the AU built from the controls and stored once, the glue seal, and
// the old vehicle removed once nothing refers to it.
#include "NewAUDataForm.h"

#include "AUVehicleSelectForm.h"
#include "DateConvert.h"
#include "DateTime.h"
#include "FailureCause.h"
#include "Strings.h"
#include "Tbitoolkit.h"
#include "Tvumoconfiguration.h"
#include "Vumofunctions.h"
#include "Vumoutils.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr char kNoRegistration[] = "keine Zulassung";
constexpr char kInsertFailed[] = "Eintragen der AU fehlgeschlagen.";
constexpr char kUpdateFailed[] = "Die Aktualisierung der AU Daten schlug fehl.";
constexpr char kNoGlueSeal[] = "Es sind keine KFZ-Klebesiegel verfügbar.";
constexpr char kGlueSealsUnreadable[] =
    "Die freien KFZ-Klebesiegel konnten nicht gelesen werden. Die AU wird als ohne Klebesiegel vermerkt.";
constexpr char kNotCreated[] = "Formular konnte nicht erstellt werden.";

// Tests the bit of value 2 in the configured number: 2 and 3 switch the seal on, 1 and 4 do not.
// Text that is no number counts as 0 and so as off.
bool GlueSealForEveryAU() { return StrToIntDef(GetConfigValue("EnableGlueBadge"), 0) & 2; }

std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }

}  // namespace

// The fixed text stands in for the plate both in the search for vehicles without a group and in a
// newly made vehicle, so the two must keep using the same wording.
std::string TfrmNewAUDataForm::PlateText() const {
  return cbxNoRegistration->isChecked() ? kNoRegistration : Text(edtLicensePlate);
}

// --- Checks -------------------------------------------------------------------------

bool TfrmNewAUDataForm::BadgeValidityReadable() const {
  // Hidden badge fields and guideline 5 take no part in the plate date, so their contents must not
  // block OK. EnteredPlateUntil makes the same distinction and has to stay in step with this test.
  if (edtBadgeMonth->isHidden() || IsGuideline5()) return true;
  const int month = StrToIntDef(Text(edtBadgeMonth), 0);
  // A missing year of a car is told by its own check.
  const bool yearTold = cbBadgeYear->currentIndex() < 0 && rbKFZ->isChecked();
  // The default -1 marks a year that is no number. For a motorcycle a missing year fails here; for
  // a car it passes and is stopped later in ValidateEntries with a message of its own.
  const bool year = StrToIntDef(cbBadgeYear->currentText().toStdString(), -1) >= 0 || yearTold;
  return month >= 1 && month <= 12 && year;
}

// Runs the checks in a fixed order and stops at the first one that fails or whose question is
// declined. BuildAU and EnteredPlateUntil rely on what is established here: a readable badge month
// and year and a selected inspector.
bool TfrmNewAUDataForm::ValidateEntries() {
  bool complete = CheckRequiredFields();
  // A month or year that makes no date is refused here, before anything is
  // written.
  if (!BadgeValidityReadable()) {
    SetLabelColor(lblPlateUntil, clRed);
    complete = false;
  }
  // Both checks above have run by now, so a bad badge month is marked red even when a required
  // field is missing as well.
  if (!complete) {
    MessageDlg("Bitte füllen Sie alle benötigten Felder aus.", mtInformation, mbOK);
    return false;
  }
  // An empty first registration is not compared, and neither is one that is not on show. The same
  // day for registration and AU is allowed.
  if (dtpInitialRegistration->isVisibleTo(this) && dtpInitialRegistration->HasDate() &&
      dtpInitialRegistration->date() > dtpAUDate->date()) {
    MessageDlg("Die Erstzulassung darf nicht nach dem Datum der AU liegen.", mtInformation, mbOK);
    SetLabelColor(lblInitialRegistration, clRed);
    dtpInitialRegistration->setFocus();
    return false;
  }
  // The question comes up when a shown check stands at "n.i.O." with nothing ticked. Here the
  // readiness box counts as a tick, unlike in HasMarkedDefect below.
  if (!NIOHasDefect() &&
      MessageDlg(
          "Es wurde \"n.I.O.\" ausgewählt, ohne dass ein Mangel existiert.\r\n\r\nSoll die Eingabe trotzdem "
          "akzeptiert werden?",
          mtInformation, mbYesNo) == mrNo)
    return false;
  // Readiness is left out of this value. With "n.i.O." and readiness alone ticked, NIOHasDefect is
  // true but defect is false, so "passed" is accepted and "not passed" leads to the longer
  // question below.
  const bool defect = HasMarkedDefect();
  if (rbPassed->isChecked() && defect) {
    MessageDlg(
        "Das Fahrzeug hat einen Mangel! Bitte wählen Sie \"nicht bestanden\" oder \"nach Reparatur "
        "bestanden\" aus.",
        mtInformation, mbOK);
    return false;
  }
  if (rbDontPassed->isChecked() && !defect) {
    const std::string question =
        IsReadyCheckMarked()
            ? std::string(
                  "Sie haben Funktionsprüfung n.i.O. ausgewählt und Prüfpunkt \"Prüfbereitschaft\" "
                  "markiert.") +
                  "\r\nDas Gesamtergebnis ist \"nicht bestanden\"." + "\r\n" +
                  "\r\nDer Prüfpunkt \"Prüfbereitschaft\" wird nicht als AU-Mangel gewertet. Sollte "
                  "ausschließlich "
                  "dieser Punkt ausgewählt worden sein, so ist \"bestanden\" auszuwählen." +
                  "\r\n" + "\r\nIst die AU wirklich \"nicht bestanden\"?" + "\r\n" +
                  "\r\n\"Ja\"\tAU nicht bestanden" + "\r\n\"Nein\"\tEingabe fortführen" + "\r\n" +
                  "\r\nHinweis: Nach dem 01.01.2006, entscheidet das Ergebnis des Prüfbereitschaftstests, ob "
                  "zusätzlich eine Funktionsprüfung Abgas (Endrohrmessung) durchgeführt werden muss."
            : "Es wurde \"nicht bestanden\" ausgewählt, obwohl kein Mangel angegeben wurde.\r\n\r\nSoll die "
              "Eingabe "
              "trotzdem akzeptiert werden?";
    if (MessageDlg(question, mtInformation, mbYesNo) != mrYes) return false;
  }
  // Unlike a failed AU without a defect, this one cannot be confirmed away: a repair needs at
  // least one ticked point.
  if (rbPassedAfterRepair->isChecked() && !defect) {
    MessageDlg(
        IsReadyCheckMarked()
            ? "Bitte tragen Sie mindestens einen Mangel ein, der vor Durchführung der AU behoben "
              "wurde.\r\n\r\n"
              "Hinweis: Der Prüfbereitschaftstest gilt nicht als Mangel im Sinne der Mängelstatistik. Sollte "
              "ausschließlich dieser Punkt ausgewählt worden sein, so ist \"bestanden\" auszuwählen."
            : "Bitte tragen Sie mindestens einen Mangel ein, der vor Durchführung der AU behoben wurde.",
        mtInformation, mbOK);
    return false;
  }
  if ((rbPassed->isChecked() || rbPassedAfterRepair->isChecked()) && rbPlateAssignedNo->isChecked() &&
      MessageDlg("Sind Sie sicher, dass auf dem Prüfnachweis kein AU-Nachweissiegel verklebt wurde?",
                 mtConfirmation, mbYesNo) == mrNo)
    return false;
  // Catches the car without a badge year that BadgeValidityReadable let through, so that the user
  // gets the specific message and the focus on the field.
  if (cbBadgeYear->currentIndex() < 0 && rbKFZ->isChecked() && !IsGuideline5()) {
    MessageDlg("Bitte geben Sie ein korrektes Plakettenjahr an.", mtInformation, mbOK);
    cbBadgeYear->setFocus();
    return false;
  }
  // BuildAU takes the inspector's ID from the selected item, so an item must be selected.
  if (cbPerson->currentIndex() < 0) {
    MessageDlg("Bitte wählen Sie einen Prüfer aus.", mtInformation, mbOK);
    cbPerson->setFocus();
    return false;
  }
  return true;
}

// --- The vehicle ----------------------------------------------------------------------

bool TfrmNewAUDataForm::MatchVehicle(TVehicleMatch& match) {
  // The result is one of three: an existing vehicle by its ID, a new vehicle (InsertNew), or an
  // existing one that is given the selected group (Regroup). Returning false ends the OK with
  // nothing stored.
  const int32_t group = SelectedGroupID();
  // An empty first registration is no date to search by.
  const std::string firstRegistration =
      dtpInitialRegistration->HasDate() ? DBDateText(dtpInitialRegistration->DateValue()) : "";
  bool search = true;
  // A changed vehicle field drops an earlier pick. If the VINs differ from the loaded ones, the
  // search is skipped as well; FoundVehicles then stays empty and the entry ends as InsertNew.
  if (DataChanged == 1) {
    VehiclePicked = false;
    if (!(VINEntries == LoadedAU.Vehicle.VINs)) search = false;
  }
  match = TVehicleMatch();
  // A pick stands until a vehicle field changes: it is the stored vehicle
  // itself, whatever a search by its shown fields would find.
  if (VehiclePicked && PickedVehicle.ID != 0) {
    match.vehicleId = PickedVehicle.ID;
    return true;
  }
  if (search) {
    AUDB.FindVehiclesByVINList(&FoundVehicles, Text(edtLicensePlate), VINEntries, firstRegistration,
                               Text(edtKBA2), Text(edtKBA3), group, "", -1, Text(edtEmissionCode));
    // A single hit is taken without asking, and neither branch below applies to it. No hit and
    // several hits are settled there.
    if (FoundVehicles.size() == 1) match.vehicleId = FoundVehicles.front().ID;
  }
  if (FoundVehicles.empty()) {
    if (search) {
      FoundVehicles.clear();
      // A vehicle stored without its group (8) is taken and given the group.
      if (rbKFZ->isChecked())
        AUDB.FindVehiclesByVINList(&FoundVehicles, PlateText(), LoadedAU.Vehicle.VINs, firstRegistration,
                                   Text(edtKBA2), Text(edtKBA3), 8, "", -1, Text(edtEmissionCode));
    }
    // Still empty means that the search was skipped, that the entry is no car, or that the second
    // search found nothing either.
    if (FoundVehicles.empty()) {
      match.action = TVehicleMatch::InsertNew;
    } else {
      match.action = TVehicleMatch::Regroup;
      // If the second search finds several vehicles, the first one is taken without a question.
      match.vehicleId = FoundVehicles.front().ID;
    }
  } else if (FoundVehicles.size() > 1) {
    // Several vehicles fit. The user is asked if a vehicle field was changed; an untouched entry
    // keeps the vehicle it was loaded with.
    if (DataChanged == 1 || VehiclePicked) {
      std::vector<int32_t> ids;
      for (const TVehicle& vehicle : FoundVehicles) ids.push_back(vehicle.ID);
      // Cleared so that a picker closed without a choice leaves 0, which is tested after the call.
      PickedVehicle.ID = 0;
      if (!PickVehicleAmong(this, PickedVehicle, ids)) return false;
      match.vehicleId = PickedVehicle.ID;
      if (match.vehicleId == 0) {
        MessageDlg("Bitte wählen Sie ein Fahrzeug aus.", mtInformation, mbOK);
        return false;
      }
      // Remembers the choice for the next OK: if storing fails, the second attempt takes the
      // picked vehicle at the top of this method instead of asking again.
      DataChanged = 0;
      VehiclePicked = true;
    } else {
      match.vehicleId = LoadedAU.Vehicle.ID;
    }
  }
  return true;
}

// Turns the match into the order for StoreAUEntry. For an existing vehicle that needs no change,
// the ID is handed on and the action keeps its default.
void TfrmNewAUDataForm::VehicleEntry(const TVehicleMatch& match, TAUEntry& entry) const {
  entry.VehicleID = match.vehicleId;
  if (match.action == TVehicleMatch::InsertNew) {
    entry.VehicleAction = TAUEntry::InsertVehicle;
    TVehicle& vehicle = entry.NewVehicle;
    vehicle = TVehicle();
    vehicle.LicensePlate = PlateText();
    vehicle.VINs = VINEntries;
    vehicle.KBA2 = Text(edtKBA2);
    vehicle.KBA3 = Text(edtKBA3);
    vehicle.VehicleGroupID = SelectedGroupID();
    vehicle.HasNoEmissionCode = cbxNoEmissionCode->isChecked();
    vehicle.HasNoRegistration = cbxNoRegistration->isChecked();
    vehicle.EmissionCode = Text(edtEmissionCode);
    vehicle.InitialRegistration = dtpInitialRegistration->DateValue();
  } else if (match.action == TVehicleMatch::Regroup) {
    // The vehicle was found under group 8, and the group selected in the dialog is to replace it.
    entry.VehicleAction = TAUEntry::RegroupVehicle;
    entry.VehicleGroupID = SelectedGroupID();
  }
}

// --- The AU ---------------------------------------------------------------------------

void TfrmNewAUDataForm::SetTestPointBits(TAU& au) const {
  const int32_t group = SelectedGroupID();
  const bool milShown = !gb_VC_Standart_cbxSichtpruefungMIL->isHidden();
  for (const TTestPointBits& row : TestPointTable()) {
    // Ticks left in the boxes of another group are passed over, so changing the group does not
    // carry old defects into the AU.
    if (std::find(row.groups.begin(), row.groups.end(), group) == row.groups.end()) continue;
    // A row is read in one of three ways: regardless of the radios, when its own "n.i.O." radio is
    // chosen, or while the MIL box is not hidden. A tick under a box set back to "i.O." is thus
    // ignored for the second kind.
    const bool read = row.read == TPointRead::Always ||
                      (row.read == TPointRead::NIOChosen && Named<TRadioButton>(row.nio)->isChecked()) ||
                      (row.read == TPointRead::MILShown && milShown);
    if (read && Named<TCheckBox>(row.point)->isChecked()) au.SetResultBits(row.bit | row.along);
  }
  // The flag follows whether a control is shown, not whether it is ticked. Groups 3, 6 and 7 ask
  // the radio instead of the MIL box, and isHidden gives the radio's own state even if its group
  // box is hidden. Groups 100 and 101 keep the false set by BuildAU.
  if (group == 1 || group == 2 || group == 4 || group == 5)
    au.UsingErsatzverfahren = milShown;
  else if (group == 3 || group == 6 || group == 7)
    au.UsingErsatzverfahren = !rbVisualCheckIO->isHidden();
}

// Chooses among three sources: the badge fields, the years of guideline 5, or the computed due
// date. The AU's date and result must be filled in before the call.
TDateTime TfrmNewAUDataForm::EnteredPlateUntil(const TAU& au) const {
  const bool g5 = IsGuideline5();
  // Month 7 and year 2013 give 1.7.2013. ValidateEntries has already refused unreadable values, so
  // the defaults of 0 are not expected here.
  if (!edtBadgeMonth->isHidden() && !g5)
    return EncodeDate(StrToIntDef(cbBadgeYear->currentText().toStdString(), 0),
                      StrToIntDef(Text(edtBadgeMonth), 0), 1);
  if (g5) {
    // An AU of 15.5.2012 with 2 years gives 1.5.2014. With the years hidden, as after a failed AU,
    // it is the first of the AU's own month, 1.5.2012.
    const int years = pnlAuTimeLf5->isHidden() ? 0 : StrToIntDef(Text(edtAuTimeLf5), 0);
    return EncodeDate(YearOf(au.AUDate) + years, MonthOf(au.AUDate), 1);
  }
  return NextDueDate(SelectedGroupID(), au.AUResult != 0, au.AUDate);
}

void TfrmNewAUDataForm::BuildAU() {
  TAU& au = EnteredAU.AU;
  // An edit keeps what the dialog does not show (the measurement above all);
  // the defect bits and the findings are those of this entry alone.
  au = EditAUID != 0 ? LoadedAU.AU : TAU();
  // Without this, a point that was ticked in the loaded AU and is unticked now would stay set in
  // an edit.
  au.ClearResultBits();
  au.UsingErsatzverfahren = false;
  // StoreEditedAU later puts the missing seal back from LoadedAU, so the loaded mask must not be
  // changed here.
  au.IncompleteMask = 0;
  au.Deleted = 0;
  SetTestPointBits(au);
  au.AUDate = QDateToDate(dtpAUDate->date());
  au.InspectorID = cbPerson->currentData().toInt();
  // Stored comments (imports, older data) end their lines with CR LF; the
  // memo gives bare LF, so an unchanged comment is stored as it was.
  au.Comment = ReplaceAll(memComment->Text(), "\n", "\r\n");
  au.Guideline = cbGuideline->currentData().toInt();
  // Result codes: 0 not passed, 1 passed, 2 passed after repair. EnteredPlateUntil treats
  // everything but 0 as passed.
  if (rbDontPassed->isChecked()) au.AUResult = 0;
  if (rbPassed->isChecked()) au.AUResult = 1;
  if (rbPassedAfterRepair->isChecked()) au.AUResult = 2;
  if (rbPlateAssignedNo->isChecked()) au.PlateAssigned = 0;
  if (rbPlateAssignedYes->isChecked()) au.PlateAssigned = 1;
  if (rbPlateAssignedStVA->isChecked()) au.PlateAssigned = 2;
  // Comes last because it reads the AUDate and AUResult set above.
  au.PlateUntil = EnteredPlateUntil(au);
}

// --- Storing --------------------------------------------------------------------------

TfrmNewAUDataForm::TGlueSealChoice TfrmNewAUDataForm::PickGlueSeal(int32_t& sealID) {
  // 0 stands for no seal. The list of free seals is used here just to see whether there are any;
  // the choice is made in the picker.
  sealID = 0;
  bool queryOk = true;
  const TDBRowList free = TBIToolkit().GetFreeGlueBadges(true, &queryOk);
  if (free.empty()) {
    // A failed query is no empty stock: the user hears why no picker came.
    if (queryOk)
      MessageDlg(kNoGlueSeal, mtInformation, mbOK);
    else
      MessageDlg(WithFailureCause(kGlueSealsUnreadable), mtError, mbOK);
    return TGlueSealChoice::None;
  }
  const auto& select = AUEntryOpeners().SelectGlueBadge;
  if (!select) return TGlueSealChoice::None;
  const int result = select(this, sealID);
  // mrNone means that the picker could not be shown. It is kept apart from a cancel, which gives
  // None, because the callers answer the two differently.
  if (result == mrNone) return TGlueSealChoice::PickerFailed;
  return result == mrOk && sealID > 0 ? TGlueSealChoice::Picked : TGlueSealChoice::None;
}

void TfrmNewAUDataForm::StoreNewAU(const TVehicleMatch& match) {
  TAUEntry entry;
  VehicleEntry(match, entry);
  EnteredAU.Vehicle.VINs = VINEntries;
  // Asked first: the seal is picked before anything is stored, and issued in
  // the transaction that stores the AU.
  if (GlueSealForEveryAU() && SelectedGroupID() < 100) {
    // A picker that cannot be shown leaves the AU to be stored lacking its seal.
    const TGlueSealChoice choice = PickGlueSeal(entry.GlueSealID);
    if (choice == TGlueSealChoice::PickerFailed) MessageDlg(kNotCreated, mtError, mbOK);
    // An empty stock, a failed query, a cancelled picker and one that could not be shown all leave
    // the AU marked as lacking its seal.
    entry.GlueSealMissing = choice != TGlueSealChoice::Picked;
  }
  if (AUDB.StoreAUEntry(EnteredAU, entry) != TAUToolkit::rcOk) {
    // No modal result is set, so the dialog stays open with its entries and OK can be pressed
    // again.
    MessageDlg(WithFailureCause(kInsertFailed), mtError, mbOK);
    return;
  }
  setModalResult(mrOk);
}

void TfrmNewAUDataForm::StoreEditedAU(const TVehicleMatch& match) {
  TAU& au = EnteredAU.AU;
  au.ID = EditAUID;
  au.IncompleteSurvey = LoadedAU.AU.IncompleteSurvey;
  TAUEntry entry;
  VehicleEntry(match, entry);
  // Names the vehicle the AU belonged to before, so that the store can remove it if no record is
  // left on it.
  entry.OldVehicleID = LoadedAU.AU.VehicleID;
  // Asks LoadedAU, since BuildAU has cleared the mask in the entered AU. An AU that was not
  // lacking a seal gets no picker.
  if (LoadedAU.AU.IncompleteMask & imGlueBadgeMissing) {
    TGlueSealChoice choice = TGlueSealChoice::None;
    if (GlueSealForEveryAU()) {
      choice = PickGlueSeal(entry.GlueSealID);
      // Stricter than StoreNewAU: the edit ends here unsaved and the dialog stays open.
      if (choice == TGlueSealChoice::PickerFailed) {
        MessageDlg(kNotCreated, mtError, mbOK);
        return;
      }
    }
    // Also reached when seals are switched off: the mark from the loaded AU is then kept.
    if (choice != TGlueSealChoice::Picked) au.IncompleteMask |= imGlueBadgeMissing;
  }
  // The vehicle, the seal, the AU and the removal of a vehicle left without
  // records are stored together or not at all.
  if (AUDB.StoreAUEntry(EnteredAU, entry) != TAUToolkit::rcOk) {
    MessageDlg(WithFailureCause(kUpdateFailed), mtError, mbOK);
    return;
  }
  setModalResult(mrOk);
}

void TfrmNewAUDataForm::btnOkClick() {
  // Every attempt starts afresh: nothing of an earlier one that ended early
  // is carried over.
  EnteredAU = TAUInfo();
  // MatchVehicle takes an empty list as "nothing found" even when it skips the search, so hits of
  // an earlier attempt would be mistaken for new ones.
  FoundVehicles.clear();
  if (!ValidateEntries()) return;
  TVehicleMatch match;
  if (!MatchVehicle(match)) return;
  // Runs after the checks and the vehicle match, both of which may end the OK. The two store
  // methods below then work on the finished EnteredAU.
  BuildAU();
  if (EditAUID == 0)
    StoreNewAU(match);
  else
    StoreEditedAU(match);
}
