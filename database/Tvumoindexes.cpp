#include "Tvumoindexes.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>

#include "Sqlclass.h"
#include "Tvumokepttables.h"

std::string OddDayCondition(const std::string& column) {
  return "NOT (" + column + " GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]' AND substr(" + column +
         ", 6, 2) BETWEEN '01' AND '12' AND substr(" + column + ", 9, 2) BETWEEN '01' AND '31')";
}

const std::vector<TLookupIndex>& LookupIndexes() {
  static const std::string oddDays = OddDayCondition("BadgeDate");
  static const std::vector<TLookupIndex> indexes = {
      {"vumo_idx_VINs_vin", "VINs", "vin"},
      // A vehicle's VINs in the order of their IDs, the first one foremost:
      // the printouts' and lists' first VIN is read from here, not sorted
      // out of the schema's index by VIN text once a vehicle.
      {"vumo_idx_VINs_Vehicle", "VINs", "id_vehicle, id, vin"},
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
      // A kind's movements in the order they were booked: the stock book's
      // list of one kind reads them so instead of every movement.
      {"vumo_idx_BadgesInventory_Kind", "BadgesInventory", "BadgeTypeID, Deleted"},
      // The movements of a kind whose date is no plain day, few in any
      // workshop: the stock proofs sum the others by their stored text and
      // judge these by the engine's date functions.
      {"vumo_idx_BadgesInventory_OddDays", "BadgesInventory", "BadgeTypeID", oddDays.c_str()},
      {"vumo_idx_ParticleBadge_BIID", "ParticleBadge", "BIID"},
      // The stock figure of a colour reads that colour's badges alone.
      {"vumo_idx_ParticleBadge_Color", "ParticleBadge", "Color, BIID"},
      {"vumo_idx_GAPBadge_BIID", "GAPBadge", "BIID"},
      {"vumo_idx_GlueBadge_BIAID", "GlueBadge", "BIAID"},
      // A record's seal or badge, found by its record: the store, the delete
      // and the load of an AU, an inspection or a particulate badge, the
      // particulate badge list's seals, a vehicle's records counted.
      {"vumo_idx_GlueBadge_AUID", "GlueBadge", "AUID"},
      {"vumo_idx_GlueBadge_ParticleBadgeID", "GlueBadge", "ParticleBadgeID"},
      {"vumo_idx_GAPBadge_GAPID", "GAPBadge", "GAPID"},
      {"vumo_idx_ParticleBadge_VehicleID", "ParticleBadge", "VehicleID"},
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
      // A list's search finds the vehicles (and VINs) whose texts hold the
      // searched one here first, then their records through their index.
      {"vumo_idx_search_Vehicle", "Vehicle", "LicensePlate, KBA2, KBA3", nullptr, "ID"},
      {"vumo_idx_search_VINs", "VINs", "vin", nullptr, "id"},
      // The badge window lists every movement of a kind at once, and shows
      // its first rows at once in every sort: each kind's and all kinds'
      // movements walked in the order of a column, the ID last.
      {"vumo_idx_BadgesInventory_KindDate", "BadgesInventory", "BadgeTypeID, Deleted, BadgeDate"},
      {"vumo_idx_BadgesInventory_KindCount", "BadgesInventory", "BadgeTypeID, Deleted, Count"},
      {"vumo_idx_BadgesInventory_KindReason", "BadgesInventory", "BadgeTypeID, Deleted, BadgeReasonID"},
      // All kinds at once: of the movements not deleted only, so that no
      // other statement takes "Deleted = 0" for a key that finds few.
      {"vumo_idx_BadgesInventory_LiveDate", "BadgesInventory", "BadgeDate", "Deleted = 0"},
      {"vumo_idx_BadgesInventory_LiveCount", "BadgesInventory", "Count", "Deleted = 0"},
      {"vumo_idx_BadgesInventory_LiveComment", "BadgesInventory", "Comment", "Deleted = 0"},
      {"vumo_idx_BadgesInventory_LiveReason", "BadgesInventory", "BadgeReasonID", "Deleted = 0"},
      // What the lists count by their filters (and by the inspectors
      // searched), and the AUs the VIN's sort puts apart, kept in step with
      // every write.
      {kAUCounts, "AUs", "AUDate, Deleted, IncompleteMask", nullptr, nullptr, KeptTable(kAUCounts)},
      {kAUStatusCounts, "AUs", "Deleted, IncompleteMask", nullptr, nullptr, KeptTable(kAUStatusCounts)},
      {kAUInspectorCounts, "AUs", "InspectorID, Deleted, IncompleteMask", nullptr, nullptr,
       KeptTable(kAUInspectorCounts)},
      {kGAPCounts, "GAP", "GAPDate, Deleted", nullptr, nullptr, KeptTable(kGAPCounts)},
      {kGAPStatusCounts, "GAP", "Deleted", nullptr, nullptr, KeptTable(kGAPStatusCounts)},
      {kVehicleCounts, "Vehicle", "VehicleGroupID", nullptr, nullptr, KeptTable(kVehicleCounts)},
      {kAUsWithoutVIN, "AUs", "ID", nullptr, nullptr, KeptTable(kAUsWithoutVIN)},
      {kAUsWithoutVehicle, "AUs", "ID", nullptr, nullptr, KeptTable(kAUsWithoutVehicle)},
      {kGAPWithoutVehicle, "GAP", "ID", nullptr, nullptr, KeptTable(kGAPWithoutVehicle)},
      {kGAPWithoutExtension, "GAP", "ID", nullptr, nullptr, KeptTable(kGAPWithoutExtension)},
      // Sorted by a seal prefix or an inspection badge's year, the detail
      // rows of each value in the order of their movements (by a plate, the
      // vehicles are walked and each one's movements read through the
      // records that name it, by the record indexes above).
      {"vumo_idx_GlueBadge_PrefixIssue", "GlueBadge", "NumberPrefix, BIAID"},
      {"vumo_idx_InspectionBadge_Year", "InspectionBadge", "BadgeYear, BIID"},
      // The stock figures' sums, kept in step with every movement and badge
      // row written: the badge window opens without reading the movements.
      {kStockSums, "BadgesInventory", "BadgeTypeID", nullptr, nullptr, KeptTable(kStockSums)},
      {kAUBadgeStockSums, "AUBadge", "BadgeTypeID, BadgeYear", nullptr, nullptr,
       KeptTable(kAUBadgeStockSums)},
      {kParticleStockSums, "ParticleBadge", "BadgeTypeID, Color", nullptr, nullptr,
       KeptTable(kParticleStockSums)},
  };
  return indexes;
}

