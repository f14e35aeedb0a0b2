// The AU list on a decade of records: 50,000 generated AUs (1 to 3 VINs a
// vehicle, some deleted, incomplete, taken over from version 4), one page's
// load for each thing the user does: opening, the last page, a year, each
// check box, a sort on every column, a search that hits 1 %. The baseline,
// measured in the same run, is the same page read the best raw way written
// by hand for each case (RawAUPage: the count and the page's IDs, then the
// rows and the VINs of those IDs, every value read as text), filling a bare
// grid with the same cells. Each case prints both medians and their ratio;
// the heap with a page loaded and the peak RSS come last.
#include <sqlite3.h>

#include "AUDataForm.h"
#include "BenchData.h"
#include "StringGrid.h"
#include "WindowBenchSupport.h"

#include <QApplication>

#include <malloc.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kAUs = 50000;
constexpr int kRuns = 7;

// The records, ten years of them.
void Generate(const std::string& path) {
  GenerateAUList(path,
                 {.aus = kAUs, .year = [](std::mt19937& random, int) { return 2012 + int(random() % 12); }});
}

// The page the best raw way (RawAUPage), its VINs, the same cells into a
// bare grid.
void Baseline(sqlite3* db, TStringGrid& grid, const TRawAUPage& page, int offset) {
  int total = 0;
  auto rows = RawAUPage(db, page, offset, total);
  const auto vins = RawVINs(db, rows, 12);
  // The page's columns as the grid shows them: ID, date, group name, group
  // ID, VIN, plate, valid until, badge, inspector, KBA2, KBA3.
  const int shown[] = {0, 1, 10, 11, -1, 9, 7, 3, 8, 13, 14};
  static const char* const badges[] = {"nicht zugeteilt", "zugeteilt", "durch StVa"};
  grid.BeginUpdate();
  grid.SetRowCount(int(rows.size()) + 1);
  for (size_t r = 0; r < rows.size(); ++r) {
    std::string vin;
    if (const auto it = vins.find(rows[r][12]); it != vins.end()) {
      vin = it->second.first;
      if (it->second.second > 1) vin += " +" + std::to_string(it->second.second - 1);
    }
    const int badge = std::atoi(rows[r][3].c_str());
    rows[r][3] = badge >= 0 && badge <= 2 ? badges[badge] : "";
    for (int c = 0; c < 11; ++c) grid.SetCells(c, int(r) + 1, shown[c] < 0 ? vin : rows[r][size_t(shown[c])]);
  }
  grid.EndUpdate();
}

// The filters by hand: the records shown unless asked, and the others.
const char* const kShown = "A.Deleted != 1 AND (A.IncompleteMask & 33554432 = 0)";

// Each column's order by hand, newest or highest first: a column of the AU
// through its index, a vehicle's (or its smallest VIN's, an inspector's)
// by a walk of that table's index with each one's AUs read through the
// index of a vehicle's (inspector's) AUs. Every generated AU has a vehicle
// with a VIN.
TRawAUPage SortedBy(int column) {
  static const struct {
    const char* expression;
    const char* from;
    const char* keyed;
  } columns[] = {
      {"A.ID", "AUs A", ""},
      {"A.AUDate", "AUs A", ""},
      {"VG.Name",
       "VehicleGroups VG CROSS JOIN Vehicle V ON V.VehicleGroupID = VG.ID CROSS JOIN AUs A ON A.VehicleID = "
       "V.ID",
       ""},
      {"V.VehicleGroupID", "Vehicle V CROSS JOIN AUs A ON A.VehicleID = V.ID", ""},
      {"VIN.vin", "VINs VIN CROSS JOIN AUs A ON A.VehicleID = VIN.id_vehicle",
       " AND NOT EXISTS (SELECT 1 FROM VINs W WHERE W.id_vehicle = VIN.id_vehicle AND (W.vin < VIN.vin OR "
       "(W.vin "
       "= VIN.vin AND W.id < VIN.id)))"},
      {"V.LicensePlate", "Vehicle V CROSS JOIN AUs A ON A.VehicleID = V.ID", ""},
      {"A.PlateUntil", "AUs A", ""},
      {"A.PlateAssigned", "AUs A", ""},
      {"(P.Surname || ' ' || P.Lastname)", "Persons P CROSS JOIN AUs A ON A.InspectorID = P.ID", ""},
      {"V.KBA2", "Vehicle V CROSS JOIN AUs A ON A.VehicleID = V.ID", ""},
      {"V.KBA3", "Vehicle V CROSS JOIN AUs A ON A.VehicleID = V.ID", ""},
  };
  const std::string expression = columns[column].expression;
  return {.where = std::string("WHERE ") + kShown + columns[column].keyed,
          .from = columns[column].from,
          .order = expression + " DESC, A.ID DESC",
          .reversed = expression + " ASC, A.ID ASC",
          .whole = true};
}

