/*
 * Sets up a throwaway program folder for database tests and supplies helpers that damage, lock,
 * watch or interrupt a database. A test first constructs TestProgramFolder, which normally opens
 * the global DBConnection; the helpers that watch statements or fail reads work through that
 * pointer and throw when it is null. The damage functions take a path instead and combine
 * short-lived TSQL objects with raw writes at page offsets. StatementsRunBy, EngineStepsOf and
 * TReadFaults all install SQLite's trace callback, of which a connection has just one, so they
 * cannot be active at the same time.
 */
#include "DbTestSupport.h"

#include "CensusSpool.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "Sqlclass.h"
#include "Tdbtoolkit_old.h"
#include "Tvumoconfiguration.h"
#include "Tvumoindexes.h"

namespace fs = std::filesystem;

namespace {

// Every test of the database writes down the statements the program
// prepares for the census of statements (CensusTest.cpp); a process it
// starts inherits the folder.
[[maybe_unused]] const bool censusSpooled =
    ::setenv("VUMO_CENSUS_SPOOL", CensusRunSpool(VUMO_CENSUS_SPOOL_DIR).c_str(), 0) == 0;

}  // namespace

std::string TestProgramFolder::FactoryDatabasePath() { return VUMO_FACTORY_DB_FILE; }

std::string TestProgramFolder::BuiltProgramDir() { return VUMO_BUILT_PROGRAM_DIR; }

