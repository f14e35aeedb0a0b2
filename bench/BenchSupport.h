#pragma once
// What the benchmarks share: a private program folder, the global
// connection on its database, and timed figures.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "Sqlclass.h"
#include "Tvumoconfiguration.h"
#include "Tvumoindexes.h"

// A fresh temporary folder with DB/VUMO.db copied from the factory
// database; removed at the end.

struct TBenchProgramFolder {
  TBenchProgramFolder() {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "vumo-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    fs::create_directories(dir + "/DB");
    fs::copy_file(VUMO_FACTORY_DB_FILE, Database());
  }
  ~TBenchProgramFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  TBenchProgramFolder(const TBenchProgramFolder&) = delete;
  TBenchProgramFolder& operator=(const TBenchProgramFolder&) = delete;

  std::string Database() const { return dir + "/DB/VUMO.db"; }

  std::string dir;
};

// Opens the global connection on the database once.
inline void OpenBenchConnection(const std::string& database) {
  if (DBConnection) return;
  DBConnection = new TSQL;
  DBConnection->Open(database);
}

// The program on database as a start leaves it: the global connection
// (anew), the lookup indexes it lacks made, the configuration of the program
// folder appDir loaded. Exits when the file cannot be opened or indexed.
inline void OpenBenchProgram(const std::string& appDir, const std::string& database) {
  setenv("VUMO_APP_DIR", appDir.c_str(), 1);
  delete DBConnection;
  DBConnection = new TSQL;
  if (!DBConnection->Open(database) ||
      !CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)))
    std::exit(1);
  LoadConfiguration();
  ConfigInitialized = true;
}

inline void CloseBenchProgram() {
  delete DBConnection;
  DBConnection = nullptr;
  ConfigMap.clear();
}

// Runs of one measurement: their mean time, and what the last run made.
struct TBenchFigures {
  double seconds = 0;
  int runs = 0;
  std::size_t records = 0;
  // The process's CPU time of the runs begun with StartCpu: on a machine
  // others share, it varies less than the clock on the wall.
  double cpuSeconds = 0;
  std::clock_t cpuStart = 0;
  bool cpuRunning = false;
  void StartCpu() {
    cpuStart = std::clock();
    cpuRunning = true;
  }
  // Each run's seconds, for medians of ratios run by run.
  std::vector<double> wallRuns, cpuRuns;
  void Add(std::chrono::steady_clock::time_point start) {
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = cpuRunning ? static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC : 0;
    seconds += wall;
    cpuSeconds += cpu;
    wallRuns.push_back(wall);
    cpuRuns.push_back(cpu);
    cpuRunning = false;
    ++runs;
  }
  double Mean() const { return runs ? seconds / runs : 0; }
  double CpuMean() const { return runs ? cpuSeconds / runs : 0; }
};

