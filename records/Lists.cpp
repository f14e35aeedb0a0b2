// The paged lists: the AU list, the GAP/GSP list and the vehicle picker.
#include "Lists.h"

#include "Aubits.h"
#include "Codetexts.h"
#include "Strings.h"
#include "Tdbobject.h"
#include "Tvumoindexes.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <map>
#include <utility>

namespace {

// Whether text names a column of the table alias ("V." not within "VG.").
bool Uses(const std::string& text, const std::string& alias) {
  const std::string name = alias + ".";
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    const unsigned char before = at == 0 ? ' ' : static_cast<unsigned char>(text[at - 1]);
    if (!std::isalnum(before) && before != '_') return true;
  }
  return false;
}

std::string Marks(size_t count) {
  std::string marks;
  for (size_t i = 0; i < count; ++i) marks += i == 0 ? "?" : ", ?";
  return marks;
}

// The years firstYear to lastYear as a range of the stored date column, so
// that its index serves; nothing for every year.
std::string YearRange(const std::string& column, int32_t firstYear, int32_t lastYear, TSQLParams& params) {
  if (firstYear <= 0) return {};
  for (TSQLParam& bound : DBDateParams(DBYearsRange(firstYear, std::max(lastYear, firstYear))))
    params.push_back(std::move(bound));
  return DBDateCondition(column);
}

// The search words of list: for each (column, code), the shown texts of the
// codes that list searches.
std::vector<TSearchCodeWord> CodeWordsOf(TCodeSearch list,
                                         std::initializer_list<std::pair<int, TCode>> columns) {
  std::vector<TSearchCodeWord> words;
  for (const auto& [column, code] : columns)
    for (const TCodeText& row : CodeTexts())
      if (row.of == code && (row.searchedIn & list)) words.push_back({column, row.text, row.code});
  return words;
}

int32_t IntOf(const AnsiStringHash& row, const std::string& column) {
  const auto it = row.find(column);
  return it == row.end() ? 0 : StrToIntDef(Trim(it->second), 0);
}

}  // namespace

bool JoinShownVINs(const TDBToolkit& db, TDBRowList& rows, const std::string& vehicleColumn,
                   const std::string& vinColumn, bool withMore) {
  TSQLParams ids;
  for (const AnsiStringHash& row : rows)
    if (const int32_t id = IntOf(row, vehicleColumn); id > 0) ids.push_back(id);
  if (ids.empty()) return true;
  struct TShown {
    std::string first;
    int32_t count = 0;
  };
  std::map<int32_t, TShown> shown;
  const int32_t read = db.SelectEach("SELECT id_vehicle, vin FROM VINs WHERE id_vehicle IN (" +
                                         Marks(ids.size()) + ") ORDER BY id_vehicle, id",
                                     ids, [&shown](const TDBRow& row) {
                                       TShown& vehicle = shown[StrToIntDef(row["id_vehicle"], 0)];
                                       if (vehicle.count++ == 0) vehicle.first = row["vin"];
                                     });
  if (read < 0) return false;
  for (AnsiStringHash& row : rows) {
    const auto it = shown.find(IntOf(row, vehicleColumn));
    if (it == shown.end()) continue;
    std::string vin = it->second.first;
    if (withMore && it->second.count > 1) vin += " +" + std::to_string(it->second.count - 1);
    row[vinColumn] = std::move(vin);
  }
  return true;
}

// --- the AU list -------------------------------------------------------------------

namespace {

const char* const kAUPageHead =
    "SELECT A.ID, strftime('%d.%m.%Y', A.AUDate) as AUDate, A.Guideline as gl, A.PlateAssigned, A.Deleted, "
    "A.IncompleteMask, A.IncompleteSurvey, replace(strftime('%m/%Y', A.PlateUntil), '12/1899', '') AS "
    "PlateUntil, P.Surname || ' ' || P.Lastname AS Pruefername, V.LicensePlate, VG.Name, V.VehicleGroupID, "
    "V.ID as id_vehicle, V.KBA2, V.KBA3 ";
const char* const kAUFrom = "FROM AUs AS A ";
const char* const kPersonJoin = "left join Persons AS P on A.InspectorID = P.ID ";
const char* const kVehicleJoin = "left join Vehicle AS V on A.VehicleID = V.ID ";
const char* const kVinJoin = "left join VINs AS VIN on A.VehicleID = VIN.ID_vehicle ";
const char* const kGroupJoin = "left join VehicleGroups AS VG on V.VehicleGroupID = VG.ID ";

std::string AUStatusCondition(const TAUListFilter& filter) {
  const std::string setAsideClear = "(A.IncompleteMask & " + std::to_string(uint32_t(imSetAside)) + " = 0)";
  std::string condition = filter.deleted ? setAsideClear : "A.Deleted != 1 and " + setAsideClear;
  if (filter.incomplete) condition = "(A.IncompleteMask > 0) and " + setAsideClear + " and A.Deleted != 1";
  if (filter.version4) condition = filter.deleted ? std::string() : "A.Deleted != 1";
  return condition;
}

}  // namespace