namespace {

std::vector<std::string> ColumnsOf(const TLookupIndex& index) {
  std::vector<std::string> columns;
  const std::string text = index.Columns;
  for (size_t at = 0; at <= text.size();) {
    const size_t comma = std::min(text.find(',', at), text.size());
    std::string column = text.substr(at, comma - at);
    column.erase(0, column.find_first_not_of(' '));
    column.erase(column.find_last_not_of(' ') + 1);
    columns.push_back(column);
    at = comma + 1;
  }
  return columns;
}

// "new.a, new.b" of the columns, with of in front of each.
std::string Listed(const std::vector<std::string>& columns, const std::string& of) {
  std::string list;
  for (const std::string& column : columns) list += (list.empty() ? "" : ", ") + of + column;
  return list;
}

// The statements of a search table's triggers, in the order of their names.
std::vector<std::string> TriggerStatements(const TLookupIndex& table) {
  const std::vector<std::string> names = SearchTriggerNames(table);
  const std::vector<std::string> columns = ColumnsOf(table);
  const std::string name = table.Name, key = table.Key;
  const std::string insert = "INSERT INTO " + name + " (rowid, " + Listed(columns, "") + ") VALUES (new." +
                             key + ", " + Listed(columns, "new.") + ");";
  // The engine's index holds no copy of the texts: a row leaves it by the
  // texts it was entered with.
  const std::string remove = "INSERT INTO " + name + " (" + name + ", rowid, " + Listed(columns, "") +
                             ") VALUES ('delete', old." + key + ", " + Listed(columns, "old.") + ");";
  return {"CREATE TRIGGER " + names[0] + " AFTER INSERT ON " + table.Table + " BEGIN " + insert + " END",
          "CREATE TRIGGER " + names[1] + " AFTER DELETE ON " + table.Table + " BEGIN " + remove + " END",
          "CREATE TRIGGER " + names[2] + " AFTER UPDATE OF " + key + ", " + Listed(columns, "") + " ON " +
              table.Table + " BEGIN " + remove + " " + insert + " END"};
}

std::string CreateSearchTableStatement(const TLookupIndex& table) {
  return std::string("CREATE VIRTUAL TABLE ") + table.Name + " USING fts5(" + table.Columns +
         ", content='', tokenize='trigram')";
}

// The triggers of a table kept in step: each one's name and statement.
std::vector<std::pair<std::string, std::string>> TriggersOf(const TLookupIndex& table) {
  std::vector<std::pair<std::string, std::string>> triggers;
  if (table.Kept) return table.Kept->triggers;
  if (!table.Key) return triggers;
  const std::vector<std::string> names = SearchTriggerNames(table), made = TriggerStatements(table);
  for (size_t k = 0; k < names.size(); ++k) triggers.emplace_back(names[k], made[k]);
  return triggers;
}

// Whether table stands whole among present (each name's statement): with
// every trigger, and a kept table and its own as the program makes them,
// so that a file of an earlier shape has it made anew.
bool Whole(const TLookupIndex& table, const std::map<std::string, std::string>& present) {
  const auto made = [&present](const std::string& name, const std::string& statement) {
    const auto found = present.find(name);
    return found != present.end() && (statement.empty() || found->second == statement);
  };
  if (!made(table.Name, table.Kept ? table.Kept->create : std::string())) return false;
  for (const auto& [trigger, statement] : TriggersOf(table))
    if (!made(trigger, table.Kept ? statement : std::string())) return false;
  if (table.Kept)
    for (const auto& [index, statement] : table.Kept->indexes)
      if (!made(index, statement)) return false;
  return true;
}

}  // namespace