// A vehicle of every group and emission key class, each with one AU in each
// of the years (month, result and defects varying), written with raw SQLite.
inline void FillBenchAUYears(const std::string& database, int vehicles, std::span<const int> years) {
  static const int groups[] = {1, 2, 3, 4, 5, 6, 7, 100, 101};
  static const char* const keys[] = {"0400", "0456", "3501", "36AB", "0601", "0690", "66AA", ""};
  sqlite3* db = nullptr;
  sqlite3_open(database.c_str(), &db);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* vehicle = nullptr;
  sqlite3_stmt* vin = nullptr;
  sqlite3_stmt* au = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO Vehicle (ID, LicensePlate, VehicleGroupID, InitialRegistration, "
                     "EmissionCode) VALUES (?, ?, ?, ?, ?)",
                     -1, &vehicle, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO VINs (id_vehicle, vin, type) VALUES (?, ?, 2)", -1, &vin, nullptr);
  sqlite3_prepare_v2(db,
                     "INSERT INTO AUs (VehicleID, AUDate, AUResult, AUResultBitMask, "
                     "UsingErsatzverfahren, PlateAssigned) VALUES (?, ?, ?, ?, 0, 1)",
                     -1, &au, nullptr);
  char text[64];
  for (int i = 1; i <= vehicles; ++i) {
    sqlite3_bind_int(vehicle, 1, i);
    std::snprintf(text, sizeof text, "B-QA %d", i);
    sqlite3_bind_text(vehicle, 2, text, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(vehicle, 3, groups[i % 9]);
    std::snprintf(text, sizeof text, "%d-%02d-%02d", 1998 + i % 20, 1 + i % 12, 1 + i % 28);
    sqlite3_bind_text(vehicle, 4, text, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(vehicle, 5, keys[i % 8], -1, SQLITE_STATIC);
    sqlite3_step(vehicle);
    sqlite3_reset(vehicle);

    sqlite3_bind_int(vin, 1, i);
    std::snprintf(text, sizeof text, "WVWZZZ1JZXW%06d", i);
    sqlite3_bind_text(vin, 2, text, -1, SQLITE_TRANSIENT);
    sqlite3_step(vin);
    sqlite3_reset(vin);

    for (int year : years) {
      sqlite3_bind_int(au, 1, i);
      std::snprintf(text, sizeof text, "%d-%02d-%02d", year, 1 + (i + year) % 12, 1 + i % 28);
      sqlite3_bind_text(au, 2, text, -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(au, 3, i % 7 == 0 ? 0 : 1);
      sqlite3_bind_int(au, 4, i % 5 == 0 ? 0x11 : 0);
      sqlite3_step(au);
      sqlite3_reset(au);
    }
  }
  sqlite3_finalize(vehicle);
  sqlite3_finalize(vin);
  sqlite3_finalize(au);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// The baseline of a statistic: the statement with its text values bound,
// every column of every row read as text; the bytes read.
inline std::size_t ScanEveryColumn(sqlite3* db, const std::string& sql,
                                   const std::vector<std::string>& values) {
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
  for (std::size_t i = 0; i < values.size(); ++i)
    sqlite3_bind_text(stmt, static_cast<int>(i + 1), values[i].c_str(), -1, SQLITE_STATIC);
  std::size_t bytes = 0;
  while (sqlite3_step(stmt) == SQLITE_ROW)
    for (int c = 0, n = sqlite3_column_count(stmt); c < n; ++c) {
      if (sqlite3_column_text(stmt, c)) bytes += sqlite3_column_bytes(stmt, c);
    }
  sqlite3_finalize(stmt);
  return bytes;
}

// The texts of bound values, for ScanEveryColumn.
inline std::vector<std::string> ParamTexts(const TSQLParams& params) {
  std::vector<std::string> texts;
  for (const TSQLParam& p : params)
    texts.push_back(p.Kind() == TSQLParam::EKind::Integer ? std::to_string(p.Integer()) : p.Text());
  return texts;
}

// Ends the benchmark on a refused statement: figures of a broken run mean
// nothing.
inline void CheckSqlite(int rc, sqlite3* db, const char* what) {
  if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
  std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
  std::exit(1);
}

// The lookup indexes a started program has made, written with raw SQLite;
// exits on a refused one.
inline void CreateBenchLookupIndexes(sqlite3* db) {
  for (const TLookupIndex& index : LookupIndexes())
    CheckSqlite(sqlite3_exec(db, CreateIndexStatement(index).c_str(), nullptr, nullptr, nullptr), db,
                index.Name);
}

inline void CreateBenchLookupIndexes(const std::string& database) {
  sqlite3* db = nullptr;
  CheckSqlite(sqlite3_open(database.c_str(), &db), db, "open");
  CreateBenchLookupIndexes(db);
  sqlite3_close(db);
}

// A read-only connection of a baseline, with the page cache a desktop
// program gives a large file (128 MiB); exits when it cannot be opened.
inline sqlite3* OpenRawReader(const std::string& path) {
  sqlite3* db = nullptr;
  CheckSqlite(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
  CheckSqlite(sqlite3_exec(db, "PRAGMA cache_size = -131072", nullptr, nullptr, nullptr), db, "cache");
  return db;
}

// The rows of a statement with its values bound, every value read as text:
// the baseline of a list's load.
inline std::vector<std::vector<std::string>> QueryTexts(sqlite3* db, const std::string& sql,
                                                        const TSQLParams& params) {
  sqlite3_stmt* statement = nullptr;
  CheckSqlite(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), db, "prepare");
  for (std::size_t i = 0; i < params.size(); ++i) {
    const TSQLParam& p = params[i];
    if (p.Kind() == TSQLParam::EKind::Integer)
      sqlite3_bind_int64(statement, int(i + 1), p.Integer());
    else
      sqlite3_bind_text(statement, int(i + 1), p.Text().c_str(), -1, SQLITE_TRANSIENT);
  }
  std::vector<std::vector<std::string>> rows;
  const int columns = sqlite3_column_count(statement);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    std::vector<std::string>& row = rows.emplace_back();
    for (int c = 0; c < columns; ++c) {
      const unsigned char* text = sqlite3_column_text(statement, c);
      row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
  }
  sqlite3_finalize(statement);
  return rows;
}

// The rows of select, which ends in "IN (", for the IDs in the first column
// of ids, in the IDs' order, every value read as text; an ID without a row
// is left out.
inline std::vector<std::vector<std::string>> RowsOfIds(sqlite3* db, const std::string& select,
                                                       const std::vector<std::vector<std::string>>& ids) {
  TSQLParams values;
  std::string marks;
  for (const auto& id : ids) {
    values.push_back(std::atoi(id[0].c_str()));
    marks += marks.empty() ? "?" : ", ?";
  }
  if (values.empty()) return {};
  auto found = QueryTexts(db, select + marks + ")", values);
  std::map<std::string, std::size_t> byId;
  for (std::size_t i = 0; i < found.size(); ++i) byId[found[i][0]] = i;
  std::vector<std::vector<std::string>> rows;
  for (const auto& id : ids)
    if (const auto it = byId.find(id[0]); it != byId.end()) rows.push_back(std::move(found[it->second]));
  return rows;
}

// Jobs measured in rounds: each round runs every job once, in turn, so a
// change of the machine's load between rounds falls on all of them alike.
// prepare and finish run untimed around each timed run.
struct TInterleavedJob {
  std::string name;
  std::function<void()> run;
  std::function<void()> prepare = {};
  std::function<void()> finish = {};
  std::vector<double> wall = {}, cpu = {};  // seconds, one per round
};

// Every other round runs the jobs in the reverse order: a job that runs
// after another pays for what that one left (a disk that skips the files
// deleted lately when it makes new ones, a warm or spoilt cache).
inline void RunInterleaved(const std::vector<TInterleavedJob*>& jobs, int rounds) {
  for (int round = 0; round < rounds; ++round)
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      TInterleavedJob* job = jobs[round % 2 == 0 ? i : jobs.size() - 1 - i];
      if (job->prepare) job->prepare();
      const std::clock_t cpuStart = std::clock();
      const auto start = std::chrono::steady_clock::now();
      job->run();
      job->wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      job->cpu.push_back(static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
      if (job->finish) job->finish();
    }
}

inline double MedianOf(std::vector<double> values);

// The median over the rounds of the program's time divided by the
// baseline's of the same round, by the wall clock and by CPU time.
struct TRatio {
  double wall = 0, cpu = 0;
};
inline TRatio MedianRatio(const TInterleavedJob& program, const TInterleavedJob& baseline) {
  std::vector<double> wall, cpu;
  for (std::size_t i = 0; i < program.wall.size() && i < baseline.wall.size(); ++i) {
    wall.push_back(program.wall[i] / baseline.wall[i]);
    cpu.push_back(baseline.cpu[i] > 0 ? program.cpu[i] / baseline.cpu[i] : 0);
  }
  if (wall.empty()) return {};
  return {MedianOf(wall), MedianOf(cpu)};
}

// One line: both medians in ms, the ratios, and the goal.
inline void PrintRatio(const TInterleavedJob& program, const TInterleavedJob& baseline, double goal) {
  const TRatio ratio = MedianRatio(program, baseline);
  std::printf(
      "%s: wall %.1f ms against %.1f ms of %s, %.2f times; CPU %.1f ms against %.1f ms, %.2f times "
      "(goal: at most %.1f, medians of %zu interleaved rounds)\n",
      program.name.c_str(), MedianOf(program.wall) * 1e3, MedianOf(baseline.wall) * 1e3,
      baseline.name.c_str(), ratio.wall, MedianOf(program.cpu) * 1e3, MedianOf(baseline.cpu) * 1e3, ratio.cpu,
      goal, program.wall.size());
}

inline double MillisecondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

inline double MedianOf(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
