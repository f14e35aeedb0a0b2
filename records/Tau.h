#pragma once
// One exhaust-emission inspection (AU), one row of AUs.
#include <cstdint>
#include <string>

#include "Aubits.h"
#include "Tdbobject.h"

// AUResult: 0 failed, 1 passed, 2 passed after repair.
// PlateAssigned: 0 none, 1 by the workshop, 2 by the registration office.
class TAU : public TVUMODBObject {
 public:
  TAU();
  ~TAU() = default;

  void ToFields() override;
  bool InsertRecord();
  bool UpdateRecord();
  // Reads the row ID; false (nothing changed) when it does not exist.
  // Integer and flag columns are strict (EConvertError), dates lenient.
  TLoadResult Load();
  // Deleted = 1 in the row and the member; false for ID 0 without a statement.
  bool MarkDeleted();

  bool HasResultBits(uint32_t bits) const { return (AUResultBitMask & bits) == bits; }
  void SetResultBits(uint32_t bits) { AUResultBitMask |= bits; }
  void ClearResultBits() { AUResultBitMask = 0; }
  uint32_t GetResultBitMask() const { return AUResultBitMask; }

  int32_t VehicleID = 0;
  std::string Comment;
  int32_t InspectorID = 0;
  TDateTime AUDate = 0;
  int32_t AUResult = 0;
  int32_t PlateAssigned = 0;
  TDateTime PlateUntil = 0;
  uint32_t AUResultBitMask = 0;  // one bit per faulty test point
  int32_t MeasurementID = 0;
  int32_t Deleted = 0;
  uint32_t IncompleteMask = 0;  // what the record still lacks; 0 = complete
  bool UsingErsatzverfahren = false;
  int32_t Guideline = 2147483647;  // an ESupportedGuideLines value; 0x7FFFFFFF = none set
  bool IncompleteSurvey = false;
};
