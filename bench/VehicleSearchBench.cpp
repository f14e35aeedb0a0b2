// The entry dialogs' search of a stored vehicle by a VIN pattern
// (TAUToolkit::FindVehiclesByVINPattern) on the workshop of 1,000,000 AUs
// (the scaling benchmark's kept file, with the lookup indexes and the
// statistics a start lays in): a typed VIN with its plate, as the dialogs
// search, and VIN patterns alone, from a whole VIN to a part that matches
// some thousand vehicles. Each against the earlier form (every VIN read and
// judged by LIKE) and the best form written by hand for the same vehicles
// through raw SQLite (their VINs found in the search table, LIKE judging,
// then each vehicle's three rows read as the program loads it), checked to
// give the same IDs; interleaved rounds, CPU time, medians. Goal: at most
// 100 ms and at most 1.5 times the hand-written form.
// Arguments: the size (default 1000000), --runs=<n> (default 7);
// VUMO_BENCH_DATA_DIR: another folder of the kept files.
#include <sqlite3.h>

#include "BenchData.h"
#include "BenchSupport.h"
#include "PagedListQuery.h"
#include "Tautoolkit.h"
#include "Tdbobject.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string DataDir() {
  const char* folder = std::getenv("VUMO_BENCH_DATA_DIR");
  return folder && *folder ? folder : VUMO_BENCH_DATA_DIR;
}

std::string MachineLoad() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

struct TSearch {
  std::string name, plate, pattern;
};

std::string Lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::vector<int> Ids(const std::vector<TVehicle>& found) {
  std::vector<int> ids;
  for (const TVehicle& vehicle : found) ids.push_back(vehicle.ID);
  return ids;
}

// The best raw form of the search's vehicles, each then read as the program
// loads it: its row, its extension, its VINs.
std::vector<int> ByHand(sqlite3* raw, const TSearch& search) {
  const std::string sql =
      search.plate.empty()
          ? "SELECT v.ID FROM VINs vi JOIN Vehicle v ON v.ID = vi.id_vehicle WHERE vi.id IN (SELECT rowid "
            "FROM "
            "vumo_idx_search_VINs WHERE vin MATCH ?) AND vi.vin LIKE ? ESCAPE '\\' GROUP BY v.ID"
          : "SELECT v.ID FROM Vehicle v JOIN VINs vi ON v.ID = vi.id_vehicle WHERE v.LicensePlate = ? AND "
            "vi.vin LIKE ? ESCAPE '\\' GROUP BY v.ID";
  const TSQLParams params = search.plate.empty() ? TSQLParams{TrigramQuery(search.pattern), search.pattern}
                                                 : TSQLParams{search.plate, search.pattern};
  std::vector<int> ids;
  for (const auto& row : QueryTexts(raw, sql, params)) {
    const int id = std::atoi(row[0].c_str());
    QueryTexts(raw, "SELECT * FROM Vehicle WHERE ID = ?", {id});
    QueryTexts(raw, "SELECT * FROM VehicleExtInfo WHERE VehicleID = ?", {id});
    QueryTexts(raw, "SELECT * FROM VINs WHERE id_vehicle = ? ORDER BY id", {id});
    ids.push_back(id);
  }
  return ids;
}

}  // namespace

int main(int argc, char** argv) {
  int size = 1000000, runs = 7;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("--runs="))
      runs = std::max(1, std::atoi(arg.c_str() + 7));
    else if (arg[0] != '-')
      size = std::atoi(arg.c_str());
  }
  std::printf("load at the start: %s\n", MachineLoad().c_str());
  const std::string path = WorkshopDatabase(DataDir(), {.aus = size});
  DBConnection = new TSQL;
  if (!DBConnection->Open(path) || !CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)) ||
      !LayInLookupStatistics(*DBConnection))
    return 1;
  sqlite3* raw = OpenRawReader(path);

  // A vehicle of the middle of the history, with its plate and first VIN.
  const auto sample = QueryTexts(
      raw,
      "SELECT v.LicensePlate, vi.vin FROM Vehicle v JOIN VINs vi ON vi.id_vehicle = v.ID WHERE v.ID >= "
      "(SELECT MAX(ID) / 2 FROM Vehicle) ORDER BY v.ID, vi.id LIMIT 1",
      {});
  if (sample.empty()) return 1;
  const std::string plate = sample[0][0], vin = sample[0][1];
  const std::vector<TSearch> searches = {
      {"a plate and its typed VIN (the dialogs)", plate, EscapeLikeText(vin)},
      {"a typed VIN alone", "", EscapeLikeText(vin)},
      {"a typed VIN alone, in small letters", "", EscapeLikeText(Lowercase(vin))},
      {"a part of a VIN", "", std::string("%").append(vin, 9, 5).append("%")},
      {"a VIN's start, some thousand vehicles", "", vin.substr(0, vin.size() - 4) + "%"},
      {"a VIN with a wildcard", "", vin.substr(0, 10) + "_" + vin.substr(11)},
  };

  const TAUToolkit toolkit;
  std::printf(
      "\nThe vehicle search by a VIN pattern on a workshop of %d AUs: CPU ms, medians of %d interleaved "
      "rounds\n",
      size, runs);
  int met = 0;
  for (const TSearch& search : searches) {
    std::vector<int> ours, earlier, theirs;
    TInterleavedJob program{"program", [&] {
                              std::vector<TVehicle> found;
                              toolkit.FindVehiclesByVINPattern(&found, search.plate, search.pattern, "", "",
                                                               "", -1, "", -1, "");
                              ours = Ids(found);
                            }};
    TInterleavedJob before{"earlier form", [&] {
                             std::vector<TVehicle> found;
                             toolkit.FindVehicles(&found, search.plate, "", "", "", -1, "", -1,
                                                  {"vi.vin LIKE ? ESCAPE '\\'", {search.pattern}}, "");
                             earlier = Ids(found);
                           }};
    TInterleavedJob hand{"by hand", [&] { theirs = ByHand(raw, search); }};
    RunInterleaved({&program, &before, &hand}, 1);  // warm
    for (TInterleavedJob* job : {&program, &before, &hand}) job->wall.clear(), job->cpu.clear();
    RunInterleaved({&program, &before, &hand}, runs);
    const bool same = ours == theirs && ours == earlier;
    const double ms = MedianOf(program.cpu) * 1e3, handMs = MedianOf(hand.cpu) * 1e3;
    const double ratio = MedianRatio(program, hand).cpu;
    const bool ok = same && ms <= 100 && ratio <= 1.5;
    met += ok ? 1 : 0;
    std::printf(
        "%-45s %5zu found  program %8.2f  earlier %8.2f  hand %8.2f  %5.2fx hand  %6.1fx faster  %s%s\n",
        search.name.c_str(), ours.size(), ms, MedianOf(before.cpu) * 1e3, handMs, ratio,
        ms > 0 ? MedianOf(before.cpu) * 1e3 / ms : 0, ok ? "MET" : "NOT MET",
        same ? "" : " (NOT THE SAME VEHICLES)");
  }
  std::printf("%d of %zu MET (at most 100 ms and 1.5 times the hand-written form)\n", met, searches.size());
  std::printf("load at the end: %s\n", MachineLoad().c_str());
  sqlite3_close(raw);
  delete DBConnection;
  DBConnection = nullptr;
  return 0;
}