// Existing targets are overwritten, so a second call on the same folder works too.
void TestProgramFolder::CopyProgramFiles() {
  const fs::path built = BuiltProgramDir();
  const fs::path guide = built / "VUMO Installationsanleitung.pdf";
  if (!fs::is_directory(built / "Icons") || !fs::exists(guide))
    throw std::runtime_error("the build laid out no pictures or guide in " + built.string());
  fs::copy(built / "Icons", fs::path(dir) / "Icons",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::copy_file(guide, fs::path(dir) / guide.filename(), fs::copy_options::overwrite_existing);
}

std::string TestProgramFolder::VehicleCataloguePath() { return VUMO_VEHICLE_CATALOGUE_FILE; }

TestProgramFolder::TestProgramFolder(bool openConnection) {
  std::string pattern = (fs::temp_directory_path() / "vumo-test-XXXXXX").string();
  // mkdtemp writes the final name over the X's, so it needs a writable, zero-terminated buffer
  // rather than the string's constant data.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
  dir = buffer.data();

  std::error_code ec;
  fs::create_directories(dir + "/DB", ec);
  if (!fs::exists(FactoryDatabasePath()))
    throw std::runtime_error("factory database missing: " + FactoryDatabasePath());
  if (!fs::copy_file(FactoryDatabasePath(), DatabasePath(), ec))
    throw std::runtime_error("cannot copy the factory database");
  if (!fs::copy_file(VehicleCataloguePath(), dir + "/DB/VUMO-Vehicledata.gz", ec))
    throw std::runtime_error("cannot copy the vehicle catalogue: " + VehicleCataloguePath());
  // The folders of the build's program folder, as an installation has them:
  // a build that lacks one fails the tests that need it.
  for (const char* sub : {"Backups", "ZQTAB", "ZQTAB/FAILED"})
    if (fs::is_directory(BuiltProgramDir() + "/" + sub)) fs::create_directories(dir + "/" + sub, ec);

  // The old value is copied before setenv below, which may invalidate the pointer getenv returned;
  // the destructor puts it back.
  if (const char* old = std::getenv("VUMO_APP_DIR")) {
    hadAppDir = true;
    oldAppDir = old;
  }
  setenv("VUMO_APP_DIR", dir.c_str(), 1);
  // The map and flag are global, so values an earlier test loaded would otherwise still be there.
  ConfigMap.clear();
  ConfigInitialized = false;
  if (openConnection) OpenConnection();
}

// The connection closes before its file is removed. The error_code overload keeps a failed removal
// from throwing out of the destructor.
TestProgramFolder::~TestProgramFolder() {
  CloseConnection();
  ConfigMap.clear();
  ConfigInitialized = false;
  if (hadAppDir)
    setenv("VUMO_APP_DIR", oldAppDir.c_str(), 1);
  else
    unsetenv("VUMO_APP_DIR");
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// An existing TSQL object is reused and opened again, so pointers to it stay valid.
void TestProgramFolder::OpenConnection() {
  if (!DBConnection) DBConnection = new TSQL;
  if (!DBConnection->Open(DatabasePath())) throw std::runtime_error("cannot open " + DatabasePath());
}

// May be called repeatedly: deleting null does nothing, and the destructor calls it again after a
// test has done so.
void TestProgramFolder::CloseConnection() {
  delete DBConnection;
  DBConnection = nullptr;
}

void TestProgramFolder::LoadConfiguration() {
  // The "::" is needed: without it the name finds this member instead of the global function.
  if (!::LoadConfiguration()) throw std::runtime_error("cannot load the configuration");
  ConfigInitialized = true;
}

// 3000 rows of 200 characters are 600,000 bytes, at least 146 pages of 4096, so the page hit, 20
// before the end, lies well inside the filler. The inner scope destroys the TSQL object before the
// file is written directly.
void DamageDatabaseFile(const std::string& path) {
  {
    TSQL file;
    if (!file.Open(path) ||
        file.Exec("CREATE TABLE Filler (Text text); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                  "FROM n WHERE i < 3000) INSERT INTO Filler SELECT printf('%0200d', i) FROM n") < 0)
      throw std::runtime_error("cannot fill " + path);
  }
  const auto size = fs::file_size(path);
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  // Whole pages are counted from the end: a file of 300 pages is overwritten from offset 280 *
  // 4096. in | out without trunc keeps the rest of the file.
  file.seekp(static_cast<std::streamoff>((size / 4096 - 20) * 4096));
  const std::string junk(4096, '\xA5');
  file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  if (!file) throw std::runtime_error("cannot damage " + path);
}

void DamageDatabaseSchema(const std::string& path) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  // Stays zero when the read fails, which the check below then rejects.
  unsigned char size[2] = {};
  file.seekg(16);
  file.read(reinterpret_cast<char*>(size), 2);
  // SQLite stores the page size big-endian at offset 16, with 1 standing for 65536. Bytes 0x10
  // 0x00 give 16 * 256 + 0 = 4096. The lower limit of 512 also keeps pageSize - 100 from wrapping
  // round.
  const std::size_t pageSize = size[0] * 256u + size[1] == 1 ? 65536 : size[0] * 256u + size[1];
  if (!file || pageSize < 512) throw std::runtime_error("no database header in " + path);
  const std::string junk(pageSize - 100, '\xA5');
  file.seekp(100);
  file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  if (!file) throw std::runtime_error("cannot damage " + path);
}

// Asks SQLite for the table's root page and the page size, then overwrites that page once the TSQL
// object is gone. Other pages of the table keep their bytes but can no longer be reached through
// the root.
void DamageTablePage(const std::string& path, const std::string& table) {
  std::size_t page = 0, pageSize = 0;
  {
    TSQL file;
    std::string root, size;
    if (!file.Open(path) ||
        file.ExecBound("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = ?", {table}) !=
            1 ||
        file.GetValue(0, 0, root) != 1 || file.Exec("PRAGMA page_size") != 1 ||
        file.GetValue(0, 0, size) != 1)
      throw std::runtime_error("no table " + table + " in " + path);
    page = std::stoul(root);
    pageSize = std::stoul(size);
  }
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  const std::string junk(pageSize, '\xA5');
  // SQLite numbers pages from 1: root page 5 with pages of 4096 bytes starts at 4 * 4096 = 16384.
  file.seekp(static_cast<std::streamoff>((page - 1) * pageSize));
  file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  if (!file) throw std::runtime_error("cannot damage " + path);
}

// The list is built once, on the first call. The lambdas capture nothing, which lets them convert
// to the plain function pointer "make"; most expect a copy of the factory database at path, as
// they alter what is there.
const std::vector<TUnreadableDatabase>& UnreadableDatabases() {
  static const std::vector<TUnreadableDatabase> kinds = {
      {"DamagedSchema", [](const std::string& path) { DamageDatabaseSchema(path); }},
      {"RandomBytes",
       [](const std::string& path) {
         std::string bytes(64 * 1024, '\0');
         // A fixed seed gives the same bytes in every run, so a failure can be repeated; the first
         // byte is 0xDC.
         unsigned state = 12345;
         for (char& b : bytes) b = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
         std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
       }},
      {"Zeros",
       [](const std::string& path) {
         std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(64 * 1024, '\0');
       }},
      {"ZeroBytes", [](const std::string& path) { std::ofstream(path, std::ios::binary | std::ios::trunc); }},
      {"HeaderDestroyed",
       [](const std::string& path) {
         // Without trunc the pages after SQLite's 100-byte header stay as they were.
         std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
         file.write(std::string(100, '\xA5').data(), 100);
       }},
      {"NoConfigurationTable",
       [](const std::string& path) {
         // The old file has to go first, or the new table would just join the existing ones.
         fs::remove(path);
         TSQL other;
         if (!other.Open(path) || other.Exec("CREATE TABLE Kunden (Name text)") < 0)
           throw std::runtime_error("cannot write " + path);
       }},
      // Ours, with a sound header and schema, but a table the start reads
      // cannot be read, or holds no configuration: never taken as empty.
      {"DamagedPersonsPage", [](const std::string& path) { DamageTablePage(path, "Persons"); }},
      {"DamagedConfigurationPage",
       [](const std::string& path) { DamageTablePage(path, "VUMOConfiguration"); }},
      {"EmptyConfiguration",
       [](const std::string& path) {
         TSQL file;
         if (!file.Open(path) || file.Exec("DELETE FROM VUMOConfiguration") < 0)
           throw std::runtime_error("cannot write " + path);
       }},
  };
  return kinds;
}

// A lock that cannot be taken does not throw, so a test has to check Held() before it relies on
// the refusal.
TOtherProgramLock::TOtherProgramLock(const std::string& path) : other(std::make_unique<TSQL>()) {
  if (DBConnection) {
    keptBusyTimeout = DBConnection->BusyTimeout();
    DBConnection->SetBusyTimeout(50);
  }
  held = other->Open(path) && other->Exec("BEGIN EXCLUSIVE") >= 0;
}

TOtherProgramLock::~TOtherProgramLock() {
  // Destroying the second connection ends its open transaction and with it the lock, before the
  // usual timeout returns.
  other.reset();
  if (DBConnection) DBConnection->SetBusyTimeout(keptBusyTimeout);
}

// Shared by the owner and the holder thread; the mutex guards "ended". It sits behind a pointer,
// so its address stays the same for the thread.
struct TTimedOtherProgramLock::TState {
  std::mutex mutex;
  std::condition_variable wake;
  bool ended = false;
  bool held = false;
  std::thread holder;
};

// Returns only after the thread has reported whether it got the lock, so the database is already
// held when the test goes on. The path is copied into the thread, which outlives this call.
TTimedOtherProgramLock::TTimedOtherProgramLock(const std::string& path, std::chrono::milliseconds heldFor)
    : state(std::make_unique<TState>()) {
  std::promise<bool> taken;
  auto future = taken.get_future();
  // The connection lives on the holder's thread alone.
  state->holder = std::thread([s = state.get(), path, heldFor, &taken] {
    TSQL other;
    taken.set_value(other.Open(path) && other.Exec("BEGIN EXCLUSIVE") >= 0);
    std::unique_lock<std::mutex> lock(s->mutex);
    // Waits for heldFor or the destructor, whichever comes first. The predicate ignores spurious
    // wake-ups and sees an "ended" set before the wait began. The connection goes when the lambda
    // returns.
    s->wake.wait_for(lock, heldFor, [s] { return s->ended; });
  });
  state->held = future.get();
}

TTimedOtherProgramLock::~TTimedOtherProgramLock() {
  {
    const std::lock_guard<std::mutex> lock(state->mutex);
    state->ended = true;
  }
  state->wake.notify_all();
  // After the join the holder's connection is gone, so the database is free again once the
  // destructor is done.
  state->holder.join();
}

// Tells whether the lock was taken at the start; it stays true after heldFor has passed.
bool TTimedOtherProgramLock::Held() const { return state->held; }

// An empty result means that there was no connection, or that the indexes, the statistics or the
// plan failed. The indexes and statistics stay in the database afterwards.
std::vector<std::string> QueryPlanWithLookupIndexes(const std::string& sql, std::size_t params) {
  std::vector<std::string> lines;
  if (!DBConnection || !CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)) ||
      (!LookupStatisticsLaidIn(*DBConnection) && !LayInLookupStatistics(*DBConnection)))
    return lines;
  const int32_t rows = DBConnection->ExecBound("EXPLAIN QUERY PLAN " + sql, TSQLParams(params));
  for (int32_t row = 0; row < rows; ++row) {
    std::string detail;
    // Column 3 of EXPLAIN QUERY PLAN is "detail", after id, parent and an unused one.
    DBConnection->GetValue(3, row, detail);
    lines.push_back(detail);
  }
  return lines;
}

