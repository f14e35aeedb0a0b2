#pragma once
// Fault injection over every write of an operation. Temporary triggers that
// only the test creates, on its own connection, count the rows written to
// the database's tables and make the k-th write raise, as a full disk, a lock
// or a broken schema would. The operation runs once without a fault to count
// its writes; then, on the seeded database copied back each time, once with
// the fault at each write in turn. After every failure the whole database
// must be what it was and the operation must have said it failed.
// RunUnderReadFaults does the same over every read, through TReadFaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "Strings.h"
#include "Tdbtoolkit_old.h"

// Every table of the database, schema and rows, each value as SQL literal,
// in one text: two databases with equal dumps hold the same data. The rows of
// the tables in except (and their row counters) are left out.
inline std::string DumpDatabase(const std::vector<std::string>& except = {}) {
  const TDBToolkit db;
  std::string dump;
  TDBRowList tables;
  db.Query("SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name", tables);
  for (auto& table : tables) {
    const std::string name = table["name"];
    dump += table["sql"] + "\n";
    if (std::find(except.begin(), except.end(), name) != except.end()) continue;
    if (name == "sqlite_sequence") {
      db.SelectEach("SELECT name, seq FROM sqlite_sequence ORDER BY name", {}, [&](const TDBRow& r) {
        if (std::find(except.begin(), except.end(), r["name"]) == except.end())
          dump += r["name"] + "=" + r["seq"] + "\n";
      });
      continue;
    }
    TDBRowList columns;
    db.Query("PRAGMA table_info(\"" + name + "\")", columns);
    std::string row;
    for (auto& column : columns) {
      if (!row.empty()) row += " || ',' || ";
      row += "quote(\"" + column["name"] + "\")";
    }
    if (row.empty()) continue;
    db.SelectEach("SELECT " + row + " AS r FROM \"" + name + "\" ORDER BY rowid", {},
                  [&dump](const TDBRow& r) { dump += r["r"] + "\n"; });
  }
  return dump;
}

class TWriteFaults {
 public:
  // Counts only: the k-th write of Arm raises.
  TWriteFaults() { Install(); }
  TWriteFaults(const TWriteFaults&) = delete;
  TWriteFaults& operator=(const TWriteFaults&) = delete;

  // Triggers live on the connection; a reopened one needs them anew.
  void Install() {
    const TDBToolkit db;
    ASSERT_TRUE(db.Exec("CREATE TEMP TABLE IF NOT EXISTS fault_counter (n INTEGER, k INTEGER)"));
    ASSERT_TRUE(db.Exec("DELETE FROM temp.fault_counter"));
    ASSERT_TRUE(db.Exec("INSERT INTO temp.fault_counter VALUES (0, 0)"));
    TDBRowList tables;
    db.Query("SELECT name FROM main.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'", tables);
    for (auto& table : tables)
      for (const char* event : {"INSERT", "UPDATE", "DELETE"})
        ASSERT_TRUE(db.Exec(std::string("CREATE TEMP TRIGGER IF NOT EXISTS \"fault_") + event + "_" +
                            table["name"] + "\" BEFORE " + event + " ON main.\"" + table["name"] +
                            "\" BEGIN UPDATE fault_counter SET n = n + 1; "
                            "SELECT RAISE(ABORT, 'injected fault') FROM fault_counter "
                            "WHERE n = k; END"))
            << table["name"];
  }
  // The k-th row written from now on fails its statement; 0: none fails.
  void Arm(int32_t k) { ASSERT_TRUE(TDBToolkit().Exec("UPDATE temp.fault_counter SET n = 0, k = ?", {k})); }
  // Rows written since Arm (meaningful after a run that committed).
  int32_t Written() const {
    TDBRowList rows;
    if (TDBToolkit().Query("SELECT n FROM temp.fault_counter", rows) != 1) return -1;
    return StrToInt(rows[0]["n"]);
  }
};

// One operation of the stock book under faults. run carries it out on the
// database as it is and returns whether it reported success (a result code
// of success, or a window that closed without an error box). verify checks
// the records after the run without a fault.
struct TFaultCase {
  std::string name;
  std::function<void()> seed;
  std::function<bool()> run;
  std::function<void()> verify;
  // Tables a failed run may write by design (the import keeps the bytes of
  // a file it failed); all others must be as before.
  std::vector<std::string> mayChange = {};
};

