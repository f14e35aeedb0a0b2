/*
 * Keeps one inspection record in step with its row: ToFields turns the members into column texts
 * for InsertRecord and UpdateRecord, and Load turns the row's texts back. Two columns,
 * LastPrintDate and Sign, can be left out of a save so that the row keeps what it holds. Deleting
 * only sets a flag; Load still reads such a row.
 */
#include "Tgap.h"

TGAP::TGAP() { TableName = "GAP"; }

void TGAP::ToFields() {
  SetIntField("VehicleID", VehicleID);
  SetIntField("InspectorID", InspectorID);
  SetDateField("GAPDate", GAPDate);
  SetIntField("GasCheck", GasCheck);
  SetIntField("VisualCheck", VisualCheck);
  SetIntField("FunctionalCheck", FunctionalCheck);
  SetIntField("TightnessCheck", TightnessCheck);
  SetField("VisualCheckComment", VisualCheckComment);
  SetField("FunctionalCheckComment", FunctionalCheckComment);
  SetField("TightnessCheckComment", TightnessCheckComment);
  SetIntField("GAPResult", GAPResult);
  SetIntField("PlateAssigned", PlateAssigned);
  SetField("Sign", Sign);
  SetIntField("Code", Code);
  SetIntField("PropulsionID", PropulsionID);
  SetIntField("MoreChanges", MoreChanges);
  // Never printed is no date: the column is not written, so a new record
  // keeps its NULL default and a save keeps what the row holds (NULL, or the
  // text "NULL" of older files, which reads back as the zero date).
  if (static_cast<int64_t>(LastPrintDate) != 0) SetDateField("LastPrintDate", LastPrintDate);
  SetIntField("Deleted", Deleted);
  SetField("VehicleManufacturerText", VehicleManufacturerText);
  SetField("VehicleTypeText", VehicleTypeText);
}

bool TGAP::InsertRecord() {
  // After Load the map holds the whole row, ID included. Clearing it keeps that ID out of the
  // insert and lets ToFields put in the current values.
  ClearFields();
  ToFields();
  return Insert();
}

bool TGAP::UpdateRecord() {
  ClearFields();
  ToFields();
  // Must follow ToFields, which has just put Sign into the map. A Sign that was empty when loaded
  // and still is stays out of the UPDATE; one loaded as "AB" and then emptied is written as empty
  // text.
  if (Sign.empty() && signLoadedEmpty_) Fields.erase("Sign");
  return Update();
}

TLoadResult TGAP::Load() {
  if (const TLoadResult row = LoadByID(); !row) return row;
  // Convert everything first, so a conversion error leaves the members alone.
  const int32_t vehicleId = FieldInt("VehicleID");
  const int32_t inspectorId = FieldInt("InspectorID");
  const int32_t gasCheck = FieldInt("GasCheck");
  const int32_t visualCheck = FieldInt("VisualCheck");
  const int32_t functionalCheck = FieldInt("FunctionalCheck");
  const int32_t tightnessCheck = FieldInt("TightnessCheck");
  const int32_t gapResult = FieldInt("GAPResult");
  const int32_t plateAssigned = FieldInt("PlateAssigned");
  const int32_t code = FieldInt("Code");
  const int32_t propulsionId = FieldInt("PropulsionID");
  const int32_t moreChanges = FieldInt("MoreChanges");
  const int32_t deleted = FieldInt("Deleted");

  VehicleID = vehicleId;
  InspectorID = inspectorId;
  GasCheck = gasCheck;
  VisualCheck = visualCheck;
  FunctionalCheck = functionalCheck;
  TightnessCheck = tightnessCheck;
  VisualCheckComment = FieldText("VisualCheckComment");
  FunctionalCheckComment = FieldText("FunctionalCheckComment");
  TightnessCheckComment = FieldText("TightnessCheckComment");
  GAPResult = gapResult;
  PlateAssigned = plateAssigned;
  Sign = FieldText("Sign");
  // Kept for UpdateRecord, which cannot tell from the member alone whether Sign was emptied after
  // loading.
  signLoadedEmpty_ = Sign.empty();
  Code = code;
  PropulsionID = propulsionId;
  MoreChanges = moreChanges;
  Deleted = deleted;
  GAPDate = FieldDate("GAPDate");
  LastPrintDate = FieldDate("LastPrintDate");
  VehicleManufacturerText = FieldText("VehicleManufacturerText");
  VehicleTypeText = FieldText("VehicleTypeText");
  return TLoadResult::Loaded;
}

bool TGAP::DeleteRecord() {
  if (ID == 0) return false;
  // A map of its own with one column: unsaved changes in the members are not written along with
  // the flag.
  const AnsiStringHash deleted{{"Deleted", "1"}};
  if (!DBToolkit.Update(TableName, deleted, "ID", ID)) return false;
  // ToFields writes Deleted too, so with the member left at 0 a later UpdateRecord would undo the
  // deletion.
  Deleted = 1;
  return true;
}
