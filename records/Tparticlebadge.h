#pragma once
// Particulate badge (kind 4): a stock movement of coloured badges; an issue
// to a vehicle also records the vehicle data entered with it.
#include <cstdint>
#include <string>

#include "Tbadgesbase.h"

// Values of Color (1 is not used).
enum EParticleColor : int32_t {
  pcNone = 0,
  pcRed = 2,
  pcYellow = 3,
  pcGreen = 4,
};

class TParticleBadge : public TBadgesBase {
 public:
  TParticleBadge();

  void ToFields() override;
  TLoadResult LoadByBIID() override;
  // Books whatever Count holds: a vehicle that got no badge is recorded with
  // Count 0. Both rows in one transaction.
  bool InsertBadge() override;
  // Refuses Count 0.
  bool UpdateBadge() override;
  // Soft: the ParticleBadge row stays.
  bool DeleteBadge() override;
  // Hard: detail row and inventory row in one transaction.
  bool Remove();

  int32_t Color = pcNone;
  int32_t VehicleID = 0;
  int32_t Country = 0;      // 1 "Inland", 2 "Ausland"
  std::string KBA1 = "0";   // last two characters of the key number, upper case
  int32_t VehicleType = 0;  // 1 "PKW", 2 "LKW"
  int32_t EngineType = 0;   // 1 Otto, 2 Diesel without, 3 with particle filter, 4 electric
};
