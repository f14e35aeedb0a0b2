// How each job grows with a workshop's history: databases of 10,000,
// 100,000 and 1,000,000 AUs (TWorkshopHistory: several AUs a vehicle, out
// of order, every kind of badge and seal, the imported files in Protocols;
// the last four years alike at every size), generated once into the build
// folder and kept. Round by round over the sizes, each job runs beside its
// baseline, the best raw form written by hand for the same result: the
// import of a folder (TRawImport, into the same copy of the database), a
// scan of the year's seals for the AU seal stock proof, the best query and
// a bare grid for the badge window's GAP/GSP and glue seal lists, a copy
// with one sync for the automatic backup. For each job its time at each
// size against its baseline, and its growth from 100,000 to 1,000,000 AUs
// beside the growth of its own work (the year's AUs, one file, the rows
// listed): a job that costs its own work grows as its work does. Last, the
// main window's longest wait for an answer while the start's jobs run on
// the largest file: the automatic backup, and the lookup indexes with it as
// after an upgrade.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalBlocker>
#include <QTimer>

#include "Application.h"
#include "AwnBenchFiles.h"
#include "BadgesForm.h"
#include "BenchData.h"
#include "BenchSupport.h"
#include "Codetexts.h"
#include "ExportInnungAU.h"
#include "ExportInnungArchive.h"
#include "ImportBenchSupport.h"
#include "MainForm.h"
#include "MultiStringGrid.h"
#include "Sqlclass.h"
#include "Tcompany.h"
#include "Treportdatasets.h"
#include "Treportmanager.h"
#include "Tvumoconfiguration.h"
#include "Tvumoindexes.h"
#include "Vehiclefilterproxys.h"
#include "VirtualTable.h"
#include "Vumobackup.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSizes[] = {10000, 100000, 1000000};
constexpr int kYear = 2024;
constexpr int kFiles = 500;  // half of them of vehicles the run stored before
constexpr int kRounds = 3;

std::string DatabaseOf(int aus) {
  return WorkshopDatabase(VUMO_BENCH_DATA_DIR, {.aus = aus, .lastYear = kYear});
}