TAUList::TAUList()
    : TPagedListQuery(
          {"A.ID", "A.AUDate", "VG.Name", "V.VehicleGroupID", "VIN.Vin", "V.LicensePlate", "A.PlateUntil",
           "A.PlateAssigned", "(P.Surname || ' ' || P.Lastname)", "V.KBA2", "V.KBA3"},
          {"A.ID"}) {}

const std::vector<TSearchCodeWord>& TAUList::CodeWords() {
  static const std::vector<TSearchCodeWord> words = CodeWordsOf(csAUList, {{7, TCode::PlateAssigned}});
  return words;
}

TPageStatements TAUList::Statements(const TAUListFilter& filter, int32_t searchFields) const {
  TPageStatements s;
  const std::string year = YearRange("A.AUDate", filter.firstYear, filter.lastYear, s.params);
  std::string where = Where({year, AUStatusCondition(filter)}, searchFields, s.params);
  // A VIN searched but not sorted by is asked of the vehicle's VINs, which
  // then need not multiply its AU.
  const std::string vinSearched = "VIN.Vin like ?";
  const std::string asked =
      "exists (select 1 from VINs AS VIN where VIN.ID_vehicle = A.VehicleID and " + vinSearched + ")";
  if (!Uses(OrderBy, "VIN"))
    for (size_t at = where.find(vinSearched); at != std::string::npos;
         at = where.find(vinSearched, at + asked.size()))
      where.replace(at, vinSearched.size(), asked);
  // Only what the filters and the sort name is joined: the person and the
  // vehicle by their keys add no rows; a vehicle's VINs sorted by multiply
  // its AU, which the grouping folds again.
  const std::string used = where + " " + OrderBy;
  const bool group = Uses(used, "VG");
  const bool vehicle = group || Uses(used, "V");
  const bool vin = Uses(OrderBy, "VIN");
  std::string joins;
  if (Uses(used, "P")) joins += kPersonJoin;
  if (vehicle) joins += kVehicleJoin;
  if (vin) joins += kVinJoin;
  if (group) joins += kGroupJoin;
  s.ids = std::string("SELECT A.ID AS ID ") + kAUFrom + joins + where + (vin ? " group by A.ID" : "");
  s.count = "SELECT COUNT(*) AS Anzahl FROM (" + s.ids + ")";
  // The whole list unfiltered: all AUs less the few it leaves out, both
  // counted from indexes, instead of reading every record of the history.
  if (year.empty() && SearchText.empty() && !filter.deleted && !filter.incomplete && !filter.version4)
    s.count = std::string("SELECT (SELECT COUNT(*) FROM AUs) - (SELECT COUNT(*) FROM AUs WHERE ") +
              kHiddenAUCondition + ") AS Anzahl";
  s.reversible = !vin;
  s.rowsHead =
      std::string(kAUPageHead) + kAUFrom + kPersonJoin + kVehicleJoin + kGroupJoin + "where A.ID in ";
  s.rowId = "ID";
  return s;
}

bool TAUList::Load(TDBToolkit& db, const TAUListFilter& filter, int32_t searchFields, TDBRowList& rows) {
  if (!TPagedListQuery::Load(db, Statements(filter, searchFields), rows)) return false;
  for (AnsiStringHash& row : rows) {
    row["PlateAssigned"] = PlateAssignedText(row["PlateAssigned"]);
    if (row["Deleted"] == "0") {
      const int32_t mask = IntOf(row, "IncompleteMask");
      const int32_t missing =
          filter.glueSealCounts ? mask : int32_t(uint32_t(mask) & ~uint32_t(imGlueBadgeMissing));
      row["Deleted"] = missing > 0 ? "2" : "0";
      if (uint32_t(mask) & imSetAside) row["Deleted"] = "3";
      if (row["IncompleteSurvey"] == "1") row["Deleted"] = "4";
    }
  }
  if (JoinShownVINs(db, rows, "id_vehicle", "vin", true)) return true;
  rows.clear();
  return false;
}

