// The AU list's queries: the year, status and search filters, the rewriting
// of each row. Every typed text reaches SQLite as a bound value.
#include "AUDataForm.h"

#include "AppPaths.h"
#include "FailureCause.h"
#include "Strings.h"
#include "Tvehicle.h"
#include "Tvumoconfiguration.h"

namespace {

constexpr uint32_t kSetAside = imSetAside;                 // taken over from version 4
constexpr uint32_t kGlueSealMissing = imGlueBadgeMissing;  // the glue seal is still to be assigned

const char* const kPageHead =
    "SELECT A.ID, strftime('%d.%m.%Y', A.AUDate) as AUDate, A.Guideline as gl, A.PlateAssigned, A.Deleted, "
    "A.IncompleteMask, A.IncompleteSurvey, replace(strftime('%m/%Y', A.PlateUntil), '12/1899', '') AS "
    "PlateUntil, "
    "P.Surname || ' ' || P.Lastname AS Pruefername, V.LicensePlate, VG.Name, V.VehicleGroupID, V.ID as "
    "id_vehicle, "
    "V.KBA2, V.KBA3 ";
const char* const kFrom =
    "FROM AUs AS A left join Persons AS P on A.InspectorID = P.ID left join Vehicle AS V on A.VehicleID = "
    "V.ID ";
const char* const kVinJoin = "left join VINs AS VIN on A.VehicleID = VIN.ID_vehicle ";
const char* const kGroupJoin = "left join VehicleGroups AS VG on V.VehicleGroupID = VG.ID ";

std::string PlateAssignedText(int code) {
  switch (code) {
    case 0:
      return "nicht zugeteilt";
    case 1:
      return "zugeteilt";
    case 2:
      return "durch StVa";
    default:
      return {};
  }
}

int IntOf(const AnsiStringHash& row, const std::string& column) {
  const auto it = row.find(column);
  return it == row.end() ? 0 : StrToIntDef(Trim(it->second), 0);
}

}  // namespace

void TfrmAuData::sbSearchClick() {
  // The shown words of "Plakette / Siegel" stand for the stored codes.
  static const std::vector<TSearchCodeWord> codeWords = {
      {7, "zugeteilt", "1"}, {7, "nicht zugeteilt", "0"}, {7, "durch StVa", "2"}};
  List.SearchText = StoredSearchText(edtSearch->text().toStdString(), SearchFields, codeWords);
  List.FirstPage();
  LoadList();
}

std::string TfrmAuData::StatusCondition() const {
  const std::string setAsideClear = "(A.IncompleteMask & " + std::to_string(kSetAside) + " = 0)";
  std::string condition = cbIsDeleted->isChecked() ? setAsideClear : "A.Deleted != 1 and " + setAsideClear;
  if (cbIsIncomplete->isChecked())
    condition = "(A.IncompleteMask > 0) and " + setAsideClear + " and A.Deleted != 1";
  if (cbIsOld->isChecked()) condition = cbIsDeleted->isChecked() ? std::string() : "A.Deleted != 1";
  return condition;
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
  const std::string where = List.Where({YearCondition, StatusCondition()}, SearchFields, params);
  // A vehicle's VINs multiply its rows, which the grouping folds again; they
  // are joined only where the VIN column is searched or sorted, which gives
  // the same records at a fraction of the cost.
  const bool vinUsed =
      where.find("VIN.") != std::string::npos || List.OrderBy.find("VIN.") != std::string::npos;
  const std::string grouped =
      std::string(kFrom) + (vinUsed ? kVinJoin : "") + kGroupJoin + where + " group by A.ID";

  // The count sees exactly the records the pages show.
  TDBRowList rows;
  if (!List.Load(toolkit, "SELECT A.ID ", kPageHead, grouped, params, rows)) {
    // The rows on screen stay, with the page and sort they were read with.
    const bool shown = List.RestoreShown();
    MessageDlg(WithFailureCause("Die AU-Liste konnte nicht gelesen werden."), mtError, mbOK);
    if (shown) return;
    rows.clear();
  }
  RewriteRows(rows);
  customizedGrid.FillGrid(rows, CaptionColumns, sgAU);

  SetPagingControls();
  sgAUClick();
}

void TfrmAuData::SortList() {
  List.ToggleSort();
  LoadList();
  customizedGrid.DrawSortArrow(List.SortColumn, List.SortDescending, sgAU,
                               qvt::QVStringA(GetAppDir().c_str()));
}