// The CPU and wall seconds of runs, and what each run made (its rows).
struct TRuns {
  std::vector<double> cpu, wall, made;
  void Time(const std::function<double()>& work) {
    const std::clock_t cpuStart = std::clock();
    const auto start = std::chrono::steady_clock::now();
    made.push_back(work());
    wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    cpu.push_back(static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
  }
};

// A job's runs at each size, and its baseline's.
struct TJob {
  const char* name;
  const char* baselineName;  // nullptr: none
  bool byCpu;                // else by the wall clock (a job that waits for the disk)
  double growthGoal;         // of the growth beside the own work's, 0: none
  double ratioGoal;          // against the baseline, 0: none
  double limitSeconds;       // at the largest size, 0: none
  std::map<int, TRuns> program{}, baseline{};
};

volatile std::size_t gKeep = 0;  // what the work made, so it is not left out

// A year's statistics as the statistics window builds them: the year's
// vehicle list, the result and defect statistics and the test overview.
double YearStatistics() {
  VehicleList list(kYear, 0);
  gKeep = list.size();
  for (const char* name : {"VTMaengelstatistik", "VTPruefuebersicht"}) {
    const auto dataSet = CreateReportDataSet(name);
    TReportManager manager(dataSet.get());
    if (std::string(name) == "VTMaengelstatistik") {
      manager.FillErgebnisstatistikAU(kYear, 3);
      manager.FillMaengelstatistikAU(kYear, 3, 3);
    } else {
      manager.FillPruefuebersicht(kYear, 1, 12);
    }
  }
  return double(list.size());
}

double GuildExport(const std::string& folder) {
  TCompany company;
  company.AUControlNumber = "DE-0815-4711";
  TGuildArchive archive;
  std::string reason;
  if (!ExportAUMaengelstatistik(kYear, archive, company, reason) ||
      !archive.Commit(folder + "/Export_" + std::to_string(kYear) + ".zip")) {
    std::fprintf(stderr, "guild export: %s\n", reason.empty() ? archive.Reason().c_str() : reason.c_str());
    std::exit(1);
  }
  return 1;
}

double AUSealStockProof() {
  const auto dataSet = CreateReportDataSet("VTPlakettenbestandNachweissiegel");
  int s0 = 0, s1 = 0, s2 = 0, y0 = 0, y1 = 0, y2 = 0;
  TReportManager(dataSet.get()).FillPlakettenbestandNachweissiegel(kYear, s0, s1, s2, y0, y1, y2);
  gKeep = gKeep + std::size_t(s0 + s1 + s2);
  return dataSet->RecordCount();
}

// The year's AU seal movements with their seals, every column read as text.
double RawYearOfSeals(sqlite3* db) {
  const auto rows = QueryTexts(db,
                               "SELECT bi.*, ib.* FROM AUBadge ib JOIN BadgesInventory bi ON bi.ID = ib.BIID "
                               "AND bi.BadgeTypeID = 2 WHERE bi.BadgeDate >= ? AND bi.BadgeDate < ?",
                               {std::to_string(kYear) + "-01-01", std::to_string(kYear + 1) + "-01-01"});
  return double(rows.size());
}

// The badge window on its Detail tab, newest first as it opens there.
struct TBadgeWindow {
  std::unique_ptr<TfrmBadges> form = std::make_unique<TfrmBadges>();
  TBadgeWindow() {
    form->show();
    QApplication::processEvents();
    form->PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
  }
  // The list of the kind's radio: read, rewritten, shown.
  double Load(TRadioButton* kind) {
    {
      const QSignalBlocker quiet(kind);
      kind->setChecked(true);
    }
    form->LoadList();
    QApplication::processEvents();
    return form->sgBadge->RowCount() - 1;
  }
};

// The same rows the hard way: the best query for them, the cells rewritten
// as the window shows them, a bare grid filled.
struct TBareList {
  TMultiStringGrid grid;
  TBareList() {
    grid.SetColCount(7);
    grid.SetFixedRows(1);
    grid.resize(676, 318);
    grid.show();
  }
  double Load(sqlite3* db, bool glue) {
    const char* const gap =
        "SELECT bi.ID, strftime('%d.%m.%Y', bi.BadgeDate), br.Reason, '', v.LicensePlate, bi.Count, bt.Type "
        "FROM BadgesInventory bi LEFT JOIN BadgesTypes bt ON bt.ID = bi.BadgeTypeID LEFT JOIN BadgesReasons "
        "br ON br.ID = bi.BadgeReasonID LEFT JOIN GAPBadge gb ON gb.BIID = bi.ID LEFT JOIN GAP g ON g.ID = "
        "gb.GAPID LEFT JOIN Vehicle v ON v.ID = g.VehicleID WHERE bi.BadgeTypeID = 5 AND bi.Deleted = 0 "
        "ORDER BY bi.BadgeDate DESC, bi.ID DESC";
    const char* const seals =
        "SELECT bi.ID, strftime('%d.%m.%Y', bi.BadgeDate), br.Reason, coalesce(v.LicensePlate, '') || "
        "coalesce(v2.LicensePlate, ''), gb.NumberPrefix, max(bi.Count, -1), bt.Type, gb.BadgeNumber FROM "
        "BadgesInventory bi LEFT JOIN BadgesTypes bt ON bt.ID = bi.BadgeTypeID LEFT JOIN BadgesReasons br ON "
        "br.ID = bi.BadgeReasonID LEFT JOIN GlueBadge gb ON gb.BIAID = bi.ID LEFT JOIN ParticleBadge pb ON "
        "pb.ID = gb.ParticleBadgeID LEFT JOIN AUs a ON a.ID = gb.AUID LEFT JOIN Vehicle v ON v.ID = "
        "pb.VehicleID LEFT JOIN Vehicle v2 ON v2.ID = a.VehicleID WHERE bi.BadgeTypeID = 3 AND bi.Deleted = "
        "0 ORDER BY bi.BadgeDate DESC, bi.ID DESC";
    auto rows = QueryTexts(db, glue ? seals : gap, {});
    grid.BeginUpdate();
    grid.SetRowCount(int(rows.size()) + 1);
    for (size_t r = 0; r < rows.size(); ++r) {
      std::vector<std::string>& row = rows[r];
      if (glue && !(row[4].empty() && row[7].empty())) row[4] = GlueBadgeNumberText(row[4], row[7]);
      for (int c = 0; c < 7; ++c) grid.SetCells(c, int(r) + 1, std::move(row[size_t(c)]));
    }
    grid.EndUpdate();
    QApplication::processEvents();
    return double(rows.size());
  }
};

// Writes kFiles files into folder, named by prefix; the second half are of
// the vehicles of the first.
void WriteFiles(const std::string& folder, const char* prefix, int firstVehicle) {
  WriteAwnFiles(folder, kFiles, prefix, [firstVehicle](int i) { return firstVehicle + i % (kFiles / 2); });
}

// program and raw one after the other, program first or last.
void InTurn(bool programFirst, const std::function<void()>& program, const std::function<void()>& raw) {
  (programFirst ? program : raw)();
  (programFirst ? raw : program)();
}

// The program's import of kFiles files and the raw import of as many others
// into one copy of the database, in turn (first: which goes first); the
// seconds per file of each.
void ImportRound(const std::string& database, bool programFirst, TJob& job, int size) {
  TBenchProgramFolder folder;
  fs::copy_file(database, folder.Database(), fs::copy_options::overwrite_existing);
  WriteFiles(folder.dir + "/ZQTAB", "A", 0);
  WriteFiles(folder.dir + "/RAW", "R", 1000);
  // The copy on the disk before either runs: its write-back would otherwise
  // fall on the one that runs first.
  const int copy = open(folder.Database().c_str(), O_RDONLY);
  if (copy < 0 || fsync(copy) != 0) std::exit(1);
  close(copy);
  const auto program = [&] {
    OpenImportProgram(folder.dir, folder.Database(), folder.dir + "/ZQTAB");
    AddDefaultInspector();
    TBenchImportStatus status;
    job.program[size].Time([&] {
      RunBenchImport(status);
      return double(kFiles);
    });
    if (status.imported != kFiles) {
      std::fprintf(stderr, "only %d of %d files were imported\n", status.imported, kFiles);
      std::exit(1);
    }
    CloseBenchProgram();
  };
  const auto raw = [&] {
    TRawImport import(folder.Database());
    int stored = 0;
    job.baseline[size].Time([&] {
      stored = import.Run(folder.dir + "/RAW");
      return double(kFiles);
    });
    if (stored != kFiles) std::exit(1);
  };
  InTurn(programFirst, program, raw);
  for (TRuns* runs : {&job.program[size], &job.baseline[size]}) {
    runs->cpu.back() /= kFiles;
    runs->wall.back() /= kFiles;
  }
}

// The automatic backup of the database into a folder of the same disk,
// until the copy is written (its check apart), and a copy of the file with
// one sync, in turn.
void BackupRound(const std::string& database, bool programFirst, TJob& copy, TJob& check, int size) {
  TBenchProgramFolder folder;
  const std::string into = folder.dir + "/Backups";
  fs::create_directories(into);
  const auto program = [&] {
    TAutoBackupControl control;
    std::chrono::steady_clock::time_point written;
    std::clock_t writtenCpu = 0;
    control.written = [&] {
      written = std::chrono::steady_clock::now();
      writtenCpu = std::clock();
    };
    std::string path;
    const std::clock_t cpuStart = std::clock();
    const auto start = std::chrono::steady_clock::now();
    if (WriteAutomaticBackup(database, into, path, control) != kBackupDone) {
      std::fprintf(stderr, "the automatic backup failed\n");
      std::exit(1);
    }
    const auto end = std::chrono::steady_clock::now();
    const std::clock_t endCpu = std::clock();
    TRuns& copied = copy.program[size];
    copied.wall.push_back(std::chrono::duration<double>(written - start).count());
    copied.cpu.push_back(double(writtenCpu - cpuStart) / CLOCKS_PER_SEC);
    copied.made.push_back(double(fs::file_size(database)));
    TRuns& checked = check.program[size];
    checked.wall.push_back(std::chrono::duration<double>(end - written).count());
    checked.cpu.push_back(double(endCpu - writtenCpu) / CLOCKS_PER_SEC);
    checked.made.push_back(double(fs::file_size(database)));
    fs::remove(path);
  };
  const auto raw = [&] {
    const std::string target = into + "/copy.db";
    copy.baseline[size].Time([&] {
      fs::copy_file(database, target);
      const int out = open(target.c_str(), O_RDONLY);
      const int dir = open(into.c_str(), O_RDONLY | O_DIRECTORY);
      if (out < 0 || dir < 0 || fsync(out) != 0 || fsync(dir) != 0) std::exit(1);
      close(out);
      close(dir);
      return double(fs::file_size(target));
    });
    check.baseline[size] = copy.baseline[size];
    fs::remove(target);
  };
  InTurn(programFirst, program, raw);
}

// The main window started on a copy of the database with its automatic
// backup due (and, withIndexes, the lookup indexes missing): the longest time
// the window's event loop did not answer while the start's jobs ran, from
// the lateness of a timer of 10 ms, and how long they ran.
struct TWindowAnswer {
  double longestMs = 0;
  double jobsSeconds = 0;
};

TWindowAnswer WindowAnswerDuringStartJobs(const std::string& database, bool withIndexes) {
  TBenchProgramFolder folder;
  fs::copy_file(database, folder.Database(), fs::copy_options::overwrite_existing);
  fs::create_directories(folder.dir + "/Backups");
  setenv("VUMO_APP_DIR", folder.dir.c_str(), 1);
  delete DBConnection;
  DBConnection = new TSQL;
  DBConnection->Open(folder.Database());
  if (withIndexes)
    for (const TLookupIndex& index : LookupIndexes())
      DBConnection->Exec(std::string("DROP INDEX IF EXISTS ") + index.Name);
  LoadConfiguration();
  ConfigInitialized = true;
  for (const auto& [key, value] : std::initializer_list<std::pair<const char*, const char*>>{
           {"AutoBackup", "1"}, {"AutoBackupInterval", "0"}, {"AUImport", "0"}, {"CheckForUpdates", "0"}})
    SetConfigValue(key, value);
  MainWindowHooks() = TMainWindowHooks();
  MainWindowHooks().ShowReminders = [](TfrmMain&) {};
  auto* main = new TfrmMain;
  main->show();
  TWindowAnswer answer;
  QElapsedTimer waited, sinceTick, jobs;
  waited.start();
  bool running = false, ran = false;
  QEventLoop loop;
  QTimer tick;
  tick.setInterval(10);
  tick.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const double late = double(sinceTick.nsecsElapsed()) / 1e6 - 10;
    sinceTick.restart();
    if (running) answer.longestMs = std::max(answer.longestMs, late);
    if (main->StartJobsRunning() && !running) {
      running = ran = true;
      jobs.start();
    }
    if (running && !main->StartJobsRunning()) {
      answer.jobsSeconds = double(jobs.elapsed()) / 1e3;
      loop.quit();
    }
    if (!running && main->DatabaseChecked() && waited.elapsed() > 20000) loop.quit();
  });
  sinceTick.start();
  tick.start();
  loop.exec();
  if (!ran) {
    std::fprintf(stderr, "the start's jobs did not run\n");
    std::exit(1);
  }
  delete main;
  MainWindowHooks() = TMainWindowHooks();
  CloseBenchProgram();
  return answer;
}

