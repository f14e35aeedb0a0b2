#pragma once
// What the list windows' benchmarks share: the program's date settings and
// a fixed today, and a program folder on a generated database with the
// global connection, the configuration and a raw read-only handle for the
// baseline.
#include "Application.h"
#include "BenchSupport.h"
#include "DateTime.h"
#include "FormatSettings.h"
#include "Sqlclass.h"
#include "Tvumoconfiguration.h"
#include "Tvumoindexes.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The first VIN and the VIN count of each vehicle named in column of rows,
// in one query.
inline std::map<std::string, std::pair<std::string, int>> RawVINs(
    sqlite3* db, const std::vector<std::vector<std::string>>& rows, size_t column) {
  TSQLParams ids;
  std::string marks;
  for (const auto& row : rows) {
    ids.push_back(std::atoi(row[column].c_str()));
    marks += marks.empty() ? "?" : ", ?";
  }
  std::map<std::string, std::pair<std::string, int>> vins;
  if (ids.empty()) return vins;
  for (const auto& row : QueryTexts(
           db, "SELECT id_vehicle, vin FROM VINs WHERE id_vehicle IN (" + marks + ") ORDER BY id_vehicle, id",
           ids)) {
    auto& vin = vins[row[0]];
    if (vin.second++ == 0) vin.first = row[1];
  }
  return vins;
}

inline void SetWindowBenchSettings(TDateTime today) {
  SetApplicationFont();
  FormatSettings.DateSeparator = '-';
  FormatSettings.ShortDateFormat = "yyyy/mm/dd";
  SetClock([today] { return today; });
}

struct TWindowBenchDatabase : TBenchProgramFolder {
  // generate writes the records into the database file before it opens.
  explicit TWindowBenchDatabase(const std::function<void(const std::string& database)>& generate) {
    generate(Database());
    // The lookup indexes a started program has made.
    DBConnection = new TSQL;
    if (!DBConnection->Open(Database()) ||
        !CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)))
      std::exit(1);
    delete DBConnection;
    setenv("VUMO_APP_DIR", dir.c_str(), 1);
    DBConnection = new TSQL;
    if (!DBConnection->Open(Database())) std::exit(1);
    LoadConfiguration();
    ConfigInitialized = true;
    raw = OpenRawReader(Database());
  }
  ~TWindowBenchDatabase() {
    sqlite3_close(raw);
    delete DBConnection;
    DBConnection = nullptr;
  }

  sqlite3* raw = nullptr;
};
