// The paged lists: the AU list, the GAP/GSP list and the vehicle picker.
#include "Lists.h"

#include "Aubits.h"
#include "Codetexts.h"
#include "Strings.h"
#include "Tdbobject.h"
#include "Tvumoindexes.h"
#include "Tvumokepttables.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

// The years firstYear to lastYear as a range of the stored date column, so
// that its index serves; nothing for every year.
TListCondition YearRange(const std::string& column, int32_t firstYear, int32_t lastYear) {
  if (firstYear <= 0) return {};
  return {.sql = DBDateCondition(column),
          .values = DBDateParams(DBYearsRange(firstYear, std::max(lastYear, firstYear))),
          .indexed = true};
}

// The words list shows for the stored values of code and searches as them.
std::vector<TCodeWord> WordsOf(TCodeSearch list, TCode code) {
  std::vector<TCodeWord> words;
  for (const TCodeText& row : CodeTexts())
    if (row.of == code && (row.searchedIn & list)) words.push_back({row.text, row.code});
  return words;
}

// The status a stored Deleted code shows by itself.
TRowStatus StatusOf(const std::string& deleted) {
  if (deleted == "1") return TRowStatus::Deleted;
  if (deleted == "2") return TRowStatus::Incomplete;
  if (deleted == "3") return TRowStatus::Version4;
  if (deleted == "4") return TRowStatus::Survey;
  return TRowStatus::Plain;
}

// Reads query's page through list into rows, each row's values through
// columns into a Row (a TRow, or one that reads more for it).
template <class TRow, class Row>
bool ReadPage(TPagedList& list, const TDBToolkit& db, const TPagedListQuery& query,
              const std::vector<TRowColumn<Row>>& columns, std::vector<TRow>& rows,
              const std::function<void(Row&)>& finish = {}) {
  rows.clear();
  const bool read = list.Load(db, query, [&](const std::vector<std::string>& values) {
    Row row;
    row.id = ListNumber(values.front());
    ReadRowValues(row, columns, values);
    if (finish) finish(row);
    rows.push_back(std::move(row));
  });
  if (!read) rows.clear();
  return read;
}

// The shown VIN of each row's vehicle: its first VIN, with " +n" for n more
// where withMore; one query for all rows. False when it failed (rows
// cleared then).
template <class Row>
bool JoinShownVINs(const TDBToolkit& db, std::vector<Row>& rows, int32_t Row::*vehicle, bool withMore) {
  std::vector<int32_t> vehicles;
  for (const Row& row : rows)
    if (row.*vehicle > 0) vehicles.push_back(row.*vehicle);
  if (vehicles.empty()) return true;
  TSQLParams ids;
  const std::string marks = ListMarks(vehicles, ids);
  struct TShown {
    std::string first;
    int32_t count = 0;
  };
  std::map<int32_t, TShown> shown;
  const int32_t read = db.SelectEach(
      "SELECT id_vehicle, vin FROM VINs WHERE id_vehicle IN (" + marks + ") ORDER BY id_vehicle, id", ids,
      [&shown](const TDBRow& row) {
        TShown& vehicle = shown[ListNumber(row.Values()[0])];
        if (vehicle.count++ == 0) vehicle.first = row.Values()[1];
      });
  if (read < 0) {
    rows.clear();
    return false;
  }
  for (Row& row : rows) {
    const auto it = shown.find(row.*vehicle);
    if (it == shown.end()) continue;
    row.vin = it->second.first;
    if (withMore && it->second.count > 1) row.vin += " +" + std::to_string(it->second.count - 1);
  }
  return true;
}

// The inspector's name as the lists show, sort and search it: of the persons
// alone (no alias) as their index holds it.
const char* const kInspectorName = "(P.Surname || ' ' || P.Lastname)";

std::string VehiclesMatching(const std::string& column) { return SearchTableMatches("Vehicle", column); }
const std::string kVINsMatching = SearchTableMatches("VINs", "vin");

// The distinct values of an indexed column (or expression) of table, in the
// index's order, each found by one seek; NULL left out.
std::string IndexValues(const std::string& table, const std::string& expression) {
  return "with recursive d(v) as (select (select min(" + expression + ") from " + table +
         ") union all select (select min(" + expression + ") from " + table + " where " + expression +
         " > d.v) from d where d.v is not null) select v from d where v is not null";
}

// The listed table's ID, searched by its decimal text: the IDs the pattern
// matches, made from it (TListColumn::keysOfIdText), or where they are too
// many the table's narrowest index read.
TListColumn IdColumn(const std::string& table, const std::string& alias) {
  return {.expression = alias + ".ID",
          .searchedApart = alias + ".ID in (select ID from " + table + " where ID like ?)",
          .keyed = alias + ".ID",
          .keysOfIdText = true};
}

// A column of the listed table of few values, each of many records:
// searched, its values matched in its index, then their records through it.
TListColumn ValuesColumn(const std::string& table, const std::string& alias, const std::string& column,
                         const std::string& index) {
  const std::string matching = "select d.v from (" + IndexValues(table, column) + ") AS d where d.v like ?";
  return {.expression = alias + "." + column,
          .searchedApart = alias + "." + column + " in (" + matching + ")",
          .searchedIndex = index,
          .searchedAny = matching + " limit 1"};
}

