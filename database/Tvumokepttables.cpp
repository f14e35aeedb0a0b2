#include "Tvumokepttables.h"

#include <functional>
#include <map>

namespace {

// A column a count is folded by, declared as the records' own so that every
// comparison of a list's filter reads it as it reads the records'.
struct TFoldColumn {
  const char* name;
  const char* declared;
};

// Of the rows of a table, only those whose ID a row of another table
// names (a vehicle with a VIN).
struct TNamedBy {
  const char* table;   // "VINs"
  const char* column;  // its column naming the row: "id_vehicle"
  const char* key;     // its own row key: "id"
};

std::string Joined(const std::vector<std::string>& parts, const std::string& by) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : by) + part;
  return text;
}

// The counts of the rows of table for each value of columns. Every write
// moves one row's count from the values it had to those it has; a value
// no row holds any more leaves the table. A value is told apart as stored
// (IS: a NULL is one value), as the grouping that fills it tells it apart.
class TFold {
 public:
  TFold(std::string name, std::string table, std::vector<TFoldColumn> columns,
        const TNamedBy* named = nullptr)
      : name_(std::move(name)), table_(std::move(table)), columns_(std::move(columns)), named_(named) {}

  TKeptTable Table() const {
    std::vector<std::string> declared, names;
    for (const TFoldColumn& c : columns_) {
      declared.push_back(std::string(c.name) + " " + c.declared);
      names.push_back(c.name);
    }
    const std::string list = Joined(names, ", ");
    TKeptTable kept;
    kept.create = "CREATE TABLE " + name_ + " (" + Joined(declared, ", ") +
                  ", Records integer NOT NULL, UNIQUE (" + list + "))";
    kept.fill = "INSERT INTO " + name_ + " (" + list + ", Records) SELECT " + list + ", count(*) FROM " +
                table_ + " AS R" + (named_ ? " WHERE " + Named("R.ID") : std::string()) + " GROUP BY " + list;
    std::vector<std::string> changed, old, now;
    for (const std::string& c : names) {
      changed.push_back("old." + c + " IS NOT new." + c);
      old.push_back("old." + c);
      now.push_back("new." + c);
    }
    if (named_) changed.push_back("old.ID IS NOT new.ID");
    const std::string ofColumns = list + (named_ ? ", ID" : "");
    kept.triggers = {
        {name_ + "_inserted", "CREATE TRIGGER " + name_ + "_inserted AFTER INSERT ON " + table_ +
                                  When(named_ ? Named("new.ID") : "") + " BEGIN " + Add(now) + " END"},
        {name_ + "_deleted", "CREATE TRIGGER " + name_ + "_deleted AFTER DELETE ON " + table_ +
                                 When(named_ ? Named("old.ID") : "") + " BEGIN " + Remove(old) + " END"},
        {name_ + "_changed", "CREATE TRIGGER " + name_ + "_changed AFTER UPDATE OF " + ofColumns + " ON " +
                                 table_ + When(Joined(changed, " OR ")) + " BEGIN " +
                                 Remove(old, named_ ? Named("old.ID") : "") +
                                 Add(now, named_ ? Named("new.ID") : "") + " END"}};
    if (named_) {
      // A row becomes counted with the first row naming it, and leaves
      // with the last.
      const std::string n = named_->table, column = named_->column, key = named_->key;
      const auto first = [&](const std::string& of) {
        return "NOT EXISTS (SELECT 1 FROM " + n + " WHERE " + column + " = " + of + "." + column + " AND " +
               key + " IS NOT " + of + "." + key + ")";
      };
      const auto none = [&](const std::string& of) {
        return "NOT EXISTS (SELECT 1 FROM " + n + " WHERE " + column + " = " + of + "." + column + ")";
      };
      const auto row = [&](const std::string& id) {
        return "EXISTS (SELECT 1 FROM " + table_ + " WHERE ID = " + id + ")";
      };
      kept.triggers.push_back(
          {name_ + "_named", "CREATE TRIGGER " + name_ + "_named AFTER INSERT ON " + n + When(first("new")) +
                                 " BEGIN " + Add(ValuesOf("new." + column), row("new." + column)) + " END"});
      kept.triggers.push_back(
          {name_ + "_unnamed", "CREATE TRIGGER " + name_ + "_unnamed AFTER DELETE ON " + n +
                                   When(none("old")) + " BEGIN " +
                                   Remove(ValuesOf("old." + column), row("old." + column)) + " END"});
      kept.triggers.push_back(
          {name_ + "_renamed",
           "CREATE TRIGGER " + name_ + "_renamed AFTER UPDATE OF " + column + " ON " + n + " WHEN old." +
               column + " IS NOT new." + column + " BEGIN " +
               Remove(ValuesOf("old." + column), row("old." + column) + " AND " + none("old")) +
               Add(ValuesOf("new." + column), row("new." + column) + " AND " + first("new")) + " END"});
    }
    return kept;
  }

