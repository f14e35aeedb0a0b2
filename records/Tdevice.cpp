/*
 * Stores, reads and removes one device row. Saves rebuild the column map from the members and pass
 * it to the base class; Load converts the map's texts back into members. DeleteRecord removes the
 * row itself and then resets the object, so it can be filled and inserted again.
 */
#include "Tdevice.h"

TDevice::TDevice() { TableName = "Devices"; }

void TDevice::ToFields() {
  SetField("DevName", DevName);
  SetField("Manufacturer", Manufacturer);
  SetField("Description", Description);
  SetField("InternalName", InternalName);
  SetIntField("IntervalService", IntervalService);
  SetDateField("LastService", LastService);
  SetDateField("NextService", NextService);
  SetDateField("LastCalibrate", LastCalibrate);
  SetDateField("NextCalibrate", NextCalibrate);
  SetIntField("IntervalCalibrate", IntervalCalibrate);
}

bool TDevice::InsertRecord() {
  ClearFields();
  ToFields();
  return Insert();
}

bool TDevice::UpdateRecord() {
  ClearFields();
  ToFields();
  return Update();
}

TLoadResult TDevice::Load() {
  if (const TLoadResult row = LoadByID(); !row) return row;
  // An interval text that is no number throws here, before any member has changed. Dates fall back
  // to the zero date and need no such order.
  const int32_t intervalService = FieldInt("IntervalService");
  const int32_t intervalCalibrate = FieldInt("IntervalCalibrate");
  DevName = FieldText("DevName");
  Manufacturer = FieldText("Manufacturer");
  Description = FieldText("Description");
  InternalName = FieldText("InternalName");
  IntervalService = intervalService;
  LastService = FieldDate("LastService");
  NextService = FieldDate("NextService");
  LastCalibrate = FieldDate("LastCalibrate");
  NextCalibrate = FieldDate("NextCalibrate");
  IntervalCalibrate = intervalCalibrate;
  return TLoadResult::Loaded;
}

bool TDevice::DeleteRecord() {
  // ID 0 stands for no row: a new object, a failed insert or one already deleted.
  if (ID == 0) return false;
  if (!DBToolkit.Delete(TableName, "ID", std::to_string(ID))) return false;
  ClearFields();
  ID = 0;
  DevName.clear();
  Manufacturer.clear();
  Description.clear();
  InternalName.clear();
  IntervalService = 0;
  IntervalCalibrate = 0;
  LastService = NextService = LastCalibrate = NextCalibrate = 0;
  return true;
}