// expression with the columns of alias named by to instead ("" for none).
std::string Realiased(std::string expression, const std::string& alias, const std::string& to) {
  const std::string from = alias + ".", by = to.empty() ? std::string() : to + ".";
  for (size_t at = expression.find(from); at != std::string::npos; at = expression.find(from, at + by.size()))
    expression.replace(at, from.size(), by);
  return expression;
}

using TConditions = std::vector<std::string>;

// Of the records of table (as U), those whose column names no row of target
// by its key, each condition found in the index of column: none named, one
// outside the keys, or one in a gap between them, which are looked for only
// where the keys have gaps. keyIsID: the key is target's row ID, whose rows
// are counted from the pages of an index; others are counted apart.
TConditions NamesNone(const std::string& table, const std::string& column, const std::string& target,
                      const std::string& key, bool keyIsID) {
  const std::string named = "U." + column;
  const std::string counted = keyIsID ? "count(*)" : "count(distinct " + key + ")";
  return {named + " is null", named + " < (select min(" + key + ") from " + target + ")",
          named + " > coalesce((select max(" + key + ") from " + target + "), -9223372036854775808)",
          named + " in (select N." + column + " from (select 1 where (select " + counted + " from " + target +
              " AS U) < (select max(" + key + ") from " + target + ") - (select min(" + key + ") from " +
              target + ") + 1) cross join (select U." + key + " + 1 AS f, (select min(W." + key + ") from " +
              target + " AS W where W." + key + " > U." + key + ") - 1 AS t from " + target +
              " AS U where not exists (select 1 from " + target + " AS X where X." + key + " = U." + key +
              " + 1) and U." + key + " < (select max(" + key + ") from " + target + ")) AS H cross join " +
              table + " AS N on N." + column + " between H.f and H.t)"};
}

TConditions operator+(TConditions conditions, const TConditions& more) {
  conditions.insert(conditions.end(), more.begin(), more.end());
  return conditions;
}

// The records of table (alias) of which any of conditions (on U) holds, each
// condition read apart, so that each is read through its own index; or
// that a kept set (Tvumokepttables.h) holds, its IDs as it holds them.
std::string AnyOf(const std::string& table, const std::string& alias, const TConditions& conditions,
                  const char* kept = nullptr) {
  std::string any = kept ? std::string("select ID from ") + kept : std::string();
  for (const std::string& condition : conditions)
    any += (any.empty() ? "" : " union all ") + std::string("select U.ID from ") + table + " AS U where " +
           condition;
  return alias + ".ID in (" + any + ")";
}

// walk, its unkeyed records those of the kept set or of more while the set
// is in place; where the set holds the records' column order
// (Tvumokepttables.h), read in its order, those of more it does not hold
// beside it.
TListWalk KeptApart(TListWalk walk, const std::string& table, const std::string& alias, const char* kept,
                    const TConditions& more = {}, const std::string& order = {}) {
  walk.kept = {kept, AnyOf(table, alias, more, kept), order};
  if (!order.empty() && !more.empty())
    walk.kept.beside =
        AnyOf(table, alias, more) + " and " + alias + ".ID not in (select ID from " + kept + ")";
  return walk;
}

// A column of few values, each of many records, is read value by value.
TListWalk ValueByValue(TListWalk walk, std::string values, std::string valueIs, std::string member) {
  walk.byValue = {std::move(values), std::move(valueIs), std::move(member)};
  return walk;
}

// A sort by a column of a table joined by key (walked alias, its key
// column, the listed table's column naming it), read value by value; the
// records that name no row or one without a value are found in the index of
// the naming column. ByKey: the walked table is small, and the records of a
// value of one key are read through that index; the records naming none of
// its rows are found among the few keys that index holds. ByValue: the
// walked table has a row for some of the keys (a vehicle's extension), each
// record's looked up.
enum class TKeyWalk { ByValue, ByKey };

TListWalk KeyWalk(const std::string& walkedTable, const std::string& walked, const std::string& key,
                  const std::string& value, const std::string& table, const std::string& alias,
                  const std::string& naming, TKeyWalk kind, const char* without = nullptr) {
  const std::string alone = Realiased(value, walked, "KJ"), bare = Realiased(value, walked, "");
  const TConditions unkeyed =
      kind == TKeyWalk::ByKey
          ? TConditions{"U." + naming + " is null",
                        "U." + naming + " in (select d.v from (" + IndexValues(table, naming) +
                            ") AS d where not exists (select 1 from " + walkedTable + " AS KJ where KJ." +
                            key + " = d.v and " + alone + " is not null))"}
          : TConditions{"not exists (select 1 from " + walkedTable + " AS KJ where KJ." + key + " = U." +
                            naming + ")",
                        "U." + naming + " in (select " + key + " from " + walkedTable + " where " + bare +
                            " is null)"};
  TListWalk walk = ValueByValue({walkedTable + " AS " + walked + " cross join " + table + " AS " + alias +
                                     " on " + alias + "." + naming + " = " + walked + "." + key,
                                 {walked},
                                 value + " is not null",
                                 AnyOf(table, alias, unkeyed)},
                                IndexValues(walkedTable, bare), value + " = ?",
                                "exists (select 1 from " + walkedTable + " AS KJ where KJ." + key + " = " +
                                    alias + "." + naming + " and " + alone + " = ?)");
  if (kind == TKeyWalk::ByKey) {
    walk.byValue.keys = "select KJ." + key + " from " + walkedTable + " AS KJ where " + alone + " = ?";
    walk.byValue.byKey = alias + "." + naming + " = ?";
    walk.walkedKey = walked + "." + key;
  }
  // The records without a row to walk kept apart: the first condition.
  if (without) walk = KeptApart(walk, table, alias, without, {unkeyed.back()});
  return walk;
}