// DBConnection points at a local object during the call, so call must not delete it, as
// CloseConnection would. The pointer is put back on an exception too, before that object is
// destroyed.
void WithConnectionOn(const std::string& path, const std::function<void()>& call) {
  TSQL other;
  if (!other.OpenReadOnly(path)) throw std::runtime_error("cannot open " + path);
  TSQL* const program = std::exchange(DBConnection, &other);
  try {
    call();
  } catch (...) {
    DBConnection = program;
    throw;
  }
  DBConnection = program;
}

// A throwaway statement yields the sqlite3 handle to trace. The callback writes into a local
// vector, so it is removed on both ways out, and call must leave the connection open for that.
std::vector<std::string> StatementsRunBy(const std::function<void()>& call) {
  sqlite3_stmt* probe = nullptr;
  if (!DBConnection || !DBConnection->Prepare("SELECT 1", &probe))
    throw std::runtime_error("no connection to watch");
  sqlite3* handle = sqlite3_db_handle(probe);
  sqlite3_finalize(probe);
  std::vector<std::string> statements;
  sqlite3_trace_v2(
      handle, SQLITE_TRACE_STMT,
      [](unsigned, void* into, void* statement, void* text) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        const std::string_view first = text ? static_cast<const char*>(text) : "";
        if (sql && !first.starts_with("--"))  // not a trigger's program
          static_cast<std::vector<std::string>*>(into)->push_back(sql);
        return 0;
      },
      &statements);
  try {
    call();
  } catch (...) {
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    throw;
  }
  sqlite3_trace_v2(handle, 0, nullptr, nullptr);
  return statements;
}

