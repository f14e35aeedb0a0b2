// The AU list's queries: the count and the page with the year, status and
// search filters, the rewriting of each row, the search condition and the
// sort order. Every typed text reaches SQLite as a bound value.
#include "AUDataForm.h"

#include "AppPaths.h"
#include "Strings.h"
#include "Tvehicle.h"
#include "Tvumoconfiguration.h"

namespace {

constexpr uint32_t kSetAside = imSetAside;                 // taken over from version 4
constexpr uint32_t kGlueSealMissing = imGlueBadgeMissing;  // the glue seal is still to be assigned

const char* const kPageHead =
    "SELECT A.ID, strftime('%d.%m.%Y', A.AUDate) as AUDate, A.Guideline as gl, A.PlateAssigned, A.Deleted, "
    "A.IncompleteMask, A.IncompleteSurvey, replace(strftime('%m/%Y', A.PlateUntil), '12/1899', '') AS PlateUntil, "
    "P.Surname || ' ' || P.Lastname AS Pruefername, V.LicensePlate, VG.Name, V.VehicleGroupID, V.ID as id_vehicle, "
    "V.KBA2, V.KBA3 ";
const char* const kFrom =
    "FROM AUs AS A left join Persons AS P on A.InspectorID = P.ID left join Vehicle AS V on A.VehicleID = V.ID ";
const char* const kVinJoin = "left join VINs AS VIN on A.VehicleID = VIN.ID_vehicle ";
const char* const kGroupJoin = "left join VehicleGroups AS VG on V.VehicleGroupID = VG.ID ";

std::string PlateAssignedText(int code) {
  switch (code) {
    case 0: return "nicht zugeteilt";
    case 1: return "zugeteilt";
    case 2: return "durch StVa";
    default: return {};
  }
}

int IntOf(const AnsiStringHash& row, const std::string& column) {
  const auto it = row.find(column);
  return it == row.end() ? 0 : StrToIntDef(Trim(it->second), 0);
}

}  // namespace

void TfrmAuData::BuildSearchCondition() {
  std::string c;
  SearchConditionValues = 0;
  for (int i = 0; i < sgAU->ColCount() && i < kColumnCount; ++i) {
    if (!(SearchFields & (1 << i))) continue;
    c += " ";
    if (c.size() > 4) c += "or ";
    c += ColumnExpressions[size_t(i)] + " like ?";
    ++SearchConditionValues;
  }
  SearchCondition = c.empty() ? std::string() : "(" + c + ")";
}

void TfrmAuData::sbSearchClick() {
  std::string t = edtSearch->text().toStdString();
  SearchText = t;
  // The shown words of "Plakette / Siegel" stand for the stored codes.
  if (SearchFields & 128) {
    if (t == "zugeteilt") t = "1";
    else if (t == "nicht zugeteilt") t = "0";
    else if (t == "durch StVa") t = "2";
    SearchText = t;
  }
  // A German date (dd.mm.yyyy or mm.yyyy) is searched in its stored form.
  if (t.find('.') == 2) {
    if (t.size() == 7) SearchText = t.substr(3, 4) + "-" + t.substr(0, 2);
    if (t.size() == 10) SearchText = t.substr(6, 4) + "-" + t.substr(3, 2) + "-" + t.substr(0, 2);
  }
  PageNumber = 1;
  PageOffset = 0;
  LoadList();
}

std::string TfrmAuData::StatusCondition() const {
  const std::string setAsideClear = "(A.IncompleteMask & " + std::to_string(kSetAside) + " = 0)";
  std::string condition =
      cbIsDeleted->isChecked() ? setAsideClear : "A.Deleted != 1 and " + setAsideClear;
  if (cbIsIncomplete->isChecked()) condition = "(A.IncompleteMask > 0) and " + setAsideClear + " and A.Deleted != 1";
  if (cbIsOld->isChecked()) condition = cbIsDeleted->isChecked() ? std::string() : "A.Deleted != 1";
  return condition;
}

