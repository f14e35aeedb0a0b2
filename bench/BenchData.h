#pragma once
// The records the benchmarks generate, written with raw SQLite: plates and
// key numbers as the lists search them, vehicles with their VINs, the AU
// list's history and a workshop's. One random sequence per benchmark: the
// same seed gives the same records.
#include <sqlite3.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Tvumoindexes.h"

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
// 3 VINs, one in 50 none; one AU in a thousand has none), 3 % deleted, 6 % incomplete (five kinds), 1 % taken
// over from version 4, 1 % with an incomplete survey, guideline 4 for motorcycles.
struct TAUListHistory {
  int aus = 0;
  // The year of the i-th AU, drawn or counted.
  std::function<int(std::mt19937& random, int i)> year;
  const char* vinFormat = "WVWZZZ1JZ%06d%c";
};

inline void GenerateAUList(const std::string& path, const TAUListHistory& history) {
  sqlite3* db = nullptr;
  CheckSqlite(sqlite3_open(path.c_str(), &db), db, "open");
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
      // One vehicle in 50 has no VIN, as in a real workshop's file.
      const int vins = 1 + int(random() % 3);
      vehicles.Add(i, plate, keys, group, "2010-05-01", i % 50 == 25 ? 0 : vins);
      const int roll = int(random() % 100);
      const bool incomplete = roll >= 3 && roll < 9;
      sqlite3_reset(au);
      sqlite3_bind_int(au, 1, i);
      // One AU in a thousand has no vehicle: vehicle 0, or one not stored.
      sqlite3_bind_int(au, 2, i % 1000 == 500 ? 0 : i % 1000 == 999 ? history.aus + i : i);
      sqlite3_bind_int(au, 3, 1 + i % 2);
      sqlite3_bind_text(au, 4, date, -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(au, 5, int(random() % 3));
      sqlite3_bind_text(au, 6, until, -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(au, 7, roll < 3 ? 1 : 0);
      sqlite3_bind_int(au, 8,
                       incomplete  ? masks[roll - 3 < 5 ? roll - 3 : 0]
                       : roll == 9 ? 0x2000000  // version 4
                                   : 0);
      sqlite3_bind_int(au, 9, group >= 100 ? 4 : 5);
      sqlite3_bind_int(au, 10, roll == 10 ? 1 : 0);
      CheckSqlite(sqlite3_step(au), db, "au row");
    }
  }
  sqlite3_finalize(au);
  CheckSqlite(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
  sqlite3_close(db);
}

// An AU list page read the best raw way, written by hand: the count and the
// page's IDs from AUs alone (joined with what the order names), then the
// shown columns of those IDs and the VINs of their vehicles; a page past the
// middle read from the end, in the reversed order. The whole list unfiltered
// is counted as all AUs less the hidden ones, through their index.
struct TRawAUPage {
  std::string where{};  // "WHERE …" on A, its "?" bound to params
  TSQLParams params{};
  std::string joins{};  // what order names beside A
  // What the IDs are read from: the table, or a walk of another table's
  // index with A joined to it.
  std::string from = "AUs A";
  std::string order = "A.AUDate DESC, A.ID DESC";
  std::string reversed = "A.AUDate ASC, A.ID ASC";
  bool whole = false;
  // The count, where it is cheaper than COUNT(*) of where; "" for that.
  std::string count{};
};

// The page's rows in order, each: ID, date (dd.mm.yyyy), guideline,
// PlateAssigned, Deleted, IncompleteMask, IncompleteSurvey, PlateUntil
// (mm/yyyy), inspector, plate, group name, group ID, vehicle ID, KBA2,
// KBA3; total gets the count. An offset below 0 reads the last page.
inline std::vector<std::vector<std::string>> RawAUPage(sqlite3* db, const TRawAUPage& page, int offset,
                                                       int& total) {
  const auto count = QueryTexts(
      db,
      !page.count.empty() ? page.count
      : page.whole ? std::string("SELECT (SELECT COUNT(*) FROM AUs) - (SELECT COUNT(*) FROM AUs WHERE ") +
                         kHiddenAUCondition + ")"
                   : "SELECT COUNT(*) FROM AUs A " + page.where,
      page.count.empty() ? page.params : TSQLParams{});
  total = count.empty() ? 0 : std::atoi(count[0][0].c_str());
  if (offset < 0) offset = std::max(0, (total - 1) / 250 * 250);
  const bool fromEnd = offset > total / 2 && offset < total;
  TSQLParams limits = page.params;
  limits.push_back(fromEnd ? std::max(0, total - offset - 250) : offset);
  limits.push_back(fromEnd ? std::min(250, total - offset) : 250);
  auto ids = QueryTexts(db,
                        "SELECT A.ID FROM " + page.from + " " + page.joins + " " + page.where + " ORDER BY " +
                            (fromEnd ? page.reversed : page.order) + " LIMIT ?, ?",
                        limits);
  if (fromEnd) std::reverse(ids.begin(), ids.end());
  return RowsOfIds(
      db,
      "SELECT A.ID, strftime('%d.%m.%Y', A.AUDate), A.Guideline, A.PlateAssigned, A.Deleted, "
      "A.IncompleteMask, A.IncompleteSurvey, replace(strftime('%m/%Y', A.PlateUntil), '12/1899', ''), "
      "P.Surname || ' ' || P.Lastname, V.LicensePlate, VG.Name, V.VehicleGroupID, V.ID, V.KBA2, V.KBA3 FROM "
      "AUs A LEFT JOIN Persons P ON A.InspectorID = P.ID LEFT JOIN Vehicle V ON A.VehicleID = V.ID LEFT JOIN "
      "VehicleGroups VG ON V.VehicleGroupID = VG.ID WHERE A.ID IN (",
      ids);
}

// A workshop's history as the program stores it, for the benchmarks of a
// long history. Vehicles come back every one or two years (by group) for
// several AUs; an AU is stored out of date order now and then (a file
// imported late, an entry made after the fact); 3 % are deleted (their
// bookings with them), 6 % incomplete, 1 % taken over from version 4. An
// AU has its AU badge issue when its badge was assigned, and now and then
// an inspection seal, a glue seal, a particulate badge (some with a glue
// seal of their own) or a GAP/GSP inspection of the vehicle with its seal
// (the vehicle then has its extension: key number 1 and gas mode); one
// vehicle in 50 has no VIN, one AU in a thousand no vehicle (vehicle 0, or
// one not stored);
// every kind is received month by month, glue seals by the box. Every AU
// but the entered ones has its imported file in Protocols, compressed as
// the import stores it: some 4 KiB an AU in all. The last recentYears years
// hold recentAUs AUs each at every size; the rest are spread over the years
// from firstYear on. Raw SQLite in one transaction; the lookup indexes as a
// start makes them; never analysed, as the program's files are not.
struct TWorkshopHistory {
  int aus = 0;
  int lastYear = 2024;
  int firstYear = 1995;
  int recentYears = 4;
  int recentAUs = 2500;
};

namespace workshop_detail {

inline void Bind(sqlite3_stmt* statement, int i, int value) { sqlite3_bind_int(statement, i, value); }
inline void Bind(sqlite3_stmt* statement, int i, const char* text) {
  sqlite3_bind_text(statement, i, text, -1, SQLITE_TRANSIENT);
}
inline void Bind(sqlite3_stmt* statement, int i, const std::string& text) {
  Bind(statement, i, text.c_str());
}

// A prepared insert, run with its values in order; the new row's ID.
class TInsert {
 public:
  TInsert(sqlite3* db, const char* sql) : db_(db) {
    CheckSqlite(sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr), db, sql);
  }
  ~TInsert() { sqlite3_finalize(statement_); }
  TInsert(const TInsert&) = delete;
  TInsert& operator=(const TInsert&) = delete;
  template <typename... T>
  int64_t operator()(const T&... values) {
    sqlite3_reset(statement_);
    int i = 0;
    (Bind(statement_, ++i, values), ...);
    CheckSqlite(sqlite3_step(statement_), db_, sqlite3_sql(statement_));
    return sqlite3_last_insert_rowid(db_);
  }
  sqlite3_stmt* statement_ = nullptr;

 private:
  sqlite3* db_;
};

// Imported files of some kinds, each with a measured series, compressed:
// about 3.5 KiB each.
inline std::vector<std::string> ProtocolPool(std::mt19937& random) {
  std::vector<std::string> pool;
  for (int k = 0; k < 48; ++k) {
    std::string file = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<RESULTS><RESULT GL=\"5\">";
    std::vector<unsigned char> packed;
    uLongf size = 0;
    do {
      for (int n = 0; n < 40; ++n) {
        char sample[96];
        std::snprintf(sample, sizeof sample,
                      "<MEAS OBJECT=\"SAMPLE\"><TIME>%d</TIME><VALUE RESULT=\"1\">%d.%02d</VALUE></MEAS>\r\n",
                      int(random() % 100000), int(random() % 5000), int(random() % 100));
        file += sample;
      }
      packed.resize(compressBound(file.size()));
      size = packed.size();
      compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(file.data()), file.size(),
                Z_DEFAULT_COMPRESSION);
    } while (size < 3500);
    pool.emplace_back(reinterpret_cast<const char*>(packed.data()), size);
  }
  return pool;
}

}  // namespace workshop_detail

