#pragma once
// What the benchmarks share: a private program folder, the global
// connection on its database, and timed figures.
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Sqlclass.h"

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

// Runs of one measurement: their mean time, and what the last run made.
struct TBenchFigures {
  double seconds = 0;
  int runs = 0;
  std::size_t records = 0;
  void Add(std::chrono::steady_clock::time_point start) {
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++runs;
  }
  double Mean() const { return runs ? seconds / runs : 0; }
};