// The inspector's name, walked from the persons' index of it. Searched, the
// persons of the name first, then their records through the index of a
// record's inspector, however many: each a large share of the records,
// counted from counted (the kept counts of each inspector's) where given.
// Without the persons' keys, the records by their IDs, as the planner takes
// a list of inspectors for the whole table.
TListColumn InspectorColumn(const std::string& table, const std::string& alias,
                            const char* counted = nullptr) {
  return {.expression = kInspectorName,
          .joins = {"P"},
          .searchedApart = alias + ".ID in (select SA.ID from Persons AS SP cross join " + table +
                           " AS SA on SA.InspectorID = SP.ID where " + Realiased(kInspectorName, "P", "SP") +
                           " like ?)",
          .walk = KeyWalk("Persons", "P", "ID", kInspectorName, table, alias, "InspectorID", TKeyWalk::ByKey),
          .keyed = alias + ".InspectorID",
          .keys = "select ID from Persons where " + Realiased(kInspectorName, "P", "") + " like ?",
          .keysLarge = true,
          .keysCounted = counted ? counted : ""};
}

// Of a GAP/GSP inspection (U), that its vehicle has no VIN: looked up for
// each, as they are few beside the VINs.
const char* const kWithoutVIN = "not exists (select 1 from VINs where id_vehicle = U.VehicleID)";

// How a list reaches the vehicles its records name, declared once a list;
// every vehicle's column of the list is derived from it. The listed table
// (alias) and its column naming a vehicle; only a vehicle with a VIN shown
// (one without shows no plate and no keys); the kept sets of the records
// naming no shown vehicle, of those without a VIN and of those without an
// extension (Tvumokepttables.h); the alias the extension is joined as. The
// picker lists the vehicles themselves.
struct TVehiclesOf {
  std::string table, alias, naming;
  bool withVIN = false;
  const char* withoutVehicle = nullptr;
  const char* withoutVIN = nullptr;
  const char* withoutExtension = nullptr;
  std::string extension = {};
  // The listed table's tie the set of the records without a vehicle holds
  // in its order; "" for none.
  std::string keptOrder = {};

  std::string Named() const { return alias + "." + naming; }
  bool Own() const { return table == "Vehicle"; }
  // Of a record (U), that it names no shown vehicle.
  TConditions Unnamed() const {
    TConditions unnamed = NamesNone(table, naming, "Vehicle", "ID", true);
    if (withVIN) unnamed.push_back(kWithoutVIN);
    return unnamed;
  }
};

// A sort by a vehicle's column: the vehicles walked in that column's index
// order, each one's records through the index of a vehicle's records. The
// records without a value are found in the index of their vehicles, never
// in the table's rows.
TListWalk VehicleWalk(const TVehiclesOf& of, const std::string& column) {
  // A plate is never empty (the table refuses NULL), so no vehicle of the
  // list lacks one: its index holds no NULL to look for.
  TConditions valueless;
  if (column != "LicensePlate")
    valueless.push_back("U." + of.naming + " in (select ID from Vehicle where " + column + " is null)");
  TListWalk walk =
      KeptApart({"Vehicle AS V cross join " + of.table + " AS " + of.alias + " on " + of.Named() + " = V.ID",
                 {"V"},
                 "V." + column + " is not null" +
                     (of.withVIN ? std::string(" and exists (select 1 from VINs where id_vehicle = V.ID)")
                                 : std::string()),
                 AnyOf(of.table, of.alias, of.Unnamed() + valueless)},
                of.table, of.alias, of.withoutVehicle, valueless, of.keptOrder);
  // Of the vehicle's columns sorted, all but its group's ID are texts.
  walk.texts = column != "VehicleGroupID";
  return walk;
}

// Of a vehicle's VINs the one its records sort by: the smallest (the first
// row of the VINs' index by vehicle), the earlier row of two equal ones.
const char* const kSortingVIN =
    "not exists (select 1 from VINs AS KW where KW.id_vehicle = VIN.id_vehicle and (KW.vin < VIN.vin or "
    "(KW.vin = VIN.vin and KW.id < VIN.id)))";

// A sort by the VIN walks the VINs (from, joining the listed table) in their
// index order, each record at its vehicle's sorting VIN; searched by the VIN
// too, at the smallest VIN the search matched unless another column matched.
TListWalk VINWalk(std::string from, std::vector<std::string> joined, std::string unkeyed) {
  TListWalk walk{std::move(from), std::move(joined), kSortingVIN, std::move(unkeyed)};
  walk.texts = true;
  walk.own = {
      "VIN.vin like ?",
      "not exists (select 1 from VINs AS KW where KW.id_vehicle = VIN.id_vehicle and KW.vin like ? and "
      "(KW.vin < VIN.vin or (KW.vin = VIN.vin and KW.id < VIN.id)))"};
  return walk;
}

