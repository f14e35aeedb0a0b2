#include "Vehiclecategory.h"

#include "Esnlist.h"

unsigned ESNListsHolding(const QVStringA& key) {
  if (key.IsEmpty()) return 0;
  unsigned in = 0;
  if (ESNListPKWEu4().Contains(key)) in |= InPKWEu4;
  if (ESNListLKWEu4().Contains(key)) in |= InLKWEu4;
  if (ESNListPKWEu5().Contains(key)) in |= InPKWEu5;
  if (ESNListLKWEu5().Contains(key)) in |= InLKWEu5;
  if (ESNListPKWEu6().Contains(key)) in |= InPKWEu6;
  if (ESNListLKWEu6().Contains(key)) in |= InLKWEu6;
  return in;
}

bool CategoryRule::Accepts(const Vehicle& vehicle) const {
  if (vehicle.vehicleGroup != group) return false;
  if (obd != OBDTest::None && vehicle.IsDefectOBD() != (obd == OBDTest::Defect)) return false;
  if (!byKey) return true;
  KeyOutcome outcome = emptyKey;
  if (!vehicle.esn.IsEmpty()) {
    const unsigned in = ESNListsHolding(vehicle.esn);
    if (in & ownLists) return true;
    if (in) return false;
    outcome = unlistedKey;
  }
  switch (outcome) {
    case KeyOutcome::Take:
      return true;
    case KeyOutcome::Refuse:
      return false;
    case KeyOutcome::ByDate:
      break;
  }
  return window.from <= vehicle.dateInitialReg && vehicle.dateInitialReg < window.below;
}
