#pragma once
// What the list windows' benchmarks share: the program's date settings and
// a fixed today, a program folder on a generated database with the global
// connection, the configuration and a raw read-only handle for the
// baseline, and the measuring of a window's page loads against the same
// pages by hand.
#include "Application.h"
#include "BenchSupport.h"
#include "DateTime.h"
#include "FormatSettings.h"
#include "Sqlclass.h"
#include "Tvumoconfiguration.h"
#include "Tvumoindexes.h"

#include <sys/resource.h>
#include <algorithm>
#include <cstdio>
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
    {
      // The lookup indexes a started program has made, on a connection of
      // their own, whose cache goes with it.
      TSQL indexing;
      if (!indexing.Open(Database()) || !CreateLookupIndexes(indexing, MissingLookupIndexes(indexing)))
        std::exit(1);
    }
    OpenBenchProgram(dir, Database());
    raw = OpenRawReader(Database());
  }
  ~TWindowBenchDatabase() {
    sqlite3_close(raw);
    CloseBenchProgram();
  }

  sqlite3* raw = nullptr;
};

// One thing the user does in a list window, and the same page by hand.
template <class Form, class Page>
struct TListLoadCase {
  std::string name;
  std::function<void(Form&)> prepare;  // untimed, from the opening state
  std::function<void(Form&)> act;      // one page's load
  Page raw{};                          // the same page by hand
  // By hand from the window's page (else from the first record).
  bool last = false;
};

// How a list window's cases are measured, runs times each from the opening
// state, the page by hand after the window's.
template <class Form, class Page>
struct TListLoadBench {
  std::string title;  // what is listed, and how many
  const char* timed = "list ms";
  int runs = 7;
  std::function<void(Form&)> reset;  // untimed, back to the opening state
  std::function<int(Form&)> rows;    // shown by the window
  // The page by hand, from the record at offset.
  std::function<void(const Page&, int offset)> byHand;
  // Untimed, after a case's first run: why its page by hand lists other
  // records than the window, "" when the same; none: not compared.
  std::function<std::string(Form&)> differs = {};
  double heapMiB = 0;  // with a page loaded, before the runs
  const char* heap = "heap in use with a page loaded";
};

// Each case's medians, by the window and by hand, their ratio and the rows
// shown; the worst ratio, the heap and the peak RSS last. 1 when a page by
// hand listed other records than the window's, whose figures mean nothing.
template <class Form, class Page>
int RunListLoads(Form& form, const TListLoadBench<Form, Page>& bench,
                 const std::vector<TListLoadCase<Form, Page>>& cases) {
  std::printf("%s: one page's load, median of %d runs\n", bench.title.c_str(), bench.runs);
  std::printf("%-16s %10s %12s %7s %6s\n", "case", bench.timed, "baseline ms", "ratio", "rows");
  double worst = 0;
  for (const TListLoadCase<Form, Page>& c : cases) {
    std::vector<double> ours, base;
    int rows = 0;
    for (int run = 0; run < bench.runs; ++run) {
      bench.reset(form);
      c.prepare(form);
      ours.push_back(MillisecondsOf([&] { c.act(form); }));
      rows = bench.rows(form);
      const int offset = c.last ? form.List.Loaded().page.Offset() : 0;
      base.push_back(MillisecondsOf([&] { bench.byHand(c.raw, offset); }));
      if (const std::string why = run == 0 && bench.differs ? bench.differs(form) : ""; !why.empty()) {
        std::fprintf(stderr, "%s: %s\n", c.name.c_str(), why.c_str());
        return 1;
      }
    }
    const double ratio = MedianOf(ours) / MedianOf(base);
    worst = std::max(worst, ratio);
    std::printf("%-16s %10.2f %12.2f %7.2f %6d\n", c.name.c_str(), MedianOf(ours), MedianOf(base), ratio,
                rows);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("worst ratio %.2f (goal: at most 2)\n", worst);
  std::printf("%s: %.1f MiB; peak RSS: %.1f MiB\n", bench.heap, bench.heapMiB, usage.ru_maxrss / 1024.0);
  return 0;
}
