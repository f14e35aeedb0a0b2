#pragma once
// A fresh program folder per test: a private temporary folder with
// DB/VUMO.db copied from the factory database that the build made from
// resources/DB/factory.sql, DB/VUMO-Vehicledata.gz copied from the catalogue
// the build laid out, the folders Backups, ZQTAB and ZQTAB/FAILED as the
// build lays them out, VUMO_APP_DIR pointing at it and the global
// connection DBConnection open on it. The destructor closes the connection,
// clears the configuration map and flag, and
// removes the folder.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TSQL;

class TestProgramFolder {
 public:
  // Throws std::runtime_error when the folder or the database cannot be made.
  explicit TestProgramFolder(bool openConnection = true);
  ~TestProgramFolder();
  TestProgramFolder(const TestProgramFolder&) = delete;
  TestProgramFolder& operator=(const TestProgramFolder&) = delete;

  const std::string& Dir() const { return dir; }
  std::string DatabasePath() const { return dir + "/DB/VUMO.db"; }
  // The factory database of the build (build/bin/DB/VUMO-Factory.db).
  static std::string FactoryDatabasePath();
  // The program folder the build lays out (build/bin).
  static std::string BuiltProgramDir();
  // Copies the build's Icons/ and installation guide into this folder, as
  // an installation has them. Throws when the build made none.
  void CopyProgramFiles();
  // The vehicle catalogue of the build (build/bin/DB/VUMO-Vehicledata.gz).
  static std::string VehicleCataloguePath();

  // Creates DBConnection when needed and opens it on DatabasePath().
  void OpenConnection();
  // Deletes DBConnection and sets it to null.
  void CloseConnection();
  // Loads ConfigMap and sets ConfigInitialized, as the data start-up does.
  void LoadConfiguration();

 private:
  std::string dir;
  bool hadAppDir = false;
  std::string oldAppDir;
};

// Damages the database file at path as a broken disk would: fills a table of
// its own over some hundred pages, then overwrites one page in their middle.
// The configuration stays readable; the engine's checks find the damage.
void DamageDatabaseFile(const std::string& path);
// Overwrites the schema's root page after the file header: the file still
// opens as a database, but its schema cannot be read.
void DamageDatabaseSchema(const std::string& path);

// The detail lines of the plan DBConnection makes for sql, with params
// bound (each a NULL when none are given), after it created the lookup
// indexes and laid in the statistics a start makes and lays in.
std::vector<std::string> QueryPlanWithLookupIndexes(const std::string& sql, std::size_t params);
// Runs call with DBConnection on another database file, opened for reading
// only, and puts the program's connection back afterwards: the program's
// connections attach no other database.
void WithConnectionOn(const std::string& path, const std::function<void()>& call);
// The statements call runs on DBConnection, in their order, as written
// (their "?" unbound).
std::vector<std::string> StatementsRunBy(const std::function<void()>& call);
// The engine's steps of the statements call runs on DBConnection
// (SQLITE_STMTSTATUS_VM_STEP, summed): what they read, told apart from how
// long the machine took.
int64_t EngineStepsOf(const std::function<void()>& call);

// Overwrites the first page of table (its root) as a broken disk would: the
// header and the schema read, the table does not.
void DamageTablePage(const std::string& path, const std::string& table);

// The ways a database file can be no database of ours, or ours but not to
// be started with, each named.
struct TUnreadableDatabase {
  const char* name;
  void (*make)(const std::string& path);
};
// A damaged schema, random bytes, zeros, zero bytes, a destroyed header,
// another program's database without our configuration table, a damaged
// page of Persons or of VUMOConfiguration, and a VUMOConfiguration without
// its row.
const std::vector<TUnreadableDatabase>& UnreadableDatabases();

// Another program holding the database at path with an exclusive lock for
// as long as this object lives; meanwhile DBConnection waits only 50 ms for
// it, so a refused statement comes at once. Held() tells whether the lock
// was taken.
class TOtherProgramLock {
 public:
  explicit TOtherProgramLock(const std::string& path);
  ~TOtherProgramLock();
  TOtherProgramLock(const TOtherProgramLock&) = delete;
  TOtherProgramLock& operator=(const TOtherProgramLock&) = delete;
  bool Held() const { return held; }

 private:
  std::unique_ptr<TSQL> other;
  int32_t keptBusyTimeout = 0;
  bool held = false;
};

// Another program holding the database at path with an exclusive lock, from
// a thread of its own, from the construction until heldFor has passed or the
// object goes; the busy timeouts are left as they are.
class TTimedOtherProgramLock {
 public:
  TTimedOtherProgramLock(const std::string& path, std::chrono::milliseconds heldFor);
  ~TTimedOtherProgramLock();
  TTimedOtherProgramLock(const TTimedOtherProgramLock&) = delete;
  TTimedOtherProgramLock& operator=(const TTimedOtherProgramLock&) = delete;
  bool Held() const;

 private:
  struct TState;
  std::unique_ptr<TState> state;
};

// Makes exactly the k-th read (SELECT or WITH) that DBConnection starts fail,
// as an interrupted one would; every other statement runs. Without Arm it
// only counts, so a first run tells how many reads an operation makes. With
// starts, the statements whose text begins with one of them (upper case)
// are counted and failed instead: "RELEASE VUMO_LEVEL_1" the commit of a
// transaction nested once.
class TReadFaults {
 public:
  explicit TReadFaults(std::vector<std::string> starts = {"SELECT", "WITH"});
  ~TReadFaults();
  TReadFaults(const TReadFaults&) = delete;
  TReadFaults& operator=(const TReadFaults&) = delete;

  // Counting starts anew; 0: none fails.
  void Arm(int32_t k);
  int32_t Reads() const { return reads; }
  // Whether the armed read was reached and failed.
  bool Fired() const { return fired; }
  // The text of the read that failed.
  const std::string& FailedRead() const { return failedRead; }

 private:
  static int Trace(unsigned type, void* self, void* statement, void* text);
  static int Progress(void* self);

  void* db = nullptr;  // the connection's handle
  std::vector<std::string> starts;
  int32_t reads = 0;
  int32_t armed = 0;
  bool pending = false;
  bool fired = false;
  std::string failedRead;
};
