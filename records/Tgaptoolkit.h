#pragma once
// One GAP/GSP inspection together with its vehicle, its inspector and the
// booking of the GAP/GSP seal it issued. Keeps no state. Every storing
// operation runs in one transaction (nested in the caller's when one is open)
// and checks every step: a failure leaves the database as it was.
#include <cstdint>

#include "Tdbtoolkit_old.h"
#include "Tgap.h"
#include "Tgapbadge.h"
#include "Tperson.h"
#include "Tvehicle.h"

struct TGAPInfo {
  TVehicle Vehicle;
  TPerson Inspector;
  TGAP GAP;
  TGAPBadge Badge;  // the seal booking
};

class TGAPToolkit {
 public:
  // The inspection, its inspector and its vehicle; for vehicle groups 1 to 8
  // also the seal booking, when one is found (its absence is no failure).
  // Absent when any of the three rows is missing; failed when a read fails.
  TLoadResult LoadGAPInfo(TGAPInfo& info, int32_t gapId) const;
  // Result codes of the storing operations.
  static constexpr int32_t rcOk = 0;
  static constexpr int32_t rcBadgeFailed = -1;      // a new seal booking, or putting one back
  static constexpr int32_t rcGAPFailed = -2;        // Insert: the inspection; Delete: marking it
  static constexpr int32_t rcVehicleFailed = -2;    // Update: loading the vehicle
  static constexpr int32_t rcRowFailed = -3;        // Update: the inspection row
  static constexpr int32_t rcBookingFailed = -4;    // Update: the existing booking changed or removed
  static constexpr int32_t rcVehicleNotSaved = -5;  // Save: storing the vehicle

  // 0 stored; -2 the inspection was not inserted; -1 the seal booking failed.
  // After a failure the bundle's IDs are what they were before.
  [[nodiscard]] int32_t InsertGAPInfo(TGAPInfo& info) const;
  // 0 stored; -2 the vehicle was not loaded; -1 a new seal booking failed;
  // -4 the existing booking was not updated or not removed; -3 the
  // inspection row was not updated.
  [[nodiscard]] int32_t UpdateGAP(TGAP& gap) const;
  // 0 deleted; -1 its seal booking could not be marked deleted (the seal
  // would not be back in stock); -2 the inspection was not marked deleted.
  [[nodiscard]] int32_t DeleteGAP(int32_t gapId) const;
  // What the entry's OK stores: the bundle's vehicle (inserted when its ID is
  // 0, else updated) linked to the inspection, then the inspection, new when
  // its ID is 0, else updated, with its seal. -5 when the vehicle was not
  // stored, else the codes above. After a failure the bundle is as before.
  [[nodiscard]] int32_t SaveGAPInfo(TGAPInfo& info) const;

 private:
  TDBToolkit DBToolkit;
};
