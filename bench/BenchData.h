#pragma once
// The records the benchmarks generate, written with raw SQLite: plates and
// key numbers as the lists search them, vehicles with their VINs, and the
// AU list's history. One random sequence per benchmark: the same seed gives
// the same records.
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>

#include "BenchSupport.h"

// One plate in a hundred is "HH-QZ i", with the letters the searches look
// for; the others random letters and a number.
inline std::string BenchPlate(std::mt19937& random, int i) {
  static const char* const letters = "ABCDEFGHJKLMNPRSTUVWXY";
  char plate[24];
  if (i % 100 == 0)
    std::snprintf(plate, sizeof plate, "HH-QZ %d", i);
  else
    std::snprintf(plate, sizeof plate, "%c%c-%c%c %d", letters[random() % 22], letters[random() % 22],
                  letters[random() % 22], letters[random() % 22], int(random() % 9999));
  return plate;
}

// KBA2 (four digits) and KBA3 (three) at random.
struct TBenchKeys {
  char kba2[8];
  char kba3[8];
};
inline TBenchKeys BenchKeyNumbers(std::mt19937& random) {
  TBenchKeys keys{};
  std::snprintf(keys.kba2, sizeof keys.kba2, "%04d", int(random() % 9999));
  std::snprintf(keys.kba3, sizeof keys.kba3, "%03d", int(random() % 999));
  return keys;
}

// Writes vehicles with their VINs; vinFormat is a printf pattern of the
// vehicle's number and the VIN's letter ('A', 'B' …).
class TBenchVehicles {
 public:
  TBenchVehicles(sqlite3* db, const char* vinFormat) : db_(db), vinFormat_(vinFormat) {
    CheckSqlite(sqlite3_prepare_v2(
                    db,
                    "INSERT INTO Vehicle (ID, LicensePlate, KBA2, KBA3, VehicleGroupID, InitialRegistration) "
                    "VALUES (?, ?, ?, ?, ?, ?)",
                    -1, &vehicle_, nullptr),
                db, "vehicle");
    CheckSqlite(sqlite3_prepare_v2(db, "INSERT INTO VINs (id_vehicle, vin, type) VALUES (?, ?, 1)", -1, &vin_,
                                   nullptr),
                db, "vin");
  }
  ~TBenchVehicles() {
    sqlite3_finalize(vehicle_);
    sqlite3_finalize(vin_);
  }
  TBenchVehicles(const TBenchVehicles&) = delete;
  TBenchVehicles& operator=(const TBenchVehicles&) = delete;

  void Add(int id, const std::string& plate, const TBenchKeys& keys, int group, const char* registration,
           int vins) {
    sqlite3_reset(vehicle_);
    sqlite3_bind_int(vehicle_, 1, id);
    sqlite3_bind_text(vehicle_, 2, plate.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(vehicle_, 3, keys.kba2, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(vehicle_, 4, keys.kba3, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(vehicle_, 5, group);
    sqlite3_bind_text(vehicle_, 6, registration, -1, SQLITE_TRANSIENT);
    CheckSqlite(sqlite3_step(vehicle_), db_, "vehicle row");
    for (int k = 0; k < vins; ++k) {
      char text[24];
      std::snprintf(text, sizeof text, vinFormat_, id, 'A' + k);
      sqlite3_reset(vin_);
      sqlite3_bind_int(vin_, 1, id);
      sqlite3_bind_text(vin_, 2, text, -1, SQLITE_TRANSIENT);
      CheckSqlite(sqlite3_step(vin_), db_, "vin row");
    }
  }

 private:
  sqlite3* db_;
  const char* vinFormat_;
  sqlite3_stmt* vehicle_ = nullptr;
  sqlite3_stmt* vin_ = nullptr;
};

// The AU list's records: two inspectors, a vehicle per AU (any group, 1 to
// 3 VINs), 3 % deleted, 6 % incomplete, 1 % taken over from version 4.
struct TAUListHistory {
  int aus = 0;
  // The year of the i-th AU, drawn or counted.
  std::function<int(std::mt19937& random, int i)> year;
  const char* vinFormat = "WVWZZZ1JZ%06d%c";
  // Five kinds of incomplete, guideline 4 for motorcycles and 1 % with an
  // incomplete survey; else every incomplete one lacks its plate, all are
  // of guideline 5.
  bool varied = true;
  // A database kept for later runs: written without a journal, analysed.
  bool kept = false;
};

inline void GenerateAUList(const std::string& path, const TAUListHistory& history) {
  sqlite3* db = nullptr;
  CheckSqlite(sqlite3_open(path.c_str(), &db), db, "open");
  if (history.kept)
    CheckSqlite(
        sqlite3_exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;", nullptr, nullptr, nullptr),
        db, "pragmas");
  CheckSqlite(sqlite3_exec(
                  db,
                  "BEGIN; INSERT INTO Persons (ID, Surname, Lastname, AUResponsiblePerson, IsDefault) VALUES "
                  "(1, 'Karl', 'Meier', 1, 1), (2, 'Anna', 'Schulz', 1, 0);",
                  nullptr, nullptr, nullptr),
              db, "persons");
  sqlite3_stmt* au = nullptr;
  CheckSqlite(
      sqlite3_prepare_v2(
          db,
          "INSERT INTO AUs (ID, VehicleID, InspectorID, AUDate, AUResult, PlateAssigned, PlateUntil, "
          "Deleted, IncompleteMask, Guideline, IncompleteSurvey) VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?)",
          -1, &au, nullptr),
      db, "au");
  {
    TBenchVehicles vehicles(db, history.vinFormat);
    std::mt19937 random(17);
    const int groups[] = {1, 2, 3, 4, 5, 6, 7, 100, 101};
    const int masks[] = {0x4, 0x8, 0x400, 0x20 | 0x40, 0x1};
    for (int i = 1; i <= history.aus; ++i) {
      const std::string plate = BenchPlate(random, i);
      const int year = history.year(random, i);
      const int month = 1 + int(random() % 12), day = 1 + int(random() % 28);
      char date[24], until[24];
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
      std::snprintf(until, sizeof until, "%04d-%02d-01", year + 2, month);
      const TBenchKeys keys = BenchKeyNumbers(random);
      const int group = groups[random() % 9];
      vehicles.Add(i, plate, keys, group, "2010-05-01", 1 + int(random() % 3));
      const int roll = int(random() % 100);
      const bool incomplete = roll >= 3 && roll < 9;
      sqlite3_reset(au);
      sqlite3_bind_int(au, 1, i);
      sqlite3_bind_int(au, 2, i);
      sqlite3_bind_int(au, 3, 1 + i % 2);
      sqlite3_bind_text(au, 4, date, -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(au, 5, int(random() % 3));
      sqlite3_bind_text(au, 6, until, -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(au, 7, roll < 3 ? 1 : 0);
      sqlite3_bind_int(au, 8,
                       incomplete  ? (history.varied ? masks[roll - 3 < 5 ? roll - 3 : 0] : 0x4)
                       : roll == 9 ? 0x2000000  // version 4
                                   : 0);
      sqlite3_bind_int(au, 9, history.varied && group >= 100 ? 4 : 5);
      sqlite3_bind_int(au, 10, history.varied && roll == 10 ? 1 : 0);
      CheckSqlite(sqlite3_step(au), db, "au row");
    }
  }
  sqlite3_finalize(au);
  CheckSqlite(sqlite3_exec(db, history.kept ? "COMMIT; ANALYZE;" : "COMMIT", nullptr, nullptr, nullptr), db,
              "commit");
  sqlite3_close(db);
}
