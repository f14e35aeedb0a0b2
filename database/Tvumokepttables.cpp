#include "Tvumokepttables.h"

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

// The AUs whose vehicle no VINs row names. An AU joins the table when it is
// stored or moved to such a vehicle and when its vehicle's last VIN goes,
// and leaves it when it goes, is moved, or its vehicle gets its first VIN.
TKeptTable AUsWithoutVIN() {
  const std::string s = kAUsWithoutVIN;
  const auto noVIN = [](const std::string& vehicle) {
    return "NOT EXISTS (SELECT 1 FROM VINs WHERE id_vehicle = " + vehicle + ")";
  };
  const std::string firstOfNew =
      "NOT EXISTS (SELECT 1 FROM VINs WHERE id_vehicle = new.id_vehicle AND id IS NOT new.id)";
  const auto joined = [&s](const std::string& vehicle) {
    return "INSERT OR IGNORE INTO " + s + " (ID) SELECT ID FROM AUs WHERE VehicleID = " + vehicle;
  };
  const auto left = [&s](const std::string& vehicle) {
    return "DELETE FROM " + s + " WHERE ID IN (SELECT ID FROM AUs WHERE VehicleID = " + vehicle + ")";
  };
  TKeptTable kept;
  kept.create = "CREATE TABLE " + s + " (ID integer PRIMARY KEY)";
  kept.fill = "INSERT INTO " + s + " (ID) SELECT ID FROM AUs AS R WHERE " + noVIN("R.VehicleID");
  kept.triggers = {
      {s + "_inserted", "CREATE TRIGGER " + s + "_inserted AFTER INSERT ON AUs WHEN " +
                            noVIN("new.VehicleID") + " BEGIN INSERT OR IGNORE INTO " + s +
                            " (ID) VALUES (new.ID); END"},
      {s + "_deleted", "CREATE TRIGGER " + s + "_deleted AFTER DELETE ON AUs BEGIN DELETE FROM " + s +
                           " WHERE ID = old.ID; END"},
      {s + "_changed",
       "CREATE TRIGGER " + s +
           "_changed AFTER UPDATE OF ID, VehicleID ON AUs WHEN old.ID IS NOT new.ID OR old.VehicleID "
           "IS NOT new.VehicleID BEGIN DELETE FROM " +
           s + " WHERE ID = old.ID; INSERT OR IGNORE INTO " + s + " (ID) SELECT new.ID WHERE " +
           noVIN("new.VehicleID") + "; END"},
      {s + "_named", "CREATE TRIGGER " + s + "_named AFTER INSERT ON VINs WHEN " + firstOfNew + " BEGIN " +
                         left("new.id_vehicle") + "; END"},
      {s + "_unnamed", "CREATE TRIGGER " + s + "_unnamed AFTER DELETE ON VINs WHEN " +
                           noVIN("old.id_vehicle") + " BEGIN " + joined("old.id_vehicle") + "; END"},
      {s + "_renamed",
       "CREATE TRIGGER " + s +
           "_renamed AFTER UPDATE OF id_vehicle ON VINs WHEN old.id_vehicle IS NOT new.id_vehicle "
           "BEGIN " +
           joined("old.id_vehicle") + " AND " + noVIN("old.id_vehicle") + "; " + left("new.id_vehicle") +
           " AND " + firstOfNew + "; END"}};
  return kept;
}

}  // namespace

const TKeptTable* KeptTable(const std::string& name) {
  static const TNamedBy withVIN{"VINs", "id_vehicle", "id"};
  static const std::map<std::string, TKeptTable> tables = {
      {kAUCounts,
       TFold(kAUCounts, "AUs", {{"AUDate", "date"}, {"Deleted", "integer"}, {"IncompleteMask", "integer"}})
           .Table()},
      {kGAPCounts, TFold(kGAPCounts, "GAP", {{"GAPDate", "date"}, {"Deleted", "integer"}}).Table()},
      {kVehicleCounts, TFold(kVehicleCounts, "Vehicle", {{"VehicleGroupID", "integer"}}, &withVIN).Table()},
      {kAUsWithoutVIN, AUsWithoutVIN()},
  };
  const auto found = tables.find(name);
  return found == tables.end() ? nullptr : &found->second;
}