 private:
  std::string Named(const std::string& id) const {
    return std::string("EXISTS (SELECT 1 FROM ") + named_->table + " WHERE " + named_->column + " = " + id +
           ")";
  }

  static std::string When(const std::string& condition) {
    return condition.empty() ? std::string() : " WHEN " + condition;
  }

  // The values of the columns of the row whose ID is id.
  std::vector<std::string> ValuesOf(const std::string& id) const {
    std::vector<std::string> values;
    for (const TFoldColumn& c : columns_)
      values.push_back("(SELECT R." + std::string(c.name) + " FROM " + table_ + " AS R WHERE R.ID = " + id +
                       ")");
    return values;
  }

  std::string Match(const std::vector<std::string>& values) const {
    std::vector<std::string> terms;
    for (size_t k = 0; k < columns_.size(); ++k)
      terms.push_back(std::string(columns_[k].name) + " IS " + values[k]);
    return Joined(terms, " AND ");
  }

  static std::string And(const std::string& condition, const std::string& more) {
    return condition.empty() ? more : condition + " AND " + more;
  }

  // One more row of values (where condition holds).
  std::string Add(const std::vector<std::string>& values, const std::string& condition = {}) const {
    std::vector<std::string> names;
    for (const TFoldColumn& c : columns_) names.push_back(c.name);
    return "INSERT INTO " + name_ + " (" + Joined(names, ", ") + ", Records) SELECT " + Joined(values, ", ") +
           ", 0 WHERE " +
           And(condition, "NOT EXISTS (SELECT 1 FROM " + name_ + " WHERE " + Match(values) + ")") +
           "; UPDATE " + name_ + " SET Records = Records + 1 WHERE " + And(condition, Match(values)) + ";";
  }

  // One row of values less (where condition holds).
  std::string Remove(const std::vector<std::string>& values, const std::string& condition = {}) const {
    return "UPDATE " + name_ + " SET Records = Records - 1 WHERE " + And(condition, Match(values)) +
           "; DELETE FROM " + name_ + " WHERE " + Match(values) + " AND Records <= 0;";
  }

  std::string name_, table_;
  std::vector<TFoldColumn> columns_;
  const TNamedBy* named_;
};

// A table a condition of a vehicle reads, and its column naming the vehicle.
struct TWatched {
  const char* table;
  const char* column;
};

// The IDs of the records of table whose column names a vehicle of which
// lacks holds (a condition on the vehicle's ID, as lacks writes it). A
// record is placed anew as it is written, and a vehicle's records as a row
// naming the vehicle in a table the condition reads (watched) is. With
// ordered, each record's ordered column too, and an index of the set in
// its order after a place without a value (Tvumokepttables.h).
TKeptTable KeptSet(const std::string& name, const std::string& table, const std::string& column,
                   const std::function<std::string(const std::string&)>& lacks,
                   const std::vector<TWatched>& watched, const std::string& ordered = {}) {
  const std::string held = ordered.empty() ? "ID" : "ID, " + ordered;
  const std::string copied = ordered.empty() ? "" : ", " + ordered;
  const auto placed = [&](const std::string& vehicle) {
    return "DELETE FROM " + name + " WHERE ID IN (SELECT ID FROM " + table + " WHERE " + column + " = " +
           vehicle + "); INSERT OR IGNORE INTO " + name + " (" + held + ") SELECT " + held + " FROM " +
           table + " WHERE " + column + " = " + vehicle + " AND (" + lacks(vehicle) + ");";
  };
  TKeptTable kept;
  kept.create = "CREATE TABLE " + name + " (ID integer PRIMARY KEY" + copied + ")";
  kept.fill = "INSERT INTO " + name + " (" + held + ") SELECT " + held + " FROM " + table + " AS R WHERE " +
              lacks("R." + column);
  if (!ordered.empty())
    kept.indexes = {
        {name + "_Order", "CREATE INDEX " + name + "_Order ON " + name + " (NULL, " + ordered + ")"}};
  const std::string changed = ordered.empty() ? "" : ", " + ordered;
  kept.triggers = {
      {name + "_inserted", "CREATE TRIGGER " + name + "_inserted AFTER INSERT ON " + table + " WHEN " +
                               lacks("new." + column) + " BEGIN INSERT OR IGNORE INTO " + name + " (" + held +
                               ") VALUES (new.ID" + (ordered.empty() ? "" : ", new." + ordered) + "); END"},
      {name + "_deleted", "CREATE TRIGGER " + name + "_deleted AFTER DELETE ON " + table +
                              " BEGIN DELETE FROM " + name + " WHERE ID = old.ID; END"},
      {name + "_changed",
       "CREATE TRIGGER " + name + "_changed AFTER UPDATE OF ID, " + column + changed + " ON " + table +
           " WHEN old.ID IS NOT new.ID OR old." + column + " IS NOT new." + column +
           (ordered.empty() ? "" : " OR old." + ordered + " IS NOT new." + ordered) + " BEGIN DELETE FROM " +
           name + " WHERE ID = old.ID; INSERT OR IGNORE INTO " + name + " (" + held + ") SELECT new.ID" +
           (ordered.empty() ? "" : ", new." + ordered) + " WHERE " + lacks("new." + column) + "; END"}};
  for (const TWatched& w : watched) {
    const std::string of = name + "_" + w.table, by = w.column;
    kept.triggers.push_back({of + "_inserted", "CREATE TRIGGER " + of + "_inserted AFTER INSERT ON " +
                                                   w.table + " BEGIN " + placed("new." + by) + " END"});
    kept.triggers.push_back({of + "_deleted", "CREATE TRIGGER " + of + "_deleted AFTER DELETE ON " + w.table +
                                                  " BEGIN " + placed("old." + by) + " END"});
    kept.triggers.push_back({of + "_changed", "CREATE TRIGGER " + of + "_changed AFTER UPDATE OF " + by +
                                                  " ON " + w.table + " WHEN old." + by + " IS NOT new." + by +
                                                  " BEGIN " + placed("old." + by) + " " +
                                                  placed("new." + by) + " END"});
  }
  return kept;
}

