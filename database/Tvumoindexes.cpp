#include "Tvumoindexes.h"

#include <set>

#include "Sqlclass.h"

const std::vector<TLookupIndex>& LookupIndexes() {
  static const std::vector<TLookupIndex> indexes = {
      {"vumo_idx_VINs_vin", "VINs", "vin"},
      {"vumo_idx_Vehicle_LicensePlate", "Vehicle", "LicensePlate"},
      {"vumo_idx_AUs_AUDate", "AUs", "AUDate"},
      // A vehicle's AUs, by date: the duplicate test of an import reads only
      // the vehicle's AUs of that day, never every AU of the day or month.
      {"vumo_idx_AUs_VehicleDate", "AUs", "VehicleID, AUDate"},
      {"vumo_idx_AUs_PlateUntil", "AUs", "PlateUntil"},
      {"vumo_idx_AUBadge_AUID", "AUBadge", "AUID"},
      {"vumo_idx_AUBadge_BadgeYear", "AUBadge", "BadgeYear, BIID"},
      {"vumo_idx_InspectionBadge_AUID", "InspectionBadge", "AUID"},
      {"vumo_idx_GAP_GAPDate", "GAP", "GAPDate"},
      {"vumo_idx_GlueBadge_Number", "GlueBadge", "NumberPrefix, BadgeNumber"},
      {"vumo_idx_AUs_Hidden", "AUs", "ID", kHiddenAUCondition},
      {"vumo_idx_BadgesInventory_Stock", "BadgesInventory", "BadgeTypeID, BadgeDate, Deleted, Count"},
      {"vumo_idx_ParticleBadge_BIID", "ParticleBadge", "BIID"},
      {"vumo_idx_GAPBadge_BIID", "GAPBadge", "BIID"},
      {"vumo_idx_GlueBadge_BIAID", "GlueBadge", "BIAID"},
      {"vumo_idx_InspectionBadge_BIID", "InspectionBadge", "BIID"},
      {"vumo_idx_Protocols_FileName", "Protocols", "filename"},
      // The lists sorted by a column of the vehicle walk the vehicles in its
      // order and read each one's records through its index; by the badge,
      // the AUs and inspections are read in that order.
      {"vumo_idx_Vehicle_KBA2", "Vehicle", "KBA2"},
      {"vumo_idx_Vehicle_KBA3", "Vehicle", "KBA3"},
      {"vumo_idx_Vehicle_VehicleGroupID", "Vehicle", "VehicleGroupID"},
      {"vumo_idx_VehicleGroups_Name", "VehicleGroups", "Name"},
      {"vumo_idx_Vehicle_InitialRegistration", "Vehicle", "InitialRegistration"},
      {"vumo_idx_GAP_VehicleDate", "GAP", "VehicleID, GAPDate"},
      {"vumo_idx_AUs_PlateAssigned", "AUs", "PlateAssigned"},
      {"vumo_idx_GAP_PlateAssigned", "GAP", "PlateAssigned, GAPDate"},
      {"vumo_idx_Persons_Name", "Persons", "(Surname || ' ' || Lastname)"},
      {"vumo_idx_AUs_InspectorID", "AUs", "InspectorID"},
      {"vumo_idx_GAP_InspectorDate", "GAP", "InspectorID, GAPDate"},
      {"vumo_idx_VehicleExtInfo_GASMode", "VehicleExtInfo", "GASMode"},
      {"vumo_idx_VehicleExtInfo_KBA1", "VehicleExtInfo", "KBA1"},
  };
  return indexes;
}

std::string CreateIndexStatement(const TLookupIndex& index) {
  return std::string("CREATE INDEX IF NOT EXISTS ") + index.Name + " ON " + index.Table + " (" +
         index.Columns + ")" + (index.Where ? std::string(" WHERE ") + index.Where : std::string());
}

std::vector<TLookupIndex> MissingLookupIndexes(TSQL& connection) {
  std::set<std::string> present;
  const int32_t rows = connection.Exec("SELECT name FROM sqlite_master WHERE type = 'index'");
  for (int32_t row = 0; row < rows; ++row) {
    std::string name;
    connection.GetValue(0, row, name);
    present.insert(name);
  }
  std::vector<TLookupIndex> missing;
  for (const TLookupIndex& index : LookupIndexes())
    if (!present.contains(index.Name)) missing.push_back(index);
  return missing;
}

bool CreateLookupIndexes(TSQL& connection, const std::vector<TLookupIndex>& missing,
                         const std::function<void()>& done) {
  bool created = true;
  for (const TLookupIndex& index : missing) {
    created = connection.Exec(CreateIndexStatement(index)) >= 0 && created;
    if (done) done();
  }
  return created;
}
