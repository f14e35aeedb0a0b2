// The statistics builders on a generated year of 20,000 AUs among four other
// years (vehicles with one or two VINs, an AU seal, a glue seal and some
// particulate badges issued per AU, monthly receipts), each next to a raw
// SQLite scan of the same year's rows, all columns read as text; the defect
// statistics also next to one count query per line.
#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <variant>

#include "BenchSupport.h"
#include "Sqlclass.h"
#include "Treportdatasets.h"
#include "Treportmanager.h"
#include "Treportqueries.h"

namespace {

// Also the number of vehicles, so Fill can give each vehicle one AU a year. A new value must not
// be a multiple of 7919, and i * 7919 must still fit an int, which holds up to about 271,000.
constexpr int kAUsPerYear = 20000;
// The year measured is also the last one Fill generates, so the movements of the four years before
// it are there to be carried into the stock builders' year.
constexpr int kYear = 2019;
constexpr int kFirstYear = 2015;  // 2015 … 2019

struct TBenchFolder : TBenchProgramFolder {
  TBenchFolder() { Fill(); }

  // A prepared insert that finalizes itself. It has to go out of scope before the connection is
  // closed, because sqlite3_close refuses while a statement is still open.
  struct TStatement {
    TStatement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~TStatement() { sqlite3_finalize(stmt); }
    // Binds the values to the placeholders from 1 upwards, in the order given, and executes once.
    // A reset keeps the old bindings, so a call with too few values would silently reuse those of
    // the row before.
    void Run(std::initializer_list<std::variant<int, std::string>> values) {
      int i = 1;
      for (const auto& value : values) {
        if (const int* n = std::get_if<int>(&value))
          sqlite3_bind_int(stmt, i++, *n);
        else
          sqlite3_bind_text(stmt, i++, std::get<std::string>(value).c_str(), -1, SQLITE_TRANSIENT);
      }
      sqlite3_step(stmt);
      sqlite3_reset(stmt);
    }
    sqlite3_stmt* stmt = nullptr;
  };

