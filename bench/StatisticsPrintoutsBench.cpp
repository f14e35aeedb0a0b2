// The statistics window's printouts of several parts on a year of 20,000
// AUs among 60,000: the seventeen yearly defect statistics and the four
// evidence printouts built up to the parts handed to the printer, next to
// raw SQLite scans of the same queries (the year's, or the months') that
// read every column of every row, measured in interleaved rounds. Without
// a goal, also: the printouts by month loads as they were built before, the merged
// documents' layout (time, pages), the motorcycle job's PDF, the heap of
// the parts and the peak resident size.
#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "ReportPage.h"
#include "ReportPainter.h"
#include "Reportprinter.h"
#include "Statisticsform.h"

namespace {

constexpr int kVehicles = 20000;
constexpr int kYears[] = {2016, 2017, 2018};
constexpr int kYear = 2018;

// The program folder with the factory database, the AUs and the projects.
struct TBenchFolder : TBenchProgramFolder {
  TBenchFolder() {
    FillBenchAUYears(Database(), kVehicles, kYears);
    std::filesystem::copy(std::filesystem::path(VUMO_SOURCE_DIR) / "resources" / "Reports", dir + "/Reports",
                          std::filesystem::copy_options::recursive);
    setenv("VUMO_APP_DIR", dir.c_str(), 1);
  }
};

TBenchFolder& Folder() {
  static TBenchFolder folder;
  return folder;
}

void OpenConnection() { OpenBenchConnection(Folder().Database()); }

TBenchFigures gRawMonths;
TBenchFigures gYearlyLayout, gKradLayout, gKradPdf;
std::size_t gYearlyParts = 0, gKradParts = 0, gYearlyPages = 0, gKradPages = 0;
std::size_t gYearlyHeap = 0, gDieselHeap = 0;

void WarmUp() {
  OpenConnection();
  ReportPrinter printer;
  AddYearlyStatisticsParts(printer, kYear);
}

// The twelve month queries, each scanned raw.
std::size_t ScanMonths(sqlite3* db) {
  const std::string sql = VehicleList::QueryText();
  std::size_t bytes = 0;
  for (int m = 1; m <= 12; ++m) {
    bytes += ScanEveryColumn(db, sql, ParamTexts(VehicleList::QueryParams(kYear, m)));
  }
  return bytes;
}

void BM_Baseline_RawMonthScans(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open(Folder().Database().c_str(), &db);
  WarmUp();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ScanMonths(db));
    gRawMonths.Add(start);
  }
  sqlite3_close(db);
}

// With byMonth, each pass loads each month by its own query, as the
// printouts did before they read the year once: the same run's reference.
void EvidenceParts(benchmark::State& state, TEvidenceKind kind, TBenchFigures& figures,
                   bool byMonth = false) {
  WarmUp();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    ReportPrinter printer;
    if (byMonth)
      AddEvidenceParts(printer, kind, kYear, {}, [](int month) { return VehicleList(kYear, month); });
    else
      AddEvidenceParts(printer, kind, kYear, {});
    figures.Add(start);
  }
}

TBenchFigures gOttoByMonth, gDieselUpTo35ByMonth, gDieselOver35ByMonth;
void BM_OttoEvidencePartsByMonthLoads(benchmark::State& state) {
  EvidenceParts(state, TEvidenceKind::Otto, gOttoByMonth, true);
}
void BM_DieselUpTo35tEvidencePartsByMonthLoads(benchmark::State& state) {
  EvidenceParts(state, TEvidenceKind::DieselUpTo35t, gDieselUpTo35ByMonth, true);
}
void BM_DieselOver35tEvidencePartsByMonthLoads(benchmark::State& state) {
  EvidenceParts(state, TEvidenceKind::DieselOver35t, gDieselOver35ByMonth, true);
}

// Prints the parts and lays out the merged document; its page count. With
// pdf set, the merged document is also written as PDF.
std::size_t LayOut(ReportPrinter& printer, TBenchFigures& layout, TBenchFigures* pdf) {
  std::size_t pages = 0;
  printer.SetShowStep([&](const std::string& merged, const std::string& title, QWidget*) {
    TReportDocument doc;
    if (!LoadPrintFile(merged, doc)) return false;
    NumberJobPages(doc);
    pages = doc.pages.size();
    if (!pdf) return true;
    const auto start = std::chrono::steady_clock::now();
    WriteReportPdf(doc, Folder().dir + "/job.pdf", title);
    pdf->Add(start);
    return true;
  });
  const auto start = std::chrono::steady_clock::now();
  printer.Print(nullptr);
  layout.Add(start);
  return pages;
}

void BM_YearlyStatisticsMergedLayout(benchmark::State& state) {
  WarmUp();
  for (auto _ : state) {
    ReportPrinter printer;
    AddYearlyStatisticsParts(printer, kYear);
    gYearlyPages = LayOut(printer, gYearlyLayout, nullptr);
  }
}