std::string TfrmAuData::FilterClause(TSQLParams& params) const {
  std::string where;
  auto add = [&where](const std::string& condition) {
    if (condition.empty()) return;
    where += where.empty() ? "where " : " and ";
    where += condition;
  };
  add(YearCondition);
  add(StatusCondition());
  // An empty search text filters nothing: it would drop the records whose
  // chosen columns are empty (an AU without inspector).
  if (!SearchText.empty() && !SearchCondition.empty()) {
    add(SearchCondition);
    for (int i = 0; i < SearchConditionValues; ++i) params.push_back("%" + SearchText + "%");
  }
  return where + " ";
}

void TfrmAuData::RewriteRows(TDBRowList& rows) const {
  const bool glueSealCounts = StrToIntDef(Trim(GetConfigValue("EnableGlueBadge")), 0) & 2;
  for (AnsiStringHash& row : rows) {
    row["PlateAssigned"] = PlateAssignedText(IntOf(row, "PlateAssigned"));
    if (row["Deleted"] == "0") {
      const int32_t mask = IntOf(row, "IncompleteMask");
      const int32_t missing = glueSealCounts ? mask : int32_t(uint32_t(mask) & ~kGlueSealMissing);
      row["Deleted"] = missing > 0 ? "2" : "0";
      if (uint32_t(mask) & kSetAside) row["Deleted"] = "3";
      if (row["IncompleteSurvey"] == "1") row["Deleted"] = "4";
    }
    const int32_t vehicleId = IntOf(row, "id_vehicle");
    if (vehicleId <= 0) continue;
    const VINList vins = TVehicle::LoadVINs(vehicleId, toolkit);
    if (vins.Count() == 0) continue;
    std::string vin = vins.At(0).vin;
    if (vins.Count() > 1) vin += " +" + std::to_string(vins.Count() - 1);
    row["vin"] = std::move(vin);
  }
}

void TfrmAuData::LoadList() {
  TSQLParams params;
  const std::string where = FilterClause(params);
  // A vehicle's VINs multiply its rows, which the grouping folds again; they
  // are joined only where the VIN column is searched or sorted, which gives
  // the same records at a fraction of the cost.
  const bool vinUsed = where.find("VIN.") != std::string::npos || OrderBy.find("VIN.") != std::string::npos;
  const std::string grouped =
      std::string(kFrom) + (vinUsed ? kVinJoin : "") + kGroupJoin + where + "group by A.ID";

  // The count sees exactly the records the pages show.
  TDBRowList rows;
  TotalCount = 0;
  if (toolkit.Select("SELECT COUNT(*) as Anzahl FROM (SELECT A.ID " + grouped + ")", rows, params))
    TotalCount = StrToIntDef(Trim(rows[0]["Anzahl"]), 0);
  FitPageToCount(TotalCount, PageSize, PageNumber, PageOffset, LastPageIndex);

  SqlText = std::string(kPageHead) + grouped + " " + OrderBy + " limit " + std::to_string(PageOffset) + ", " +
            std::to_string(PageSize);
  SqlParams = params;
  rows.clear();
  toolkit.Select(SqlText, rows, SqlParams);
  RewriteRows(rows);
  customizedGrid.FillGrid(rows, CaptionColumns, sgAU);

  if (sgAU->RowCount() < PageSize + 1) LastPageIndex = PageNumber - 1;
  SetPagingControls();
  sgAUClick();
  BuildSearchCondition();
}

void TfrmAuData::SortList() {
  const std::string& column = ColumnExpressions[size_t(SortColumn)];
  if (SortDescending == 1) {
    OrderBy = "order by " + column + " asc,  " + ColumnExpressions[0] + "  asc";
    SortDescending = 0;
  } else {
    OrderBy = "order by " + column + " desc,  " + ColumnExpressions[0] + "  desc";
    SortDescending = 1;
  }
  LoadList();
  customizedGrid.DrawSortArrow(SortColumn, SortDescending, sgAU, qvt::QVStringA(GetAppDir().c_str()));
}
