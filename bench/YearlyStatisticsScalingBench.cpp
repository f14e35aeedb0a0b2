// The seventeen yearly AU defect statistics of one recent year as the
// statistics window builds them (up to the parts handed to the printer), on
// the kept workshops of 100,000 and 1,000,000 AUs (TWorkshopHistory: the
// last four years hold the same AUs at every size) with the lookup indexes
// a start makes, against the best raw read of the same rows written by
// hand: a range on the stored AUDate through its index, the vehicle of each
// AU joined (an AU comes once), every column the statistics need read as
// text. Interleaved over the sizes and rounds, CPU time, medians; for each size the time, the
// ratio to the baseline, and the growth from the smaller workshop to the
// larger, each against its goal (at most 1.5 times). Sizes may be given as
// arguments.
#include <sqlite3.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchData.h"
#include "BenchSupport.h"
#include "Reportprinter.h"
#include "Sqlclass.h"
#include "Statisticsform.h"
#include "Tvumoindexes.h"
#include "Vehiclefilterproxys.h"

namespace {

constexpr int kYear = 2023;
constexpr int kRounds = 11;
constexpr double kGoal = 1.5;

// The year's AUs that are not deleted, each once with its vehicle.
const char* const kRawYear =
    "SELECT aus.ID, aus.AUDate, aus.AUResultBitMask, aus.AUResult, aus.UsingErsatzverfahren, "
    "aus.PlateAssigned, v.LicensePlate, v.InitialRegistration, v.EmissionCode, v.VehicleGroupID "
    "FROM AUs aus INDEXED BY vumo_idx_AUs_AUDate JOIN Vehicle v ON v.ID = aus.VehicleID "
    "WHERE aus.AUDate >= ? AND aus.AUDate < ? AND aus.Deleted = 0";

TSQLParams RawYearParams() {
  return {std::to_string(kYear) + "-01-01", std::to_string(kYear + 1) + "-01-01"};
}

// VUMO_BENCH_DATA_DIR: another folder of the kept workshops.
std::string DataDir() {
  const char* folder = std::getenv("VUMO_BENCH_DATA_DIR");
  return folder && *folder ? folder : VUMO_BENCH_DATA_DIR;
}

double LoadAverage() {
  double load[1] = {0};
  return getloadavg(load, 1) == 1 ? load[0] : -1;
}

struct TSize {
  int aus = 0;
  std::unique_ptr<TSQL> program;
  sqlite3* raw = nullptr;
  TInterleavedJob statistics, list, baseline;
  std::size_t parts = 0, vehicles = 0, rows = 0;
};

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '-') sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {100000, 1000000};

  TBenchProgramFolder folder;
  setenv("VUMO_APP_DIR", folder.dir.c_str(), 1);
  std::map<int, TSize> bySize;
  std::vector<TInterleavedJob*> jobs;
  for (int aus : sizes) {
    TSize& size = bySize[aus];
    size.aus = aus;
    const std::string path = WorkshopDatabase(DataDir(), {.aus = aus});
    size.program = std::make_unique<TSQL>();
    if (!size.program->Open(path) || !CreateLookupIndexes(*size.program, MissingLookupIndexes(*size.program)))
      return 1;
    size.raw = OpenRawReader(path);
    TSQL* program = size.program.get();
    const std::string label = std::to_string(aus) + " AUs";
    size.statistics = {"yearly statistics, " + label,
                       [&size] {
                         ReportPrinter printer;
                         AddYearlyStatisticsParts(printer, kYear);
                         size.parts = printer.Parts().size();
                       },
                       [program] { DBConnection = program; }};
    size.list = {"the year's vehicle list, " + label,
                 [&size] { size.vehicles = VehicleList(kYear, -1, TVehicleVins::Skipped).size(); },
                 [program] { DBConnection = program; }};
    size.baseline = {"raw indexed read of the year, " + label,
                     [&size] { size.rows = QueryTexts(size.raw, kRawYear, RawYearParams()).size(); }};
    // Warm: the pages of the year in each connection's cache, as a second
    // run finds them; and the same AUs read both ways.
    DBConnection = program;
    size.vehicles = VehicleList(kYear, -1).size();
    size.statistics.prepare();
    size.statistics.run();
    size.baseline.run();
    if (size.vehicles != size.rows || size.parts != 17) {
      std::fprintf(stderr, "%d AUs: %zu vehicles against %zu raw rows, %zu parts\n", aus, size.vehicles,
                   size.rows, size.parts);
      return 2;
    }
    jobs.push_back(&size.statistics);
    jobs.push_back(&size.list);
    jobs.push_back(&size.baseline);
  }

  const double loadBefore = LoadAverage();
  RunInterleaved(jobs, kRounds);
  const double loadAfter = LoadAverage();

  std::printf(
      "\nThe seventeen yearly defect statistics of %d, CPU ms, medians of %d interleaved rounds "
      "(load %.2f before, %.2f after)\n",
      kYear, kRounds, loadBefore, loadAfter);
  for (int aus : sizes) {
    const TSize& size = bySize[aus];
    const TRatio ratio = MedianRatio(size.statistics, size.baseline);
    std::printf(
        "%8d AUs, %zu AUs of the year: statistics %.1f ms, raw read %.1f ms, %.2f times (wall %.1f "
        "against %.1f ms, %.2f times), goal at most %.1f: %s\n",
        aus, size.vehicles, MedianOf(size.statistics.cpu) * 1e3, MedianOf(size.baseline.cpu) * 1e3, ratio.cpu,
        MedianOf(size.statistics.wall) * 1e3, MedianOf(size.baseline.wall) * 1e3, ratio.wall, kGoal,
        ratio.cpu <= kGoal ? "met" : "NOT MET");
    std::printf("%8s of it the year's vehicle list %.1f ms, %.2f times the raw read\n", "",
                MedianOf(size.list.cpu) * 1e3, MedianRatio(size.list, size.baseline).cpu);
  }
  if (sizes.size() > 1) {
    const TSize& small = bySize[sizes[sizes.size() - 2]];
    const TSize& large = bySize[sizes.back()];
    const double growth = MedianOf(large.statistics.cpu) / MedianOf(small.statistics.cpu);
    const double rawGrowth = MedianOf(large.baseline.cpu) / MedianOf(small.baseline.cpu);
    std::printf(
        "growth from %d to %d AUs: statistics ×%.2f, raw read ×%.2f, the year's AUs ×%.2f; goal "
        "×%.1f: %s\n",
        small.aus, large.aus, growth, rawGrowth, double(large.vehicles) / double(small.vehicles), kGoal,
        growth <= kGoal ? "met" : "NOT MET");
  }
  DBConnection = nullptr;
  for (auto& [aus, size] : bySize) sqlite3_close(size.raw);
  return 0;
}
