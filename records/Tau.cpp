/*
 * Maps one AU between its members and its row in AUs. Inserting and updating both send every
 * column set by ToFields, so a record must be loaded before a single member is changed and saved;
 * otherwise the defaults of the other members overwrite stored values. Load goes the other way, by
 * ID.
 */
#include "Tau.h"

TAU::TAU() { TableName = "AUs"; }

void TAU::ToFields() {
  SetIntField("VehicleID", VehicleID);
  SetField("Comment", Comment);
  SetIntField("InspectorID", InspectorID);
  SetDateField("AUDate", AUDate);
  SetIntField("AUResult", AUResult);
  SetIntField("PlateAssigned", PlateAssigned);
  SetDateField("PlateUntil", PlateUntil);
  // Masks travel as signed integers: 0x80000000 is stored as -2147483648, and the cast in Load
  // brings the same bits back.
  SetIntField("AUResultBitMask", static_cast<int32_t>(AUResultBitMask));
  SetIntField("MeasurementID", MeasurementID);
  SetIntField("Deleted", Deleted);
  SetIntField("IncompleteMask", static_cast<int32_t>(IncompleteMask));
  SetFlagField("UsingErsatzverfahren", UsingErsatzverfahren);
  SetIntField("Guideline", Guideline);
  SetFlagField("IncompleteSurvey", IncompleteSurvey);
}

bool TAU::InsertRecord() {
  ClearFields();
  ToFields();
  return Insert();
}

bool TAU::UpdateRecord() {
  ClearFields();
  ToFields();
  return Update();
}

TLoadResult TAU::Load() {
  // Passed on as it is, so callers can tell an absent row from a failed read.
  if (const TLoadResult row = LoadByID(); !row) return row;
  // Convert everything first, so a conversion error leaves the members alone.
  const int32_t vehicleId = FieldInt("VehicleID");
  const int32_t inspectorId = FieldInt("InspectorID");
  const int32_t auResult = FieldInt("AUResult");
  const int32_t plateAssigned = FieldInt("PlateAssigned");
  const auto resultBitMask = static_cast<uint32_t>(FieldInt("AUResultBitMask"));
  const int32_t measurementId = FieldInt("MeasurementID");
  const int32_t deleted = FieldInt("Deleted");
  const auto incompleteMask = static_cast<uint32_t>(FieldInt("IncompleteMask"));
  const bool usingErsatzverfahren = FieldFlag("UsingErsatzverfahren");
  const int32_t guideline = FieldInt("Guideline");
  const bool incompleteSurvey = FieldFlag("IncompleteSurvey");

  VehicleID = vehicleId;
  Comment = FieldText("Comment");
  InspectorID = inspectorId;
  AUResult = auResult;
  PlateAssigned = plateAssigned;
  AUResultBitMask = resultBitMask;
  MeasurementID = measurementId;
  Deleted = deleted;
  IncompleteMask = incompleteMask;
  UsingErsatzverfahren = usingErsatzverfahren;
  Guideline = guideline;
  IncompleteSurvey = incompleteSurvey;
  // Dates convert leniently, so they need no local copy before the first assignment.
  AUDate = FieldDate("AUDate");
  PlateUntil = FieldDate("PlateUntil");
  return TLoadResult::Loaded;
}

bool TAU::MarkDeleted() {
  if (ID == 0) return false;
  // Writes this one column, so unsaved edits in other members stay out of the row.
  if (!DBToolkit.Update(TableName, {{"Deleted", "1"}}, "ID", ID)) return false;
  Deleted = 1;
  return true;
}
