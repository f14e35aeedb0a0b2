// The AU list on a long history: 100,000 and 1,000,000 generated AUs (a
// vehicle each, 1 to 3 VINs, some deleted, incomplete, taken over from
// version 4; one in a hundred with "QZ" in its plate). For the first page,
// the last page, a year and a search it prints the CPU time of the list's
// load (count, page, rows, VINs) against the best raw query for the same
// rows (IDs first, then join, through raw SQLite), interleaved, median of
// nine, and the growth of each from the next smaller history to the largest. The
// databases are generated once into the build folder and kept. Each size
// runs without and with the lookup indexes on AUs a start makes.
#include <sqlite3.h>

#include "BenchData.h"
#include "BenchSupport.h"
#include "Lists.h"
#include "Tdbtoolkit_old.h"
#include "Tvumoindexes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 9;
constexpr int kSearchYear = 2021;

void Exec(sqlite3* db, const char* sql) {
  CheckSqlite(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

// The records: the history grows backwards from 2024, ten years at the
// smaller size.
void Generate(const std::string& path, int aus) {
  GenerateAUList(path, {.aus = aus,
                        .year = [aus](std::mt19937&, int i) { return 2024 - (aus - i) / 10000; },
                        .vinFormat = "WVWZZZ1J%07d%c",
                        .varied = false,
                        .kept = true});
}

// The kept database of aus AUs, generated when missing.
std::string Database(int aus) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(VUMO_BENCH_DATA_DIR);
  fs::create_directories(dir);
  const fs::path path = dir / ("aus-" + std::to_string(aus) + ".db");
  if (!fs::exists(path)) {
    const fs::path part = path.string() + ".part";
    fs::remove(part);
    fs::copy_file(VUMO_FACTORY_DB_FILE, part);
    std::printf("generating %d AUs into %s\n", aus, path.c_str());
    std::fflush(stdout);
    Generate(part.string(), aus);
    fs::rename(part, path);
  }
  return path.string();
}

double CpuMsOf(const std::function<void()>& work) {
  const std::clock_t start = std::clock();
  work();
  return double(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC;
}

std::string Marks(size_t n) {
  std::string m;
  for (size_t i = 0; i < n; ++i) m += i ? ", ?" : "?";
  return m;
}

// The best raw form: the count and the page's IDs from AUs alone (the plate
// and VIN search through the vehicle and an EXISTS on its VINs; the whole
// list as all AUs less the hidden ones, from the indexes when they are
// there), then the shown columns and the VINs of those IDs; a page past the
// middle read from the end. The rows read.
size_t RawPage(sqlite3* db, const std::string& filter, const TSQLParams& params, bool whole, int offset) {
  const auto count =
      QueryTexts(db,
                 whole ? std::string("SELECT (SELECT COUNT(*) FROM AUs) - (SELECT COUNT(*) FROM "
                                     "AUs WHERE ") +
                             kHiddenAUCondition + ")"
                       : "SELECT COUNT(*) FROM AUs A " + filter,
                 params);
  const int total = count.empty() ? 0 : std::atoi(count[0][0].c_str());
  const bool fromEnd = offset > total / 2 && offset < total;
  TSQLParams page = params;
  page.push_back(fromEnd ? std::max(0, total - offset - 250) : offset);
  page.push_back(fromEnd ? std::min(250, total - offset) : 250);
  auto ids = QueryTexts(db,
                        "SELECT A.ID FROM AUs A " + filter +
                            (fromEnd ? " ORDER BY A.AUDate ASC, A.ID ASC LIMIT ?, ?"
                                     : " ORDER BY A.AUDate DESC, A.ID DESC LIMIT ?, ?"),
                        page);
  if (fromEnd) std::reverse(ids.begin(), ids.end());
  TSQLParams idValues;
  for (const auto& row : ids) idValues.push_back(std::atoi(row[0].c_str()));
  if (idValues.empty() || count.empty()) return 0;
  const auto rows = QueryTexts(
      db,
      "SELECT A.ID, strftime('%d.%m.%Y', A.AUDate), A.Guideline, A.PlateAssigned, A.Deleted, "
      "A.IncompleteMask, "
      "A.IncompleteSurvey, replace(strftime('%m/%Y', A.PlateUntil), '12/1899', ''), P.Surname || ' ' || "
      "P.Lastname, V.LicensePlate, VG.Name, V.VehicleGroupID, V.ID, V.KBA2, V.KBA3 FROM AUs A LEFT JOIN "
      "Persons "
      "P ON A.InspectorID = P.ID LEFT JOIN Vehicle V ON A.VehicleID = V.ID LEFT JOIN VehicleGroups VG ON "
      "V.VehicleGroupID = VG.ID WHERE A.ID IN (" +
          Marks(idValues.size()) + ")",
      idValues);
  TSQLParams vehicles;
  for (const auto& row : rows) vehicles.push_back(std::atoi(row[12].c_str()));
  const auto vins = QueryTexts(db,
                               "SELECT id_vehicle, vin FROM VINs WHERE id_vehicle IN (" +
                                   Marks(vehicles.size()) + ") ORDER BY id_vehicle, id",
                               vehicles);
  return rows.size() + (vins.empty() ? 1 : 0);
}

struct TCase {
  const char* name;
  TAUListFilter filter;
  const char* search;
  bool last;
  std::string rawFilter;
  TSQLParams rawParams;
  double goal = 0;  // of the list's growth to the largest history; 0: none
};

const char* const kShown = "A.Deleted != 1 AND (A.IncompleteMask & 33554432 = 0)";

std::vector<TCase> Cases() {
  TAUListFilter year;
  year.firstYear = year.lastYear = kSearchYear;
  return {
      {"first page", {}, "", false, std::string("WHERE ") + kShown, {}, 2},
      {"last page", {}, "", true, std::string("WHERE ") + kShown, {}, 2},
      {"a year",
       year,
       "",
       false,
       std::string("WHERE A.AUDate >= ? AND A.AUDate < ? AND ") + kShown,
       {std::to_string(kSearchYear) + "-01-01", std::to_string(kSearchYear + 1) + "-01-01"}},
      {"search QZ",
       {},
       "QZ",
       false,
       std::string("JOIN Vehicle V ON V.ID = A.VehicleID WHERE ") + kShown +
           " AND (V.LicensePlate LIKE ?1 OR EXISTS (SELECT 1 FROM VINs WHERE id_vehicle = A.VehicleID AND "
           "vin "
           "LIKE ?1))",
       {std::string("%QZ%")},
       12},
  };
}

struct TFigures {
  double list = 0, raw = 0;
  int rows = 0;
};

std::map<std::string, TFigures> Measure(const std::string& path) {
  delete DBConnection;
  DBConnection = new TSQL;
  if (!DBConnection->Open(path)) std::exit(1);
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) std::exit(1);
  std::map<std::string, TFigures> figures;
  for (const TCase& c : Cases()) {
    TAUList list;
    list.Sort(1, true);  // newest first, as the window opens
    list.Search(c.search, 48);
    TDBToolkit db;
    std::vector<TAURow> rows;
    list.Load(db, c.filter, 48, rows);  // warm, and the last page's number
    const int lastOffset = list.LastPageIndex() * list.PageSize();
    std::vector<double> ours, base;
    for (int run = 0; run < kRuns; ++run) {
      list.FirstPage();
      if (c.last) list.LastPage();
      ours.push_back(CpuMsOf([&] {
        if (!list.Load(db, c.filter, 48, rows)) std::exit(2);
      }));
      base.push_back(CpuMsOf([&] {
        RawPage(raw, c.rawFilter, c.rawParams, c.rawParams.empty() && !*c.search, c.last ? lastOffset : 0);
      }));
    }
    figures[c.name] = {MedianOf(ours), MedianOf(base), int(rows.size())};
  }
  sqlite3_close(raw);
  delete DBConnection;
  DBConnection = nullptr;
  return figures;
}

// The lookup indexes on AUs as a start makes them, or none of them.
void SetLookupIndexes(const std::string& path, bool on) {
  sqlite3* db = nullptr;
  CheckSqlite(sqlite3_open(path.c_str(), &db), db, "open");
  Exec(db, "DROP INDEX IF EXISTS bench_AUs_AUDate");  // of an older run
  for (const TLookupIndex& index : LookupIndexes()) {
    if (std::string(index.Table) != "AUs") continue;
    const std::string sql =
        on ? CreateIndexStatement(index) : "DROP INDEX IF EXISTS " + std::string(index.Name);
    Exec(db, sql.c_str());
  }
  Exec(db, "ANALYZE");
  sqlite3_close(db);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {100000, 1000000};
  for (bool index : {false, true}) {
    std::map<int, std::map<std::string, TFigures>> bySize;
    for (int size : sizes) {
      const std::string path = Database(size);
      SetLookupIndexes(path, index);
      bySize[size] = Measure(path);
    }
    std::printf("\nAU list, %s the lookup indexes on AUs: CPU ms, median of %d, list / best raw query\n",
                index ? "with" : "without", kRuns);
    std::printf("%-12s", "case");
    for (int size : sizes) std::printf(" %9d: list    raw ratio", size);
    if (sizes.size() > 1) std::printf("  growth to %d: list  raw  goal", sizes.back());
    std::printf("\n");
    for (const TCase& c : Cases()) {
      std::printf("%-12s", c.name);
      for (int size : sizes) {
        const TFigures& f = bySize[size][c.name];
        std::printf(" %9s %6.1f %6.1f %5.2f", "", f.list, f.raw, f.list / f.raw);
      }
      if (sizes.size() > 1) {
        const TFigures& a = bySize[sizes[sizes.size() - 2]][c.name];
        const TFigures& b = bySize[sizes.back()][c.name];
        const double growth = b.list / a.list;
        std::printf("  ×%5.1f ×%5.1f", growth, b.raw / a.raw);
        if (c.goal > 0) std::printf("  ×%.0f %s", c.goal, growth <= c.goal ? "met" : "NOT MET");
      }
      std::printf("\n");
    }
  }
  return 0;
}