// The vehicles of the list whose column (their VINs' "vin") the pattern
// matches, or with matched those the search table found first, each
// re-checked by LIKE.
std::string MatchingVehicles(const TVehiclesOf& of, const std::string& column, bool matched) {
  const std::string v = of.withVIN ? "SV." : "";
  return "select ID from Vehicle" + std::string(of.withVIN ? " AS SV" : "") + " where " +
         (matched ? v + "ID in (" + VehiclesMatching(column) + ") and " : std::string()) + v + column +
         " like ?" + (of.withVIN ? " and exists (select 1 from VINs where id_vehicle = SV.ID)" : "");
}

std::string MatchingVINs(const TVehiclesOf& of, bool matched) {
  return "select id_vehicle from VINs where " +
         (matched ? std::string("id in (") + kVINsMatching + ") and " : std::string()) + "vin like ?" +
         (of.withVIN ? " and exists (select 1 from Vehicle where ID = VINs.id_vehicle)" : "");
}

// column searched through its vehicles: those matching are read once,
// before the count and the page, which then find their records through the
// index of the naming column, in the count too, instead of looking up the
// vehicle of every record; a VIN so searched need not multiply its record.
TListColumn ByVehicles(const TVehiclesOf& of, TListColumn column, const std::string& plain,
                       const std::string& matched) {
  column.searchedApart = of.Named() + " in (" + plain + ")";
  column.searchedMatched = of.Named() + " in (" + matched + ")";
  column.keyed = of.Named();
  column.keys = plain;
  column.keysMatched = matched;
  return column;
}

// A vehicle's own column (plate, KBA2, KBA3): sorted by walking its index,
// searched through the search table first.
TListColumn VehicleColumn(const TVehiclesOf& of, const std::string& column) {
  const std::string plain = MatchingVehicles(of, column, false), matched = MatchingVehicles(of, column, true);
  if (of.Own())
    return {.expression = "V." + column,
            .searchedMatched = "(V.ID in (" + VehiclesMatching(column) + ") and V." + column + " like ?)",
            .keyed = "V.ID",
            .keys = plain,
            .keysMatched = matched};
  return ByVehicles(of, {"V." + column, {"V"}, {}, VehicleWalk(of, column)}, plain, matched);
}

// The VIN shown as expression: sorted by walking the VINs' index, each
// record at its vehicle's sorting VIN; the records without a VIN kept apart.
TListColumn VINColumn(const TVehiclesOf& of, const std::string& expression) {
  TListWalk walk;
  if (of.Own())
    walk = VINWalk("VINs AS VIN cross join Vehicle AS V on V.ID = VIN.id_vehicle", {"VIN"}, "");
  else if (of.withVIN)
    walk = KeptApart(VINWalk("VINs AS VIN cross join Vehicle AS V on V.ID = VIN.id_vehicle cross join " +
                                 of.table + " AS " + of.alias + " on " + of.Named() + " = V.ID",
                             {"VIN", "V"}, AnyOf(of.table, of.alias, of.Unnamed())),
                     of.table, of.alias, of.withoutVIN, {},
                     of.withoutVIN == of.withoutVehicle ? of.keptOrder : std::string());
  else
    walk = KeptApart(
        VINWalk("VINs AS VIN cross join " + of.table + " AS " + of.alias + " on " + of.Named() +
                    " = VIN.id_vehicle",
                {"VIN"},
                AnyOf(of.table, of.alias, NamesNone(of.table, of.naming, "VINs", "id_vehicle", false))),
        of.table, of.alias, of.withoutVIN);
  return ByVehicles(of, {expression, {"VIN"}, {}, std::move(walk)}, MatchingVINs(of, false),
                    MatchingVINs(of, true));
}

// A column of the vehicle's extension: walked value by value, each
// extension's records looked up; searched, the matching extensions first.
TListColumn ExtensionColumn(const TVehiclesOf& of, const std::string& column) {
  const std::string shown = of.extension + "." + column;
  const std::string matching = "select VehicleID from VehicleExtInfo where " + column + " like ?";
  return {.expression = shown,
          .joins = {of.extension},
          .searchedApart = of.Named() + " in (" + matching + ")",
          .walk = KeyWalk("VehicleExtInfo", of.extension, "VehicleID", shown, of.table, of.alias, of.naming,
                          TKeyWalk::ByValue, of.withoutExtension),
          .keyed = of.Named(),
          .keys = matching};
}