std::vector<std::string> SearchTriggerNames(const TLookupIndex& table) {
  const std::string name = table.Name;
  return {name + "_inserted", name + "_deleted", name + "_changed"};
}

bool KeptInStep(const TLookupIndex& index) { return index.Key || index.Kept; }

std::string CreateIndexStatement(const TLookupIndex& index) {
  if (!KeptInStep(index))
    return std::string("CREATE INDEX IF NOT EXISTS ") + index.Name + " ON " + index.Table + " (" +
           index.Columns + ")" + (index.Where ? std::string(" WHERE ") + index.Where : std::string());
  // Made anew whole: a table left without a trigger (by its table made anew
  // beneath it) may have missed a write.
  std::string statements;
  for (const auto& [trigger, made] : TriggersOf(index))
    statements += "DROP TRIGGER IF EXISTS " + trigger + ";";
  statements += std::string("DROP TABLE IF EXISTS ") + index.Name + ";";
  if (index.Kept) {
    statements += index.Kept->create + ";" + index.Kept->fill + ";";
    for (const auto& [name, made] : index.Kept->indexes) statements += made + ";";
  } else {
    const std::vector<std::string> columns = ColumnsOf(index);
    statements += CreateSearchTableStatement(index) + ";" + "INSERT INTO " + index.Name + " (rowid, " +
                  Listed(columns, "") + ") SELECT " + index.Key + ", " + Listed(columns, "") + " FROM " +
                  index.Table + ";";
  }
  for (const auto& [trigger, made] : TriggersOf(index)) statements += made + ";";
  return statements;
}

namespace {

// Those names, as a condition on the rows of sqlite_master.
constexpr const char* kDerivedCondition =
    "(name LIKE 'vumo\\_idx\\_%' ESCAPE '\\' OR (type = 'table' AND name LIKE 'sqlite\\_stat%' ESCAPE '\\'))";

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// One entry of a schema under those names.
struct TDerivedObject {
  int64_t row = 0;  // of sqlite_master
  std::string type, name;
  bool pageless = false;  // a table without pages of its own: a virtual one
};

// Removes the rows of the virtual tables from the schema, in one
// transaction, and has the connection read the schema again.
bool RemoveSchemaRows(TSQL& connection, const std::vector<TDerivedObject>& objects) {
  if (!connection.BeginTransaction(true)) return false;
  std::string version;
  bool ok = connection.Exec("PRAGMA schema_version") == 1 && connection.GetValue(0, 0, version) == 1 &&
            connection.Exec("PRAGMA writable_schema = ON") >= 0;
  for (const TDerivedObject& object : objects)
    ok = ok && (!object.pageless ||
                connection.ExecBound(
                    "DELETE FROM sqlite_master WHERE rowid = ? AND type = 'table' AND rootpage = 0",
                    {object.row}) >= 0);
  // A schema changed by hand is read again only under a new version.
  ok = ok &&
       connection.Exec("PRAGMA schema_version = " + std::to_string(std::atoll(version.c_str()) + 1)) >= 0;
  ok = connection.Exec("PRAGMA writable_schema = OFF") >= 0 && ok;
  if (!ok) {
    connection.RollbackTransaction();
    return false;
  }
  return connection.CommitTransaction();
}

}  // namespace

