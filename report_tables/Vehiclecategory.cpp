/*
 * Decides whether a vehicle belongs to a category. Accepts tests group, OBD state and emission key
 * in turn and stops at the first test that settles it. The key's list bits come from
 * ESNListsHolding, which remembers them per thread, and are then kept in the vehicle for the next
 * rule.
 */
#include "Vehiclecategory.h"

#include <cstddef>
#include <string>
#include <unordered_map>

#include "Esnlist.h"

namespace {

// Keys remembered at most; a workshop has a few hundred.
constexpr std::size_t kKnownKeys = 4096;

unsigned LookUpESNLists(const QVStringA& key) {
  const QVStringA upper = ESNList::UpperCased(key);
  unsigned in = 0;
  if (ESNListPKWEu4().ContainsUpperCased(upper)) in |= InPKWEu4;
  if (ESNListLKWEu4().ContainsUpperCased(upper)) in |= InLKWEu4;
  if (ESNListPKWEu5().ContainsUpperCased(upper)) in |= InPKWEu5;
  if (ESNListLKWEu5().ContainsUpperCased(upper)) in |= InLKWEu5;
  if (ESNListPKWEu6().ContainsUpperCased(upper)) in |= InPKWEu6;
  if (ESNListLKWEu6().ContainsUpperCased(upper)) in |= InLKWEu6;
  return in;
}

}  // namespace

unsigned ESNListsHolding(const QVStringA& key) {
  if (key.IsEmpty()) return 0;
  // A workshop's vehicles share few keys: each is looked up in the lists
  // once (they never change), not once per vehicle.
  thread_local std::unordered_map<std::string, unsigned> known;
  if (const auto it = known.find(key.StdStr()); it != known.end()) return it->second;
  if (known.size() >= kKnownKeys) known.clear();
  const unsigned in = LookUpESNLists(key);
  known.emplace(key.StdStr(), in);
  return in;
}

bool CategoryRule::Accepts(const Vehicle& vehicle) const {
  if (vehicle.vehicleGroup != group) return false;
  if (obd != OBDTest::None && vehicle.IsDefectOBD() != (obd == OBDTest::Defect)) return false;
  if (!byKey) return true;
  KeyOutcome outcome = emptyKey;
  if (!vehicle.esn.IsEmpty()) {
    // Negative means not looked up yet; 0 is a finished lookup that found no list.
    if (vehicle.esnLists < 0) vehicle.esnLists = static_cast<std::int32_t>(ESNListsHolding(vehicle.esn));
    const auto in = static_cast<unsigned>(vehicle.esnLists);
    // With ownLists 1, the bits 3 take the vehicle, 2 refuses it and 0 leaves it to unlistedKey.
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
  // From 100 and below 200, the values 100 and 199 pass and 200 does not.
  return window.from <= vehicle.dateInitialReg && vehicle.dateInitialReg < window.below;
}
