// The AU list on a workshop's history: 100,000 and 1,000,000 AUs
// (TWorkshopHistory: several AUs a vehicle, out of order, some deleted,
// incomplete, taken over from version 4; one vehicle in a hundred with "QZ"
// in its plate), the scaling benchmark's databases with the lookup indexes
// a start makes. For the first page, the last page, a year and a search it
// prints the CPU time of the list's load (count, page, rows, VINs) against
// the best raw query for the same rows (IDs first, then join, through raw
// SQLite), interleaved, median of nine, and the growth of each from the next
// smaller history to the largest.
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
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 9;
constexpr int kSearchYear = 2021;

std::string Database(int aus) { return WorkshopDatabase(VUMO_BENCH_DATA_DIR, {.aus = aus}); }

double CpuMsOf(const std::function<void()>& work) {
  const std::clock_t start = std::clock();
  work();
  return double(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC;
}

// The best raw form (RawAUPage), then the VINs of the page's vehicles; the
// rows read.
size_t RawPage(sqlite3* db, const std::string& filter, const TSQLParams& params, bool whole, int offset) {
  int total = 0;
  const auto rows = RawAUPage(db, {.where = filter, .params = params, .whole = whole}, offset, total);
  TSQLParams vehicles;
  std::string marks;
  for (const auto& row : rows) {
    vehicles.push_back(std::atoi(row[12].c_str()));
    marks += marks.empty() ? "?" : ", ?";
  }
  if (vehicles.empty()) return 0;
  const auto vins = QueryTexts(
      db, "SELECT id_vehicle, vin FROM VINs WHERE id_vehicle IN (" + marks + ") ORDER BY id_vehicle, id",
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
       // The matching vehicles first, then their AUs through their index.
       std::string("WHERE A.VehicleID IN (SELECT ID FROM Vehicle WHERE LicensePlate LIKE ?1 UNION SELECT "
                   "id_vehicle FROM VINs WHERE vin LIKE ?1) AND ") +
           kShown,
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
  sqlite3* raw = OpenRawReader(path);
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

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '-') sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {100000, 1000000};
  std::map<int, std::map<std::string, TFigures>> bySize;
  for (int size : sizes) {
    const std::string path = Database(size);
    // The lookup indexes of a start, when the kept file lacks one.
    TSQL connection;
    if (!connection.Open(path) || !CreateLookupIndexes(connection, MissingLookupIndexes(connection)))
      return 1;
    connection.Close();
    bySize[size] = Measure(path);
  }
  std::printf("\nAU list with the lookup indexes of a start: CPU ms, median of %d, list / best raw query\n",
              kRuns);
  std::printf("%-12s", "case");
  for (int size : sizes) std::printf(" %9d: list    raw ratio  rows", size);
  if (sizes.size() > 1) std::printf("  growth to %d: list  raw  goal", sizes.back());
  std::printf("\n");
  for (const TCase& c : Cases()) {
    std::printf("%-12s", c.name);
    for (int size : sizes) {
      const TFigures& f = bySize[size][c.name];
      std::printf(" %9s %6.1f %6.1f %5.2f %5d", "", f.list, f.raw, f.list / f.raw, f.rows);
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
  return 0;
}
