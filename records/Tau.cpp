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

bool TAU::Load() {
  if (!LoadByID()) return false;
  VehicleID = FieldInt("VehicleID");
  Comment = FieldText("Comment");
  InspectorID = FieldInt("InspectorID");
  AUResult = FieldInt("AUResult");
  PlateAssigned = FieldInt("PlateAssigned");
  AUResultBitMask = static_cast<uint32_t>(FieldInt("AUResultBitMask"));
  MeasurementID = FieldInt("MeasurementID");
  Deleted = FieldInt("Deleted");
  IncompleteMask = static_cast<uint32_t>(FieldInt("IncompleteMask"));
  UsingErsatzverfahren = FieldFlag("UsingErsatzverfahren");
  Guideline = FieldInt("Guideline");
  IncompleteSurvey = FieldFlag("IncompleteSurvey");
  AUDate = FieldDate("AUDate");
  PlateUntil = FieldDate("PlateUntil");
  return true;
}

bool TAU::MarkDeleted() {
  if (ID == 0) return false;
  if (!DBToolkit.Update(TableName, {{"Deleted", "1"}}, "ID", ID)) return false;
  Deleted = 1;
  return true;
}