using TCase = TListLoadCase<TfrmAuData, TRawAUPage>;

// Back to the opening state without timing: all years, no box, no search,
// page 1, newest first.
void Reset(TfrmAuData& f) {
  const QSignalBlocker b1(f.cbIsDeleted), b2(f.cbIsIncomplete), b3(f.cbIsOld), b4(f.rbYearAll);
  f.cbIsDeleted->setChecked(false);
  f.cbIsIncomplete->setChecked(false);
  f.cbIsOld->setChecked(false);
  f.rbYearAll->setChecked(true);
  f.FirstYear = f.LastYear = 0;
  f.List.Search({}, 0);
  f.edtSearch->clear();
  f.List.FirstPage();
  f.List.Sort(1, false);
  f.SortList(1);
}

std::vector<TCase> Cases() {
  const auto where = [](const std::string& condition, TSQLParams params = {}) {
    return TRawAUPage{.where = "WHERE " + condition, .params = std::move(params)};
  };
  std::vector<TCase> cases = {
      {"opening", [](TfrmAuData&) {}, [](TfrmAuData& f) { f.LoadList(); }, SortedBy(1)},
      {"last page", [](TfrmAuData& f) { f.List.LastPage(); }, [](TfrmAuData& f) { f.LoadList(); },
       SortedBy(1), true},
      {"year", [](TfrmAuData&) {}, [](TfrmAuData& f) { f.rbYear3->click(); },
       where(std::string("A.AUDate >= ? AND A.AUDate < ? AND ") + kShown, {"2021-01-01", "2022-01-01"})},
      {"deleted shown", [](TfrmAuData&) {}, [](TfrmAuData& f) { f.cbIsDeleted->setChecked(true); },
       where("(A.IncompleteMask & 33554432 = 0)")},
      {"incomplete only", [](TfrmAuData&) {}, [](TfrmAuData& f) { f.cbIsIncomplete->setChecked(true); },
       where("A.IncompleteMask > 0 AND (A.IncompleteMask & 33554432 = 0) AND A.Deleted != 1")},
      {"version 4 shown", [](TfrmAuData&) {}, [](TfrmAuData& f) { f.cbIsOld->setChecked(true); },
       where("A.Deleted != 1")},
      // The matching vehicles first, then their AUs through their index.
      {"search 1 %", [](TfrmAuData& f) { f.edtSearch->setText("QZ"); },
       [](TfrmAuData& f) { f.sbSearchClick(); },
       where(std::string("A.VehicleID IN (SELECT ID FROM Vehicle WHERE LicensePlate LIKE ?1 UNION SELECT "
                         "id_vehicle FROM VINs WHERE vin LIKE ?1) AND ") +
                 kShown,
             {"%QZ%"})},
  };
  for (int column = 0; column < int(TAUList().Columns().size()); ++column)
    cases.push_back({"sort column " + std::to_string(column),
                     [column](TfrmAuData& f) { f.List.Sort(column, false); },
                     [column](TfrmAuData& f) { f.SortList(column); }, SortedBy(column)});
  return cases;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  VumoApplication app(argc, argv);
  SetWindowBenchSettings(EncodeDate(2021, 6, 1));  // year radios 2019 to 2022
  const TWindowBenchDatabase database(Generate);
  sqlite3* raw = database.raw;
  TStringGrid bareGrid;
  bareGrid.SetColCount(11);
  bareGrid.SetFixedRows(1);

  auto* form = new TfrmAuData;
  form->show();  // the first load
  QApplication::processEvents();
  const double heapMiB = double(mallinfo2().uordblks) / (1024.0 * 1024.0);
  const TListLoadBench<TfrmAuData, TRawAUPage> bench{
      .title = "AU list, " + std::to_string(kAUs) + " AUs",
      .runs = kRuns,
      .reset = Reset,
      .rows = [](TfrmAuData& f) { return f.sgAU->RowCount() - 1; },
      .byHand = [&](const TRawAUPage& page, int offset) { Baseline(raw, bareGrid, page, offset); },
      .heapMiB = heapMiB};
  const int result = RunListLoads(*form, bench, Cases());
  delete form;
  return result;
}