// Seeds, then runs the case once to count its writes and once more for each
// write with the fault at it. Reports the case name and k of any failure so
// that it can be repeated.
inline void RunUnderWriteFaults(TestProgramFolder& folder, const TFaultCase& c) {
  SCOPED_TRACE("operation " + c.name);
  if (c.seed) c.seed();
  const std::string before = DumpDatabase(c.mayChange);
  const std::string seedCopy = folder.DatabasePath() + ".seed";
  folder.CloseConnection();
  std::filesystem::copy_file(folder.DatabasePath(), seedCopy,
                             std::filesystem::copy_options::overwrite_existing);
  folder.OpenConnection();

  TWriteFaults faults;
  faults.Arm(0);
  ASSERT_TRUE(c.run()) << c.name << ": the run without a fault failed";
  ASSERT_FALSE(DBInTransaction()) << c.name;
  const int32_t writes = faults.Written();
  ASSERT_GT(writes, 0) << c.name << ": wrote nothing";
  if (c.verify) c.verify();
  const std::string stored = DumpDatabase(c.mayChange);
  std::printf("[ faults   ] %s: a fault at each of %d writes\n", c.name.c_str(), writes);

  for (int32_t k = 1; k <= writes; ++k) {
    folder.CloseConnection();
    std::filesystem::copy_file(seedCopy, folder.DatabasePath(),
                               std::filesystem::copy_options::overwrite_existing);
    folder.OpenConnection();
    faults.Install();
    faults.Arm(k);
    const bool reported = c.run();
    EXPECT_FALSE(reported) << c.name << ", fault at write k=" << k << " of " << writes
                           << ": success reported";
    EXPECT_FALSE(DBInTransaction()) << c.name << ", k=" << k << ": a transaction was left open";
    const std::string after = DumpDatabase(c.mayChange);
    EXPECT_TRUE(after == before) << c.name << ", fault at write k=" << k << " of " << writes
                                 << ": the database changed"
                                 << (after == stored ? " (all of it stored)" : "");
    if (reported || after != before) break;  // the later runs would repeat it
  }
  // A fresh connection: the triggers go, the database is the last run's.
  folder.CloseConnection();
  folder.OpenConnection();
}

// Seeds, then runs the case once to count its reads (SELECT and WITH) and once
// more for each read with exactly that one failing. Every run either says it
// failed and leaves the database as it was, or says it succeeded and stores
// exactly what the run without a fault stored: a read that failed never
// counts as "nothing there".
inline void RunUnderReadFaults(TestProgramFolder& folder, const TFaultCase& c) {
  SCOPED_TRACE("operation " + c.name + " under read faults");
  if (c.seed) c.seed();
  const std::string before = DumpDatabase(c.mayChange);
  const std::string seedCopy = folder.DatabasePath() + ".seed";
  const auto restoreSeed = [&] {
    folder.CloseConnection();
    std::filesystem::copy_file(seedCopy, folder.DatabasePath(),
                               std::filesystem::copy_options::overwrite_existing);
    folder.OpenConnection();
  };
  folder.CloseConnection();
  std::filesystem::copy_file(folder.DatabasePath(), seedCopy,
                             std::filesystem::copy_options::overwrite_existing);
  folder.OpenConnection();

  int32_t reads = 0;
  {
    TReadFaults faults;  // goes before its connection does
    ASSERT_TRUE(c.run()) << c.name << ": the run without a fault failed";
    reads = faults.Reads();
  }
  ASSERT_FALSE(DBInTransaction()) << c.name;
  const std::string stored = DumpDatabase(c.mayChange);
  std::printf("[ faults   ] %s: a failure at each of %d reads\n", c.name.c_str(), reads);

  for (int32_t k = 1; k <= reads; ++k) {
    restoreSeed();
    bool reported = false;
    std::string failedRead;
    {
      TReadFaults faults;
      faults.Arm(k);
      reported = c.run();
      failedRead = faults.FailedRead();
    }
    SCOPED_TRACE("read k=" + std::to_string(k) + " of " + std::to_string(reads) + ": " + failedRead);
    EXPECT_FALSE(DBInTransaction()) << c.name << ": a transaction was left open";
    const std::string after = DumpDatabase(c.mayChange);
    if (reported)
      EXPECT_TRUE(after == stored) << c.name << ": success reported, but not what the operation stores";
    else
      EXPECT_TRUE(after == before) << c.name << ": failure reported, but the database changed";
    if (reported ? after != stored : after != before) break;  // the later runs would repeat it
  }
  restoreSeed();
}
