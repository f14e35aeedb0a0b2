// Every list of the windows on a generated workshop, written out row by row:
// the AU and GAP/GSP lists and the vehicle picker in every sort, direction,
// search and filter, page after page, and the badge window's movements of
// every kind in every sort. Two builds' outputs on the same file are equal
// byte for byte when their lists show the same rows in the same order.
//
//   list_dump <folder> <AUs> [bare]   (LIST_DUMP_ONLY=text: only the lists whose heading holds text)
//
// The workshop is generated once into folder (as the benchmarks do) and
// dumped from a copy: with the lookup indexes, search tables and statistics
// the start lays in, or bare, without any of them (a file before its first
// start).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "BenchData.h"
#include "BenchSupport.h"
#include "Lists.h"
#include "Sqlclass.h"
#include "Tvumoindexes.h"

namespace {

// Loads the pages of a paged list (every one, or the first, the second and
// the last) and writes their rows; load reads one page into lines.
template <class List>
void Pages(const char* head, List& list, bool everyPage,
           const std::function<bool(std::vector<std::string>&)>& load) {
  // LIST_DUMP_ONLY=text: only the lists whose heading holds text.
  static const char* const only = std::getenv("LIST_DUMP_ONLY");
  if (only && std::string_view(head).find(only) == std::string_view::npos) return;
  std::vector<std::string> lines;
  list.FirstPage();
  for (int32_t page = 1;; ++page) {
    lines.clear();
    const bool loaded = load(lines);
    std::printf("%s page %d of %d, %d records%s\n", head, list.Page(), list.LastPageIndex() + 1, list.Total(),
                loaded ? "" : ", FAILED");
    for (const std::string& line : lines) std::printf("  %s\n", line.c_str());
    if (!loaded || list.Page() > list.LastPageIndex()) break;
    if (everyPage || page == 1) {
      list.NextPage();
    } else if (page == 2) {
      list.LastPage();
    } else {
      break;
    }
  }
}

template <class Row>
int32_t OfferedFields(const std::vector<TListGridColumn<Row>>& columns) {
  int32_t fields = 0;
  for (size_t k = 0; k < columns.size(); ++k)
    if (columns[k].width >= 0) fields |= 1 << k;
  return fields;
}

// A row as the grid shows it, with its status where the list has one.
template <class Row>
std::string Line(const std::vector<TListGridColumn<Row>>& columns, const Row& row) {
  TRowStatus status = TRowStatus::Plain;
  if constexpr (requires { row.status; }) status = row.status;
  std::string line = std::to_string(row.id) + " [" + std::to_string(int(status)) + "]";
  for (const auto& column : columns) line += " | " + column.cell(row);
  return line;
}

// The page of a list loaded with filter, a line a row.
template <class Row, class List, class Filter>
std::function<bool(int32_t, std::vector<std::string>&)> PageOf(const TDBToolkit& db, List& list,
                                                               const Filter& filter) {
  return [&db, &list, filter](int32_t searched, std::vector<std::string>& lines) {
    std::vector<Row> rows;
    const bool loaded = list.Load(db, filter, searched, rows);
    for (const Row& row : rows) lines.push_back(Line(list.Columns(), row));
    return loaded;
  };
}

const std::vector<std::string> kSearches = {"", "QZ 1", "HH", "2019", "12", "%", "_", "Meier", "01.2020"};

// Every search (over the window's default columns and over all it offers),
// sort and direction of a paged list; load reads the page of a search over
// fields into lines.
template <class List>
void EverySearchAndSort(const std::string& name, List& list, int32_t defaultFields, bool everyPage,
                        const std::function<bool(int32_t, std::vector<std::string>&)>& load) {
  const int32_t fields[] = {defaultFields, OfferedFields(list.Columns())};
  for (const std::string& search : kSearches)
    for (int32_t searched : fields) {
      if (search.empty() && searched != fields[0]) continue;
      list.Search(search, searched, list.CodeWords());
      for (int32_t column = 0; column < int32_t(list.Columns().size()); ++column)
        for (bool descending : {false, true}) {
          list.Sort(column, descending);
          const std::string head = name + " search '" + search + "' in " + std::to_string(searched) + " by " +
                                   std::to_string(column) + (descending ? " desc" : " asc");
          Pages(head.c_str(), list, everyPage && search.empty(),
                [&](std::vector<std::string>& lines) { return load(searched, lines); });
        }
    }
}

void DumpAUs(const TDBToolkit& db) {
  const std::vector<std::pair<const char*, TAUListFilter>> filters = {
      {"all", {}},
      {"deleted", {.deleted = true}},
      {"2019-2021", {.firstYear = 2019, .lastYear = 2021}},
      {"incomplete", {.incomplete = true, .glueSealCounts = true}},
      {"version 4", {.version4 = true}}};
  TAUList list;
  for (const auto& [name, filter] : filters)
    EverySearchAndSort(std::string("AU ") + name, list, 48, filter.firstYear == 0 && !filter.deleted,
                       PageOf<TAURow>(db, list, filter));
}

void DumpGAPs(const TDBToolkit& db) {
  const std::vector<std::pair<const char*, TGAPListFilter>> filters = {
      {"all", {}}, {"deleted", {.deleted = true}}, {"2019-2021", {.firstYear = 2019, .lastYear = 2021}}};
  TGAPList list;
  for (const auto& [name, filter] : filters)
    EverySearchAndSort(std::string("GAP ") + name, list, 24, filter.firstYear == 0,
                       PageOf<TGAPRow>(db, list, filter));
}

void DumpPicker(const TDBToolkit& db) {
  const std::pair<const char*, TVehiclePick> kinds[] = {{"cars", TVehiclePick::Cars},
                                                        {"motorcycles", TVehiclePick::Motorcycles},
                                                        {"gas", TVehiclePick::GasSystems}};
  for (const auto& [name, kind] : kinds) {
    TVehiclePickList list(kind);
    EverySearchAndSort(std::string("picker ") + name, list, 20, true,
                       PageOf<TVehiclePickRow>(db, list, std::vector<int32_t>{}));
  }
}

void DumpMovements(const TDBToolkit& db) {
  const std::pair<const char*, TMovementKind> kinds[] = {{"all", TMovementKind::All},
                                                         {"AU", TMovementKind::AU},
                                                         {"GAP", TMovementKind::GAP},
                                                         {"particle", TMovementKind::Particle},
                                                         {"glue", TMovementKind::Glue}};
  for (const auto& [name, kind] : kinds) {
    TMovementList list;
    list.SetKind(kind);
    for (int32_t column = 0; column < 7; ++column)
      for (bool descending : {false, true}) {
        list.Sort(column, descending);
        std::printf("movements %s by %d%s\n", name, column, descending ? " desc" : " asc");
        const int32_t rows = list.Each(db, [](const TMovementRow& row) {
          std::printf("  %d | %s | %s | %s | %s | %s | %s | %s | %s | %s\n", row.id, row.date.c_str(),
                      row.type.c_str(), row.year.c_str(), row.count.c_str(), row.reason.c_str(),
                      row.comment.c_str(), row.licensePlate.c_str(), row.colour.c_str(), row.number.c_str());
        });
        std::printf("  %d rows\n", rows);
      }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: list_dump <folder> <AUs> [bare]\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const std::string folder = argv[1];
  const bool bare = argc > 3 && std::string(argv[3]) == "bare";
  const std::string generated = WorkshopDatabase(folder, {.aus = std::atoi(argv[2])});
  const std::string work = folder + (bare ? "/dump-bare.db" : "/dump.db");
  fs::remove(work);
  fs::copy_file(generated, work);
  {
    TSQL connection;
    if (!connection.Open(work)) return 1;
    if (bare ? !DropDerivedData(connection)
             : !CreateLookupIndexes(connection, MissingLookupIndexes(connection)) ||
                   (!LookupStatisticsLaidIn(connection) && !LayInLookupStatistics(connection)))
      return 1;
  }
  DBConnection = new TSQL;
  if (!DBConnection->Open(work)) return 1;
  const TDBToolkit db;
  DumpAUs(db);
  DumpGAPs(db);
  DumpPicker(db);
  DumpMovements(db);
  delete DBConnection;
  DBConnection = nullptr;
  return 0;
}
