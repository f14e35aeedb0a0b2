// The guild export of a year of 20,000 AUs among 60,000 and 2,000 GAP/GSP
// inspections, or with a size given (100000, 1000000) of the recent year of
// the kept workshop of that many AUs: the AU part alone (committed, and up to
// its entries), the companion printout alone and the whole export (both
// parts committed, the seventeen companion tables built), next to a
// baseline that reads every column of the year's AU rows as the statistics
// query gives them, and of its GAP rows, with raw SQLite.
#include <sqlite3.h>
#include <sys/resource.h>

#include <benchmark/benchmark.h>  // DoNotOptimize

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "BenchData.h"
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
constexpr int kWorkshopYear = 2023;
// The year exported: kYear, or the kept workshop's recent year.
int exportYear = kYear;

// VUMO_BENCH_DATA_DIR: another folder of the kept workshops.
std::string DataDir() {
  const char* folder = std::getenv("VUMO_BENCH_DATA_DIR");
  return folder && *folder ? folder : VUMO_BENCH_DATA_DIR;
}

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

void WarmUp(const std::string& database) {
  OpenBenchConnection(database);
  VehicleList list(exportYear, -1, TVehicleVins::Skipped);
}

TCompany BenchCompany() {
  TCompany company;
  company.AUControlNumber = "DE-0815-4711";
  company.GAPControlNumber = "G-4711";
  return company;
}

void Fail(const std::string& reason) {
  std::fprintf(stderr, "guild export failed: %s\n", reason.c_str());
  std::exit(1);
}

// The 40 entries of the AU part, their texts made, the archive not
// committed: the part without its level-9 compression and file.
void AUPartEntries() {
  TGuildArchive archive;
  std::string reason;
  if (!ExportAUMaengelstatistik(exportYear, archive, BenchCompany(), reason)) Fail(reason);
}

// The 40 entries of the AU part, committed as the archive file.
void AUPartCommitted(const std::string& path) {
  TGuildArchive archive;
  std::string reason;
  if (!ExportAUMaengelstatistik(exportYear, archive, BenchCompany(), reason) || !archive.Commit(path))
    Fail(reason.empty() ? archive.Reason() : reason);
}

// What OK does for both parts: the 41 entries committed, then the
// seventeen tables of the companion printout built (printing left out) on
// the year the AU part read.
std::size_t WholeExport(const std::string& path, TVirtualTable& table) {
  const TCompany company = BenchCompany();
  TGuildArchive archive;
  std::string reason;
  VehicleList yearVehicles;
  if (!ExportAUMaengelstatistik(exportYear, archive, company, reason, yearVehicles) ||
      !ExportMaengelstatistikCSV(archive, table, NormalizeControlNumber(company.GAPControlNumber), exportYear,
                                 kGAPGSPMaengelstatistik, kGAPGSPMaengelstatistik, reason) ||
      !archive.Commit(path))
    Fail(reason.empty() ? archive.Reason() : reason);
  ReportPrinter printer;
  BuildBegleitausdruck(printer, exportYear, company, std::move(yearVehicles));
  return printer.Parts().size();
}

// As the export went before it read the year once: the AU part and the
// companion each read the year, and the V2 table ran one count query per
// line (those 17 queries run here beside today's table).
void WholeExportAsBefore(const std::string& path, TVirtualTable& table) {
  const TCompany company = BenchCompany();
  const std::pair<int, int> lines[] = {{1, 0}, {2, 0},  {3, 0},  {4, 0}, {5, 0}, {6, 0},
                                       {7, 0}, {1, 1},  {2, 1},  {3, 1}, {4, 1}, {5, 1},
                                       {6, 1}, {10, 0}, {11, 0}, {8, 0}, {9, 0}};
  TGuildArchive archive;
  std::string reason;
  if (!ExportAUMaengelstatistik(exportYear, archive, company, reason) ||
      !ExportMaengelstatistikCSV(archive, table, NormalizeControlNumber(company.GAPControlNumber), exportYear,
                                 kGAPGSPMaengelstatistik, kGAPGSPMaengelstatistik, reason) ||
      !archive.Commit(path))
    Fail(reason.empty() ? archive.Reason() : reason);
  for (const auto& [kind, gap] : lines)
    benchmark::DoNotOptimize(SelectReportRows(TReportManager::SqlGAPStatistik(exportYear, kind, gap)));
  ReportPrinter printer;
  BuildBegleitausdruck(printer, exportYear, company);
}

}  // namespace

