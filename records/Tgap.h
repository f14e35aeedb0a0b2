#pragma once
// One GAP/GSP gas-system inspection, a row of GAP.
#include <cstdint>
#include <string>

#include "Tdbobject.h"

class TGAP : public TVUMODBObject {
 public:
  TGAP();
  ~TGAP() = default;

  void ToFields() override;

  bool InsertRecord();
  bool UpdateRecord();
  // Reads the row ID; false (members untouched) when it does not exist.
  // Integer columns are strict (EConvertError), dates lenient.
  TLoadResult Load();
  // Soft delete: Deleted = 1 on the row ID; false for ID 0 without a
  // statement, and when no row has that ID.
  bool DeleteRecord();
  bool MarkDeleted() { return DeleteRecord(); }

  int32_t VehicleID = 0;
  int32_t InspectorID = 0;
  TDateTime GAPDate = 0;
  int32_t GasCheck = 0;
  int32_t VisualCheck = 0;
  int32_t FunctionalCheck = 0;
  int32_t TightnessCheck = 0;
  std::string VisualCheckComment;
  std::string FunctionalCheckComment;
  std::string TightnessCheckComment;
  int32_t GAPResult = 0;
  int32_t PlateAssigned = 0;  // 1: a GAP/GSP badge was assigned
  std::string Sign;
  int32_t Code = 0;
  int32_t PropulsionID = 0;
  int32_t MoreChanges = 0;
  TDateTime LastPrintDate = 0;  // the zero date: never printed
  int32_t Deleted = 0;
  std::string VehicleManufacturerText;
  std::string VehicleTypeText;

 private:
  // The loaded row had no sign (NULL or empty): a save that leaves it empty
  // leaves the column as it is.
  bool signLoadedEmpty_ = false;
};
