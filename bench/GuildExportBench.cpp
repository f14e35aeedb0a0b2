// The guild export of a year of 20,000 AUs among 60,000: the AU part into a
// committed archive, next to a baseline that runs the statistics query with
// raw SQLite and reads every column of every row.
#include <sqlite3.h>
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "BenchSupport.h"
#include "ExportInnungAU.h"
#include "ExportInnungArchive.h"
#include "Tcompany.h"
#include "Vehiclefilterproxys.h"

namespace {

constexpr int kVehicles = 20000;
constexpr int kYears[] = {2017, 2018, 2019};
constexpr int kYear = 2018;

struct TBenchFolder : TBenchProgramFolder {
  TBenchFolder() { FillBenchAUYears(Database(), kVehicles, kYears); }
};

TBenchFolder& Folder() {
  static TBenchFolder folder;
  return folder;
}

TBenchFigures gRaw, gAUPart;
std::size_t gArchiveBytes = 0;

void WarmUp() {
  OpenBenchConnection(Folder().Database());
  VehicleList list(kYear, -1);
}

void BM_Baseline_RawSqliteScan(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open(Folder().Database().c_str(), &db);
  WarmUp();
  const std::string sql = VehicleList::QueryText(false);
  const std::string year = std::to_string(kYear);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ScanEveryColumn(db, sql, {year}));
    gRaw.Add(start);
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

BENCHMARK(BM_Baseline_RawSqliteScan)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_GuildAUPartCommitted)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double raw = gRaw.Mean();
  if (raw > 0 && gAUPart.runs > 0)
    std::printf("raw scan %.1f ms; AU part (40 entries, archive of %zu bytes committed) %.1f ms: "
                "%.2f times the raw scan (goal: at most 3)\n",
                raw * 1e3, gArchiveBytes, gAUPart.Mean() * 1e3, gAUPart.Mean() / raw);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak RSS %.1f MiB\n", usage.ru_maxrss / 1024.0);
  delete DBConnection;
  DBConnection = nullptr;
  return 0;
}