bool IsDerivedDataName(const std::string& name) {
  return StartsWithNoCase(name, "vumo_idx_") || StartsWithNoCase(name, "sqlite_stat");
}

bool DropDerivedData(TSQL& connection) {
  std::vector<TDerivedObject> objects;
  if (connection.ExecRows(
          std::string("SELECT rowid, type, name, rootpage FROM sqlite_master WHERE ") + kDerivedCondition, {},
          [&objects](const TSQLRow& row) {
            TDerivedObject object{row.Integer(0).value_or(0), row.Text(1), row.Text(2)};
            object.pageless = object.type == "table" && row.Integer(3) == 0;
            objects.push_back(std::move(object));
          }) < 0)
    return false;
  // No key of another table reaches into what is dropped (no trigger fires
  // for a drop).
  if (connection.Exec("PRAGMA foreign_keys = OFF") < 0) return false;
  // A virtual table would be dropped by the module its row names, on what
  // the file holds: its row alone goes, which loses no page. The engine's
  // tables behind it are plain tables, dropped below.
  if (std::any_of(objects.begin(), objects.end(), [](const TDerivedObject& o) { return o.pageless; }) &&
      !RemoveSchemaRows(connection, objects))
    return false;
  // Triggers and views first, then the tables with what hangs on them, then
  // the indexes left; each only while it is there.
  const std::pair<const char*, const char*> kinds[] = {
      {"trigger", "TRIGGER"}, {"view", "VIEW"}, {"table", "TABLE"}, {"index", "INDEX"}};
  if (!connection.BeginTransaction(true)) return false;
  bool ok = true;
  for (const auto& [type, keyword] : kinds)
    for (const TDerivedObject& object : objects)
      if (ok && object.type == type && !object.pageless)
        ok = connection.Exec(std::string("DROP ") + keyword + " IF EXISTS \"" +
                             TSQL::EscapeQuotes(object.name) + "\"") >= 0;
  if (!ok) {
    connection.RollbackTransaction();
    return false;
  }
  if (!connection.CommitTransaction()) return false;
  // Anything of another kind under such a name would still stand.
  std::string left;
  return connection.Exec(std::string("SELECT COUNT(*) FROM sqlite_master WHERE ") + kDerivedCondition) == 1 &&
         connection.GetValue(0, 0, left) == 1 && left == "0";
}

std::set<std::string> TablesInPlace(TSQL& connection, bool indexes) {
  std::map<std::string, std::string> present;
  std::set<std::string> whole;
  const int32_t rows = connection.ExecEach(
      "SELECT name, sql FROM sqlite_master WHERE type IN ('table', 'trigger', 'index') AND name LIKE "
      "'vumo\\_idx\\_%' "
      "ESCAPE "
      "'\\'",
      {}, [&present](const std::vector<std::string>&, const std::vector<std::string>& values) {
        present[values.front()] = values.back();
      });
  if (rows < 0) return whole;
  for (const TLookupIndex& table : LookupIndexes())
    if ((indexes || KeptInStep(table)) && Whole(table, present)) whole.insert(table.Name);
  return whole;
}

std::string SearchTableMatches(const std::string& table, const std::string& column) {
  return "select rowid from vumo_idx_search_" + table + " where " + column + " match ?";
}

bool SearchTablesInPlace(TSQL& connection) {
  const std::set<std::string> inPlace = TablesInPlace(connection);
  for (const TLookupIndex& table : LookupIndexes())
    if (table.Key && !inPlace.contains(table.Name)) return false;
  return true;
}

std::vector<TLookupIndex> MissingLookupIndexes(TSQL& connection) {
  std::map<std::string, std::string> present;
  const int32_t rows =
      connection.Exec("SELECT name, sql FROM sqlite_master WHERE type IN ('index', 'table', 'trigger')");
  for (int32_t row = 0; row < rows; ++row) {
    std::string name, sql;
    connection.GetValue(0, row, name);
    connection.GetValue(1, row, sql);
    present[name] = sql;
  }
  std::vector<TLookupIndex> missing;
  for (const TLookupIndex& index : LookupIndexes()) {
    // Unread, a table kept in step is not taken for missing: it would be
    // made anew from every record; an index is only made if it is not there.
    if (rows < 0 && KeptInStep(index)) continue;
    if (!Whole(index, present)) missing.push_back(index);
  }
  return missing;
}

