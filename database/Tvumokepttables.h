#pragma once
// The tables the start keeps beside the records: what the lists count and
// leave apart, folded from the records once and then kept in step by
// triggers of their own with every write of every program and connection
// (the import, the entry dialogs, the service delete, a restore). A list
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
};

// The number of AUs of each date, Deleted and IncompleteMask as stored: an
// AU list filtered by these alone is counted from here.
inline constexpr const char* kAUCounts = "vumo_idx_count_AUs";
// The number of GAP/GSP inspections of each date and Deleted as stored.
inline constexpr const char* kGAPCounts = "vumo_idx_count_GAP";
// The number of vehicles with a VIN of each VehicleGroupID as stored: the
// vehicles the picker lists.
inline constexpr const char* kVehicleCounts = "vumo_idx_count_Vehicle";
// The AUs whose vehicle has no VIN (none named, or one without a VINs row):
// where the AU list sorted by the VIN puts its records without one.
inline constexpr const char* kAUsWithoutVIN = "vumo_idx_AUs_WithoutVIN";

// The kept table of that name; nullptr for any other.
const TKeptTable* KeptTable(const std::string& name);
