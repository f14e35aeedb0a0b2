// Duplicate files against a Protocols table of 1,000,000 stored files: the
// program's import of files it stored before, next to a baseline doing the
// least the same job needs with raw SQLite (parse, find the vehicle and its
// AU, find the stored bytes of the name through the file-name index, store
// the failed protocol, delete the file). The database is generated once into
// the build folder and kept; the rows a run adds are removed after it. Last,
// the lookup of one name without the index, as it was before.
#include <sqlite3.h>
#include <tinyxml2.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ImportBenchSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr int kStoredFiles = 1000000;
constexpr int kBlobBytes = 1900;  // about a compressed result file
constexpr int kFiles = 20;        // duplicates a run
constexpr int kRounds = 5;
constexpr double kGoalMsAFile = 50;
// Bumped when the generated content changes, so an old file is not used.
constexpr const char* kGeneration = "g1";

std::string DatabasePath() {
  return std::string(VUMO_BENCH_DATA_DIR) + "/VUMO_protocols_" + std::to_string(kStoredFiles) + "_" +
         kGeneration + ".db";
}

std::string FileName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "A%05d.AWN", i);
  return name;
}

int64_t ScalarOf(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  CheckSqlite(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db, sql);
  const int64_t value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
  sqlite3_finalize(statement);
  return value;
}

