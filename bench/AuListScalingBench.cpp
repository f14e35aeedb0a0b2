// The AU list on a workshop's history: 100,000 and 1,000,000 AUs
// (TWorkshopHistory: several AUs a vehicle, out of order, some deleted,
// incomplete, taken over from version 4; one vehicle in a hundred with "QZ"
// in its plate), the scaling benchmark's databases with the lookup indexes
// a start makes. For the first page, the last page, a year and a search it
// prints the CPU time of the list's load (count, page, rows, VINs) against
// the best raw query for the same rows (IDs first, then join, through raw
// SQLite), interleaved, median of nine, and the growth of each from the next
// smaller history to the largest.
#include <sqlite3.h>

#include "BenchData.h"
#include "BenchSupport.h"
#include "Lists.h"
#include "Tdbtoolkit_old.h"
#include "Treportdatasets.h"
#include "Treportmanager.h"
#include "Tvumoindexes.h"
#include "VirtualTable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kRuns = 9;
constexpr int kSortRuns = 7;
constexpr int kSearchYear = 2021;

std::string Database(int aus) { return WorkshopDatabase(VUMO_BENCH_DATA_DIR, {.aus = aus}); }

double CpuMsOf(const std::function<void()>& work) {
  const std::clock_t start = std::clock();
  work();
  return double(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC;
}

// The best raw form (RawAUPage), then the VINs of the page's vehicles; the
// rows read.
size_t RawPage(sqlite3* db, const std::string& filter, const TSQLParams& params, bool whole, int offset) {
  int total = 0;
  const auto rows = RawAUPage(db, {.where = filter, .params = params, .whole = whole}, offset, total);
  TSQLParams vehicles;
  std::string marks;
  for (const auto& row : rows) {
    vehicles.push_back(std::atoi(row[12].c_str()));
    marks += marks.empty() ? "?" : ", ?";
  }
  if (vehicles.empty()) return 0;
  const auto vins = QueryTexts(
      db, "SELECT id_vehicle, vin FROM VINs WHERE id_vehicle IN (" + marks + ") ORDER BY id_vehicle, id",
      vehicles);
  return rows.size() + (vins.empty() ? 1 : 0);
}

struct TCase {
  const char* name;
  TAUListFilter filter;
  const char* search;
  bool last;
  std::string rawFilter;
  TSQLParams rawParams;
  double goal = 0;  // of the list's growth to the largest history; 0: none
};

const char* const kShown = "A.Deleted != 1 AND (A.IncompleteMask & 33554432 = 0)";

std::vector<TCase> Cases() {
  TAUListFilter year;
  year.firstYear = year.lastYear = kSearchYear;
  return {
      {"first page", {}, "", false, std::string("WHERE ") + kShown, {}, 2},
      {"last page", {}, "", true, std::string("WHERE ") + kShown, {}, 2},
      {"a year",
       year,
       "",
       false,
       std::string("WHERE A.AUDate >= ? AND A.AUDate < ? AND ") + kShown,
       {std::to_string(kSearchYear) + "-01-01", std::to_string(kSearchYear + 1) + "-01-01"}},
      {"search QZ",
       {},
       "QZ",
       false,
       // The matching vehicles first, then their AUs through their index.
       std::string("WHERE A.VehicleID IN (SELECT ID FROM Vehicle WHERE LicensePlate LIKE ?1 UNION SELECT "
                   "id_vehicle FROM VINs WHERE vin LIKE ?1) AND ") +
           kShown,
       {std::string("%QZ%")},
       12},
  };
}

struct TFigures {
  double list = 0, raw = 0;
  int rows = 0;
};

std::map<std::string, TFigures> Measure(const std::string& path) {
  delete DBConnection;
  DBConnection = new TSQL;
  if (!DBConnection->Open(path)) std::exit(1);
  sqlite3* raw = OpenRawReader(path);
  std::map<std::string, TFigures> figures;
  for (const TCase& c : Cases()) {
    TAUList list;
    list.Sort(1, true);  // newest first, as the window opens
    list.Search(c.search, 48);
    TDBToolkit db;
    std::vector<TAURow> rows;
    list.Load(db, c.filter, 48, rows);  // warm, and the last page's number
    const int lastOffset = list.LastPageIndex() * list.PageSize();
    std::vector<double> ours, base;
    for (int run = 0; run < kRuns; ++run) {
      list.FirstPage();
      if (c.last) list.LastPage();
      ours.push_back(CpuMsOf([&] {
        if (!list.Load(db, c.filter, 48, rows)) std::exit(2);
      }));
      base.push_back(CpuMsOf([&] {
        RawPage(raw, c.rawFilter, c.rawParams, c.rawParams.empty() && !*c.search, c.last ? lastOffset : 0);
      }));
    }
    figures[c.name] = {MedianOf(ours), MedianOf(base), int(rows.size())};
  }
  sqlite3_close(raw);
  delete DBConnection;
  DBConnection = nullptr;
  return figures;
}

// --- every sort of the paged lists, and the due list -------------------------------

// The AU list's, the GAP/GSP list's and the car picker's load after a
// click on a column header, every column in both directions (each time on a
// list just opened, untimed, by date or plate, so its count is kept and
// nothing of the clicked order), and the due list of a month, against the
// best indexed statements written by hand for the same IDs: the walk of the
// sort's index with a limit, and, where the direction puts them first, the
// records without a value found in the index of their vehicle (or person,
// extension); then the rows and VINs of the page. Checked equal.
struct TSortCase {
  std::string name;
  // Opens the list untimed; the click, timed, gives the page's IDs.
  std::function<std::function<std::vector<int>()>()> program;
  std::function<std::vector<int>(sqlite3*)> raw;
};

// A list opened as its window opens it, then the click on column.
template <class TList, class TRow, class TFilter>
std::function<std::function<std::vector<int>()>()> Clicked(std::function<TList()> make, TFilter filter,
                                                           int32_t fields, int column, bool descending) {
  return [=] {
    auto list = std::make_shared<TList>(make());
    std::vector<TRow> rows;
    if (!list->Load(TDBToolkit(), filter, fields, rows)) std::exit(2);
    return std::function<std::vector<int>()>([=] {
      list->Sort(column, descending);
      std::vector<TRow> page;
      if (!list->Load(TDBToolkit(), filter, fields, page)) std::exit(2);
      std::vector<int> ids;
      for (const TRow& row : page) ids.push_back(row.id);
      return ids;
    });
  };
}

std::vector<int> IdsOf(const std::vector<std::vector<std::string>>& rows) {
  std::vector<int> ids;
  for (const auto& row : rows) ids.push_back(std::atoi(row[0].c_str()));
  return ids;
}

// One hand-written way to a sorted page: records without a value (by the
// ties), the walked ones; the page's rows read by rows, then their VINs.
struct TRawSort {
  std::string count;
  std::string walk;     // "SELECT id FROM … WHERE … ORDER BY …", a limit appended
  std::string without;  // "" when a value is never missing; ordered by the ties ascending
  bool descending = true;
  std::string rows;  // "SELECT ID, … WHERE ID IN (", the IDs appended
  size_t vehicleColumn = 0;
  // Value by value instead of walk: values ascending, then of each in the
  // direction's order the records of value, "?", a limit appended.
  std::string values;
  std::string ofValue;
};

// The count was read when the list opened.
std::vector<int> RawSortedPage(sqlite3* db, const TRawSort& sort) {
  std::vector<int> ids;
  if (!sort.descending && !sort.without.empty()) ids = IdsOf(QueryTexts(db, sort.without + " LIMIT 250", {}));
  if (ids.size() < 250 && !sort.values.empty()) {
    auto values = QueryTexts(db, sort.values, {});
    if (sort.descending) std::reverse(values.begin(), values.end());
    for (const auto& value : values) {
      if (ids.size() >= 250) break;
      const auto of =
          IdsOf(QueryTexts(db, sort.ofValue + " LIMIT " + std::to_string(250 - ids.size()), {value[0]}));
      ids.insert(ids.end(), of.begin(), of.end());
    }
  } else if (ids.size() < 250) {
    const auto walked = IdsOf(QueryTexts(db, sort.walk + " LIMIT " + std::to_string(250 - ids.size()), {}));
    ids.insert(ids.end(), walked.begin(), walked.end());
  }
  if (sort.descending && ids.size() < 250 && !sort.without.empty()) {
    auto without = IdsOf(QueryTexts(db, sort.without, {}));
    std::reverse(without.begin(), without.end());
    for (size_t i = 0; i < without.size() && ids.size() < 250; ++i) ids.push_back(without[i]);
  }
  std::vector<std::vector<std::string>> texts;
  for (int id : ids) texts.push_back({std::to_string(id)});
  const auto rows = RowsOfIds(db, sort.rows, texts);
  TSQLParams vehicles;
  std::string marks;
  for (const auto& row : rows) {
    vehicles.push_back(std::atoi(row[sort.vehicleColumn].c_str()));
    marks += marks.empty() ? "?" : ", ?";
  }
  if (!vehicles.empty())
    QueryTexts(db,
               "SELECT id_vehicle, vin FROM VINs WHERE id_vehicle IN (" + marks + ") ORDER BY id_vehicle, id",
               vehicles);
  return IdsOf(rows);
}

// A sort by hand: what is walked (FROM and the value's condition), the
// value's expression, the records without one.
struct TWalkByHand {
  std::string from;  // "" for the listed table alone
  std::string keyed;
  std::string expression;
  std::string without;  // a condition on the listed alias; "" for none
  // Few values: read value by value, the listed table in the ties' order
  // and of each record whether it has the value "?" (member).
  std::string values = {};
  std::string member = {};
};

// The few values of the sorts read value by value. Every name of a person
// or group is one person's or group's here, so a value is one key.
const char* const kGroupIDs =
    "WITH RECURSIVE d(v) AS (SELECT (SELECT min(VehicleGroupID) FROM Vehicle) UNION ALL SELECT (SELECT "
    "min(VehicleGroupID) FROM Vehicle WHERE VehicleGroupID > d.v) FROM d WHERE d.v IS NOT NULL) SELECT v "
    "FROM d "
    "WHERE v IS NOT NULL";
const char* const kPersonsByName =
    "SELECT ID FROM Persons WHERE (Surname || ' ' || Lastname) IS NOT NULL ORDER BY (Surname || ' ' || "
    "Lastname), ID";

const char* const kSmallestVIN =
    "NOT EXISTS (SELECT 1 FROM VINs W WHERE W.id_vehicle = VIN.id_vehicle AND (W.vin < VIN.vin OR (W.vin = "
    "VIN.vin AND W.id < VIN.id)))";

// The records of table without a value of a vehicle's column, written by
// hand for this data, whose vehicles' IDs and VINs' vehicles have no gaps:
// none named or one outside the vehicles' IDs, through the index of the
// records' vehicles, and those of the vehicles whose column is empty
// (empty: a condition on W, through its index); for the GAP/GSP list also
// those whose vehicle has no VIN, looked up for each inspection.
std::string WithoutVehicleValue(const std::string& table, const std::string& alias, const std::string& empty,
                                bool withVIN = false) {
  std::string any = "SELECT ID FROM " + table + " WHERE VehicleID IS NULL UNION ALL SELECT ID FROM " + table +
                    " WHERE VehicleID < (SELECT min(ID) FROM Vehicle) UNION ALL SELECT ID FROM " + table +
                    " WHERE VehicleID > (SELECT max(ID) FROM Vehicle)";
  if (!empty.empty())
    any += " UNION ALL SELECT U.ID FROM Vehicle W CROSS JOIN " + table + " U ON U.VehicleID = W.ID WHERE " +
           empty;
  if (withVIN)
    any += " UNION ALL SELECT U.ID FROM " + table +
           " U WHERE NOT EXISTS (SELECT 1 FROM VINs WHERE id_vehicle = "
           "U.VehicleID)";
  return alias + ".ID IN (" + any + ")";
}

// The records of table whose naming column names no row of a small table
// with a value (named: a condition on KJ), among the few keys its index
// holds.
std::string WithoutKey(const std::string& table, const std::string& alias, const std::string& naming,
                       const std::string& small, const std::string& named) {
  return alias + ".ID IN (SELECT ID FROM " + table + " WHERE " + naming +
         " IS NULL UNION ALL SELECT U.ID FROM " + "(WITH RECURSIVE d(v) AS (SELECT (SELECT min(" + naming +
         ") FROM " + table + ") UNION ALL SELECT (SELECT min(" + naming + ") FROM " + table + " WHERE " +
         naming +
         " > d.v) FROM d WHERE d.v IS NOT NULL) SELECT v FROM d WHERE v IS NOT NULL AND NOT EXISTS (SELECT 1 "
         "FROM " +
         small + " KJ WHERE KJ.ID = d.v AND " + named + ")) AS K CROSS JOIN " + table + " U ON U." + naming +
         " = K.v)";
}

// --sorts=<text>: only the sorts whose names hold text.
std::string gSortsNamed;

std::vector<TSortCase> SortCases() {
  std::vector<TSortCase> cases;
  const std::string shownAU = "A.Deleted != 1 AND (A.IncompleteMask & 33554432 = 0)";
  const std::string auRows =
      "SELECT A.ID, strftime('%d.%m.%Y', A.AUDate), A.Guideline, A.PlateAssigned, A.Deleted, "
      "A.IncompleteMask, "
      "A.IncompleteSurvey, replace(strftime('%m/%Y', A.PlateUntil), '12/1899', ''), P.Surname || ' ' || "
      "P.Lastname, V.LicensePlate, VG.Name, V.VehicleGroupID, V.ID, V.KBA2, V.KBA3 FROM AUs A LEFT JOIN "
      "Persons P "
      "ON A.InspectorID = P.ID LEFT JOIN Vehicle V ON A.VehicleID = V.ID LEFT JOIN VehicleGroups VG ON "
      "V.VehicleGroupID = VG.ID WHERE A.ID IN (";
  const std::string byVehicle = "Vehicle V CROSS JOIN AUs A ON A.VehicleID = V.ID";
  const TWalkByHand au[] = {
      {"", "", "A.ID", ""},
      {"", "", "A.AUDate", ""},
      {"VehicleGroups VG CROSS JOIN Vehicle V ON V.VehicleGroupID = VG.ID CROSS JOIN AUs A ON A.VehicleID = "
       "V.ID",
       "VG.Name IS NOT NULL", "VG.Name",
       WithoutVehicleValue(
           "AUs", "A",
           std::string("W.VehicleGroupID IS NULL OR W.VehicleGroupID IN (SELECT d.v FROM (") + kGroupIDs +
               ") AS d WHERE NOT EXISTS (SELECT 1 FROM VehicleGroups G WHERE G.ID = d.v AND G.Name "
               "IS NOT NULL))"),
       // The groups some vehicle is of: the others' AUs are none.
       "SELECT DISTINCT Name FROM VehicleGroups G WHERE Name IS NOT NULL AND EXISTS (SELECT 1 FROM Vehicle "
       "WHERE VehicleGroupID = G.ID) ORDER BY Name",
       "EXISTS (SELECT 1 FROM Vehicle W JOIN VehicleGroups G ON G.ID = W.VehicleGroupID WHERE W.ID = "
       "A.VehicleID AND G.Name = ?)"},
      {byVehicle, "V.VehicleGroupID IS NOT NULL", "V.VehicleGroupID",
       WithoutVehicleValue("AUs", "A", "W.VehicleGroupID IS NULL"), kGroupIDs,
       "EXISTS (SELECT 1 FROM Vehicle W WHERE W.ID = A.VehicleID AND W.VehicleGroupID = ?)"},
      {"VINs VIN CROSS JOIN AUs A ON A.VehicleID = VIN.id_vehicle", kSmallestVIN, "VIN.vin",
       "A.ID IN (SELECT ID FROM AUs WHERE VehicleID IS NULL UNION ALL SELECT ID FROM AUs WHERE VehicleID < "
       "(SELECT min(id_vehicle) FROM VINs) UNION ALL SELECT ID FROM AUs WHERE VehicleID > (SELECT "
       "max(id_vehicle) "
       "FROM VINs))"},
      {byVehicle, "V.LicensePlate IS NOT NULL", "V.LicensePlate", WithoutVehicleValue("AUs", "A", "")},
      {"", "", "A.PlateUntil", ""},
      {"", "", "A.PlateAssigned", ""},
      {"Persons P CROSS JOIN AUs A ON A.InspectorID = P.ID", "(P.Surname || ' ' || P.Lastname) IS NOT NULL",
       "(P.Surname || ' ' || P.Lastname)",
       WithoutKey("AUs", "A", "InspectorID", "Persons", "(KJ.Surname || ' ' || KJ.Lastname) IS NOT NULL"),
       kPersonsByName, "A.InspectorID = ?"},
      {byVehicle, "V.KBA2 IS NOT NULL", "V.KBA2", WithoutVehicleValue("AUs", "A", "W.KBA2 IS NULL")},
      {byVehicle, "V.KBA3 IS NOT NULL", "V.KBA3", WithoutVehicleValue("AUs", "A", "W.KBA3 IS NULL")},
  };
  const auto sorted = [](const TWalkByHand& w, const std::string& table, const std::string& alias,
                         const std::string& shown, const std::vector<std::string>& ties, bool descending) {
    const std::string direction = descending ? " DESC" : " ASC";
    std::string order = " ORDER BY " + w.expression + direction;
    for (const std::string& tie : ties)
      if (tie != w.expression) order += ", " + tie + direction;
    std::string tiesAscending;
    for (const std::string& tie : ties) tiesAscending += (tiesAscending.empty() ? " ORDER BY " : ", ") + tie;
    std::string tiesOrder;
    for (const std::string& tie : ties)
      tiesOrder += (tiesOrder.empty() ? " ORDER BY " : ", ") + tie + direction;
    const std::string from = w.from.empty() ? table + " " + alias : w.from;
    TRawSort sort;
    sort.walk = "SELECT " + alias + ".ID FROM " + from + " WHERE " + shown +
                (w.keyed.empty() ? "" : " AND " + w.keyed) + order;
    if (!w.without.empty())
      sort.without = "SELECT " + alias + ".ID FROM " + table + " " + alias + " WHERE " + shown + " AND " +
                     w.without + tiesAscending;
    sort.values = w.values;
    if (!w.values.empty())
      sort.ofValue = "SELECT " + alias + ".ID FROM " + table + " " + alias + " WHERE " + shown + " AND " +
                     w.member + tiesOrder;
    sort.descending = descending;
    return sort;
  };
  for (int column = 0; column < int(std::size(au)); ++column)
    for (bool descending : {true, false}) {
      TRawSort sort = sorted(au[column], "AUs", "A", shownAU, {"A.ID"}, descending);
      sort.count = std::string("SELECT (SELECT COUNT(*) FROM AUs) - (SELECT COUNT(*) FROM AUs WHERE ") +
                   kHiddenAUCondition + ")";
      sort.rows = auRows;
      sort.vehicleColumn = 12;
      cases.push_back({"AU list col " + std::to_string(column) + (descending ? " desc" : " asc"),
                       Clicked<TAUList, TAURow>(
                           [] {
                             TAUList list;
                             list.Sort(1, true);
                             return list;
                           },
                           TAUListFilter{}, 48, column, descending),
                       [=](sqlite3* db) { return RawSortedPage(db, sort); }});
    }

  const std::string withVIN = " AND EXISTS (SELECT 1 FROM VINs WHERE id_vehicle = V.ID)";
  const std::string gapRows =
      "SELECT G.ID, strftime('%d.%m.%Y', G.GAPDate), VE.GASMode, G.PlateAssigned, G.Deleted, P.Surname || ' "
      "' || "
      "P.Lastname, V.LicensePlate, V.id, VE.KBA1, V.KBA2, V.KBA3 FROM GAP G LEFT JOIN Persons P ON "
      "G.InspectorID "
      "= P.ID LEFT JOIN Vehicle V ON G.VehicleID = V.ID AND EXISTS (SELECT 1 FROM VINs WHERE id_vehicle = "
      "V.ID) "
      "LEFT JOIN VehicleExtInfo VE ON G.VehicleID = VE.VehicleID WHERE G.ID IN (";
  const std::string gapByVehicle = "Vehicle V CROSS JOIN GAP G ON G.VehicleID = V.ID";
  const auto extension = [](const std::string& column) {
    return TWalkByHand{
        "VehicleExtInfo VE CROSS JOIN GAP G ON G.VehicleID = VE.VehicleID",
        "VE." + column + " IS NOT NULL",
        "VE." + column,
        "G.ID IN (SELECT U.ID FROM GAP U WHERE NOT EXISTS (SELECT 1 FROM VehicleExtInfo W WHERE W.VehicleID "
        "= "
        "U.VehicleID) UNION ALL SELECT U.ID FROM VehicleExtInfo W CROSS JOIN GAP U ON U.VehicleID = "
        "W.VehicleID "
        "WHERE W." +
            column + " IS NULL)",
        "SELECT DISTINCT " + column + " FROM VehicleExtInfo WHERE " + column + " IS NOT NULL ORDER BY 1",
        "EXISTS (SELECT 1 FROM VehicleExtInfo W WHERE W.VehicleID = G.VehicleID AND W." + column + " = ?)"};
  };
  const TWalkByHand gap[] = {
      {"", "", "G.ID", ""},
      {"", "", "G.GAPDate", ""},
      extension("GASMode"),
      {"VINs VIN CROSS JOIN Vehicle V ON V.ID = VIN.id_vehicle CROSS JOIN GAP G ON G.VehicleID = V.ID",
       kSmallestVIN, "VIN.vin", WithoutVehicleValue("GAP", "G", "", true)},
      {gapByVehicle, "V.LicensePlate IS NOT NULL" + withVIN, "V.LicensePlate",
       WithoutVehicleValue("GAP", "G", "", true)},
      {"", "", "G.PlateAssigned", ""},
      {"Persons P CROSS JOIN GAP G ON G.InspectorID = P.ID", "(P.Surname || ' ' || P.Lastname) IS NOT NULL",
       "(P.Surname || ' ' || P.Lastname)",
       WithoutKey("GAP", "G", "InspectorID", "Persons", "(KJ.Surname || ' ' || KJ.Lastname) IS NOT NULL"),
       kPersonsByName, "G.InspectorID = ?"},
      extension("KBA1"),
      {gapByVehicle, "V.KBA2 IS NOT NULL" + withVIN, "V.KBA2",
       WithoutVehicleValue("GAP", "G", "W.KBA2 IS NULL", true)},
      {gapByVehicle, "V.KBA3 IS NOT NULL" + withVIN, "V.KBA3",
       WithoutVehicleValue("GAP", "G", "W.KBA3 IS NULL", true)},
  };
  for (int column = 0; column < int(std::size(gap)); ++column)
    for (bool descending : {true, false}) {
      TRawSort sort = sorted(gap[column], "GAP", "G", "G.Deleted = 0", {"G.GAPDate", "G.ID"}, descending);
      sort.count = "SELECT COUNT(*) FROM GAP WHERE Deleted = 0";
      sort.rows = gapRows;
      sort.vehicleColumn = 7;
      cases.push_back({"GAP list col " + std::to_string(column) + (descending ? " desc" : " asc"),
                       Clicked<TGAPList, TGAPRow>(
                           [] {
                             TGAPList list;
                             list.Sort(1, true);
                             return list;
                           },
                           TGAPListFilter{}, (1 << 3) | (1 << 4), column, descending),
                       [=](sqlite3* db) { return RawSortedPage(db, sort); }});
    }

  // The cars are nearly every vehicle: their group's range is checked, not
  // searched in its index.
  const std::string carShown =
      "EXISTS (SELECT 1 FROM VINs WHERE id_vehicle = V.ID) AND +V.VehicleGroupID >= 1 AND +V.VehicleGroupID "
      "<= 8 "
      "AND EXISTS (SELECT 1 FROM VehicleGroups WHERE ID = V.VehicleGroupID)";
  const std::string carRows =
      "SELECT V.ID, V.LicensePlate, VG.Name, V.KBA2, V.KBA3, replace(strftime('%d.%m.%Y', "
      "V.InitialRegistration), '30.12.1899', '') FROM Vehicle V LEFT JOIN VehicleGroups VG ON VG.ID = "
      "V.VehicleGroupID WHERE V.ID IN (";
  const TWalkByHand car[] = {
      {"", "", "V.ID", ""},
      {"", "", "V.InitialRegistration", ""},
      {"", "", "V.LicensePlate", ""},
      {"VehicleGroups VG CROSS JOIN Vehicle V ON V.VehicleGroupID = VG.ID", "VG.Name IS NOT NULL", "VG.Name",
       WithoutKey("Vehicle", "V", "VehicleGroupID", "VehicleGroups", "KJ.Name IS NOT NULL"),
       "SELECT ID FROM VehicleGroups WHERE Name IS NOT NULL ORDER BY Name, ID", "V.VehicleGroupID = ?"},
      {"VINs VIN CROSS JOIN Vehicle V ON V.ID = VIN.id_vehicle", kSmallestVIN, "VIN.vin", ""},
      {"", "", "V.KBA2", ""},
      {"", "", "V.KBA3", ""},
  };
  for (int column = 0; column < int(std::size(car)); ++column)
    for (bool descending : {true, false}) {
      TRawSort sort = sorted(car[column], "Vehicle", "V", carShown, {"V.ID"}, descending);
      sort.count = "SELECT COUNT(*) FROM Vehicle V WHERE " + carShown;
      sort.rows = carRows;
      sort.vehicleColumn = 0;
      cases.push_back({"car picker col " + std::to_string(column) + (descending ? " desc" : " asc"),
                       Clicked<TVehiclePickList, TVehiclePickRow>(
                           [] {
                             TVehiclePickList list(TVehiclePick::Cars);
                             list.Sort(2, false);
                             return list;
                           },
                           std::vector<int32_t>{}, (1 << 2) | (1 << 4), column, descending),
                       [=](sqlite3* db) { return RawSortedPage(db, sort); }});
    }
  // The due list of a month: the AUs through their PlateUntil index, each
  // one's vehicle and VIN looked up, by AU date; the first VIN of each.
  cases.push_back(
      {"due list",
       [] {
         return std::function<std::vector<int>()>([] {
           const auto dataSet = CreateReportDataSet("VTKundenfahrzeuge");
           if (!TReportManager(dataSet.get()).FillFaelligeKundenfahrzeuge(2025, 6)) std::exit(2);
           std::vector<int> plates;
           for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
             plates.push_back(int(std::hash<std::string>()(dataSet->FieldByName("Kennzeichen")->AsString())));
           plates.erase(plates.begin());  // the empty first line
           return plates;
         });
       },
       [](sqlite3* db) {
         const auto rows = QueryTexts(
             db,
             "SELECT strftime('%d.%m.%Y', A.AUDate), V.LicensePlate, V.ID FROM AUs A JOIN Vehicle V ON "
             "V.ID = A.VehicleID WHERE A.PlateUntil >= '2025-06-01' AND A.PlateUntil < '2025-07-01' AND "
             "A.PlateAssigned > 0 AND A.Deleted = 0 AND EXISTS (SELECT 1 FROM VINs WHERE id_vehicle = "
             "V.ID) ORDER BY A.AUDate, A.ID",
             {});
         TSQLParams vehicles;
         std::string marks;
         std::vector<int> plates;
         for (const auto& row : rows) {
           vehicles.push_back(std::atoi(row[2].c_str()));
           marks += marks.empty() ? "?" : ", ?";
           plates.push_back(int(std::hash<std::string>()(row[1])));
         }
         if (!vehicles.empty())
           QueryTexts(db, "SELECT id_vehicle, vin FROM VINs WHERE id_vehicle IN (" + marks + ")", vehicles);
         return plates;
       }});
  std::erase_if(cases, [](const TSortCase& c) { return c.name.find(gSortsNamed) == std::string::npos; });
  return cases;
}

struct TSortFigures {
  double list = 0, raw = 0;
  size_t rows = 0;
  double stored = 0;  // the list's load after a store
};

// What any store does to what the lists keep: the connection's change count
// moves (on a table of its own, so the kept file stays as it was).
void Store() {
  if (DBConnection->Exec(
          "CREATE TEMP TABLE IF NOT EXISTS bench_store (x); INSERT INTO bench_store VALUES (1)") < 0)
    std::exit(4);
}

// Every sort on every database, the databases interleaved run by run (their
// order turned every other run), so that a change of the machine's load
// falls on each size alike.
std::map<int, std::map<std::string, TSortFigures>> MeasureSorts(const std::map<int, std::string>& paths,
                                                                int runs) {
  std::map<int, std::unique_ptr<TSQL>> connections;
  std::map<int, sqlite3*> raws;
  std::vector<int> sizes;
  for (const auto& [size, path] : paths) {
    sizes.push_back(size);
    connections[size] = std::make_unique<TSQL>();
    if (!connections[size]->Open(path)) std::exit(1);
    raws[size] = OpenRawReader(path);
  }
  std::map<int, std::map<std::string, TSortFigures>> figures;
  for (const TSortCase& c : SortCases()) {
    std::map<int, std::vector<double>> a, b, stored;
    std::map<int, size_t> rows;
    for (int size : sizes) {
      DBConnection = connections[size].get();
      const std::vector<int> ours = c.program()(), theirs = c.raw(raws[size]);  // warm, and the same rows
      if (ours != theirs) {
        std::fprintf(stderr, "%s at %d: the list's %zu IDs are not the baseline's %zu\n", c.name.c_str(),
                     size, ours.size(), theirs.size());
        std::exit(3);
      }
      rows[size] = ours.size();
    }
    for (int run = 0; run < runs; ++run) {
      std::vector<int> order = sizes;
      if (run % 2) std::reverse(order.begin(), order.end());
      for (int size : order) {
        DBConnection = connections[size].get();
        const auto click = c.program();
        a[size].push_back(CpuMsOf([&] { click(); }));
        b[size].push_back(CpuMsOf([&] { c.raw(raws[size]); }));
        Store();
        const auto afterStore = c.program();
        stored[size].push_back(CpuMsOf([&] { afterStore(); }));
      }
    }
    for (int size : sizes)
      figures[size][c.name] = {MedianOf(a[size]), MedianOf(b[size]), rows[size], MedianOf(stored[size])};
  }
  DBConnection = nullptr;
  for (auto& [size, raw] : raws) sqlite3_close(raw);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '-')
      sizes.push_back(std::atoi(argv[i]));
    else if (std::string(argv[i]).starts_with("--sorts="))
      gSortsNamed = argv[i] + 8;
  if (sizes.empty()) sizes = {100000, 1000000};
  std::map<int, std::map<std::string, TFigures>> bySize;
  std::map<int, std::string> paths;
  for (int size : sizes) {
    const std::string path = Database(size);
    // The lookup indexes of a start, when the kept file lacks one.
    TSQL connection;
    if (!connection.Open(path) || !CreateLookupIndexes(connection, MissingLookupIndexes(connection)))
      return 1;
    connection.Close();
    if (gSortsNamed.empty()) bySize[size] = Measure(path);
    paths[size] = path;
  }
  const auto sortsBySize = MeasureSorts(paths, kSortRuns);
  std::printf("\nAU list with the lookup indexes of a start: CPU ms, median of %d, list / best raw query\n",
              kRuns);
  std::printf("%-12s", "case");
  for (int size : sizes) std::printf(" %9d: list    raw ratio  rows", size);
  if (sizes.size() > 1) std::printf("  growth to %d: list  raw  goal", sizes.back());
  std::printf("\n");
  for (const TCase& c : Cases()) {
    std::printf("%-12s", c.name);
    for (int size : sizes) {
      const TFigures& f = bySize[size][c.name];
      std::printf(" %9s %6.1f %6.1f %5.2f %5d", "", f.list, f.raw, f.list / f.raw, f.rows);
    }
    if (sizes.size() > 1) {
      const TFigures& a = bySize[sizes[sizes.size() - 2]][c.name];
      const TFigures& b = bySize[sizes.back()][c.name];
      const double growth = b.list / a.list;
      std::printf("  ×%5.1f ×%5.1f", growth, b.raw / a.raw);
      if (c.goal > 0) std::printf("  ×%.0f %s", c.goal, growth <= c.goal ? "met" : "NOT MET");
    }
    std::printf("\n");
  }

  // Goals: growth to the largest at most 1.5 times, at most 100 ms CPU
  // there, at most 1.5 times the hand-written statements.
  // "stored": the same click on a list opened right after a store (so its
  // count is read anew, as a page label needs, and is kept for the click),
  // which nothing else kept survives; its goal is the same, against the same
  // hand-written forms.
  std::printf(
      "\nEvery sort's load after a header click, CPU ms, median of %d interleaved over the sizes, list / "
      "hand-written indexed "
      "statements; stored: the click on a list opened after a store\n",
      kSortRuns);
  std::printf("%-22s", "case");
  for (int size : sizes) std::printf(" %9d: list stored    raw ratio", size);
  std::printf("  growth  stored   goal\n");
  int unmet = 0;
  for (const TSortCase& c : SortCases()) {
    std::printf("%-22s", c.name.c_str());
    for (int size : sizes) {
      const TSortFigures& f = sortsBySize.at(size).at(c.name);
      std::printf(" %9s %6.1f %6.1f %6.1f %5.2f", "", f.list, f.stored, f.raw,
                  f.raw > 0 ? f.list / f.raw : 0);
    }
    const TSortFigures& last = sortsBySize.at(sizes.back()).at(c.name);
    const auto within = [&last](double list) { return list <= 100 && list <= 1.5 * std::max(last.raw, 0.5); };
    bool met = within(last.list) && within(last.stored);
    if (sizes.size() > 1) {
      const TSortFigures& first = sortsBySize.at(sizes[sizes.size() - 2]).at(c.name);
      const double growth = first.list > 0 ? last.list / first.list : 0;
      const double storedGrowth = first.stored > 0 ? last.stored / first.stored : 0;
      // Below a millisecond the clock's grain, not the work, decides.
      met = met && (growth <= 1.5 || last.list < 1) && (storedGrowth <= 1.5 || last.stored < 1);
      std::printf("  ×%5.2f  ×%5.2f", growth, storedGrowth);
    }
    unmet += met ? 0 : 1;
    std::printf("  %s\n", met ? "met" : "NOT MET");
  }
  std::printf("%d of %zu sorts NOT MET\n", unmet, SortCases().size());
  return 0;
}
