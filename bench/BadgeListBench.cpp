// The badge window's Detail lists at their worst: a stock book of 50,000
// movements, or as many as the first argument says (1060000: a large
// workshop's), of a fiftieth as many vehicles or as --vehicles=<n> says.
// The list of all kinds and the AU list, each sorted by the date and by
// the type, and the glue, GAP/GSP and AU lists sorted by the plate are measured
// against their baseline in the same run: the best query for the same rows
// written by hand, through raw sqlite3 into rows of texts, then a bare fill
// of a list grid; with --ratios only these. Then every
// header click of every kind, descending and ascending: the time to its
// first rows and the longest the window waits for its events meanwhile
// (goals: 1 s and 100 ms); and the opening of the window, its stock figures
// read, and each figure alone. With --clicks only the clicks and the
// opening are measured, with --only=<kind> ("all kinds", "AU", "GAP/GSP",
// "particulate", "glue") the clicks of that kind alone, with --opening only
// the opening.
#include "Application.h"
#include "BadgesForm.h"
#include "BenchSupport.h"
#include "MultiStringGrid.h"
#include "Sqlclass.h"
#include "Taubadge.h"
#include "Tbitoolkit.h"
#include "Tgapbadge.h"
#include "Tgluebadge.h"
#include "Tparticlebadge.h"
#include "Tvumoconfiguration.h"

#include <QSignalBlocker>
#include <QTimer>

#include <sqlite3.h>

#include <malloc.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

int gMovements = 50000;
int gVehicles = 0;  // 0: a fiftieth of the movements

struct TCase {
  const char* name;
  TMovementKind kind;
  int32_t column;  // 1 the date, 6 the type, 3 or 4 the plate
  bool descending;
};
const TCase kCases[] = {
    {"all kinds by date", TMovementKind::All, 1, true}, {"all kinds by type", TMovementKind::All, 6, true},
    {"AU by date", TMovementKind::AU, 1, true},         {"AU by type", TMovementKind::AU, 6, false},
    {"glue by plate", TMovementKind::Glue, 3, true},    {"GAP/GSP by plate", TMovementKind::GAP, 4, false},
    {"AU by plate", TMovementKind::AU, 4, true},
};

TRadioButton* RadioOf(TfrmBadges& form, TMovementKind kind) {
  switch (kind) {
    case TMovementKind::AU:
      return form.rbBadgeSelectAU;
    case TMovementKind::GAP:
      return form.rbBadgeSelectGAP;
    case TMovementKind::Particle:
      return form.rbBadgeSelectParticle;
    case TMovementKind::Glue:
      return form.rbBadgeSelectGlue;
    default:
      return form.rbBadgeSelectAll;
  }
}

double HeapInUseMiB() { return double(mallinfo2().uordblks) / (1024.0 * 1024.0); }

void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, error ? error : "");
    std::abort();
  }
}

