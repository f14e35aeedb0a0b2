// The lists on a workshop's history of 100,000 and 1,000,000 AUs
// (TWorkshopHistory: several AUs a vehicle, out of order, some deleted,
// incomplete, taken over from version 4, vehicles without a VIN, AUs
// without a vehicle, GAP/GSP inspections with their vehicles' extension;
// one vehicle in a hundred with "QZ" in its plate), the scaling benchmark's
// files with the lookup indexes a start makes, each run on a fresh copy of
// its own (it stores AUs and imports files). Each case against the best
// form written by hand for the same rows through raw SQLite (checked to
// give the same IDs), interleaved over the sizes, CPU time, medians:
// - every click of the AU list, the GAP/GSP list and the car picker (each
//   column's sort both ways, the AU list's pages and filters) and the due
//   list, on a list just opened, and the same after one AU was stored;
// - every search of these lists under every sort (the first click on a
//   column), matching some ten to some ten thousand records and more;
// - the import of files of new vehicles, per file, against the import
//   written by hand.
// Goals, judged at the largest size: a click at most 100 ms and at most
// 1.5 times its time at the smaller size; a search that matches at most
// 10,000 records at most 100 ms; the import per file at most 1.5 times its
// time at the smaller size; each at most 1.5 times its hand-written form.
// Arguments: sizes (default 100000 1000000), --cases=<text> (only the
// cases whose names hold it, or one of its parts between "|"), --runs=<n> (at most n timed runs a case);
// VUMO_BENCH_DATA_DIR: another folder of the kept files.
#include <sqlite3.h>

#include "AwnBenchFiles.h"
#include "BenchData.h"
#include "BenchSupport.h"
#include "DateTime.h"
#include "ImportBenchSupport.h"
#include "Lists.h"
#include "Tau.h"
#include "Tdbtoolkit_old.h"
#include "Treportdatasets.h"
#include "Treportmanager.h"
#include "Tvumoindexes.h"
#include "VirtualTable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

int gRuns = 5;
std::string gNamed;

// Whether name holds one of the texts of gNamed, separated by "|".
bool Named(const std::string& name) {
  for (size_t at = 0;;) {
    const size_t bar = gNamed.find('|', at);
    if (name.find(gNamed.substr(at, bar == std::string::npos ? std::string::npos : bar - at)) !=
        std::string::npos)
      return true;
    if (bar == std::string::npos) return false;
    at = bar + 1;
  }
}

std::string DataDir() {
  const char* folder = std::getenv("VUMO_BENCH_DATA_DIR");
  return folder && *folder ? folder : VUMO_BENCH_DATA_DIR;
}

std::string Database(int aus) { return WorkshopDatabase(DataDir(), {.aus = aus}); }

// The program folder of a size's copy, its database in DB/.
std::string WorkFolder(int aus) { return DataDir() + "/work-" + std::to_string(aus); }

// A fresh copy of the kept file, which stays as it was generated.
std::string WorkingCopy(int aus, const std::string& kept) {
  const std::string folder = WorkFolder(aus);
  fs::remove_all(folder);
  fs::create_directories(folder + "/DB");
  fs::copy_file(kept, folder + "/DB/VUMO.db");
  return folder + "/DB/VUMO.db";
}