// The median of runs at a size, by CPU time or by the wall clock.
double Median(const std::map<int, TRuns>& runs, int size, bool cpu) {
  const auto it = runs.find(size);
  if (it == runs.end()) return 0;
  return MedianOf(cpu ? it->second.cpu : it->second.wall);
}

// The median over the rounds of the program's time against the baseline's
// of the same round.
double MedianRatio(const TJob& job, int size, bool cpu) {
  const auto p = job.program.find(size), b = job.baseline.find(size);
  if (p == job.program.end() || b == job.baseline.end()) return 0;
  const std::vector<double>& ours = cpu ? p->second.cpu : p->second.wall;
  const std::vector<double>& theirs = cpu ? b->second.cpu : b->second.wall;
  std::vector<double> ratios;
  for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
    if (theirs[i] > 0) ratios.push_back(ours[i] / theirs[i]);
  return MedianOf(ratios);
}

// Each size's CPU and wall medians, against the baseline's; the growth and
// the goals, judged by the job's own clock.
void Print(const TJob& job) {
  constexpr int kFrom = 100000, kTo = 1000000;
  std::printf("%s, judged by %s%s%s:\n", job.name, job.byCpu ? "CPU time" : "the wall clock",
              job.baselineName ? ", against " : "", job.baselineName ? job.baselineName : "");
  for (int size : kSizes) {
    std::printf("  %8d AUs: CPU %9.2f ms, wall %9.2f ms, %9.0f made", size,
                Median(job.program, size, true) * 1e3, Median(job.program, size, false) * 1e3,
                MedianOf(job.program.at(size).made));
    if (job.baselineName)
      std::printf("; baseline CPU %9.2f ms, wall %9.2f ms; CPU %.2f times, wall %.2f times",
                  Median(job.baseline, size, true) * 1e3, Median(job.baseline, size, false) * 1e3,
                  MedianRatio(job, size, true), MedianRatio(job, size, false));
    std::printf("\n");
  }
  bool met = true;
  std::string goals;
  const auto number = [](double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return std::string(text);
  };
  const double from = Median(job.program, kFrom, job.byCpu), to = Median(job.program, kTo, job.byCpu);
  const double madeFrom = MedianOf(job.program.at(kFrom).made), madeTo = MedianOf(job.program.at(kTo).made);
  const double work = madeFrom > 0 ? madeTo / madeFrom : 1;
  const double growth = from > 0 ? to / from : 0;
  if (job.growthGoal > 0) {
    met = met && growth <= job.growthGoal * work;
    goals += " growth at most " + number(job.growthGoal) + " times its work's;";
  }
  if (job.ratioGoal > 0) {
    for (int size : {kFrom, kTo}) met = met && MedianRatio(job, size, job.byCpu) <= job.ratioGoal;
    goals += " at most " + number(job.ratioGoal) + " times the baseline;";
  }
  if (job.limitSeconds > 0) {
    met = met && Median(job.program, kTo, false) <= job.limitSeconds;
    goals += " at most " + number(job.limitSeconds) + " s at " + std::to_string(kTo) + ";";
  }
  std::printf("  100k -> 1M: x%.2f, its work x%.2f; goal:%s %s\n", growth, work,
              goals.empty() ? " none" : goals.c_str(),
              goals.empty() ? ""
              : met         ? "met"
                            : "NOT MET");
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  VumoApplication app(argc, argv);
  SetApplicationFont();
  for (int size : kSizes) DatabaseOf(size);

  TJob import{"import, per file", "the import written by hand", true, 1.5, 1.2, 0};
  TJob statistics{"a year's statistics", nullptr, true, 1.5, 0, 0};
  TJob guild{"guild export of one year", nullptr, true, 1.5, 0, 0};
  TJob proof{"AU seal stock proof", "a scan of the year's seals", true, 0, 3, 0};
  TJob gapList{"badge window, GAP/GSP seal list", "best query, bare grid", true, 1.5, 1.5, 2};
  TJob glueList{"badge window, glue seal list", "best query, bare grid", true, 1.5, 1.5, 2};
  TJob backup{"automatic backup, the copy", "a copy and a sync", false, 0, 1.3, 0};
  TJob backupCheck{"automatic backup, the check of the copy", "a copy and a sync", false, 0, 0, 0};
  // Round by round over the sizes, so that a change of the machine's load
  // falls on every size alike; the medians of the rounds.
  for (int round = 0; round < kRounds; ++round)
    for (int size : kSizes) {
      const std::string database = DatabaseOf(size);
      ImportRound(database, round % 2 == 0, import, size);
      {
        // The reading jobs use the kept file; they write nothing into it but
        // the archive, which goes to a folder of its own.
        TBenchProgramFolder folder;
        OpenBenchProgram(folder.dir, database);
        sqlite3* raw = OpenRawReader(database);
        YearStatistics();  // the file's pages into the cache, as a second run finds them
        statistics.program[size].Time(YearStatistics);
        guild.program[size].Time([&] { return GuildExport(folder.dir); });
        proof.program[size].Time(AUSealStockProof);
        proof.baseline[size].Time([&] { return RawYearOfSeals(raw); });
        TBadgeWindow window;
        TBareList bare;
        for (auto [job, glue] : {std::pair{&gapList, false}, std::pair{&glueList, true}}) {
          TRadioButton* kind = glue ? window.form->rbBadgeSelectGlue : window.form->rbBadgeSelectGAP;
          window.Load(kind);  // warm, as the baseline's first query
          bare.Load(raw, glue);
          job->program[size].Time([&] { return window.Load(kind); });
          job->baseline[size].Time([&] { return bare.Load(raw, glue); });
        }
        window.form.reset();
        sqlite3_close(raw);
        CloseBenchProgram();
      }
      BackupRound(database, round % 2 == 1, backup, backupCheck, size);
    }

  std::printf("%d rounds over the sizes, medians\n", kRounds);
  for (const TJob* job : {&import, &statistics, &guild, &proof, &gapList, &glueList, &backup, &backupCheck})
    Print(*job);

  for (bool withIndexes : {false, true}) {
    std::vector<double> longest, seconds;
    for (int round = 0; round < kRounds; ++round) {
      const TWindowAnswer answer = WindowAnswerDuringStartJobs(DatabaseOf(kSizes[2]), withIndexes);
      longest.push_back(answer.longestMs);
      seconds.push_back(answer.jobsSeconds);
    }
    const double worst = *std::max_element(longest.begin(), longest.end());
    std::printf(
        "the window's longest wait, %d AUs, %s: %.1f ms (median), %.1f ms (worst of %d), the jobs %.1f s "
        "(goal: under 100 ms) %s\n",
        kSizes[2], withIndexes ? "lookup indexes and backup" : "automatic backup", MedianOf(longest), worst,
        kRounds, MedianOf(seconds), worst < 100 ? "met" : "NOT MET");
  }
  return 0;
}