  void Fill() const {
    static const int groups[] = {1, 2, 3, 4, 5, 6, 7, 100, 101};
    // Three of the eleven masks are 0, so about 8 of 11 AUs carry a bit; 0x41 sets two bits at
    // once, so such an AU counts for two of the single-bit queries below.
    static const int masks[] = {0, 0, 0, 0x1, 0x2, 0x100, 0x800, 0x20000, 0x400000, 0x10000, 0x41};
    sqlite3* db = nullptr;
    sqlite3_open(Database().c_str(), &db);
    // One transaction around all the inserts; without it SQLite would commit each row on its own,
    // which takes far longer. The inner block finalizes the statements before the commit and the
    // close.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    {
      TStatement vehicle(db, "INSERT INTO Vehicle (ID, LicensePlate, VehicleGroupID) VALUES (?, ?, ?)");
      TStatement vin(db, "INSERT INTO VINs (id_vehicle, vin, type) VALUES (?, ?, 2)");
      TStatement person(db, "INSERT INTO Persons (ID, Surname, Lastname) VALUES (?, ?, ?)");
      TStatement au(
          db,
          "INSERT INTO AUs (ID, VehicleID, InspectorID, AUDate, AUResult, PlateAssigned, PlateUntil, "
          "AUResultBitMask) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
      TStatement move(db,
                      "INSERT INTO BadgesInventory (ID, BadgeTypeID, Count, BadgeDate, BadgeReasonID) VALUES "
                      "(?, ?, ?, ?, ?)");
      TStatement auBadge(db, "INSERT INTO AUBadge (BIID, AUID, BadgeYear) VALUES (?, ?, ?)");
      TStatement particle(db, "INSERT INTO ParticleBadge (BIID, Color, VehicleID) VALUES (?, ?, ?)");
      for (int p = 1; p <= 5; ++p) person.Run({p, "Max" + std::to_string(p), "Mustermann"});
      for (int v = 1; v <= kAUsPerYear; ++v) {
        vehicle.Run({v, "B-QA " + std::to_string(v), groups[v % 9]});
        char text[32];
        std::snprintf(text, sizeof text, "WVWZZZ1JZXW%06d", v);
        vin.Run({v, std::string(text)});
        // Every tenth vehicle has a second VIN, so a join from AUs to VINs returns two rows for
        // its AU.
        if (v % 10 == 0) vin.Run({v, std::string(text) + "B"});
      }
      // The IDs are counted here instead of being left to SQLite, because AUBadge and
      // ParticleBadge refer to a movement by its ID: each detail row must follow its movement
      // before moveID is raised again.
      int moveID = 0, auID = 0;
      char date[16];
      for (int year = kFirstYear; year <= kYear; ++year) {
        for (int month = 1; month <= 12; ++month) {
          std::snprintf(date, sizeof date, "%d-%02d-01", year, month);
          // Receipts have a positive count and the AUID 0. A month brings in 2000 AU seals and
          // 2000 glue seals against some 1667 AUs that use one of each, so a year leaves 4000 of
          // each kind over.
          move.Run({++moveID, 2, 2000, std::string(date), 11});
          auBadge.Run({moveID, 0, year + 2});
          move.Run({++moveID, 3, 2000, std::string(date), 11});
          for (int colour = 2; colour <= 4; ++colour) {
            move.Run({++moveID, 4, 500, std::string(date), 11});
            particle.Run({moveID, colour, 0});
          }
        }
        for (int i = 0; i < kAUsPerYear; ++i) {
          // 7919 shares no factor with 20000, so over a year i reaches every vehicle exactly once,
          // but in scattered order: 0, 1, 2, 3 give the vehicles 1, 7920, 15839, 3758.
          const int vehicleID = 1 + (i * 7919) % kAUsPerYear;
          // Days stop at 28, so the date exists in every month. The zero padding makes the texts
          // sort as dates, which the range conditions of the raw scans rely on. Month and day
          // repeat together every 84 AUs, so a year has 84 different test days.
          std::snprintf(date, sizeof date, "%d-%02d-%02d", year, 1 + i % 12, 1 + i % 28);
          char until[16];
          std::snprintf(until, sizeof until, "%d-%02d-01", year + 2, 1 + i % 12);
          ++auID;
          // The inspector is one of the five persons above. Results repeat every 9 AUs and masks
          // every 11, which share no factor, so each mask occurs with both results.
          au.Run({auID, vehicleID, 1 + i % 5, std::string(date), i % 9 == 0 ? 0 : 1, 1, std::string(until),
                  masks[i % 11]});
          // An issue is a movement of -1 on the AU's day. The AU seal's badge year is two years
          // on, like that of the receipts, so both fall into the same badge year.
          move.Run({++moveID, 2, -1, std::string(date), 6});
          auBadge.Run({moveID, auID, year + 2});
          move.Run({++moveID, 3, -1, std::string(date), 7});
          // A multiple of 4 leaves 0, 4 or 8 when divided by 12, so these issues fall in January,
          // May and September only, with the colours 2, 3 and 4 in that order.
          if (i % 4 == 0) {
            move.Run({++moveID, 4, -1, std::string(date), 6});
            particle.Run({moveID, 2 + i % 3, vehicleID});
          }
        }
      }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // Called after the rows are in, so the inserts above need not keep any further index up to
    // date.
    CreateBenchLookupIndexes(db);
    sqlite3_close(db);
  }
};

// The database is generated at the first call and shared by all later ones. main calls this before
// any run, so the generation is in no measured time.
TBenchFolder& Folder() {
  static TBenchFolder folder;
  return folder;
}

void OpenConnection() { OpenBenchConnection(Folder().Database()); }

using TFigures = TBenchFigures;

// Keyed by the label given to RawScan or Build. The labels in main must match exactly: an unknown
// one creates an empty entry, and its line is then left out without a message.
std::map<std::string, TFigures> gFigures;
// Being volatile, each write must really happen, so the compiler cannot drop the column reads that
// feed it.
volatile std::size_t gKeep = 0;  // what a run read, so it is not left out

// The rows of a statement, every column read as text.
void RawScan(const char* name, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(Folder().Database().c_str(), &db);
  TFigures& figures = gFigures[name];
  // Opening the file is outside the clock; preparing, stepping and finalizing the statement are
  // inside.
  figures.StartCpu();
  const auto start = std::chrono::steady_clock::now();
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
  std::size_t rows = 0, bytes = 0;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    ++rows;
    for (int c = 0, n = sqlite3_column_count(stmt); c < n; ++c) {
      // The text is asked for before the length, so the length is that of the converted text, also
      // for numbers. A NULL column gives a null pointer and 0 bytes.
      gKeep = gKeep + (sqlite3_column_text(stmt, c) != nullptr);
      bytes += sqlite3_column_bytes(stmt, c);
    }
  }
  sqlite3_finalize(stmt);
  gKeep = gKeep + bytes;
  figures.Add(start);
  figures.records = rows;
  sqlite3_close(db);
}

// The best raw form: the year as a range on the stored date.
const std::string kYearText = std::to_string(kYear), kNextYearText = std::to_string(kYear + 1);

// Returns about 22,000 rows for the 20,000 AUs, as the 2000 vehicles with a second VIN appear
// twice.
void BM_RawAUsWithVehicleVINAndBadge() {
  RawScan("raw AUs",
          "SELECT aus.*, v.*, vin.*, ab.* FROM AUs aus JOIN Vehicle v ON v.ID = aus.VehicleID "
          "LEFT JOIN VINs vin ON vin.id_vehicle = v.ID LEFT JOIN AUBadge ab ON ab.AUID = aus.ID "
          "WHERE aus.AUDate >= '" +
              kYearText + "-01-01' AND aus.AUDate < '" + kNextYearText + "-01-01'");
}

void BM_RawSealMovements() {
  RawScan(
      "raw AU seals",
      "SELECT bi.*, ib.* FROM AUBadge ib JOIN BadgesInventory bi ON bi.ID = ib.BIID AND bi.BadgeTypeID = 2 "
      "WHERE bi.BadgeDate >= '" +
          kYearText + "-01-01' AND bi.BadgeDate < '" + kNextYearText + "-01-01'");
}

void BM_RawGlueMovements() {
  RawScan("raw glue seals",
          "SELECT bi.* FROM BadgesInventory bi WHERE bi.BadgeTypeID = 3 AND "
          "bi.BadgeDate >= '" +
              kYearText + "-01-01' AND bi.BadgeDate < '" + kNextYearText + "-01-01'");
}

// The year's 36 receipts and 5000 issues each have one ParticleBadge row, so the join multiplies
// nothing.
void BM_RawParticulateMovements() {
  RawScan("raw particulate",
          "SELECT bi.*, pb.* FROM BadgesInventory bi LEFT JOIN ParticleBadge pb ON pb.BIID = bi.ID "
          "WHERE bi.BadgeTypeID = 4 AND bi.BadgeDate >= '" +
              kYearText + "-01-01' AND bi.BadgeDate < '" + kNextYearText + "-01-01'");
}

// One builder call on a fresh dataset.
void Build(const char* name, const char* dataSet, const std::function<void(TReportManager&)>& build) {
  // The connection and the empty dataset are made before the clock starts, so only the manager's
  // construction and the filling count.
  OpenConnection();
  const auto target = CreateReportDataSet(dataSet);
  TFigures& figures = gFigures[name];
  figures.StartCpu();
  const auto start = std::chrono::steady_clock::now();
  TReportManager manager(target.get());
  build(manager);
  figures.Add(start);
  figures.records = target->RecordCount();
}

void BM_Pruefuebersicht() {
  Build("overview", "VTPruefuebersicht", [](TReportManager& m) { m.FillPruefuebersicht(kYear, 1, 12); });
}

void BM_Ergebnisstatistik() {
  Build("result statistics", "VTMaengelstatistik",
        [](TReportManager& m) { m.FillErgebnisstatistikAU(kYear, 3); });
}

void BM_MaengelstatistikGroup3() {
  Build("defect statistics 3", "VTMaengelstatistik",
        [](TReportManager& m) { m.FillMaengelstatistikAU(kYear, 3, 3); });
}

// The same lines, one count query each.
void BM_MaengelstatistikGroup3PerLine() {
  // Only the first value of each pair is used.
  const std::pair<int, int> bits[] = {{0x1, 0},     {0x2, 0},   {0x40, 0},     {0x20000, 0}, {0x80000, 0},
                                      {0x40000, 0}, {0x100, 0}, {0x200000, 0}, {0x200, 0},   {0x400000, 0}};
  Build("defect statistics 3, a query per line", "VTMaengelstatistik", [&](TReportManager& m) {
    // 0x6E0243 is nine of the ten bits above put together, all but 0x100; a change to the list has
    // to be weighed against this mask too.
    m.AddMonthRow(FormatSqlPattern(TReportManager::SqlAUStatistik(kYear, 11), {0x6E0243, 3}), "Keine", 3, "");
    for (const auto& [bit, unused] : bits)
      m.AddMonthRow(FormatSqlPattern(TReportManager::SqlMaengelByBit(kYear, bit), {3}), "", 3, "");
    for (int kind : {1, 2, 3, 5, 12})
      m.AddMonthRow(FormatSqlPattern(TReportManager::SqlAUStatistik(kYear, kind), {3}), "", 3, "");
  });
}

void BM_StockNachweissiegel() {
  Build("AU seal stock", "VTPlakettenbestandNachweissiegel", [](TReportManager& m) {
    // The out values are not read; the run is only timed and its records counted.
    int a, b, c, d, e, f;
    m.FillPlakettenbestandNachweissiegel(kYear, a, b, c, d, e, f);
  });
}

void BM_StockKlebesiegel() {
  Build("glue seal stock", "VTPlakettenbestandKFZKlebesiegel", [](TReportManager& m) {
    int a;
    m.FillPlakettenbestandKFZKlebesiegel(kYear, a);
  });
}

void BM_StockFeinstaub() {
  Build("particulate stock", "VTPlakettenbestandFeinstaub", [](TReportManager& m) {
    int a, b, c;
    m.FillPlakettenbestandFeinstaub(kYear, a, b, c);
  });
}

// Builders beside the raw scan they are measured against, run in turn.
void (*const kOrder[])() = {BM_RawAUsWithVehicleVINAndBadge,
                            BM_Pruefuebersicht,
                            BM_Ergebnisstatistik,
                            BM_MaengelstatistikGroup3,
                            BM_MaengelstatistikGroup3PerLine,
                            BM_RawSealMovements,
                            BM_StockNachweissiegel,
                            BM_RawGlueMovements,
                            BM_StockKlebesiegel,
                            BM_RawParticulateMovements,
                            BM_StockFeinstaub};
constexpr int kRounds = 3;

// The heap the overview's filled dataset holds (the connection's copy of the
// result released), measured apart from the timed runs.
std::size_t OverviewHeapBytes() {
  OpenConnection();
  // The same small query runs before both readings, so the connection holds a like result each
  // time and the difference is left to the dataset.
  DBConnection->Exec("SELECT 1");
  const std::size_t before = mallinfo2().uordblks;
  const auto target = CreateReportDataSet("VTPruefuebersicht");
  // The manager is a temporary, gone at the end of this statement, while target lives until the
  // return value has been computed; so the dataset is counted and the manager is not.
  TReportManager(target.get()).FillPruefuebersicht(kYear, 1, 12);
  DBConnection->Exec("SELECT 1");
  return mallinfo2().uordblks - before;
}

}  // namespace

