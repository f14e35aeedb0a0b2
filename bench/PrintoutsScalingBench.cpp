// The statistics window's printouts that read a year, or the stock book
// before it, on the kept workshops of 100,000 and 1,000,000 AUs
// (TWorkshopHistory) with the lookup indexes and statistics a start lays
// in: the evidence printouts of Otto and of Diesel up to 3.5 t (up to the
// parts handed to the printer), and the stock proofs of the AU seals, the
// glue seals, the particulate badges and the GAP/GSP seals. Each against
// the best raw read of the same rows written by hand: the year's AUs
// through the date index, each once with its vehicle and first VIN (the
// lowest VIN ID, found from the schema's index alone); a proof's sums of
// the years before and of the year's months through the stock index (the
// AU seals before the year through their badge year's index). Beside them, without a baseline: the start's
// look for a set-aside AU, and an AU's glue seal looked up a hundred times. Interleaved over the sizes and
// rounds, CPU time, medians; for each job the time at each size, the ratio to its baseline and the growth
// from the smaller workshop to the larger. Sizes may be given as arguments; VUMO_BENCH_DATA_DIR names another
// folder of the kept files.
#include <sqlite3.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchData.h"
#include "BenchSupport.h"
#include "Reportprinter.h"
#include "Sqlclass.h"
#include "Statisticsform.h"
#include "Tgluebadge.h"
#include "Treportdatasets.h"
#include "Treportmanager.h"
#include "Tvumoindexes.h"
#include "Vumoinit.h"

