#pragma once
// One test device of the workshop, a row of Devices, with its maintenance
// and calibration duties.
#include <cstdint>
#include <string>

#include "Tdbobject.h"

class TDevice : public TVUMODBObject {
 public:
  TDevice();
  ~TDevice() = default;

  void ToFields() override;

  bool InsertRecord();
  bool UpdateRecord();
  // Reads the row ID; false (members untouched) when it does not exist.
  // The intervals are strict (EConvertError), dates lenient.
  TLoadResult Load();
  // Removes the row ID for good and makes the object as newly constructed;
  // false (object unchanged) for ID 0, without a statement, and when no row
  // was removed.
  bool DeleteRecord();

  std::string DevName;
  std::string Manufacturer;
  std::string Description;
  std::string InternalName;
  int32_t IntervalService = 0;  // months
  TDateTime LastService = 0;
  TDateTime NextService = 0;
  TDateTime LastCalibrate = 0;
  TDateTime NextCalibrate = 0;
  int32_t IntervalCalibrate = 0;  // months
};
