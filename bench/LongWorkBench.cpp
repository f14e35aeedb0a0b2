// Long work beside the window on the largest workshop (1,000,000 AUs, the
// scaling benchmark's file in scaling/, generated there once): the restore
// of its backup with the wait window, against a copy with cp and the
// engine's integrity_check of the copy; and the badge window's Detail list
// of all movements, when its first rows show and the window's longest wait
// while it fills, against raw sqlite3 reading the same rows. Both with the
// window's longest wait, from the lateness of a timer of 10 ms.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "Application.h"
#include "BadgesForm.h"
#include "BenchData.h"
#include "BenchSupport.h"
#include "DialogResponder.h"
#include "DlgWait.h"
#include "PagedListQuery.h"
#include "Sqlclass.h"
#include "Tvumoconfiguration.h"
#include "Vumobackup.h"

namespace {

namespace fs = std::filesystem;

constexpr int kAUs = 1000000;

// The longest lateness of a 10 ms timer while work runs on the window's
// thread (which lets the events run), and when first() first held.
struct TAnswer {
  double longestMs = 0;
  double longestEndedAt = 0;  // seconds into the work
  double firstSeconds = -1;
  double seconds = 0;
};
TAnswer WhileAnswering(const std::function<void()>& work, const std::function<bool()>& first) {
  TAnswer answer;
  QElapsedTimer sinceTick, took;
  QTimer tick;
  tick.setInterval(10);
  tick.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const double late = double(sinceTick.nsecsElapsed()) / 1e6 - 10;
    if (late > answer.longestMs) {
      answer.longestMs = late;
      answer.longestEndedAt = double(took.nsecsElapsed()) / 1e9;
    }
    sinceTick.restart();
    if (answer.firstSeconds < 0 && first()) answer.firstSeconds = double(took.nsecsElapsed()) / 1e9;
  });
  bool done = false;
  QTimer::singleShot(0, [&] {
    sinceTick.start();
    took.start();
    work();
    answer.seconds = double(took.nsecsElapsed()) / 1e9;
    done = true;
  });
  tick.start();
  while (!done) QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  return answer;
}

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void RestoreOfTheBackup(const std::string& database) {
  TBenchProgramFolder folder;
  fs::create_directories(folder.dir + "/Backups");
  OpenBenchProgram(folder.dir, folder.Database());
  TDialogResponder responder;
  // The wait window, as the main window keeps it.
  TDlgWait wait(nullptr);
  DlgWait = &wait;
  const TAnswer restore = WhileAnswering(
      [&] {
        const int32_t result = RestoreDatabase(database, false);
        if (result != kRestoreDone) {
          std::fprintf(stderr, "the restore failed (%d)\n", result);
          for (const auto& box : responder.Boxes()) std::fprintf(stderr, "%s\n", box.text.c_str());
          std::exit(1);
        }
      },
      [] { return false; });
  DlgWait = nullptr;
  CloseBenchProgram();
  fs::remove(folder.Database());
  const std::string copy = folder.dir + "/DB/copy.db";
  double copied = 0;
  const double baseline = Seconds([&] {
    copied = Seconds([&] { fs::copy_file(database, copy); });
    sqlite3* db = OpenRawReader(copy);
    sqlite3_stmt* check = nullptr;
    CheckSqlite(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), db, "check");
    const bool sound = sqlite3_step(check) == SQLITE_ROW &&
                       std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    sqlite3_close(db);
    if (!sound) std::exit(1);
  });
  std::printf(
      "restore of the %.2f GiB backup of %d AUs: %.1f s, cp + integrity_check %.1f s (cp %.1f s), ratio "
      "%.2f; "
      "the window's longest wait %.1f ms (goal: under 100 ms) %s\n",
      double(fs::file_size(database)) / (1 << 30), kAUs, restore.seconds, baseline, copied,
      restore.seconds / baseline, restore.longestMs, restore.longestMs < 100 ? "met" : "NOT MET");
}

void DetailList(const std::string& database) {
  TBenchProgramFolder folder;
  OpenBenchProgram(folder.dir, database);
  auto form = std::make_unique<TfrmBadges>();
  form->show();
  QApplication::processEvents();
  // The file's pages into the cache, as the baseline finds them.
  form->PageControl1->setCurrentIndex(1);
  form->PageControl1->setCurrentIndex(0);
  QApplication::processEvents();
  const TAnswer fill = WhileAnswering([&] { form->PageControl1->setCurrentIndex(1); },
                                      [&] { return form->sgBadge->RowCount() > 2; });
  const int rows = form->sgBadge->RowCount() - 1;
  const TListStatements statements = ListStatements(form->List.Loaded());
  form.reset();
  CloseBenchProgram();
  sqlite3* raw = OpenRawReader(database);
  int rawRows = 0;
  const double baseline = Seconds([&] {
    sqlite3_stmt* statement = nullptr;
    CheckSqlite(sqlite3_prepare_v2(raw, statements.page.c_str(), -1, &statement, nullptr), raw, "list");
    if (!statements.pageValues.empty()) std::exit(1);
    const int columns = sqlite3_column_count(statement);
    std::size_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      ++rawRows;
      for (int c = 0; c < columns; ++c) bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement, c));
    }
    sqlite3_finalize(statement);
  });
  sqlite3_close(raw);
  std::printf(
      "Detail list of all %d movements (%d raw): first rows after %.2f s (goal: 1 s) %s, all after %.1f s, "
      "raw sqlite3 %.1f s, ratio %.2f; the window's longest wait %.1f ms, ended %.2f s in (goal: under 100 "
      "ms) "
      "%s\n",
      rows, rawRows, fill.firstSeconds, fill.firstSeconds >= 0 && fill.firstSeconds <= 1 ? "met" : "NOT MET",
      fill.seconds, baseline, fill.seconds / baseline, fill.longestMs, fill.longestEndedAt,
      fill.longestMs < 100 ? "met" : "NOT MET");
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  VumoApplication app(argc, argv);
  SetApplicationFont();
  // A file of another size may be named after the mode.
  const std::string database = argc > 2
                                   ? std::string(argv[2])
                                   : WorkshopDatabase(VUMO_BENCH_DATA_DIR, {.aus = kAUs, .lastYear = 2024});
  const bool onlyList = argc > 1 && std::string(argv[1]) == "--list";
  const bool onlyRestore = argc > 1 && std::string(argv[1]) == "--restore";
  if (!onlyRestore) DetailList(database);
  if (!onlyList) RestoreOfTheBackup(database);
  return 0;
}