// The vehicle's group by its name. The picker's groups are few rows, the
// vehicles of each read through the index of a vehicle's group. A list's
// records are read group by group through their vehicles; those without a
// group of a name (none named, or one of the few group IDs the vehicles name
// that is not there or has none, each read apart so that the few IDs are
// sought in the index) are kept apart.
TListColumn GroupColumn(const TVehiclesOf& of) {
  if (of.Own())
    return {.expression = "VG.Name",
            .joins = {"VG"},
            .searchedApart = "V.VehicleGroupID in (select ID from VehicleGroups where Name like ?)",
            .walk = KeyWalk("VehicleGroups", "VG", "ID", "VG.Name", "Vehicle", "V", "VehicleGroupID",
                            TKeyWalk::ByKey),
            .keyed = "V.VehicleGroupID",
            .keys = "select ID from VehicleGroups where Name like ?"};
  const std::string named = "U." + of.naming;
  const TConditions groupless = {
      named + " in (select ID from Vehicle where VehicleGroupID is null)",
      named + " in (select ID from Vehicle where VehicleGroupID in (select d.v from (" +
          IndexValues("Vehicle", "VehicleGroupID") +
          ") AS d where not exists (select 1 from VehicleGroups AS KG where KG.ID = d.v and KG.Name is not "
          "null)))"};
  // No group of the name, no record of it: told by the few groups.
  return {
      .expression = "VG.Name",
      .joins = {"VG"},
      .searchedApart = of.Named() +
                       " in (select V.ID from Vehicle AS V join VehicleGroups AS VG on V.VehicleGroupID = "
                       "VG.ID where VG.Name like ?)",
      .walk =
          KeptApart(ValueByValue({"VehicleGroups AS VG cross join Vehicle AS V on V.VehicleGroupID = VG.ID "
                                  "cross join " +
                                      of.table + " AS " + of.alias + " on " + of.Named() + " = V.ID",
                                  {"VG", "V"},
                                  "VG.Name is not null",
                                  AnyOf(of.table, of.alias, of.Unnamed() + groupless)},
                                 IndexValues("VehicleGroups", "Name"), "VG.Name = ?",
                                 "exists (select 1 from Vehicle AS KV join VehicleGroups AS KG on KG.ID = "
                                 "KV.VehicleGroupID where KV.ID = " +
                                     of.Named() + " and KG.Name = ?)"),
                    of.table, of.alias, of.withoutVehicle, groupless),
      .searchedAny = "select 1 from VehicleGroups where Name like ? limit 1"};
}

// The ID of the vehicle's group: a group has many vehicles, whose records
// are read group by group.
TListColumn GroupIdColumn(const TVehiclesOf& of) {
  return {
      "V.VehicleGroupID",
      {"V"},
      of.Named() + " in (select ID from Vehicle where VehicleGroupID like ?)",
      ValueByValue(
          VehicleWalk(of, "VehicleGroupID"), IndexValues("Vehicle", "VehicleGroupID"), "V.VehicleGroupID = ?",
          "exists (select 1 from Vehicle AS KV where KV.ID = " + of.Named() + " and KV.VehicleGroupID = ?)")};
}

}  // namespace

// --- the AU list -------------------------------------------------------------------

namespace {

// An AU's row as read, with the codes its status comes from.
struct TAURead : TAURow {
  std::string deleted, survey;
  int32_t mask = 0;
};

const std::vector<TRowColumn<TAURead>>& AUColumns() {
  static const std::vector<TRowColumn<TAURead>> columns = {
      {{"strftime('%d.%m.%Y', A.AUDate)"}, &TAURead::date},
      {{"A.Guideline"}, &TAURead::guideline},
      {{"A.PlateAssigned"}, &TAURead::plateAssigned},
      {{"A.Deleted"}, &TAURead::deleted},
      {{"A.IncompleteMask"}, &TAURead::mask},
      {{"A.IncompleteSurvey"}, &TAURead::survey},
      {{"replace(strftime('%m/%Y', A.PlateUntil), '12/1899', '')"}, &TAURead::plateUntil},
      {{kInspectorName, {"P"}}, &TAURead::inspector},
      {{"V.LicensePlate", {"V"}}, &TAURead::licensePlate},
      {{"VG.Name", {"VG"}}, &TAURead::group},
      {{"V.VehicleGroupID", {"V"}}, &TAURead::groupId},
      {{"V.ID", {"V"}}, &TAURead::vehicleId},
      {{"V.KBA2", {"V"}}, &TAURead::kba2},
      {{"V.KBA3", {"V"}}, &TAURead::kba3},
  };
  return columns;
}

// The grid's columns, in the byte order of their captions.
const TAUList::TColumns& AUGridColumns() {
  static const TVehiclesOf of{"AUs", "A", "VehicleID", false, kAUsWithoutVehicle, kAUsWithoutVIN};
  const auto ofValues = [](const std::string& column) {
    return ValuesColumn("AUs", "A", column, "vumo_idx_AUs_" + column);
  };
  static const TAUList::TColumns columns = {
      {" ID", 50, &TAURow::id, IdColumn("AUs", "A")},
      {"Datum der AU", 85, &TAURow::date, ofValues("AUDate")},
      {"Fahrzeuggruppe", 140, &TAURow::group, GroupColumn(of)},
      {"FahrzeuggruppenID", -1, &TAURow::groupId, GroupIdColumn(of)},
      {"KFZ Ident-Nr", 140, &TAURow::vin, VINColumn(of, "VIN.Vin"), TRecordRows::Several},
      {"Kennzeichen", 95, &TAURow::licensePlate, VehicleColumn(of, "LicensePlate")},
      {"Nächste AU", 80, &TAURow::plateUntil, ofValues("PlateUntil")},
      {"Plakette / Siegel", 100, &TAURow::plateAssigned, ofValues("PlateAssigned"), TRecordRows::One,
       WordsOf(csAUList, TCode::PlateAssigned)},
      {"Prüfername", 115, &TAURow::inspector, InspectorColumn("AUs", "A", kAUInspectorCounts)},
      {"Schlüssel-Nr. 2", 90, &TAURow::kba2, VehicleColumn(of, "KBA2")},
      {"Schlüssel-Nr. 3", 90, &TAURow::kba3, VehicleColumn(of, "KBA3")}};
  return columns;
}

// The list, sorted and searched by columns, as it stands without its
// filters.
TPagedListQuery AUQuery(const TAUList::TColumns& columns) {
  TPagedListQuery q;
  q.table = "AUs";
  q.alias = "A";
  q.id = "A.ID";
  q.selected = ListColumnsOf(AUColumns());
  q.columns = ListColumnsOf(columns);
  // The person and the vehicle by their keys add no rows; a vehicle's VINs
  // multiply its AU, which the grouping folds again.
  q.joins = {{"P", "left join Persons AS P on A.InspectorID = P.ID"},
             {"V", "left join Vehicle AS V on A.VehicleID = V.ID"},
             {"VIN", "left join VINs AS VIN on A.VehicleID = VIN.ID_vehicle", {}, true},
             {"VG", "left join VehicleGroups AS VG on V.VehicleGroupID = VG.ID", {"V"}}};
  q.ties = {"A.ID"};
  q.idsFirst = true;
  q.counted = {kAUStatusCounts, kAUCounts};
  return q;
}

// Of the codes the AUs are counted by beside the records.
TListCondition AUStatusCondition(const TAUListFilter& filter) {
  const std::string setAsideClear = "(A.IncompleteMask & " + std::to_string(uint32_t(imSetAside)) + " = 0)";
  const auto counted = [](TListCondition condition) { return Counted(std::move(condition), TCounted::Read); };
  if (filter.version4) return counted({filter.deleted ? std::string() : "A.Deleted != 1"});
  if (filter.incomplete)
    return counted({"(A.IncompleteMask > 0) and " + setAsideClear + " and A.Deleted != 1"});
  if (filter.deleted) return counted({setAsideClear});
  // The whole list: where the counts are not kept, all AUs less the few it
  // leaves out, both counted from indexes, instead of reading every record
  // of the history.
  return counted({"A.Deleted != 1 and " + setAsideClear, {}, {}, kHiddenAUCondition});
}

}  // namespace

