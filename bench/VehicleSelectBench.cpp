// The vehicle picker's car list over 50,000 stored cars (1 to 3 VINs each),
// one page's load for each thing the user does: opening, the last page, a
// sort on every column, a search that hits 1 %. The baseline, measured in the
// same run, is the same page read the best raw way written by hand: the
// count and the page's IDs from the vehicles (a page past the middle read
// from the end), the rows of those IDs and their VINs in one query each,
// every value read as text, into a bare grid with the same cells. Each case
// prints both medians and their ratio; the heap with a page loaded and the
// peak RSS come last.
#include <sqlite3.h>

#include "AUVehicleSelectForm.h"
#include "Application.h"
#include "BenchData.h"
#include "BenchSupport.h"
#include "StringGrid.h"
#include "Tvehicle.h"
#include "Tvumoconfiguration.h"
#include "WindowBenchSupport.h"

#include <QApplication>

#include <malloc.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kVehicles = 50000;
constexpr int kRuns = 7;

// The cars, written with raw SQLite in one transaction.
void Generate(const std::string& path) {
  sqlite3* db = nullptr;
  CheckSqlite(sqlite3_open(path.c_str(), &db), db, "open");
  CheckSqlite(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
  {
    TBenchVehicles cars(db, "WVWZZZ1JZ%06d%c");
    std::mt19937 random(19);
    for (int i = 1; i <= kVehicles; ++i) {
      const std::string plate = BenchPlate(random, i);
      char date[16];
      std::snprintf(date, sizeof date, "%d-%02d-%02d", 1995 + int(random() % 28), 1 + int(random() % 12),
                    1 + int(random() % 28));
      const TBenchKeys keys = BenchKeyNumbers(random);
      const int group = 1 + int(random() % 8);
      cars.Add(i, plate, keys, group, date, 1 + int(random() % 3));
    }
  }
  CheckSqlite(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
  sqlite3_close(db);
}

// What a page of the car list is by hand: its order (a column, newest or
// highest first), a search.
struct TRawCars {
  int column = 1;
  std::string search{};  // a LIKE pattern of plate or VIN, or empty
};

// The page from the record at offset the best raw way, the same cells into
// a bare grid.
void Baseline(sqlite3* db, TStringGrid& grid, const TRawCars& page, int offset) {
  static const struct {
    const char* expression;
    const char* joins;
  } columns[] = {
      {"V.ID", ""},
      {"V.InitialRegistration", ""},
      {"V.LicensePlate", ""},
      {"VG.Name", "LEFT JOIN VehicleGroups VG ON VG.ID = V.VehicleGroupID"},
      {"(SELECT MIN(vin) FROM VINs WHERE id_vehicle = V.ID)", ""},
      {"V.KBA2", ""},
      {"V.KBA3", ""},
  };
  std::string where =
      "WHERE V.VehicleGroupID >= 1 AND V.VehicleGroupID <= 8 AND EXISTS (SELECT 1 FROM VINs WHERE id_vehicle "
      "= V.ID)";
  TSQLParams params;
  if (!page.search.empty()) {
    where += " AND (V.LicensePlate LIKE ?1 OR V.ID IN (SELECT id_vehicle FROM VINs WHERE vin LIKE ?1))";
    params.push_back(page.search);
  }
  const auto count = QueryTexts(db, "SELECT COUNT(*) FROM Vehicle V " + where, params);
  if (count.empty()) std::exit(1);
  const int total = std::atoi(count[0][0].c_str());
  const bool fromEnd = offset > total / 2 && offset < total;
  const std::string expression = columns[page.column].expression;
  TSQLParams limits = params;
  limits.push_back(fromEnd ? std::max(0, total - offset - 250) : offset);
  limits.push_back(fromEnd ? std::min(250, total - offset) : 250);
  auto ids = QueryTexts(db,
                        "SELECT V.ID FROM Vehicle V " + std::string(columns[page.column].joins) + " " +
                            where + " ORDER BY " + expression +
                            (fromEnd ? " ASC, V.ID ASC" : " DESC, V.ID DESC") + " LIMIT ?, ?",
                        limits);
  if (fromEnd) std::reverse(ids.begin(), ids.end());
  const auto rows =
      RowsOfIds(db,
                "SELECT V.ID, V.LicensePlate, VG.Name, V.KBA2, V.KBA3, replace(strftime('%d.%m.%Y', "
                "V.InitialRegistration), '30.12.1899', '') FROM Vehicle V LEFT JOIN VehicleGroups "
                "VG ON VG.ID = V.VehicleGroupID WHERE V.ID IN (",
                ids);
  const auto vins = RawVINs(db, rows, 0);
  // The page's columns as the grid shows them: ID, first registration,
  // plate, group, VIN, KBA2, KBA3.
  const int shown[] = {0, 5, 1, 2, -1, 3, 4};
  grid.BeginUpdate();
  grid.SetRowCount(int(std::max<size_t>(rows.size(), 1)) + 1);
  for (size_t r = 0; r < rows.size(); ++r) {
    std::string vin;
    if (const auto it = vins.find(rows[r][0]); it != vins.end()) {
      vin = it->second.first;
      if (it->second.second > 1) vin += " +" + std::to_string(it->second.second - 1);
    }
    for (int c = 0; c < 7; ++c) grid.SetCells(c, int(r) + 1, shown[c] < 0 ? vin : rows[r][size_t(shown[c])]);
  }
  grid.EndUpdate();
}

using TCase = TListLoadCase<TfrmAUVehicleSelectForm, TRawCars>;

// Back to the opening state without timing: no search, page 1, newest
// first registration first.
void Reset(TfrmAUVehicleSelectForm& f) {
  f.List.Search({}, 0);
  f.edtSearch->clear();
  f.List.FirstPage();
  f.List.Sort(1, false);
  f.SortVehicleList(1);
}

std::vector<TCase> Cases(int columns) {
  std::vector<TCase> cases = {
      {"opening", [](TfrmAUVehicleSelectForm&) {}, [](TfrmAUVehicleSelectForm& f) { f.LoadVehicleList(); }},
      {"last page",
       [](TfrmAUVehicleSelectForm& f) { f.List.LastPage(); },
       [](TfrmAUVehicleSelectForm& f) { f.LoadVehicleList(); },
       {},
       true},
      {"search 1 %",
       [](TfrmAUVehicleSelectForm& f) { f.edtSearch->setText("QZ"); },
       [](TfrmAUVehicleSelectForm& f) { f.sbSearchClick(); },
       {.search = "%QZ%"}},
  };
  for (int column = 0; column < columns; ++column)
    cases.push_back({"sort column " + std::to_string(column),
                     [column](TfrmAUVehicleSelectForm& f) { f.List.Sort(column, false); },
                     [column](TfrmAUVehicleSelectForm& f) { f.SortVehicleList(column); },
                     {.column = column}});
  return cases;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  VumoApplication app(argc, argv);
  SetApplicationFont();

  // With the lookup indexes a started program has made, for both.
  const TWindowBenchDatabase database(Generate);
  sqlite3* raw = database.raw;
  TStringGrid bareGrid;
  bareGrid.SetColCount(7);
  bareGrid.SetFixedRows(1);

  TVehicle vehicle;
  auto* form = new TfrmAUVehicleSelectForm(&vehicle, vsmCars, nullptr);
  form->show();  // the first load
  QApplication::processEvents();
  const double heapMiB = double(mallinfo2().uordblks) / (1024.0 * 1024.0);
  if (form->List.Total() != kVehicles) {
    std::fprintf(stderr, "the picker lists %d cars, not %d\n", form->List.Total(), kVehicles);
    return 1;
  }

  const TListLoadBench<TfrmAUVehicleSelectForm, TRawCars> bench{
      .title = "Vehicle picker, " + std::to_string(kVehicles) + " cars",
      .timed = "picker ms",
      .runs = kRuns,
      .reset = Reset,
      .rows = [](TfrmAUVehicleSelectForm& f) { return f.RowsOnPage; },
      .byHand = [&](const TRawCars& page, int offset) { Baseline(raw, bareGrid, page, offset); },
      .heapMiB = heapMiB};
  const int result = RunListLoads(*form, bench, Cases(form->ColumnCount()));
  delete form;
  return result;
}
