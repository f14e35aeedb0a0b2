#pragma once
// A private program folder for a benchmark: a fresh temporary folder with
// DB/VUMO.db copied from the factory database; removed at the end.
#include <cstdlib>
#include <filesystem>
#include <string>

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