inline void GenerateWorkshop(const std::string& path, const TWorkshopHistory& history) {
  using workshop_detail::TInsert;
  sqlite3* db = nullptr;
  CheckSqlite(sqlite3_open(path.c_str(), &db), db, "open");
  CheckSqlite(
      sqlite3_exec(db,
                   "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -262144; "
                   "BEGIN; INSERT INTO Persons (ID, Surname, Lastname, IdentString, AUResponsiblePerson, "
                   "IsDefault) VALUES (1, 'Karl', 'Meier', 'Meier', 1, 1), (2, 'Anna', 'Schulz', "
                   "'Schulz', 1, 0), (3, 'Jens', 'Krause', 'Krause', 1, 0), (4, 'Eva', 'Brandt', "
                   "'Brandt', 1, 0);",
                   nullptr, nullptr, nullptr),
      db, "persons");
  std::mt19937 random(23);
  // The AUs of each year, and who comes when.
  const int years = history.lastYear - history.firstYear + 1;
  std::vector<int> ofYear(size_t(years), 0);
  const int recent = std::min(history.aus, history.recentYears * history.recentAUs);
  const int older = history.aus - recent, olderYears = years - history.recentYears;
  for (int y = 0; y < years; ++y)
    ofYear[size_t(y)] = y >= olderYears ? recent / history.recentYears
                                        : older / olderYears + (y < older % olderYears ? 1 : 0);
  ofYear[size_t(years - 1)] += recent % history.recentYears;
  struct TVisit {
    int vehicle, day;  // day: days since firstYear began
    int key;           // the order it is stored in
  };
  struct TCar {
    int group;
  };
  std::vector<TCar> cars(1);  // from ID 1
  std::vector<TVisit> visits;
  visits.reserve(size_t(history.aus));
  std::vector<std::vector<int>> due(size_t(years + 2));
  const int groups[] = {3, 3, 3, 3, 3, 3, 3, 3, 6, 6, 6, 6, 6, 2, 2, 4, 5, 7, 1, 100, 101};
  for (int y = 0; y < years; ++y) {
    std::vector<int>& back = due[size_t(y)];
    std::shuffle(back.begin(), back.end(), random);
    const int n = ofYear[size_t(y)];
    for (int i = 0; i < n; ++i) {
      int vehicle = 0;
      if (i < n * 3 / 4 && !back.empty()) {
        vehicle = back.back();
        back.pop_back();
      } else {
        vehicle = int(cars.size());
        cars.push_back({groups[random() % std::size(groups)]});
      }
      const int day = y * 365 + int(random() % 365);
      // Most are stored the day they were made, some weeks or years later.
      const int roll = int(random() % 100);
      const int late = roll < 5 ? 1 + int(random() % 400) : roll == 5 ? 1 + int(random() % 2000) : 0;
      visits.push_back({vehicle, day, std::min(day + late, years * 365 - 1)});
      const int interval = cars[size_t(vehicle)].group == 5 || cars[size_t(vehicle)].group == 7 ? 1 : 2;
      if (random() % 100 < 85 && y + interval < years + 2) due[size_t(y + interval)].push_back(vehicle);
    }
  }
  std::stable_sort(visits.begin(), visits.end(),
                   [](const TVisit& a, const TVisit& b) { return a.key < b.key; });
  const auto dateOf = [&](int day, char* text, size_t size) {
    const int year = history.firstYear + day / 365, inYear = day % 365;
    std::snprintf(text, size, "%04d-%02d-%02d", year, 1 + inYear / 31 % 12, 1 + inYear % 28);
  };

  TInsert vehicle(db,
                  "INSERT INTO Vehicle (ID, LicensePlate, KBA2, KBA3, VehicleGroupID, InitialRegistration, "
                  "EmissionCode) VALUES (?, ?, ?, ?, ?, ?, ?)");
  TInsert vin(db, "INSERT INTO VINs (id_vehicle, vin, type) VALUES (?, ?, ?)");
  TInsert measurement(db, "INSERT INTO Measurements (IdleRPM, IncIdleRPM, IdleCOEmission) VALUES (?, ?, ?)");
  TInsert au(db,
             "INSERT INTO AUs (ID, VehicleID, Comment, InspectorID, AUDate, AUResult, PlateAssigned, "
             "PlateUntil, AUResultBitMask, MeasurementID, Deleted, IncompleteMask, Guideline, "
             "IncompleteSurvey) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  TInsert movement(db,
                   "INSERT INTO BadgesInventory (BadgeTypeID, Count, Comment, BadgeDate, BadgeReasonID, "
                   "Deleted) VALUES (?, ?, ?, ?, ?, ?)");
  TInsert auBadge(db, "INSERT INTO AUBadge (BIID, AUID, BadgeYear) VALUES (?, ?, ?)");
  TInsert inspectionBadge(db, "INSERT INTO InspectionBadge (BIID, AUID, BadgeYear) VALUES (?, ?, ?)");
  TInsert glueSeal(db, "INSERT INTO GlueBadge (BIID, NumberPrefix, BadgeNumber) VALUES (?, 'K-L', ?)");
  TInsert issueGlue(db, "UPDATE GlueBadge SET BIAID = ?, AUID = ?, ParticleBadgeID = ? WHERE ID = ?");
  TInsert particle(
      db,
      "INSERT INTO ParticleBadge (BIID, Color, VehicleID, Country, KBA1, VehicleType, EngineType) "
      "VALUES (?, ?, ?, 1, '0', 1, ?)");
  TInsert gap(db,
              "INSERT INTO GAP (VehicleID, InspectorID, GAPDate, GasCheck, VisualCheck, FunctionalCheck, "
              "TightnessCheck, GAPResult, PlateAssigned, Deleted) VALUES (?, ?, ?, 1, 1, 1, 1, 1, 1, 0)");
  TInsert gapBadge(db, "INSERT INTO GAPBadge (BIID, GAPID) VALUES (?, ?)");
  // A gas system's vehicle has its extension, as its entry stores it.
  TInsert gasSystem(db,
                    "INSERT OR IGNORE INTO VehicleExtInfo (VehicleID, KBA1, GASMode, VehicleManufacturerID, "
                    "VehicleTypeID) VALUES (?, ?, ?, 0, 0)");
  TInsert protocol(db,
                   "INSERT INTO Protocols (id_AU, data, datetimestamp, filename, importSuccess, compressed) "
                   "VALUES (?, ?, ?, ?, 1, 1)");
  const std::vector<std::string> pool = workshop_detail::ProtocolPool(random);

  for (size_t v = 1; v < cars.size(); ++v) {
    const int id = int(v);
    char registration[16];
    std::snprintf(registration, sizeof registration, "%d-%02d-01", 1985 + int(random() % 38),
                  1 + int(random() % 12));
    const TBenchKeys keys = BenchKeyNumbers(random);
    vehicle(id, BenchPlate(random, id), keys.kba2, keys.kba3, cars[v].group, registration,
            cars[v].group >= 100 ? "" : "0456");
    const int vins = random() % 20 == 0 ? 2 : 1;
    for (int k = 0; k < (id % 50 == 25 ? 0 : vins); ++k) {
      char text[24];
      std::snprintf(text, sizeof text, "WVWZZZ1J%07d%c", id, 'A' + k);
      vin(id, text, 2);
    }
  }

  const int masks[] = {0x4, 0x8, 0x400, 0x20 | 0x40, 0x1, 0x80};
  int freeSeal = 0, sealsLeft = 0, sealNumber = 100000, lastMonth = -1;
  char date[16], stamp[32], text[48];
  for (size_t i = 0; i < visits.size(); ++i) {
    const TVisit& visit = visits[i];
    const int auId = int(i) + 1;
    // The month's receipts once the first AU stored in it is.
    const int month = visit.key / 31;
    if (month != lastMonth) {
      lastMonth = month;
      dateOf(month * 31, date, sizeof date);
      const int year = history.firstYear + visit.key / 365;
      const int monthly = ofYear[size_t(std::min(years - 1, visit.key / 365))] / 12 + 1;
      for (int ahead : {1, 2}) auBadge(movement(2, monthly / 2 + 1, "", date, 11, 0), 0, year + ahead);
      if (month % 3 == 0) {
        for (int colour = 2; colour <= 4; ++colour)
          particle(movement(4, monthly / 40 + 5, "", date, 11, 0), colour, 0, 1);
        gapBadge(movement(5, monthly / 20 + 5, "", date, 11, 0), 0);
      }
      if (month % 12 == 0) inspectionBadge(movement(1, monthly * 3, "", date, 11, 0), 0, year);
    }
    const auto takeSeal = [&](int64_t issue, int64_t forAU, int64_t forParticle) {
      if (sealsLeft == 0) {
        const int64_t box = movement(3, 500, "Karton", date, 11, 0);
        for (int n = 0; n < 500; ++n) {
          const int64_t seal = glueSeal(box, sealNumber++);
          if (n == 0) freeSeal = int(seal);
        }
        sealsLeft = 500;
      }
      issueGlue(int(issue), int(forAU), int(forParticle), freeSeal++);
      --sealsLeft;
    };
    dateOf(visit.day, date, sizeof date);
    std::snprintf(stamp, sizeof stamp, "%s %02d:%02d:00", date, 7 + int(random() % 10), int(random() % 60));
    const int year = history.firstYear + visit.day / 365;
    const int group = cars[size_t(visit.vehicle)].group;
    const int interval = group == 5 || group == 7 ? 1 : 2;
    const int roll = int(random() % 100);
    const bool deleted = roll < 3, incomplete = roll >= 3 && roll < 9;
    const int result = random() % 100 < 6 ? 0 : 1;
    const int plate = result == 0 ? 0 : roll == 12 ? 2 : 1;
    char until[24];
    std::snprintf(until, sizeof until, "%04d-%s", year + interval, date + 5);
    std::memcpy(until + 8, "01", 3);
    const int64_t measured = measurement(750 + int(random() % 200), 2400 + int(random() % 400), 0);
    const int vehicleOfAU = auId % 1000 == 500   ? 0
                            : auId % 1000 == 999 ? int(cars.size()) + auId
                                                 : visit.vehicle;
    au(auId, vehicleOfAU, roll % 7 == 0 ? "Prüfung ohne Beanstandung" : "", 1 + int(random() % 4), date,
       result, plate, until, random() % 5 == 0 ? 0x11 : 0, int(measured), deleted ? 1 : 0,
       incomplete  ? masks[roll - 3]
       : roll == 9 ? 0x2000000  // version 4
                   : 0,
       year < 2010 || group >= 100 ? 4 : 5, roll == 10 ? 1 : 0);
    const int booked = deleted ? 1 : 0;  // a deleted AU's bookings are cancelled
    if (plate == 1) auBadge(movement(2, -1, "", date, 6, booked), auId, year + interval);
    if (random() % 5 == 0) inspectionBadge(movement(1, -1, "", date, 6, booked), auId, year);
    const int kind = int(random() % 100);
    if (kind < 5) takeSeal(movement(3, -1, "", date, 7, booked), auId, 0);
    if (kind >= 5 && kind < 10) {
      const int64_t badge =
          particle(movement(4, -1, "", date, 6, booked), 2 + int(random() % 3), visit.vehicle, 1 + kind % 4);
      if (kind == 5) takeSeal(movement(3, -1, "", date, 7, booked), 0, badge);
    }
    if (kind >= 10 && kind < 15) {
      char kba1[8];
      std::snprintf(kba1, sizeof kba1, "%04d", 5 + int(visit.vehicle % 40) * 5);
      gasSystem(visit.vehicle, kba1, visit.vehicle % 10 < 7 ? 1 : 0);
      gapBadge(movement(5, -1, "", date, 6, booked), gap(visit.vehicle, 1 + int(random() % 4), date));
    }
    if (roll % 10 != 0) {
      std::snprintf(text, sizeof text, "%.4s%.2s%.2s_%07d.AWN", date, date + 5, date + 8, auId);
      const std::string& bytes = pool[size_t(auId) % pool.size()];
      sqlite3_reset(protocol.statement_);
      sqlite3_bind_int(protocol.statement_, 1, auId);
      sqlite3_bind_blob(protocol.statement_, 2, bytes.data(), int(bytes.size()), SQLITE_STATIC);
      sqlite3_bind_text(protocol.statement_, 3, stamp, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(protocol.statement_, 4, text, -1, SQLITE_TRANSIENT);
      CheckSqlite(sqlite3_step(protocol.statement_), db, "protocol");
    }
  }
  CheckSqlite(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
  CreateBenchLookupIndexes(db);
  sqlite3_close(db);
}

// The kept database of the history in folder ("workshop-<AUs>-<generation>.db"),
// generated from the factory database when missing.
inline std::string WorkshopDatabase(const std::string& folder, const TWorkshopHistory& history) {
  namespace fs = std::filesystem;
  // Bumped when the generated content changes, so an old file is not used.
  constexpr const char* kGeneration = "w3";
  fs::create_directories(folder);
  const fs::path path =
      fs::path(folder) / ("workshop-" + std::to_string(history.aus) + "-" + kGeneration + ".db");
  if (!fs::exists(path)) {
    const auto start = std::chrono::steady_clock::now();
    const fs::path part = path.string() + ".part";
    fs::remove(part);
    fs::copy_file(VUMO_FACTORY_DB_FILE, part);
    std::printf("generating %d AUs into %s\n", history.aus, path.c_str());
    std::fflush(stdout);
    GenerateWorkshop(part.string(), history);
    fs::rename(part, path);
    std::printf("generated in %.1f s, %.2f GiB\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                double(fs::file_size(path)) / (1 << 30));
  }
  // A kept file has the lookup indexes of this program, as after its start,
  // and none an older one made that this one no longer does.
  sqlite3* db = nullptr;
  CheckSqlite(sqlite3_open(path.c_str(), &db), db, "open");
  std::vector<std::string> present;
  for (const auto& row : QueryTexts(db,
                                    "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE "
                                    "'vumo\\_idx\\_%' ESCAPE '\\'",
                                    {}))
    present.push_back(row[0]);
  for (const std::string& name : present)
    if (std::none_of(LookupIndexes().begin(), LookupIndexes().end(),
                     [&](const TLookupIndex& index) { return name == index.Name; }))
      CheckSqlite(sqlite3_exec(db, ("DROP INDEX " + name).c_str(), nullptr, nullptr, nullptr), db, "drop");
  CreateBenchLookupIndexes(db);
  sqlite3_close(db);
  return path.string();
}
