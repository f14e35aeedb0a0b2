// The GAP/GSP list on 50,000 generated inspections (1 or 2 VINs a vehicle,
// one in eight without extended information, about 10 % deleted): one
// page's load for the first page, the last page and a search over the
// factory's search columns (VIN and plate) that hits 1 %. Each load counts,
// reads the page, the VINs of its vehicles, maps the codes to texts and
// fills the grid. The baseline, measured in the same run, runs the same
// count and page statements with the same values through raw SQLite (every
// column read as text, the VIN lookup per row included) and fills a bare
// grid with the same cells. Each case prints both medians and their ratio;
// the heap with a page loaded and the peak RSS come last.
#include <sqlite3.h>

#include "BenchData.h"
#include "GAPDataForm.h"
#include "StringGrid.h"
#include "WindowBenchSupport.h"

#include <QApplication>

#include <malloc.h>
#include <sys/resource.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kGAPs = 50000;
constexpr int kRuns = 7;

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  CheckSqlite(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db, sql);
  return statement;
}

// The records, written with raw SQLite in one transaction.
void Generate(const std::string& path) {
  sqlite3* db = nullptr;
  CheckSqlite(sqlite3_open(path.c_str(), &db), db, "open");
  CheckSqlite(sqlite3_exec(db,
                           "BEGIN; INSERT INTO Persons (ID, Surname, Lastname) VALUES (1, 'Karl', 'Meier'), "
                           "(2, 'Anna', 'Schulz');",
                           nullptr, nullptr, nullptr),
              db, "persons");
  auto vehicles = std::make_unique<TBenchVehicles>(db, "WVWZZZ1KZ%06d%c");
  sqlite3_stmt* ext = Prepare(db,
                              "INSERT INTO VehicleExtInfo (VehicleID, KBA1, GASMode, VehicleManufacturerID, "
                              "VehicleTypeID) VALUES (?, '0100', ?, 0, 0)");
  sqlite3_stmt* gap =
      Prepare(db,
              "INSERT INTO GAP (ID, VehicleID, InspectorID, GAPDate, GasCheck, VisualCheck, "
              "FunctionalCheck, TightnessCheck, GAPResult, PlateAssigned, Code, PropulsionID, "
              "MoreChanges, Deleted) VALUES (?, ?, ?, ?, ?, 1, 1, 1, 1, ?, 0, 0, 0, ?)");
  std::mt19937 random(23);
  for (int i = 1; i <= kGAPs; ++i) {
    const std::string plate = BenchPlate(random, i);
    char date[16];
    std::snprintf(date, sizeof date, "%d-%02d-%02d", 2012 + int(random() % 12), 1 + int(random() % 12),
                  1 + int(random() % 28));
    const TBenchKeys keys = BenchKeyNumbers(random);
    vehicles->Add(i, plate, keys, 8, "2010-05-01", 1 + int(random() % 2));
    if (random() % 8 != 0) {
      sqlite3_reset(ext);
      sqlite3_bind_int(ext, 1, i);
      sqlite3_bind_int(ext, 2, int(random() % 2));
      CheckSqlite(sqlite3_step(ext), db, "ext row");
    }
    sqlite3_reset(gap);
    sqlite3_bind_int(gap, 1, i);
    sqlite3_bind_int(gap, 2, i);
    sqlite3_bind_int(gap, 3, 1 + i % 2);
    sqlite3_bind_text(gap, 4, date, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(gap, 5, int(random() % 3));
    sqlite3_bind_int(gap, 6, int(random() % 3));
    sqlite3_bind_int(gap, 7, random() % 10 == 0 ? 1 : 0);
    CheckSqlite(sqlite3_step(gap), db, "gap row");
  }
  vehicles.reset();
  for (sqlite3_stmt* s : {ext, gap}) sqlite3_finalize(s);
  CheckSqlite(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
  sqlite3_close(db);
}

// The page IDs first and the same cells the hard way.
void Baseline(sqlite3* db, TStringGrid& grid, const TListStatements& statements) {
  const auto rows = RawPageIdsFirst(db, statements);
  const auto vins = RawVINs(db, rows, 7);
  // The page's columns as the grid shows them: ID, date, gas system, VIN,
  // plate, badge, inspector, KBA1, KBA2, KBA3.
  const int shown[] = {0, 1, 2, -1, 6, 3, 5, 8, 9, 10};
  grid.BeginUpdate();
  grid.SetRowCount(int(rows.size()) + 1);
  for (size_t r = 0; r < rows.size(); ++r) {
    const auto it = vins.find(rows[r][7]);
    const std::string vin = it == vins.end() ? std::string() : it->second.first;
    for (int c = 0; c < 10; ++c) grid.SetCells(c, int(r) + 1, shown[c] < 0 ? vin : rows[r][size_t(shown[c])]);
  }
  grid.EndUpdate();
}

struct TCase {
  const char* name;
  std::function<void(TfrmGAPData&)> prepare;  // untimed
  std::function<void(TfrmGAPData&)> act;      // one page's load
};

// Back to the opening state without timing: all years, no search, page 1.
void Reset(TfrmGAPData& f) {
  f.List.Search({}, 0);
  f.edtSearch->clear();
  f.List.FirstPage();
  f.LoadGAPList();
}

const TCase kCases[] = {
    {"first page", [](TfrmGAPData&) {}, [](TfrmGAPData& f) { f.LoadGAPList(); }},
    {"last page", [](TfrmGAPData& f) { f.List.LastPage(); }, [](TfrmGAPData& f) { f.LoadGAPList(); }},
    {"search 1 %", [](TfrmGAPData& f) { f.edtSearch->setText("QZ"); },
     [](TfrmGAPData& f) { f.sbSearchClick(); }},
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  VumoApplication app(argc, argv);
  SetWindowBenchSettings(EncodeDate(2021, 6, 1));
  const TWindowBenchDatabase database(Generate);
  sqlite3* raw = database.raw;
  TStringGrid bareGrid;
  bareGrid.SetColCount(TfrmGAPData::kColumnCount);
  bareGrid.SetFixedRows(1);

  auto* form = new TfrmGAPData;
  const size_t heapBefore = mallinfo2().uordblks;
  form->show();  // the first load
  QApplication::processEvents();
  const double heapMiB =
      double(mallinfo2().uordblks - std::min(heapBefore, mallinfo2().uordblks)) / (1024.0 * 1024.0);

  std::printf("GAP/GSP list, %d inspections: one page's load, median of %d runs\n", kGAPs, kRuns);
  std::printf("%-12s %10s %12s %7s %6s\n", "case", "list ms", "baseline ms", "ratio", "rows");
  double worst = 0;
  for (const TCase& c : kCases) {
    std::vector<double> ours, base;
    int rows = 0;
    for (int run = 0; run < kRuns; ++run) {
      Reset(*form);
      c.prepare(*form);
      ours.push_back(MillisecondsOf([&] { c.act(*form); }));
      rows = form->sgGAP->RowCount() - 1;
      const TListStatements statements = ListStatements(form->List.Loaded());
      base.push_back(MillisecondsOf([&] { Baseline(raw, bareGrid, statements); }));
    }
    const double ratio = MedianOf(ours) / MedianOf(base);
    worst = std::max(worst, ratio);
    std::printf("%-12s %10.2f %12.2f %7.2f %6d\n", c.name, MedianOf(ours), MedianOf(base), ratio, rows);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("worst ratio %.2f (goal: at most 2)\n", worst);
  std::printf("heap taken by the window with a page loaded: %.1f MiB; peak RSS: %.1f MiB\n", heapMiB,
              usage.ru_maxrss / 1024.0);

  delete form;
  return 0;
}