std::string NoRow(const std::string& table, const std::string& column, const std::string& vehicle) {
  return "NOT EXISTS (SELECT 1 FROM " + table + " WHERE " + column + " = " + vehicle + ")";
}

// The integer an expression equals when compared with a bound integer (the
// stored column's affinity applied to that integer, as a parameter has
// none); NULL when it equals none.
std::string EqualInteger(const std::string& expression) {
  const std::string integer = "(CAST(" + expression + " AS INTEGER) + 0)";
  return "CASE WHEN " + expression + " = " + integer + " THEN " + integer + " END";
}

// The sums of the counts of the counted movements of each kind (and value
// of column of detail, joined by its BIID), the stock figures' pairs of a
// movement and a badge row folded (Tvumokepttables.h). A row's pairs are
// taken away before it is written or deleted and added after it is
// written, found through the join the figures make, so that every stored
// form pairs as it does there.
TKeptTable KeptSum(const std::string& name, const char* detail = nullptr, const char* column = nullptr) {
  const std::string plain = "typeof(CI.Count) = 'integer' AND CI.Count BETWEEN -2147483648 AND 2147483647";
  const std::string keys = detail ? "Kind, Value" : "Kind";
  const std::string pairs = std::string(" FROM BadgesInventory CI") +
                            (detail ? std::string(" INNER JOIN ") + detail + " D ON D.BIID = CI.ID" : "") +
                            " WHERE CI.Deleted != 1";
  // The pairs where holds, summed by their values (with sign).
  const auto summed = [&](const std::string& where, const char* sign) {
    return "SELECT " + EqualInteger("CI.BadgeTypeID") + " AS Kind" +
           (detail ? ", " + EqualInteger(std::string("D.") + column) + " AS Value" : std::string()) + ", " +
           sign + "SUM(CASE WHEN " + plain + " THEN CI.Count ELSE 0 END), " + sign +
           "SUM(CASE WHEN CI.Count IS NULL OR (" + plain + ") THEN 0 ELSE 1 END), " + sign + "COUNT(*)" +
           pairs + (where.empty() ? "" : " AND " + where) + " GROUP BY " + keys + " HAVING Kind IS NOT NULL" +
           (detail ? " AND Value IS NOT NULL" : "");
  };
  const std::string into = "INSERT INTO " + name + " (" + keys + ", Stock, Odd, Records) ";
  // The pairs where holds added to the sums, or taken away (a sum of no
  // pair leaves).
  const auto moved = [&](const std::string& where, bool away) {
    return into + summed(where, away ? "-" : "") + " ON CONFLICT (" + keys +
           ") DO UPDATE SET Stock = Stock + excluded.Stock, Odd = Odd + excluded.Odd, Records = Records + "
           "excluded.Records;" +
           (away ? " DELETE FROM " + name + " WHERE Records <= 0;" : "");
  };
  const auto added = [&](const std::string& where) { return moved(where, false); };
  const auto taken = [&](const std::string& where) { return moved(where, true); };
  TKeptTable kept;
  kept.create =
      "CREATE TABLE " + name + " (Kind integer NOT NULL, " + (detail ? "Value integer NOT NULL, " : "") +
      "Stock integer NOT NULL, Odd integer NOT NULL, Records integer NOT NULL, UNIQUE (" + keys + "))";
  kept.fill = into + summed("", "");
  const auto watch = [&](const std::string& of, const std::string& table, const std::string& alias,
                         const std::string& columns) {
    const std::string old = alias + ".rowid = old.rowid", now = alias + ".rowid = new.rowid";
    kept.triggers.push_back({of + "_inserted", "CREATE TRIGGER " + of + "_inserted AFTER INSERT ON " + table +
                                                   " BEGIN " + added(now) + " END"});
    kept.triggers.push_back({of + "_deleted", "CREATE TRIGGER " + of + "_deleted BEFORE DELETE ON " + table +
                                                  " BEGIN " + taken(old) + " END"});
    kept.triggers.push_back({of + "_leaving", "CREATE TRIGGER " + of + "_leaving BEFORE UPDATE OF " +
                                                  columns + " ON " + table + " BEGIN " + taken(old) +
                                                  " END"});
    kept.triggers.push_back({of + "_changed", "CREATE TRIGGER " + of + "_changed AFTER UPDATE OF " + columns +
                                                  " ON " + table + " BEGIN " + added(now) + " END"});
  };
  watch(name, "BadgesInventory", "CI", "ID, BadgeTypeID, Count, Deleted");
  if (detail) watch(name + "_badge", detail, "D", std::string("BIID, ") + column);
  return kept;
}

}  // namespace