TAUList::TAUList() : columns_(AUGridColumns()) {}

TPagedListQuery TAUList::Query(const TAUListFilter& filter, int32_t searchFields) const {
  TPagedListQuery q = AUQuery(columns_);
  q.conditions = {
      Counted(YearRange("A.AUDate", filter.firstYear, filter.lastYear), TCounted::Read, kAUCounts),
      AUStatusCondition(filter)};
  return Current(std::move(q), searchFields);
}

bool TAUList::Load(const TDBToolkit& db, const TAUListFilter& filter, int32_t searchFields,
                   std::vector<TAURow>& rows) {
  const auto finish = [&filter](TAURead& row) {
    row.plateAssigned = PlateAssignedText(row.plateAssigned);
    row.status = StatusOf(row.deleted);
    if (row.deleted != "0") return;
    const int32_t missing =
        filter.glueSealCounts ? row.mask : int32_t(uint32_t(row.mask) & ~uint32_t(imGlueBadgeMissing));
    row.status = missing > 0 ? TRowStatus::Incomplete : TRowStatus::Plain;
    if (uint32_t(row.mask) & imSetAside) row.status = TRowStatus::Version4;
    if (row.survey == "1") row.status = TRowStatus::Survey;
  };
  return ReadPage<TAURow, TAURead>(*this, db, Query(filter, searchFields), AUColumns(), rows, finish) &&
         JoinShownVINs(db, rows, &TAURow::vehicleId, true);
}

// --- the GAP/GSP list ----------------------------------------------------------------

