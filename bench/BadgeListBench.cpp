// The badge window's Detail lists at their worst: 50,000 stock movements,
// the list of all kinds and the AU list, each sorted by the date and by the
// type. Each is measured against its baseline in the same run: the best
// query for the same rows written by hand, through raw sqlite3 into rows of
// texts, then a bare fill of a list grid.
#include "Application.h"
#include "BadgesForm.h"
#include "BenchSupport.h"
#include "MultiStringGrid.h"
#include "Sqlclass.h"
#include "Tvumoconfiguration.h"

#include <QSignalBlocker>

#include <sqlite3.h>

#include <malloc.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kMovements = 50000;

struct TCase {
  const char* name;
  TMovementKind kind;
  int32_t column;  // 1 the date, 6 the type
  bool descending;
};
const TCase kCases[] = {
    {"all kinds by date", TMovementKind::All, 1, true},
    {"all kinds by type", TMovementKind::All, 6, true},
    {"AU by date", TMovementKind::AU, 1, true},
    {"AU by type", TMovementKind::AU, 6, false},
};

double HeapInUseMiB() { return double(mallinfo2().uordblks) / (1024.0 * 1024.0); }

void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, error ? error : "");
    std::abort();
  }
}

// A program folder whose stock book holds kMovements movements of every
// kind, a third of the AU badges issued to AUs of 1,000 vehicles.
struct TBenchFolder : TBenchProgramFolder {
  TBenchFolder() {
    sqlite3* db = nullptr;
    if (sqlite3_open(Database().c_str(), &db) != SQLITE_OK) std::abort();
    Exec(db, "BEGIN");
    char sql[512];
    for (int v = 1; v <= 1000; ++v) {
      std::snprintf(sql, sizeof sql, "INSERT INTO Vehicle (ID, LicensePlate) VALUES (%d, 'B-AB %d')", v,
                    1000 + v);
      Exec(db, sql);
    }
    for (int a = 1; a <= 10000; ++a) {
      std::snprintf(sql, sizeof sql, "INSERT INTO AUs (ID, VehicleID, AUDate) VALUES (%d, %d, '2020-01-01')",
                    a, 1 + a % 1000);
      Exec(db, sql);
    }
    for (int i = 1; i <= kMovements; ++i) {
      static const int kTypes[10] = {2, 2, 2, 2, 4, 4, 3, 3, 5, 1};
      const int type = kTypes[i % 10];
      const bool issue = i % 3 == 0;
      std::snprintf(sql, sizeof sql,
                    "INSERT INTO BadgesInventory (ID, BadgeTypeID, Count, Comment, BadgeDate, BadgeReasonID, "
                    "Deleted) VALUES (%d, %d, %d, 'Buchung %d', date('2015-01-01', '+%d days'), %d, 0)",
                    i, type, issue ? -1 : 10, i, i % 3650, issue ? (type == 2 ? 7 : 6) : 11);
      Exec(db, sql);
      switch (type) {
        case 1:
          std::snprintf(sql, sizeof sql, "INSERT INTO InspectionBadge (BIID, BadgeYear) VALUES (%d, 2009)",
                        i);
          break;
        case 2:
          std::snprintf(sql, sizeof sql, "INSERT INTO AUBadge (BIID, AUID, BadgeYear) VALUES (%d, %d, %d)", i,
                        issue ? 1 + i % 10000 : 0, 2015 + i % 12);
          break;
        case 3:
          std::snprintf(
              sql, sizeof sql,
              "INSERT INTO GlueBadge (BIID, BIAID, AUID, NumberPrefix, BadgeNumber) VALUES (%d, %d, %d, "
              "'K-LM', %d)",
              i, issue ? i : 0, issue ? 1 + i % 10000 : 0, i);
          break;
        case 4:
          std::snprintf(sql, sizeof sql,
                        "INSERT INTO ParticleBadge (BIID, Color, VehicleID) VALUES (%d, %d, %d)", i,
                        2 + i % 3, issue ? 1 + i % 1000 : 0);
          break;
        default:
          std::snprintf(sql, sizeof sql, "INSERT INTO GAPBadge (BIID, GAPID) VALUES (%d, 0)", i);
          break;
      }
      Exec(db, sql);
    }
    Exec(db, "COMMIT");
    sqlite3_close(db);
  }
};

TBenchFolder& Folder() {
  static TBenchFolder folder;
  return folder;
}

// The window of a case, opened on its list; what its rows hold on the heap.
struct TWindowCase {
  std::unique_ptr<TfrmBadges> form;
  double listHeapMiB = 0;
  explicit TWindowCase(const TCase& c) {
    form = std::make_unique<TfrmBadges>();
    form->show();
    QApplication::processEvents();
    form->PageControl1->setCurrentIndex(1);
    {
      const QSignalBlocker code(form->rbBadgeSelectAU);
      (c.kind == TMovementKind::AU ? form->rbBadgeSelectAU : form->rbBadgeSelectAll)->setChecked(true);
    }
    form->List.Sort(c.column, c.descending);
    form->LoadList();  // warm, as the baseline's first query
    // What the rows hold: the heap with them less the heap with the grid cut
    // to its empty row (the file's pages stay in the connection's cache).
    const double heapWith = HeapInUseMiB();
    const int rows = form->sgBadge->RowCount();
    form->sgBadge->SetRowCount(2);
    listHeapMiB = heapWith - HeapInUseMiB();
    form->sgBadge->SetRowCount(rows);
    form->LoadList();
  }
  // The window's own load: query, cell rewrites, grid fill, shown.
  void Load(const TCase& c) {
    form->List.Sort(c.column, c.descending);
    form->LoadList();
    QApplication::processEvents();
  }
};

