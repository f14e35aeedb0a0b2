// How each job grows with the history: databases of 10,000, 100,000 and
// 1,000,000 AUs whose last year always holds the same AUs, generated once
// into the build folder and kept. For each job the CPU time at each size
// and the growth from 100,000 to 1,000,000 AUs, beside the growth of the
// job's own work (the year's AUs, one file): a job that costs its own work
// grows by about 1. Last, the main window's longest wait for an answer while
// the start's jobs run on the largest file: the automatic backup, and the
// lookup indexes with it as after an upgrade.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "Application.h"
#include "AwnBenchFiles.h"
#include "BenchSupport.h"
#include "ExportInnungAU.h"
#include "ExportInnungArchive.h"
#include "MainForm.h"
#include "Sqlclass.h"
#include "Tcompany.h"
#include "Tperson.h"
#include "Treportdatasets.h"
#include "Treportmanager.h"
#include "Tvumoconfiguration.h"
#include "Tvumoindexes.h"
#include "Vehiclefilterproxys.h"
#include "VirtualTable.h"
#include "Vumoenvironment.h"
#include "Vumoimportfunctions.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSizes[] = {10000, 100000, 1000000};
constexpr int kYear = 2024;
constexpr int kYearAUs = 5000;  // the same in every size
constexpr int kAUsPerVehicle = 4;
constexpr int kFiles = 200;  // half of them of vehicles the run stored before
constexpr int kRounds = 3;
// Bumped when the generated content changes, so an old file is not used.
constexpr const char* kGeneration = "g1";

std::string DatabaseOf(int aus) {
  return std::string(VUMO_BENCH_DATA_DIR) + "/VUMO_" + std::to_string(aus) + "_" + kGeneration + ".db";
}

