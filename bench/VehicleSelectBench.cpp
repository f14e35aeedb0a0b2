// The vehicle picker's car list over 50,000 stored cars (1 to 3 VINs each),
// one page's load for each thing the user does: opening, the last page, a
// sort on every column, a search that hits 1 %. The baseline, measured in the
// same run, runs the same page and count statements with the same values
// through raw SQLite (every value read as text, the VIN lookup per row
// included) and fills a bare grid with the same cells. Each case prints both
// medians and their ratio; the heap with a page loaded and the peak RSS come
// last.
#include <sqlite3.h>

#include "AUVehicleSelectForm.h"
#include "Application.h"
#include "BenchData.h"
#include "BenchSupport.h"
#include "StringGrid.h"
#include "Tvehicle.h"
#include "Tvumoconfiguration.h"

#include <QApplication>

#include <malloc.h>
#include <sys/resource.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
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

// The rows of a statement, every value as text.
// The car list's statement as the window builds it, from its state after a load.
std::string CarList(const TfrmAUVehicleSelectForm& f, std::vector<std::string>& values) {
  std::string list =
      "select distinct V.ID as \"V.ID\", V.LicensePlate as \"V.LicensePlate\", VG.Name as VehicleGroup, "
      "V.KBA2 as \"V.KBA2\", V.KBA3 as \"V.KBA3\", "
      "replace(strftime('%d.%m.%Y', V.InitialRegistration), '30.12.1899', '') as Initial "
      "from VIEWVEHICLEVIN V LEFT JOIN VehicleGroups  VG ON VG.ID = V.VehicleGroupID "
      "where VG.ID >= 1 and VG.ID <= 8";
  // The car layout's columns as searched.
  static const char* const kSearched[] = {
      "V.ID", "V.InitialRegistration", "V.LicensePlate", "VG.Name", "V.VIN", "V.KBA2", "V.KBA3"};
  std::string search;
  for (int i = 0; i < 7 && !f.List.SearchText().empty(); ++i) {
    if (!(f.SearchFields & (1 << i))) continue;
    search += (search.empty() ? " " : " or ") + std::string(kSearched[i]) + " like ?";
    values.push_back("%" + f.List.SearchText() + "%");
  }
  if (!search.empty()) list += " and (" + search + ")";
  return list;
}

// The same statements and cells the hard way.
void Baseline(sqlite3* db, TStringGrid& grid, const std::string& list, const std::string& page,
              const std::vector<std::string>& values) {
  const TSQLParams params(values.begin(), values.end());
  const auto rows = QueryTexts(db, page, params);
  // The page's columns as the grid shows them: ID, first registration,
  // plate, group, VIN, KBA2, KBA3.
  const int shown[] = {0, 5, 1, 2, -1, 3, 4};
  grid.BeginUpdate();
  grid.SetRowCount(int(std::max<size_t>(rows.size(), 1)) + 1);
  for (size_t r = 0; r < rows.size(); ++r) {
    const auto vins = QueryTexts(db, "SELECT vin, type FROM VINs WHERE id_vehicle = ? ORDER BY id",
                                 {std::atoi(rows[r][0].c_str())});
    std::string vin = vins.empty() ? std::string() : vins[0][0];
    if (vins.size() > 1) vin += " +" + std::to_string(vins.size() - 1);
    for (int c = 0; c < 7; ++c) grid.SetCells(c, int(r) + 1, shown[c] < 0 ? vin : rows[r][size_t(shown[c])]);
  }
  grid.EndUpdate();
  const auto count = QueryTexts(db, "select count(*) as Anzahl from (" + list + ")", params);
  if (count.empty()) std::exit(1);
}

struct TCase {
  std::string name;
  std::function<void(TfrmAUVehicleSelectForm&)> prepare;  // untimed
  std::function<void(TfrmAUVehicleSelectForm&)> act;      // one page's load
};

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
      {"last page", [](TfrmAUVehicleSelectForm& f) { f.List.LastPage(); },
       [](TfrmAUVehicleSelectForm& f) { f.LoadVehicleList(); }},
      {"search 1 %", [](TfrmAUVehicleSelectForm& f) { f.edtSearch->setText("QZ"); },
       [](TfrmAUVehicleSelectForm& f) { f.sbSearchClick(); }},
  };
  for (int column = 0; column < columns; ++column)
    cases.push_back({"sort column " + std::to_string(column),
                     [column](TfrmAUVehicleSelectForm& f) { f.List.Sort(column, false); },
                     [column](TfrmAUVehicleSelectForm& f) { f.SortVehicleList(column); }});
  return cases;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  VumoApplication app(argc, argv);
  SetApplicationFont();

  TBenchProgramFolder folder;
  Generate(folder.Database());
  setenv("VUMO_APP_DIR", folder.dir.c_str(), 1);
  OpenBenchConnection(folder.Database());
  LoadConfiguration();
  ConfigInitialized = true;

  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(folder.Database().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 1;
  TStringGrid bareGrid;
  bareGrid.SetColCount(7);
  bareGrid.SetFixedRows(1);

  TVehicle vehicle;
  auto* form = new TfrmAUVehicleSelectForm(&vehicle, vsmCars, nullptr);
  form->show();  // the first load
  QApplication::processEvents();
  struct mallinfo2 heap = mallinfo2();
  const double heapMiB = double(heap.uordblks) / (1024.0 * 1024.0);
  if (form->List.Total() != kVehicles) {
    std::fprintf(stderr, "the picker lists %d cars, not %d\n", form->List.Total(), kVehicles);
    return 1;
  }

  std::printf("Vehicle picker, %d cars: one page's load, median of %d runs\n", kVehicles, kRuns);
  std::printf("%-16s %10s %12s %7s %6s\n", "case", "picker ms", "baseline ms", "ratio", "rows");
  double worst = 0;
  for (const TCase& c : Cases(form->ColumnCount())) {
    std::vector<double> ours, base;
    int rows = 0;
    for (int run = 0; run < kRuns; ++run) {
      Reset(*form);
      c.prepare(*form);
      ours.push_back(MillisecondsOf([&] { c.act(*form); }));
      rows = form->RowsOnPage;
      std::vector<std::string> values;
      const std::string list = CarList(*form, values);
      const TPagedListQuery& loaded = form->List.Loaded();
      const std::string page = list + " " + ListStatements(loaded).order + " limit " +
                               std::to_string(loaded.page.Offset()) + ", " + std::to_string(loaded.page.size);
      base.push_back(MillisecondsOf([&] { Baseline(raw, bareGrid, list, page, values); }));
    }
    const double ratio = MedianOf(ours) / MedianOf(base);
    worst = std::max(worst, ratio);
    std::printf("%-16s %10.2f %12.2f %7.2f %6d\n", c.name.c_str(), MedianOf(ours), MedianOf(base), ratio,
                rows);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("worst ratio %.2f (goal: at most 2)\n", worst);
  std::printf("heap in use with a page loaded: %.1f MiB; peak RSS: %.1f MiB\n", heapMiB,
              usage.ru_maxrss / 1024.0);

  delete form;
  sqlite3_close(raw);
  delete DBConnection;
  DBConnection = nullptr;
  return 0;
}
