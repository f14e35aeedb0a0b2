#pragma once
// One GAP/GSP inspection together with its vehicle, its inspector and the
// booking of the GAP/GSP seal it issued. Keeps no state and opens no
// transaction of its own; callers call it outside any transaction, since the
// seal booking runs in one of its own.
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
  bool LoadGAPInfo(TGAPInfo& info, int32_t gapId) const;
  // 0 stored; -2 the inspection was not inserted; -1 the seal booking failed
  // (the inspection stays).
  int32_t InsertGAPInfo(TGAPInfo& info) const;
  // 0 stored; -2 the vehicle was not loaded (nothing changed); -1 a new seal
  // booking failed; -4 the existing booking was not updated; -3 the
  // inspection row was not updated.
  int32_t UpdateGAP(TGAP& gap) const;
  // 0 deleted; -2 the inspection was not marked deleted. Its seal booking is
  // marked deleted, so the seal counts as back in stock.
  int32_t DeleteGAP(int32_t gapId) const;

 private:
  TDBToolkit DBToolkit;
};