namespace {

constexpr int kYear = 2023;
constexpr int kRounds = 7;
constexpr double kGoal = 1.5;

std::string DataDir() {
  const char* folder = std::getenv("VUMO_BENCH_DATA_DIR");
  return folder && *folder ? folder : VUMO_BENCH_DATA_DIR;
}

double LoadAverage() {
  double load[1] = {0};
  return getloadavg(load, 1) == 1 ? load[0] : -1;
}

std::string Day(int year) { return std::to_string(year) + "-01-01"; }

// The year's AUs that are not deleted, each once with its vehicle and first
// VIN.
const char* const kRawYear =
    "SELECT aus.ID, aus.AUDate, aus.AUResultBitMask, aus.AUResult, aus.UsingErsatzverfahren, "
    "aus.PlateAssigned, v.LicensePlate, v.InitialRegistration, v.EmissionCode, v.VehicleGroupID, "
    "(SELECT vin FROM VINs WHERE id = (SELECT min(id) FROM VINs WHERE id_vehicle = aus.VehicleID)) "
    "FROM AUs aus INDEXED BY vumo_idx_AUs_AUDate JOIN Vehicle v ON v.ID = aus.VehicleID "
    "WHERE aus.AUDate >= ? AND aus.AUDate < ? AND aus.Deleted = 0";

// A proof's two reads by hand: the years before by key, the year by month
// and key; the key is "NULL" for a kind without one.
struct TRawProof {
  std::string carried, months;
  TSQLParams carriedParams, monthParams;
};

TRawProof RawKindProof(int kind) {
  return {"SELECT SUM(Count) FROM BadgesInventory WHERE BadgeTypeID = " + std::to_string(kind) +
              " AND BadgeDate < ? AND Deleted != 1",
          "SELECT substr(BadgeDate, 6, 2), SUM(CASE WHEN Count > 0 THEN Count END), "
          "SUM(CASE WHEN Count < 0 THEN Count END) FROM BadgesInventory WHERE BadgeTypeID = " +
              std::to_string(kind) + " AND BadgeDate >= ? AND BadgeDate < ? AND Deleted != 1 GROUP BY 1",
          {Day(kYear)},
          {Day(kYear), Day(kYear + 1)}};
}

// Each movement with its colour looked up (the colour no key: the planner
// would probe the colours' index for each movement; read through that
// index instead, a colour's movements lie spread over the whole stock
// book).
TRawProof RawParticulateProof() {
  return {
      "SELECT pb.Color, SUM(bi.Count) FROM BadgesInventory bi CROSS JOIN ParticleBadge pb ON pb.BIID = "
      "bi.ID WHERE bi.BadgeTypeID = 4 AND bi.BadgeDate < ? AND bi.Deleted != 1 AND +pb.Color IN (2, 3, 4) "
      "GROUP BY pb.Color",
      "SELECT substr(bi.BadgeDate, 6, 2), pb.Color, SUM(CASE WHEN bi.Count > 0 THEN bi.Count END), "
      "SUM(CASE WHEN bi.Count < 0 THEN bi.Count END) FROM BadgesInventory bi CROSS JOIN ParticleBadge pb ON "
      "pb.BIID = bi.ID WHERE bi.BadgeTypeID = 4 AND bi.BadgeDate >= ? AND bi.BadgeDate < ? AND "
      "bi.Deleted != 1 AND +pb.Color IN (2, 3, 4) GROUP BY 1, 2",
      {Day(kYear)},
      {Day(kYear), Day(kYear + 1)}};
}

// The groups' badge years kYear - 1 … kYear + 1.
TRawProof RawAUSealProof() {
  return {
      "SELECT ib.BadgeYear, SUM(bi.Count) FROM AUBadge ib CROSS JOIN BadgesInventory bi ON bi.ID = "
      "ib.BIID WHERE ib.BadgeYear >= ? AND ib.BadgeYear <= ? AND bi.BadgeTypeID = 2 AND bi.BadgeDate < ? "
      "AND bi.Deleted != 1 GROUP BY 1",
      "SELECT substr(bi.BadgeDate, 6, 2), ib.BadgeYear, SUM(CASE WHEN bi.Count > 0 THEN bi.Count END), "
      "SUM(CASE WHEN bi.Count < 0 THEN bi.Count END) FROM BadgesInventory bi JOIN AUBadge ib ON ib.BIID "
      "= bi.ID WHERE bi.BadgeTypeID = 2 AND bi.BadgeDate >= ? AND bi.BadgeDate < ? AND bi.Deleted != 1 "
      "AND ib.BadgeYear >= ? AND ib.BadgeYear <= ? GROUP BY 1, 2",
      {kYear - 1, kYear + 1, Day(kYear)},
      {Day(kYear), Day(kYear + 1), kYear - 1, kYear + 1}};
}

// The sum of the years before over every key, as the program's out values
// add up.
long CarriedOf(sqlite3* db, const TRawProof& proof) {
  long sum = 0;
  for (const auto& row : QueryTexts(db, proof.carried, proof.carriedParams))
    sum += std::atol(row.back().c_str());
  return sum;
}

// A proof as the statistics window fills it; the sum of its out stocks.
struct TProof {
  const char* name;
  const char* dataSet;
  std::function<long(TReportManager&)> fill;
  std::function<TRawProof()> raw;
};

const TProof kProofs[] = {
    {"AU seal stock proof", "VTPlakettenbestandNachweissiegel",
     [](TReportManager& m) {
       int a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
       m.FillPlakettenbestandNachweissiegel(kYear, a, b, c, d, e, f);
       return long(a) + b + c;
     },
     RawAUSealProof},
    {"glue seal stock proof", "VTPlakettenbestandKFZKlebesiegel",
     [](TReportManager& m) {
       int a = 0;
       m.FillPlakettenbestandKFZKlebesiegel(kYear, a);
       return long(a);
     },
     [] { return RawKindProof(3); }},
    {"particulate badge stock proof", "VTPlakettenbestandFeinstaub",
     [](TReportManager& m) {
       int a = 0, b = 0, c = 0;
       m.FillPlakettenbestandFeinstaub(kYear, a, b, c);
       return long(a) + b + c;
     },
     RawParticulateProof},
    {"GAP/GSP seal stock proof", "VTPlakettenbestandGAPGSP",
     [](TReportManager& m) {
       int a = 0;
       m.FillPlakettenbestandGAPGSP(kYear, a);
       return long(a);
     },
     [] { return RawKindProof(5); }},
};

// A job of the program and, where it has one, its baseline.
struct TPair {
  TInterleavedJob program, baseline;
  bool hasBaseline = true;
};

struct TSize {
  int aus = 0;
  std::unique_ptr<TSQL> program;
  sqlite3* raw = nullptr;
  std::vector<std::unique_ptr<TPair>> pairs;
};

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '-') sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {100000, 1000000};

  TBenchProgramFolder folder;
  setenv("VUMO_APP_DIR", folder.dir.c_str(), 1);
  std::map<int, TSize> bySize;
  std::vector<TInterleavedJob*> jobs;
  for (int aus : sizes) {
    TSize& size = bySize[aus];
    size.aus = aus;
    const std::string path = WorkshopDatabase(DataDir(), {.aus = aus});
    size.program = std::make_unique<TSQL>();
    if (!size.program->Open(path) ||
        !CreateLookupIndexes(*size.program, MissingLookupIndexes(*size.program)) ||
        (!LookupStatisticsLaidIn(*size.program) && !LayInLookupStatistics(*size.program)))
      return 1;
    size.raw = OpenRawReader(path);
    TSQL* program = size.program.get();
    sqlite3* raw = size.raw;
    const auto use = [program] { DBConnection = program; };
    const std::string label = ", " + std::to_string(aus) + " AUs";
    const auto add = [&](TInterleavedJob programJob, TInterleavedJob baselineJob, bool hasBaseline) {
      size.pairs.push_back(
          std::make_unique<TPair>(TPair{std::move(programJob), std::move(baselineJob), hasBaseline}));
      jobs.push_back(&size.pairs.back()->program);
      if (hasBaseline) jobs.push_back(&size.pairs.back()->baseline);
    };
    const TSQLParams year = {Day(kYear), Day(kYear + 1)};
    for (const auto& [name, kind] : {std::pair{"evidence Otto", TEvidenceKind::Otto},
                                     std::pair{"evidence Diesel bis 3,5 t", TEvidenceKind::DieselUpTo35t}})
      add({name + label,
           [kind = kind] {
             ReportPrinter printer;
             AddEvidenceParts(printer, kind, kYear, {});
           },
           use},
          {std::string("raw read of the year with the first VINs") + label,
           [raw, year] { QueryTexts(raw, kRawYear, year); }},
          true);
    for (const TProof& proof : kProofs) {
      const TRawProof rawProof = proof.raw();
      add({proof.name + label,
           [&proof] {
             const auto dataSet = CreateReportDataSet(proof.dataSet);
             TReportManager manager(dataSet.get());
             proof.fill(manager);
           },
           use},
          {std::string("raw sums, ") + proof.name + label,
           [raw, rawProof] {
             QueryTexts(raw, rawProof.carried, rawProof.carriedParams);
             QueryTexts(raw, rawProof.months, rawProof.monthParams);
           }},
          true);
      // The same stock carried in, read both ways.
      use();
      const auto dataSet = CreateReportDataSet(proof.dataSet);
      TReportManager manager(dataSet.get());
      const long programCarried = proof.fill(manager), rawCarried = CarriedOf(raw, rawProof);
      if (programCarried != rawCarried) {
        std::fprintf(stderr, "%s, %d AUs: carried %ld against %ld by hand\n", proof.name, aus, programCarried,
                     rawCarried);
        return 2;
      }
    }
    add({"start: a set-aside AU looked for" + label, [program] { FindIncompleteAUs(*program); }, use}, {},
        false);
    add({"an AU's glue seal looked up, 100 times" + label,
         [] {
           for (int32_t au = 1; au <= 100; ++au) {
             TGlueBadge seal;
             seal.AUID = au * 997;
             (void)seal.FindByAUID();
           }
         },
         use},
        {}, false);
    // Warm: the pages each job reads in its connection's cache.
    for (auto& pair : size.pairs) {
      pair->program.prepare();
      pair->program.run();
      if (pair->hasBaseline) pair->baseline.run();
    }
  }

  const double loadBefore = LoadAverage();
  RunInterleaved(jobs, kRounds);
  const double loadAfter = LoadAverage();

  std::printf("\nPrintouts of %d, CPU ms, medians of %d interleaved rounds (load %.2f before, %.2f after)\n",
              kYear, kRounds, loadBefore, loadAfter);
  const TSize& first = bySize[sizes.front()];
  for (std::size_t k = 0; k < first.pairs.size(); ++k) {
    for (int aus : sizes) {
      const TPair& pair = *bySize[aus].pairs[k];
      if (!pair.hasBaseline) {
        std::printf("%s: %.2f ms (wall %.2f ms)\n", pair.program.name.c_str(),
                    MedianOf(pair.program.cpu) * 1e3, MedianOf(pair.program.wall) * 1e3);
        continue;
      }
      const TRatio ratio = MedianRatio(pair.program, pair.baseline);
      std::printf(
          "%s: %.1f ms against %.1f ms by hand, %.2f times (wall %.1f against %.1f ms), goal at most %.1f: "
          "%s\n",
          pair.program.name.c_str(), MedianOf(pair.program.cpu) * 1e3, MedianOf(pair.baseline.cpu) * 1e3,
          ratio.cpu, MedianOf(pair.program.wall) * 1e3, MedianOf(pair.baseline.wall) * 1e3, kGoal,
          ratio.cpu <= kGoal ? "met" : "NOT MET");
    }
    if (sizes.size() > 1) {
      const TPair& small = *bySize[sizes[sizes.size() - 2]].pairs[k];
      const TPair& large = *bySize[sizes.back()].pairs[k];
      const double growth = MedianOf(large.program.cpu) / MedianOf(small.program.cpu);
      if (large.hasBaseline)
        std::printf("  growth ×%.2f, by hand ×%.2f\n", growth,
                    MedianOf(large.baseline.cpu) / MedianOf(small.baseline.cpu));
      else
        std::printf("  growth ×%.2f\n", growth);
    }
  }
  DBConnection = nullptr;
  for (auto& [aus, size] : bySize) sqlite3_close(size.raw);
  return 0;
}