int main(int argc, char** argv) {
  const int workshop = argc > 1 ? std::atoi(argv[1]) : 0;
  std::unique_ptr<TBenchProgramFolder> plain;
  std::string database, dir;
  if (workshop > 0) {
    exportYear = kWorkshopYear;
    plain = std::make_unique<TBenchProgramFolder>();
    database = WorkshopDatabase(DataDir(), {.aus = workshop});
    dir = plain->dir;
  } else {
    database = Folder().Database();
    dir = Folder().dir;
  }
  WarmUp(database);
  sqlite3* db = nullptr;
  sqlite3_open(database.c_str(), &db);
  const std::string sql = VehicleList::QueryText(TVehicleVins::Skipped);
  const std::string year = std::to_string(exportYear);
  const std::string gapSql = "SELECT * FROM GAP WHERE Deleted = 0 AND GAPDate BETWEEN ? AND ?";
  const auto table = CreateReportDataSet("VTMaengelstatistik");
  const std::string auPath = dir + "/Export_DE08154711.zip";
  std::size_t parts = 0;

  // The baselines read every column of the year's AU rows, and of its AU
  // and GAP rows, with raw SQLite.
  TInterleavedJob rawAU{"raw scan of the year's AU rows", [&] {
                          benchmark::DoNotOptimize(
                              ScanEveryColumn(db, sql, ParamTexts(VehicleList::QueryParams(exportYear, 0))));
                        }};
  TInterleavedJob rawBoth{
      "raw scan of the year's AU and GAP rows", [&] {
        benchmark::DoNotOptimize(
            ScanEveryColumn(db, sql, ParamTexts(VehicleList::QueryParams(exportYear, 0))));
        benchmark::DoNotOptimize(ScanEveryColumn(db, gapSql, {year + "-01-01", year + "-12-31"}));
      }};
  TInterleavedJob auPart{"AU part (40 entries committed)", [&] { AUPartCommitted(auPath); }};
  TInterleavedJob auEntries{"AU part up to its 40 entries (not committed)", [&] { AUPartEntries(); }};
  // The companion printout on its own reads the year itself.
  std::size_t companionParts = 0;
  TInterleavedJob companion{"companion printout alone (the year read, 17 tables)", [&] {
                              ReportPrinter printer;
                              BuildBegleitausdruck(printer, exportYear, BenchCompany());
                              companionParts = printer.Parts().size();
                            }};
  TInterleavedJob whole{"whole export (41 entries committed, 17 companion tables)",
                        [&] { parts = WholeExport(dir + "/Export_whole.zip", *table); }};
  TInterleavedJob before{"whole export as before (the year read twice, 17 V2 count queries)",
                         [&] { WholeExportAsBefore(dir + "/Export_before.zip", *table); }};
  RunInterleaved({&rawAU, &auPart, &auEntries, &companion, &rawBoth, &whole, &before}, 9);
  sqlite3_close(db);

  std::printf("archive of %ju bytes, companion of %zu parts\n",
              static_cast<uintmax_t>(std::filesystem::file_size(auPath)), parts);
  PrintRatio(auPart, rawAU, 3);
  PrintRatio(auEntries, rawAU, 1.5);
  std::printf("  the companion alone of %zu parts:\n", companionParts);
  PrintRatio(companion, rawAU, 1.5);
  PrintRatio(whole, rawBoth, 2);
  const TRatio asBefore = MedianRatio(before, rawBoth);
  std::printf("  %s: %.1f ms, %.2f times the raw scan, CPU %.2f times\n", before.name.c_str(),
              MedianOf(before.wall) * 1e3, asBefore.wall, asBefore.cpu);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak RSS %.1f MiB\n", usage.ru_maxrss / 1024.0);
  delete DBConnection;
  DBConnection = nullptr;
  return 0;
}
