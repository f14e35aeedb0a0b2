// The AU list on a decade of records: 50,000 generated AUs (1 to 3 VINs a
// vehicle, some deleted, incomplete, taken over from version 4), one page's
// load for each thing the user does: opening, the last page, a year, each
// check box, a sort on every column, a search that hits 1 %. The baseline,
// measured in the same run, reads the page IDs first through raw SQLite (the
// count and the IDs joining only what the filters name, then the rows and
// the VINs of those IDs, every value read as text) and fills a bare grid
// with the same cells. Each case
// prints both medians and their ratio; the heap with a page loaded and the
// peak RSS come last.
#include <sqlite3.h>

#include "AUDataForm.h"
#include "BenchData.h"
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

// The best raw query the hard way: the count and the page's IDs joining
// only what the filters name, the page's rows and its VINs for those IDs,
// the same cells into a bare grid.
void Baseline(sqlite3* db, TStringGrid& grid, const TListStatements& statements) {
  const auto rows = RawPageIdsFirst(db, statements);
  const auto vins = RawVINs(db, rows, 12);
  // The page's columns as the grid shows them: ID, date, group name, group
  // ID, VIN, plate, valid until, badge, inspector, KBA2, KBA3.
  const int shown[] = {0, 1, 10, 11, -1, 9, 7, 3, 8, 13, 14};
  grid.BeginUpdate();
  grid.SetRowCount(int(rows.size()) + 1);
  for (size_t r = 0; r < rows.size(); ++r) {
    std::string vin;
    if (const auto it = vins.find(rows[r][12]); it != vins.end()) {
      vin = it->second.first;
      if (it->second.second > 1) vin += " +" + std::to_string(it->second.second - 1);
    }
    for (int c = 0; c < 11; ++c) grid.SetCells(c, int(r) + 1, shown[c] < 0 ? vin : rows[r][size_t(shown[c])]);
  }
  grid.EndUpdate();
}

struct TCase {
  std::string name;
  std::function<void(TfrmAuData&)> prepare;  // untimed
  std::function<void(TfrmAuData&)> act;      // one page's load
};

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
  std::vector<TCase> cases = {
      {"opening", [](TfrmAuData&) {}, [](TfrmAuData& f) { f.LoadList(); }},
      {"last page", [](TfrmAuData& f) { f.List.LastPage(); }, [](TfrmAuData& f) { f.LoadList(); }},
      {"year", [](TfrmAuData&) {}, [](TfrmAuData& f) { f.rbYear3->click(); }},
      {"deleted shown", [](TfrmAuData&) {}, [](TfrmAuData& f) { f.cbIsDeleted->setChecked(true); }},
      {"incomplete only", [](TfrmAuData&) {}, [](TfrmAuData& f) { f.cbIsIncomplete->setChecked(true); }},
      {"version 4 shown", [](TfrmAuData&) {}, [](TfrmAuData& f) { f.cbIsOld->setChecked(true); }},
      {"search 1 %", [](TfrmAuData& f) { f.edtSearch->setText("QZ"); },
       [](TfrmAuData& f) { f.sbSearchClick(); }},
  };
  for (int column = 0; column < TfrmAuData::kColumnCount; ++column)
    cases.push_back({"sort column " + std::to_string(column),
                     [column](TfrmAuData& f) { f.List.Sort(column, false); },
                     [column](TfrmAuData& f) { f.SortList(column); }});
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
  struct mallinfo2 heap = mallinfo2();
  const double heapMiB = double(heap.uordblks) / (1024.0 * 1024.0);

  std::printf("AU list, %d AUs: one page's load, median of %d runs\n", kAUs, kRuns);
  std::printf("%-16s %10s %12s %7s %6s\n", "case", "list ms", "baseline ms", "ratio", "rows");
  double worst = 0;
  for (const TCase& c : Cases()) {
    std::vector<double> ours, base;
    int rows = 0;
    for (int run = 0; run < kRuns; ++run) {
      Reset(*form);
      c.prepare(*form);
      ours.push_back(MillisecondsOf([&] { c.act(*form); }));
      rows = form->sgAU->RowCount() - 1;
      const TListStatements statements = ListStatements(form->List.Loaded());
      base.push_back(MillisecondsOf([&] { Baseline(raw, bareGrid, statements); }));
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
  return 0;
}
