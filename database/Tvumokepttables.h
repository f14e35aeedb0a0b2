#pragma once
// The tables the start keeps beside the records: what the lists count and
// leave apart, folded from the records once and then kept in step by
// triggers of their own with every write of every program and connection
// (the import, the entry dialogs, the service delete); a restored backup
// brings none of its own, they are folded anew from its records. A list
// reads one while it is in place with all its triggers; a table whose
// trigger is gone is made anew whole, as it may have missed a write.
#include <string>
#include <utility>
#include <vector>

struct TKeptTable {
  std::string create;  // the table
  std::string fill;    // its rows made from the records
  // Each trigger's name and statement.
  std::vector<std::pair<std::string, std::string>> triggers;
  // Each index of the table's own: name and statement.
  std::vector<std::pair<std::string, std::string>> indexes = {};
};

// The number of AUs of each date, Deleted and IncompleteMask as stored: an
// AU list filtered by these alone is counted from here; and of each
// Deleted and IncompleteMask, a few rows for a list of every date.
inline constexpr const char* kAUCounts = "vumo_idx_count_AUs";
inline constexpr const char* kAUStatusCounts = "vumo_idx_count_AUs_Status";
// The number of AUs of each inspector, Deleted and IncompleteMask as stored:
// an AU list searched by its inspectors alone is counted from here.
inline constexpr const char* kAUInspectorCounts = "vumo_idx_count_AUs_ByInspector";
// The number of GAP/GSP inspections of each date and Deleted as stored, and
// of each Deleted.
inline constexpr const char* kGAPCounts = "vumo_idx_count_GAP";
inline constexpr const char* kGAPStatusCounts = "vumo_idx_count_GAP_Status";
// The number of vehicles with a VIN of each VehicleGroupID as stored: the
// vehicles the picker lists.
inline constexpr const char* kVehicleCounts = "vumo_idx_count_Vehicle";
// The records the lists sorted by a vehicle's column put apart, as without
// a value: the AUs whose vehicle has no VIN (none named, or one without a
// VINs row), the AUs whose vehicle is not there, the GAP/GSP inspections
// whose vehicle is not there or has no VIN (the list shows none), and
// those whose vehicle has no extension row. The GAP/GSP inspections' set
// holds each one's GAPDate too, and its index "_Order" the set in the
// order the list puts them, after an empty value: (NULL, GAPDate, ID), so
// that the engine reads them in that order without sorting them.
inline constexpr const char* kAUsWithoutVIN = "vumo_idx_AUs_WithoutVIN";
inline constexpr const char* kAUsWithoutVehicle = "vumo_idx_AUs_WithoutVehicle";
inline constexpr const char* kGAPWithoutVehicle = "vumo_idx_GAP_WithoutVehicle";
inline constexpr const char* kGAPWithoutExtension = "vumo_idx_GAP_WithoutExtension";

// The sums the stock figures read: of the counts of the movements counted
// (Deleted != 1) of each kind, and of each kind and badge year of their AU
// badge rows, or colour of their particulate badge rows, a movement counted
// once for every badge row its BIID joins (one without a row not at all).
// Kind and Value hold the integer that BadgeTypeID and the badge row's
// column equal when compared with a bound integer; a movement equal to none
// has no row. Stock sums the counts stored as integers of 32 bits; Odd
// counts every other count but NULL: a figure over a row with Odd is read
// from the movements, whose SUM alone says what such counts give.
inline constexpr const char* kStockSums = "vumo_idx_sum_BadgesInventory";
inline constexpr const char* kAUBadgeStockSums = "vumo_idx_sum_AUBadge";
inline constexpr const char* kParticleStockSums = "vumo_idx_sum_ParticleBadge";

// The kept table of that name; nullptr for any other.
const TKeptTable* KeptTable(const std::string& name);