// Works like StatementsRunBy, but adds up counters. Reading a counter also resets it: a prepared
// statement run twice at 10 steps adds 10 + 10, not 10 + 20.
int64_t EngineStepsOf(const std::function<void()>& call) {
  sqlite3_stmt* probe = nullptr;
  if (!DBConnection || !DBConnection->Prepare("SELECT 1", &probe))
    throw std::runtime_error("no connection to watch");
  sqlite3* handle = sqlite3_db_handle(probe);
  sqlite3_finalize(probe);
  int64_t steps = 0;
  // Each statement's count as it ends a run, reset for its next.
  sqlite3_trace_v2(
      handle, SQLITE_TRACE_PROFILE,
      [](unsigned, void* into, void* statement, void*) {
        *static_cast<int64_t*>(into) +=
            sqlite3_stmt_status(static_cast<sqlite3_stmt*>(statement), SQLITE_STMTSTATUS_VM_STEP, 1);
        return 0;
      },
      &steps);
  try {
    call();
  } catch (...) {
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    throw;
  }
  sqlite3_trace_v2(handle, 0, nullptr, nullptr);
  return steps;
}

// Trace and Progress work as a pair: Trace counts a matching statement as it starts and marks the
// armed one, Progress then interrupts it. Both hold a pointer to this object, and the destructor
// needs the handle, so the connection must outlive it.
TReadFaults::TReadFaults(std::vector<std::string> starts) : starts(std::move(starts)) {
  sqlite3_stmt* probe = nullptr;
  if (!DBConnection || !DBConnection->Prepare("SELECT 1", &probe))
    throw std::runtime_error("no connection to fail reads on");
  sqlite3* handle = sqlite3_db_handle(probe);
  sqlite3_finalize(probe);
  db = handle;
  sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &TReadFaults::Trace, this);
  // Called at least once in every statement that runs, however short.
  sqlite3_progress_handler(handle, 1, &TReadFaults::Progress, this);
}

TReadFaults::~TReadFaults() {
  sqlite3* handle = static_cast<sqlite3*>(db);
  sqlite3_trace_v2(handle, 0, nullptr, nullptr);
  sqlite3_progress_handler(handle, 0, nullptr, nullptr);
}

// With Arm(3) the first two matching reads run, the third fails and the fourth runs again. Counts
// start at 1, so 0 never matches.
void TReadFaults::Arm(int32_t k) {
  reads = 0;
  armed = k;
  pending = false;
  fired = false;
  failedRead.clear();
}

int TReadFaults::Trace(unsigned type, void* self, void* statement, void* text) {
  auto& faults = *static_cast<TReadFaults*>(self);
  if (type != SQLITE_TRACE_STMT) return 0;
  const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
  const std::string_view first = text ? static_cast<const char*>(text) : "";
  if (!sql || first.starts_with("--")) return 0;  // a trigger's program
  const char* c = sql;
  while (*c && std::isspace(static_cast<unsigned char>(*c))) ++c;
  std::string head;
  // Only the first 64 characters are compared, in upper case, so a longer or lower-case start
  // would never match.
  for (; *c && head.size() < 64; ++c) head += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  // The start must end at a word's end: "RELEASE VUMO_LEVEL_1" does not match "RELEASE
  // VUMO_LEVEL_10", while "SELECT" matches "SELECT*".
  const auto begins = [&head](const std::string& start) {
    return head.starts_with(start) &&
           (head.size() == start.size() || !std::isalnum(static_cast<unsigned char>(head[start.size()])));
  };
  if (std::none_of(faults.starts.begin(), faults.starts.end(), begins)) return 0;
  if (++faults.reads == faults.armed) {
    faults.pending = true;
    faults.fired = true;
    faults.failedRead = sql;
  }
  return 0;
}

// A nonzero return makes SQLite stop the running statement with SQLITE_INTERRUPT. Clearing
// "pending" first limits the failure to that one statement.
int TReadFaults::Progress(void* self) {
  auto& faults = *static_cast<TReadFaults*>(self);
  if (!faults.pending) return 0;
  faults.pending = false;
  return 1;
}