// Vehicles with one VIN each, their AUs (the last year's kYearAUs, the rest
// spread over the thirty years before), a badge booking per AU of the year,
// some GAP/GSP inspections; then the lookup indexes as a start makes them.
// Raw SQLite, one transaction.
void Generate(int aus, const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  fs::create_directories(fs::path(path).parent_path());
  const std::string building = path + ".part";
  fs::remove(building);
  fs::copy_file(VUMO_FACTORY_DB_FILE, building);
  sqlite3* db = nullptr;
  CheckSqlite(sqlite3_open(building.c_str(), &db), db, "open");
  CheckSqlite(sqlite3_exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN", nullptr, nullptr,
                           nullptr),
              db, "begin");
  sqlite3_stmt *vehicle = nullptr, *vin = nullptr, *au = nullptr, *movement = nullptr, *badge = nullptr,
               *gap = nullptr;
  CheckSqlite(sqlite3_prepare_v2(db,
                                 "INSERT INTO Vehicle (ID, LicensePlate, KBA2, KBA3, VehicleGroupID, "
                                 "InitialRegistration, EmissionCode) VALUES (?, ?, '0603', '123', ?, ?, ?)",
                                 -1, &vehicle, nullptr),
              db, "vehicle");
  CheckSqlite(
      sqlite3_prepare_v2(db, "INSERT INTO VINs (id_vehicle, vin, type) VALUES (?, ?, 2)", -1, &vin, nullptr),
      db, "vin");
  CheckSqlite(
      sqlite3_prepare_v2(db,
                         "INSERT INTO AUs (ID, VehicleID, InspectorID, AUDate, AUResult, PlateAssigned, "
                         "PlateUntil, AUResultBitMask, Guideline) VALUES (?, ?, 1, ?, ?, 1, ?, ?, 5)",
                         -1, &au, nullptr),
      db, "au");
  CheckSqlite(sqlite3_prepare_v2(db,
                                 "INSERT INTO BadgesInventory (BadgeTypeID, Count, BadgeDate, BadgeReasonID, "
                                 "Deleted) VALUES (2, -1, ?, 6, 0)",
                                 -1, &movement, nullptr),
              db, "movement");
  CheckSqlite(sqlite3_prepare_v2(db, "INSERT INTO AUBadge (BIID, AUID, BadgeYear) VALUES (?, ?, ?)", -1,
                                 &badge, nullptr),
              db, "badge");
  CheckSqlite(sqlite3_prepare_v2(
                  db,
                  "INSERT INTO GAP (VehicleID, GAPDate, GasCheck, VisualCheck, FunctionalCheck, "
                  "TightnessCheck, GAPResult, PlateAssigned, Deleted) VALUES (?, ?, ?, 1, 1, 1, 1, 1, 0)",
                  -1, &gap, nullptr),
              db, "gap");
  static const int groups[] = {1, 2, 3, 4, 5, 6, 7, 100, 101};
  static const char* const keys[] = {"0400", "0456", "3501", "36AB", "0601", "0690", "66AA", ""};
  const int vehicles = aus / kAUsPerVehicle;
  char text[64], until[16];
  for (int v = 1; v <= vehicles; ++v) {
    sqlite3_bind_int(vehicle, 1, v);
    std::snprintf(text, sizeof text, "HB-G %d", v);
    sqlite3_bind_text(vehicle, 2, text, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(vehicle, 3, groups[v % 9]);
    std::snprintf(text, sizeof text, "%d-%02d-%02d", 1990 + v % 30, 1 + v % 12, 1 + v % 28);
    sqlite3_bind_text(vehicle, 4, text, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(vehicle, 5, keys[v % 8], -1, SQLITE_STATIC);
    CheckSqlite(sqlite3_step(vehicle), db, "vehicle");
    sqlite3_reset(vehicle);
    sqlite3_bind_int(vin, 1, v);
    std::snprintf(text, sizeof text, "WDBZZZ2JZXW%06d", v);
    sqlite3_bind_text(vin, 2, text, -1, SQLITE_TRANSIENT);
    CheckSqlite(sqlite3_step(vin), db, "vin");
    sqlite3_reset(vin);
  }
  for (int a = 1; a <= aus; ++a) {
    const bool ofYear = a > aus - kYearAUs;
    const int year = ofYear ? kYear : kYear - 30 + (a * 30 / (aus - kYearAUs + 1));
    std::snprintf(text, sizeof text, "%d-%02d-%02d", year, 1 + a % 12, 1 + a % 28);
    std::snprintf(until, sizeof until, "%d-%02d", year + 2, 1 + a % 12);
    sqlite3_bind_int(au, 1, a);
    sqlite3_bind_int(au, 2, 1 + a % vehicles);
    sqlite3_bind_text(au, 3, text, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(au, 4, a % 7 == 0 ? 0 : 1);
    sqlite3_bind_text(au, 5, until, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(au, 6, a % 5 == 0 ? 0x11 : 0);
    CheckSqlite(sqlite3_step(au), db, "au");
    sqlite3_reset(au);
    sqlite3_bind_text(movement, 1, text, -1, SQLITE_TRANSIENT);
    CheckSqlite(sqlite3_step(movement), db, "movement");
    sqlite3_reset(movement);
    sqlite3_bind_int64(badge, 1, sqlite3_last_insert_rowid(db));
    sqlite3_bind_int(badge, 2, a);
    sqlite3_bind_int(badge, 3, year + 2);
    CheckSqlite(sqlite3_step(badge), db, "badge");
    sqlite3_reset(badge);
    if (a % 50 == 0) {
      sqlite3_bind_int(gap, 1, 1 + a % vehicles);
      sqlite3_bind_text(gap, 2, text, -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(gap, 3, a % 3);
      CheckSqlite(sqlite3_step(gap), db, "gap");
      sqlite3_reset(gap);
    }
  }
  for (sqlite3_stmt* statement : {vehicle, vin, au, movement, badge, gap}) sqlite3_finalize(statement);
  CheckSqlite(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
  for (const TLookupIndex& index : LookupIndexes())
    CheckSqlite(sqlite3_exec(db, CreateIndexStatement(index).c_str(), nullptr, nullptr, nullptr), db,
                "index");
  CheckSqlite(sqlite3_exec(db, "ANALYZE", nullptr, nullptr, nullptr), db, "analyze");
  sqlite3_close(db);
  fs::rename(building, path);
  std::printf("generated %s in %.1f s\n", path.c_str(),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

class TNoStatus : public IImportStatus {
 public:
  void SetProgressText(const std::string&) override {}
  std::string GetNoteText() const override { return note; }
  void SetNoteText(const std::string& text) override { note = text; }
  void AddStatusLine(const std::string& text, std::unique_ptr<TMemStatusInfoBlock> info) override {
    if (info)
      ++imported;
    else
      std::fprintf(stderr, "%s\n", text.c_str());
  }
  std::string note;
  int imported = 0;
};

// CPU seconds of the work, the median of some runs.
double CpuOf(const std::function<void()>& work, int runs) {
  std::vector<double> cpu;
  for (int round = 0; round < runs; ++round) {
    const std::clock_t start = std::clock();
    work();
    cpu.push_back(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
  }
  return MedianOf(cpu);
}

volatile std::size_t gKeep = 0;  // what the work made, so it is not left out

void OpenProgramConnection(const std::string& database) {
  delete DBConnection;
  DBConnection = new TSQL;
  DBConnection->Open(database);
  // As a start does: a kept file made before an index was added gets it.
  CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection));
  LoadConfiguration();
  ConfigInitialized = true;
}

// A year's statistics as the statistics window builds them: the year's
// vehicle list, the result and defect statistics and the test overview.
void YearStatistics() {
  VehicleList list(kYear, 0);
  gKeep = list.size();
  for (const char* name : {"VTMaengelstatistik", "VTPruefuebersicht"}) {
    const auto dataSet = CreateReportDataSet(name);
    TReportManager manager(dataSet.get());
    if (std::string(name) == "VTMaengelstatistik") {
      manager.FillErgebnisstatistikAU(kYear, 3);
      manager.FillMaengelstatistikAU(kYear, 3, 3);
    } else {
      manager.FillPruefuebersicht(kYear, 1, 12);
    }
  }
}

void GuildExport(const std::string& folder) {
  TCompany company;
  company.AUControlNumber = "DE-0815-4711";
  TGuildArchive archive;
  std::string reason;
  if (!ExportAUMaengelstatistik(kYear, archive, company, reason) ||
      !archive.Commit(folder + "/Export_" + std::to_string(kYear) + ".zip")) {
    std::fprintf(stderr, "guild export: %s\n", reason.empty() ? archive.Reason().c_str() : reason.c_str());
    std::exit(1);
  }
}

// CPU seconds per file of the import of kFiles files into a copy of the
// database; the second half are of the vehicles of the first.
double ImportCpuPerFile(const std::string& database, int runs) {
  std::vector<double> perFile;
  for (int round = 0; round < runs; ++round) {
    TBenchProgramFolder folder;
    fs::copy_file(database, folder.Database(), fs::copy_options::overwrite_existing);
    fs::create_directories(folder.dir + "/ZQTAB");
    for (int i = 0; i < kFiles; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/ZQTAB/A%05d.AWN", i);
      std::ofstream(folder.dir + name, std::ios::binary) << AwnFile(i, i % (kFiles / 2));
      fs::last_write_time(folder.dir + name, fs::file_time_type::clock::now() - std::chrono::minutes(1));
    }
    setenv("VUMO_APP_DIR", folder.dir.c_str(), 1);
    OpenProgramConnection(folder.Database());
    SetConfigValue("TABFileDir", folder.dir + "/ZQTAB");
    SetConfigValue("ignoreDuplicatedAUImport", "0");
    SetConfigValue("AlwaysAssignAUBadge", "0");
    TPerson inspector;
    inspector.Lastname = inspector.IdentString = "Meier";
    inspector.InsertRecord();
    inspector.SetDefault();
    DBDirWritable = ImportDirWritable = true;
    TNoStatus status;
    const bool closeRequested = false;
    const std::clock_t start = std::clock();
    RunAUImport(1, status, closeRequested);
    perFile.push_back(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC / kFiles);
    if (status.imported != kFiles) {
      std::fprintf(stderr, "only %d of %d files were imported\n", status.imported, kFiles);
      std::exit(1);
    }
    delete DBConnection;
    DBConnection = nullptr;
    ConfigMap.clear();
  }
  return MedianOf(perFile);
}

// The main window started on a copy of the database with its automatic
// backup due (and, withIndexes, the lookup indexes missing): the longest time
// the window's event loop did not answer while the start's jobs ran, from
// the lateness of a timer of 10 ms, and how long they ran.
struct TWindowAnswer {
  double longestMs = 0;
  double jobsSeconds = 0;
};

TWindowAnswer WindowAnswerDuringStartJobs(const std::string& database, bool withIndexes) {
  TBenchProgramFolder folder;
  fs::copy_file(database, folder.Database(), fs::copy_options::overwrite_existing);
  fs::create_directories(folder.dir + "/Backups");
  setenv("VUMO_APP_DIR", folder.dir.c_str(), 1);
  delete DBConnection;
  DBConnection = new TSQL;
  DBConnection->Open(folder.Database());
  if (withIndexes)
    for (const TLookupIndex& index : LookupIndexes())
      DBConnection->Exec(std::string("DROP INDEX IF EXISTS ") + index.Name);
  LoadConfiguration();
  ConfigInitialized = true;
  for (const auto& [key, value] : std::initializer_list<std::pair<const char*, const char*>>{
           {"AutoBackup", "1"}, {"AutoBackupInterval", "0"}, {"AUImport", "0"}, {"CheckForUpdates", "0"}})
    SetConfigValue(key, value);
  MainWindowHooks() = TMainWindowHooks();
  MainWindowHooks().ShowReminders = [](TfrmMain&) {};
  auto* main = new TfrmMain;
  main->show();
  TWindowAnswer answer;
  QElapsedTimer waited, sinceTick, jobs;
  waited.start();
  bool running = false, ran = false;
  QEventLoop loop;
  QTimer tick;
  tick.setInterval(10);
  tick.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const double late = double(sinceTick.nsecsElapsed()) / 1e6 - 10;
    sinceTick.restart();
    if (running) answer.longestMs = std::max(answer.longestMs, late);
    if (main->StartJobsRunning() && !running) {
      running = ran = true;
      jobs.start();
    }
    if (running && !main->StartJobsRunning()) {
      answer.jobsSeconds = double(jobs.elapsed()) / 1e3;
      loop.quit();
    }
    if (!running && main->DatabaseChecked() && waited.elapsed() > 20000) loop.quit();
  });
  sinceTick.start();
  tick.start();
  loop.exec();
  if (!ran) {
    std::fprintf(stderr, "the start's jobs did not run\n");
    std::exit(1);
  }
  delete main;
  MainWindowHooks() = TMainWindowHooks();
  delete DBConnection;
  DBConnection = nullptr;
  ConfigMap.clear();
  return answer;
}

struct TJobFigures {
  const char* name;
  std::map<int, double> cpu;
  double workGrowth;  // of the job's own work from 100,000 to 1,000,000 AUs
  double goal;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  VumoApplication app(argc, argv);
  SetApplicationFont();
  for (int size : kSizes)
    if (!fs::exists(DatabaseOf(size))) Generate(size, DatabaseOf(size));

  std::vector<TJobFigures> jobs = {{"import, CPU per file", {}, 1.0, 1.5},
                                   {"a year's statistics", {}, 1.0, 1.5},
                                   {"guild export of one year", {}, 1.0, 1.5}};
  // Round by round over the sizes, so that a change of the machine's load
  // falls on every size alike; the medians of the rounds.
  std::map<int, std::vector<double>> runs[3];
  for (int round = 0; round < kRounds; ++round)
    for (int size : kSizes) {
      const std::string database = DatabaseOf(size);
      runs[0][size].push_back(ImportCpuPerFile(database, 1));
      // The year's jobs read the kept file; they write nothing into it but
      // the archive, which goes to a folder of its own.
      TBenchProgramFolder folder;
      setenv("VUMO_APP_DIR", folder.dir.c_str(), 1);
      OpenProgramConnection(database);
      YearStatistics();  // the file's pages into the cache, as a second run finds them
      runs[1][size].push_back(CpuOf(YearStatistics, 1));
      runs[2][size].push_back(CpuOf([&] { GuildExport(folder.dir); }, 1));
      delete DBConnection;
      DBConnection = nullptr;
      ConfigMap.clear();
    }
  for (int job = 0; job < 3; ++job)
    for (int size : kSizes) jobs[size_t(job)].cpu[size] = MedianOf(runs[job][size]);

  std::printf("%-28s %12s %12s %12s %10s %10s %6s\n", "job (CPU)", "10k AUs", "100k AUs", "1M AUs",
              "100k->1M", "own work", "goal");
  for (const TJobFigures& job : jobs) {
    const double growth = job.cpu.at(100000) > 0 ? job.cpu.at(1000000) / job.cpu.at(100000) : 0;
    std::printf("%-28s %9.2f ms %9.2f ms %9.2f ms %9.2fx %9.2fx %5.1fx %s\n", job.name,
                job.cpu.at(10000) * 1e3, job.cpu.at(100000) * 1e3, job.cpu.at(1000000) * 1e3, growth,
                job.workGrowth, job.goal, growth <= job.goal ? "met" : "NOT MET");
  }

  for (bool withIndexes : {false, true}) {
    std::vector<double> longest, seconds;
    for (int round = 0; round < kRounds; ++round) {
      const TWindowAnswer answer = WindowAnswerDuringStartJobs(DatabaseOf(kSizes[2]), withIndexes);
      longest.push_back(answer.longestMs);
      seconds.push_back(answer.jobsSeconds);
    }
    const double worst = *std::max_element(longest.begin(), longest.end());
    std::printf(
        "the window's longest wait, %d AUs, %s: %.1f ms (median), %.1f ms (worst of %d), the jobs %.1f s "
        "(goal: under 100 ms) %s\n",
        kSizes[2], withIndexes ? "lookup indexes and backup" : "automatic backup", MedianOf(longest), worst,
        kRounds, MedianOf(seconds), worst < 100 ? "met" : "NOT MET");
  }
  return 0;
}