// --- the GAP/GSP list ----------------------------------------------------------------

namespace {

const char* const kGAPSelect =
    "SELECT G.ID, strftime('%d.%m.%Y', G.GAPDate) as GAPDate, VE.GASMode, G.PlateAssigned, G.Deleted, "
    "P.Surname || ' ' || P.Lastname AS Pruefername, V.LicensePlate, V.VIN, V.id as id_vehicle, VE.KBA1, "
    "V.KBA2, V.KBA3 ";
const char* const kGAPFrom = "FROM GAP AS G ";
const char* const kGAPPersonJoin = "left join Persons AS P on G.InspectorID = P.ID ";
const char* const kGAPVehicleJoin = "left join viewVehicleVin AS V on G.VehicleID = V.ID ";
const char* const kGAPExtJoin = "left join VehicleExtInfo AS VE on G.VehicleID = VE.VehicleID ";

}  // namespace

TGAPList::TGAPList()
    : TPagedListQuery({"G.ID", "G.GAPDate", "VE.GASMode", "V.VIN", "V.LicensePlate", "G.PlateAssigned",
                       // The expression, not its alias, so that the count can search it too.
                       "(P.Surname || ' ' || P.Lastname)", "VE.KBA1", "V.KBA2", "V.KBA3"},
                      {"G.GAPDate", "G.ID"}) {}

const std::vector<TSearchCodeWord>& TGAPList::CodeWords() {
  static const std::vector<TSearchCodeWord> words =
      CodeWordsOf(csGAPList, {{5, TCode::PlateAssigned}, {2, TCode::GasMode}});
  return words;
}

TPageStatements TGAPList::Statements(const TGAPListFilter& filter, int32_t searchFields) const {
  TPageStatements s;
  const std::string year = YearRange("G.GAPDate", filter.firstYear, filter.lastYear, s.params);
  const std::string where =
      Where({year, filter.deleted ? "G.Deleted >= 0" : "G.Deleted = 0"}, searchFields, s.params);
  const std::string used = where + " " + OrderBy;
  // A vehicle's VINs (the view) multiply its inspection; the grouping folds
  // them again.
  const bool vehicle = Uses(used, "V");
  std::string joins;
  if (Uses(used, "P")) joins += kGAPPersonJoin;
  if (vehicle) joins += kGAPVehicleJoin;
  if (Uses(used, "VE")) joins += kGAPExtJoin;
  s.ids = std::string("SELECT G.ID AS ID ") + kGAPFrom + joins + where + (vehicle ? " group by G.ID" : "");
  s.count = "SELECT COUNT(*) AS Anzahl FROM (" + s.ids + ")";
  s.rowsHead =
      std::string(kGAPSelect) + kGAPFrom + kGAPPersonJoin + kGAPVehicleJoin + kGAPExtJoin + "where G.ID in ";
  s.rowsTail = " group by G.ID";
  s.rowId = "ID";
  return s;
}

bool TGAPList::Load(TDBToolkit& db, const TGAPListFilter& filter, int32_t searchFields, TDBRowList& rows) {
  if (!TPagedListQuery::Load(db, Statements(filter, searchFields), rows)) return false;
  for (AnsiStringHash& row : rows) {
    row["PlateAssigned"] = PlateAssignedText(row["PlateAssigned"]);
    row["GASMode"] = GasModeText(row["GASMode"]);
  }
  if (JoinShownVINs(db, rows, "id_vehicle", "VIN", false)) return true;
  rows.clear();
  return false;
}

// --- the vehicle picker -------------------------------------------------------------

