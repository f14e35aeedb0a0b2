#pragma once
// The measured values of one AU, one row of Measurements. Floating values are
// stored as the general float text under the process-wide decimal separator.
#include <cstdint>

#include "Tdbobject.h"

class TMeasurement : public TVUMODBObject {
 public:
  TMeasurement();
  ~TMeasurement() = default;

  void ToFields() override;
  bool InsertRecord();
  // Reads the row ID; false (nothing changed) when it does not exist. Every
  // column is converted strictly.
  TLoadResult Load();

  int32_t IdleRPM = 0;
  float IgnitionTiming = 0;
  float CloseAngle = 0;
  double IdleCOEmission = 0;
  int32_t IncIdleRPM = 0;
  double IncIdleLambda = 0;
  double IncIdleCO = 0;
  int32_t ClosedLoop = 0;
  int32_t CheckReady = 0;
  int32_t ErrorMemory = 0;
  int32_t Regulation = 0;
  double Opacity = 0;
  double AccTime = 0;
};
