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
#include <string>

// The count statement a list runs with its page statement: the page's FROM
// (from its from text) up to its "group by <id>", counted.
inline std::string CountOfPage(const std::string& page, const std::string& from, const std::string& id) {
  const std::string group = "group by " + id;
  const size_t begin = page.find(from);
  const size_t end = page.find(group, begin) + group.size();
  return "SELECT COUNT(*) as Anzahl FROM (SELECT " + id + " " + page.substr(begin, end - begin) + ")";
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
    if (sqlite3_open_v2(Database().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) std::exit(1);
  }
  ~TWindowBenchDatabase() {
    sqlite3_close(raw);
    delete DBConnection;
    DBConnection = nullptr;
  }

  sqlite3* raw = nullptr;
};