void BM_MotorcycleMergedLayoutAndPdf(benchmark::State& state) {
  WarmUp();
  for (auto _ : state) {
    ReportPrinter printer;
    AddEvidenceParts(printer, TEvidenceKind::Motorcycle, kYear, {});
    gKradPages = LayOut(printer, gKradLayout, &gKradPdf);
  }
}

// The heap the parts of a printer hold once built.
std::size_t PartsHeap(const std::function<void(ReportPrinter&)>& build) {
  const std::size_t before = mallinfo2().uordblks;
  ReportPrinter printer;
  build(printer);
  DBConnection->Exec("SELECT 1");  // the connection lets go of the last result
  return mallinfo2().uordblks - before;
}

BENCHMARK(BM_Baseline_RawMonthScans)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_OttoEvidencePartsByMonthLoads)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_DieselUpTo35tEvidencePartsByMonthLoads)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK(BM_DieselOver35tEvidencePartsByMonthLoads)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK(BM_YearlyStatisticsMergedLayout)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_MotorcycleMergedLayoutAndPdf)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // The figures with a goal: each round runs the raw scan of the year and
  // every printout once, in turn.
  WarmUp();
  sqlite3* db = nullptr;
  sqlite3_open(Folder().Database().c_str(), &db);
  const std::string sql = VehicleList::QueryText();
  TInterleavedJob raw{
      "raw scan of the year", [&] {
        benchmark::DoNotOptimize(ScanEveryColumn(db, sql, ParamTexts(VehicleList::QueryParams(kYear, 0))));
      }};
  TInterleavedJob yearly{"yearly statistics (17 parts)", [] {
                           ReportPrinter printer;
                           AddYearlyStatisticsParts(printer, kYear);
                           gYearlyParts = printer.Parts().size();
                         }};
  const auto evidenceJob = [](const char* name, TEvidenceKind kind) {
    return TInterleavedJob{std::string("evidence ") + name + ", one read of the year", [kind] {
                             ReportPrinter printer;
                             AddEvidenceParts(printer, kind, kYear, {});
                             if (kind == TEvidenceKind::Motorcycle) gKradParts = printer.Parts().size();
                           }};
  };
  TInterleavedJob otto = evidenceJob("Otto", TEvidenceKind::Otto);
  TInterleavedJob dieselUpTo35 = evidenceJob("Diesel bis 3,5 t", TEvidenceKind::DieselUpTo35t);
  TInterleavedJob dieselOver35 = evidenceJob("Diesel über 3,5 t", TEvidenceKind::DieselOver35t);
  TInterleavedJob krad = evidenceJob("Kraftrad", TEvidenceKind::Motorcycle);
  RunInterleaved({&raw, &yearly, &otto, &dieselUpTo35, &dieselOver35, &krad}, 9);
  sqlite3_close(db);

  gYearlyHeap = PartsHeap([](ReportPrinter& p) { AddYearlyStatisticsParts(p, kYear); });
  gDieselHeap =
      PartsHeap([](ReportPrinter& p) { AddEvidenceParts(p, TEvidenceKind::DieselUpTo35t, kYear, {}); });
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);

  const double year = MedianOf(raw.wall);
  std::printf("raw scan of the year %.1f ms, of its twelve months %.1f ms\n", year * 1e3,
              gRawMonths.Mean() * 1e3);
  for (const TInterleavedJob* job : {&yearly, &otto, &dieselUpTo35, &dieselOver35, &krad})
    PrintRatio(*job, raw, 3);
  const struct {
    const char* name;
    const TBenchFigures& byMonth;
    int loads;
  } byMonth[] = {{"Otto", gOttoByMonth, 12},
                 {"Diesel bis 3,5 t", gDieselUpTo35ByMonth, 24},
                 {"Diesel über 3,5 t", gDieselOver35ByMonth, 24}};
  for (const auto& e : byMonth)
    if (e.byMonth.runs > 0 && year > 0)
      std::printf("  evidence %s by %d month loads: %.1f ms, %.2f times the year's scan\n", e.name, e.loads,
                  e.byMonth.Mean() * 1e3, e.byMonth.Mean() / year);
  std::printf(
      "merged layout: yearly %.0f ms for %zu pages; motorcycles (%zu parts) %.0f ms for %zu pages, "
      "PDF %.0f ms\n",
      gYearlyLayout.Mean() * 1e3, gYearlyPages, gKradParts, gKradLayout.Mean() * 1e3, gKradPages,
      gKradPdf.Mean() * 1e3);
  if (gKradLayout.runs > 0 && gKradLayout.Mean() > 0)
    std::printf(
        "motorcycle job: %.0f report pages per second, layout and PDF together (%.0f%% of it the PDF)\n",
        gKradPages / gKradLayout.Mean(), 100 * gKradPdf.Mean() / gKradLayout.Mean());
  std::printf("heap of the parts: yearly %.2f MiB, Diesel bis 3,5 t %.2f MiB; peak resident %.1f MiB\n",
              gYearlyHeap / 1048576.0, gDieselHeap / 1048576.0, usage.ru_maxrss / 1024.0);
  delete DBConnection;
  DBConnection = nullptr;
  return 0;
}