namespace {

struct TGAPRead : TGAPRow {
  std::string deleted;
};

const std::vector<TRowColumn<TGAPRead>>& GAPColumns() {
  static const std::vector<TRowColumn<TGAPRead>> columns = {
      {{"strftime('%d.%m.%Y', G.GAPDate)"}, &TGAPRead::date},
      {{"VE.GASMode", {"VE"}}, &TGAPRead::gasMode},
      {{"G.PlateAssigned"}, &TGAPRead::plateAssigned},
      {{"G.Deleted"}, &TGAPRead::deleted},
      {{kInspectorName, {"P"}}, &TGAPRead::inspector},
      {{"V.LicensePlate", {"V"}}, &TGAPRead::licensePlate},
      {{"V.id", {"V"}}, &TGAPRead::vehicleId},
      {{"VE.KBA1", {"VE"}}, &TGAPRead::kba1},
      {{"V.KBA2", {"V"}}, &TGAPRead::kba2},
      {{"V.KBA3", {"V"}}, &TGAPRead::kba3},
  };
  return columns;
}

// A vehicle as the list shows it: only one with a VIN, as the vehicles with
// their VINs once listed it; one without shows no plate and no keys.
const char* const kShownVehicle =
    "left join Vehicle AS V on G.VehicleID = V.ID and exists (select 1 from VINs where id_vehicle = V.ID)";

// The grid's columns, in the byte order of their captions.
const TGAPList::TColumns& GAPGridColumns() {
  static const TVehiclesOf of{
      "GAP", "G",      "VehicleID", true, kGAPWithoutVehicle, kGAPWithoutVehicle, kGAPWithoutExtension,
      "VE",  "GAPDate"};
  static const TGAPList::TColumns columns = {
      {" ID", 50, &TGAPRow::id, IdColumn("GAP", "G")},
      {"Datum der GAP", 95, &TGAPRow::date, ValuesColumn("GAP", "G", "GAPDate", "vumo_idx_GAP_GAPDate")},
      {"Gasanlage", 80, &TGAPRow::gasMode, ExtensionColumn(of, "GASMode"), TRecordRows::One,
       WordsOf(csGAPList, TCode::GasMode)},
      {"KFZ Ident-Nr", 120, &TGAPRow::vin, VINColumn(of, "VIN.vin"), TRecordRows::Several},
      {"Kennzeichen", 120, &TGAPRow::licensePlate, VehicleColumn(of, "LicensePlate")},
      {"Plakette", 90, &TGAPRow::plateAssigned,
       ValuesColumn("GAP", "G", "PlateAssigned", "vumo_idx_GAP_PlateAssigned"), TRecordRows::One,
       WordsOf(csGAPList, TCode::PlateAssigned)},
      {"Prüfername", 100, &TGAPRow::inspector, InspectorColumn("GAP", "G")},
      {"Schlüssel-Nr. 1", 110, &TGAPRow::kba1, ExtensionColumn(of, "KBA1")},
      {"Schlüssel-Nr. 2", 110, &TGAPRow::kba2, VehicleColumn(of, "KBA2")},
      {"Schlüssel-Nr. 3", 110, &TGAPRow::kba3, VehicleColumn(of, "KBA3")}};
  return columns;
}

TPagedListQuery GAPQuery(const TGAPList::TColumns& columns) {
  TPagedListQuery q;
  q.table = "GAP";
  q.alias = "G";
  q.id = "G.ID";
  q.selected = ListColumnsOf(GAPColumns());
  q.columns = ListColumnsOf(columns);
  // Only a sort by the VIN joins a vehicle's VINs, which multiply its
  // inspection; the grouping folds them again.
  q.joins = {{"P", "left join Persons AS P on G.InspectorID = P.ID"},
             {"V", kShownVehicle},
             {"VIN", "left join VINs AS VIN on VIN.id_vehicle = V.ID", {"V"}, true},
             {"VE", "left join VehicleExtInfo AS VE on G.VehicleID = VE.VehicleID"}};
  q.ties = {"G.GAPDate", "G.ID"};
  q.idsFirst = true;
  q.counted = {kGAPStatusCounts, kGAPCounts};
  return q;
}

}  // namespace

TGAPList::TGAPList() : columns_(GAPGridColumns()) {}

TPagedListQuery TGAPList::Query(const TGAPListFilter& filter, int32_t searchFields) const {
  TPagedListQuery q = GAPQuery(columns_);
  q.conditions = {
      Counted(YearRange("G.GAPDate", filter.firstYear, filter.lastYear), TCounted::Read, kGAPCounts),
      Counted({filter.deleted ? "G.Deleted >= 0" : "G.Deleted = 0"}, TCounted::Read)};
  return Current(std::move(q), searchFields);
}

bool TGAPList::Load(const TDBToolkit& db, const TGAPListFilter& filter, int32_t searchFields,
                    std::vector<TGAPRow>& rows) {
  const auto finish = [](TGAPRead& row) {
    row.plateAssigned = PlateAssignedText(row.plateAssigned);
    row.gasMode = GasModeText(row.gasMode);
    row.status = StatusOf(row.deleted);
  };
  return ReadPage<TGAPRow, TGAPRead>(*this, db, Query(filter, searchFields), GAPColumns(), rows, finish) &&
         JoinShownVINs(db, rows, &TGAPRow::vehicleId, false);
}

// --- the vehicle picker -------------------------------------------------------------

namespace {

const char* const kInitial = "replace(strftime('%d.%m.%Y', V.InitialRegistration), '30.12.1899', '')";

const std::vector<TRowColumn<TVehiclePickRow>>& CarColumns() {
  static const std::vector<TRowColumn<TVehiclePickRow>> columns = {
      {{"V.LicensePlate"}, &TVehiclePickRow::licensePlate},
      {{"VG.Name", {"VG"}}, &TVehiclePickRow::group},
      {{"V.KBA2"}, &TVehiclePickRow::kba2},
      {{"V.KBA3"}, &TVehiclePickRow::kba3},
      {{kInitial}, &TVehiclePickRow::initial},
  };
  return columns;
}

const std::vector<TRowColumn<TVehiclePickRow>>& GasColumns() {
  static const std::vector<TRowColumn<TVehiclePickRow>> columns = {
      {{"V.LicensePlate"}, &TVehiclePickRow::licensePlate},
      {{"VExt.KBA1", {"VExt"}}, &TVehiclePickRow::kba1},
      {{"V.KBA2"}, &TVehiclePickRow::kba2},
      {{"V.KBA3"}, &TVehiclePickRow::kba3},
      {{"VExt.GASMode", {"VExt"}}, &TVehiclePickRow::gasMode},
      {{kInitial}, &TVehiclePickRow::initial},
  };
  return columns;
}

const std::vector<TRowColumn<TVehiclePickRow>>& PickColumns(TVehiclePick kind) {
  return kind == TVehiclePick::GasSystems ? GasColumns() : CarColumns();
}

}  // namespace

