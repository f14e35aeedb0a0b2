// The year's vehicles for the statistics: 20,000 AUs of 2018 among 60,000,
// loaded as a VehicleList, counted by the totals builder, by the guild's 39
// tables and by the seventeen yearly statistics and written as the guild's
// CSV, next to a baseline that runs the same query with raw SQLite
// and reads every column of every row.
#include <malloc.h>
#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchSupport.h"
#include "Csvexporter.h"
#include "Reporttablebuilders.h"
#include "Sqlclass.h"

namespace {

constexpr int kVehicles = 20000;
constexpr int kYears[] = {2016, 2017, 2018};
constexpr int kYear = 2018;

// A private program folder with the factory database and the AUs.
struct TBenchFolder : TBenchProgramFolder {
  TBenchFolder() { FillBenchAUYears(Database(), kVehicles, kYears); }
};

TBenchFolder& Folder() {
  static TBenchFolder folder;
  return folder;
}

void OpenConnection() { OpenBenchConnection(Folder().Database()); }

using TFigures = TBenchFigures;

TFigures gRaw, gLoad, gTotals, gWhole, gGuild, gCompanion, gWindow;
std::size_t gVehicles = 0;
std::size_t gListBytes = 0;
std::size_t gResultBytes = 0;

// One untimed run first, so that every figure is taken with the heap and
// the file cache as a second statistic of the same session finds them.
void WarmUp() {
  OpenConnection();
  VehicleList list(kYear, -1);
}

// The heap a loaded list holds, and while the connection keeps the query's
// result until its next statement; measured apart, since reading the heap's
// figures takes time.
void MeasureListMemory() {
  OpenConnection();
  DBConnection->Exec("SELECT 1");
  const std::size_t before = mallinfo2().uordblks;
  VehicleList list(kYear, -1);
  gResultBytes = mallinfo2().uordblks - before;
  DBConnection->Exec("SELECT 1");
  gListBytes = mallinfo2().uordblks - before;
}

void BM_Baseline_RawSqliteScan(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open(Folder().Database().c_str(), &db);
  WarmUp();
  const std::string sql = VehicleList::QueryText();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ScanEveryColumn(db, sql, ParamTexts(VehicleList::QueryParams(kYear, 0))));
    gRaw.Add(start);
  }
  sqlite3_close(db);
}

void BM_VehicleListLoad(benchmark::State& state) {
  WarmUp();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    VehicleList list(kYear, -1);
    gLoad.Add(start);
    gVehicles = list.size();
  }
}

// The guild's totals table "A" of the list, as CSV.
void TotalsCSV(VehicleList& list) {
  AUReportTable table(12, true);
  FillReportTable<TotalTable>(&table, list);
  benchmark::DoNotOptimize(CSVExporter().WriteCSV(&table, "DE-0815 {VUMO-5.8.38}"));
}

void BM_TotalsBuilderAndCSV(benchmark::State& state) {
  WarmUp();
  for (auto _ : state) {
    state.PauseTiming();
    VehicleList list(kYear, -1);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    TotalsCSV(list);
    gTotals.Add(start);
  }
}

void BM_LoadTotalsAndCSV(benchmark::State& state) {
  WarmUp();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    VehicleList list(kYear, -1);
    TotalsCSV(list);
    gWhole.Add(start);
  }
}

// The guild's AU part as the export builds it: 38 category tables on one
// list, the totals on a copy of the same read of the year, each table as
// CSV.
void BM_GuildTablesAndCSV(benchmark::State& state) {
  WarmUp();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::size_t bytes = 0;
    VehicleList list(kYear, -1);
    VehicleList year(list);
    const auto categories = V33Categories();
    for (const V33Category& category : categories.first(categories.size() - 1)) {
      AUReportTable table(12, true);
      category.fill(&table, list);
      bytes += CSVExporter().WriteCSV(&table, "DE-0815 {VUMO-5.8.38}").size();
    }
    AUReportTable totals(12, true);
    categories.back().fill(&totals, year);
    bytes += CSVExporter().WriteCSV(&totals, "DE-0815 {VUMO-5.8.38}").size();
    benchmark::DoNotOptimize(bytes);
    gGuild.Add(start);
  }
}

// The seventeen yearly statistics on one list of the year.
void YearlyStatistics(std::span<const YearlyStatistic> order, bool monthRows) {
  VehicleList list(kYear, -1);
  for (const YearlyStatistic& statistic : order) {
    if (monthRows) {
      AUReportTable table(12, true);
      statistic.fill(&table, list);
    } else {
      YearlyStatisticsTable table;
      statistic.fill(&table, list);
    }
  }
}

void BM_YearlyStatisticsCompanion(benchmark::State& state) {
  WarmUp();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    YearlyStatistics(YearlyStatisticsOfCompanion(), false);
    gCompanion.Add(start);
  }
}

void BM_YearlyStatisticsWindow(benchmark::State& state) {
  WarmUp();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    YearlyStatistics(YearlyStatisticsOfStatisticsWindow(), true);
    gWindow.Add(start);
  }
}

BENCHMARK(BM_Baseline_RawSqliteScan)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_VehicleListLoad)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_TotalsBuilderAndCSV)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_LoadTotalsAndCSV)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_GuildTablesAndCSV)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_YearlyStatisticsCompanion)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_YearlyStatisticsWindow)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  MeasureListMemory();
  const double raw = gRaw.Mean();
  if (raw > 0 && gWhole.runs > 0) {
    std::printf(
        "raw scan %.1f ms; list load %.1f ms (%.2fx), totals and CSV %.1f ms, "
        "load, totals and CSV %.1f ms: %.2f times the raw scan (goal: at most 3)\n",
        raw * 1e3, gLoad.Mean() * 1e3, gLoad.Mean() / raw, gTotals.Mean() * 1e3, gWhole.Mean() * 1e3,
        gWhole.Mean() / raw);
    std::printf(
        "guild's 39 tables with CSV on one read of the year %.1f ms: %.2f times the raw scan "
        "(goal: at most 3)\n",
        gGuild.Mean() * 1e3, gGuild.Mean() / raw);
    std::printf(
        "17 yearly statistics with the load: companion %.1f ms (%.2fx), statistics window "
        "%.1f ms (%.2fx)\n",
        gCompanion.Mean() * 1e3, gCompanion.Mean() / raw, gWindow.Mean() * 1e3, gWindow.Mean() / raw);
  }
  std::printf(
      "list of %zu vehicles holds %.1f MiB on the heap (%.0f bytes a vehicle), "
      "%.1f MiB with the connection's copy of the result\n",
      gVehicles, gListBytes / 1048576.0, gVehicles ? double(gListBytes) / gVehicles : 0.0,
      gResultBytes / 1048576.0);
  delete DBConnection;
  DBConnection = nullptr;
  return 0;
}