bool CreateLookupIndexes(TSQL& connection, const std::vector<TLookupIndex>& missing,
                         const std::function<void()>& done) {
  bool created = true;
  for (const TLookupIndex& index : missing) {
    created = connection.Exec(CreateIndexStatement(index), true) >= 0 && created;
    if (done) done();
  }
  return created;
}

const std::vector<TLookupStatistic>& LookupStatistics() {
  // A million AUs over thirty years, some seven of each of 150,000 vehicles,
  // nine vehicle groups, a dozen inspectors; every AU's protocol and most of
  // their badges; 1.06 million stock movements of five kinds.
  static const std::vector<TLookupStatistic> rows = {
      {"AUs", nullptr, "1000000"},
      {"AUs", "vumo_idx_AUs_AUDate", "1000000 100"},
      {"AUs", "vumo_idx_AUs_VehicleDate", "1000000 7 1"},
      {"AUs", "vumo_idx_AUs_PlateUntil", "1000000 2800"},
      {"AUs", "vumo_idx_AUs_Hidden", "100000 1"},
      {"AUs", "vumo_idx_AUs_PlateAssigned", "1000000 333334"},
      {"AUs", "vumo_idx_AUs_InspectorID", "1000000 83334"},
      {"Measurements", nullptr, "1000000"},
      {"Protocols", nullptr, "1000000"},
      {"Protocols", "vumo_idx_Protocols_FileName", "1000000 1"},
      {"Vehicle", nullptr, "150000"},
      {"Vehicle", "vumo_idx_Vehicle_LicensePlate", "150000 2"},
      {"Vehicle", "vumo_idx_Vehicle_KBA2", "150000 300"},
      {"Vehicle", "vumo_idx_Vehicle_KBA3", "150000 150"},
      {"Vehicle", "vumo_idx_Vehicle_VehicleGroupID", "150000 16667"},
      {"Vehicle", "vumo_idx_Vehicle_InitialRegistration", "150000 15"},
      {"VINs", nullptr, "160000"},
      {"VINs", "id_vehicle", "160000 2 1"},
      {"VINs", "vumo_idx_VINs_vin", "160000 1"},
      {"VINs", "vumo_idx_VINs_Vehicle", "160000 2 1 1"},
      {"VehicleExtInfo", nullptr, "20000"},
      {"VehicleExtInfo", "vumo_idx_VehicleExtInfo_GASMode", "20000 5000"},
      {"VehicleExtInfo", "vumo_idx_VehicleExtInfo_KBA1", "20000 200"},
      {"GAP", nullptr, "50000"},
      {"GAP", "vumo_idx_GAP_GAPDate", "50000 5"},
      {"GAP", "vumo_idx_GAP_VehicleDate", "50000 3 1"},
      {"GAP", "vumo_idx_GAP_PlateAssigned", "50000 16667 5"},
      {"GAP", "vumo_idx_GAP_InspectorDate", "50000 4167 3"},
      // The inspections without a shown vehicle, in their index of the list's
      // order: some thousand, of a few a day.
      {kGAPWithoutVehicle, nullptr, "1000"},
      {kGAPWithoutVehicle, "vumo_idx_GAP_WithoutVehicle_Order", "1000 1000 3"},
      {"BadgesInventory", nullptr, "1060000"},
      {"BadgesInventory", "BadgesInventory_ID_desc", "1060000 1"},
      {"BadgesInventory", "BadgesInventory_Badgedate_desc", "1060000 100"},
      {"BadgesInventory", "vumo_idx_BadgesInventory_Stock", "1060000 212000 25 25 20"},
      {"BadgesInventory", "vumo_idx_BadgesInventory_Kind", "1060000 212000 200000"},
      {"BadgesInventory", "vumo_idx_BadgesInventory_OddDays", "50 10"},
      {"BadgesInventory", "vumo_idx_BadgesInventory_KindDate", "1060000 212000 200000 20"},
      {"BadgesInventory", "vumo_idx_BadgesInventory_KindCount", "1060000 212000 200000 50000"},
      {"BadgesInventory", "vumo_idx_BadgesInventory_KindReason", "1060000 212000 200000 50000"},
      {"BadgesInventory", "vumo_idx_BadgesInventory_LiveDate", "1030000 100"},
      {"BadgesInventory", "vumo_idx_BadgesInventory_LiveCount", "1030000 100000"},
      {"BadgesInventory", "vumo_idx_BadgesInventory_LiveComment", "1030000 100000"},
      {"BadgesInventory", "vumo_idx_BadgesInventory_LiveReason", "1030000 80000"},
      {"AUBadge", nullptr, "900000"},
      {"AUBadge", "AUBadge_BIID", "900000 1"},
      {"AUBadge", "vumo_idx_AUBadge_AUID", "900000 1"},
      {"AUBadge", "vumo_idx_AUBadge_BadgeYear", "900000 30000 1"},
      {"InspectionBadge", nullptr, "100000"},
      {"InspectionBadge", "vumo_idx_InspectionBadge_AUID", "100000 1"},
      {"InspectionBadge", "vumo_idx_InspectionBadge_BIID", "100000 1"},
      {"GlueBadge", nullptr, "100000"},
      {"GlueBadge", "vumo_idx_GlueBadge_Number", "100000 1000 1"},
      {"GlueBadge", "vumo_idx_GlueBadge_BIAID", "100000 2"},
      {"GlueBadge", "vumo_idx_GlueBadge_AUID", "100000 2"},
      {"GlueBadge", "vumo_idx_GlueBadge_ParticleBadgeID", "100000 10"},
      {"ParticleBadge", nullptr, "50000"},
      {"ParticleBadge", "vumo_idx_ParticleBadge_BIID", "50000 1"},
      {"ParticleBadge", "vumo_idx_ParticleBadge_Color", "50000 16667 1"},
      {"ParticleBadge", "vumo_idx_ParticleBadge_VehicleID", "50000 2"},
      {"GAPBadge", nullptr, "50000"},
      {"GAPBadge", "vumo_idx_GAPBadge_BIID", "50000 1"},
      {"GAPBadge", "vumo_idx_GAPBadge_GAPID", "50000 1"},
      {"GlueBadge", "vumo_idx_GlueBadge_PrefixIssue", "100000 1000 2"},
      {"InspectionBadge", "vumo_idx_InspectionBadge_Year", "100000 3000 1"},
      {"Persons", nullptr, "12"},
      {"Persons", "vumo_idx_Persons_Name", "12 1"},
      {"VehicleGroups", nullptr, "9"},
      {"VehicleGroups", "vumo_idx_VehicleGroups_Name", "9 1"},
  };
  return rows;
}