// The stored files of other names, their bytes as a result file's
// compressed bytes would be, then the lookup indexes as a start makes them,
// then the bench's files imported by the program, so that they are
// duplicates from now on.
void Generate(const std::string& path) {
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
  sqlite3_stmt* insert = nullptr;
  CheckSqlite(sqlite3_prepare_v2(db,
                                 "INSERT INTO Protocols (id_AU, data, filename, importSuccess, compressed) "
                                 "VALUES (?, ?, ?, 1, 0)",
                                 -1, &insert, nullptr),
              db, "insert");
  std::mt19937 random(4711);
  std::vector<uint32_t> blob(kBlobBytes / 4);
  char name[32];
  for (int i = 1; i <= kStoredFiles; ++i) {
    for (uint32_t& word : blob) word = random();
    std::snprintf(name, sizeof name, "P%07d.AWN", i);
    sqlite3_bind_int(insert, 1, i);
    sqlite3_bind_blob(insert, 2, blob.data(), kBlobBytes, SQLITE_STATIC);
    sqlite3_bind_text(insert, 3, name, -1, SQLITE_TRANSIENT);
    CheckSqlite(sqlite3_step(insert), db, "protocol");
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  CheckSqlite(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
  CreateBenchLookupIndexes(db);
  sqlite3_close(db);

  TImportBenchFolder folder(kFiles);
  OpenImportProgram(folder.dir, building, folder.Import());
  AddDefaultInspector();
  TBenchImportStatus status;
  RunBenchImport(status);
  CloseBenchProgram();
  if (status.imported != kFiles) {
    std::fprintf(stderr, "the bench's files were not imported\n");
    std::exit(1);
  }
  fs::rename(building, path);
  std::printf("generated %s in %.1f s\n", path.c_str(),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

// Removes what a run added, so every round meets the same table.
void RemoveRowsAbove(const std::string& database, int64_t lastId) {
  sqlite3* db = nullptr;
  CheckSqlite(sqlite3_open(database.c_str(), &db), db, "open");
  sqlite3_stmt* statement = nullptr;
  CheckSqlite(sqlite3_prepare_v2(db, "DELETE FROM Protocols WHERE ID > ?", -1, &statement, nullptr), db,
              "delete");
  sqlite3_bind_int64(statement, 1, lastId);
  CheckSqlite(sqlite3_step(statement), db, "delete");
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

int64_t LastProtocolId(const std::string& database) {
  sqlite3* db = nullptr;
  CheckSqlite(sqlite3_open(database.c_str(), &db), db, "open");
  const int64_t id = ScalarOf(db, "SELECT MAX(ID) FROM Protocols");
  sqlite3_close(db);
  return id;
}

// The program's import run over the duplicates.
struct TProgramRun {
  std::string database;
  std::unique_ptr<TImportBenchFolder> folder;
  TBenchImportStatus status;
  int64_t lastId = 0;
  void Prepare() {
    folder = std::make_unique<TImportBenchFolder>(kFiles);
    lastId = LastProtocolId(database);
    OpenImportProgram(folder->dir, database, folder->Import());
    status = TBenchImportStatus();
  }
  void Run() { RunBenchImport(status); }
  void Finish() {
    CloseBenchProgram();
    if (status.duplicates != kFiles) {
      std::fprintf(stderr, "not every file was told as a duplicate: %d %s\n", status.duplicates,
                   status.note.c_str());
      std::exit(1);
    }
    RemoveRowsAbove(database, lastId);
    folder.reset();
  }
};

std::string Text(const tinyxml2::XMLElement* e) { return e && e->GetText() ? e->GetText() : ""; }

// One row's single column as bytes, the statement's values bound as texts.
bool RowBytes(sqlite3_stmt* statement, std::string& bytes) {
  if (sqlite3_step(statement) != SQLITE_ROW) return false;
  const void* data = sqlite3_column_blob(statement, 0);
  bytes.assign(static_cast<const char*>(data), static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
  return true;
}

// Read, parse, find the vehicle by its VIN and its AU of that day, find the
// stored rows of the name through the index and compare their bytes, store
// the failed protocol compressed, delete the file.
void BaselineFile(sqlite3* db, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
  doc.Parse(bytes.data(), bytes.size());
  const tinyxml2::XMLElement* root = doc.RootElement();
  const tinyxml2::XMLElement* ident =
      root->FirstChildElement("RESULTSHEADER")->FirstChildElement("VEHICLE")->FirstChildElement("IDENT");
  const std::string date =
      Text(root->FirstChildElement("RESULT")->FirstChildElement("HEADER")->FirstChildElement("END_TEST"));
  const std::string auDate = date.substr(6, 4) + "-" + date.substr(3, 2) + "-" + date.substr(0, 2);
  const std::string vin = Text(ident->FirstChildElement("VIN"));
  const std::string name = fs::path(path).filename().string();

  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT id_vehicle FROM VINs WHERE vin = ?", -1, &statement, nullptr);
  sqlite3_bind_text(statement, 1, vin.c_str(), -1, SQLITE_TRANSIENT);
  const int64_t vehicle = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
  sqlite3_finalize(statement);
  sqlite3_prepare_v2(db, "SELECT ID FROM AUs WHERE VehicleID = ? AND AUDate = ? AND Deleted = 0", -1,
                     &statement, nullptr);
  sqlite3_bind_int64(statement, 1, vehicle);
  sqlite3_bind_text(statement, 2, auDate.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(statement) != SQLITE_ROW) {
    std::fprintf(stderr, "baseline: %s is no duplicate\n", name.c_str());
    std::exit(1);
  }
  sqlite3_finalize(statement);

  std::vector<int64_t> ids;
  sqlite3_prepare_v2(db, "SELECT ID FROM Protocols WHERE filename = ? ORDER BY ID DESC", -1, &statement,
                     nullptr);
  sqlite3_bind_text(statement, 1, name.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(statement) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(statement, 0));
  sqlite3_finalize(statement);
  std::vector<Bytef> inflated(bytes.size() + 1);
  bool same = false;
  for (int64_t id : ids) {
    sqlite3_prepare_v2(db, "SELECT data FROM Protocols WHERE ID = ?", -1, &statement, nullptr);
    sqlite3_bind_int64(statement, 1, id);
    std::string stored;
    RowBytes(statement, stored);
    sqlite3_finalize(statement);
    uLongf length = static_cast<uLongf>(inflated.size());
    same = uncompress(inflated.data(), &length, reinterpret_cast<const Bytef*>(stored.data()),
                      stored.size()) == Z_OK &&
           length == bytes.size() &&
           std::equal(bytes.begin(), bytes.end(), inflated.begin(),
                      [](char a, Bytef b) { return static_cast<Bytef>(a) == b; });
    if (same) break;
  }
  if (!same) {
    std::fprintf(stderr, "baseline: %s is not stored\n", name.c_str());
    std::exit(1);
  }

  std::vector<Bytef> packed(bytes.size() + 128);
  uLongf packedSize = packed.size();
  compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), -1);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_prepare_v2(db,
                     "INSERT INTO Protocols (id_AU, filename, importSuccess, compressed, data) "
                     "VALUES (0, ?, 0, 1, ?)",
                     -1, &statement, nullptr);
  sqlite3_bind_text(statement, 1, name.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_blob(statement, 2, packed.data(), static_cast<int>(packedSize), SQLITE_STATIC);
  sqlite3_step(statement);
  sqlite3_finalize(statement);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  std::remove(path.c_str());
}

struct TBaselineRun {
  std::string database;
  std::unique_ptr<TImportBenchFolder> folder;
  sqlite3* db = nullptr;
  int64_t lastId = 0;
  void Prepare() {
    folder = std::make_unique<TImportBenchFolder>(kFiles);
    lastId = LastProtocolId(database);
    sqlite3_open(database.c_str(), &db);
  }
  void Run() {
    for (int i = 0; i < kFiles; ++i) BaselineFile(db, folder->Import() + "/" + FileName(i));
  }
  void Finish() {
    sqlite3_close(db);
    db = nullptr;
    RemoveRowsAbove(database, lastId);
    folder.reset();
  }
};

// The lookup of one name as it was without the file-name index: a scan of
// the table past every row's bytes.
double WithoutTheIndexMs(const std::string& database) {
  sqlite3* db = nullptr;
  CheckSqlite(sqlite3_open(database.c_str(), &db), db, "open");
  const double ms = MillisecondsOf(
      [&] { ScalarOf(db, "SELECT COUNT(*) FROM Protocols NOT INDEXED WHERE filename = 'A00000.AWN'"); });
  sqlite3_close(db);
  return ms;
}

}  // namespace

int main() {
  const std::string database = DatabasePath();
  if (!fs::exists(database)) Generate(database);
  TProgramRun program;
  program.database = database;
  TBaselineRun baseline;
  baseline.database = database;
  TInterleavedJob programJob{"20 duplicate files against 1,000,000 stored files", [&] { program.Run(); },
                             [&] { program.Prepare(); }, [&] { program.Finish(); }};
  TInterleavedJob baselineJob{"the indexed raw SQLite baseline", [&] { baseline.Run(); },
                              [&] { baseline.Prepare(); }, [&] { baseline.Finish(); }};
  RunInterleaved({&baselineJob, &programJob}, kRounds);
  PrintRatio(programJob, baselineJob, 2.0);
  const double msAFile = MedianOf(programJob.wall) * 1e3 / kFiles;
  std::printf("a duplicate file: %.1f ms wall, %.1f ms CPU (goal: at most %.0f ms)%s\n", msAFile,
              MedianOf(programJob.cpu) * 1e3 / kFiles, kGoalMsAFile, msAFile > kGoalMsAFile ? " MISSED" : "");
  std::printf("the lookup of one name without the file-name index: %.0f ms\n", WithoutTheIndexMs(database));
  return 0;
}