const TKeptTable* KeptTable(const std::string& name) {
  static const TNamedBy withVIN{"VINs", "id_vehicle", "id"};
  static const std::map<std::string, TKeptTable> tables = {
      {kAUCounts,
       TFold(kAUCounts, "AUs", {{"AUDate", "date"}, {"Deleted", "integer"}, {"IncompleteMask", "integer"}})
           .Table()},
      {kAUStatusCounts,
       TFold(kAUStatusCounts, "AUs", {{"Deleted", "integer"}, {"IncompleteMask", "integer"}}).Table()},
      {kAUInspectorCounts,
       TFold(kAUInspectorCounts, "AUs",
             {{"InspectorID", "integer"}, {"Deleted", "integer"}, {"IncompleteMask", "integer"}})
           .Table()},
      {kGAPCounts, TFold(kGAPCounts, "GAP", {{"GAPDate", "date"}, {"Deleted", "integer"}}).Table()},
      {kGAPStatusCounts, TFold(kGAPStatusCounts, "GAP", {{"Deleted", "integer"}}).Table()},
      {kVehicleCounts, TFold(kVehicleCounts, "Vehicle", {{"VehicleGroupID", "integer"}}, &withVIN).Table()},
      {kAUsWithoutVIN, KeptSet(kAUsWithoutVIN, "AUs", "VehicleID",
                               [](const std::string& v) { return NoRow("VINs", "id_vehicle", v); },
                               {{"VINs", "id_vehicle"}})},
      {kAUsWithoutVehicle,
       KeptSet(kAUsWithoutVehicle, "AUs", "VehicleID",
               [](const std::string& v) { return NoRow("Vehicle", "ID", v); }, {{"Vehicle", "ID"}})},
      {kGAPWithoutVehicle, KeptSet(
                               kGAPWithoutVehicle, "GAP", "VehicleID",
                               [](const std::string& v) {
                                 return NoRow("Vehicle", "ID", v) + " OR " + NoRow("VINs", "id_vehicle", v);
                               },
                               {{"Vehicle", "ID"}, {"VINs", "id_vehicle"}}, "GAPDate")},
      {kGAPWithoutExtension,
       KeptSet(kGAPWithoutExtension, "GAP", "VehicleID",
               [](const std::string& v) { return NoRow("VehicleExtInfo", "VehicleID", v); },
               {{"VehicleExtInfo", "VehicleID"}})},
      {kStockSums, KeptSum(kStockSums)},
      {kAUBadgeStockSums, KeptSum(kAUBadgeStockSums, "AUBadge", "BadgeYear")},
      {kParticleStockSums, KeptSum(kParticleStockSums, "ParticleBadge", "Color")},
  };
  const auto found = tables.find(name);
  return found == tables.end() ? nullptr : &found->second;
}