// The same query through raw sqlite3, the texts put into a grid cell by cell.
struct TBaselineCase {
  sqlite3* db = nullptr;
  std::string sql;
  TMultiStringGrid grid;
  // The best query for the rows by hand: the kind's movements with their
  // type and reason, its badge rows (the AU's vehicle for an AU badge), in
  // the case's order.
  static std::string SqlOf(const TCase& c) {
    const std::string head = "SELECT bi.ID, strftime('%d.%m.%Y', bi.BadgeDate), bt.Type, ";
    const std::string joins =
        "FROM BadgesInventory bi LEFT JOIN BadgesTypes bt ON bt.ID = bi.BadgeTypeID LEFT JOIN BadgesReasons "
        "br "
        "ON br.ID = bi.BadgeReasonID ";
    const std::string direction = c.descending ? " DESC" : " ASC";
    const std::string order = std::string("ORDER BY ") + (c.column == 1 ? "bi.BadgeDate" : "bt.Type") +
                              direction + ", bi.ID" + direction;
    if (c.kind == TMovementKind::AU)
      return head + "ab.BadgeYear, bi.Count, br.Reason, v.LicensePlate " + joins +
             "LEFT JOIN AUBadge ab ON ab.BIID = bi.ID LEFT JOIN AUs a ON a.ID = ab.AUID LEFT JOIN Vehicle v "
             "ON "
             "v.ID = a.VehicleID WHERE bi.BadgeTypeID = 2 AND bi.Deleted = 0 " +
             order;
    return head + "ib.BadgeYear, bi.Count, br.Reason, bi.Comment " + joins +
           "LEFT JOIN InspectionBadge ib ON ib.BIID = bi.ID WHERE bi.BadgeTypeID <> 1 AND bi.Deleted = 0 " +
           order;
  }
  explicit TBaselineCase(const TCase& c) : sql(SqlOf(c)) {
    if (sqlite3_open(Folder().Database().c_str(), &db) != SQLITE_OK) std::abort();
    grid.SetColCount(7);
    grid.SetFixedRows(1);
    grid.resize(676, 318);
    grid.show();
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);  // warm
  }
  ~TBaselineCase() { sqlite3_close(db); }
  void Load() {
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::vector<std::string> row(static_cast<size_t>(columns));
      for (int k = 0; k < columns; ++k)
        if (const auto* text = sqlite3_column_text(statement, k))
          row[size_t(k)] = reinterpret_cast<const char*>(text);
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    grid.BeginUpdate();
    grid.SetRowCount(int(rows.size()) + 1);
    for (size_t r = 0; r < rows.size(); ++r)
      for (int k = 0; k < 7 && k < columns; ++k) grid.SetCells(k, int(r) + 1, rows[r][size_t(k)]);
    grid.EndUpdate();
    QApplication::processEvents();
  }
};

constexpr int kRounds = 3;

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  VumoApplication app(argc, argv);
  SetApplicationFont();
  setenv("VUMO_APP_DIR", Folder().dir.c_str(), 1);
  DBConnection = new TSQL;
  DBConnection->Open(Folder().Database());
  LoadConfiguration();
  std::vector<std::unique_ptr<TWindowCase>> windows;
  std::vector<std::unique_ptr<TBaselineCase>> baselines;
  std::vector<TInterleavedJob> jobs;
  jobs.reserve(2 * std::size(kCases));
  for (const TCase& c : kCases) {
    windows.push_back(std::make_unique<TWindowCase>(c));
    baselines.push_back(std::make_unique<TBaselineCase>(c));
    TBaselineCase* baseline = baselines.back().get();
    TWindowCase* window = windows.back().get();
    jobs.push_back({"raw query and bare grid", [baseline] { baseline->Load(); }});
    jobs.push_back({std::string("badge window, ") + c.name, [window, &c] { window->Load(c); }});
  }
  std::vector<TInterleavedJob*> order;
  for (TInterleavedJob& job : jobs) order.push_back(&job);
  RunInterleaved(order, kRounds);
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    PrintRatio(jobs[2 * i + 1], jobs[2 * i], 1.5);
    const int rows = windows[i]->form->sgBadge->RowCount() - 1;
    std::printf("  %d rows, the list %.1f MiB on the heap, %.0f bytes a row (goal: at most 400)\n", rows,
                windows[i]->listHeapMiB, windows[i]->listHeapMiB * 1024 * 1024 / std::max(rows, 1));
  }
  windows.clear();
  delete DBConnection;
  DBConnection = nullptr;
  return 0;
}