int main() {
  Folder();
  for (void (*const run)() : kOrder) run();  // warm: the file's pages in the cache
  // Drops the warm-up's figures, which would otherwise enter the medians as a fourth run.
  gFigures.clear();
  for (int round = 0; round < kRounds; ++round)
    for (void (*const run)() : kOrder) run();
  // Medians over the rounds of each round's ratio, by the wall clock and by
  // CPU time, beside the builder's and the baseline's median times.
  const auto ratio = [](const char* builder, const char* baseline) {
    const TFigures& b = gFigures[builder];
    const TFigures& r = gFigures[baseline];
    if (b.runs == 0 || r.runs == 0) return;
    std::vector<double> wall, cpu;
    // Run i of both sides comes from the same round, so a slow spell of the machine tends to weigh
    // on both parts of a ratio.
    for (std::size_t i = 0; i < b.wallRuns.size() && i < r.wallRuns.size(); ++i) {
      wall.push_back(b.wallRuns[i] / r.wallRuns[i]);
      // A baseline too short for the CPU clock to register gives 0 here instead of a division by
      // zero.
      cpu.push_back(r.cpuRuns[i] > 0 ? b.cpuRuns[i] / r.cpuRuns[i] : 0);
    }
    std::printf(
        "%-40s %7.1f ms, %6zu records; %-15s %7.1f ms, %6zu rows: %.2f times, CPU %.2f times (goal: at most "
        "3; medians of %d interleaved rounds)\n",
        builder, MedianOf(b.wallRuns) * 1e3, b.records, baseline, MedianOf(r.wallRuns) * 1e3, r.records,
        MedianOf(wall), MedianOf(cpu), b.runs);
  };
  ratio("overview", "raw AUs");
  ratio("result statistics", "raw AUs");
  ratio("defect statistics 3", "raw AUs");
  ratio("defect statistics 3, a query per line", "raw AUs");
  ratio("AU seal stock", "raw AU seals");
  ratio("glue seal stock", "raw glue seals");
  ratio("particulate stock", "raw particulate");
  // Measured after the ratios are printed, as it fills the overview once more.
  const std::size_t heap = OverviewHeapBytes();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux reports ru_maxrss in KiB, hence the division by 1024. The peak covers the whole process,
  // including the generation of the database and all rounds.
  std::printf("overview of %d AUs holds %.1f MiB on the heap with its dataset filled; peak RSS %.1f MiB\n",
              kAUsPerYear, heap / 1048576.0, usage.ru_maxrss / 1024.0);
  delete DBConnection;
  DBConnection = nullptr;
  return 0;
}