const TVehiclePickList::TColumns& TVehiclePickList::Columns(TVehiclePick kind) {
  using TColumn = TListGridColumn<TVehiclePickRow>;
  static const TColumn id{"", -1, &TVehiclePickRow::id, IdColumn("Vehicle", "V")};
  static const TColumn initial{
      "Erstzulassung", 85, &TVehiclePickRow::initial,
      ValuesColumn("Vehicle", "V", "InitialRegistration", "vumo_idx_Vehicle_InitialRegistration")};
  static const TVehiclesOf of{"Vehicle", "V", "ID", false, nullptr, nullptr, nullptr, "VExt"};
  static const TColumn plate{"Fahrzeug Kennzeichen", 125, &TVehiclePickRow::licensePlate,
                             VehicleColumn(of, "LicensePlate")};
  // Sorted by the VIN, every listed vehicle has one.
  static const TColumn vin{"Identifikations Nr.", 160, &TVehiclePickRow::vin, VINColumn(of, "VIN.vin"),
                           TRecordRows::Several};
  static const TColumn kba2{"KBA 2", 55, &TVehiclePickRow::kba2, VehicleColumn(of, "KBA2")};
  static const TColumn kba3{"KBA 3", 55, &TVehiclePickRow::kba3, VehicleColumn(of, "KBA3")};
  static const TColumns cars = {
      id, initial, plate, {"Fahrzeuggruppe", 150, &TVehiclePickRow::group, GroupColumn(of)}, vin, kba2, kba3};
  static const TColumns gasSystems = {
      id,
      initial,
      plate,
      {"GAS-Antrieb", 85, &TVehiclePickRow::gasMode, ExtensionColumn(of, "GASMode"), TRecordRows::One,
       WordsOf(csVehiclePicker, TCode::GasMode)},
      vin,
      {"KBA 1", 70, &TVehiclePickRow::kba1, ExtensionColumn(of, "KBA1")},
      kba2,
      kba3};
  return kind == TVehiclePick::GasSystems ? gasSystems : cars;
}

TPagedListQuery TVehiclePickList::Query(const std::vector<int32_t>& among, int32_t searchFields) const {
  TPagedListQuery q;
  // The vehicles with a VIN, each read once. Only a sort by the VIN joins
  // the VINs, whose rows the grouping folds again; a search of the VIN finds
  // the matching vehicles first.
  q.table = "Vehicle";
  q.alias = "V";
  q.id = "V.ID";
  q.idsFirst = true;
  q.ties = {"V.ID"};
  q.selected = ListColumnsOf(PickColumns(kind_));
  q.columns = ListColumnsOf(Columns());
  q.joins = {{"VIN", "JOIN VINs AS VIN ON VIN.id_vehicle = V.ID", {}, true}};
  if (kind_ == TVehiclePick::GasSystems)
    q.joins.push_back({"VExt", "LEFT JOIN VehicleExtInfo AS VExt ON V.ID = VExt.VehicleID"});
  else
    q.joins.push_back({"VG", "LEFT JOIN VehicleGroups AS VG ON VG.ID = V.VehicleGroupID"});
  // The vehicles with a VIN are counted by their group beside the records.
  q.counted = {kVehicleCounts};
  q.conditions = {Counted({"exists (select 1 from VINs where id_vehicle = V.ID)"}, TCounted::Held)};
  // The group's range never narrows the vehicles by their group's index:
  // nearly every vehicle is a car, whose order its sort's index gives.
  if (kind_ == TVehiclePick::Motorcycles)
    q.conditions.push_back(Counted({"(+VG.ID = 100 or +VG.ID = 101)", {}, {"VG"}}, TCounted::Read));
  if (kind_ == TVehiclePick::Cars)
    q.conditions.push_back(Counted({"+VG.ID >= 1 and +VG.ID <= 8", {}, {"VG"}}, TCounted::Read));
  if (kind_ == TVehiclePick::Among) {
    TSQLParams ids;
    const std::string marks = among.empty() ? std::string("NULL") : ListMarks(among, ids);
    q.conditions.push_back({"V.ID in ( " + marks + " )", ids});
  }
  return Current(std::move(q), searchFields);
}

bool TVehiclePickList::Load(const TDBToolkit& db, const std::vector<int32_t>& among, int32_t searchFields,
                            std::vector<TVehiclePickRow>& rows) {
  const auto finish = [](TVehiclePickRow& row) {
    if (!row.gasMode.empty()) row.gasMode = GasModeText(row.gasMode);
  };
  return ReadPage<TVehiclePickRow, TVehiclePickRow>(*this, db, Query(among, searchFields), PickColumns(kind_),
                                                    rows, finish) &&
         JoinShownVINs(db, rows, &TVehiclePickRow::id, true);
}