double CpuMsOf(const std::function<void()>& work) {
  const std::clock_t start = std::clock();
  work();
  return double(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC;
}

std::string MachineLoad() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

const char* const kShown = "A.Deleted != 1 AND (A.IncompleteMask & 33554432 = 0)";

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

// A list opened as its window opens it, then the click on column; last: the
// list opened sorted by column, then the click on its last page.
template <class TList, class TRow, class TFilter>
std::function<std::function<std::vector<int>()>()> Clicked(std::function<TList()> make, TFilter filter,
                                                           int32_t fields, int column, bool descending,
                                                           bool last = false) {
  return [=] {
    auto list = std::make_shared<TList>(make());
    if (last) list->Sort(column, descending);
    std::vector<TRow> rows;
    if (!list->Load(TDBToolkit(), filter, fields, rows)) std::exit(2);
    return std::function<std::vector<int>()>([=] {
      if (last)
        list->LastPage();
      else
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

// The rows of the page's IDs (rows: a statement ending in "IN (", the
// record's vehicle in vehicleColumn), then the VINs of their vehicles, as a
// list reads a page; the IDs of the rows read.
std::vector<int> FinishPage(sqlite3* db, const std::vector<int>& ids, const std::string& rows,
                            size_t vehicleColumn) {
  std::vector<std::vector<std::string>> texts;
  for (int id : ids) texts.push_back({std::to_string(id)});
  const auto read = RowsOfIds(db, rows, texts);
  TSQLParams vehicles;
  std::string marks;
  for (const auto& row : read) {
    vehicles.push_back(std::atoi(row[vehicleColumn].c_str()));
    marks += marks.empty() ? "?" : ", ?";
  }
  if (!vehicles.empty())
    QueryTexts(db,
               "SELECT id_vehicle, vin FROM VINs WHERE id_vehicle IN (" + marks + ") ORDER BY id_vehicle, id",
               vehicles);
  return IdsOf(read);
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

// The count was read when the list opened. size: the rows of the page.
std::vector<int> RawSortedIds(sqlite3* db, const TRawSort& sort, size_t size = 250) {
  std::vector<int> ids;
  const std::string limit = " LIMIT " + std::to_string(size);
  if (!sort.descending && !sort.without.empty()) ids = IdsOf(QueryTexts(db, sort.without + limit, {}));
  if (ids.size() < size && !sort.values.empty()) {
    auto values = QueryTexts(db, sort.values, {});
    if (sort.descending) std::reverse(values.begin(), values.end());
    for (const auto& value : values) {
      if (ids.size() >= size) break;
      const auto of =
          IdsOf(QueryTexts(db, sort.ofValue + " LIMIT " + std::to_string(size - ids.size()), {value[0]}));
      ids.insert(ids.end(), of.begin(), of.end());
    }
  } else if (ids.size() < size) {
    const auto walked = IdsOf(QueryTexts(db, sort.walk + " LIMIT " + std::to_string(size - ids.size()), {}));
    ids.insert(ids.end(), walked.begin(), walked.end());
  }
  if (sort.descending && ids.size() < size && !sort.without.empty()) {
    auto without = IdsOf(QueryTexts(db, sort.without, {}));
    std::reverse(without.begin(), without.end());
    for (size_t i = 0; i < without.size() && ids.size() < size; ++i) ids.push_back(without[i]);
  }
  return ids;
}

std::vector<int> RawSortedPage(sqlite3* db, const TRawSort& sort) {
  return FinishPage(db, RawSortedIds(db, sort), sort.rows, sort.vehicleColumn);
}

// The last page of a sort by hand: its records the first of the turned
// order (turned), read back; the count as the list read it when it opened.
std::vector<int> RawLastPage(sqlite3* db, const TRawSort& turned, int total) {
  std::vector<int> ids = RawSortedIds(db, turned, size_t(total > 0 ? (total - 1) % 250 + 1 : 0));
  std::reverse(ids.begin(), ids.end());
  return FinishPage(db, ids, turned.rows, turned.vehicleColumn);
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

// The rows of a page of each list, for its IDs (the statement ends in "IN (").
const std::string kAURows =
    "SELECT A.ID, strftime('%d.%m.%Y', A.AUDate), A.Guideline, A.PlateAssigned, A.Deleted, "
    "A.IncompleteMask, "
    "A.IncompleteSurvey, replace(strftime('%m/%Y', A.PlateUntil), '12/1899', ''), P.Surname || ' ' || "
    "P.Lastname, V.LicensePlate, VG.Name, V.VehicleGroupID, V.ID, V.KBA2, V.KBA3 FROM AUs A LEFT JOIN "
    "Persons P "
    "ON A.InspectorID = P.ID LEFT JOIN Vehicle V ON A.VehicleID = V.ID LEFT JOIN VehicleGroups VG ON "
    "V.VehicleGroupID = VG.ID WHERE A.ID IN (";
const std::string kGAPRows =
    "SELECT G.ID, strftime('%d.%m.%Y', G.GAPDate), VE.GASMode, G.PlateAssigned, G.Deleted, P.Surname || ' "
    "' || "
    "P.Lastname, V.LicensePlate, V.id, VE.KBA1, V.KBA2, V.KBA3 FROM GAP G LEFT JOIN Persons P ON "
    "G.InspectorID "
    "= P.ID LEFT JOIN Vehicle V ON G.VehicleID = V.ID AND EXISTS (SELECT 1 FROM VINs WHERE id_vehicle = "
    "V.ID) "
    "LEFT JOIN VehicleExtInfo VE ON G.VehicleID = VE.VehicleID WHERE G.ID IN (";
const std::string kCarRows =
    "SELECT V.ID, V.LicensePlate, VG.Name, V.KBA2, V.KBA3, replace(strftime('%d.%m.%Y', "
    "V.InitialRegistration), '30.12.1899', '') FROM Vehicle V LEFT JOIN VehicleGroups VG ON VG.ID = "
    "V.VehicleGroupID WHERE V.ID IN (";
// The cars are nearly every vehicle: their group's range is checked, not
// searched in its index.
const std::string kCarShown =
    "EXISTS (SELECT 1 FROM VINs WHERE id_vehicle = V.ID) AND +V.VehicleGroupID >= 1 AND +V.VehicleGroupID "
    "<= 8 "
    "AND EXISTS (SELECT 1 FROM VehicleGroups WHERE ID = V.VehicleGroupID)";

const std::string kWholeAUCount =
    std::string("SELECT (SELECT COUNT(*) FROM AUs) - (SELECT COUNT(*) FROM AUs WHERE ") + kHiddenAUCondition +
    ")";

std::vector<TSortCase> SortCases() {
  std::vector<TSortCase> cases;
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
       // One vehicle in 50 has no VIN: walked by ID, they come soon.
       "NOT EXISTS (SELECT 1 FROM VINs WHERE id_vehicle = A.VehicleID)"},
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
      TRawSort sort = sorted(au[column], "AUs", "A", kShown, {"A.ID"}, descending);
      sort.count = std::string("SELECT (SELECT COUNT(*) FROM AUs) - (SELECT COUNT(*) FROM AUs WHERE ") +
                   kHiddenAUCondition + ")";
      sort.rows = kAURows;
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
  // The last page of each sort by a vehicle's near-unique column (VIN,
  // plate, key numbers 2 and 3), the list opened sorted by it.
  for (const int column : {4, 5, 9, 10})
    for (bool descending : {true, false}) {
      TRawSort turned = sorted(au[column], "AUs", "A", kShown, {"A.ID"}, !descending);
      turned.rows = kAURows;
      turned.vehicleColumn = 12;
      // Read once while no AU is added (the newest ID stays), as the list
      // keeps its count.
      auto counts = std::make_shared<std::map<std::pair<sqlite3*, std::string>, int>>();
      cases.push_back(
          {"AU list col " + std::to_string(column) + (descending ? " desc" : " asc") + " last page",
           Clicked<TAUList, TAURow>([] { return TAUList(); }, TAUListFilter{}, 48, column, descending, true),
           [=](sqlite3* db) {
             const auto key = std::make_pair(db, QueryTexts(db, "SELECT max(ID) FROM AUs", {})[0][0]);
             if (!counts->contains(key))
               (*counts)[key] = std::atoi(QueryTexts(db, kWholeAUCount, {})[0][0].c_str());
             return RawLastPage(db, turned, (*counts)[key]);
           }});
    }

  const std::string withVIN = " AND EXISTS (SELECT 1 FROM VINs WHERE id_vehicle = V.ID)";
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
      sort.rows = kGAPRows;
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
      TRawSort sort = sorted(car[column], "Vehicle", "V", kCarShown, {"V.ID"}, descending);
      sort.count = "SELECT COUNT(*) FROM Vehicle V WHERE " + kCarShown;
      sort.rows = kCarRows;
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
  return cases;
}

// --- the cases ---------------------------------------------------------------------

enum class TKind { Click, Search, Import };

struct TCase {
  std::string name;
  TKind kind = TKind::Click;
  // Opens the list untimed as the user has it; the click, timed, gives the
  // page's IDs.
  std::function<std::function<std::vector<int>()>()> program;
  std::function<std::vector<int>(sqlite3*)> hand;
  // One AU stored between the opening and the click; the hand-written form
  // then reads its count anew too, as the page label needs it.
  bool afterStore = false;
  std::string handCount = {};
  // Of a search: the records it matches.
  std::function<int(sqlite3*)> matches = {};
};

// One AU stored as the entry dialog stores it, of a vehicle with a VIN,
// the newest of the history.
void StoreAU() {
  TAU au;
  au.VehicleID = 2;
  au.InspectorID = 1;
  au.AUDate = EncodeDate(2024, 12, 30);
  au.AUResult = 1;
  au.PlateUntil = EncodeDate(2026, 12, 1);
  au.Guideline = 5;
  au.IncompleteMask = 0;
  if (!au.InsertRecord()) {
    std::fprintf(stderr, "the AU could not be stored\n");
    std::exit(4);
  }
}

// Every header click, plain and after a store.
void AddSortClicks(std::vector<TCase>& cases) {
  for (const TSortCase& c : SortCases())
    for (bool stored : {false, true}) {
      std::string count;
      if (c.name.starts_with("AU list")) count = kWholeAUCount;
      if (c.name.starts_with("GAP list")) count = "SELECT COUNT(*) FROM GAP WHERE Deleted = 0";
      if (c.name.starts_with("car picker")) count = "SELECT COUNT(*) FROM Vehicle V WHERE " + kCarShown;
      cases.push_back(
          {c.name + (stored ? ", after a store" : ""), TKind::Click, c.program, c.raw, stored, count});
    }
}

// The AU list opened as its window opens it (newest first, every year),
// then click on it and its filter.
std::function<std::function<std::vector<int>()>()> AUClick(
    const std::function<void(TAUList&, TAUListFilter&)>& click) {
  return [click] {
    auto list = std::make_shared<TAUList>();
    auto filter = std::make_shared<TAUListFilter>();
    list->Sort(1, true);
    std::vector<TAURow> rows;
    if (!list->Load(TDBToolkit(), *filter, 48, rows)) std::exit(2);
    return std::function<std::vector<int>()>([list, filter, click] {
      click(*list, *filter);
      std::vector<TAURow> page;
      if (!list->Load(TDBToolkit(), *filter, 48, page)) std::exit(2);
      std::vector<int> ids;
      for (const TAURow& row : page) ids.push_back(row.id);
      return ids;
    });
  };
}

// The AU list's pages and filters: the best raw page (RawAUPage) and the
// VINs of its vehicles.
void AddPageClicks(std::vector<TCase>& cases) {
  struct TClick {
    const char* name;
    std::function<void(TAUList&, TAUListFilter&)> click;
    TRawAUPage raw;
    int offset;
  };
  const std::string shown = std::string("WHERE ") + kShown;
  const std::string setAsideClear = "(A.IncompleteMask & 33554432 = 0)";
  const TClick clicks[] = {
      {"AU list opened again",
       [](TAUList& l, TAUListFilter&) { l.FirstPage(); },
       {.where = shown, .whole = true},
       0},
      {"AU list next page",
       [](TAUList& l, TAUListFilter&) { l.NextPage(); },
       {.where = shown, .whole = true},
       250},
      {"AU list last page",
       [](TAUList& l, TAUListFilter&) { l.LastPage(); },
       {.where = shown, .whole = true},
       -1},
      {"AU list year 2021",
       [](TAUList& l, TAUListFilter& f) {
         l.FirstPage();
         f.firstYear = f.lastYear = 2021;
       },
       {.where = "WHERE A.AUDate >= ? AND A.AUDate < ? AND " + std::string(kShown),
        .params = {std::string("2021-01-01"), std::string("2022-01-01")}},
       0},
      // A year under a sort of few values: the year's records are a small
      // share, which the hand form reads through the date index and sorts.
      {"AU list year 2021 by group",
       [](TAUList& l, TAUListFilter& f) {
         l.Sort(2, true);
         f.firstYear = f.lastYear = 2021;
       },
       {.where = "WHERE A.AUDate >= ? AND A.AUDate < ? AND " + std::string(kShown),
        .params = {std::string("2021-01-01"), std::string("2022-01-01")},
        .joins = "LEFT JOIN Vehicle V ON A.VehicleID = V.ID LEFT JOIN VehicleGroups VG ON V.VehicleGroupID = "
                 "VG.ID",
        .order = "VG.Name DESC, A.ID DESC",
        .reversed = "VG.Name ASC, A.ID ASC"},
       0},
      {"AU list year 2021 by inspector",
       [](TAUList& l, TAUListFilter& f) {
         l.Sort(8, true);
         f.firstYear = f.lastYear = 2021;
       },
       {.where = "WHERE A.AUDate >= ? AND A.AUDate < ? AND " + std::string(kShown),
        .params = {std::string("2021-01-01"), std::string("2022-01-01")},
        .joins = "LEFT JOIN Persons P ON A.InspectorID = P.ID",
        .order = "(P.Surname || ' ' || P.Lastname) DESC, A.ID DESC",
        .reversed = "(P.Surname || ' ' || P.Lastname) ASC, A.ID ASC"},
       0},
      // Shown too: all less those without a mask or taken over, among the
      // few the index of the hidden ones holds.
      {"AU list deleted shown",
       [](TAUList& l, TAUListFilter& f) {
         l.FirstPage();
         f.deleted = true;
       },
       {.where = "WHERE " + setAsideClear,
        .count = std::string("SELECT (SELECT COUNT(*) FROM AUs) - (SELECT COUNT(*) FROM AUs WHERE (") +
                 kHiddenAUCondition + ") AND (IncompleteMask IS NULL OR IncompleteMask & 33554432 != 0))"},
       0},
      {"AU list incomplete only",
       [](TAUList& l, TAUListFilter& f) {
         l.FirstPage();
         f.incomplete = true;
       },
       {.where = "WHERE (A.IncompleteMask > 0) AND " + setAsideClear + " AND A.Deleted != 1",
        .count = kWholeAUCount},
       0},
      {"AU list version 4 shown",
       [](TAUList& l, TAUListFilter& f) {
         l.FirstPage();
         f.version4 = true;
       },
       {.where = "WHERE A.Deleted != 1",
        .count = std::string("SELECT (SELECT COUNT(*) FROM AUs) - (SELECT COUNT(*) FROM AUs WHERE (") +
                 kHiddenAUCondition + ") AND (Deleted IS NULL OR Deleted = 1))"},
       0},
  };
  for (const TClick& c : clicks)
    for (bool stored : {false, true}) {
      const TRawAUPage raw = c.raw;
      const int offset = c.offset;
      cases.push_back({std::string(c.name) + (stored ? ", after a store" : ""), TKind::Click,
                       AUClick(c.click),
                       [raw, offset](sqlite3* db) {
                         int total = 0;
                         const auto rows = RawAUPage(db, raw, offset, total);
                         std::vector<int> ids;
                         for (const auto& row : rows) ids.push_back(std::atoi(row[0].c_str()));
                         return FinishPage(db, ids, kAURows, 12);
                       },
                       stored});
    }
}

// --- the searches ------------------------------------------------------------------

// A searchable column: its condition on the listed record ("?1" the search
// pattern), and the IDs of the records it matches found through indexes
// (the matching vehicles or persons first, then their records). vin: the
// VIN's, which for the VIN's sort passes a VIN of the record's vehicle.
// The same through the search tables ("?2" their query), where a column
// has one: the rows they find, which the pattern then judges.
struct TSearchField {
  std::string condition;
  std::string matching;
  bool vin = false;
  std::string matchedCondition = {};
  std::string matchedMatching = {};
};

// A sort of a searched list: the expression, what it needs joined, and
// whether the listed table's index walks it in order (then the list read in
// that order, the search checked record by record, may be the better way).
struct TSearchKey {
  std::string expression;
  std::string joins;
  bool walkable = false;
};

struct TSearchedList {
  std::string name;
  std::string table, alias;
  std::string shown;
  std::vector<std::string> ties;
  std::string vehicle;  // the record's vehicle
  // The VIN's sort: of those of the vehicle the smallest of the VINs that
  // pass the search (%s: the passing condition on W), none when none.
  std::string vinKey = {};
  std::string rows = {};
  size_t vehicleColumn = 0;
  std::map<int, TSearchField> fields = {};  // by bit
  std::vector<TSearchKey> keys = {};        // by column; a VIN's sort has "" as expression
};

std::string Joined(const std::vector<std::string>& parts, const std::string& by) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : by) + part;
  return text;
}

// The hand-written ways to the first page of list searched for pattern in
// fields, sorted by column: the matching records first, then their order
// (always), or the list in the order of the sort's index, each record's
// search checked (where the index walks it); the best of them is timed.
struct TSearchForms {
  std::vector<std::string> pages;  // each the page's IDs
  std::string count;               // the matching records
};

// matched: the columns that have a search table found through it.
TSearchForms SearchForms(const TSearchedList& list, int fields, int column, bool descending,
                         bool matched = false) {
  std::vector<std::string> conditions, matching, passing;
  for (const auto& [bit, field] : list.fields)
    if (fields & (1 << bit)) {
      const bool through = matched && !field.matchedMatching.empty();
      conditions.push_back(through ? field.matchedCondition : field.condition);
      matching.push_back(through ? field.matchedMatching : field.matching);
      passing.push_back(field.vin ? std::string("W.vin LIKE ?1") : field.condition);
    }
  const TSearchKey& key = list.keys[size_t(column)];
  std::string expression = key.expression;
  if (expression.empty()) {
    expression = list.vinKey;
    expression.replace(expression.find("%s"), 2, "(" + Joined(passing, " OR ") + ")");
  }
  const std::string direction = descending ? " DESC" : " ASC";
  std::string order = expression + direction;
  for (const std::string& tie : list.ties)
    if (tie != expression) order += ", " + tie + direction;
  const std::string& a = list.alias;
  TSearchForms forms;
  forms.pages.push_back("SELECT " + a + ".ID FROM (" + Joined(matching, " UNION ") + ") AS M CROSS JOIN " +
                        list.table + " " + a + " ON " + a + ".ID = M.ID " + key.joins + " WHERE " +
                        list.shown + " ORDER BY " + order + " LIMIT 250");
  if (key.walkable)
    forms.pages.push_back("SELECT " + a + ".ID FROM " + list.table + " " + a + " " + key.joins + " WHERE " +
                          list.shown + " AND (" + Joined(conditions, " OR ") + ") ORDER BY " + order +
                          " LIMIT 250");
  forms.count = "SELECT COUNT(*) FROM (" + Joined(matching, " UNION ") + ") AS M CROSS JOIN " + list.table +
                " " + a + " ON " + a + ".ID = M.ID WHERE " + list.shown;
  return forms;
}

// The vehicles whose column the vehicles' search table finds, and the VINs
// the VINs' table finds ("?2" the query).
std::string VehiclesFound(const std::string& column) {
  return "SELECT ID FROM Vehicle WHERE ID IN (SELECT rowid FROM vumo_idx_search_Vehicle WHERE " + column +
         " MATCH ?2) AND " + column + " LIKE ?1";
}
const char* const kVINsFound =
    "SELECT id_vehicle FROM VINs WHERE id IN (SELECT rowid FROM vumo_idx_search_VINs WHERE vin MATCH ?2) AND "
    "vin LIKE ?1";

TSearchedList AUSearched() {
  TSearchedList list{"AU list", "AUs", "A", kShown, {"A.ID"}, "A.VehicleID"};
  list.vinKey = "(SELECT min(W.vin) FROM VINs W WHERE W.id_vehicle = A.VehicleID AND %s)";
  list.rows = kAURows;
  list.vehicleColumn = 12;
  const auto ofVehicles = [](const std::string& vehicles, const std::string& found = {}) {
    TSearchField field{"A.VehicleID IN (" + vehicles + ")",
                       "SELECT ID FROM AUs WHERE VehicleID IN (" + vehicles + ")"};
    if (!found.empty()) {
      field.matchedCondition = "A.VehicleID IN (" + found + ")";
      field.matchedMatching = "SELECT ID FROM AUs WHERE VehicleID IN (" + found + ")";
    }
    return field;
  };
  list.fields[2] = ofVehicles(
      "SELECT SV.ID FROM Vehicle SV JOIN VehicleGroups SG ON SG.ID = SV.VehicleGroupID WHERE SG.Name LIKE "
      "?1");
  list.fields[4] = ofVehicles("SELECT id_vehicle FROM VINs WHERE vin LIKE ?1", kVINsFound);
  list.fields[4].vin = true;
  list.fields[5] =
      ofVehicles("SELECT ID FROM Vehicle WHERE LicensePlate LIKE ?1", VehiclesFound("LicensePlate"));
  const std::string persons = "SELECT ID FROM Persons WHERE Surname || ' ' || Lastname LIKE ?1";
  list.fields[8] = {"A.InspectorID IN (" + persons + ")",
                    "SELECT ID FROM AUs WHERE InspectorID IN (" + persons + ")"};
  list.fields[9] = ofVehicles("SELECT ID FROM Vehicle WHERE KBA2 LIKE ?1", VehiclesFound("KBA2"));
  list.fields[10] = ofVehicles("SELECT ID FROM Vehicle WHERE KBA3 LIKE ?1", VehiclesFound("KBA3"));
  // The AU's own columns: the ID's text read in the narrowest index, a
  // column of few values through its distinct values, each one seek.
  list.fields[0] = {"A.ID LIKE ?1", "SELECT ID FROM AUs WHERE ID LIKE ?1"};
  for (const auto& [bit, column] :
       std::vector<std::pair<int, std::string>>{{1, "AUDate"}, {6, "PlateUntil"}, {7, "PlateAssigned"}}) {
    const std::string values = "WITH RECURSIVE d(v) AS (SELECT (SELECT min(" + column +
                               ") FROM AUs) UNION ALL "
                               "SELECT (SELECT min(" +
                               column + ") FROM AUs WHERE " + column +
                               " > d.v) FROM d WHERE d.v IS NOT NULL) SELECT v FROM d WHERE v LIKE ?1";
    list.fields[bit] = {"A." + column + " LIKE ?1",
                        "SELECT ID FROM AUs WHERE " + column + " IN (" + values + ")"};
  }
  const std::string v = "LEFT JOIN Vehicle V ON V.ID = A.VehicleID";
  list.keys = {{"A.ID", "", true},
               {"A.AUDate", "", true},
               {"VG.Name", v + " LEFT JOIN VehicleGroups VG ON VG.ID = V.VehicleGroupID"},
               {"V.VehicleGroupID", v},
               {"", ""},
               {"V.LicensePlate", v},
               {"A.PlateUntil", "", true},
               {"A.PlateAssigned", "", true},
               {"P.Surname || ' ' || P.Lastname", "LEFT JOIN Persons P ON P.ID = A.InspectorID"},
               {"V.KBA2", v},
               {"V.KBA3", v}};
  return list;
}

TSearchedList GAPSearched() {
  TSearchedList list{"GAP list", "GAP", "G", "G.Deleted = 0", {"G.GAPDate", "G.ID"}, "G.VehicleID"};
  list.vinKey =
      "(SELECT min(W.vin) FROM VINs W WHERE W.id_vehicle = G.VehicleID AND EXISTS (SELECT 1 FROM Vehicle "
      "WHERE "
      "ID = G.VehicleID) AND %s)";
  list.rows = kGAPRows;
  list.vehicleColumn = 7;
  const std::string vins =
      "SELECT id_vehicle FROM VINs WHERE vin LIKE ?1 AND EXISTS (SELECT 1 FROM Vehicle "
      "WHERE ID = VINs.id_vehicle)";
  list.fields[3] = {"G.VehicleID IN (" + vins + ")", "SELECT ID FROM GAP WHERE VehicleID IN (" + vins + ")",
                    true};
  const std::string vinsFound =
      std::string(kVINsFound) + " AND EXISTS (SELECT 1 FROM Vehicle WHERE ID = VINs.id_vehicle)";
  list.fields[3].matchedCondition = "G.VehicleID IN (" + vinsFound + ")";
  list.fields[3].matchedMatching = "SELECT ID FROM GAP WHERE VehicleID IN (" + vinsFound + ")";
  const std::string plates =
      "SELECT ID FROM Vehicle SV WHERE LicensePlate LIKE ?1 AND EXISTS (SELECT 1 FROM "
      "VINs WHERE id_vehicle = SV.ID)";
  list.fields[4] = {"G.VehicleID IN (" + plates + ")",
                    "SELECT ID FROM GAP WHERE VehicleID IN (" + plates + ")"};
  const std::string platesFound =
      VehiclesFound("LicensePlate") + " AND EXISTS (SELECT 1 FROM VINs WHERE id_vehicle = Vehicle.ID)";
  list.fields[4].matchedCondition = "G.VehicleID IN (" + platesFound + ")";
  list.fields[4].matchedMatching = "SELECT ID FROM GAP WHERE VehicleID IN (" + platesFound + ")";
  const std::string v =
      "LEFT JOIN Vehicle V ON V.ID = G.VehicleID AND EXISTS (SELECT 1 FROM VINs WHERE id_vehicle = V.ID)";
  const std::string ve = "LEFT JOIN VehicleExtInfo VE ON VE.VehicleID = G.VehicleID";
  list.keys = {{"G.ID", "", true},
               {"G.GAPDate", "", true},
               {"VE.GASMode", ve},
               {"", ""},
               {"V.LicensePlate", v},
               {"G.PlateAssigned", "", true},
               {"P.Surname || ' ' || P.Lastname", "LEFT JOIN Persons P ON P.ID = G.InspectorID"},
               {"VE.KBA1", ve},
               {"V.KBA2", v},
               {"V.KBA3", v}};
  return list;
}

TSearchedList CarsSearched() {
  TSearchedList list{"car picker", "Vehicle", "V", kCarShown, {"V.ID"}, "V.ID"};
  list.vinKey = "(SELECT min(W.vin) FROM VINs W WHERE W.id_vehicle = V.ID AND %s)";
  list.rows = kCarRows;
  list.vehicleColumn = 0;
  list.fields[2] = {"V.LicensePlate LIKE ?1", "SELECT ID FROM Vehicle WHERE LicensePlate LIKE ?1"};
  list.fields[4] = {"V.ID IN (SELECT id_vehicle FROM VINs WHERE vin LIKE ?1)",
                    "SELECT id_vehicle FROM VINs WHERE vin LIKE ?1", true};
  // Through the search tables.
  list.fields[2].matchedCondition = "V.ID IN (" + VehiclesFound("LicensePlate") + ")";
  list.fields[2].matchedMatching = VehiclesFound("LicensePlate");
  list.fields[4].matchedCondition = std::string("V.ID IN (") + kVINsFound + ")";
  list.fields[4].matchedMatching = kVINsFound;
  list.keys = {{"V.ID", "", true},
               {"V.InitialRegistration", "", true},
               {"V.LicensePlate", "", true},
               {"VG.Name", "LEFT JOIN VehicleGroups VG ON VG.ID = V.VehicleGroupID"},
               {"", ""},
               {"V.KBA2", "", true},
               {"V.KBA3", "", true}};
  return list;
}

// A list opened and sorted by column as its window has it, then the search
// typed (timed).
template <class TList, class TRow, class TFilter>
std::function<std::function<std::vector<int>()>()> Searched(std::function<TList()> make, TFilter filter,
                                                            int32_t fields, int column, bool descending,
                                                            std::string text) {
  return [=] {
    auto list = std::make_shared<TList>(make());
    list->Sort(column, descending);
    std::vector<TRow> rows;
    if (!list->Load(TDBToolkit(), filter, fields, rows)) std::exit(2);
    return std::function<std::vector<int>()>([=] {
      list->Search(text, fields, list->CodeWords());
      list->FirstPage();
      std::vector<TRow> page;
      if (!list->Load(TDBToolkit(), filter, fields, page)) std::exit(2);
      std::vector<int> ids;
      for (const TRow& row : page) ids.push_back(row.id);
      return ids;
    });
  };
}

// The best of the hand-written forms, chosen at each size by its time on
// a first run (each checked against the list's IDs where the case is run).
struct TBestForm {
  std::map<sqlite3*, size_t> chosen;
};

template <class TList, class TRow, class TFilter>
void AddSearches(std::vector<TCase>& cases, const TSearchedList& list, std::function<TList()> make,
                 TFilter filter, const std::vector<std::pair<std::string, int>>& searches) {
  for (const auto& [text, fields] : searches)
    for (int column = 0; column < int(list.keys.size()); ++column) {
      TSearchForms forms = SearchForms(list, fields, column, true);
      // A text of three plain characters or more is one phrase of the
      // search tables' query: the same forms through them.
      const bool phrase = text.size() >= 3 && std::all_of(text.begin(), text.end(), [](char c) {
                            return c != '%' && c != '_' && c != '"' && static_cast<unsigned char>(c) < 0x80;
                          });
      if (phrase) {
        const TSearchForms matched = SearchForms(list, fields, column, true, true);
        for (const std::string& page : matched.pages)
          if (std::find(forms.pages.begin(), forms.pages.end(), page) == forms.pages.end())
            forms.pages.push_back(page);
        forms.count = matched.count;
      }
      const TSQLParams pattern{"%" + text + "%", "\"" + text + "\""};
      auto best = std::make_shared<TBestForm>();
      const std::string rows = list.rows;
      const size_t vehicleColumn = list.vehicleColumn;
      cases.push_back(
          {list.name + " search \"" + text + "\" (fields " + std::to_string(fields) + ") by col " +
               std::to_string(column) + " desc",
           TKind::Search, Searched<TList, TRow>(make, filter, fields, column, true, text),
           [forms, pattern, best, rows, vehicleColumn](sqlite3* db) {
             if (!best->chosen.contains(db)) {
               size_t fastest = 0;
               double least = 0;
               std::vector<int> first;
               for (size_t i = 0; i < forms.pages.size(); ++i) {
                 std::vector<int> ids;
                 const double ms = CpuMsOf([&] { ids = IdsOf(QueryTexts(db, forms.pages[i], pattern)); });
                 if (i == 0) first = ids;
                 if (ids != first) {
                   std::fprintf(stderr, "hand-written forms differ: %s\n", forms.pages[i].c_str());
                   std::exit(3);
                 }
                 if (i == 0 || ms < least) fastest = i, least = ms;
               }
               best->chosen[db] = fastest;
             }
             return FinishPage(db, IdsOf(QueryTexts(db, forms.pages[best->chosen[db]], pattern)), rows,
                               vehicleColumn);
           },
           false, "",
           [forms, pattern](sqlite3* db) {
             const auto count = QueryTexts(db, forms.count, pattern);
             return count.empty() ? 0 : std::atoi(count[0][0].c_str());
           }});
    }
}

// Every grid column of the AU list but the hidden "FahrzeuggruppenID".
constexpr int kEveryAUColumn = 0x7ff & ~(1 << 3);

std::vector<TCase> AllCases() {
  std::vector<TCase> cases;
  AddSortClicks(cases);
  AddPageClicks(cases);
  // Plates of some ten thousand, a thousand and ten AUs at the largest, a
  // VIN's digits, a key number, an inspector (a quarter of the AUs).
  AddSearches<TAUList, TAURow>(cases, AUSearched(),
                               [] {
                                 TAUList list;
                                 return list;
                               },
                               TAUListFilter{},
                               {{"QZ", 48},
                                {"QZ 1", 48},
                                {"QZ 123", 48},
                                {"1J00123", 48},
                                {"1234", 512},
                                {"Krause", 256},
                                // Every column the search-column dialog offers (the hidden group ID not).
                                {"QZ 123", kEveryAUColumn},
                                {"1234", kEveryAUColumn},
                                {"Krause", kEveryAUColumn},
                                // One digit: most records match some column.
                                {"1", kEveryAUColumn}});
  AddSearches<TGAPList, TGAPRow>(cases, GAPSearched(),
                                 [] {
                                   TGAPList list;
                                   return list;
                                 },
                                 TGAPListFilter{}, {{"QZ", 24}, {"QZ 1", 24}, {"1J00123", 24}});
  AddSearches<TVehiclePickList, TVehiclePickRow>(
      cases, CarsSearched(), [] { return TVehiclePickList(TVehiclePick::Cars); }, std::vector<int32_t>{},
      {{"QZ", 20}, {"QZ 1", 20}, {"1J00123", 20}});
  std::erase_if(cases, [](const TCase& c) { return !Named(c.name); });
  return cases;
}

// --- measuring ---------------------------------------------------------------------

struct TFigures {
  std::vector<double> program, hand;  // ms, one per run
  size_t rows = 0;
  int matches = -1;
  bool same = true;
  std::string difference;
};

using TResults = std::map<std::string, std::map<int, TFigures>>;

// Each case on every size, the sizes interleaved run by run (their order
// turned every other run), so that a change of the machine's load falls on
// each size alike; a case slow at the largest size runs fewer times.
void MeasureLists(const std::vector<TCase>& cases, const std::map<int, std::string>& paths,
                  TResults& results) {
  std::map<int, std::unique_ptr<TSQL>> connections;
  std::map<int, sqlite3*> raws;
  std::vector<int> sizes;
  for (const auto& [size, path] : paths) {
    sizes.push_back(size);
    connections[size] = std::make_unique<TSQL>();
    if (!connections[size]->Open(path)) std::exit(1);
    raws[size] = OpenRawReader(path);
  }
  const auto compare = [](TFigures& f, const std::vector<int>& ours, const std::vector<int>& theirs) {
    f.rows = ours.size();
    if (ours == theirs || !f.same) return;
    f.same = false;
    size_t at = 0;
    while (at < ours.size() && at < theirs.size() && ours[at] == theirs[at]) ++at;
    f.difference = std::to_string(ours.size()) + " IDs against " + std::to_string(theirs.size()) +
                   ", first difference at row " + std::to_string(at);
  };
  for (const TCase& c : cases) {
    std::map<int, TFigures>& figures = results[c.name];
    double slowest = 0;
    const auto once = [&](int size, bool timed) {
      DBConnection = connections[size].get();
      sqlite3* raw = raws[size];
      TFigures& f = figures[size];
      const auto click = c.program();
      if (c.afterStore) {
        StoreAU();
        c.hand(raw);  // the raw reader's cache warm again, as the program's connection's is
      }
      std::vector<int> ours, theirs;
      const double program = CpuMsOf([&] { ours = click(); });
      const double hand = CpuMsOf([&] {
        if (c.afterStore && !c.handCount.empty()) QueryTexts(raw, c.handCount, {});
        theirs = c.hand(raw);
      });
      compare(f, ours, theirs);
      if (timed) {
        f.program.push_back(program);
        f.hand.push_back(hand);
      }
      slowest = std::max(slowest, program);
    };
    for (int size : sizes) {
      once(size, false);  // warm, and the same rows
      if (c.matches) figures[size].matches = c.matches(raws[size]);
    }
    const int runs = slowest > 2000 ? 1 : slowest > 400 ? std::min(gRuns, 3) : gRuns;
    for (int run = 0; run < runs; ++run) {
      std::vector<int> order = sizes;
      if (run % 2) std::reverse(order.begin(), order.end());
      for (int size : order) once(size, true);
    }
    std::fprintf(stderr, ".");
  }
  std::fprintf(stderr, "\n");
  DBConnection = nullptr;
  for (auto& [size, raw] : raws) sqlite3_close(raw);
}

// The import of files of vehicles not stored yet into each copy, the
// program's and the hand-written in turn on as many other files, round by
// round over the sizes; CPU ms per file.
void MeasureImports(const std::map<int, std::string>& paths, TResults& results, int rounds) {
  constexpr int kFiles = 100;
  for (const auto& [size, path] : paths) {
    OpenBenchProgram(WorkFolder(size), path);
    AddDefaultInspector();
    CloseBenchProgram();
  }
  std::map<int, TFigures>& figures = results["import of new vehicles, per file"];
  for (int round = 0; round < rounds; ++round) {
    std::vector<int> order;
    for (const auto& [size, path] : paths) order.push_back(size);
    if (round % 2) std::reverse(order.begin(), order.end());
    for (int size : order) {
      const std::string& path = paths.at(size);
      const std::string folder = WorkFolder(size);
      const int first = 200000 + round * 2 * kFiles;
      WriteAwnFiles(folder + "/ZQTAB", kFiles, "A", [first](int i) { return first + i; });
      WriteAwnFiles(folder + "/RAW", kFiles, "R", [first](int i) { return first + kFiles + i; });
      double program = 0, hand = 0;
      const auto ours = [&] {
        OpenImportProgram(folder, path, folder + "/ZQTAB");
        TBenchImportStatus status;
        program = CpuMsOf([&] { RunBenchImport(status); });
        CloseBenchProgram();
        if (status.imported != kFiles) {
          std::fprintf(stderr, "only %d of %d files were imported\n", status.imported, kFiles);
          std::exit(5);
        }
      };
      const auto theirs = [&] {
        TRawImport import(path);
        int stored = 0;
        hand = CpuMsOf([&] { stored = import.Run(folder + "/RAW"); });
        if (stored != kFiles) std::exit(5);
      };
      if (round % 2 == 0) {
        ours();
        theirs();
      } else {
        theirs();
        ours();
      }
      TFigures& f = figures[size];
      f.program.push_back(program / kFiles);
      f.hand.push_back(hand / kFiles);
      f.rows = kFiles;
    }
  }
}

// --- the report --------------------------------------------------------------------

struct TVerdict {
  bool met = true;
  std::string why;
  void Fail(const std::string& reason) {
    met = false;
    why += (why.empty() ? "" : ", ") + reason;
  }
};

int Report(const std::vector<TCase>& cases, bool imports, const std::vector<int>& sizes,
           const TResults& results) {
  std::printf("%-64s", "case");
  for (int size : sizes) std::printf(" | %8d: ours   hand  ratio matched", size);
  std::printf(" | growth  hand's | goal\n");
  std::vector<std::pair<std::string, TKind>> names;
  for (const TCase& c : cases) names.emplace_back(c.name, c.kind);
  if (imports) names.emplace_back("import of new vehicles, per file", TKind::Import);
  int unmet = 0;
  const int largest = sizes.back();
  for (const auto& [name, kind] : names) {
    const auto& bySize = results.at(name);
    std::printf("%-64s", name.c_str());
    for (int size : sizes) {
      const TFigures& f = bySize.at(size);
      const double ours = MedianOf(f.program), hand = MedianOf(f.hand);
      std::printf(" | %8s %6.1f %6.1f %6.2f %7s", "", ours, hand, hand > 0 ? ours / hand : 0,
                  f.matches >= 0 ? std::to_string(f.matches).c_str() : "");
    }
    const TFigures& last = bySize.at(largest);
    const double ours = MedianOf(last.program), hand = MedianOf(last.hand);
    double growth = 0;
    if (sizes.size() > 1) {
      const double before = MedianOf(bySize.at(sizes[sizes.size() - 2]).program);
      growth = before > 0 ? ours / before : 0;
      const double handBefore = MedianOf(bySize.at(sizes[sizes.size() - 2]).hand);
      std::printf(" | ×%5.2f ×%5.2f", growth, handBefore > 0 ? hand / handBefore : 0);
    } else {
      std::printf(" |               ");
    }
    TVerdict verdict;
    for (int size : sizes)
      if (!bySize.at(size).same)
        verdict.Fail("IDS DIFFER at " + std::to_string(size) + ": " + bySize.at(size).difference);
    // Below a millisecond the clock's grain, not the work, decides.
    if (ours > 1.5 * std::max(hand, 0.5)) verdict.Fail("over 1.5× hand");
    if (kind == TKind::Click && ours > 100) verdict.Fail("over 100 ms");
    if (kind == TKind::Search && last.matches <= 10000 && ours > 100) verdict.Fail("over 100 ms");
    if (kind != TKind::Search && sizes.size() > 1 && growth > 1.5 && ours >= 1)
      verdict.Fail("grows over ×1.5");
    unmet += verdict.met ? 0 : 1;
    std::printf(" | %s%s%s%s\n", verdict.met ? "MET" : "NOT MET", verdict.why.empty() ? "" : " (",
                verdict.why.c_str(), verdict.why.empty() ? "" : ")");
  }
  std::printf("%d of %zu cases NOT MET\n", unmet, names.size());
  return unmet;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("--cases="))
      gNamed = arg.substr(8);
    else if (arg.starts_with("--runs="))
      gRuns = std::max(1, std::atoi(arg.c_str() + 7));
    else if (arg[0] != '-')
      sizes.push_back(std::atoi(arg.c_str()));
  }
  if (sizes.empty()) sizes = {100000, 1000000};
  std::sort(sizes.begin(), sizes.end());
  std::printf("load at the start: %s\n", MachineLoad().c_str());
  std::map<int, std::string> paths;
  for (int size : sizes) {
    const std::string kept = Database(size);
    // The lookup indexes of a start, when the kept file lacks one.
    TSQL connection;
    if (!connection.Open(kept) || !CreateLookupIndexes(connection, MissingLookupIndexes(connection)))
      return 1;
    connection.Close();
    paths[size] = WorkingCopy(size, kept);
  }
  // The lists read the copies the program's start left: its lookup indexes,
  // the statistics of a large workshop and what else it lays in.
  for (const auto& [size, path] : paths) {
    OpenBenchProgram(WorkFolder(size), path);
    if (!LookupStatisticsLaidIn(*DBConnection) && !LayInLookupStatistics(*DBConnection)) return 1;
    CloseBenchProgram();
  }
  const std::vector<TCase> cases = AllCases();
  TResults results;
  MeasureLists(cases, paths, results);
  const bool imports = Named("import of new vehicles, per file");
  if (imports) MeasureImports(paths, results, 3);
  std::printf(
      "\nThe lists and the import on workshops of %s AUs: CPU ms, medians of up to %d runs interleaved over "
      "the "
      "sizes (one or three for a case slower than 2 s or 0.4 s), against the best form written by hand for "
      "the same rows (checked the same IDs); matched: the records a search matches\n",
      Joined(
          [&] {
            std::vector<std::string> texts;
            for (int size : sizes) texts.push_back(std::to_string(size));
            return texts;
          }(),
          ", ")
          .c_str(),
      gRuns);
  Report(cases, imports, sizes, results);
  std::printf("load at the end: %s\n", MachineLoad().c_str());
  for (const auto& [size, path] : paths) fs::remove_all(WorkFolder(size));
  return 0;
}
