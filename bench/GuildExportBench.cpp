// The guild export of a year of 20,000 AUs among 60,000 and 2,000 GAP/GSP
// inspections: the AU part alone and the whole export (both parts
// committed, the seventeen companion tables built), next to a baseline that
// reads every column of the year's AU and GAP rows with raw SQLite.
#include <sqlite3.h>
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

#include "BenchSupport.h"
#include "ExportInnungAU.h"
#include "ExportInnungArchive.h"
#include "ExportInnungCompanion.h"
#include "ExportInnungGAP.h"
#include "Reportprinter.h"
#include "Tcompany.h"
#include "Treportdatasets.h"
#include "Treportmanager.h"
#include "Treportqueries.h"
#include "Vehiclefilterproxys.h"
#include "VirtualTable.h"

namespace {

constexpr int kVehicles = 20000;
constexpr int kYears[] = {2017, 2018, 2019};
constexpr int kYear = 2018;
constexpr int kGAPInspections = 2000;

// GAP/GSP inspections of the year on the first vehicles, kinds, checks,
// results and gas modes varying.
void FillBenchGAPYear(const std::string& database) {
  sqlite3* db = nullptr;
  sqlite3_open(database.c_str(), &db);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* gap = nullptr;
  sqlite3_stmt* info = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO GAP (VehicleID, GAPDate, GasCheck, VisualCheck, FunctionalCheck, TightnessCheck, "
      "GAPResult, Deleted) VALUES (?, ?, ?, ?, ?, ?, ?, 0)",
      -1, &gap, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO VehicleExtInfo (VehicleID, GASMode) VALUES (?, ?)", -1, &info, nullptr);
  char date[16];
  for (int i = 1; i <= kGAPInspections; ++i) {
    sqlite3_bind_int(gap, 1, i);
    std::snprintf(date, sizeof date, "%d-%02d-%02d", kYear, 1 + i % 12, 1 + i % 28);
    sqlite3_bind_text(gap, 2, date, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(gap, 3, i % 3);
    sqlite3_bind_int(gap, 4, i % 11 != 0);
    sqlite3_bind_int(gap, 5, i % 13 != 0);
    sqlite3_bind_int(gap, 6, i % 17 != 0);
    sqlite3_bind_int(gap, 7, i % 9 != 0);
    sqlite3_step(gap);
    sqlite3_reset(gap);
    sqlite3_bind_int(info, 1, i);
    sqlite3_bind_int(info, 2, i % 2);
    sqlite3_step(info);
    sqlite3_reset(info);
  }
  sqlite3_finalize(gap);
  sqlite3_finalize(info);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

struct TBenchFolder : TBenchProgramFolder {
  TBenchFolder() {
    FillBenchAUYears(Database(), kVehicles, kYears);
    FillBenchGAPYear(Database());
  }
};

TBenchFolder& Folder() {
  static TBenchFolder folder;
  return folder;
}

TBenchFigures gRaw, gRawBoth, gAUPart, gWhole, gWholeBefore;
std::size_t gArchiveBytes = 0;

void WarmUp() {
  OpenBenchConnection(Folder().Database());
  VehicleList list(kYear, -1);
}

void BM_Baseline_RawSqliteScan(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open(Folder().Database().c_str(), &db);
  WarmUp();
  const std::string sql = VehicleList::QueryText();
  for (auto _ : state) {
    gRaw.StartCpu();
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ScanEveryColumn(db, sql, ParamTexts(VehicleList::QueryParams(kYear, 0))));
    gRaw.Add(start);
  }
  sqlite3_close(db);
}

// The year's AU rows as above and its GAP rows, every column read.
void BM_Baseline_RawSqliteScanAUAndGAP(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open(Folder().Database().c_str(), &db);
  WarmUp();
  const std::string sql = VehicleList::QueryText();
  const std::string year = std::to_string(kYear);
  const std::string gapSql = "SELECT * FROM GAP WHERE Deleted = 0 AND GAPDate BETWEEN ? AND ?";
  for (auto _ : state) {
    gRawBoth.StartCpu();
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ScanEveryColumn(db, sql, ParamTexts(VehicleList::QueryParams(kYear, 0))));
    benchmark::DoNotOptimize(ScanEveryColumn(db, gapSql, {year + "-01-01", year + "-12-31"}));
    gRawBoth.Add(start);
  }
  sqlite3_close(db);
}

// The 40 entries of the AU part, committed as the archive file.
void BM_GuildAUPartCommitted(benchmark::State& state) {
  WarmUp();
  TCompany company;
  company.AUControlNumber = "DE-0815-4711";
  const std::string path = Folder().dir + "/Export_DE08154711_2018.zip";
  for (auto _ : state) {
    gAUPart.StartCpu();
    const auto start = std::chrono::steady_clock::now();
    TGuildArchive archive;
    std::string reason;
    if (!ExportAUMaengelstatistik(kYear, archive, company, reason) || !archive.Commit(path)) {
      state.SkipWithError(reason.empty() ? archive.Reason().c_str() : reason.c_str());
      break;
    }
    gAUPart.Add(start);
  }
  gArchiveBytes = std::filesystem::file_size(path);
}

// What OK does for both parts: the 41 entries committed, then the
// seventeen tables of the companion printout built (printing left out) on
// the year the AU part read.
void BM_GuildWholeExport(benchmark::State& state) {
  WarmUp();
  TCompany company;
  company.AUControlNumber = "DE-0815-4711";
  company.GAPControlNumber = "G-4711";
  const std::string path = Folder().dir + "/Export_whole_2018.zip";
  const auto table = CreateReportDataSet("VTMaengelstatistik");
  std::size_t parts = 0;
  for (auto _ : state) {
    gWhole.StartCpu();
    const auto start = std::chrono::steady_clock::now();
    TGuildArchive archive;
    std::string reason;
    VehicleList yearVehicles;
    if (!ExportAUMaengelstatistik(kYear, archive, company, reason, yearVehicles) ||
        !ExportMaengelstatistikCSV(archive, *table, NormalizeControlNumber(company.GAPControlNumber), kYear,
                                   kGAPGSPMaengelstatistik, kGAPGSPMaengelstatistik, reason) ||
        !archive.Commit(path)) {
      state.SkipWithError(reason.empty() ? archive.Reason().c_str() : reason.c_str());
      break;
    }
    ReportPrinter printer;
    BuildBegleitausdruck(printer, kYear, company, std::move(yearVehicles));
    parts = printer.Parts().size();
    gWhole.Add(start);
  }
  state.counters["parts"] = static_cast<double>(parts);
}

// The reference of the same run, as the export went before it read the year
// once: the AU part and the companion each read the year, and the V2 table
// ran one count query per line (those 17 queries run here beside today's
// table).
void BM_GuildWholeExportAsBefore(benchmark::State& state) {
  WarmUp();
  TCompany company;
  company.AUControlNumber = "DE-0815-4711";
  company.GAPControlNumber = "G-4711";
  const std::string path = Folder().dir + "/Export_before_2018.zip";
  const auto table = CreateReportDataSet("VTMaengelstatistik");
  const std::pair<int, int> lines[] = {{1, 0}, {2, 0},  {3, 0},  {4, 0}, {5, 0}, {6, 0},
                                       {7, 0}, {1, 1},  {2, 1},  {3, 1}, {4, 1}, {5, 1},
                                       {6, 1}, {10, 0}, {11, 0}, {8, 0}, {9, 0}};
  for (auto _ : state) {
    gWholeBefore.StartCpu();
    const auto start = std::chrono::steady_clock::now();
    TGuildArchive archive;
    std::string reason;
    if (!ExportAUMaengelstatistik(kYear, archive, company, reason) ||
        !ExportMaengelstatistikCSV(archive, *table, NormalizeControlNumber(company.GAPControlNumber), kYear,
                                   kGAPGSPMaengelstatistik, kGAPGSPMaengelstatistik, reason) ||
        !archive.Commit(path)) {
      state.SkipWithError(reason.empty() ? archive.Reason().c_str() : reason.c_str());
      break;
    }
    for (const auto& [kind, gap] : lines)
      benchmark::DoNotOptimize(SelectReportRows(TReportManager::SqlGAPStatistik(kYear, kind, gap)));
    ReportPrinter printer;
    BuildBegleitausdruck(printer, kYear, company);
    gWholeBefore.Add(start);
  }
}

BENCHMARK(BM_Baseline_RawSqliteScan)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_GuildAUPartCommitted)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_Baseline_RawSqliteScanAUAndGAP)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_GuildWholeExport)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_GuildWholeExportAsBefore)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double raw = gRaw.Mean();
  if (raw > 0 && gAUPart.runs > 0)
    std::printf(
        "raw scan %.1f ms; AU part (40 entries, archive of %zu bytes committed) %.1f ms: "
        "%.2f times the raw scan (goal: at most 3)\n",
        raw * 1e3, gArchiveBytes, gAUPart.Mean() * 1e3, gAUPart.Mean() / raw);
  const double rawBoth = gRawBoth.Mean();
  if (rawBoth > 0 && gWhole.runs > 0)
    std::printf(
        "raw scan of AU and GAP rows %.1f ms; whole export (41 entries committed, 17 companion tables) "
        "%.1f ms: %.2f times the raw scan (goal: at most 2)\n",
        rawBoth * 1e3, gWhole.Mean() * 1e3, gWhole.Mean() / rawBoth);
  if (rawBoth > 0 && gWholeBefore.runs > 0)
    std::printf("  as before (the year read twice, 17 V2 count queries): %.1f ms, %.2f times the raw scan\n",
                gWholeBefore.Mean() * 1e3, gWholeBefore.Mean() / rawBoth);
  if (rawBoth > 0 && gRaw.CpuMean() > 0 && gRawBoth.CpuMean() > 0)
    std::printf(
        "in CPU time: AU part %.2f times the raw scan, whole export %.2f times the raw scan of AU and GAP "
        "rows, as before %.2f times\n",
        gAUPart.CpuMean() / gRaw.CpuMean(), gWhole.CpuMean() / gRawBoth.CpuMean(),
        gWholeBefore.CpuMean() / gRawBoth.CpuMean());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak RSS %.1f MiB\n", usage.ru_maxrss / 1024.0);
  delete DBConnection;
  DBConnection = nullptr;
  return 0;
}
