// The AU list's worst case: 50,000 query rows of 12 columns filled into a
// list grid, then scrolled through page by page and clicked.
#include "Application.h"
#include "MultiStringGrid.h"
#include "Tcustomizedgrid.h"

#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <cstdio>
#include <string>

namespace {

// Also the index of the last data row in a filled grid, since row 0 holds the captions;
// BM_SelectionStep relies on this.
constexpr int kRows = 50000;
constexpr int kCols = 12;

// The captions, the ID under the empty caption.
const std::vector<std::string>& Columns() {
  static const std::vector<std::string> columns = {
      "",
      "Datum der AU",
      "Fahrzeuggruppe",
      "FahrzeuggruppenID",
      "KFZ Ident-Nr",
      "Kennzeichen",
      "Nächste AU",
      "Plakette / Siegel",
      "Prüfername",
      "Schlüssel-Nr. 2",
      "Schlüssel-Nr. 3",
      "Status",
  };
  return columns;
}

const std::vector<TGridRow>& Rows() {
  // Built on the first call and kept until the program ends, so the benchmarks share one list, and
  // a repeated call of a benchmark function doesn't build it again.
  static const std::vector<TGridRow> rows = [] {
    std::vector<TGridRow> list;
    list.reserve(kRows);
    char vin[32];
    char plate[16];
    for (int i = 0; i < kRows; ++i) {
      std::snprintf(vin, sizeof vin, "WVWZZZ1JZXW%06d", i);
      // The number runs from 1000 to 9999 and then repeats: i = 8999 gives 9999, i = 9000 gives
      // 1000 again.
      std::snprintf(plate, sizeof plate, "B-AB %d", 1000 + i % 9000);
      // The twelve texts follow the order of Columns(), so a caption moved there needs its value
      // moved here.
      list.push_back(
          {{std::to_string(i + 1), "2019-05-17", "Otto mit geregeltem Kat", std::to_string(1 + i % 7), vin,
            plate, "2021-05", std::to_string(700000 + i), "Müller, Hans", "0603", "ABC", "unvollständig"},
           i % 10 == 0 ? "1" : "0"});
    }
    return list;
  }();
  return rows;
}

// Bytes the heap has handed out and not taken back.
double HeapInUseMiB() { return double(mallinfo2().uordblks) / (1024.0 * 1024.0); }

// The second number in statm is the resident set in pages, counted here as 4 KiB each: 25,600
// pages give 102,400 KiB. An unreadable file gives 0.
long ResidentKiB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * 4;
}

void Layout(TMultiStringGrid& grid) {
  grid.SetColCount(kCols);
  grid.SetFixedCols(0);
  grid.SetFixedRows(1);
  grid.SetDefaultRowHeight(18);
  grid.SetOptions({bgoRangeSelect, bgoRowSelectByClick, bgoVertLine, bgoHorzLine, bgoHighlightActiveRows});
  grid.resize(1000, 600);
  grid.show();
}

void BM_FillGrid(benchmark::State& state) {
  // Fetched before the first heap reading, so that the test rows themselves don't count as the
  // grid's memory.
  const std::vector<TGridRow>& rows = Rows();
  TCustomizedGrid filler;
  const double heapBefore = HeapInUseMiB();
  const long before = ResidentKiB();
  auto grid = std::make_unique<TMultiStringGrid>();
  Layout(*grid);
  filler.FillGrid(Columns(), rows, grid.get());
  // Handles the events pending after show() and the fill, so what they allocate is in the readings
  // below.
  QApplication::processEvents();
  const long after = ResidentKiB();
  const double heapAfter = HeapInUseMiB();
  for (auto _ : state) {
    state.PauseTiming();
    // Emptied with the clock paused: each timed fill then starts from a list without rows.
    filler.FillGrid(Columns(), {}, grid.get());
    state.ResumeTiming();
    filler.FillGrid(Columns(), rows, grid.get());
    benchmark::DoNotOptimize(grid->RowCount());
  }
  // The grid's own memory: what the heap gave it; the resident growth is
  // smaller when it reuses memory the test rows freed while being built.
  state.counters["grid_heap_MiB"] = heapAfter - heapBefore;
  state.counters["rss_growth_MiB"] = double(after - before) / 1024.0;
  state.counters["rows"] = grid->RowCount() - 1;
}
BENCHMARK(BM_FillGrid)->Unit(benchmark::kMillisecond);

void BM_ScrollThroughGrid(benchmark::State& state) {
  TMultiStringGrid grid;
  Layout(grid);
  TCustomizedGrid filler;
  filler.FillGrid(Columns(), Rows(), &grid);
  QApplication::processEvents();
  QScrollBar* bar = grid.verticalScrollBar();
  // The scroll loop steps by this count, so it must be above zero or the loop would never end. At
  // 18 pixels a row, the 600 pixel height holds at most 33 full rows.
  const int page = grid.VisibleRowCount();
  int64_t pages = 0;
  for (auto _ : state) {
    for (int value = 0; value <= bar->maximum(); value += page) {
      bar->setValue(value);
      // repaint() paints at once, where update() would let Qt merge several pages into one paint.
      grid.viewport()->repaint();
      ++pages;
    }
    bar->setValue(0);
  }
  state.counters["pages_per_s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScrollThroughGrid)->Unit(benchmark::kMillisecond);

// A plain click clears every cell's selection state of the whole list.
void BM_SelectionStep(benchmark::State& state) {
  TMultiStringGrid grid;
  Layout(grid);
  TCustomizedGrid filler;
  filler.FillGrid(Columns(), Rows(), &grid);
  int row = 1;
  for (auto _ : state) {
    // Starts at 1, so the first step goes to row 50,000 and the next back to 1; each step thus
    // really changes the row.
    row = row == 1 ? kRows : 1;
    grid.SetRow(row);
    benchmark::DoNotOptimize(grid.SelectedRows.size());
  }
}
BENCHMARK(BM_SelectionStep)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must come before the application object, which picks its platform when constructed; a value
  // already set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  VumoApplication app(argc, argv);
  SetApplicationFont();
  // Takes the library's own flags out of argv, so whatever is left counts as unrecognized and ends
  // the program with 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