namespace {

// The result names are the ones the rows are read by.
const char* const kCarSelect =
    "select distinct V.ID as \"V.ID\", V.LicensePlate as \"V.LicensePlate\", VG.Name as VehicleGroup, "
    "V.KBA2 as \"V.KBA2\", V.KBA3 as \"V.KBA3\", "
    "replace(strftime('%d.%m.%Y', V.InitialRegistration), '30.12.1899', '') as Initial ";
const char* const kGasSelect =
    "select distinct V.ID as \"V.ID\", V.LicensePlate as \"V.LicensePlate\", VExt.KBA1 as \"VExt.KBA1\", "
    "V.KBA2 as \"V.KBA2\", V.KBA3 as \"V.KBA3\", VExt.GASMode as \"VExt.GASMode\", "
    "replace(strftime('%d.%m.%Y', V.InitialRegistration), '30.12.1899', '') as Initial ";
const char* const kPickFrom = "from VIEWVEHICLEVIN V ";
const char* const kPickGroupJoin = "LEFT JOIN VehicleGroups  VG ON VG.ID = V.VehicleGroupID ";
const char* const kPickExtJoin = "LEFT JOIN VehicleExtInfo VExt ON V.ID = VExt.VehicleID ";

}  // namespace

TVehiclePickList::TVehiclePickList(TVehiclePick kind) : TPagedListQuery({}, {"V.ID"}), kind_(kind) {
  SetKind(kind);
}

void TVehiclePickList::SetKind(TVehiclePick kind) {
  kind_ = kind;
  if (kind == TVehiclePick::GasSystems)
    Columns = {
        "V.ID",  "V.InitialRegistration", "V.LicensePlate", "VExt.GASMode", "V.vin", "VExt.KBA1", "V.KBA2",
        "V.KBA3"};
  else
    Columns = {"V.ID", "V.InitialRegistration", "V.LicensePlate", "VG.Name", "V.VIN", "V.KBA2", "V.KBA3"};
}

const std::vector<TSearchCodeWord>& TVehiclePickList::CodeWords() const {
  static const std::vector<TSearchCodeWord> gasModes = CodeWordsOf(csVehiclePicker, {{3, TCode::GasMode}});
  static const std::vector<TSearchCodeWord> none;
  return kind_ == TVehiclePick::GasSystems ? gasModes : none;
}

TPageStatements TVehiclePickList::Statements(const std::vector<int32_t>& among, int32_t searchFields) const {
  TPageStatements s;
  const bool gas = kind_ == TVehiclePick::GasSystems;
  std::string kind;
  if (kind_ == TVehiclePick::Motorcycles)
    kind = "(VG.ID = 100 or VG.ID = 101)";
  else if (kind_ == TVehiclePick::Cars)
    kind = "VG.ID >= 1 and VG.ID <= 8";
  else if (kind_ == TVehiclePick::Among) {
    kind = "V.ID in ( " + (among.empty() ? std::string("NULL") : Marks(among.size())) + " )";
    for (int32_t id : among) s.params.push_back(id);
  }
  const std::string where = Where({kind}, searchFields, s.params);
  const std::string used = where + " " + OrderBy;
  std::string joins;
  if (!gas && Uses(used, "VG")) joins += kPickGroupJoin;
  if (gas && Uses(used, "VExt")) joins += kPickExtJoin;
  // The view holds a row per VIN: the vehicles with one, each once.
  s.ids = std::string("select V.ID AS ID ") + kPickFrom + joins + where + " group by V.ID";
  s.count = "SELECT COUNT(*) AS Anzahl FROM (" + s.ids + ")";
  s.rowsHead = std::string(gas ? kGasSelect : kCarSelect) + kPickFrom +
               (gas ? kPickExtJoin : kPickGroupJoin) + "where V.ID in ";
  s.rowId = "V.ID";
  return s;
}

bool TVehiclePickList::Load(TDBToolkit& db, const std::vector<int32_t>& among, int32_t searchFields,
                            TDBRowList& rows) {
  if (!TPagedListQuery::Load(db, Statements(among, searchFields), rows)) return false;
  if (kind_ == TVehiclePick::GasSystems)
    for (AnsiStringHash& row : rows) {
      std::string& mode = row["VExt.GASMode"];
      if (!mode.empty()) mode = GasModeText(mode);
    }
  for (AnsiStringHash& row : rows) row["V.VIN"].clear();
  if (JoinShownVINs(db, rows, "V.ID", "V.VIN", true)) return true;
  rows.clear();
  return false;
}