// A program folder whose stock book holds gMovements movements of every
// kind, a third of the AU badges issued to AUs of a vehicle each.
struct TBenchFolder : TBenchProgramFolder {
  TBenchFolder() {
    sqlite3* db = nullptr;
    if (sqlite3_open(Database().c_str(), &db) != SQLITE_OK) std::abort();
    Exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN");
    const int vehicles = gVehicles > 0 ? gVehicles : std::max(1000, gMovements / 50),
              aus = std::max(10000, gMovements / 5);
    Exec(db, ("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
              std::to_string(vehicles) +
              ") INSERT INTO Vehicle (ID, LicensePlate) SELECT i, 'B-AB ' || (1000 + i) FROM n")
                 .c_str());
    Exec(db, ("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
              std::to_string(aus) + ") INSERT INTO AUs (ID, VehicleID, AUDate) SELECT i, 1 + i % " +
              std::to_string(vehicles) + ", '2020-01-01' FROM n")
                 .c_str());
    // A GAP/GSP inspection of a vehicle for every tenth AU.
    Exec(db,
         "INSERT INTO GAP (ID, VehicleID, GAPDate) SELECT ID / 10, VehicleID, AUDate FROM AUs WHERE ID % 10 "
         "= 0");
    sqlite3_stmt* movement = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO BadgesInventory (ID, BadgeTypeID, Count, Comment, BadgeDate, BadgeReasonID, "
        "Deleted) VALUES (?1, ?2, ?3, 'Buchung ' || ?1, date('2015-01-01', '+' || (?1 % 3650) || "
        "' days'), ?4, 0)",
        -1, &movement, nullptr);
    sqlite3_stmt* details[6] = {};
    const char* const detailSql[6] = {
        nullptr,
        "INSERT INTO InspectionBadge (BIID, BadgeYear) VALUES (?1, 2009)",
        "INSERT INTO AUBadge (BIID, AUID, BadgeYear) VALUES (?1, ?2, ?3)",
        "INSERT INTO GlueBadge (BIID, BIAID, AUID, NumberPrefix, BadgeNumber) VALUES (?1, ?2, ?4, 'K-LM', "
        "?1)",
        "INSERT INTO ParticleBadge (BIID, Color, VehicleID) VALUES (?1, ?3, ?2)",
        "INSERT INTO GAPBadge (BIID, GAPID) VALUES (?1, ?2)"};
    for (int k = 1; k < 6; ++k) sqlite3_prepare_v2(db, detailSql[k], -1, &details[k], nullptr);
    for (int i = 1; i <= gMovements; ++i) {
      static const int kTypes[10] = {2, 2, 2, 2, 4, 4, 3, 3, 5, 1};
      const int type = kTypes[i % 10];
      const bool issue = i % 3 == 0;
      sqlite3_bind_int(movement, 1, i);
      sqlite3_bind_int(movement, 2, type);
      sqlite3_bind_int(movement, 3, issue ? -1 : 10);
      sqlite3_bind_int(movement, 4, issue ? (type == 2 ? 7 : 6) : 11);
      if (sqlite3_step(movement) != SQLITE_DONE) std::abort();
      sqlite3_reset(movement);
      sqlite3_stmt* detail = details[type];
      sqlite3_bind_int(detail, 1, i);
      if (type == 2) {
        sqlite3_bind_int(detail, 2, issue ? 1 + i % aus : 0);
        sqlite3_bind_int(detail, 3, 2015 + i % 12);
      } else if (type == 3) {
        sqlite3_bind_int(detail, 2, issue ? i : 0);
        sqlite3_bind_int(detail, 4, issue ? 1 + i % aus : 0);
      } else if (type == 5) {
        sqlite3_bind_int(detail, 2, issue ? 1 + i % (aus / 10) : 0);
      } else if (type == 4) {
        sqlite3_bind_int(detail, 2, issue ? 1 + i % vehicles : 0);
        sqlite3_bind_int(detail, 3, 2 + i % 3);
      }
      if (sqlite3_step(detail) != SQLITE_DONE) std::abort();
      sqlite3_reset(detail);
    }
    for (sqlite3_stmt* detail : details) sqlite3_finalize(detail);
    sqlite3_finalize(movement);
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
      TRadioButton* const radio = RadioOf(*form, c.kind);
      const QSignalBlocker code(radio);
      radio->setChecked(true);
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
    const std::string order = std::string("ORDER BY ") +
                              (c.column == 1   ? "bi.BadgeDate"
                               : c.column == 6 ? "bt.Type"
                                               : "LicensePlate") +
                              direction + ", bi.ID" + direction;
    if (c.kind == TMovementKind::Glue)
      return head +
             "bi.Count, br.Reason, gb.NumberPrefix, gb.BadgeNumber, coalesce(v.LicensePlate, '') || "
             "coalesce(v2.LicensePlate, '') AS LicensePlate " +
             joins +
             "LEFT JOIN GlueBadge gb ON gb.BIAID = bi.ID LEFT JOIN ParticleBadge pb ON pb.ID = "
             "gb.ParticleBadgeID LEFT JOIN AUs au ON au.ID = gb.AUID LEFT JOIN Vehicle v ON v.ID = "
             "pb.VehicleID LEFT JOIN Vehicle v2 ON v2.ID = au.VehicleID WHERE bi.BadgeTypeID = 3 AND "
             "bi.Deleted = 0 " +
             order;
    if (c.kind == TMovementKind::GAP)
      return head + "bi.Count, br.Reason, v.LicensePlate AS LicensePlate " + joins +
             "LEFT JOIN GAPBadge gb ON gb.BIID = bi.ID LEFT JOIN GAP g ON g.ID = gb.GAPID LEFT JOIN Vehicle "
             "v "
             "ON v.ID = g.VehicleID WHERE bi.BadgeTypeID = 5 AND bi.Deleted = 0 " +
             order;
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

// The window's answer while a header click fills its list: a timer that
// fires whenever the window's events run tells how long they waited.
struct TClickFigures {
  double firstRows = -1;  // seconds from the click until the first row shows
  double longestWait = 0;
  double whole = 0;
  int rows = 0;
};

TClickFigures Click(TfrmBadges& form, int column) {
  QTimer heartbeat;
  heartbeat.setTimerType(Qt::PreciseTimer);
  heartbeat.setInterval(1);
  TClickFigures figures;
  // The rows of the list before stay in view while they are freed, the
  // first under a mark no movement has: the new list's first row replaces it.
  const std::string mark = "-";
  form.sgBadge->SetCells(0, 1, mark);
  const auto start = std::chrono::steady_clock::now();
  auto last = start;
  const auto beat = [&] {
    const auto now = std::chrono::steady_clock::now();
    figures.longestWait = std::max(figures.longestWait, std::chrono::duration<double>(now - last).count());
    last = now;
    const std::string& first = form.sgBadge->Cells(0, 1);
    if (figures.firstRows < 0 && !first.empty() && first != mark)
      figures.firstRows = std::chrono::duration<double>(now - start).count();
  };
  QObject::connect(&heartbeat, &QTimer::timeout, beat);
  heartbeat.start();
  form.List.SortBy(column);
  form.SortList();
  beat();
  heartbeat.stop();
  figures.whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  figures.rows = form.sgBadge->RowCount() - 1;
  return figures;
}

// only: the kind whose clicks are measured; empty for every kind.
void PrintClicks(const std::string& only) {
  struct TKind {
    const char* name;
    TRadioButton* TfrmBadges::*radio;
  };
  const TKind kinds[] = {{"all kinds", &TfrmBadges::rbBadgeSelectAll},
                         {"AU", &TfrmBadges::rbBadgeSelectAU},
                         {"GAP/GSP", &TfrmBadges::rbBadgeSelectGAP},
                         {"particulate", &TfrmBadges::rbBadgeSelectParticle},
                         {"glue", &TfrmBadges::rbBadgeSelectGlue}};
  TfrmBadges form;
  form.show();
  QApplication::processEvents();
  form.PageControl1->setCurrentIndex(1);
  QApplication::processEvents();
  double worstFirst = 0, worstWait = 0;
  for (const TKind& kind : kinds) {
    if (!only.empty() && only != kind.name) continue;
    (form.*kind.radio)->click();
    QApplication::processEvents();
    for (int column = 1; column < 7; ++column)
      for (int press = 0; press < 2; ++press) {
        const TClickFigures f = Click(form, column);
        worstFirst = std::max(worstFirst, f.firstRows);
        worstWait = std::max(worstWait, f.longestWait);
        std::printf(
            "click %s, \"%s\" %s: first rows after %.0f ms, longest wait %.0f ms, %d rows in %.0f ms\n",
            kind.name, form.sgBadge->Cells(column, 0).c_str(), form.List.SortDescending() ? "desc" : "asc",
            f.firstRows * 1e3, f.longestWait * 1e3, f.rows, f.whole * 1e3);
        std::fflush(stdout);
      }
  }
  std::printf("header clicks: first rows at most %.0f ms (goal: 1000), longest wait %.0f ms (goal: 100)\n",
              worstFirst * 1e3, worstWait * 1e3);
}

// The window shown on its overview: the stock figures read.
void PrintOpening() {
  std::vector<double> wall;
  std::string figures;
  for (int round = 0; round < 5; ++round) {
    TfrmBadges form;
    const auto start = std::chrono::steady_clock::now();
    form.show();
    QApplication::processEvents();
    wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    figures.clear();
    for (QLabel* label : {form.lblAUBadge1Count, form.lblAUBadge2Count, form.lblAUBadge3Count,
                          form.lblGlueBadgeCount, form.lblRedBadgeCount, form.lblGAPBadgeCount})
      figures += " " + label->text().toStdString();
  }
  std::sort(wall.begin(), wall.end());
  std::printf("opening the window: %.1f ms (median of %zu), its figures%s\n", wall[wall.size() / 2] * 1e3,
              wall.size(), figures.c_str());
  // Each figure alone, the best of three reads.
  TAUBadge au;
  TParticleBadge particle;
  particle.Color = pcYellow;
  const struct {
    const char* name;
    std::function<void()> read;
  } reads[] = {{"AU badges of a year",
                [&] {
                  au.BadgeYear = static_cast<uint16_t>(YearOf(Date()));
                  int64_t stock = 0;
                  TBIToolkit().GetCurrentInventory(au, stock);
                }},
               {"AU badges of 2010 and of none",
                [&] {
                  au.BadgeYear = 2010;
                  int64_t stock = 0;
                  TBIToolkit().GetCurrentInventory(au, stock);
                }},
               {"glue seals",
                [] {
                  int64_t stock = 0;
                  TBIToolkit().GetCurrentInventory(TGlueBadge(), stock);
                }},
               {"GAP/GSP seals",
                [] {
                  int64_t stock = 0;
                  TBIToolkit().GetCurrentInventory(TGAPBadge(), stock);
                }},
               {"particulate badges of a colour", [&] {
                  int64_t stock = 0;
                  TBIToolkit().GetCurrentInventory(particle, stock);
                }}};
  for (const auto& r : reads) {
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
      const auto start = std::chrono::steady_clock::now();
      r.read();
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("  figure of %s: %.1f ms\n", r.name, best * 1e3);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  bool clicksOnly = false, ratiosOnly = false;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argv[i][0] != '-') gMovements = std::max(100, std::atoi(argv[i]));
    if (argument == "--clicks") clicksOnly = true;
    if (argument == "--ratios") ratiosOnly = true;
    if (argument.starts_with("--vehicles=")) gVehicles = std::max(1, std::atoi(argv[i] + 11));
    if (argument.starts_with("--only=")) {
      clicksOnly = true;
      only = argument.substr(7);
    }
  }
  VumoApplication app(argc, argv);
  SetApplicationFont();
  const auto made = std::chrono::steady_clock::now();
  OpenBenchProgram(Folder().dir, Folder().Database());
  std::printf("%d movements, generated and indexed in %.1f s\n", gMovements,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - made).count());
  if (!ratiosOnly) PrintOpening();
  if (std::find_if(argv + 1, argv + argc, [](const char* a) { return std::string(a) == "--opening"; }) !=
      argv + argc) {
    CloseBenchProgram();
    return 0;
  }
  if (!ratiosOnly) PrintClicks(only);
  if (clicksOnly) {
    CloseBenchProgram();
    return 0;
  }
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
  CloseBenchProgram();
  return 0;
}