namespace {

std::string StatisticsRow(const std::string& table, const std::string& index, const std::string& stat) {
  return table + '\x1f' + index + '\x1f' + stat;
}

}  // namespace

bool LookupStatisticsLaidIn(TSQL& connection) {
  // A file without the table is told so without a failed statement.
  if (connection.Exec("SELECT name FROM sqlite_master WHERE name = 'sqlite_stat1'") != 1) return false;
  const int32_t rows = connection.Exec("SELECT tbl, idx, stat FROM sqlite_stat1");
  if (rows < 0) return false;
  std::multiset<std::string> held, wanted;
  for (int32_t row = 0; row < rows; ++row) {
    std::string table, index, stat;
    connection.GetValue(0, row, table);
    connection.GetValue(1, row, index);
    connection.GetValue(2, row, stat);
    held.insert(StatisticsRow(table, index, stat));
  }
  for (const TLookupStatistic& s : LookupStatistics())
    wanted.insert(StatisticsRow(s.Table, s.Index ? s.Index : "", s.Stat));
  return held == wanted;
}

bool LayInLookupStatistics(TSQL& connection) {
  if (!connection.BeginTransaction(true)) return false;
  // The table is made anew, a change of the schema: every other connection
  // reads the schema and these rows again at its next statement, as it
  // would not for changed rows alone. The analysis of the schema table
  // alone makes sqlite_stat1 and writes no row of its own.
  bool ok = connection.Exec("DROP TABLE IF EXISTS sqlite_stat1") >= 0 &&
            connection.Exec("ANALYZE sqlite_schema") >= 0;
  for (const TLookupStatistic& s : LookupStatistics())
    ok = ok && connection.ExecBound("INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES (?, ?, ?)",
                                    {s.Table, s.Index ? TSQLParam(s.Index) : TSQLParam(), s.Stat}) >= 0;
  // The engine reads the statistics again after an analysis.
  ok = ok && connection.Exec("ANALYZE sqlite_schema") >= 0;
  if (!ok) {
    connection.RollbackTransaction();
    return false;
  }
  return connection.CommitTransaction();
}
